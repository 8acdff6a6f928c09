/*
 * Listens for scene loads from Awake until OnDestroy; each load either destroys the object or uses
 * up the one stay that PersistOverNextSceneChange granted.
 */
#include "framework/keep_alive/keep_alive.h"

#include "engine/core/scene_object.h"

namespace Skitmaster {

void KeepAlive::Awake() {
  engine::Ref<KeepAlive> self(this);
  _sceneLoaded = engine::SceneManager::sceneLoaded().Add(engine::WhileAlive(self, &KeepAlive::OnSceneLoaded));
}

void KeepAlive::OnDestroy() {
  if (_sceneLoaded) engine::SceneManager::sceneLoaded().Remove(_sceneLoaded);
  _sceneLoaded = 0;
}

void KeepAlive::PersistOverNextSceneChange() {
  engine::SceneObject* object = sceneObject();
  object->SetParent(nullptr, true);
  engine::SceneManager::DontDestroyOnLoad(object);
  // Children, inactive ones included, are armed too, so one that gets detached before the next
  // load passes the check there.
  for (KeepAlive* k : object->GetComponentsInChildren<KeepAlive>(true)) k->_keepAlive = true;
}

void KeepAlive::OnSceneLoaded(engine::Scene*, engine::LoadSceneMode) {
  if (!_keepAlive && !_initializing && !sceneObject()->parent()) engine::Object::Destroy(sceneObject());
  _keepAlive = false;
}

}  // namespace Skitmaster
