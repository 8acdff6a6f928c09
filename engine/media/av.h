#pragma once
// FFmpeg held safely: owning holders for its contexts, frames and packets,
// and the one text for its error codes. Every user of libavformat,
// libavcodec, libswscale and libswresample in the project takes these
// instead of freeing by hand, so that every early return and exception
// frees what was made.
//
//   engine::media::InputFormat format;
//   if (int rc = engine::media::OpenInput(path, format); rc < 0)
//     throw engine::Exception("cannot open " + path + ": " + engine::media::AvErrorText(rc));
//   engine::media::Packet packet = engine::media::NewPacket();
//   // ... av_read_frame(format.get(), packet.get()) ...
#include <memory>
#include <string>

#include "engine/core/exception.h"

struct AVCodec;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;
struct SwsContext;

namespace engine::media {

// FFmpeg's words for an error code ("Invalid data found when processing
// input"), never empty.
std::string AvErrorText(int code);

// An FFmpeg call that failed.
class AvException : public IOException {
 public:
  using IOException::IOException;
};

// `code` when it is not negative; otherwise throws AvException with
// "<what>: <AvErrorText(code)>".
int AvCheck(int code, const std::string& what);

struct InputFormatCloser {
  void operator()(AVFormatContext* f) const;  // avformat_close_input
};
struct OutputFormatCloser {
  void operator()(AVFormatContext* f) const;  // closes its file, then frees it
};
struct CodecContextFreer {
  void operator()(AVCodecContext* c) const;
};
struct FrameFreer {
  void operator()(AVFrame* f) const;
};
struct PacketFreer {
  void operator()(AVPacket* p) const;
};
struct ScalerFreer {
  void operator()(SwsContext* s) const;
};
struct ResamplerFreer {
  void operator()(SwrContext* s) const;
};

using InputFormat = std::unique_ptr<AVFormatContext, InputFormatCloser>;
using OutputFormat = std::unique_ptr<AVFormatContext, OutputFormatCloser>;
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextFreer>;
using Frame = std::unique_ptr<AVFrame, FrameFreer>;
using Packet = std::unique_ptr<AVPacket, PacketFreer>;
using Scaler = std::unique_ptr<SwsContext, ScalerFreer>;
using Resampler = std::unique_ptr<SwrContext, ResamplerFreer>;

// Opens `path` for demuxing and reads its stream information into `format`.
// Returns 0, or FFmpeg's negative error code (then `format` is empty).
int OpenInput(const std::string& path, InputFormat& format);
// Sets up the muxer `formatName` ("mp4", "mp3"; nullptr guesses from the
// name) for `path`. The caller opens the file (avio_open of format->pb) once
// its streams are set up, so that a setup failure leaves no file; the holder
// closes it. Returns 0, or FFmpeg's negative error code (then `format` is
// empty).
int NewOutput(const std::string& path, const char* formatName, OutputFormat& format);

// Each throws AvException when FFmpeg is out of memory. The first codec
// context also sets FFmpeg's own log to warnings and errors only.
CodecContext NewCodecContext(const AVCodec* codec);
Frame NewFrame();
Packet NewPacket();

}  // namespace engine::media
