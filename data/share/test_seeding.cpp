/*
 * Fills a library from folders in the read-only assets: whole cartoons through CartoonSerializer,
 * and single characters from an info.yaml document. SubFolders supplies both lists, and
 * CustomCharacterAssetTransform copies the files CharacterSerializer passes to it into the data
 * folder. A cartoon whose GUID the library already holds is skipped, so seeding can be repeated.
 */
#include "data/share/test_seeding.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "data/share/character_serializer.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "framework/files/file_utils.h"

namespace Cartoons {

namespace fs = std::filesystem;
using Vorlo::Core::FileUtils::FileUtils;
using Vorlo::Core::FileUtils::SafePath;

namespace {

// The sub-folders of a folder of the read-only assets, by name; none when
// the folder is missing.
std::vector<fs::path> SubFolders(const char* name) {
  const std::string& assets = engine::Application::streamingAssetsPath();
  std::vector<fs::path> out;
  if (assets.empty()) return out;
  const fs::path dir = fs::path(assets) / name;
  std::error_code ec;
  // A link to a folder is treated like a missing folder, and links among the entries are left out
  // below.
  if (!fs::is_directory(fs::symlink_status(dir, ec))) return out;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.symlink_status().type() == fs::file_type::directory) out.push_back(entry.path());
  }
  // The order of directory_iterator is unspecified; sorting makes rows go in by the same sequence
  // wherever the assets lie.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

Text DB::CustomCharacterAssetTransform::Transform(const Text& relativePath) {
  if (!relativePath) return std::nullopt;
  // "pictures/thumb.png" is stored as "Characters/pictures/thumb.png".
  const std::string stored = (fs::path(FOLDER) / *relativePath).generic_string();
  const auto from = SafePath::Resolve(Path, *relativePath);
  const auto to = SafePath::ResolveInData(stored);
  if (!from || !to) throw engine::IOException("the test character's path \"" + *relativePath + "\" leaves its folder");
  fs::create_directories(to->parent_path());
  // The stored name is the same on each run, so a copy from an earlier seeding may be there and
  // must not stop this one.
  fs::copy_file(*from, *to, fs::copy_options::overwrite_existing);
  return stored;
}

void DB::AddTestCartoons(SQLite::SQLiteConnection& connection) {
  for (const auto& folder : SubFolders("TestCartoons")) {
    engine::Log::Info("Loading test cartoon from: " + folder.string());
    const std::string guid = CartoonSerializer::GetGuid(folder.string());
    if (connection.Table<Cartoon>().Where(&Cartoon::Guid, guid).Count() > 0) continue;
    CartoonSerializer::Deserialize(connection, folder.string(), nullptr);
  }
}

void DB::AddTestCharacters(SQLite::SQLiteConnection& connection) {
  for (const auto& folder : SubFolders("TestCustomCharacters")) {
    engine::Log::Info("Loading test character from: " + folder.string());
    LoadCustomCharacter(connection, folder.string());
  }
}

void DB::LoadCustomCharacter(SQLite::SQLiteConnection& connection, const std::string& folder) {
  const auto info = SafePath::Resolve(folder, "info.yaml");
  if (!info) throw engine::FileNotFoundException("no info.yaml in " + folder);
  std::ifstream file(*info, std::ios::binary);
  if (!file) throw engine::FileNotFoundException("cannot open " + info->string());
  // Rooted at the character's own folder, so the file paths handed to the transform are relative
  // to the place of info.yaml.
  CustomCharacterAssetTransform transform(folder);
  CharacterSerializer::YAML::Load(file, connection, transform);
}

}  // namespace Cartoons
