// Writing clips to disk: 16-bit PCM WAV through the engine's WAV writer, MP3
// through libavcodec's libmp3lame encoder and libavformat's MP3 muxer (which
// records the encoder delay and padding, so FFmpeg-based decoders return the
// exact length).
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/media/av.h"
#include "engine/media/wav_file.h"
#include "tools/music_synth/music_synth.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace tools::music {
namespace {

// Checks a clip of interleaved float samples, converts it and stores it, turning bad input and
// failed steps into a MusicSynthError that names the file. The two WAV routes share one conversion
// to 16-bit values and differ in where the bytes end up. The MP3 route feeds the floats to an
// encoder one frame at a time and passes finished packets to the muxer. Its steps depend on their
// order: open the encoder, describe the stream, write the header, send frames, flush, write the
// trailer, close.
void CheckClip(const char* what, const std::string& path, const std::vector<float>& samples, int sampleRate,
               int channels) {
  std::string where = std::string("cannot write ") + what + " file \"" + path + "\": ";
  if (channels < 1 || channels > 2) throw MusicSynthError(where + "channel count must be 1 or 2");
  if (sampleRate <= 0) throw MusicSynthError(where + "sample rate must be positive");
  // A stereo clip of 5 samples would end in half a frame, and the MP3 loop's division by the
  // channel count relies on whole frames. An empty clip passes. The range check above must come
  // first, as zero channels would divide by zero here.
  if (samples.size() % static_cast<std::size_t>(channels) != 0)
    throw MusicSynthError(where + "sample count is not a whole number of frames");
}

// Clamped to [-1, 1] (0 for a value that is no number), then 16-bit.
std::vector<std::int16_t> Pcm16(const std::vector<float>& interleaved) {
  std::vector<std::int16_t> values(interleaved.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    const float v = interleaved[i];
    // Infinities fail isfinite too, so they become silence and are not clamped. Without the test a
    // NaN would turn into a full-scale click, because fmin(1, NaN) returns 1.
    const float c = std::isfinite(v) ? std::fmax(-1.0f, std::fmin(1.0f, v)) : 0.0f;
    // Scaling by 32767 treats both signs alike: 1.0 gives 32767 and -1.0 gives -32767, so the cast
    // cannot overflow.
    values[i] = static_cast<std::int16_t>(std::lrint(c * 32767.0f));
  }
  return values;
}

}  // namespace

// Builds a whole WAV file in memory by appending the samples to the engine's header. The header is
// given the data size in bytes, two per sample, which must match what the loop appends.
std::vector<std::uint8_t> EncodeWav(const std::vector<float>& interleaved, int sampleRate, int channels) {
  CheckClip("WAV", "(in memory)", interleaved, sampleRate, channels);
  const std::vector<std::int16_t> values = Pcm16(interleaved);
  std::vector<std::uint8_t> bytes =
      engine::media::EncodeWavHeader(channels, sampleRate, static_cast<std::uint32_t>(values.size() * 2));
  bytes.reserve(bytes.size() + values.size() * 2);
  for (const std::int16_t v : values) {
    // WAV stores the low byte first, and going through unsigned keeps the sign bit out of the
    // shift. For example, -2 is 0xFFFE and is stored as FE, FF.
    const auto u = static_cast<std::uint16_t>(v);
    bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(u >> 8));
  }
  return bytes;
}

void WriteWav(const std::string& path, const std::vector<float>& interleaved, int sampleRate, int channels) {
  CheckClip("WAV", path, interleaved, sampleRate, channels);
  const std::vector<std::int16_t> values = Pcm16(interleaved);
  // Standard exceptions from the engine are rethrown as MusicSynthError, so callers can catch one
  // type and still see the path.
  try {
    engine::media::WriteWavFile(path, values, channels, sampleRate);
  } catch (const std::exception& e) {
    throw MusicSynthError("cannot write WAV file \"" + path + "\": " + e.what());
  }
}

void WriteMp3(const std::string& path, const std::vector<float>& interleaved, int sampleRate, int channels,
              int bitRate) {
  CheckClip("MP3", path, interleaved, sampleRate, channels);
  const std::string where = "cannot write MP3 file \"" + path + "\": ";
  // FFmpeg reports errors as negative codes, so a positive result such as the sample count from
  // swr_convert passes.
  auto check = [&](int code, const char* step) {
    if (code < 0) throw MusicSynthError(where + step + ": " + engine::media::AvErrorText(code));
  };

  // Any MP3 encoder will do if LAME is absent, which is why formats, rates and frame size are read
  // from the codec further down.
  const AVCodec* codec = avcodec_find_encoder_by_name("libmp3lame");
  if (!codec) codec = avcodec_find_encoder(AV_CODEC_ID_MP3);
  if (!codec) throw MusicSynthError(where + "this FFmpeg has no MP3 encoder");

  engine::media::OutputFormat format;
  check(engine::media::NewOutput(path, "mp3", format), "setting up the MP3 muxer");

  engine::media::CodecContext enc = engine::media::NewCodecContext(codec);
  enc->bit_rate = bitRate;
  enc->sample_rate = sampleRate;
  av_channel_layout_default(&enc->ch_layout, channels);
  // Use the encoder's own sample format (planar float for libmp3lame) and convert to it.
  enc->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
  // The list ends with AV_SAMPLE_FMT_NONE. Planar float wins wherever it is listed; otherwise the
  // first listed format stays.
  for (const AVSampleFormat* f = codec->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f)
    if (*f == AV_SAMPLE_FMT_FLTP) enc->sample_fmt = AV_SAMPLE_FMT_FLTP;
  if (codec->supported_samplerates) {
    bool supported = false;
    for (const int* r = codec->supported_samplerates; *r; ++r) supported |= *r == sampleRate;
    if (!supported) throw MusicSynthError(where + "MP3 cannot store a sample rate of " + std::to_string(sampleRate));
  }
  // Must be set before avcodec_open2, since the encoder decides while opening where its headers
  // go.
  if (format->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  check(avcodec_open2(enc.get(), codec, nullptr), "opening the MP3 encoder");

  AVStream* stream = avformat_new_stream(format.get(), nullptr);
  if (!stream) throw MusicSynthError(where + "out of memory");
  stream->time_base = AVRational{1, sampleRate};
  check(avcodec_parameters_from_context(stream->codecpar, enc.get()), "describing the stream");

  check(avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE), "opening the file");
  check(avformat_write_header(format.get(), nullptr), "writing the header");

  SwrContext* rawSwr = nullptr;
  AVChannelLayout layout{};
  av_channel_layout_default(&layout, channels);
  // Rate and channel count are equal on both sides, so only the sample format changes and the
  // output has as many samples as the input.
  check(swr_alloc_set_opts2(&rawSwr, &enc->ch_layout, enc->sample_fmt, sampleRate, &layout, AV_SAMPLE_FMT_FLT,
                            sampleRate, 0, nullptr),
        "setting up sample conversion");
  engine::media::Resampler swr(rawSwr);
  check(swr_init(swr.get()), "setting up sample conversion");

  engine::media::Frame frame = engine::media::NewFrame();
  engine::media::Packet packet = engine::media::NewPacket();

  // Collects the packets that are ready. EAGAIN (more input wanted) and EOF (flush complete) are
  // normal ends. Draining after each frame leaves no output waiting that could make the next send
  // fail with EAGAIN.
  auto drain = [&]() {
    for (;;) {
      int r = avcodec_receive_packet(enc.get(), packet.get());
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
      check(r, "encoding");
      // Writing the header may have changed the stream's time base, so the value it holds now is
      // used.
      av_packet_rescale_ts(packet.get(), enc->time_base, stream->time_base);
      packet->stream_index = stream->index;
      check(av_interleaved_write_frame(format.get(), packet.get()), "writing audio");
    }
  };

  const int frameSize = enc->frame_size > 0 ? enc->frame_size : 1152;
  const bool smallLast = (codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0;
  const int64_t total = static_cast<int64_t>(interleaved.size() / channels);
  std::vector<float> padded;
  for (int64_t at = 0; at < total; at += frameSize) {
    int count = static_cast<int>(std::min<int64_t>(frameSize, total - at));
    const float* src = interleaved.data() + at * channels;
    int frameSamples = count;
    // At 1152 samples a frame, a clip of 44100 has 38 full frames and 324 samples left over.
    // Encoders without the small-last-frame capability need those filled up to 1152.
    if (count < frameSize && !smallLast) {  // pad the last frame with silence
      padded.assign(static_cast<std::size_t>(frameSize) * channels, 0.0f);
      std::copy(src, src + static_cast<std::ptrdiff_t>(count) * channels, padded.begin());
      src = padded.data();
      frameSamples = frameSize;
    }
    frame->nb_samples = frameSamples;
    frame->format = enc->sample_fmt;
    frame->sample_rate = sampleRate;
    check(av_channel_layout_copy(&frame->ch_layout, &enc->ch_layout), "preparing a frame");
    // The buffer size follows from the sample count, format and layout set above. The unref after
    // sending clears them, so they are set anew for each frame.
    check(av_frame_get_buffer(frame.get(), 0), "preparing a frame");
    const uint8_t* in[] = {reinterpret_cast<const uint8_t*>(src)};
    check(swr_convert(swr.get(), frame->data, frameSamples, in, frameSamples), "converting samples");
    frame->pts = at;
    check(avcodec_send_frame(enc.get(), frame.get()), "encoding");
    av_frame_unref(frame.get());
    drain();
  }
  // A null frame starts the flush. The encoder holds samples back, so without this and the second
  // drain the end of the clip would be lost.
  check(avcodec_send_frame(enc.get(), nullptr), "finishing the encoding");
  drain();
  check(av_write_trailer(format.get()), "writing the trailer");
  // Buffered bytes may reach the disk only here, so a write error can still show up at this point.
  check(avio_closep(&format->pb), "closing the file");
}

}  // namespace tools::music
