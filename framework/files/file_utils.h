#pragma once
// Where the app keeps the files it writes, how stored relative paths become
// file paths, and the folder cleaners.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vorlo::Core::FileUtils {

class FileUtils {
 public:
  // The data folder (database and every file a row names) and the cache
  // folder. Computed on first use and kept for the run. A look-up that yields
  // no folder throws engine::InvalidOperationException and stores nothing, so
  // the next read tries again; an empty folder is never returned.
  static const std::string& PersistentDataPath();
  static const std::string& TemporaryCachePath();
  // The host's own data folder, read afresh on every call (developer exports).
  static std::string PublicPersistentDataPath();

  // The folder rule without storing its result (absolute, normalised).
  static std::string CalcPersistentDataPath();
  static std::string CalcTemporaryCachePath();

  // Deletes each file directly inside `path` for which `filter(fullPath)`
  // holds; folders are skipped and not entered.
  static void DeleteFilesIf(const std::string& path,
                            const std::function<bool(const std::string&)>& filter);
  // Creates `dirPath` (with its parents) and deletes, there and in every
  // subfolder, each file whose name without extension is not in
  // `allowedFiles`. Folders are never deleted.
  static void EnsureCleanDirectory(const std::string& dirPath,
                                   const std::vector<std::string>& allowedFiles);
  // Creates `dirPath` and deletes, there and in every subfolder, each file for
  // which `shouldDeleteFile(fullPath)` holds.
  static void EnsureCleanDirectory(const std::string& dirPath,
                                   const std::function<bool(const std::string&)>& shouldDeleteFile);
  // The first file named `fileName` in `searchDir` or below it; nullopt when
  // there is none.
  static std::optional<std::string> GetFileRecurseByFileName(const std::string& searchDir,
                                                             const std::string& fileName);

  // The cleaners above refuse (engine::ArgumentException) an empty, relative
  // or root path, so that a folder that failed to resolve can never turn a
  // clean-up into a delete of the working directory or the whole disk.
  static void CheckDeletableFolder(const std::filesystem::path& dirPath);

  // Tests only: forgets the stored folders so that a test can point the
  // application at its own temporary folders.
  static void ResetForTesting();
};

// Turns a path read from a database row or an imported item into a file
// path under a base folder.
class SafePath {
 public:
  // base / stored, or nullopt when `stored` is empty, absolute, has a ".."
  // component (either separator), holds a NUL, names the base itself, or
  // resolves (symlinks included) outside `base`. A refusal of a non-empty
  // path is logged as a warning with the reason; callers treat nullopt as a
  // missing file.
  static std::optional<std::filesystem::path> Resolve(const std::filesystem::path& base,
                                                      std::string_view stored);
  // Resolve(FileUtils::PersistentDataPath(), stored).
  static std::optional<std::filesystem::path> ResolveInData(std::string_view stored);
};

}  // namespace Vorlo::Core::FileUtils

namespace Vorlo::Core::AssetUtils {

class ResourcePath {
 public:
  // s1 without its trailing '/' and '\', "/", s2 without its leading ones;
  // either side empty returns the other unchanged.
  static std::string Combine(std::string_view s1, std::string_view s2);
};

}  // namespace Vorlo::Core::AssetUtils
