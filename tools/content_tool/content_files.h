#pragma once
// File and YAML helpers of the content tool.
#include <yaml-cpp/yaml.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tools::content {

// Writes through a temporary file and a rename. A file that already holds
// exactly these bytes is left alone, so that what depends on it is not
// rebuilt.
void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
void WriteText(const std::filesystem::path& path, const std::string& text);
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);
std::vector<std::uint8_t> Bytes(const std::string& s);
// A YAML document the tool wrote, in the binary form the app reads without
// parsing text (engine/assets/binary_yaml.h).
std::vector<std::uint8_t> BinaryYamlOf(const std::string& yaml);

// The YAML file, or an error that names it.
YAML::Node LoadYaml(const std::filesystem::path& path);
// A scalar field that must be there.
std::string Required(const YAML::Node& n, const char* key, const std::string& where);
// A number field; `fallback` when it is missing and one is given.
float Number(const YAML::Node& n, const char* key, const std::string& where, std::optional<float> fallback = {});
// `list`, the field `key` of a recipe map, as exactly `count` numbers (any
// number of them when `count` is 0).
std::vector<float> Numbers(const YAML::Node& list, std::size_t count, const std::string& where, const char* key);
// Bundle names become paths under AssetBundles: keep them plain.
void CheckBundleName(const std::string& name);

// What a bundle built from a recipe was last built from: a stamp file under
// `stamps` holds the hash of the tool's identity and the recipe's bytes.
//   RecipeStamp stamp(stamps, bundle, recipePath, toolIdentity);
//   if (outputsThere && stamp.Current()) return;  ... build ...; stamp.Write();
class RecipeStamp {
 public:
  RecipeStamp(const std::filesystem::path& stamps, const std::string& bundle, const std::filesystem::path& recipe,
              const std::string& toolIdentity);
  // The stamp holds this recipe's and tool's key.
  bool Current() const;
  void Write() const;

 private:
  std::filesystem::path path_;
  std::string key_;
};

}  // namespace tools::content
