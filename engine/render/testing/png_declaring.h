#pragma once
// A PNG file that declares a picture of any size in a few bytes: its
// signature, its header and data that is not a picture. A decoder that
// looked past the header would call it damaged; one that allocated what it
// declares would run out of memory.
#include <cstdint>
#include <vector>

namespace engine::render::testing {

inline std::vector<std::uint8_t> PngDeclaring(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  auto put32 = [&](std::vector<std::uint8_t>& to, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) to.push_back(static_cast<std::uint8_t>(v >> s));
  };
  auto chunk = [&](const char* type, const std::vector<std::uint8_t>& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t from = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = from; i < out.size(); ++i) {
      crc ^= out[i];
      for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    put32(out, ~crc);
  };
  std::vector<std::uint8_t> header;
  put32(header, width);
  put32(header, height);
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
  chunk("IHDR", header);
  chunk("IDAT", std::vector<std::uint8_t>(64, 0xAB));
  chunk("IEND", {});
  return out;
}

}  // namespace engine::render::testing
