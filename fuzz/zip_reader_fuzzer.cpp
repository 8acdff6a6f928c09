// The archive reader: any bytes as a shared item's zip must extract within
// the caps into the target folder or be refused with ZipException; a
// refusal leaves the folder empty, and nothing is ever written outside it.
#include <zip.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/zip/zip.h"

namespace {

std::filesystem::path Target() {
  static const std::filesystem::path dir = std::filesystem::path(fuzz::InputFile(nullptr, 0)).parent_path() / "out";
  return dir;
}

std::vector<std::uint8_t> SmallArchive() {
  const std::string path = (Target().parent_path() / "seed.zip").string();
  zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
  static const char db[] = "SQLite format 3";
  static const char png[] = "\x89PNG\r\n\x1a\n picture";
  zip_file_add(za, "database.db", zip_source_buffer(za, db, sizeof db, 0), 0);
  zip_file_add(za, "custom-characters/face.png", zip_source_buffer(za, png, sizeof png, 0), 0);
  zip_close(za);
  std::vector<std::uint8_t> bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  for (int c; f && (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<std::uint8_t>(c));
  if (f) std::fclose(f);
  std::filesystem::remove(path);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WriteSeeds({{"item.zip", SmallArchive()}});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& input = fuzz::InputFile(data, size);
  Vorlo::ZipLimits limits;
  limits.maxTotalBytes = 1 << 20;
  limits.maxEntryBytes = 1 << 20;
  std::error_code ec;
  std::filesystem::remove_all(Target(), ec);
  try {
    Vorlo::Zip::UnzipDirectory(input, Target().string(), limits);
  } catch (const Vorlo::ZipException&) {
    if (std::filesystem::exists(Target())) std::abort();  // a refusal leaves nothing
  }
  // Whatever was written lies below the target.
  const auto parent = Target().parent_path();
  for (const auto& e : std::filesystem::directory_iterator(parent)) {
    const auto name = e.path().filename();
    if (name != "out" && e.path() != std::filesystem::path(input)) std::abort();
  }
  return 0;
}
