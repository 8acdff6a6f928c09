/*
 * Fits a camera to a 16:9 band of the screen and takes still pictures with any camera. On waking,
 * Camera16x9 reads the screen's shape from the buffer camera, shrinks the camera beside it to
 * match and writes the fixed capture size into the capture options. The screenshot code borrows a
 * camera for one rendering and puts its target and clear flags back afterwards.
 */
#include "stage/cameras/cameras.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/render/graphics.h"
#include "engine/render/layers.h"

namespace Skitmaster {

using engine::render::Camera;

engine::render::Camera* Camera16x9::BufferCamera() const { return _bufferCamera ? _bufferCamera.Get() : Camera::main(); }

engine::Vector3 Camera16x9::ComputeSkitCanvasScale(const Camera& camera) {
  const float height = 2.0f * camera.orthographicSize();
  // Whole pixels at the capture height. With aspect 1.6 and orthographic size 5 this is 1152, and
  // the scale becomes 1152 * 10 / 720 = 16 wide by 10 high.
  const float width = std::nearbyint(camera.aspect() * static_cast<float>(RESOLUTION_HEIGHT));  // half to even
  return {width * height / static_cast<float>(RESOLUTION_HEIGHT), height, 1.0f};
}

// Height and orthographic size shrink by the same factor, so objects keep their size on the
// screen. An aspect of 1.6 gives 0.9: a size of 5 becomes 4.5. The size is multiplied in place, so
// a second call on the same camera would shrink it again.
void Camera16x9::FitTo16x9(Camera& camera, float bufferAspect) {
  const float factor = static_cast<float>(static_cast<double>(bufferAspect) / ASPECT_RATIO);
  engine::Rect r = camera.rect();
  r.height = factor;
  camera.SetRect(r);
  camera.SetOrthographicSize(camera.orthographicSize() * factor);
}

void Camera16x9::Awake() {
  // The capture component's camera: the one on this object.
  auto* capture = GetComponent<Reelcatch::ReelCapture>();
  auto* camera = GetComponent<Camera>();
  Camera* buffer = BufferCamera();
  // The two halves of this method are independent: without a camera the capture size is still set,
  // and without a capture component the viewport is still fitted.
  if (camera && buffer) {
    FitTo16x9(*camera, buffer->aspect());
  } else {
    engine::Log::Error("Camera16x9: no capture camera or buffer camera");
  }
  const Reelcatch::Vector2 size = CalcCaptureSize();
  if (capture && capture->CaptureOptions()) {
    capture->CaptureOptions()->videoWidth = size.x;
    capture->CaptureOptions()->videoHeight = size.y;
  } else {
    engine::Log::Error("Camera16x9: no capture component beside it");
  }
  engine::Log::Info("capture resolution:" + std::to_string(size.x) + " " + std::to_string(size.y));
}

std::shared_ptr<engine::render::Texture2D> CameraScreenshot::TakeScreenShot(Camera& camera, int w, int h,
                                                                           bool doesMipMap, bool transparent) {
  const auto previousTarget = camera.targetTexture();
  auto rt = std::make_shared<engine::render::RenderTexture>(w, h, 24);
  rt->SetAntiAliasing(8);
  camera.SetTargetTexture(rt);
  auto result = std::make_shared<engine::render::Texture2D>(
      w, h, transparent ? engine::render::TextureFormat::RGBA32 : engine::render::TextureFormat::RGB24, doesMipMap);
  engine::render::RenderTexture::SetActive(rt.get());
  engine::render::RenderSystem::ClearActive(true, true, transparent ? engine::Color(0, 0, 0, 0) : engine::Color(0, 0, 0, 1));
  // That clear is the picture's background: the camera's own would cover it.
  const auto clearFlags = camera.clearFlags();
  // Depth only, so that rendering keeps the colour cleared above, including its zero alpha for a
  // transparent picture.
  camera.SetClearFlags(engine::render::CameraClearFlags::Depth);
  camera.Render();
  camera.SetClearFlags(clearFlags);
  // Copies from the active render target, so it has to run before that target is reset below.
  result->ReadPixels(engine::Rect(0, 0, static_cast<float>(w), static_cast<float>(h)), 0, 0, doesMipMap);
  camera.SetTargetTexture(previousTarget);
  engine::render::RenderTexture::SetActive(nullptr);
  // Destroyed only now that neither the camera nor the active target refers to it.
  engine::Object::DestroyImmediate(rt.get());
  return result;
}

int CameraExtensions::GrabAnyVisibleLayer(const Camera& camera) {
  for (int layer = 0; layer < engine::render::LayerMask::kLayerCount; ++layer) {
    const std::string name = engine::render::LayerMask::LayerToName(layer);
    // Layers without a name are passed over even when the mask includes them: with bits 2 and 5
    // set and layer 2 unnamed, the result is 5.
    if (name.empty()) continue;
    if (engine::render::LayerMask::GetMask({name}) & camera.cullingMask()) return layer;
  }
  return -1;
}

}  // namespace Skitmaster
