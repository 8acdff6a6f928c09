/*
 * Gives a test its own data and cache folders and points the process-wide application settings at
 * them. The constructor closes the open database before it sets the paths, so what is opened next
 * belongs to the new tree. The destructor waits for saves, closes the database and removes the
 * tree. Settings and connection are shared, so two such folders should not be used side by side.
 */
#include "data/testing/data_fixture.h"

#include <unistd.h>

#include <atomic>
#include <fstream>

#include "data/db/db.h"
#include "engine/core/application.h"
#include "framework/files/file_utils.h"
#include "framework/sound/wav.h"

namespace Cartoons::testing {

namespace fs = std::filesystem;

TempDataFolder::TempDataFolder(const std::string& cacheName) {
  static std::atomic<int> counter{0};
  // Process id and counter keep parallel runs and successive folders apart.
  root_ = fs::temp_directory_path() / ("skit_data_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
  fs::remove_all(root_);
  data_ = root_ / "data";
  cache_ = root_ / cacheName;
  fs::create_directories(data_);
  fs::create_directories(cache_);
  DB::CloseForTesting();
  engine::Application::Config config;
  config.dataPath = data_.string();
  config.cachePath = cache_.string();
  engine::Application::Configure(config);
  Vorlo::Core::FileUtils::FileUtils::ResetForTesting();
}

TempDataFolder::~TempDataFolder() {
  // A voice still being saved on the pool would make its folder again once
  // this one has gone.
  Skitmaster::SavWav::WaitForAllSaves();
  DB::CloseForTesting();
  // With an error code remove_all reports failure without throwing, which a destructor must not
  // do.
  std::error_code ec;
  fs::remove_all(root_, ec);
}

fs::path TempDataFolder::Write(const std::string& relPath, const std::string& content) const {
  const fs::path p = data_ / relPath;
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
  return p;
}

bool TempDataFolder::Exists(const std::string& relPath) const { return fs::exists(data_ / relPath); }

}  // namespace Cartoons::testing
