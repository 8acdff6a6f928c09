#pragma once
// YAML documents in a binary form that reads back without a text parser:
// the content tool writes the stock characters' and settings' prefabs and
// animator controllers this way, and the prefab and controller loaders take
// either form (the first bytes tell which). Decoding gives the same tree of
// maps, lists and text values as parsing the YAML would, so every component
// loader reads the same fields either way.
//
// Layout (little-endian):
//   "SKITYBIN"  u16 version (1)  then the root node
//   node:  u8 kind, then by kind
//          0 null      nothing
//          1 text      u32 length, the bytes (UTF-8)
//          2 list      u32 count, count nodes
//          3 map       u32 count, count times a key (u32 length, the bytes)
//                      and its value node, in document order
// Nothing may follow the root node. Keys are text: a document with a list
// or map as a key has no binary form.
//
//   const auto bytes = engine::BinaryYaml::Encode(YAML::Load(text));
//   if (engine::BinaryYaml::Is(data)) root = engine::BinaryYaml::Decode(data, "pip/character");
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <yaml-cpp/yaml.h>

#include "engine/core/exception.h"

namespace engine {

// A binary YAML document that cannot be read; the message names the source,
// the byte offset and the reason.
class BinaryYamlFormatException : public Exception {
 public:
  using Exception::Exception;
};

class BinaryYaml {
 public:
  static constexpr std::uint16_t kVersion = 1;
  // Lists and maps nested deeper than this are refused, on both sides.
  static constexpr int kMaxDepth = 256;

  // Whether `bytes` begin with the binary form's mark (the version and the
  // rest are checked by Decode).
  static bool Is(std::string_view bytes);
  // Throws ArgumentException for a document with a key that is not text,
  // or nested deeper than kMaxDepth.
  static std::vector<std::uint8_t> Encode(const YAML::Node& root);
  // Throws BinaryYamlFormatException for bytes that do not follow the layout.
  static YAML::Node Decode(std::string_view bytes, const std::string& sourceName);
};

}  // namespace engine
