#include "framework/objects/scene_checker.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"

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
