#pragma once
// Helpers shared by the event tests: hex byte strings and temporary files.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "recording/events/binary_stream.h"
#include "recording/events/character_events.h"
#include "recording/events/event_files.h"

namespace Skitmaster::testing {

// "02 00 0a" -> {2, 0, 10}; spaces are ignored.
inline std::vector<std::uint8_t> Hex(const std::string& text) {
  std::vector<std::uint8_t> out;
  std::string digits;
  for (char c : text) {
    if (c == ' ') continue;
    digits += c;
    if (digits.size() == 2) {
      out.push_back(static_cast<std::uint8_t>(std::stoi(digits, nullptr, 16)));
      digits.clear();
    }
  }
  return out;
}

// The event as a file record: its tag, then what it writes.
inline std::vector<std::uint8_t> Record(const ICharacterEvent& e) {
  BinaryWriter w;
  w.WriteInt32(e.TypeTag());
  e.Write(w);
  return w.bytes();
}

// Steps a reader's whole sequence: each event's record bytes, then an empty
// entry for the end marker.
inline std::vector<std::vector<std::uint8_t>> Drain(ICharacterEventReader& reader) {
  std::vector<std::vector<std::uint8_t>> out;
  for (const ICharacterEvent* e : reader.Read()) out.push_back(e ? Record(*e) : std::vector<std::uint8_t>{});
  return out;
}

inline std::vector<std::uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteAll(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A fresh folder under the system's temporary folder, removed afterwards.
class TempDir {
 public:
  TempDir() {
    auto base = std::filesystem::temp_directory_path();
    for (int i = 0;; ++i) {
      path_ = base / ("skit_cevt_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                      std::to_string(reinterpret_cast<std::uintptr_t>(this)) + "_" + std::to_string(i));
      if (std::filesystem::create_directory(path_)) break;
    }
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace Skitmaster::testing
