#include "engine/media/mp4_writer.h"

#include <filesystem>

#include "engine/core/exception.h"
#include "engine/media/av.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace engine::media {

struct Mp4Writer::State {
  std::string path;
  Options options;
  OutputFormat format;
  CodecContext encoder;
  AVStream* stream = nullptr;
  Scaler scaler;
  Frame frame;
  Packet packet;
  std::int64_t next = 0;
  bool closed = false;

  // Writes every packet the encoder has ready.
  void Drain() {
    for (;;) {
      int rc = avcodec_receive_packet(encoder.get(), packet.get());
      if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return;
      AvCheck(rc, "encoding '" + path + "'");
      av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
      packet->stream_index = stream->index;
      AvCheck(av_interleaved_write_frame(format.get(), packet.get()), "writing '" + path + "'");
    }
  }
};

namespace {

const AVCodec* FindH264Encoder() {
  if (const AVCodec* x264 = avcodec_find_encoder_by_name("libx264")) return x264;
  return avcodec_find_encoder(AV_CODEC_ID_H264);
}

void CheckOptions(const Mp4Writer::Options& o) {
  auto size = [](int v) { return v >= 2 && v <= 8192 && v % 2 == 0; };
  if (!size(o.width) || !size(o.height)) {
    throw ArgumentException("an MP4 of " + std::to_string(o.width) + " x " + std::to_string(o.height) +
                            " pixels (sizes are even, 2 to 8192)");
  }
  if (o.frameRate < 1 || o.frameRate > 240) {
    throw ArgumentException("an MP4 at " + std::to_string(o.frameRate) + " frames a second");
  }
  if (o.bitRate < 1) throw ArgumentException("an MP4 at " + std::to_string(o.bitRate) + " bits a second");
  if (o.threads < 0) throw ArgumentException("an MP4 encoder of " + std::to_string(o.threads) + " threads");
}

}  // namespace

Mp4Writer::Mp4Writer(const std::string& path, const Options& options) : s_(std::make_unique<State>()) {
  CheckOptions(options);
  State& s = *s_;
  s.path = path;
  s.options = options;
  const std::string where = "'" + path + "'";

  AvCheck(NewOutput(path, "mp4", s.format), "setting up the MP4 muxer for " + where);
  const AVCodec* codec = FindH264Encoder();
  if (!codec) throw AvException("this FFmpeg has no H.264 encoder for " + where);
  s.encoder = NewCodecContext(codec);
  AVCodecContext* enc = s.encoder.get();
  enc->width = options.width;
  enc->height = options.height;
  enc->pix_fmt = AV_PIX_FMT_YUV420P;
  enc->time_base = AVRational{1, options.frameRate};
  enc->framerate = AVRational{options.frameRate, 1};
  enc->gop_size = options.frameRate;
  enc->bit_rate = options.bitRate;
  enc->thread_count = options.threads;
  enc->color_range = AVCOL_RANGE_MPEG;
  enc->colorspace = AVCOL_SPC_SMPTE170M;
  enc->color_primaries = AVCOL_PRI_SMPTE170M;
  enc->color_trc = AVCOL_TRC_SMPTE170M;
  enc->flags |= AV_CODEC_FLAG_BITEXACT;
  if (s.format->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  // Fast enough to keep up with a live stage on one or two cores.
  av_opt_set(enc->priv_data, "preset", "veryfast", 0);
  AvCheck(avcodec_open2(enc, codec, nullptr), "opening the H.264 encoder for " + where);

  s.stream = avformat_new_stream(s.format.get(), nullptr);
  if (!s.stream) throw AvException("FFmpeg is out of memory for a stream of " + where);
  AvCheck(avcodec_parameters_from_context(s.stream->codecpar, enc), "describing the video of " + where);
  s.stream->time_base = enc->time_base;
  s.stream->avg_frame_rate = enc->framerate;
  s.format->flags |= AVFMT_FLAG_BITEXACT;

  s.scaler.reset(sws_getContext(options.width, options.height, AV_PIX_FMT_RGBA, options.width, options.height,
                                AV_PIX_FMT_YUV420P, SWS_BILINEAR | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr,
                                nullptr, nullptr));
  if (!s.scaler) throw AvException("cannot convert RGBA pictures for " + where);
  s.frame = NewFrame();
  s.frame->format = enc->pix_fmt;
  s.frame->width = options.width;
  s.frame->height = options.height;
  AvCheck(av_frame_get_buffer(s.frame.get(), 0), "making a picture for " + where);
  s.packet = NewPacket();

  AvCheck(avio_open(&s.format->pb, path.c_str(), AVIO_FLAG_WRITE), "creating " + where);
  if (int rc = avformat_write_header(s.format.get(), nullptr); rc < 0) {
    s.format.reset();
    std::error_code ec;
    std::filesystem::remove(path, ec);
    AvCheck(rc, "writing the MP4 header of " + where);
  }
}

Mp4Writer::~Mp4Writer() {
  try {
    Close();
  } catch (const std::exception&) {
    // Given up on: the file keeps what was written.
  }
}

void Mp4Writer::WriteFrame(const std::uint8_t* rgba, int stride) {
  State& s = *s_;
  if (s.closed) throw InvalidOperationException("the MP4 writer of '" + s.path + "' is closed");
  if (!rgba) throw ArgumentException("no pixels for a frame of '" + s.path + "'");
  const int w = s.options.width, h = s.options.height;
  if (stride == 0) stride = w * 4;
  const std::uint8_t* first = rgba;
  int step = stride;
  if (s.options.bottomRowFirst) {
    first = rgba + static_cast<std::ptrdiff_t>(h - 1) * stride;
    step = -stride;
  }
  AvCheck(av_frame_make_writable(s.frame.get()), "making a picture for '" + s.path + "'");
  const std::uint8_t* src[4] = {first, nullptr, nullptr, nullptr};
  const int srcStride[4] = {step, 0, 0, 0};
  sws_scale(s.scaler.get(), src, srcStride, 0, h, s.frame->data, s.frame->linesize);
  s.frame->pts = s.next++;
  AvCheck(avcodec_send_frame(s.encoder.get(), s.frame.get()), "encoding '" + s.path + "'");
  s.Drain();
}

void Mp4Writer::Close() {
  State& s = *s_;
  if (s.closed) return;
  s.closed = true;
  const std::string where = "'" + s.path + "'";
  AvCheck(avcodec_send_frame(s.encoder.get(), nullptr), "finishing the encoding of " + where);
  s.Drain();
  AvCheck(av_write_trailer(s.format.get()), "writing the MP4 index of " + where);
  AvCheck(avio_closep(&s.format->pb), "closing " + where);
}

int Mp4Writer::framesWritten() const { return static_cast<int>(s_->next); }
const Mp4Writer::Options& Mp4Writer::options() const { return s_->options; }

}  // namespace engine::media
