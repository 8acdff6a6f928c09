#pragma once
// AssetBundle: one file holding a bundle's assets in order. The first asset
// is the bundle's content (a prefab template, a texture...).
//
// File layout (little-endian):
//   "SKITBNDL"  u32 version (1)  u32 assetCount
//   per asset:  u16 nameLength, name (UTF-8), u8 kind, u32 size, size bytes
// Kinds: prefab (YAML object graph), texture (PNG), audio (16-bit PCM WAV),
// text, manifest (YAML list of bundles and their hashes), binary.
//
// A file that does not follow this layout is not a bundle: FromMemory gives
// null and says why. Assets are decoded when loaded; a damaged asset logs an
// error and loads as null, and so does an asset whose references lead back
// to itself (the error names the cycle).
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/hash128.h"
#include "engine/core/async_operation.h"
#include "engine/core/object.h"
#include "engine/render/png.h"

namespace engine {

enum class AssetKind : std::uint8_t { Prefab = 1, Texture = 2, Audio = 3, Text = 4, Manifest = 5, Binary = 6 };

// The list of bundles a download server offers, each with its content hash.
class AssetBundleManifest : public Object {
 public:
  AssetBundleManifest() : Object("AssetBundleManifest") {}
  // Throws Exception for YAML that is not a manifest.
  static std::shared_ptr<AssetBundleManifest> Parse(std::string_view yaml);
  std::string ToYaml() const;

  void Add(std::string bundle, const Hash128& hash);
  const std::vector<std::string>& GetAllAssetBundles() const { return bundles_; }
  // The hash of a listed bundle; zero for one the manifest does not list.
  Hash128 GetAssetBundleHash(std::string_view bundle) const;
  bool Contains(std::string_view bundle) const { return hashes_.count(std::string(bundle)) != 0; }

 private:
  std::vector<std::string> bundles_;
  std::map<std::string, Hash128, std::less<>> hashes_;
};

class AssetBundle;

// An asynchronous load of one asset of a bundle; completes in a later frame.
struct AssetBundleRequest {
  AsyncOperation operation;
  std::shared_ptr<std::shared_ptr<Object>> result = std::make_shared<std::shared_ptr<Object>>();
  const std::shared_ptr<Object>& asset() const { return *result; }
};

class AssetBundle : public std::enable_shared_from_this<AssetBundle> {
 public:
  static constexpr std::uint32_t kVersion = 1;
  static constexpr std::size_t kMaxAssets = 4096;

  struct Entry {
    std::string name;
    AssetKind kind;
    std::vector<std::uint8_t> data;
  };

  // Null when `bytes` are not a well-formed bundle; `whyNot`, when given,
  // then holds the reason ("truncated in asset 3", "unsupported version 7").
  static std::shared_ptr<AssetBundle> FromMemory(const std::vector<std::uint8_t>& bytes, std::string name = {},
                                                 std::string* whyNot = nullptr);
  static std::shared_ptr<AssetBundle> FromFile(const std::string& path, std::string name = {},
                                               std::string* whyNot = nullptr);
  static std::vector<std::uint8_t> Write(const std::vector<Entry>& entries);

  const std::string& name() const { return name_; }
  std::vector<std::string> GetAllAssetNames() const;
  bool Contains(std::string_view asset) const { return Find(asset) != nullptr; }

  // Decodes the named asset (the same object on later calls while it lives);
  // null when the bundle has no such asset or it cannot be decoded (logged).
  std::shared_ptr<Object> LoadAsset(std::string_view asset);
  // The same, completed in a later frame. For a prefab the bundle's pictures
  // are decoded on the thread pool first, all at once, so that the frame
  // goes on and the load takes as long as its largest picture.
  AssetBundleRequest LoadAssetAsync(std::string_view asset);

  // Releases the bundle's data. With `unloadAllLoadedObjects` the assets
  // already loaded from it are destroyed too; otherwise they stay alive.
  void Unload(bool unloadAllLoadedObjects);
  bool unloaded() const { return unloaded_; }

 private:
  const Entry* Find(std::string_view asset) const;
  std::shared_ptr<Object> Decode(const Entry& e);
  struct AsyncLoad;
  // Completes the load once its pictures are decoded; until then asks again
  // at the start of the next frame.
  static void PollAsyncLoad(const std::shared_ptr<AsyncLoad>& load);

  std::string name_;
  std::vector<Entry> entries_;
  std::map<std::string, std::weak_ptr<Object>, std::less<>> loaded_;
  // Pictures decoded ahead by LoadAssetAsync, taken by the next load of each.
  std::map<std::string, render::Image, std::less<>> predecoded_;
  bool unloaded_ = false;
};

}  // namespace engine
