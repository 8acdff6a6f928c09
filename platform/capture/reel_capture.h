#pragma once
// Video capture of a camera, for takes and exported clips. Callers talk to
// the ReelCapture component on the capture camera; it sets up the platform
// capture (ReelPlatformCapture, which encodes an MP4 through AsyncCapturing)
// and forwards to it. ReelFakeCapture writes a four-line text file instead
// of a video, for runs that must not encode.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace engine::render {
class Camera;
}

namespace platform::capture {
class AsyncCapturing;
}

namespace Reelcatch {

// The capture library's pair of whole numbers: a pixel size.
struct Vector2 {
  int x = 0;
  int y = 0;
  Vector2() = default;
  Vector2(int x_, int y_) : x(x_), y(y_) {}
  bool operator==(const Vector2&) const = default;
};

// Size, frame rate and bit rate of a capture. Shared by reference between a
// ReelCapture and its platform capture.
class CaptureOptions {
 public:
  int videoWidth = 720;
  int videoHeight = 1094;
  int videoFrameRate = 30;
  int videoBitRate = 2000000;

  // "{width} {height} {frame rate} {bit rate}", for logs.
  std::string ToString() const;
};

enum class FramerateLock { Unlocked = 0, Offscreen = 1 };

// "Unlocked", "Offscreen", or the number of any other value.
std::string ToString(FramerateLock lock);

class ICapture {
 public:
  virtual ~ICapture() = default;
  virtual std::shared_ptr<Reelcatch::CaptureOptions> CaptureOptions() const = 0;
  virtual void SetCaptureOptions(std::shared_ptr<Reelcatch::CaptureOptions> options) = 0;
  // The last failure of frame capture, or null.
  virtual std::exception_ptr Exception() const = 0;
  // Begins writing a video to the absolute file `path`.
  virtual void StartCapturing(const std::string& path, FramerateLock framerateLock) = 0;
  virtual void StopCapturing() = 0;
};

// The component callers use, on a camera's scene object.
class ReelCapture : public engine::Component, public ICapture {
 public:
  ReelCapture();
  ReelCapture(const ReelCapture& other);

  std::shared_ptr<Reelcatch::CaptureOptions> CaptureOptions() const override { return _captureOptions; }
  // Its own record only: a platform capture already set up keeps the old one.
  void SetCaptureOptions(std::shared_ptr<Reelcatch::CaptureOptions> options) override {
    _captureOptions = std::move(options);
  }
  // The platform capture's failure (null without one).
  std::exception_ptr Exception() const override;
  // Sets up the platform capture when there is none, then forwards.
  void StartCapturing(const std::string& path, FramerateLock framerateLock) override;
  // Forwards; without a platform capture only logs an error.
  void StopCapturing() override;
  // Whether a video is being written now.
  bool IsCapturing() const;

  // The platform capture, or null until set up.
  ICapture* CaptureImpl() const { return CaptureImpl_; }

 protected:
  void Start() override;

 private:
  void SetupCaptureImpl();

  std::shared_ptr<Reelcatch::CaptureOptions> _captureOptions;
  ICapture* CaptureImpl_ = nullptr;
};

// Encodes what the camera on its scene object renders into its target
// texture: after each render, one picture for each 1 / frame rate seconds
// of frame time gone by since the last is handed to the capturer (none when
// the camera renders faster, the same picture repeated when it renders more
// slowly), so the video lasts as long as the frame time of the capture.
// An Offscreen capture takes one picture per due render, never repeated.
class ReelPlatformCapture : public engine::Component, public ICapture {
 public:
  ReelPlatformCapture();
  ReelPlatformCapture(const ReelPlatformCapture& other);
  ~ReelPlatformCapture() override;

  std::shared_ptr<Reelcatch::CaptureOptions> CaptureOptions() const override { return _captureOptions; }
  void SetCaptureOptions(std::shared_ptr<Reelcatch::CaptureOptions> options) override {
    _captureOptions = std::move(options);
  }
  // Set on a failed hand-over or stop, never cleared.
  std::exception_ptr Exception() const override { return _exception; }
  // Throws ArgumentException "unsupported framerateLock value" for a lock
  // that is neither value, and the capturer's error when the file cannot be
  // made; the capture does not run then.
  void StartCapturing(const std::string& path, FramerateLock framerateLock) override;
  // No frame is handed over from now on; the video is complete on return.
  // An error finishing the file is stored as Exception and thrown.
  void StopCapturing() override;

  // Makes the capturer if there is none.
  void Setup();
  // Hands one picture over as the next `repeats` frames; throws "unable to
  // capture frame" when it is refused.
  void CaptureFrame(unsigned textureID, int repeats = 1);

  bool inProgress() const { return _inProgress; }
  // Whether the camera's next picture is one to hand over: the capture
  // runs, no picture of it has failed, and 1 / frame rate seconds of frame
  // time have gone by (or, when set, every picture).
  bool WantsFrame() const;
  // Hands over every picture the camera renders, until the next start: a
  // frame-stepped film, in which each picture is one step of the clip.
  void SetEveryPicture(bool every) { _everyPicture = every; }
  double nextCapture() const { return _nextCapture; }
  platform::capture::AsyncCapturing* capturer() const { return _capturingObject.get(); }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnCameraRendered(engine::render::Camera* camera);
  void SetupCapturingObject();

  std::shared_ptr<Reelcatch::CaptureOptions> _captureOptions;
  std::exception_ptr _exception;
  bool _inProgress = false;
  bool _frameFailed = false;  // a picture failed since the start
  bool _offscreen = false;  // the lock of the running capture
  bool _everyPicture = false;
  double _nextCapture = 0.0;
  std::unique_ptr<platform::capture::AsyncCapturing> _capturingObject;
  engine::render::Camera* _camera = nullptr;
  engine::Connection _renderedConnection = 0;
};

// Stands in for a video: the file at the path receives the four options.
class ReelFakeCapture : public engine::Component, public ICapture {
 public:
  ReelFakeCapture() = default;
  ReelFakeCapture(const ReelFakeCapture& other);
  ~ReelFakeCapture() override;

  std::shared_ptr<Reelcatch::CaptureOptions> CaptureOptions() const override { return _captureOptions; }
  void SetCaptureOptions(std::shared_ptr<Reelcatch::CaptureOptions> options) override {
    _captureOptions = std::move(options);
  }
  std::exception_ptr Exception() const override { return nullptr; }
  // Creates the file (IOException when it exists or cannot be made) and
  // writes "videoWidth:", "videoHeight:", "videoframerate:" and
  // "videobitrate:" lines.
  void StartCapturing(const std::string& path, FramerateLock framerateLock) override;
  void StopCapturing() override;
  bool IsCapturing() const { return _file != nullptr; }

 private:
  std::shared_ptr<Reelcatch::CaptureOptions> _captureOptions = std::make_shared<Reelcatch::CaptureOptions>();
  std::FILE* _file = nullptr;
};

}  // namespace Reelcatch
