#pragma once
// H.264 video in an MP4 file, written frame by frame from RGBA pixels: the
// one video writer of the project (the capture of a take, the intro, the
// test videos, the joined cartoon). Frames are converted to 4:2:0 YUV
// (BT.601, studio range), with a key frame every second. For the same frames
// and options it writes the same bytes, as long as `threads` is fixed.
//
// It can also carry one AAC-LC sound track (fed as interleaved floats), put
// the index (moov) in front of the media, and copy an already encoded H.264
// stream packet by packet instead of encoding pixels (the joiner's copy of
// clips that all came from this writer).
//
//   engine::media::Mp4Writer::Options options;
//   options.width = 640, options.height = 360, options.frameRate = 30;
//   engine::media::Mp4Writer video("take.mp4", options);
//   for (const auto& pixels : frames) video.WriteFrame(pixels.data());  // top row first
//   video.Close();  // the file is complete when this returns
//
// A caller that wants the conversion of the next frame to overlap the
// encoding of the last runs the two halves of WriteFrame on two threads:
// Convert into pictures made by NewPicture, and Encode them in order.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/media/av.h"

struct AVPacket;
struct AVStream;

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
    // With a sample rate, a sound track too: AAC-LC of `audioChannels`
    // channels (1 or 2) at `audioBitRate` bits a second.
    int audioSampleRate = 0;
    int audioChannels = 2;
    std::int64_t audioBitRate = 128'000;
    // The index goes in front of the media (a second pass over the file at
    // Close), so that a player can start before it has the whole file.
    bool fastStart = false;
  };

  // Sets up the encoder and creates `path` (replacing a file there). Throws
  // ArgumentException for options outside the ranges above, AvException
  // when the encoder or the file cannot be set up (no file is left then).
  Mp4Writer(const std::string& path, const Options& options);
  // The copying form: the video track takes the encoded packets of `source`
  // (an H.264 stream of an open input) through WriteVideoPacket; the size,
  // frame rate, bit rate and pixel options are not used, the sound ones are.
  Mp4Writer(const std::string& path, const Options& options, const AVStream& source);
  // Closes the file if Close was not called; errors are dropped then.
  ~Mp4Writer();
  Mp4Writer(const Mp4Writer&) = delete;
  Mp4Writer& operator=(const Mp4Writer&) = delete;

  // Encodes the next frame: width x height RGBA pixels, `stride` bytes from
  // one row to the next (0: width x 4). Throws AvException when encoding or
  // writing fails, InvalidOperationException after Close.
  void WriteFrame(const std::uint8_t* rgba, int stride = 0);
  // The halves of WriteFrame. A picture holds one frame converted to the
  // encoder's 4:2:0 YUV. Convert touches only the converter and its picture,
  // Encode only the encoder, the file and its picture, so one thread may
  // convert while another encodes (each half on one thread at a time, a
  // picture in one half at a time, and no other call meanwhile). Convert
  // throws ArgumentException for no pixels, AvException when FFmpeg has no
  // memory for the picture; Encode throws as WriteFrame does. Both throw
  // InvalidOperationException on a copying writer.
  Frame NewPicture() const;
  void Convert(const std::uint8_t* rgba, int stride, AVFrame& picture);
  void Encode(AVFrame& picture);
  // The copying form: writes one packet of the source stream, its times in
  // that stream's time base (the caller shifts them to where the packet goes
  // in this file; decode times must rise). The packet is left as it was.
  // InvalidOperationException on an encoding writer or after Close.
  void WriteVideoPacket(const AVPacket& packet);
  // Appends `frames` sample frames of interleaved floats (clamped to -1..1)
  // to the sound track; they are encoded in whole AAC frames as they fill
  // up. InvalidOperationException without a sound track or after Close.
  void WriteAudio(const float* interleaved, std::size_t frames);
  // Encodes what the encoder still holds, writes the index and closes the
  // file; further calls do nothing. Throws AvException on failure.
  void Close();

  int framesWritten() const;
  // Sample frames handed to WriteAudio so far.
  std::int64_t audioFramesWritten() const;
  const Options& options() const;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace engine::media
