/*
 * Works out the app's data and cache folders, cleans and searches folders, turns stored relative
 * paths into file paths, and joins resource paths. The two folders sit in slots behind one lock
 * and are computed on first use; SafePath reads the data folder from there. The cleaners check the
 * path before touching the disk and list a folder before deleting from it.
 */
#include "framework/files/file_utils.h"

#include <algorithm>
#include <mutex>
#include <system_error>

#include "engine/core/application.h"
#include "engine/core/exception.h"
#include "engine/core/log.h"

namespace fs = std::filesystem;

namespace Vorlo::Core::FileUtils {

namespace {

// Guards both slots below. It is not recursive, so a function that fills a slot must not read a
// stored folder itself.
std::mutex g_pathsMutex;
std::optional<std::string> g_persistentDataPath;
std::optional<std::string> g_temporaryCachePath;

// An absolute, normalised folder without a trailing separator; throws when
// the host gave none.
std::string FolderFrom(const std::string& configured, const char* what) {
  if (configured.empty()) {
    throw engine::InvalidOperationException(std::string("The ") + what +
                                            " folder is not configured");
  }
  std::error_code ec;
  // A relative setting is resolved against the working directory now, so a later change of that
  // directory does not move a stored folder.
  fs::path p = fs::absolute(fs::path(configured), ec);
  if (ec) {
    throw engine::InvalidOperationException(std::string("The ") + what + " folder \"" + configured +
                                            "\" cannot be resolved: " + ec.message());
  }
  // For example "/srv/./data/" becomes "/srv/data/" here and "/srv/data" after the loop; the size
  // test keeps a plain "/" from becoming empty.
  std::string text = p.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// calc runs under the lock, so two first readers cannot both compute. The returned reference
// outlives the lock because a filled slot is not written again until ResetForTesting clears it.
const std::string& Stored(std::optional<std::string>& slot, std::string (*calc)()) {
  std::lock_guard lock(g_pathsMutex);
  if (!slot) slot = calc();  // a throw stores nothing
  return *slot;
}

// Real folders are entered; everything else (files, symlinks, even those
// pointing at folders) counts as a file, and deleting it removes only the
// entry itself.
bool IsRealFolder(const fs::directory_entry& entry) {
  std::error_code ec;
  return entry.symlink_status(ec).type() == fs::file_type::directory;
}

// Lists the folder fully before deleting, so nothing is removed under a running iterator, and
// sorts to make the order repeatable. A failed removal throws, and files removed before it stay
// removed.
void CleanRecursive(const fs::path& dir, const std::function<bool(const std::string&)>& shouldDelete) {
  std::vector<fs::path> subfolders;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    (IsRealFolder(entry) ? subfolders : files).push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::sort(subfolders.begin(), subfolders.end());
  for (const auto& file : files) {
    if (shouldDelete(file.string())) fs::remove(file);
  }
  for (const auto& sub : subfolders) CleanRecursive(sub, shouldDelete);
}

// Looks in the folder itself first, then searches each subfolder to the bottom in sorted order.
// With a/x/t.txt and b/t.txt it returns a/x/t.txt, since a is finished before b is opened.
std::optional<fs::path> FindRecursive(const fs::path& dir, const std::string& fileName) {
  std::vector<fs::path> subfolders;
  std::vector<fs::path> matches;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (IsRealFolder(entry)) {
      subfolders.push_back(entry.path());
    } else if (entry.path().filename() == fileName) {
      matches.push_back(entry.path());
    }
  }
  if (!matches.empty()) return matches.front();
  std::sort(subfolders.begin(), subfolders.end());
  for (const auto& sub : subfolders) {
    if (auto found = FindRecursive(sub, fileName)) return found;
  }
  return std::nullopt;
}

// The non-empty elements of a path (a trailing separator yields an empty one).
std::vector<fs::path> Elements(const fs::path& p) {
  std::vector<fs::path> out;
  for (const auto& e : p) {
    if (!e.empty()) out.push_back(e);
  }
  return out;
}

std::optional<fs::path> Refuse(std::string_view stored, const char* why) {
  engine::Log::Error("Refused stored path \"" + std::string(stored) + "\": " + why);
  return std::nullopt;
}

}  // namespace

const std::string& FileUtils::PersistentDataPath() {
  return Stored(g_persistentDataPath, &FileUtils::CalcPersistentDataPath);
}

const std::string& FileUtils::TemporaryCachePath() {
  return Stored(g_temporaryCachePath, &FileUtils::CalcTemporaryCachePath);
}

std::string FileUtils::PublicPersistentDataPath() {
  return FolderFrom(engine::Application::persistentDataPath(), "data");
}

std::string FileUtils::CalcPersistentDataPath() {
  return FolderFrom(engine::Application::persistentDataPath(), "data");
}

std::string FileUtils::CalcTemporaryCachePath() {
  return FolderFrom(engine::Application::temporaryCachePath(), "cache");
}

void FileUtils::CheckDeletableFolder(const fs::path& dirPath) {
  if (dirPath.empty()) throw engine::ArgumentException("Refusing to clean an empty folder path");
  if (!dirPath.is_absolute()) {
    throw engine::ArgumentException("Refusing to clean the relative folder \"" + dirPath.string() + "\"");
  }
  // Normalising first catches roots written the long way: "/tmp/.." becomes "/", whose relative
  // part has no elements.
  if (Elements(dirPath.lexically_normal().relative_path()).empty()) {
    throw engine::ArgumentException("Refusing to clean the root folder \"" + dirPath.string() + "\"");
  }
}

void FileUtils::DeleteFilesIf(const std::string& path,
                              const std::function<bool(const std::string&)>& filter) {
  CheckDeletableFolder(path);
  std::vector<fs::path> files;
  // The folder is not created here, so a missing one makes the iterator throw.
  for (const auto& entry : fs::directory_iterator(path)) {
    if (!IsRealFolder(entry)) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    if (filter(file.string())) fs::remove(file);
  }
}

void FileUtils::EnsureCleanDirectory(const std::string& dirPath,
                                     const std::vector<std::string>& allowedFiles) {
  EnsureCleanDirectory(dirPath, [&allowedFiles](const std::string& file) {
    // Only the last extension is cut off: "keep.tar.gz" has the stem "keep.tar" and is deleted
    // when just "keep" is allowed.
    const std::string stem = fs::path(file).stem().string();
    return std::find(allowedFiles.begin(), allowedFiles.end(), stem) == allowedFiles.end();
  });
}

void FileUtils::EnsureCleanDirectory(const std::string& dirPath,
                                     const std::function<bool(const std::string&)>& shouldDeleteFile) {
  // Checked before create_directories, so a refused path is not created either.
  CheckDeletableFolder(dirPath);
  fs::create_directories(dirPath);
  CleanRecursive(dirPath, shouldDeleteFile);
}

std::optional<std::string> FileUtils::GetFileRecurseByFileName(const std::string& searchDir,
                                                               const std::string& fileName) {
  if (auto found = FindRecursive(searchDir, fileName)) return found->string();
  return std::nullopt;
}

void FileUtils::ResetForTesting() {
  std::lock_guard lock(g_pathsMutex);
  g_persistentDataPath.reset();
  g_temporaryCachePath.reset();
}

std::optional<fs::path> SafePath::Resolve(const fs::path& base, std::string_view stored) {
  if (stored.empty()) return std::nullopt;
  if (stored.find('\0') != std::string_view::npos) return Refuse(stored, "it holds a NUL character");
  // The backslash is tested by hand, because POSIX paths treat it as an ordinary character and
  // is_absolute would not report it.
  if (stored.front() == '/' || stored.front() == '\\') return Refuse(stored, "it is absolute");
  const fs::path rel{std::string(stored)};
  if (rel.is_absolute() || rel.has_root_path()) return Refuse(stored, "it is absolute");
  // ".." is refused whichever separator the writer used.
  for (size_t start = 0; start <= stored.size();) {
    size_t end = stored.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = stored.size();
    if (stored.substr(start, end - start) == "..") return Refuse(stored, "it has a \"..\" component");
    start = end + 1;
  }
  if (base.empty()) return Refuse(stored, "there is no base folder");

  std::error_code ec;
  const fs::path absBase = fs::absolute(base, ec).lexically_normal();
  if (ec) return Refuse(stored, "the base folder cannot be resolved");
  const fs::path joined = (absBase / rel).lexically_normal();

  // weakly_canonical follows symlinks in the part that exists and keeps the rest, so the file need
  // not exist yet. The base is resolved too; otherwise a base reached through a symlink would not
  // match its own files.
  const fs::path realBase = fs::weakly_canonical(absBase, ec);
  if (ec) return Refuse(stored, "the base folder cannot be resolved");
  const fs::path realTarget = fs::weakly_canonical(joined, ec);
  if (ec) return Refuse(stored, "it cannot be resolved");
  const auto baseParts = Elements(realBase);
  const auto targetParts = Elements(realTarget);
  // Whole elements are compared, not text: for base /d/data, the path /d/data2/x is long enough
  // but differs at the third element. The size test comes first so that std::equal does not read
  // past targetParts, and its <= refuses the base itself.
  if (targetParts.size() <= baseParts.size() ||
      !std::equal(baseParts.begin(), baseParts.end(), targetParts.begin())) {
    return Refuse(stored, "it leads outside its folder");
  }
  return joined;
}

std::optional<fs::path> SafePath::ResolveInData(std::string_view stored) {
  // An unconfigured data folder throws here instead of giving nullopt.
  return Resolve(FileUtils::PersistentDataPath(), stored);
}

}  // namespace Vorlo::Core::FileUtils

namespace Vorlo::Core::AssetUtils {

std::string ResourcePath::Combine(std::string_view s1, std::string_view s2) {
  if (s1.empty()) return std::string(s2);
  if (s2.empty()) return std::string(s1);
  const size_t last = s1.find_last_not_of("/\\");
  const size_t first = s2.find_first_not_of("/\\");
  // A side made only of separators shrinks to nothing: "/" and "b" give "/b", "a" and "/" give
  // "a/".
  std::string out(last == std::string_view::npos ? std::string_view{} : s1.substr(0, last + 1));
  out += '/';
  if (first != std::string_view::npos) out += s2.substr(first);
  return out;
}

}  // namespace Vorlo::Core::AssetUtils
