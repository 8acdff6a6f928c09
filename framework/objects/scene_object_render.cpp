// The scene-object utilities that need the render module: world bounds,
// LockWorldPosition's look before each camera draws, and SceneChecker.
#include <algorithm>

#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "framework/objects/scene_object_utils.h"

namespace Vorlo::Core::Extensions {

engine::Bounds SceneObjectExtensions::GetBounds(engine::SceneObject* sceneObject) {
  if (!sceneObject || sceneObject->IsDestroyed()) {
    throw engine::MissingException("GetBounds: the scene object has been destroyed or was never set");
  }
  engine::Bounds bounds(sceneObject->transform()->position(), engine::Vector3(0.0f));
  for (const auto* renderer : sceneObject->GetComponentsInChildren<engine::render::Renderer>()) {
    bounds.Encapsulate(renderer->bounds());
  }
  return bounds;
}

}  // namespace Vorlo::Core::Extensions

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

namespace Vorlo::Core::DebugUtils {

namespace {

engine::FrameTask CheckForever(engine::Ref<SceneChecker> checker) {
  while (const SceneChecker* c = checker.Get()) {
    co_await engine::Seconds(c->secondsBetweenRefresh());
    if (!checker) co_return;
    checker->CheckCameras();
    checker->CheckMaterials();
  }
}

}  // namespace

engine::FrameTask SceneChecker::CheckSceneCoroutine() {
  return CheckForever(engine::Ref<SceneChecker>(this));
}

void SceneChecker::CheckCameras() {
  const auto cameras = engine::render::Camera::allCameras();
  if (static_cast<int>(cameras.size()) <= _maxCameraCount) return;
  engine::Log::Error("Too many cameras enabled: " + std::to_string(cameras.size()));
  for (auto* camera : cameras) {
    engine::Log::Warning("Disabling camera: " + camera->sceneObject()->name());
    camera->SetCullingMask(0);
  }
}

bool SceneChecker::IsApproved(const std::string& shaderName) const {
  return std::any_of(_approvedShaderPrefixes.begin(), _approvedShaderPrefixes.end(),
                     [&](const std::string& prefix) { return shaderName.starts_with(prefix); });
}

void SceneChecker::CheckMaterials() {
  // A copy: assigning materials does not change the registry, but the list
  // must not be walked while anything could.
  const std::vector<engine::render::Renderer*> renderers = engine::render::RenderSystem::renderers();
  for (auto* renderer : renderers) {
    auto materials = renderer->sharedMaterials();
    bool changed = false;
    for (auto& material : materials) {
      if (!material || !material->shader() || IsApproved(material->shader()->name())) continue;
      material = nullptr;
      changed = true;
    }
    if (!changed) continue;
    engine::Log::Info("Unapproved shader found on object named \"" + renderer->sceneObject()->name() + "\".");
    renderer->SetSharedMaterials(std::move(materials));
  }
}

}  // namespace Vorlo::Core::DebugUtils
