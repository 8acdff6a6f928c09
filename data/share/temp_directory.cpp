#include "data/share/temp_directory.h"

#include <filesystem>

#include "data/db/data_files.h"
#include "engine/core/log.h"
#include "framework/files/file_utils.h"

namespace Cartoons {

namespace fs = std::filesystem;
using Vorlo::Core::FileUtils::FileUtils;

TempDirectory::TempDirectory() : _path((fs::path(FileUtils::TemporaryCachePath()) / NewGuid()).string()) {}

TempDirectory::~TempDirectory() { Dispose(); }

void TempDirectory::Dispose() {
  if (_disposed) return;
  _disposed = true;
  std::error_code ec;
  fs::remove_all(_path, ec);
  if (ec) engine::Log::Error("unable to delete the temporary folder " + _path + ": " + ec.message());
}

}  // namespace Cartoons
