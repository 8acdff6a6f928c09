/*
 * Hashes bytes with FFmpeg's MD5 and converts the hash to and from hexadecimal text. Words are
 * packed and unpacked by shifts, lowest byte first, so the result does not depend on the machine's
 * byte order and FromHex takes back what ToHex wrote.
 */
#include "engine/assets/hash128.h"

extern "C" {
#include <libavutil/md5.h>
#include <libavutil/mem.h>
}

namespace engine {

std::array<std::uint8_t, 16> Md5(const std::uint8_t* data, std::size_t size) {
  std::array<std::uint8_t, 16> out{};
  AVMD5* ctx = av_md5_alloc();
  av_md5_init(ctx);
  av_md5_update(ctx, data, size);
  av_md5_final(ctx, out.data());
  av_free(ctx);
  return out;
}

Hash128 Hash128::Of(const std::uint8_t* data, std::size_t size) {
  const auto d = Md5(data, size);
  Hash128 h;
  for (int w = 0; w < 4; ++w) {
    // Digest bytes 01 02 03 04 become the word 0x04030201. The casts come before the shifts
    // because a byte of 0x80 or more, shifted by 24, does not fit a signed int.
    h.words[w] = std::uint32_t(d[w * 4]) | std::uint32_t(d[w * 4 + 1]) << 8 | std::uint32_t(d[w * 4 + 2]) << 16 |
                 std::uint32_t(d[w * 4 + 3]) << 24;
  }
  return h;
}

std::array<std::uint8_t, 16> Hash128::Bytes() const {
  std::array<std::uint8_t, 16> b{};
  for (int w = 0; w < 4; ++w) {
    for (int i = 0; i < 4; ++i) b[w * 4 + i] = static_cast<std::uint8_t>(words[w] >> (8 * i));
  }
  return b;
}

std::string Hash128::ToHex() const {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (auto byte : Bytes()) {
    s += digits[byte >> 4];
    s += digits[byte & 15];
  }
  return s;
}

std::optional<Hash128> Hash128::FromHex(std::string_view hex) {
  if (hex.size() != 32) return std::nullopt;
  std::array<std::uint8_t, 16> b{};
  for (int i = 0; i < 32; ++i) {
    const char c = hex[i];
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else return std::nullopt;
    // Two digits fill one byte, high half first: "3f" takes it from 0 to 0x03 to 0x3f.
    b[i / 2] = static_cast<std::uint8_t>(b[i / 2] << 4 | v);
  }
  Hash128 h;
  for (int w = 0; w < 4; ++w) {
    h.words[w] = std::uint32_t(b[w * 4]) | std::uint32_t(b[w * 4 + 1]) << 8 | std::uint32_t(b[w * 4 + 2]) << 16 |
                 std::uint32_t(b[w * 4 + 3]) << 24;
  }
  return h;
}

}  // namespace engine
