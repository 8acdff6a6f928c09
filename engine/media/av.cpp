/*
 * Ties FFmpeg's C objects to std::unique_ptr deleters and turns its negative return codes into
 * text or exceptions. OpenInput and NewOutput return the code and leave the holder empty on
 * failure, while the makers of codec contexts, frames and packets throw. AvCheck builds its
 * message through AvErrorText.
 */
#include "engine/media/av.h"

#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace engine::media {

namespace {

// Encoders report their settings and statistics at information level on
// every file; only warnings and errors reach the log.
void QuietFfmpegLog() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_WARNING); });
}

}  // namespace

std::string AvErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  // av_strerror returns a negative value when it has no description for the code, so the number
  // itself is shown instead.
  if (av_strerror(code, text, sizeof text) < 0 || text[0] == '\0') return "error " + std::to_string(code);
  return text;
}

int AvCheck(int code, const std::string& what) {
  if (code < 0) throw AvException(what + ": " + AvErrorText(code));
  return code;
}

void InputFormatCloser::operator()(AVFormatContext* f) const { avformat_close_input(&f); }

void OutputFormatCloser::operator()(AVFormatContext* f) const {
  if (!f) return;
  // pb is null when the file was never opened or was already closed through avio_closep, so a
  // finished file is not closed twice. Formats flagged AVFMT_NOFILE do their own I/O and have no
  // pb to close.
  if (f->pb && !(f->oformat->flags & AVFMT_NOFILE)) avio_closep(&f->pb);
  avformat_free_context(f);
}

void CodecContextFreer::operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
void FrameFreer::operator()(AVFrame* f) const { av_frame_free(&f); }
void PacketFreer::operator()(AVPacket* p) const { av_packet_free(&p); }
void ScalerFreer::operator()(SwsContext* s) const { sws_freeContext(s); }
void ResamplerFreer::operator()(SwrContext* s) const { swr_free(&s); }

int OpenInput(const std::string& path, InputFormat& format) {
  format.reset();
  AVFormatContext* raw = nullptr;
  if (int rc = avformat_open_input(&raw, path.c_str(), nullptr, nullptr); rc < 0) return rc;
  // The holder takes over before the streams are probed, so a failure there closes the input, and
  // `format` stays empty from the reset above.
  InputFormat opened(raw);
  if (int rc = avformat_find_stream_info(opened.get(), nullptr); rc < 0) return rc;
  format = std::move(opened);
  return 0;
}

int NewOutput(const std::string& path, const char* formatName, OutputFormat& format) {
  format.reset();
  AVFormatContext* raw = nullptr;
  if (int rc = avformat_alloc_output_context2(&raw, nullptr, formatName, path.c_str()); rc < 0) return rc;
  format.reset(raw);
  return 0;
}

CodecContext NewCodecContext(const AVCodec* codec) {
  QuietFfmpegLog();
  CodecContext c(avcodec_alloc_context3(codec));
  if (!c) throw AvException("FFmpeg is out of memory for a codec context");
  return c;
}

Frame NewFrame() {
  Frame f(av_frame_alloc());
  if (!f) throw AvException("FFmpeg is out of memory for a frame");
  return f;
}

Packet NewPacket() {
  Packet p(av_packet_alloc());
  if (!p) throw AvException("FFmpeg is out of memory for a packet");
  return p;
}

}  // namespace engine::media
