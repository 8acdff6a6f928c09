/*
 * Builds a complete WAV image in memory and writes it with one call, and gives tests a folder of
 * their own for such files. Numbers are shifted out low byte first, so the file is little-endian
 * whatever the machine's own byte order. The writer and the folder class share no state.
 */
#pragma once
// Writes small 16-bit PCM WAV files for the audio tests.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace engine::testing {

inline void WriteTestWav(const std::string& path, const std::vector<std::int16_t>& values, int channels, int rate) {
  auto u32 = [](std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto u16 = [](std::vector<std::uint8_t>& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  std::vector<std::uint8_t> b;
  std::uint32_t dataSize = static_cast<std::uint32_t>(values.size() * 2);
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out its own first 8 bytes: 44 header bytes less 8 are 36. Ten samples
  // give 20 data bytes, a size of 56 and a file of 64.
  u32(b, 36 + dataSize);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  u32(b, 16);
  // Format 1 is uncompressed PCM.
  u16(b, 1);
  u16(b, static_cast<std::uint16_t>(channels));
  u32(b, static_cast<std::uint32_t>(rate));
  u32(b, static_cast<std::uint32_t>(rate * channels * 2));
  u16(b, static_cast<std::uint16_t>(channels * 2));
  u16(b, 16);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  u32(b, dataSize);
  for (std::int16_t v : values) u16(b, static_cast<std::uint16_t>(v));
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(b.data(), 1, b.size(), f);
  std::fclose(f);
}

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir() {
    // The process id keeps parallel test runs apart, and the counter keeps folders within one
    // process apart.
    path_ = std::filesystem::temp_directory_path() /
            ("skit-audio-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing, which a destructor must
    // not do.
    std::filesystem::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  static int& counter() {
    static int n = 0;
    return n;
  }
  std::filesystem::path path_;
};

}  // namespace engine::testing
