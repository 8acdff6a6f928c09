/*
 * Gives fuzz targets their files on disk. InputFile makes a temporary folder once and rewrites the
 * same file in it for each input, while WriteSeeds fills a folder named by the environment. Both
 * go through Write, which aborts when a file cannot be opened.
 */
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fuzz {

namespace fs = std::filesystem;

namespace {

std::string& Folder() {
  static std::string folder;
  return folder;
}

void RemoveFolder() {
  std::error_code ec;
  if (!Folder().empty()) fs::remove_all(Folder(), ec);
}

void Write(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::perror(path.c_str());
    std::abort();
  }
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

}  // namespace

const std::string& InputFile(const std::uint8_t* data, std::size_t size) {
  static const std::string path = [] {
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    if (ec) {
      std::fprintf(stderr, "no temporary folder: %s\n", ec.message().c_str());
      std::abort();
    }
    std::string folder = (base / "skit-fuzz-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
      std::perror("mkdtemp");
      std::abort();
    }
    // Calling Folder() before atexit matters: exit work runs in reverse order, so RemoveFolder
    // still finds the string alive.
    Folder() = folder;
    std::atexit(&RemoveFolder);
    return folder + "/input";
  }();
  // Opening with "wb" truncates, so a short input keeps no tail of a longer one before it.
  Write(path, data, size);
  return path;
}

void WriteSeeds(const std::vector<Seed>& seeds) {
  const char* folder = std::getenv("SKIT_FUZZ_SEEDS");
  if (!folder || !*folder) return;
  fs::create_directories(folder);
  for (const auto& [name, bytes] : seeds) Write((fs::path(folder) / name).string(), bytes.data(), bytes.size());
}

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace fuzz
