#pragma once
// Test and benchmark helpers: a fresh data and cache folder per use, with
// the app database closed around it.
#include <filesystem>
#include <string>

namespace Cartoons::testing {

class TempDataFolder {
 public:
  // `cacheName` lets a test give the cache folder an awkward name.
  explicit TempDataFolder(const std::string& cacheName = "cache");
  ~TempDataFolder();
  TempDataFolder(const TempDataFolder&) = delete;
  TempDataFolder& operator=(const TempDataFolder&) = delete;

  const std::filesystem::path& root() const { return root_; }
  const std::filesystem::path& data() const { return data_; }
  const std::filesystem::path& cache() const { return cache_; }
  // Writes a file under the data folder (parents created); returns its path.
  std::filesystem::path Write(const std::string& relPath, const std::string& content = "x") const;
  bool Exists(const std::string& relPath) const;

 private:
  std::filesystem::path root_, data_, cache_;
};

}  // namespace Cartoons::testing
