#include "platform/video/testing/test_video.h"

#include <cstring>
#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace platform::video::testing {

namespace {
void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("writing the test video: ") + what);
}
}  // namespace

void WriteTestVideo(const std::string& path, double seconds, int width, int height,
                    const std::function<YuvColour(int frame, int count)>& colourOf) {
  AVFormatContext* out = nullptr;
  Check(avformat_alloc_output_context2(&out, nullptr, "mp4", path.c_str()) >= 0, "no mp4 muxer");
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  Check(codec != nullptr, "no MPEG-4 encoder");
  AVStream* st = avformat_new_stream(out, nullptr);
  AVCodecContext* enc = avcodec_alloc_context3(codec);
  enc->width = width;
  enc->height = height;
  enc->pix_fmt = AV_PIX_FMT_YUV420P;
  enc->time_base = AVRational{1, 30};
  enc->framerate = AVRational{30, 1};
  enc->gop_size = 10;
  enc->bit_rate = 400000;
  if (out->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  Check(avcodec_open2(enc, codec, nullptr) >= 0, "the encoder did not open");
  avcodec_parameters_from_context(st->codecpar, enc);
  st->time_base = enc->time_base;
  st->avg_frame_rate = enc->framerate;
  Check(avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0, "the file did not open");
  Check(avformat_write_header(out, nullptr) >= 0, "the header was refused");
  AVFrame* frame = av_frame_alloc();
  frame->format = enc->pix_fmt;
  frame->width = width;
  frame->height = height;
  av_frame_get_buffer(frame, 0);
  AVPacket* pkt = av_packet_alloc();
  auto drain = [&] {
    while (avcodec_receive_packet(enc, pkt) == 0) {
      av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
      pkt->stream_index = st->index;
      av_interleaved_write_frame(out, pkt);
    }
  };
  const int count = static_cast<int>(seconds * 30);
  for (int i = 0; i < count; ++i) {
    av_frame_make_writable(frame);
    const YuvColour c = colourOf(i, count);
    for (int row = 0; row < height; ++row) std::memset(frame->data[0] + row * frame->linesize[0], c.y, width);
    for (int row = 0; row < height / 2; ++row) {
      std::memset(frame->data[1] + row * frame->linesize[1], c.u, width / 2);
      std::memset(frame->data[2] + row * frame->linesize[2], c.v, width / 2);
    }
    frame->pts = i;
    avcodec_send_frame(enc, frame);
    drain();
  }
  avcodec_send_frame(enc, nullptr);
  drain();
  av_write_trailer(out);
  avio_closep(&out->pb);
  av_packet_free(&pkt);
  av_frame_free(&frame);
  avcodec_free_context(&enc);
  avformat_free_context(out);
}

}  // namespace platform::video::testing
