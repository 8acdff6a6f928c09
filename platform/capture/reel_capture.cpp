/*
 * Captures a camera's renders as video, paced by engine time. ReelCapture adds a
 * ReelPlatformCapture to its own scene object, at Start or at the first StartCapturing, and shares
 * its options object with it. While enabled, the platform capture listens to the camera's
 * onPostRender, and _nextCapture decides which renders are due and how many video frames each
 * stands for. A failure in that callback is stored for Exception() instead of thrown into the
 * renderer, and no more pictures are taken until the next start.
 */
#include "platform/capture/reel_capture.h"

#include <cerrno>
#include <cstring>

#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "platform/capture/async_capturing.h"

namespace Reelcatch {

std::string CaptureOptions::ToString() const {
  return std::to_string(videoWidth) + " " + std::to_string(videoHeight) + " " + std::to_string(videoFrameRate) +
         " " + std::to_string(videoBitRate);
}

std::string ToString(FramerateLock lock) {
  switch (lock) {
    case FramerateLock::Unlocked: return "Unlocked";
    case FramerateLock::Offscreen: return "Offscreen";
  }
  // A value cast from outside the enum ends here: 2 gives "2".
  return std::to_string(static_cast<int>(lock));
}

// ReelCapture

ReelCapture::ReelCapture() : _captureOptions(std::make_shared<Reelcatch::CaptureOptions>()) {}

// The copy gets options of its own and no platform capture, so changing its size leaves the
// original alone and it sets up its own capture when needed.
ReelCapture::ReelCapture(const ReelCapture& other)
    : engine::Component(other), _captureOptions(std::make_shared<Reelcatch::CaptureOptions>(*other._captureOptions)) {}

void ReelCapture::Start() {
  // StartCapturing may have run before Start; a second platform capture on the same camera must
  // not be added then.
  if (!CaptureImpl_) SetupCaptureImpl();
}

void ReelCapture::SetupCaptureImpl() {
  engine::Log::Info("using platform capture");
  auto* impl = sceneObject()->AddComponent<ReelPlatformCapture>();
  // The pointer is shared, not the values copied: a size set later through CaptureOptions() is
  // seen by the platform capture at its next start.
  impl->SetCaptureOptions(_captureOptions);
  CaptureImpl_ = impl;
  engine::Log::Info("setup capture impl:" + _captureOptions->ToString());
}

std::exception_ptr ReelCapture::Exception() const { return CaptureImpl_ ? CaptureImpl_->Exception() : nullptr; }

bool ReelCapture::IsCapturing() const {
  // ICapture has no running state to ask for, hence the casts; a null CaptureImpl_ fails both and
  // gives false.
  if (auto* platform = dynamic_cast<const ReelPlatformCapture*>(CaptureImpl_)) return platform->inProgress();
  if (auto* fake = dynamic_cast<const ReelFakeCapture*>(CaptureImpl_)) return fake->IsCapturing();
  return false;
}

void ReelCapture::StartCapturing(const std::string& path, FramerateLock framerateLock) {
  if (!CaptureImpl_) SetupCaptureImpl();
  CaptureImpl_->StartCapturing(path, framerateLock);
}

void ReelCapture::StopCapturing() {
  if (!CaptureImpl_) {
    engine::Log::Error("stopping capture that didn't have an impl");
    return;
  }
  CaptureImpl_->StopCapturing();
}

// ReelPlatformCapture

ReelPlatformCapture::ReelPlatformCapture() : _captureOptions(std::make_shared<Reelcatch::CaptureOptions>()) {}

// Only the options are copied. The capturer, the camera and the pacing keep their defaults, so a
// copy of a running capture is idle.
ReelPlatformCapture::ReelPlatformCapture(const ReelPlatformCapture& other)
    : engine::Component(other),
      _captureOptions(std::make_shared<Reelcatch::CaptureOptions>(*other._captureOptions)) {}

// Defined here because the header only declares AsyncCapturing, and unique_ptr needs the complete
// type to delete it.
ReelPlatformCapture::~ReelPlatformCapture() = default;

void ReelPlatformCapture::OnEnable() {
  _camera = GetComponent<engine::render::Camera>();
  if (!_camera) {
    engine::Log::Error("ReelPlatformCapture on '" + sceneObject()->name() + "' has no camera to capture");
    return;
  }
  // The callback holds this, so OnDisable has to remove it before the component goes away.
  _renderedConnection = _camera->onPostRender.Add([this](engine::render::Camera* c) { OnCameraRendered(c); });
}

void ReelPlatformCapture::OnDisable() {
  if (_camera && _renderedConnection) _camera->onPostRender.Remove(_renderedConnection);
  _camera = nullptr;
  _renderedConnection = 0;
}

void ReelPlatformCapture::SetupCapturingObject() {
  _capturingObject = std::make_unique<platform::capture::AsyncCapturing>();
  _inProgress = false;
  _nextCapture = engine::Time::time();
}

void ReelPlatformCapture::Setup() {
  if (!_capturingObject) SetupCapturingObject();
}

// The steps that can throw come before the pacing fields are touched. If a capture already runs,
// init throws and that capture goes on with its pacing unchanged.
void ReelPlatformCapture::StartCapturing(const std::string& path, FramerateLock framerateLock) {
  Setup();
  if (framerateLock != FramerateLock::Unlocked && framerateLock != FramerateLock::Offscreen) {
    throw engine::ArgumentException("unsupported framerateLock value");
  }
  const Reelcatch::CaptureOptions& o = *_captureOptions;
  engine::Log::Info("capture init:" + std::to_string(o.videoWidth) + " " + std::to_string(o.videoHeight) + " " +
                    std::to_string(o.videoFrameRate) + " " + std::to_string(o.videoBitRate) + " " +
                    ToString(framerateLock));
  // OnCameraRendered divides by this rate: 0 would give an infinite step, and a negative rate a
  // step that moves _nextCapture backwards, so its loop would not end.
  if (o.videoFrameRate < 1) throw engine::ArgumentException("a capture at " + std::to_string(o.videoFrameRate) +
                                                            " frames a second");
  _capturingObject->init(o.videoWidth, o.videoHeight, o.videoFrameRate, o.videoBitRate,
                         framerateLock == FramerateLock::Offscreen ? 1 : 0);
  _capturingObject->startCapturing(path);
  // Every start paces from now, also a repeated one.
  _nextCapture = engine::Time::time();
  _offscreen = framerateLock == FramerateLock::Offscreen;
  // Each start clears this, so SetEveryPicture has to be called after StartCapturing.
  _everyPicture = false;
  _frameFailed = false;
  _inProgress = true;
}

void ReelPlatformCapture::StopCapturing() {
  // Cleared before the file is finished, so no further render is handed over even when finishing
  // throws.
  _inProgress = false;
  if (!_capturingObject) return;
  engine::Log::Info("stopCapturing entry");
  try {
    _capturingObject->stopCapturing();
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
    _exception = std::current_exception();
    throw;
  }
  engine::Log::Info("stopCapturing exit");
}

void ReelPlatformCapture::CaptureFrame(unsigned textureID, int repeats) {
  if (!_capturingObject) return;
  if (!_capturingObject->captureFrame(textureID, repeats)) throw engine::Exception("unable to capture frame");
}

bool ReelPlatformCapture::WantsFrame() const {
  // The comparison is strict: a render at exactly _nextCapture waits for the next one.
  return _inProgress && !_frameFailed && (_everyPicture || engine::Time::time() > _nextCapture);
}

void ReelPlatformCapture::OnCameraRendered(engine::render::Camera* camera) {
  if (!WantsFrame()) return;
  // Every frame time that has gone by since the last picture is due: when
  // the camera renders more slowly than the frame rate (a busy machine),
  // this picture stands for all of them, so the video keeps the take's time.
  const double step = 1.0 / _captureOptions->videoFrameRate;
  const double now = engine::Time::time();
  // Offscreen renders and frame-stepped films do not keep real time: each
  // picture is one frame.
  int due = 0;
  do {
    ++due;
    // Adding steps instead of jumping to now keeps the remainder, so the pace does not drift. At
    // 20 renders a second and 30 frames, a start at 0 gives 2 frames at 0.05 s (next 0.067), 1 at
    // 0.10 s (next 0.10), then 2 again.
    _nextCapture += step;
  } while (!_offscreen && !_everyPicture && now > _nextCapture);
  try {
    const auto& target = camera->targetTexture();
    if (!target) {
      engine::Log::Error("the capture camera '" + sceneObject()->name() + "' renders to the screen, not a texture");
      throw engine::Exception("unable to capture frame");
    }
    CaptureFrame(target->Bind(), due);
  } catch (const std::exception& e) {
    // The video cannot be whole now: one report is enough, and no more
    // pictures are asked for until the next start.
    engine::Log::Exception(e);
    _exception = std::current_exception();
    // _inProgress stays set, because the file is still open and the caller has yet to stop the
    // capture.
    _frameFailed = true;
  }
}

// ReelFakeCapture

ReelFakeCapture::ReelFakeCapture(const ReelFakeCapture& other)
    : engine::Component(other),
      _captureOptions(std::make_shared<Reelcatch::CaptureOptions>(*other._captureOptions)) {}

ReelFakeCapture::~ReelFakeCapture() {
  // A file left open is closed without a check, as a destructor must not throw.
  if (_file) std::fclose(_file);
}

void ReelFakeCapture::StartCapturing(const std::string& path, FramerateLock) {
  if (_file) StopCapturing();
  // The x mode makes fopen fail when the file exists, so an earlier take is not overwritten.
  std::FILE* f = std::fopen(path.c_str(), "wx");
  if (!f) throw engine::IOException("cannot create '" + path + "': " + std::strerror(errno));
  const Reelcatch::CaptureOptions& o = *_captureOptions;
  std::fprintf(f, "videoWidth:%d\nvideoHeight:%d\nvideoframerate:%d\nvideobitrate:%d\n", o.videoWidth,
               o.videoHeight, o.videoFrameRate, o.videoBitRate);
  _file = f;
}

void ReelFakeCapture::StopCapturing() {
  engine::Log::Info("ReelFakeCapture.StopCapturing");
  if (!_file) return;
  std::FILE* f = _file;
  // Cleared before fclose, since the stream is gone even when closing fails; the destructor would
  // otherwise close it a second time.
  _file = nullptr;
  if (std::fclose(f) != 0) throw engine::IOException(std::string("cannot finish the capture file: ") +
                                                     std::strerror(errno));
}

}  // namespace Reelcatch
