#pragma once
// H.264 video in an MP4 file, written frame by frame from RGBA pixels: the
// one video writer of the project (the capture of a take, the intro, the
// test videos). Frames are converted to 4:2:0 YUV (BT.601, studio range),
// with a key frame every second. For the same frames and options it writes
// the same bytes, as long as `threads` is fixed.
//
//   engine::media::Mp4Writer::Options options;
//   options.width = 640, options.height = 360, options.frameRate = 30;
//   engine::media::Mp4Writer video("take.mp4", options);
//   for (const auto& pixels : frames) video.WriteFrame(pixels.data());  // top row first
//   video.Close();  // the file is complete when this returns
#include <cstdint>
#include <memory>
#include <string>

namespace engine::media {

class Mp4Writer {
 public:
  struct Options {
    int width = 0;   // even, 2 to 8192
    int height = 0;  // even, 2 to 8192
    int frameRate = 30;
    std::int64_t bitRate = 2'000'000;  // bits a second
    // Encoder threads; 0 lets the encoder choose from the machine's cores,
    // which makes the bytes depend on the machine.
    int threads = 0;
    // Rows as OpenGL reads them back: the bottom row first.
    bool bottomRowFirst = false;
  };

  // Sets up the encoder and creates `path` (replacing a file there). Throws
  // ArgumentException for options outside the ranges above, AvException
  // when the encoder or the file cannot be set up (no file is left then).
  Mp4Writer(const std::string& path, const Options& options);
  // Closes the file if Close was not called; errors are dropped then.
  ~Mp4Writer();
  Mp4Writer(const Mp4Writer&) = delete;
  Mp4Writer& operator=(const Mp4Writer&) = delete;

  // Encodes the next frame: width x height RGBA pixels, `stride` bytes from
  // one row to the next (0: width x 4). Throws AvException when encoding or
  // writing fails, InvalidOperationException after Close.
  void WriteFrame(const std::uint8_t* rgba, int stride = 0);
  // Encodes what the encoder still holds, writes the index and closes the
  // file; further calls do nothing. Throws AvException on failure.
  void Close();

  int framesWritten() const;
  const Options& options() const;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace engine::media
