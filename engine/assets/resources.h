#pragma once
// Resources: the built-in resources of the app, by path without extension
// ("Music/Music", "AssetCatalog") under Application::resourcesPath(). A path
// names the first of these files that exists:
//   <path>.prefab  a prefab (detached template SceneObject)
//   <path>.material  a Material: its map under the key "material", as a
//                  prefab writes one
//   <path>.png     a Texture2D
//   <path>.mp3, <path>.wav, <path>.ogg  an AudioClip (decoded in the background)
//   <path>.yaml, <path>.txt, <path>.bytes  a TextAsset
// Loaded resources are shared while something holds them.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/async_operation.h"
#include "engine/core/object.h"

namespace engine {

struct ResourceRequest {
  AsyncOperation operation;
  std::shared_ptr<std::shared_ptr<Object>> result = std::make_shared<std::shared_ptr<Object>>();
  const std::shared_ptr<Object>& asset() const { return *result; }
};

class Resources {
 public:
  // Null when no such resource exists, the path tries to leave the resources
  // folder, or the file cannot be read (logged).
  static std::shared_ptr<Object> Load(std::string_view path);
  template <typename T>
  static std::shared_ptr<T> Load(std::string_view path) {
    return std::dynamic_pointer_cast<T>(Load(path));
  }
  // The same, completed at the start of the next frame.
  static ResourceRequest LoadAsync(std::string_view path);
  // Forgets cached resources that nothing else holds.
  static void UnloadUnusedAssets();
};

// Whether `path` is a relative path that stays inside its base folder
// lexically: not empty, not absolute, no "..", no NUL, no backslash.
bool IsContainedRelativePath(std::string_view path);

}  // namespace engine
