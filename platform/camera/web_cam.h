#pragma once
// The device camera for photo faces. A WebCamTexture shows one camera's
// feed in a texture: Play starts it, Stop ends it and keeps the last frame
// in the texture. Frames are read and converted on a thread of the feed's
// own and uploaded on the main thread at the start of the next frame.
//
// The cameras are the V4L2 device nodes (/dev/video*) read through
// FFmpeg's device input, or, as the host configures (--camera), a picture
// or a video looped as the one camera, or no camera at all. Desktop
// cameras face the user, so every device counts as front facing.
//
// Until the first frame the feed reports 16 x 16 pixels, as a camera that
// is still starting does; a device that cannot be opened never delivers a
// frame (its error is logged). Headless runs wait for a starting feed's
// first frame (at most 5 s), so that they show the same frames every time.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/async_operation.h"
#include "engine/core/event.h"
#include "engine/render/texture.h"

namespace platform::camera {

struct WebCamDevice {
  std::string name;  // what WebCamTexture takes
  bool isFrontFacing = true;
};

class WebCamFeed;

class WebCamTexture {
 public:
  static constexpr int kStartingSize = 16;

  // The cameras there are now.
  static std::vector<WebCamDevice> devices();

  // A feed of the camera `deviceName`; "" means the first camera.
  explicit WebCamTexture(std::string deviceName = {});
  ~WebCamTexture();
  WebCamTexture(const WebCamTexture&) = delete;
  WebCamTexture& operator=(const WebCamTexture&) = delete;

  const std::string& deviceName() const { return _deviceName; }
  void Play();
  // Ends the feed; the texture keeps its last frame.
  void Stop();
  bool isPlaying() const { return _playing; }
  int width() const { return _texture->width(); }
  int height() const { return _texture->height(); }
  // The feed's picture is upright and its rows run bottom first.
  int videoRotationAngle() const { return 0; }
  bool videoVerticallyMirrored() const { return false; }
  // Frames that have reached the texture since it was made.
  int framesShown() const { return _framesShown; }
  // The feed's picture: RGBA, bottom row first.
  const std::shared_ptr<engine::render::Texture2D>& texture() const { return _texture; }
  // Takes the newest frame from the feed's thread; the engine does this at
  // the start of every frame.
  void Upload();

 private:
  std::string _deviceName;
  std::shared_ptr<engine::render::Texture2D> _texture;
  std::unique_ptr<WebCamFeed> _feed;
  engine::Connection _hook = 0;
  int _framesShown = 0;
  bool _playing = false;
  bool _waitedForFirstFrame = false;
};

// The user's permission to use the camera, with the microphone's shapes. A
// camera device node that this process may not open counts as refused.
class WebCam {
 public:
  static bool HasUserAuthorization();
  static engine::AsyncOperation RequestUserAuthorization();
  static void SetUserAuthorization(bool granted);

  // Where the device nodes are looked for ("/dev"), for tests; empty: back
  // to "/dev".
  static void UseDeviceFolder(std::string folder);
  // The camera from now on, whatever the host configured: a picture or
  // video file, or engine::Application::kNoCamera; empty: the host's choice.
  static void UseSource(std::string fileOrNone);
};

}  // namespace platform::camera
