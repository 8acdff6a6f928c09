/*
 * Reads and writes the tool's files, checks recipe fields and decides whether a built bundle is
 * still current. The writers all end in WriteBytes, which compares before it touches the disk, and
 * the field readers put the caller's `where` in front of each error. RecipeStamp takes its key
 * from the recipe when it is constructed, so a builder constructs it, asks Current(), builds, and
 * calls Write() last.
 */
#include "tools/content_tool/content_files.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "engine/assets/binary_yaml.h"
#include "engine/assets/hash128.h"

namespace tools::content {

namespace fs = std::filesystem;

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::error_code ec;
  // The size is compared first, so a file of another length is not read in. A missing file fails
  // the first test and goes on to be written.
  if (fs::is_regular_file(path, ec) && fs::file_size(path, ec) == bytes.size() && ReadBytes(path) == bytes) return;
  fs::create_directories(path.parent_path());
  const fs::path tmp = path.string() + ".tmp";
  {
    // The inner block closes the stream, and so flushes it, before the rename below.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
  }
  fs::rename(tmp, path);
}

void WriteText(const fs::path& path, const std::string& text) { WriteBytes(path, {text.begin(), text.end()}); }

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

std::vector<std::uint8_t> BinaryYamlOf(const std::string& yaml) { return engine::BinaryYaml::Encode(YAML::Load(yaml)); }

YAML::Node LoadYaml(const fs::path& p) {
  try {
    return YAML::LoadFile(p.string());
  } catch (const YAML::Exception& e) {
    throw std::runtime_error(p.string() + ": " + e.what());
  }
}

std::string Required(const YAML::Node& n, const char* key, const std::string& where) {
  // A key with nothing after it is a null node, not a scalar, and counts as missing too.
  if (!n[key] || !n[key].IsScalar()) throw std::runtime_error(where + ": missing '" + key + "'");
  return n[key].Scalar();
}

float Number(const YAML::Node& n, const char* key, const std::string& where, std::optional<float> fallback) {
  // The fallback covers only an absent key; one that holds text or nothing still throws below.
  if (!n[key]) {
    if (fallback) return *fallback;
    throw std::runtime_error(where + ": missing '" + key + "'");
  }
  try {
    return n[key].as<float>();
  } catch (const YAML::Exception&) {
    throw std::runtime_error(where + ": '" + key + "' must be a number");
  }
}

std::vector<float> Numbers(const YAML::Node& list, std::size_t count, const std::string& where, const char* key) {
  if (!list || !list.IsSequence() || (count && list.size() != count)) {
    throw std::runtime_error(where + ": '" + key + "' must be a list of " + std::to_string(count) + " numbers");
  }
  std::vector<float> out;
  try {
    for (const auto& x : list) out.push_back(x.as<float>());
  } catch (const YAML::Exception&) {
    throw std::runtime_error(where + ": '" + key + "' must hold numbers");
  }
  return out;
}

void CheckBundleName(const std::string& name) {
  // A leading slash would make `bundles / name` drop the bundles directory, and ".." could climb
  // out of it. Inner slashes are allowed, as in "genres/<id>".
  if (name.empty() || name.front() == '/' || name.find("..") != std::string::npos || name.find('\\') != std::string::npos)
    throw std::runtime_error("bad bundle name '" + name + "'");
}

RecipeStamp::RecipeStamp(const std::filesystem::path& stamps, const std::string& bundle,
                         const std::filesystem::path& recipe, const std::string& toolIdentity) {
  std::string name = bundle;
  // Keeps the stamps in one flat directory: "genres/a" gives "genres_a.stamp".
  std::replace(name.begin(), name.end(), '/', '_');
  path_ = stamps / (name + ".stamp");
  const std::vector<std::uint8_t> source = ReadBytes(recipe);
  // The key covers the tool's identity followed by the recipe's raw bytes, so even a changed YAML
  // comment counts as a change.
  std::vector<std::uint8_t> keyBytes(toolIdentity.begin(), toolIdentity.end());
  keyBytes.insert(keyBytes.end(), source.begin(), source.end());
  key_ = engine::Hash128::Of(keyBytes).ToHex();
}

bool RecipeStamp::Current() const {
  std::error_code ec;
  if (!std::filesystem::exists(path_, ec)) return false;
  const auto old = ReadBytes(path_);
  return std::string(old.begin(), old.end()) == key_;
}

// Call it only when the outputs are complete; a stamp written earlier would make Current() true
// after a failed build.
void RecipeStamp::Write() const { WriteText(path_, key_); }

}  // namespace tools::content
