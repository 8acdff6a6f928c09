#pragma once
// Scenes: named sets of root objects, built by a registered builder, loaded
// additively or alone, unloaded, and the objects that survive scene loads.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/async_operation.h"
#include "engine/core/event.h"

namespace engine {

class SceneObject;

enum class LoadSceneMode { Single, Additive };

class Scene {
 public:
  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  bool isLoaded() const { return loaded_; }
  int rootCount() const { return static_cast<int>(roots_.size()); }
  std::vector<SceneObject*> GetRootGameObjects() const;

  Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}

 private:
  friend class SceneObject;
  friend class SceneManager;
  friend class Engine;

  void Activate();

  std::string name_;
  int buildIndex_;
  bool loaded_ = true;
  bool activated_ = false;
  std::vector<std::shared_ptr<SceneObject>> roots_;
};

// Builds the contents of a scene: creates its root objects in `scene`.
using SceneBuilder = std::function<void(Scene& scene)>;

class SceneManager {
 public:
  // Scenes are registered by name; the build index is the registration order.
  static int RegisterScene(std::string name, SceneBuilder builder);
  static bool IsRegistered(std::string_view name);
  static int BuildIndexOf(std::string_view name);

  // Loads now: the scene's objects are awake before this returns.
  static Scene* LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  // Loads at the start of the next frame.
  static AsyncOperation LoadSceneAsync(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  static AsyncOperation LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  static AsyncOperation UnloadSceneAsync(std::string_view name);
  static AsyncOperation UnloadSceneAsync(Scene* scene);

  static Scene* GetActiveScene();
  static bool SetActiveScene(Scene* scene);
  static Scene* GetSceneByName(std::string_view name);
  static Scene* GetSceneByBuildIndex(int buildIndex);
  static int sceneCount();
  static Scene* GetSceneAt(int index);

  // Moves a root object (or the root of its hierarchy) into the scene that
  // is never unloaded.
  static void DontDestroyOnLoad(SceneObject* object);
  // The scene that holds the objects kept over scene loads (not counted by
  // sceneCount); made on first use.
  static Scene* DontDestroyOnLoadScene();

  // Drops cached assets that nothing else holds, at the start of the next frame.
  static AsyncOperation UnloadUnusedAssets();

  static Event<Scene*, LoadSceneMode>& sceneLoaded();
  static Event<Scene*>& sceneUnloaded();
};

}  // namespace engine
