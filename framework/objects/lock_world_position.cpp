#include "framework/objects/lock_world_position.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/renderer.h"

namespace Vorlo::Core::SceneObjectUtils {

LockWorldPosition::LockWorldPosition(const LockWorldPosition& other)
    : Component(other), _lockX(other._lockX), _lockY(other._lockY), _lockZ(other._lockZ), _position(other._position) {}

void LockWorldPosition::Awake() { _position = transform()->position(); }

void LockWorldPosition::LateUpdate() {
  const engine::Vector3 now = transform()->position();
  if (!_lockX) _position.x = now.x;
  if (!_lockY) _position.y = now.y;
  if (!_lockZ) _position.z = now.z;
  transform()->SetPosition(_position);
  WatchCameras();
}

void LockWorldPosition::OnDisable() {
  for (const auto& w : _watches) {
    if (auto* camera = w.camera.Get()) camera->onPreRender.Remove(w.connection);
  }
  _watches.clear();
}

void LockWorldPosition::WatchCameras() {
  std::erase_if(_watches, [](const CameraWatch& w) { return !w.camera; });
  for (engine::render::Camera* camera : engine::render::RenderSystem::cameras()) {
    const bool watched = std::any_of(_watches.begin(), _watches.end(),
                                     [camera](const CameraWatch& w) { return w.camera.Get() == camera; });
    if (watched) continue;
    engine::Ref<LockWorldPosition> self(this);
    const engine::Connection id = camera->onPreRender.Add([self](engine::render::Camera* c) {
      if (auto* lock = self.Get(); lock && c) lock->CheckBeforeRender(*c);
    });
    _watches.push_back({camera, id});
  }
}

void LockWorldPosition::CheckBeforeRender(const engine::render::Camera& camera) const {
  if (!isActiveAndEnabled()) return;
  const engine::SceneObject* object = sceneObject();
  const int layer = object->layer();
  if (layer < 0 || layer > 31 || (camera.cullingMask() & (1 << layer)) == 0) return;
  const auto* renderer = object->GetComponent<engine::render::Renderer>();
  if (!renderer || !renderer->isActiveAndEnabled()) return;
  if (transform()->position() != _position) {
    engine::Log::Info("LockWorldPosition on \"" + object->name() +
                      "\": the transform position was modified after the LateUpdate pass");
  }
}

}  // namespace Vorlo::Core::SceneObjectUtils
