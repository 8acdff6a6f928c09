#pragma once
// The item folder of a shared character or setting: its own "database.db"
// (the app's schema, one top row with its edit rows) and the pictures
// those rows name, at their paths relative to the folder. SerializeTool
// makes and opens item databases and checks what an item from elsewhere
// holds before a row of it is copied.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/db/character_methods.h"
#include "data/db/rows.h"
#include "data/share/cartoon_serializer.h"
#include "engine/render/png.h"
#include "platform/zip/zip.h"

namespace Cartoons {

class SerializeTool {
 public:
  static constexpr const char* DATABASE_NAME = "database.db";
  // The folders a row's file may lie in, one per kind of file.
  static constexpr const char* CUSTOM_CHARACTERS_FOLDER = "custom-characters";
  static constexpr const char* DRAWN_CHARACTERS_FOLDER = DrawnCharacterMethods::DRAWN_CHARACTERS_FOLDER;
  static constexpr const char* CUSTOM_BACKGROUNDS_FOLDER = "custom-backgrounds";
  // What an item may hold: a top row has at most this many rows of each
  // edit table.
  static constexpr int MAX_EDIT_ROWS = CartoonSerializer::MAX_EDIT_ROWS;
  // What a shared item's archive may hold.
  static Vorlo::ZipLimits ItemZipLimits();

  // Copies each file from `src` to `dst`. Made for export, the path stays
  // as it is; made for import (`freshNames`), each file gets a new GUID
  // name with ".png" in the folder the item named, so that no name is ever
  // taken from the item. A path that is null or empty, refused by the path
  // check, missing or not a regular file, or whose destination exists,
  // fails. A path transformed twice is copied once. Clean-up deletes the
  // files it copied.
  class CopyingAssetTransform : public CartoonSerializer::IAssetTransform {
   public:
    CopyingAssetTransform(std::string src, std::string dst, bool freshNames = false)
        : _src(std::move(src)), _dst(std::move(dst)), _freshNames(freshNames) {}
    Text Transform(const Text& path) override;
    void CleanUpOnError() override;

   private:
    std::string _src, _dst;
    bool _freshNames;
    std::map<std::string, std::string> _done;  // source path -> stored path
    std::vector<std::filesystem::path> _created;
  };

  // A fresh item database in `dirPath` (made when missing); an error when a
  // file is there.
  static std::unique_ptr<SQLite::SQLiteConnection> SetupSerializeOutputDirectory(const std::string& dirPath);
  // The item database of a folder from elsewhere, opened read-only and
  // checked: no journal, WAL or SHM file beside it, a SQLite file passing
  // its integrity check, user version 1 ("unknown database version:"), and
  // each table of `tables` a real table with every column the app reads.
  static std::unique_ptr<SQLite::SQLiteConnection> LoadDatabase(const std::string& dirPath,
                                                                const std::vector<const SQLite::TableSchema*>& tables);
  // Each table of `tables` is a real table of the connection with every
  // column the app reads.
  static void RequireTables(SQLite::SQLiteConnection& connection, const std::vector<const SQLite::TableSchema*>& tables);
  // The single row of T; "database doesn't contain one entry:" with the
  // count (counted up to 2) otherwise.
  template <typename T>
  static T LoadOnlyEntry(SQLite::SQLiteConnection& connection) {
    const auto n = connection
                       .ExecuteScalarInt("select count(*) from (select 1 from " + SQLite::QuoteName(T::Mapping().Name()) +
                                         " limit 2)")
                       .value_or(0);
    if (n != 1) {
      throw engine::InvalidOperationException("database doesn't contain one entry:" + std::to_string(n));
    }
    return *connection.Table<T>().FirstOrDefault();
  }

  // Checks on what an item brings; each throws InvalidOperationException
  // naming the item's text.
  // `path` names a file directly in `folder` ("custom-characters/x.png");
  // with `optional`, no path passes too.
  static void RequireInFolder(const Text& path, std::string_view folder, std::string_view what, bool optional = false);
  // The file `path` names in the item folder is a whole PNG, no larger than
  // `max` (the size the app reads for that kind of picture).
  static void RequirePicture(const std::string& itemFolder, const Text& path, engine::render::png::MaxSize max = {});
  // At most MAX_EDIT_ROWS rows of `table` whose `column` is `id`.
  static void RequireFewEditRows(SQLite::SQLiteConnection& item, const std::string& table, const std::string& column,
                                 std::int64_t id);
};

}  // namespace Cartoons
