/*
 * Copies one cartoon, with its scenes, characters and files, between a database and a
 * self-contained folder holding its own database. Writing and reading both walk the rows from the
 * cartoon downwards, giving each copied row its new id before the rows that refer to it are
 * inserted. Writing carries the catalogue rows along, while reading matches them by name against
 * the target's catalogue and inserts only custom characters. Files pass through a transform that
 * copies them and can undo its work. Row changes run in one transaction at the top level, and a
 * failure there also triggers the transform's clean-up.
 */
#include "data/share/cartoon_serializer.h"

#include <filesystem>

#include "data/catalog/asset_catalog.h"
#include "data/db/data_files.h"
#include "data/db/db.h"
#include "data/share/serialize_tool.h"
#include "framework/files/file_utils.h"

namespace Cartoons {

namespace fs = std::filesystem;
using SQLite::SQLiteConnection;
using Vorlo::Core::FileUtils::FileUtils;
using Vorlo::Core::FileUtils::SafePath;
using IAssetTransform = CartoonSerializer::IAssetTransform;

namespace {

engine::InvalidOperationException Refused(const std::string& why) {
  return engine::InvalidOperationException("refused the cartoon folder: " + why);
}

// For an id that points at nothing: with "the cartoon's genre" and 5 the message reads "the
// cartoon's genre 5 has no row".
engine::MissingException Dangling(const std::string& what, int id) {
  return engine::MissingException(what + " " + std::to_string(id) + " has no row");
}

// Passes the list through if it has at most `most` rows; exactly `most` is still accepted. It
// returns a reference to its argument, so callers keep the list in a named variable: a temporary
// would be gone before a range-for loop walked it.
template <typename List>
const List& AtMost(const List& rows, int most, const std::string& what) {
  if (static_cast<int>(rows.size()) > most) {
    throw Refused("it has " + std::to_string(rows.size()) + " " + what + ", more than the " + std::to_string(most) +
                  " allowed");
  }
  return rows;
}

// Copies `from` to `to`, which must not exist; the parent folders are made.
void CopyNew(const fs::path& from, const fs::path& to, const std::string& stored) {
  std::error_code ec;
  // symlink_status looks at the entry itself, so a symbolic link is refused as a source even when
  // it leads to a regular file.
  if (fs::symlink_status(from, ec).type() != fs::file_type::regular) {
    throw engine::FileNotFoundException("the file \"" + stored + "\" is missing from " + from.parent_path().string());
  }
  // Looking at the entry itself also makes a link with no target count as existing, so nothing is
  // written through it.
  if (fs::exists(fs::symlink_status(to, ec))) throw engine::IOException("the file \"" + stored + "\" already exists");
  fs::create_directories(to.parent_path());
  fs::copy_file(from, to, fs::copy_options::none);
}

// One copy out of a database into a cartoon folder: each source character
// once, however many scripts name it.
class Writer {
 public:
  Writer(CartoonSerializer::Databases dbs, IAssetTransform& transform) : _dbs(dbs), _t(transform) {}

  void CopyCartoon(const Cartoon& cartoon) {
    auto genre = _dbs.Src->GetGenre(cartoon.GenreId);
    if (!genre) throw Dangling("the cartoon's genre", cartoon.GenreId);
    // Insert replaces the Id in the row it is given, which is why the copy takes its GenreId from
    // `genre` afterwards and not from the source cartoon.
    _dbs.Dst->Insert(&*genre);
    Cartoon copy = cartoon.ShallowClone();
    copy.GenreId = genre->Id;
    _dbs.Dst->Insert(&copy);
    for (const auto& scene : _dbs.Src->GetCartoonScenes(cartoon.Id)) CopyScene(scene, copy.Id);
  }

  void CopyScene(CartoonScene scene, int cartoonId) {
    // Inserting the scene overwrites its Id, yet its scripts and thumbnails must still be looked
    // up under the source id.
    const int oldId = scene.Id;
    // An id of 0 means the scene has no setting and is kept as 0; any other id must have a row.
    // The music theme follows the same rule.
    if (scene.BackgroundId != 0) {
      auto bg = _dbs.Src->GetBackground(scene.BackgroundId);
      if (!bg) throw Dangling("the scene's setting", scene.BackgroundId);
      _dbs.Dst->Insert(&*bg);
      scene.BackgroundId = bg->Id;
    }
    if (scene.MusicThemeId != 0) {
      auto music = _dbs.Src->GetMusicTheme(scene.MusicThemeId);
      if (!music) throw Dangling("the scene's music theme", scene.MusicThemeId);
      _dbs.Dst->Insert(&*music);
      scene.MusicThemeId = music->Id;
    }
    scene.CartoonId = cartoonId;
    scene.CameraScriptPath = _t.Transform(scene.CameraScriptPath);
    scene.BackgroundScriptPath = _t.Transform(scene.BackgroundScriptPath);
    scene.AudioRecordingPath = _t.Transform(scene.AudioRecordingPath);
    _dbs.Dst->Insert(&scene);
    for (const auto& script : _dbs.Src->GetSceneCharacterScripts(oldId)) {
      CharacterScript copy = script.ShallowClone();
      // The character must be in the folder's database before the script row that names its new
      // id.
      copy.CharacterId = CopyCharacter(script.CharacterId);
      copy.SceneId = scene.Id;
      copy.ScriptPath = _t.Transform(script.ScriptPath);
      _dbs.Dst->Insert(&copy);
    }
    for (auto thumb : _dbs.Src->GetSceneThumbnails(oldId)) {
      thumb.Path = _t.Transform(thumb.Path);
      thumb.SceneId = scene.Id;
      _dbs.Dst->Insert(&thumb);
    }
  }

 private:
  // Returns the folder's id for a source character, copying the character with its colours and
  // replacement pictures on first use. If source character 7 is inserted as 1, a second script
  // naming 7 gets 1 from the map and adds no rows.
  int CopyCharacter(int srcId) {
    if (auto it = _characters.find(srcId); it != _characters.end()) return it->second;
    auto ch = _dbs.Src->GetCharacter(srcId);
    if (!ch) throw Dangling("the script's character", srcId);
    _dbs.Dst->Insert(&*ch);
    for (auto color : _dbs.Src->GetCharacterCustomColors(srcId)) {
      color.CharacterId = ch->Id;
      _dbs.Dst->Insert(&color);
    }
    for (auto tex : _dbs.Src->GetCharacterTextureReplaces(srcId)) {
      tex.CharacterId = ch->Id;
      tex.ReplacementImagePath = _t.Transform(tex.ReplacementImagePath);
      _dbs.Dst->Insert(&tex);
    }
    _characters.emplace(srcId, ch->Id);
    return ch->Id;
  }

  CartoonSerializer::Databases _dbs;
  IAssetTransform& _t;
  std::map<int, int> _characters;  // source id -> id in the folder
};

// One read of a cartoon folder into a database: each folder character
// once; every path must lie in the folder of its kind.
class Reader {
 public:
  Reader(CartoonSerializer::Databases dbs, IAssetTransform& transform) : _dbs(dbs), _t(transform) {}

  // Returns the cartoon's id in the target database. The genre row is not copied: its English
  // title must match a genre already there, and a missing title is looked up as an empty string.
  int ReadCartoon(Cartoon cartoon) {
    // Kept because the insertion below gives `cartoon` its new id, while the scenes in the folder
    // still refer to the old one.
    const int oldId = cartoon.Id;
    const auto genre = _dbs.Src->GetGenre(cartoon.GenreId);
    if (!genre) throw Dangling("the cartoon's genre", cartoon.GenreId);
    const std::string title = genre->HumanReadableTitle_en.value_or("");
    const auto found = _dbs.Dst->GetGenreByBundleName(title);
    if (!found) throw MissingAssetException<Genre>(title);
    cartoon.GenreId = found->Id;
    _dbs.Dst->Insert(&cartoon);
    const auto scenes = _dbs.Src->GetCartoonScenes(oldId);
    for (const auto& scene : AtMost(scenes, CartoonSerializer::MAX_SCENES, "scenes")) ReadScene(cartoon, scene);
    return cartoon.Id;
  }

  // `cartoon` must already carry its id in the target database. Settings and music themes are
  // found by bundle name and never inserted, so a name the target lacks stops the read.
  void ReadScene(const Cartoon& cartoon, CartoonScene scene) {
    if (scene.BackgroundId != 0) {
      const auto bg = _dbs.Src->GetBackground(scene.BackgroundId);
      if (!bg) throw Dangling("the scene's setting", scene.BackgroundId);
      const auto found = _dbs.Dst->GetBackgroundByBundleName(bg->BundleName.value_or(""));
      if (!found) throw MissingAssetException<Background>(bg->BundleName.value_or(""));
      scene.BackgroundId = found->Id;
    }
    if (scene.MusicThemeId != 0) {
      const auto music = _dbs.Src->GetMusicTheme(scene.MusicThemeId);
      if (!music) throw Dangling("the scene's music theme", scene.MusicThemeId);
      const auto found = _dbs.Dst->GetMusicThemeByBundleName(music->BundleName.value_or(""));
      if (!found) throw MissingAssetException<MusicTheme>(music->BundleName.value_or(""));
      scene.MusicThemeId = found->Id;
    }
    scene.CartoonId = cartoon.Id;
    const int oldId = scene.Id;
    // These three paths may be absent from a scene; the script, thumbnail and replacement image
    // paths further on are passed as required.
    scene.CameraScriptPath = Path(scene.CameraScriptPath, "camera-scripts", "camera script", true);
    scene.BackgroundScriptPath = Path(scene.BackgroundScriptPath, "background-scripts", "setting script", true);
    scene.AudioRecordingPath = Path(scene.AudioRecordingPath, "audio-recordings", "voice", true);
    _dbs.Dst->Insert(&scene);
    const auto scripts = _dbs.Src->GetSceneCharacterScripts(oldId);
    for (auto script : AtMost(scripts, CartoonSerializer::MAX_SCRIPTS_PER_SCENE, "character scripts in a scene")) {
      // The script still holds the folder's character id here, which ReadCharacter needs for its
      // lookup, so the field is replaced only by the result.
      script.CharacterId = ReadCharacter(script).Id;
      script.SceneId = scene.Id;
      script.ScriptPath = Path(script.ScriptPath, "character-scripts", "character script", false);
      _dbs.Dst->Insert(&script);
    }
    const auto thumbs = _dbs.Src->GetSceneThumbnails(oldId);
    for (auto thumb : AtMost(thumbs, CartoonSerializer::MAX_THUMBNAILS_PER_SCENE, "thumbnails in a scene")) {
      thumb.Path = Path(thumb.Path, "thumbnails", "thumbnail", false);
      thumb.SceneId = scene.Id;
      _dbs.Dst->Insert(&thumb);
    }
  }

  // Gives the target row to use for a script's character. A stock character becomes the target's
  // own row of the same bundle name. A custom one becomes a new row with its edits, though its
  // bundle must exist in the target as well.
  Character ReadCharacter(const CharacterScript& script) {
    if (auto it = _characters.find(script.CharacterId); it != _characters.end()) return it->second;
    const auto src = _dbs.Src->GetCharacter(script.CharacterId);
    if (!src) throw Dangling("the script's character", script.CharacterId);
    const std::string bundle = src->BundleName.value_or("");
    const auto found = _dbs.Dst->GetCharacterByBundleName(bundle);
    if (!found) throw MissingAssetException<Character>(bundle);
    Character used = *found;
    if (src->IsCustom) {
      // A drawn character's drawing does not travel with a cartoon.
      if (bundle == Character::TEMPLATE_BUNDLENAME) {
        throw Refused("its drawn character \"" + src->HumanReadableName_en.value_or("") + "\" comes without its drawing");
      }
      // `used` becomes a copy of the folder's row and takes the new id on insertion, while `src`
      // keeps the old id for finding the edit rows.
      used = *src;
      _dbs.Dst->Insert(&used);
      // Edit rows belong to the new row only, never to a stock row.
      const auto colors = _dbs.Src->GetCharacterCustomColors(src->Id);
      for (auto color : AtMost(colors, CartoonSerializer::MAX_EDIT_ROWS, "colours of a character")) {
        color.CharacterId = used.Id;
        _dbs.Dst->Insert(&color);
      }
      const auto textures = _dbs.Src->GetCharacterTextureReplaces(src->Id);
      for (auto tex : AtMost(textures, CartoonSerializer::MAX_EDIT_ROWS, "pictures of a character")) {
        tex.CharacterId = used.Id;
        tex.ReplacementImagePath = Path(tex.ReplacementImagePath, "custom-characters", "replacement image", false);
        _dbs.Dst->Insert(&tex);
      }
    }
    // Remembered under the folder's id, so a custom character named by several scripts gets a
    // single new row.
    _characters.emplace(script.CharacterId, used);
    return used;
  }

 private:
  // The folder check comes before the transform, so a path it refuses causes no file to be copied.
  Text Path(const Text& path, const char* folder, const char* what, bool optional) {
    SerializeTool::RequireInFolder(path, folder, what, optional);
    return _t.Transform(path);
  }

  CartoonSerializer::Databases _dbs;
  IAssetTransform& _t;
  std::map<int, Character> _characters;  // folder id -> the row used
};

// The list holds addresses, so it depends on each Mapping() returning an object that lives as long
// as the program.
const std::vector<const SQLite::TableSchema*>& CartoonTables() {
  static const std::vector<const SQLite::TableSchema*> tables = {
      &Genre::Mapping().Schema(),          &Cartoon::Mapping().Schema(),
      &CartoonScene::Mapping().Schema(),   &Background::Mapping().Schema(),
      &MusicTheme::Mapping().Schema(),     &Character::Mapping().Schema(),
      &CharacterCustomColor::Mapping().Schema(), &CharacterTextureReplace::Mapping().Schema(),
      &CharacterScript::Mapping().Schema(), &Thumbnail::Mapping().Schema()};
  return tables;
}

// The folder's database, of version 1, with its tables and one cartoon.
std::unique_ptr<SQLiteConnection> OpenFolder(const std::string& path) {
  auto [conn, version] = CartoonSerializer::LoadDatabase(path);
  // The version is checked before the tables, and the tables before the cartoon row is read.
  // SQLite reports 0 for a database whose user_version was never set, so such a file is refused as
  // "unknown version:0".
  if (version != 1) throw engine::ArgumentException("unknown version:" + std::to_string(version));
  SerializeTool::RequireTables(*conn, CartoonTables());
  SerializeTool::LoadOnlyEntry<Cartoon>(*conn);
  // `conn` is a structured binding, which a return statement does not move from by itself; the
  // unique_ptr needs the explicit move.
  return std::move(conn);
}

}  // namespace

// --- Transforms ----------------------------------------------------------------------

Text CartoonSerializer::SerializeTransform::Transform(const Text& path) {
  if (!path) return std::nullopt;
  if (_copied.contains(*path)) return path;
  const auto from = SafePath::ResolveInData(*path);
  const auto to = SafePath::Resolve(_path, *path);
  if (!from || !to) throw engine::IOException("the path \"" + *path + "\" leaves its folder");
  CopyNew(*from, *to, *path);
  _copied.insert(*path);
  return path;
}

// The whole folder goes, database included, which is right only because Serialize refuses a path
// that existed beforehand. Errors from remove_all are dropped so that the caller can rethrow the
// first failure.
void CartoonSerializer::SerializeTransform::CleanUpOnError() {
  std::error_code ec;
  FileUtils::CheckDeletableFolder(_path);
  fs::remove_all(_path, ec);
}

// The same copy in the other direction. Since CopyNew never overwrites, reading a folder again
// while its files are still in the data folder throws.
Text CartoonSerializer::DeserializeTransform::Transform(const Text& path) {
  if (!path) return std::nullopt;
  if (_copied.contains(*path)) return path;
  const auto from = SafePath::Resolve(_path, *path);
  const auto to = SafePath::ResolveInData(*path);
  if (!from || !to) throw engine::IOException("the path \"" + *path + "\" leaves its folder");
  CopyNew(*from, *to, *path);
  // Recorded only after the copy succeeded. A file that was already there makes CopyNew throw
  // first, so it never enters the list and the clean-up leaves it alone.
  _created.push_back(to->string());
  _copied.insert(*path);
  return path;
}

// Deletes just the files this transform brought in, as the data folder holds other things too.
// Both lists are emptied, so a second call deletes nothing and the same paths could be copied
// again.
void CartoonSerializer::DeserializeTransform::CleanUpOnError() {
  for (const auto& file : _created) DeleteFileQuietly(file);
  _created.clear();
  _copied.clear();
}

// --- Writing -------------------------------------------------------------------------

void CartoonSerializer::Serialize(SQLiteConnection& srcConn, const Cartoon& cartoon, const std::string& path,
                                  IAssetTransform* transform) {
  std::error_code ec;
  // This check stays outside the try block: inside it, the clean-up would delete the very folder
  // that was found to exist. An empty path is refused because the database would otherwise land in
  // the working directory.
  if (path.empty() || fs::exists(fs::symlink_status(path, ec))) throw engine::IOException("path already exists:" + path);
  SerializeTransform defaultTransform(path);
  // A caller's transform replaces the default entirely, so its own CleanUpOnError decides what is
  // undone after a failure.
  IAssetTransform& t = transform ? *transform : defaultTransform;
  try {
    fs::create_directories(path);
    SQLiteConnection dstConn(fs::path(path) / DB_FILENAME);
    DB::SetupDatabase(dstConn);
    SQLiteCartoonStore src(srcConn), dst(dstConn);
    dstConn.RunInTransaction([&] { Serialize(cartoon, Databases{&src, &dst}, t); });
  } catch (...) {
    // The connection and stores were declared inside the try block, so the folder's database is
    // already closed when its files are removed.
    t.CleanUpOnError();
    throw;
  }
}

void CartoonSerializer::Serialize(const Cartoon& cartoon, Databases dbs, IAssetTransform& transform) {
  Writer(dbs, transform).CopyCartoon(cartoon);
}

// Each call starts a new Writer with an empty character map, so a character shared by two scenes
// is copied twice if the scenes are written by separate calls.
void CartoonSerializer::Serialize(const CartoonScene& scene, int cartoonId, Databases dbs, IAssetTransform& transform) {
  Writer(dbs, transform).CopyScene(scene, cartoonId);
}

// --- Reading -------------------------------------------------------------------------

std::pair<std::unique_ptr<SQLiteConnection>, int> CartoonSerializer::LoadDatabaseFile(const std::string& dbpath) {
  auto conn = SQLiteConnection::OpenUntrusted(dbpath);
  // The version is read before the connection is moved into the result.
  const auto version = static_cast<int>(conn->ExecuteScalarInt("pragma user_version;").value_or(0));
  return {std::move(conn), version};
}

std::pair<std::unique_ptr<SQLiteConnection>, int> CartoonSerializer::LoadDatabase(const std::string& path) {
  return LoadDatabaseFile((fs::path(path) / DB_FILENAME).string());
}

// Opens the folder with the same checks as a full read, so a folder of another version throws here
// too. A cartoon without a Guid gives an empty string.
std::string CartoonSerializer::GetGuid(const std::string& path) {
  auto conn = OpenFolder(path);
  return SerializeTool::LoadOnlyEntry<Cartoon>(*conn).Guid.value_or("");
}

int CartoonSerializer::Deserialize(SQLiteConnection& dstConn, const std::string& path, IAssetTransform* transform) {
  // `conn` owns the connection that `src` reads through and must outlive it. If opening fails, no
  // transform exists yet and no file has been copied.
  auto conn = OpenFolder(path);
  SQLiteCartoonStore src(*conn), dst(dstConn);
  return V1::Deserialize(Databases{&src, &dst}, path, transform);
}

int CartoonSerializer::V1::Deserialize(Databases dbs, const std::string& path, IAssetTransform* transform) {
  DeserializeTransform defaultTransform(path);
  IAssetTransform& t = transform ? *transform : defaultTransform;
  try {
    const auto cartoon = dbs.Src->GetCartoon();
    if (!cartoon) throw engine::InvalidOperationException("database doesn't contain one entry:0");
    int id = 0;
    // The transaction covers the rows only. Files copied meanwhile are outside it, which is why
    // the catch block has the transform remove them.
    dbs.Dst->RunInTransaction([&] { id = Deserialize(*cartoon, dbs, t); });
    return id;
  } catch (...) {
    t.CleanUpOnError();
    throw;
  }
}

int CartoonSerializer::V1::Deserialize(Cartoon cartoon, Databases dbs, IAssetTransform& transform) {
  return Reader(dbs, transform).ReadCartoon(std::move(cartoon));
}

// Reads a single scene into a cartoon that is already in the target database. Neither this nor
// DeserializeCharacter opens a transaction or cleans up after a failure; both are left to the
// caller.
void CartoonSerializer::V1::Deserialize(const Cartoon& cartoon, CartoonScene scene, Databases dbs,
                                        IAssetTransform& transform) {
  Reader(dbs, transform).ReadScene(cartoon, std::move(scene));
}

Character CartoonSerializer::V1::DeserializeCharacter(const CharacterScript& charScript, Databases dbs,
                                                      IAssetTransform& transform) {
  // With a new Reader for each call nothing is remembered between calls, so asking twice for the
  // same custom character inserts two rows.
  return Reader(dbs, transform).ReadCharacter(charScript);
}

}  // namespace Cartoons
