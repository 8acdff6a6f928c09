/*
 * Turns a resource path without extension into a live object, read from the folder in
 * Application::resourcesPath(). Load checks the path, tries the cache, then probes a fixed list of
 * extensions and hands the first existing file to LoadFile. Prefabs and materials resolve the
 * names inside them by calling Load again, so loads nest and AssetLoadChain catches cycles. The
 * cache holds weak references: callers own what they get, and a resource is read again once nobody
 * holds it.
 */
#include "engine/assets/resources.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include <yaml-cpp/yaml.h>

#include "engine/assets/prefab.h"
#include "engine/assets/text_asset.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/readable_file.h"
#include "engine/core/log.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"

namespace engine {

namespace fs = std::filesystem;

// Splits on '/' and refuses a part that is exactly "..": "a/../b" fails at its second part, while
// "a..b" passes. Empty parts, as in "a/", are accepted.
bool IsContainedRelativePath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find('\0') != std::string_view::npos ||
      path.find('\\') != std::string_view::npos)
    return false;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (path.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

namespace {

std::map<std::string, std::weak_ptr<Object>, std::less<>>& Cache() {
  static std::map<std::string, std::weak_ptr<Object>, std::less<>> cache;
  return cache;
}

std::vector<std::uint8_t> ReadAll(const fs::path& p) { return ReadWholeFile(p.string()); }

std::shared_ptr<Object> LoadFile(const std::string& path, const fs::path& file, const std::string& ext) {
  if (ext == ".prefab") {
    const auto bytes = ReadAll(file);
    const fs::path dir = fs::path(path).parent_path();
    AssetResolver resolver = [](std::string_view name) { return Resources::Load(name); };
    return Prefab::Load(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), resolver, path);
  }
  if (ext == ".png") {
    auto tex = render::Texture2D::Create(1, 1);
    tex->LoadImage(ReadAll(file));
    tex->SetName(path);
    return tex;
  }
  if (ext == ".mp3" || ext == ".wav" || ext == ".ogg") {
    auto clip = AudioClip::LoadAsync(file.string());
    clip->SetName(fs::path(path).filename().string());
    return clip;
  }
  if (ext == ".material") {
    const auto bytes = ReadAll(file);
    const YAML::Node doc = YAML::Load(std::string(bytes.begin(), bytes.end()));
    PrefabContext context([](std::string_view name) { return Resources::Load(name); });
    context.where = path;
    auto material = context.Material(doc, "material");
    // Material gives null when the key is absent; the throw lets Load log the file as failed.
    if (!material) throw Exception("no 'material' map");
    material->SetName(fs::path(path).filename().string());
    return material;
  }
  return std::make_shared<TextAsset>(fs::path(path).filename().string(), ReadAll(file));
}

}  // namespace

std::shared_ptr<Object> Resources::Load(std::string_view path) {
  if (!IsContainedRelativePath(path)) {
    if (!path.empty()) Log::Warning("Resource path refused: " + std::string(path));
    return nullptr;
  }
  auto& cache = Cache();
  if (auto it = cache.find(path); it != cache.end()) {
    // An object can be destroyed while someone still holds a pointer to it, so a successful lock
    // alone is not enough to reuse it.
    if (auto live = it->second.lock(); live && !live->IsDestroyed()) return live;
    cache.erase(it);
  }
  const std::string& root = Application::resourcesPath();
  if (root.empty()) return nullptr;
  static const char* kExtensions[] = {".prefab", ".material", ".png", ".mp3", ".wav", ".ogg",
                                      ".yaml", ".txt", ".bytes"};
  // Order decides between files sharing a stem: with both ship.prefab and ship.png, "ship" gives
  // the prefab. A file that fails to load ends the search, and the failure is not cached, so the
  // next call tries again.
  for (const char* ext : kExtensions) {
    const fs::path file = fs::path(root) / (std::string(path) + ext);
    std::error_code ec;
    // Whatever is there is read, so that what is not a file is refused aloud.
    if (!fs::exists(file, ec)) continue;
    try {
      const AssetLoadChain link("Resources/" + std::string(path));
      auto obj = LoadFile(std::string(path), file, ext);
      cache[std::string(path)] = obj;
      return obj;
    } catch (const AssetReferenceCycleException& e) {
      // The outermost resource of the cycle reports it, once.
      if (AssetLoadChain::Nested()) throw;
      // The link of this load is already gone here, so Nested was true only if another asset
      // further out was still decoding.
      Log::Error("Resource '" + std::string(path) + "' cannot be loaded: " + e.what());
      return nullptr;
    } catch (const std::exception& e) {
      Log::Error("Resource '" + std::string(path) + "' cannot be loaded: " + e.what());
      return nullptr;
    }
  }
  return nullptr;
}

ResourceRequest Resources::LoadAsync(std::string_view path) {
  ResourceRequest req;
  auto work = [p = std::string(path), req]() mutable {
    *req.result = Load(p);
    req.operation.Complete();
  };
  // Without an engine the load runs at once, and the request is returned already filled.
  if (Engine::Exists()) {
    Engine::Get().QueueFrameStart(std::move(work));
  } else {
    work();
  }
  return req;
}

// Frees no live object; it only drops entries whose last owner has let go.
void Resources::UnloadUnusedAssets() {
  auto& cache = Cache();
  for (auto it = cache.begin(); it != cache.end();) {
    it = it->second.expired() ? cache.erase(it) : std::next(it);
  }
}

}  // namespace engine
