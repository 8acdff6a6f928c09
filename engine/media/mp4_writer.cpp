/*
 * Writes an MP4 file whose video is either encoded to H.264 from RGBA pictures or copied packet by
 * packet from another stream, with an optional AAC sound track. Each constructor sets up the
 * streams first and opens the file last, because the header fixes the set of streams. Pictures
 * pass through Convert and Encode, sound gathers in a buffer until a whole AAC frame is there, and
 * Drain moves finished packets from either encoder into the muxer. An empty video encoder marks
 * the copying mode, and the methods check it to refuse calls of the other mode. Close flushes the
 * encoders and writes the index, after which further writing throws.
 */
#include "engine/media/mp4_writer.h"

#include <filesystem>
#include <vector>

#include "engine/core/exception.h"
#include "engine/media/av.h"
#include "engine/media/write_faults.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace engine::media {

struct Mp4Writer::State {
  std::string path;
  Options options;
  OutputFormat format;
  CodecContext encoder;  // none when copying
  AVStream* stream = nullptr;
  AVRational sourceTimeBase{1, 1};  // of the packets handed to WriteVideoPacket
  Scaler scaler;
  Frame frame;
  Packet packet;
  // Time stamp of the next picture, counted in units of 1/frameRate: at 25 frames a second,
  // picture 50 is shown at 2 seconds.
  std::int64_t next = 0;
  bool closed = false;

  // The sound track, when there is one.
  CodecContext audioEncoder;
  AVStream* audioStream = nullptr;
  Frame audioFrame;
  std::vector<float> pending;  // interleaved values not yet in a whole AAC frame
  std::int64_t audioIn = 0;    // sample frames handed in
  std::int64_t audioOut = 0;   // sample frames encoded

  // Writes every packet `codec` has ready to `to`.
  void Drain(AVCodecContext* codec, AVStream* to) {
    // One send can yield no packet or several, so this loops until the encoder wants more input
    // (EAGAIN) or, after a flush, has nothing left (EOF). Both are normal ends; other negative
    // codes throw.
    for (;;) {
      int rc = avcodec_receive_packet(codec, packet.get());
      if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return;
      AvCheck(rc, "encoding '" + path + "'");
      // The encoder counts in its own time base, while the muxer may have changed the stream's
      // when it wrote the header. With 1/30 and 1/15360, time stamp 1 becomes 512.
      av_packet_rescale_ts(packet.get(), codec->time_base, to->time_base);
      packet->stream_index = to->index;
      // Takes the same path as a full disk: an AvException carrying the text for ENOSPC.
      if (WriteFaults::ShouldFail(path)) AvCheck(AVERROR(ENOSPC), "writing '" + path + "'");
      // The muxer takes over the packet's data and leaves the packet blank, so the same one serves
      // the next round. It may hold packets back to order video and sound by time.
      AvCheck(av_interleaved_write_frame(format.get(), packet.get()), "writing '" + path + "'");
    }
  }
  void Drain() { Drain(encoder.get(), stream); }

  // Encodes `count` sample frames from the front of `pending`.
  void EncodeAudio(int count) {
    // `count` must not exceed the encoder's frame_size, since audioFrame's buffer was allocated
    // for that many samples, and `pending` must hold count * channels values.
    AVCodecContext* enc = audioEncoder.get();
    const int channels = enc->ch_layout.nb_channels;
    // The encoder may still refer to the buffer from the previous call; writing into it directly
    // would change sound already handed over.
    AvCheck(av_frame_make_writable(audioFrame.get()), "making a sound frame for '" + path + "'");
    audioFrame->nb_samples = count;
    for (int c = 0; c < channels; ++c) {
      float* plane = reinterpret_cast<float*>(audioFrame->data[c]);
      // Splits interleaved values into one plane per channel, as the planar float format needs. In
      // stereo, sample 3 of channel 1 comes from pending[3 * 2 + 1], index 7.
      for (int i = 0; i < count; ++i) plane[i] = pending[static_cast<std::size_t>(i) * channels + c];
    }
    // The audio time base is 1/sample rate, so the count of samples already encoded is the time
    // stamp: at 48000 Hz, 48000 means one second.
    audioFrame->pts = audioOut;
    audioOut += count;
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(count) * channels);
    AvCheck(avcodec_send_frame(enc, audioFrame.get()), "encoding the sound of '" + path + "'");
    Drain(enc, audioStream);
  }
};

namespace {

// Prefers libx264 and falls back to whichever H.264 encoder FFmpeg has registered. The result of
// setting "preset" is not checked, so an encoder without that option can still be opened.
const AVCodec* FindH264Encoder() {
  if (const AVCodec* x264 = avcodec_find_encoder_by_name("libx264")) return x264;
  return avcodec_find_encoder(AV_CODEC_ID_H264);
}

void CheckOptions(const Mp4Writer::Options& o) {
  // YUV 4:2:0 stores colour at half the width and height, hence the even sizes: 1280 passes, 1279
  // does not.
  auto size = [](int v) { return v >= 2 && v <= 8192 && v % 2 == 0; };
  if (!size(o.width) || !size(o.height)) {
    throw ArgumentException("an MP4 of " + std::to_string(o.width) + " x " + std::to_string(o.height) +
                            " pixels (sizes are even, 2 to 8192)");
  }
  if (o.frameRate < 1 || o.frameRate > 240) {
    throw ArgumentException("an MP4 at " + std::to_string(o.frameRate) + " frames a second");
  }
  if (o.bitRate < 1) throw ArgumentException("an MP4 at " + std::to_string(o.bitRate) + " bits a second");
  // Zero is allowed and leaves the number of threads to FFmpeg.
  if (o.threads < 0) throw ArgumentException("an MP4 encoder of " + std::to_string(o.threads) + " threads");
}

}  // namespace

namespace {

// Opens the AAC encoder, adds its stream to `format` and allocates the frame that EncodeAudio
// refills. It must run before OpenFile, as a stream cannot join once the header is written. The
// results go into the caller's references, so whatever was made before a throw is still freed by
// its holder.
void AddAudioTrack(Mp4Writer::Options const& options, OutputFormat& format, CodecContext& encoder, AVStream*& stream,
                   Frame& frame, const std::string& where) {
  if (options.audioChannels < 1 || options.audioChannels > 2) {
    throw ArgumentException("a sound track of " + std::to_string(options.audioChannels) + " channels for " + where);
  }
  if (options.audioSampleRate < 8000 || options.audioSampleRate > 96000 || options.audioBitRate < 8000) {
    throw ArgumentException("a sound track at " + std::to_string(options.audioSampleRate) + " Hz, " +
                            std::to_string(options.audioBitRate) + " bits a second for " + where);
  }
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
  if (!codec) throw AvException("this FFmpeg has no AAC encoder for " + where);
  encoder = NewCodecContext(codec);
  AVCodecContext* enc = encoder.get();
  enc->sample_fmt = AV_SAMPLE_FMT_FLTP;
  enc->sample_rate = options.audioSampleRate;
  av_channel_layout_default(&enc->ch_layout, options.audioChannels);
  enc->bit_rate = options.audioBitRate;
  enc->profile = FF_PROFILE_AAC_LOW;
  enc->time_base = AVRational{1, options.audioSampleRate};
  enc->flags |= AV_CODEC_FLAG_BITEXACT;
  // Has the encoder put its setup data in extradata, where MP4 needs it, rather than in the
  // packets. It must be set before avcodec_open2, and the stream's parameters are copied
  // afterwards so that they include it.
  if (format->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AvCheck(avcodec_open2(enc, codec, nullptr), "opening the AAC encoder for " + where);

  stream = avformat_new_stream(format.get(), nullptr);
  if (!stream) throw AvException("FFmpeg is out of memory for a stream of " + where);
  AvCheck(avcodec_parameters_from_context(stream->codecpar, enc), "describing the sound of " + where);
  stream->time_base = enc->time_base;

  frame = NewFrame();
  frame->format = enc->sample_fmt;
  frame->sample_rate = enc->sample_rate;
  // frame_size is known only once the encoder is open; it sets the size of the buffer allocated
  // below.
  frame->nb_samples = enc->frame_size;
  AvCheck(av_channel_layout_copy(&frame->ch_layout, &enc->ch_layout), "making a sound frame for " + where);
  AvCheck(av_frame_get_buffer(frame.get(), 0), "making a sound frame for " + where);
}

// Creates the file and writes its header; on failure nothing is left.
void OpenFile(OutputFormat& format, const std::string& path, bool fastStart, const std::string& where) {
  AvCheck(avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE), "creating " + where);
  AVDictionary* muxerOptions = nullptr;
  // Makes the muxer move the index to the front of the file when the trailer is written, so
  // playback can start before the whole file has arrived.
  if (fastStart) av_dict_set(&muxerOptions, "movflags", "+faststart", 0);
  int rc = avformat_write_header(format.get(), &muxerOptions);
  // avformat_write_header leaves the options it did not use in the dictionary, so it is freed on
  // success and failure alike.
  av_dict_free(&muxerOptions);
  if (rc < 0) {
    // Resetting the holder closes the file, which has to come before the removal because some
    // systems refuse to delete an open file. `rc` was saved earlier, and the removal's own error
    // is dropped so that the header's error is the one reported.
    format.reset();
    std::error_code ec;
    std::filesystem::remove(path, ec);
    AvCheck(rc, "writing the MP4 header of " + where);
  }
}

}  // namespace

// Sets up the encoding mode. The options are checked before anything is made, and the file is
// created last, so an earlier failure leaves nothing on disk. If this throws, the destructor does
// not run; the holders in State free what exists.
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
  // A key frame comes at least once a second, which bounds how far a player must decode when
  // seeking.
  enc->gop_size = options.frameRate;
  enc->bit_rate = options.bitRate;
  enc->thread_count = options.threads;
  // These tags describe what the scaler produces: swscale converts RGB with BT.601 coefficients to
  // limited range by default. Changing one without the other shifts the colours in players.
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
  if (options.audioSampleRate > 0)
    AddAudioTrack(options, s.format, s.audioEncoder, s.audioStream, s.audioFrame, where);

  s.scaler.reset(sws_getContext(options.width, options.height, AV_PIX_FMT_RGBA, options.width, options.height,
                                AV_PIX_FMT_YUV420P, SWS_BILINEAR | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr,
                                nullptr, nullptr));
  if (!s.scaler) throw AvException("cannot convert RGBA pictures for " + where);
  s.frame = NewPicture();
  s.packet = NewPacket();

  OpenFile(s.format, path, options.fastStart, where);
}

// Sets up the copying mode: encoder, scaler and frame stay empty. The picture options are not
// checked, since size and codec come from `source`, which is read only during this call.
Mp4Writer::Mp4Writer(const std::string& path, const Options& options, const AVStream& source)
    : s_(std::make_unique<State>()) {
  State& s = *s_;
  s.path = path;
  s.options = options;
  const std::string where = "'" + path + "'";
  if (source.codecpar->codec_type != AVMEDIA_TYPE_VIDEO) {
    throw ArgumentException("copying a stream that is not video into " + where);
  }

  AvCheck(NewOutput(path, "mp4", s.format), "setting up the MP4 muxer for " + where);
  s.stream = avformat_new_stream(s.format.get(), nullptr);
  if (!s.stream) throw AvException("FFmpeg is out of memory for a stream of " + where);
  AvCheck(avcodec_parameters_copy(s.stream->codecpar, source.codecpar), "describing the video of " + where);
  // The tag belongs to the source's container and may be invalid in MP4; zero lets the muxer
  // choose its own.
  s.stream->codecpar->codec_tag = 0;
  s.stream->time_base = source.time_base;
  s.stream->avg_frame_rate = source.avg_frame_rate;
  // Kept apart from the stream's time base, which the muxer may change while writing the header.
  s.sourceTimeBase = source.time_base;
  s.format->flags |= AVFMT_FLAG_BITEXACT;
  if (options.audioSampleRate > 0)
    AddAudioTrack(options, s.format, s.audioEncoder, s.audioStream, s.audioFrame, where);
  s.packet = NewPacket();

  OpenFile(s.format, path, options.fastStart, where);
}

// Finishes the file if the caller has not. Errors are swallowed here because a destructor must not
// throw, so a caller that needs to know about them calls Close itself.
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
  Convert(rgba, stride, *s.frame);
  Encode(*s.frame);
}

// Allocates a picture in the encoder's pixel format and size, to be filled by Convert and handed
// to Encode. WriteFrame reuses a single one of these.
Frame Mp4Writer::NewPicture() const {
  const State& s = *s_;
  if (!s.encoder) throw InvalidOperationException("the MP4 writer of '" + s.path + "' copies its video");
  Frame picture = NewFrame();
  picture->format = s.encoder->pix_fmt;
  picture->width = s.options.width;
  picture->height = s.options.height;
  AvCheck(av_frame_get_buffer(picture.get(), 0), "making a picture for '" + s.path + "'");
  return picture;
}

// Fills `picture` without sending it to the encoder. All conversions share one scaler, so they
// must not overlap.
void Mp4Writer::Convert(const std::uint8_t* rgba, int stride, AVFrame& picture) {
  State& s = *s_;
  if (!s.scaler) throw InvalidOperationException("the MP4 writer of '" + s.path + "' copies its video");
  if (!rgba) throw ArgumentException("no pixels for a frame of '" + s.path + "'");
  const int w = s.options.width, h = s.options.height;
  // A stride of zero means tightly packed rows, at four bytes a pixel.
  if (stride == 0) stride = w * 4;
  const std::uint8_t* first = rgba;
  int step = stride;
  // Flips the picture by starting at the last row in memory and stepping backwards. With 3 rows
  // and a stride of 16, rows are read at offsets 32, 16 and 0.
  if (s.options.bottomRowFirst) {
    first = rgba + static_cast<std::ptrdiff_t>(h - 1) * stride;
    step = -stride;
  }
  // The encoder may still hold the picture's last pixels: then they are
  // copied away first.
  AvCheck(av_frame_make_writable(&picture), "making a picture for '" + s.path + "'");
  const std::uint8_t* src[4] = {first, nullptr, nullptr, nullptr};
  const int srcStride[4] = {step, 0, 0, 0};
  sws_scale(s.scaler.get(), src, srcStride, 0, h, picture.data, picture.linesize);
}

void Mp4Writer::Encode(AVFrame& picture) {
  State& s = *s_;
  if (s.closed) throw InvalidOperationException("the MP4 writer of '" + s.path + "' is closed");
  if (!s.encoder) throw InvalidOperationException("the MP4 writer of '" + s.path + "' copies its video");
  // Pictures are numbered in the order of the Encode calls, whatever order they were converted in,
  // and are spaced evenly at the frame rate.
  picture.pts = s.next++;
  AvCheck(avcodec_send_frame(s.encoder.get(), &picture), "encoding '" + s.path + "'");
  s.Drain();
}

void Mp4Writer::WriteVideoPacket(const AVPacket& packet) {
  State& s = *s_;
  if (s.closed) throw InvalidOperationException("the MP4 writer of '" + s.path + "' is closed");
  if (s.encoder) throw InvalidOperationException("the MP4 writer of '" + s.path + "' encodes its video");
  // Takes a reference of its own, so the time stamps and stream index can be changed without
  // touching the caller's packet.
  AvCheck(av_packet_ref(s.packet.get(), &packet), "copying a packet into '" + s.path + "'");
  av_packet_rescale_ts(s.packet.get(), s.sourceTimeBase, s.stream->time_base);
  s.packet->stream_index = s.stream->index;
  // The byte position referred to the source file; -1 marks it as unknown.
  s.packet->pos = -1;
  int rc = av_interleaved_write_frame(s.format.get(), s.packet.get());
  // Comes before the check so that the packet is empty for the next call even when writing failed.
  av_packet_unref(s.packet.get());
  AvCheck(rc, "writing '" + s.path + "'");
}

void Mp4Writer::WriteAudio(const float* interleaved, std::size_t frames) {
  State& s = *s_;
  if (s.closed) throw InvalidOperationException("the MP4 writer of '" + s.path + "' is closed");
  if (!s.audioEncoder) throw InvalidOperationException("the MP4 of '" + s.path + "' has no sound track");
  const int channels = s.audioEncoder->ch_layout.nb_channels;
  // `frames` counts samples per channel. 1500 stereo frames are 3000 values; with a frame size of
  // 1024, one encode takes 2048 of them and 952 values, or 476 frames, wait in `pending`.
  const std::size_t values = frames * static_cast<std::size_t>(channels);
  s.pending.reserve(s.pending.size() + values);
  for (std::size_t i = 0; i < values; ++i) {
    float v = interleaved[i];
    // Limits values to -1 to 1 and turns NaN, the one value unequal to itself, into silence.
    s.pending.push_back(v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : (v == v ? v : 0.0f)));
  }
  s.audioIn += static_cast<std::int64_t>(frames);
  const int frameSize = s.audioEncoder->frame_size;
  while (s.pending.size() >= static_cast<std::size_t>(frameSize) * channels) s.EncodeAudio(frameSize);
}

// Ends the file in a fixed order: video encoder, sound encoder, index, then the file itself. The
// index covers the packets written so far, so both encoders must be empty first. A second call
// does nothing.
void Mp4Writer::Close() {
  State& s = *s_;
  if (s.closed) return;
  // Set before the work, so that after a failure neither another call nor the destructor runs the
  // steps again.
  s.closed = true;
  const std::string where = "'" + s.path + "'";
  if (s.encoder) {
    // A null frame tells the encoder that no more input comes; Drain then collects the pictures it
    // was still holding, until EOF.
    AvCheck(avcodec_send_frame(s.encoder.get(), nullptr), "finishing the encoding of " + where);
    s.Drain();
  }
  if (s.audioEncoder) {
    const int channels = s.audioEncoder->ch_layout.nb_channels;
    const int rest = static_cast<int>(s.pending.size() / static_cast<std::size_t>(channels));
    if (rest > 0) {
      // The encoder takes a short last frame; the track ends with the sound.
      s.EncodeAudio(rest);
    }
    AvCheck(avcodec_send_frame(s.audioEncoder.get(), nullptr), "finishing the sound of " + where);
    s.Drain(s.audioEncoder.get(), s.audioStream);
  }
  AvCheck(av_write_trailer(s.format.get()), "writing the MP4 index of " + where);
  // Buffered bytes may reach the disk only here, so the result is checked too. It also sets pb to
  // null, which keeps OutputFormatCloser from closing the file again.
  AvCheck(avio_closep(&s.format->pb), "closing " + where);
}

// Counts the pictures numbered by Encode, including those still inside the encoder; copied packets
// do not change it.
int Mp4Writer::framesWritten() const { return static_cast<int>(s_->next); }
// Counts the sample frames handed to WriteAudio, including those still waiting in `pending`.
std::int64_t Mp4Writer::audioFramesWritten() const { return s_->audioIn; }
const Mp4Writer::Options& Mp4Writer::options() const { return s_->options; }

}  // namespace engine::media
