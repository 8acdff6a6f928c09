#pragma once
// Beside a root Canvas, gives the canvas to a camera instead of the screen:
// its root rectangle covers the camera's picture (its target texture), the
// camera draws it over what it rendered, before anything reads the picture
// back (a capture films it), and it is neither drawn over the screen nor hit
// by touches. Without a camera it is drawn nowhere.
//
//   root->AddComponent<engine::ui::Canvas>();
//   root->AddComponent<engine::ui::CameraCanvas>()->SetWorldCamera(camera);
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/camera.h"

namespace engine::ui {

class Canvas;

class CameraCanvas : public Component {
 public:
  render::Camera* worldCamera() const { return worldCamera_.Get(); }
  void SetWorldCamera(render::Camera* camera);

  // The enabled camera canvas on the object of `canvas`, or null: the
  // canvas is an overlay of the screen.
  static CameraCanvas* Of(const Canvas& canvas);
  // The size in pixels that the root rectangle of `canvas` covers.
  static Vector2 TargetSize(const Canvas& canvas);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  Ref<render::Camera> worldCamera_;
};

}  // namespace engine::ui
