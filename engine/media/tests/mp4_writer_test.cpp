/*
 * Two-coloured 64 x 48 frames go through Mp4Writer into a temporary folder, and the finished file
 * is read back with FFmpeg's own demuxer and decoder. What comes out is compared on codec, size,
 * frame count, duration and a few pixels. Pixels are compared with a tolerance because the path is
 * lossy, while the repeatability test compares whole files byte for byte. A file has to be closed
 * before it is decoded, so the writers live in inner scopes or are closed explicitly.
 */
#include "engine/media/mp4_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "engine/core/exception.h"
#include "engine/media/av.h"
#include "engine/testing/test_files.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace engine::media {
namespace {

using engine::testing::TempDir;
namespace fs = std::filesystem;

// Both sizes are even, as 4:2:0 needs, and the colour edge at row 24 is even too, so no chroma
// sample covers both halves.
constexpr int kW = 64, kH = 48;

// Frames as the capture hands them over: RGBA, the top half one colour and
// the bottom half another.
std::vector<std::uint8_t> TwoColours(std::array<std::uint8_t, 3> top, std::array<std::uint8_t, 3> bottom) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kW) * kH * 4);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const auto& c = y < kH / 2 ? top : bottom;
      // Rows are packed without padding: x = 2, y = 1 starts at byte (64 + 2) * 4 = 264.
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kW + x) * 4];
      p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
    }
  }
  return rgba;
}

// One encoder thread is set on purpose: with 0 the bytes would depend on the machine, and the test
// that compares two files relies on them being fixed.
Mp4Writer::Options Small(bool bottomRowFirst = false) {
  Mp4Writer::Options o;
  o.width = kW;
  o.height = kH;
  o.frameRate = 30;
  o.bitRate = 500'000;
  o.threads = 1;
  o.bottomRowFirst = bottomRowFirst;
  return o;
}

struct Decoded {
  AVCodecID codec = AV_CODEC_ID_NONE;
  int width = 0, height = 0, frames = 0;
  double seconds = 0, frameRate = 0;
  std::vector<std::uint8_t> first;  // RGBA, top row first
};

// Counts every decoded frame but converts only the first to RGBA, so the pixel checks speak for
// frame 0 alone.
Decoded Decode(const std::string& path) {
  Decoded d;
  InputFormat format;
  AvCheck(OpenInput(path, format), "opening " + path);
  const AVCodec* codec = nullptr;
  const int stream = AvCheck(av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0), "no video");
  AVStream* st = format->streams[stream];
  d.codec = st->codecpar->codec_id;
  // The container's duration is in units of 1 / AV_TIME_BASE seconds: 45 frames at 30 a second
  // give 1,500,000, which is 1.5.
  d.seconds = format->duration / static_cast<double>(AV_TIME_BASE);
  d.frameRate = av_q2d(st->avg_frame_rate);
  CodecContext decoder = NewCodecContext(codec);
  AvCheck(avcodec_parameters_to_context(decoder.get(), st->codecpar), "decoder");
  AvCheck(avcodec_open2(decoder.get(), codec, nullptr), "decoder");
  d.width = decoder->width;
  d.height = decoder->height;
  Packet packet = NewPacket();
  Frame frame = NewFrame();
  // One packet may yield no frame or several, so this drains the decoder until it wants more input
  // or has ended.
  auto receive = [&] {
    while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
      if (d.frames++ == 0) {
        d.first.resize(static_cast<std::size_t>(d.width) * d.height * 4);
        // The size stays the same; only the pixel format changes, from whatever the decoder
        // delivers to RGBA.
        Scaler sws(sws_getContext(d.width, d.height, static_cast<AVPixelFormat>(frame->format), d.width, d.height,
                                  AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr));
        std::uint8_t* dst[4] = {d.first.data(), nullptr, nullptr, nullptr};
        int stride[4] = {d.width * 4, 0, 0, 0};
        sws_scale(sws.get(), frame->data, frame->linesize, 0, d.height, dst, stride);
      }
      av_frame_unref(frame.get());
    }
  };
  while (av_read_frame(format.get(), packet.get()) >= 0) {
    if (packet->stream_index == stream) avcodec_send_packet(decoder.get(), packet.get());
    // Each packet read holds a reference that has to be dropped before the next read, also when it
    // belonged to another stream.
    av_packet_unref(packet.get());
    receive();
  }
  // A null packet tells the decoder that the input has ended. Frames it still holds back come out
  // only then; without this the count could fall short.
  avcodec_send_packet(decoder.get(), nullptr);
  receive();
  return d;
}

// Needs at least one decoded frame, since `first` is empty otherwise. Alpha is left out.
std::array<int, 3> At(const Decoded& d, int x, int y) {
  const std::uint8_t* p = &d.first[(static_cast<std::size_t>(y) * d.width + x) * 4];
  return {p[0], p[1], p[2]};
}

// The tolerance of 12 absorbs the rounding of the YUV conversion and the loss of the encoding.
void ExpectNear(std::array<int, 3> got, std::array<int, 3> want) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 12) << "channel " << i;
}

TEST(Mp4WriterTest, WritesH264ThatDecodesToTheFrames) {
  TempDir dir;
  const std::string path = dir.File("take.mp4");
  const auto frame = TwoColours({255, 140, 0}, {40, 90, 230});
  {
    Mp4Writer video(path, Small());
    for (int i = 0; i < 45; ++i) video.WriteFrame(frame.data());
    EXPECT_EQ(video.framesWritten(), 45);
    video.Close();
    EXPECT_THROW(video.WriteFrame(frame.data()), InvalidOperationException);
  }
  const Decoded d = Decode(path);
  EXPECT_EQ(d.codec, AV_CODEC_ID_H264);
  EXPECT_EQ(d.width, kW);
  EXPECT_EQ(d.height, kH);
  EXPECT_EQ(d.frames, 45);
  EXPECT_NEAR(d.seconds, 1.5, 0.05);
  EXPECT_DOUBLE_EQ(d.frameRate, 30.0);
  // Rows 4 and 44 lie far from the edge at row 24, where compression may mix the two colours.
  ExpectNear(At(d, kW / 2, 4), {255, 140, 0});
  ExpectNear(At(d, kW / 2, kH - 4), {40, 90, 230});
}

// Rows read back from OpenGL come bottom first; a padded stride is skipped.
TEST(Mp4WriterTest, TakesRowsBottomFirstAndWithAStride) {
  TempDir dir;
  const auto frame = TwoColours({255, 0, 0}, {0, 0, 255});
  std::vector<std::uint8_t> padded;
  for (int y = 0; y < kH; ++y) {
    padded.insert(padded.end(), frame.begin() + y * kW * 4, frame.begin() + (y + 1) * kW * 4);
    // Sixteen bytes of 0x55 make each row 272 bytes instead of 256. If the stride were ignored,
    // the rows would drift and the filler would show up as grey pixels.
    padded.insert(padded.end(), 16, 0x55);
  }
  {
    Mp4Writer video(dir.File("flipped.mp4"), Small(true));
    for (int i = 0; i < 3; ++i) video.WriteFrame(padded.data(), kW * 4 + 16);
  }  // closed by the destructor: the file is complete
  const Decoded d = Decode(dir.File("flipped.mp4"));
  EXPECT_EQ(d.frames, 3);
  // The last rows in memory are blue, and bottom-first order makes them the top of the picture.
  ExpectNear(At(d, 3, 4), {0, 0, 255});
  ExpectNear(At(d, kW - 3, kH - 4), {255, 0, 0});
}

TEST(Mp4WriterTest, TheSameFramesGiveTheSameFile) {
  TempDir dir;
  for (const char* name : {"a.mp4", "b.mp4"}) {
    Mp4Writer video(dir.File(name), Small());
    for (int i = 0; i < 10; ++i) {
      // The colours change from frame to frame, so the comparison covers differing frames too. The
      // largest values, 20 * 9 = 180 and 25 * 9 = 225, still fit a byte.
      auto f = TwoColours({static_cast<std::uint8_t>(20 * i), 200, 30}, {9, 9, static_cast<std::uint8_t>(25 * i)});
      video.WriteFrame(f.data());
    }
    video.Close();
  }
  EXPECT_EQ(engine::testing::ReadBytes(dir.File("a.mp4")), engine::testing::ReadBytes(dir.File("b.mp4")));
}

TEST(Mp4WriterTest, RefusesShapesItCannotEncodeAndLeavesNoFile) {
  TempDir dir;
  auto with = [](auto change) {
    Mp4Writer::Options o = Small();
    change(o);
    return o;
  };
  // Each entry breaks one option of an otherwise valid set, so a refusal can only come from that
  // option.
  const Mp4Writer::Options bad[] = {
      with([](auto& o) { o.width = 63; }),     with([](auto& o) { o.height = 0; }),
      with([](auto& o) { o.width = 10000; }),  with([](auto& o) { o.frameRate = 0; }),
      with([](auto& o) { o.bitRate = 0; }),    with([](auto& o) { o.threads = -1; }),
  };
  for (const auto& o : bad) {
    EXPECT_THROW(Mp4Writer(dir.File("bad.mp4"), o), ArgumentException) << o.width << "x" << o.height;
  }
  EXPECT_FALSE(fs::exists(dir.File("bad.mp4")));
  // Here the options are fine and the folder is missing, so the failure is an AvException and not
  // an ArgumentException.
  EXPECT_THROW(Mp4Writer(dir.File("no/folder/x.mp4"), Small()), AvException);
  Mp4Writer video(dir.File("ok.mp4"), Small());
  EXPECT_THROW(video.WriteFrame(nullptr), ArgumentException);
}

}  // namespace
}  // namespace engine::media
