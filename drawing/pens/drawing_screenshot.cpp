/*
 * Reads what a camera has drawn back into a caller's texture, once per request. Capture only
 * stores the request; the work happens in AfterRender, which OnEnable hooks to the camera's
 * post-render event and OnDisable unhooks, so a request made while disabled stays pending.
 */
#include "drawing/pens/drawing_screenshot.h"

#include "engine/core/application.h"
#include "engine/core/exception.h"
#include "engine/render/camera.h"
#include "engine/render/texture.h"

namespace DrawSystem {

using engine::render::RenderTexture;

void DrawingScreenshot::Start() { _camera = GetComponent<engine::render::Camera>(); }

void DrawingScreenshot::OnEnable() {
  auto* camera = GetComponent<engine::render::Camera>();
  if (!camera) return;
  engine::Ref<DrawingScreenshot> self(this);
  _post = camera->onPostRender.Add([self](engine::render::Camera*) {
    if (self) self->AfterRender();
  });
}

void DrawingScreenshot::OnDisable() {
  if (auto* camera = GetComponent<engine::render::Camera>(); camera && _post) camera->onPostRender.Remove(_post);
  _post = 0;
}

void DrawingScreenshot::Capture(std::shared_ptr<engine::render::Texture2D> texture, std::function<void()> onCapture) {
  if (_onCapture) throw engine::InvalidOperationException("trying to capture while waiting on a capture");
  if (!texture || !onCapture) throw engine::ArgumentException("DrawingScreenshot: a capture needs a texture and a callback");
  _capTexture = std::move(texture);
  _onCapture = std::move(onCapture);
}

void DrawingScreenshot::AfterRender() {
  if (!_onCapture) return;
  auto* camera = _camera ? _camera.Get() : GetComponent<engine::render::Camera>();
  if (!camera) return;
  // A camera without a target texture draws to the screen, so the size then comes from the screen
  // and a null active target is read.
  const auto& target = camera->targetTexture();
  const int w = target ? target->width() : engine::Screen::width();
  const int h = target ? target->height() : engine::Screen::height();
  RenderTexture::SetActive(target.get());
  _capTexture->ReadPixels(engine::Rect(0, 0, static_cast<float>(w), static_cast<float>(h)), 0, 0);
  RenderTexture::SetActive(nullptr);
  _capTexture->Apply(false);
  // Both members are cleared before the call, so that the callback can start another capture
  // without meeting the pending exception.
  std::function<void()> done = std::move(_onCapture);
  _onCapture = nullptr;
  _capTexture.reset();
  done();
}

}  // namespace DrawSystem
