// Decoding of sound files through FFmpeg: any container and codec it reads,
// converted to interleaved float with libswresample.
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/exception.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace engine {

namespace {

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

struct FormatCloser {
  void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecFreer {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct SwrFreer {
  void operator()(SwrContext* s) const { swr_free(&s); }
};
struct PacketFreer {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameFreer {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};

}  // namespace

DecodedAudio DecodeAudioFile(const std::string& path, int channels, int frequency) {
  auto fail = [&](const std::string& why) { return Exception("could not read the sound file '" + path + "': " + why); };

  AVFormatContext* rawFormat = nullptr;
  if (int rc = avformat_open_input(&rawFormat, path.c_str(), nullptr, nullptr); rc < 0) throw fail(AvError(rc));
  std::unique_ptr<AVFormatContext, FormatCloser> format(rawFormat);
  if (int rc = avformat_find_stream_info(format.get(), nullptr); rc < 0) throw fail(AvError(rc));
  const AVCodec* codec = nullptr;
  int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (stream < 0 || !codec) throw fail("it holds no sound that can be decoded");

  std::unique_ptr<AVCodecContext, CodecFreer> decoder(avcodec_alloc_context3(codec));
  if (!decoder) throw fail("out of memory");
  if (int rc = avcodec_parameters_to_context(decoder.get(), format->streams[stream]->codecpar); rc < 0) {
    throw fail(AvError(rc));
  }
  if (int rc = avcodec_open2(decoder.get(), codec, nullptr); rc < 0) throw fail(AvError(rc));

  int inChannels = decoder->ch_layout.nb_channels;
  int inRate = decoder->sample_rate;
  if (inChannels < 1 || inRate < 1) throw fail("the sound has no channels or no sample rate");
  if (decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
    av_channel_layout_uninit(&decoder->ch_layout);
    av_channel_layout_default(&decoder->ch_layout, inChannels);
  }

  DecodedAudio out;
  out.channels = channels > 0 ? channels : std::min(inChannels, 8);
  out.frequency = frequency > 0 ? frequency : inRate;

  AVChannelLayout outLayout;
  av_channel_layout_default(&outLayout, out.channels);
  SwrContext* rawSwr = nullptr;
  int rc = swr_alloc_set_opts2(&rawSwr, &outLayout, AV_SAMPLE_FMT_FLT, out.frequency, &decoder->ch_layout,
                               decoder->sample_fmt, inRate, 0, nullptr);
  av_channel_layout_uninit(&outLayout);
  std::unique_ptr<SwrContext, SwrFreer> swr(rawSwr);
  if (rc < 0 || !swr) throw fail("cannot convert its samples: " + AvError(rc));
  if (rc = swr_init(swr.get()); rc < 0) throw fail("cannot convert its samples: " + AvError(rc));

  std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
  std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
  if (!packet || !frame) throw fail("out of memory");

  auto convert = [&](const uint8_t** in, int inCount) {
    int room = swr_get_out_samples(swr.get(), inCount);
    if (room <= 0) return;
    std::size_t at = out.samples.size();
    out.samples.resize(at + static_cast<std::size_t>(room) * out.channels);
    uint8_t* dst = reinterpret_cast<uint8_t*>(out.samples.data() + at);
    int made = swr_convert(swr.get(), &dst, room, in, inCount);
    if (made < 0) throw fail("cannot convert its samples: " + AvError(made));
    out.samples.resize(at + static_cast<std::size_t>(made) * out.channels);
  };
  auto drain = [&]() {
    for (;;) {
      int r = avcodec_receive_frame(decoder.get(), frame.get());
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
      if (r < 0) throw fail(AvError(r));
      convert(const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
      av_frame_unref(frame.get());
    }
  };

  while ((rc = av_read_frame(format.get(), packet.get())) >= 0) {
    if (packet->stream_index == stream) {
      int sent = avcodec_send_packet(decoder.get(), packet.get());
      av_packet_unref(packet.get());
      // A damaged packet loses its few samples, not the whole sound.
      if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA) throw fail(AvError(sent));
      drain();
    } else {
      av_packet_unref(packet.get());
    }
  }
  if (rc != AVERROR_EOF) throw fail(AvError(rc));
  avcodec_send_packet(decoder.get(), nullptr);
  drain();
  convert(nullptr, 0);
  out.samples.shrink_to_fit();
  return out;
}

}  // namespace engine
