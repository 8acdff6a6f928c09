/*
 * Registers scene builders, looks up scenes, and turns load and unload requests into work for the
 * Engine, which holds the registry, the scene list and the queue. LoadScene calls the engine at
 * once; the async calls check their argument and push an operation, so the scene list is unchanged
 * when they return. A request that fails the check gets an operation already completed with an
 * error text, and nothing is queued. Scene itself keeps its roots alive through shared pointers,
 * while callers get raw ones.
 */
#include "engine/core/scene.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace engine {

std::vector<SceneObject*> Scene::GetRootGameObjects() const {
  std::vector<SceneObject*> out;
  for (auto& r : roots_) {
    if (!r->IsDestroyed()) out.push_back(r.get());
  }
  return out;
}

void Scene::Activate() {
  // Set before the refresh, because InLiveWorld reads it to decide whether components may run.
  activated_ = true;
  // The copy keeps the loop valid and the objects alive if the root list changes during a refresh.
  auto roots = roots_;
  for (auto& r : roots) r->RefreshLiveState(false);
}

int SceneManager::RegisterScene(std::string name, SceneBuilder builder) {
  auto& reg = Engine::Get().registry_;
  for (std::size_t i = 0; i < reg.size(); ++i) {
    if (reg[i].name == name) {
      // Registering a name again swaps the builder and keeps the position, so build indices
      // already given out still fit. After "A" and "B", a second "A" returns 0 and "B" stays 1.
      reg[i].builder = std::move(builder);
      return static_cast<int>(i);
    }
  }
  reg.push_back({std::move(name), std::move(builder)});
  return static_cast<int>(reg.size() - 1);
}

bool SceneManager::IsRegistered(std::string_view name) { return BuildIndexOf(name) >= 0; }

int SceneManager::BuildIndexOf(std::string_view name) {
  auto& reg = Engine::Get().registry_;
  for (std::size_t i = 0; i < reg.size(); ++i) {
    if (reg[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

Scene* SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
  return Engine::Get().LoadSceneNow(std::string(name), mode);
}

AsyncOperation SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
  Engine& e = Engine::Get();
  AsyncOperation op;
  if (!IsRegistered(name)) {
    Log::Error("Scene '" + std::string(name) + "' couldn't be loaded because it is not registered.");
    op.Complete("scene '" + std::string(name) + "' is not registered");
    return op;
  }
  e.sceneOps_.push_back({Engine::SceneOp::Load, std::string(name), mode, nullptr, op});
  return op;
}

AsyncOperation SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
  auto& reg = Engine::Get().registry_;
  if (buildIndex < 0 || static_cast<std::size_t>(buildIndex) >= reg.size()) {
    AsyncOperation op;
    Log::Error("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded.");
    op.Complete("no scene with that build index");
    return op;
  }
  // The index is turned into a name here, so the queued request carries the name and not the
  // index.
  return LoadSceneAsync(reg[buildIndex].name, mode);
}

AsyncOperation SceneManager::UnloadSceneAsync(std::string_view name) {
  return UnloadSceneAsync(GetSceneByName(name));
}

AsyncOperation SceneManager::UnloadSceneAsync(Scene* scene) {
  AsyncOperation op;
  // Also catches the null that GetSceneByName gives for an unknown name. The scene of kept objects
  // is refused, as it has to outlast every load.
  if (!scene || !scene->isLoaded() || scene == Engine::Get().dontDestroy_.get()) {
    op.Complete("scene is not loaded");
    return op;
  }
  Engine::Get().sceneOps_.push_back({Engine::SceneOp::Unload, scene->name(), LoadSceneMode::Additive, scene, op});
  return op;
}

Scene* SceneManager::GetActiveScene() { return Engine::Get().activeScene_; }

bool SceneManager::SetActiveScene(Scene* scene) {
  if (!scene || !scene->isLoaded()) return false;
  Engine::Get().activeScene_ = scene;
  return true;
}

Scene* SceneManager::GetSceneByName(std::string_view name) {
  // When two scenes in the list share a name, the earlier one is found.
  for (auto& s : Engine::Get().scenes_) {
    if (s->name() == name) return s.get();
  }
  return nullptr;
}

Scene* SceneManager::GetSceneByBuildIndex(int buildIndex) {
  for (auto& s : Engine::Get().scenes_) {
    if (s->buildIndex() == buildIndex) return s.get();
  }
  return nullptr;
}

int SceneManager::sceneCount() { return static_cast<int>(Engine::Get().scenes_.size()); }

Scene* SceneManager::GetSceneAt(int index) {
  auto& s = Engine::Get().scenes_;
  if (index < 0 || static_cast<std::size_t>(index) >= s.size()) {
    throw ArgumentException("scene index out of range");
  }
  return s[index].get();
}

Scene* SceneManager::DontDestroyOnLoadScene() { return Engine::Get().DontDestroyScene(); }

void SceneManager::DontDestroyOnLoad(SceneObject* object) {
  if (!object) return;
  SceneObject* root = object;
  while (root->parent()) root = root->parent();
  Scene* target = Engine::Get().DontDestroyScene();
  // An object already kept stays where it is; going on would move it to the end of the roots.
  if (root->scene() == target) return;
  // The parent-less root is owned by its scene's list, so detaching could drop the last reference.
  // This pointer holds it until the target scene owns it.
  auto keep = root->shared_from_this();
  root->DetachFromParentOrScene();
  target->roots_.push_back(std::static_pointer_cast<SceneObject>(keep));
  root->SetSceneRecursive(target);
  // The new scene may differ in whether it is activated, so the components are checked again.
  // Passing false leaves their tasks running.
  root->RefreshLiveState(false);
}

AsyncOperation SceneManager::UnloadUnusedAssets() {
  AsyncOperation op;
  Engine::Get().sceneOps_.push_back({Engine::SceneOp::FreeAssets, {}, LoadSceneMode::Additive, nullptr, op});
  return op;
}

Event<Scene*, LoadSceneMode>& SceneManager::sceneLoaded() { return Engine::Get().sceneLoaded_; }
Event<Scene*>& SceneManager::sceneUnloaded() { return Engine::Get().sceneUnloaded_; }

}  // namespace engine
