#pragma once
// The worker side of a capture: RGBA frames in, an H.264 MP4 out
// (engine::media::Mp4Writer), on two threads run as a pipeline: one converts
// frame n + 1 to YUV while the other encodes frame n. AsyncCapturing feeds
// it the frames it reads back from the GPU.
//
//   FrameEncoder encoder(path, options);
//   auto frame = encoder.Buffer(width * height * 4);  // fill it
//   if (!encoder.Push(std::move(frame))) ...;          // the encoder failed
//   const std::string error = encoder.Finish();        // the MP4 is complete
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/media/av.h"
#include "engine/media/mp4_writer.h"

namespace platform::capture {

class FrameEncoder {
 public:
  // Frames waiting to be converted; Push waits when this many wait.
  static constexpr std::size_t kMaxQueuedFrames = 8;
  // Converted pictures: one being encoded, one being converted, one between.
  static constexpr std::size_t kPictures = 3;

  // Creates the MP4 at `path` and starts both threads. Throws as the
  // Mp4Writer constructor does, or when there is no memory or thread for the
  // pipeline; nothing is left running or written then.
  FrameEncoder(const std::string& path, const engine::media::Mp4Writer::Options& options);
  // Finishes the file if Finish was not called; errors are dropped then.
  ~FrameEncoder();
  FrameEncoder(const FrameEncoder&) = delete;
  FrameEncoder& operator=(const FrameEncoder&) = delete;

  // A buffer of `bytes` for the next frame, reused from frames encoded.
  std::vector<std::uint8_t> Buffer(std::size_t bytes);
  // Queues a frame of width x height RGBA pixels (rows as the options say),
  // to show for `repeats` frames of the video (converted once, encoded that
  // many times), waiting while kMaxQueuedFrames wait. False, with the frame
  // dropped, once the pipeline has failed.
  bool Push(std::vector<std::uint8_t> frame, int repeats = 1);
  // Stops the capture with `error`, which is logged as it stands (the first
  // error wins); frames not yet encoded are dropped.
  void Fail(const std::string& error);
  bool failed() const;
  // Times Push waited for room.
  int waits() const;
  // Encodes every frame queued, finishes the file and stops both threads:
  // the MP4 is complete when this returns. Gives the first error, "" when
  // there was none; further calls give the same.
  std::string Finish();

 private:
  void ConvertFrames();
  void EncodePictures();
  // Keeps the first error, drops the frames still to do, wakes every waiter.
  void Stop(const std::string& error, const std::string& logLine);

  std::unique_ptr<engine::media::Mp4Writer> writer_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;          // the converter: a frame, a free picture or the end
  std::condition_variable drained_;       // Push: room in the queue
  std::condition_variable pictureReady_;  // the encoder: a picture or the end
  struct Queued {
    std::vector<std::uint8_t> pixels;
    int repeats = 1;
  };
  struct Converted {
    engine::media::Frame picture;
    int repeats = 1;
  };
  std::deque<Queued> queue_;  // frames to convert, oldest first
  std::vector<std::vector<std::uint8_t>> pool_;
  std::deque<Converted> converted_;  // pictures to encode, oldest first
  std::vector<engine::media::Frame> freePictures_;
  bool finishing_ = false;     // no frame follows those queued
  bool convertedAll_ = false;  // the converter has stopped
  std::string error_;
  int waits_ = 0;

  std::thread converter_, encoder_;
  bool finished_ = false;  // the caller's: Finish has run
};

}  // namespace platform::capture
