#pragma once
// Hash128: the 128-bit content hash of asset bundles (the MD5 digest of the
// bundle file, read as four little-endian 32-bit words). Bundle manifests
// carry it, and the bundle cache checks downloads against it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Hash128 {
  std::array<std::uint32_t, 4> words{};

  static Hash128 Of(const std::uint8_t* data, std::size_t size);
  static Hash128 Of(const std::vector<std::uint8_t>& bytes) { return Of(bytes.data(), bytes.size()); }
  // The 16 digest bytes in order.
  std::array<std::uint8_t, 16> Bytes() const;
  // 32 lower-case hexadecimal digits, the digest bytes in order.
  std::string ToHex() const;
  static std::optional<Hash128> FromHex(std::string_view hex);
  bool IsZero() const { return words == std::array<std::uint32_t, 4>{}; }

  friend bool operator==(const Hash128&, const Hash128&) = default;
};

// The MD5 digest of `data`.
std::array<std::uint8_t, 16> Md5(const std::uint8_t* data, std::size_t size);

}  // namespace engine
