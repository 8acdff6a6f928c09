#pragma once
// CartoonSerializer: one whole cartoon, with the rows and files it needs,
// out of a database into a cartoon folder (its own "database.db" and every
// file its rows name, at the same relative paths) and back. Only the test
// seeding of the database facade reads such folders.
//
// Writing copies the genre, the cartoon, its scenes with their settings and
// music themes, each character its scripts name (once, however many scripts
// name it) with its colours and replacement images, the scripts and the
// scene thumbnails, and the event files, voices, replacement images and
// thumbnails they name. Not carried: videos, setting pictures, drawings,
// borrowed pieces, playsets, character thumbnails and medallions.
//
// Reading trusts nothing of the folder: its database is opened read-only
// and checked (OpenUntrusted), it must hold exactly one cartoon of at most
// MAX_SCENES scenes, rows must name rows that exist, every path must lie
// directly in the folder of its kind, and the content it names (genre by
// title, settings, music and characters by bundle name) must exist in the
// destination, else MissingAssetException. A failed read leaves neither
// rows (one transaction) nor copied files behind.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "data/db/cartoon_store.h"
#include "data/db/rows.h"

namespace Cartoons {

class CartoonSerializer {
 public:
  static constexpr const char* DB_FILENAME = "database.db";
  // What a cartoon folder may hold at most.
  static constexpr int MAX_SCENES = 7;
  static constexpr int MAX_SCRIPTS_PER_SCENE = 7;
  static constexpr int MAX_THUMBNAILS_PER_SCENE = 2;
  static constexpr int MAX_EDIT_ROWS = 64;

  // Moves the file a row names between two folders while the row is copied.
  class IAssetTransform {
   public:
    virtual ~IAssetTransform() = default;
    // Makes the file named by `path` available at the other side and
    // returns the path to store in the copied row.
    virtual Text Transform(const Text& path) = 0;
    // Undoes what Transform did, after a failed copy.
    virtual void CleanUpOnError() = 0;
  };

  struct Databases {
    ICartoonStore* Src = nullptr;
    ICartoonStore* Dst = nullptr;
  };

  // Copies data-folder files into a cartoon folder at the same paths; a
  // null path stays null. Clean-up deletes the cartoon folder.
  class SerializeTransform : public IAssetTransform {
   public:
    explicit SerializeTransform(std::string path) : _path(std::move(path)) {}
    Text Transform(const Text& appDataRelativePath) override;
    void CleanUpOnError() override;

   private:
    std::string _path;
    std::set<std::string> _copied;
  };

  // Copies cartoon-folder files into the data folder at the same paths,
  // never over an existing file; clean-up deletes every file it made.
  class DeserializeTransform : public IAssetTransform {
   public:
    explicit DeserializeTransform(std::string path) : _path(std::move(path)) {}
    Text Transform(const Text& cartoonRelativePath) override;
    void CleanUpOnError() override;

   private:
    std::string _path;
    std::set<std::string> _copied;
    std::vector<std::string> _created;
  };

  class V1 {
   public:
    // Without a transform, a DeserializeTransform over `path`.
    static int Deserialize(Databases dbs, const std::string& path, IAssetTransform* transform);
    static int Deserialize(Cartoon cartoon, Databases dbs, IAssetTransform& transform);
    static void Deserialize(const Cartoon& cartoon, CartoonScene scene, Databases dbs, IAssetTransform& transform);
    static Character DeserializeCharacter(const CharacterScript& charScript, Databases dbs, IAssetTransform& transform);
  };

  // Writes a new cartoon folder at `path` (refused when anything is there);
  // without a transform, a SerializeTransform over `path`.
  static void Serialize(SQLite::SQLiteConnection& srcConn, const Cartoon& cartoon, const std::string& path,
                        IAssetTransform* transform);
  static void Serialize(const Cartoon& cartoon, Databases dbs, IAssetTransform& transform);
  static void Serialize(const CartoonScene& scene, int cartoonId, Databases dbs, IAssetTransform& transform);

  // A connection on a database file from elsewhere (read-only, checked) and
  // its "pragma user_version;".
  static std::pair<std::unique_ptr<SQLite::SQLiteConnection>, int> LoadDatabaseFile(const std::string& dbpath);
  // The same for a folder's "database.db".
  static std::pair<std::unique_ptr<SQLite::SQLiteConnection>, int> LoadDatabase(const std::string& path);
  // The Guid of the folder's one cartoon.
  static std::string GetGuid(const std::string& path);
  // Reads the folder into `dstConn`; the new cartoon's id.
  static int Deserialize(SQLite::SQLiteConnection& dstConn, const std::string& path, IAssetTransform* transform);
};

}  // namespace Cartoons
