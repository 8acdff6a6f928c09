/*
 * Renders meshes into an off-screen texture through a camera and lights on a detached object, and
 * draws such a texture as a quad. A picture runs from BeginPreview through DrawMesh calls to
 * EndPreview. In between, the global ambient settings are swapped for the preview's own, and
 * active_ records that a picture is open. The target texture is kept from one picture to the next,
 * while DrawGUI uses none of the preview's state.
 */
#include "strokes/editor_preview.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

#include "engine/core/application.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/lighting.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"

namespace Brushworks {

using engine::Color;
using engine::Matrix4x4;
using engine::Vector3;
namespace render = engine::render;

namespace {
constexpr int kMaxSide = 4096;

// Rounds up so that a fraction of a pixel still gets one: 100.2 becomes 101, 0 becomes 1 and 5000
// becomes 4096.
int Side(float size) { return std::clamp(static_cast<int>(std::ceil(size)), 1, kMaxSide); }
}  // namespace

EditorPreview::EditorPreview(float nearClip) : object_(engine::SceneObject::CreateDetached("Brushworks Preview")) {
  // Outside every scene, so that neither the camera nor the lights join the
  // scene's rendering.
  camera_ = object_->AddComponent<render::Camera>();
  camera_->SetOrthographic(true);
  // BeginPreview clears the target itself, so the camera must not clear it again.
  camera_->SetClearFlags(render::CameraClearFlags::Nothing);
  camera_->SetNearClipPlane(nearClip);
  for (int i = 0; i < 2; ++i) {
    auto* holder = engine::SceneObject::Create(i == 0 ? "Key Light" : "Fill Light", object_.get());
    lights_[i] = holder->AddComponent<render::Light>();
  }
  lights_[0]->SetIntensity(0.5f);
  lights_[0]->transform()->SetLocalRotation(engine::quat::Euler(15.0f, 15.0f, 0.0f));
  // The second light gives nothing until a caller raises its intensity through light(1).
  lights_[1]->SetIntensity(0.0f);
}

EditorPreview::~EditorPreview() = default;

void EditorPreview::BeginPreview(const engine::Rect& rect, const Color& ambient) {
  const int w = Side(rect.width), h = Side(rect.height);
  // A target of the same size is reused, so a texture returned by an earlier EndPreview is
  // overwritten by the next picture. A change of size makes a new one and leaves the old to
  // whoever still holds it.
  if (!target_ || target_->width() != w || target_->height() != h) target_ = render::RenderTexture::Create(w, h, 24);
  camera_->SetTargetTexture(target_);
  // ClearActive works on the active target, so the preview's is made active just for the clear and
  // the previous one is put back.
  render::RenderTexture* previous = render::RenderTexture::active();
  render::RenderTexture::SetActive(target_.get());
  render::RenderSystem::ClearActive(true, true, Color(0, 0, 0, 0));
  render::RenderTexture::SetActive(previous);
  // Each call needs its EndPreview before the next one: a second start would save the preview's
  // ambient values over the scene's.
  savedAmbient_ = render::RenderSettings::ambientSkyColor();
  savedIntensity_ = render::RenderSettings::ambientIntensity();
  savedMode_ = static_cast<int>(render::RenderSettings::ambientMode());
  render::RenderSettings::SetAmbientMode(render::AmbientMode::Flat);
  render::RenderSettings::SetAmbientSkyColor(ambient);
  render::RenderSettings::SetAmbientIntensity(1.0f);
  active_ = true;
}

void EditorPreview::DrawMesh(render::Mesh& mesh, const Vector3& translation, render::Material& material) {
  // Outside an open picture nothing is drawn, so no mesh is lit by the scene's ambient light.
  if (!active_ || mesh.vertexCount() == 0) return;
  const Matrix4x4 model = glm::translate(Matrix4x4(1.0f), translation);
  render::RenderSystem::DrawMeshInto(target_.get(), mesh, model, material, camera_->worldToCameraMatrix(),
                                     camera_->projectionMatrix());
}

// Returns null when no picture is open, and then leaves the ambient settings alone.
std::shared_ptr<render::Texture> EditorPreview::EndPreview() {
  if (!active_) return nullptr;
  active_ = false;
  render::RenderSettings::SetAmbientMode(static_cast<render::AmbientMode>(savedMode_));
  render::RenderSettings::SetAmbientSkyColor(savedAmbient_);
  render::RenderSettings::SetAmbientIntensity(savedIntensity_);
  // Resolved before it is handed out, so that the caller can sample the finished picture.
  target_->Resolve();
  return target_;
}

void EditorPreview::DrawGUI(const std::shared_ptr<render::Texture>& texture, const engine::Rect& rect) {
  if (!texture) return;
  static std::shared_ptr<render::Mesh> quad;
  if (!quad) {
    // A unit square, its top-left corner at the origin, y down.
    quad = render::Mesh::Create("Brushworks GUI Quad");
    quad->SetVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    // The top edge, y = 0, takes v = 1, because y runs down here while v runs up the texture.
    quad->SetUVs({{0, 1}, {1, 1}, {1, 0}, {0, 0}});
    quad->SetTriangles({0, 1, 2, 2, 3, 0});
  }
  static std::shared_ptr<render::Material> material;
  if (!material) material = render::Material::Create(render::shaders::kUI);
  const Vector3 size(static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height()), 1.0f);
  render::RenderTexture* target = render::RenderTexture::active();
  // Sizes come from the active render target if there is one, else from the screen, so `rect` is
  // in pixels of whatever is drawn into.
  const float w = target ? static_cast<float>(target->width()) : size.x;
  const float h = target ? static_cast<float>(target->height()) : size.y;
  // Bottom and top are swapped to make y run down. A rect at (10, 20) of size 100 by 50 puts the
  // quad's far corner at pixel (110, 70).
  const Matrix4x4 projection = glm::ortho(0.0f, w, h, 0.0f, -1.0f, 1.0f);
  const Matrix4x4 model = glm::scale(glm::translate(Matrix4x4(1.0f), Vector3(rect.x, rect.y, 0.0f)),
                                     Vector3(rect.width, rect.height, 1.0f));
  render::MaterialPropertyBlock block;
  block.SetTexture(render::Shader::PropertyToID("_MainTex"), texture);
  render::RenderSystem::DrawMeshInto(target, *quad, model, *material, Matrix4x4(1.0f), projection, &block);
}

}  // namespace Brushworks
