#pragma once
// A character or a setting as a shared item (see serialize_tool.h): the
// same row copy serves export (app database -> fresh item folder -> zip)
// and import (zip -> temporary folder -> app database).
//
// Import trusts nothing of the archive: it is extracted with the archive
// checks into a temporary folder, the item database is opened read-only
// and checked, its one top row must be the drawn template or a stock
// bundle of the library, every path must lie directly in the folder of its
// kind and name a PNG the app reads, and each edit table holds at most
// MAX_EDIT_ROWS rows of it. Pictures get fresh names in the data folder.
// The rows, the gallery identifier and (for a character) the "IDEA LAB"
// membership are one savepoint: a failed import leaves no row and no file,
// and the temporary folder is gone either way. An item whose gallery
// identifier the library knows is only made visible again.
#include <istream>
#include <string>

#include "data/share/cartoon_serializer.h"
#include "platform/sqlite/connection.h"

namespace Cartoons {

class CharacterSerializer {
 public:
  using IAssetTransform = CartoonSerializer::IAssetTransform;
  static constexpr const char* IMPORT_PLAYSET = "IDEA LAB";

  // Copies the character with its edit rows from `src` into `dst` in one
  // savepoint of `dst`; the new id.
  static int TransferCharacter(SQLite::SQLiteConnection& src, SQLite::SQLiteConnection& dst, Character character,
                               IAssetTransform& transform);
  // Character `charId` of `conn` into a new item folder.
  static void Serialize(SQLite::SQLiteConnection& conn, int charId, const std::string& dirPath,
                        IAssetTransform& transform);
  // The item folder's character, checked, into `dstConn`; the new id.
  static int Deserialize(const std::string& dirPath, SQLite::SQLiteConnection& dstConn, IAssetTransform& transform);
  // Without a transform, the pictures are copied from the data folder.
  static void VorloExport(SQLite::SQLiteConnection& conn, int charId, const std::string& zipPath,
                          IAssetTransform* transform = nullptr);
  // VorloExport from the app database, the pictures copied from the data
  // folder.
  static void VorloExportFromApp(int charId, const std::string& zipPath);
  // Without a transform, the pictures get fresh names in the data folder.
  static int VorloImport(const std::string& zipPath, SQLite::SQLiteConnection& dst, const std::string& remoteIdent,
                         IAssetTransform* transform = nullptr);
  // VorloImport into the app database, the pictures given fresh names.
  static int VorloImportToApp(const std::string& zipPath, const std::string& remoteIdent);

  // The test-character document: a mapping with the keys "Character" (a
  // character row by column names) and "Edits" (lists "TextureReplaces",
  // "CustomColors", "MixAndMatch" of edit rows by column names). Refused:
  // an unknown or repeated key, an alias or anchor, a value that is not
  // of its column's type, more than MAX_DOCUMENT_BYTES or MAX_EDIT_ROWS
  // rows in a list.
  class YAML {
   public:
    static constexpr std::size_t MAX_DOCUMENT_BYTES = 64 << 10;
    // Inserts the document's character, marked custom and visible, with its
    // edit rows, unless one of the same display name exists; the new id,
    // or else the id the document gives (0 without one).
    static int Load(std::istream& document, SQLite::SQLiteConnection& connection, IAssetTransform& transform);
  };
};

class BackgroundSerializer {
 public:
  using IAssetTransform = CartoonSerializer::IAssetTransform;

  static int TransferBackground(SQLite::SQLiteConnection& src, SQLite::SQLiteConnection& dst, Background bg,
                                IAssetTransform& transform);
  static void Serialize(SQLite::SQLiteConnection& conn, int bgId, const std::string& dirPath,
                        IAssetTransform& transform);
  static int Deserialize(const std::string& dirPath, SQLite::SQLiteConnection& dstConn, IAssetTransform& transform);
  static void VorloExport(SQLite::SQLiteConnection& conn, int bgId, const std::string& zipPath,
                          IAssetTransform* transform = nullptr);
  static void VorloExportFromApp(int bgId, const std::string& zipPath);
  static int VorloImport(const std::string& zipPath, SQLite::SQLiteConnection& dst, const std::string& remoteIdent,
                         IAssetTransform* transform = nullptr);
  static int VorloImportToApp(const std::string& zipPath, const std::string& remoteIdent);
};

}  // namespace Cartoons
