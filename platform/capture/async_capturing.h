#pragma once
// The frame capturer of a capture camera: it turns the images a camera has
// rendered into an H.264 MP4, in four calls (init, start, capture a frame,
// stop), and never makes the frame wait for the encoder.
//
// A captured image is read back from the GPU into a pixel-buffer object and
// collected a frame or two later, when the copy has finished; two worker
// threads convert and encode it as a pipeline (FrameEncoder). Frames are
// timed by their count: frame n shows at n / frame rate seconds, so a frame
// that stands for several (the camera rendered more slowly than the frame
// rate) is handed over with its count of repeats.
//
//   AsyncCapturing capturer;
//   capturer.init(1280, 720, 30, 2000000, 0);
//   capturer.startCapturing("/data/videos/take.mp4");
//   // after each render, on the thread of the GL context:
//   if (!capturer.captureFrame(texture.Bind())) ...;
//   capturer.stopCapturing();  // the MP4 is complete
#include <cstdint>
#include <memory>
#include <string>

namespace platform::capture {

class FrameEncoder;

class AsyncCapturing {
 public:
  // Read-backs in flight at once; the oldest is waited for when all are busy.
  static constexpr int kReadBackSlots = 3;
  // Frames waiting for the encoder; a capture that gets further ahead waits
  // for the encoder instead of dropping frames (FrameEncoder's queue).
  static constexpr std::size_t kMaxQueuedFrames = 8;

  AsyncCapturing();
  // Stops a capture still running (its errors are logged) and releases the
  // GL objects while their context is current.
  ~AsyncCapturing();
  AsyncCapturing(const AsyncCapturing&) = delete;
  AsyncCapturing& operator=(const AsyncCapturing&) = delete;

  // The next capture's size, frame rate, bit rate (bits a second) and mode;
  // offscreen is 1 when frames come from a render that does not keep real
  // time (the count of frames gives their time in either mode). Throws
  // InvalidOperationException while a capture runs.
  void init(int width, int height, int frameRate, int bitRate, int offscreen);
  // Creates the MP4 at `path` (replacing a file there) and starts the
  // encoder. Throws ArgumentException for sizes or rates the encoder does
  // not take, AvException when the file or the encoder cannot be set up,
  // InvalidOperationException while a capture runs; nothing is left running
  // or written then.
  void startCapturing(const std::string& path);
  // Takes the GL texture `textureId` (the init size, RGBA) as the next
  // `repeats` frames (read back once). Call on the thread of the GL context,
  // with the texture complete. False, with the reason logged, when no
  // capture runs, the texture is not usable, or the encoder has failed.
  bool captureFrame(unsigned textureId, int repeats = 1);
  // Waits for the read-backs in flight, encodes every frame taken and
  // finishes the file: the MP4 is complete when this returns. Does nothing
  // when no capture runs. Throws the first error of the encoder (the file
  // then keeps what was written).
  void stopCapturing();

  bool capturing() const { return writerRunning_; }
  // Frames of the video taken by captureFrame (repeats included) in the
  // current or last capture, and the read-backs that gave them.
  int framesCaptured() const { return framesCaptured_; }
  int readBacks() const { return readBacks_; }
  // Times captureFrame waited because the encoder was kMaxQueuedFrames behind.
  int encoderWaits() const { return encoderWaits_; }

 private:
  struct Slot {
    unsigned buffer = 0;
    long long bytes = 0;    // storage of `buffer`
    void* fence = nullptr;  // GLsync of the read-back into `buffer`
    int repeats = 1;        // frames of the video it stands for
  };

  void EnsureGl();
  void ReleaseGl();
  // Hands every finished read-back (all of them, when `wait`) to the workers.
  void Collect(bool wait);
  void Hand(Slot& slot);
  bool TextureSize(unsigned textureId, int& width, int& height);

  int width_ = 1280, height_ = 720, frameRate_ = 30, bitRate_ = 2'000'000, offscreen_ = 0;
  std::string path_;

  // Main thread (GL) state.
  unsigned framebuffer_ = 0;
  std::uintptr_t context_ = 0;
  Slot slots_[kReadBackSlots];
  int nextSlot_ = 0;   // slot of the next read-back
  int pending_ = 0;    // read-backs in flight, oldest at nextSlot_ - pending_
  unsigned sizedTexture_ = 0;
  int sizedWidth_ = 0, sizedHeight_ = 0;
  int framesCaptured_ = 0;
  int readBacks_ = 0;
  int encoderWaits_ = 0;
  bool writerRunning_ = false;

  // The worker threads, while a capture runs.
  std::unique_ptr<FrameEncoder> encoder_;
};

}  // namespace platform::capture
