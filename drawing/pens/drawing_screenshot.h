#pragma once
// A one-shot capture of what a camera draws: after the camera's next render
// its whole target is read into a texture and the caller is told.
#include <functional>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace engine::render {
class Camera;
class Texture2D;
}  // namespace engine::render

namespace DrawSystem {

class DrawingScreenshot : public engine::Component {
 public:
  // Fills `texture` (which must have the target's size) after the next
  // render of the camera on this object, then calls `onCapture`. Throws
  // engine::InvalidOperationException while a capture is pending.
  void Capture(std::shared_ptr<engine::render::Texture2D> texture, std::function<void()> onCapture);
  bool IsPending() const { return static_cast<bool>(_onCapture); }

 protected:
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void AfterRender();

  std::function<void()> _onCapture;
  engine::Ref<engine::render::Camera> _camera;
  std::shared_ptr<engine::render::Texture2D> _capTexture;
  engine::Connection _post = 0;
};

}  // namespace DrawSystem
