#pragma once
// The off-screen preview that Editor-mode stroke objects render into: an
// orthographic camera and two lights of its own, outside every scene, and a
// texture that a preview renders into and keeps. Nothing of it draws in a
// scene; the picture reaches the screen only through DrawGUI.
#include <memory>

#include "engine/core/math.h"

namespace engine {
class SceneObject;
}
namespace engine::render {
class Camera;
class Light;
class Material;
class Mesh;
class RenderTexture;
class Texture;
}  // namespace engine::render

namespace Brushworks {

class EditorPreview {
 public:
  // `nearClip`: the camera's near plane.
  explicit EditorPreview(float nearClip);
  ~EditorPreview();

  engine::render::Camera* camera() const { return camera_; }
  engine::render::Light* light(int number) const { return lights_[number]; }

  // Starts a picture of `rect`'s size in pixels (at least 1, at most 4096 a
  // side), cleared to transparent, lit by the preview's ambient colour.
  void BeginPreview(const engine::Rect& rect, const engine::Color& ambient);
  // Draws `mesh` with `material` through the camera, moved by `translation`.
  void DrawMesh(engine::render::Mesh& mesh, const engine::Vector3& translation, engine::render::Material& material);
  // Ends the picture and returns it; the scene's ambient light is restored.
  std::shared_ptr<engine::render::Texture> EndPreview();

  // Draws `texture` into the screen's rectangle `rect` (pixels from the
  // top-left corner, y down).
  static void DrawGUI(const std::shared_ptr<engine::render::Texture>& texture, const engine::Rect& rect);

 private:
  std::shared_ptr<engine::SceneObject> object_;
  engine::render::Camera* camera_ = nullptr;
  engine::render::Light* lights_[2] = {nullptr, nullptr};
  std::shared_ptr<engine::render::RenderTexture> target_;
  bool active_ = false;
  engine::Color savedAmbient_;
  float savedIntensity_ = 1.0f;
  int savedMode_ = 0;
};

}  // namespace Brushworks
