#pragma once
// The 16:9 cameras. Takes and exported videos are always 1280 x 720 whatever
// the screen's shape: Camera16x9, beside the capture component (ReelCapture)
// on the capture camera, narrows that camera's viewport to a 16:9 band of the
// screen and sets the capture size. CameraScreenshot renders
// any camera once into an offscreen picture; CameraExtensions holds a small
// query on a camera's culling mask.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/camera.h"
#include "engine/render/texture.h"
#include "platform/capture/reel_capture.h"

namespace Skitmaster {

class Camera16x9 : public engine::Component {
 public:
  static constexpr int RESOLUTION_WIDTH = 1280;
  static constexpr int RESOLUTION_HEIGHT = 720;
  // The single-precision value of 16/9, held as a double.
  static constexpr double ASPECT_RATIO = 1.7777777910232544;

  Camera16x9() = default;
  Camera16x9(const Camera16x9& other) = default;

  // Scene data: the camera whose aspect is the screen's shape (the main
  // camera when unset).
  void SetBufferCamera(engine::render::Camera* camera) { _bufferCamera = camera; }
  engine::render::Camera* BufferCamera() const;

  static Reelcatch::Vector2 CalcCaptureSize() { return {RESOLUTION_WIDTH, RESOLUTION_HEIGHT}; }
  // The local scale of the quad that shows the stage texture in an
  // orthographic camera's view.
  static engine::Vector3 ComputeSkitCanvasScale(const engine::render::Camera& camera);
  // The 16:9 band: the viewport height becomes aspect / ASPECT_RATIO of the
  // screen (more than the whole screen on screens wider than 16:9, which the
  // renderer clips) and the orthographic size follows.
  static void FitTo16x9(engine::render::Camera& camera, float bufferAspect);

  void RemapReferences(const engine::ReferenceMap& map) override { map.Remap(_bufferCamera); }

 protected:
  void Awake() override;

 private:
  engine::Ref<engine::render::Camera> _bufferCamera;
};

class CameraScreenshot {
 public:
  // One rendering of the camera into a new resWidth x resHeight texture (RGBA
  // when transparent, else RGB; with mips when asked). Where the camera draws
  // nothing the picture is transparent, or black. The camera's target is
  // left as it was. Needs a GL context.
  static std::shared_ptr<engine::render::Texture2D> TakeScreenShot(engine::render::Camera& camera, int resWidth,
                                                                    int resHeight, bool doesMipMap, bool transparent);
};

class CameraExtensions {
 public:
  // The lowest named layer that the camera's culling mask includes; -1 when
  // none.
  static int GrabAnyVisibleLayer(const engine::render::Camera& camera);
};

}  // namespace Skitmaster
