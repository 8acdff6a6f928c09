/*
 * Joins clips in stages: JoinClips opens every clip and reads its video packets into memory,
 * compares the clips with the first, and then has CopyClips or EncodeClips write picture and sound
 * segment by segment. AsyncVideoJoiner runs that on its worker thread and turns the outcome into
 * atomics and an error text that the caller polls. Cancelling travels through the progress
 * callback: a false return becomes a JoinStopped exception, which unwinds through the same cleanup
 * as any other failure.
 */
#include "platform/joiner/video_joiner.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>

#include "engine/audio/audio_clip.h"
#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "engine/media/av.h"
#include "engine/media/mp4_writer.h"
#include "engine/tasks/worker_jobs.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace platform::joiner {

namespace {

namespace fs = std::filesystem;
using engine::media::AvCheck;
using engine::media::AvErrorText;

// One clip's video, read whole: its packets in decode order.
struct Clip {
  engine::media::InputFormat format;
  // Borrowed from `format`: it dangles once `format` is reset, which both writing paths do after
  // the clip's segment.
  AVStream* stream = nullptr;
  std::vector<engine::media::Packet> packets;
  std::int64_t firstPts = 0;  // in the stream's time base
  double seconds = 0;         // from the first frame shown to the end of the last
};

void OpenClip(const std::string& path, Clip& clip) {
  if (int rc = engine::media::OpenInput(path, clip.format); rc < 0) {
    throw engine::IOException("cannot open the clip '" + path + "': " + AvErrorText(rc));
  }
  int index = av_find_best_stream(clip.format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (index < 0) throw engine::IOException("the clip '" + path + "' holds no video");
  clip.stream = clip.format->streams[index];
}

// The average rate is preferred when it is known. The fallback can itself be unset, so callers
// must not divide by the result unchecked.
AVRational FrameRateOf(const AVStream& s) {
  if (s.avg_frame_rate.num > 0 && s.avg_frame_rate.den > 0) return s.avg_frame_rate;
  return s.r_frame_rate;
}

// What keeps `b` from being copied into one stream after `a` (empty when
// they match in everything a decoder is set up from).
std::string Difference(const Clip& a, const Clip& b) {
  const AVCodecParameters& p = *a.stream->codecpar;
  const AVCodecParameters& q = *b.stream->codecpar;
  if (p.codec_id != q.codec_id) return "codec";
  if (p.width != q.width || p.height != q.height) return "size";
  if (p.format != q.format) return "pixel format";
  // Compares the values, not the fields: 30/1 and 60/2 count as equal.
  if (av_cmp_q(FrameRateOf(*a.stream), FrameRateOf(*b.stream)) != 0) return "frame rate";
  // The sizes are compared first, so memcmp stays within both headers, and two absent headers
  // match without a pointer being read.
  if (p.extradata_size != q.extradata_size ||
      (p.extradata_size > 0 && std::memcmp(p.extradata, q.extradata, static_cast<std::size_t>(p.extradata_size)) != 0)) {
    return "codec header";
  }
  return {};
}

// Reads every packet of the clip's video stream; sets its start and length.
void ReadPackets(const std::string& path, Clip& clip) {
  engine::media::Packet packet = engine::media::NewPacket();
  const AVRational tb = clip.stream->time_base;
  const AVRational rate = FrameRateOf(*clip.stream);
  // Length of one frame in stream ticks, for packets that carry no duration: at 30 fps and a time
  // base of 1/15360 it is 512. The floor of 1 keeps a coarse time base from rounding it to
  // nothing.
  const std::int64_t frameTicks =
      rate.num > 0 ? std::max<std::int64_t>(1, av_rescale_q(1, av_inv_q(rate), tb)) : 1;
  // Packets arrive in decode order, which need not be display order, so start and end are the
  // extremes over all packets rather than the times of the first and last one.
  std::int64_t first = std::numeric_limits<std::int64_t>::max();
  std::int64_t end = std::numeric_limits<std::int64_t>::min();
  for (;;) {
    int rc = av_read_frame(clip.format.get(), packet.get());
    if (rc == AVERROR_EOF) break;
    AvCheck(rc, "reading the clip '" + path + "'");
    if (packet->stream_index != clip.stream->index) {
      // The packet object is reused for the next read, so the data of a skipped one is released
      // first.
      av_packet_unref(packet.get());
      continue;
    }
    // A missing time is borrowed from the other one; only a packet with neither is refused. Later
    // steps do arithmetic on both without checking again.
    if (packet->pts == AV_NOPTS_VALUE) packet->pts = packet->dts;
    if (packet->dts == AV_NOPTS_VALUE) packet->dts = packet->pts;
    if (packet->pts == AV_NOPTS_VALUE) {
      throw engine::IOException("the clip '" + path + "' has video without times");
    }
    if (packet->duration <= 0) packet->duration = frameTicks;
    first = std::min(first, packet->pts);
    end = std::max(end, packet->pts + packet->duration);
    engine::media::Packet kept(av_packet_alloc());
    if (!kept) throw engine::media::AvException("FFmpeg is out of memory for a packet");
    // Moves the data into the kept packet and leaves `packet` blank for the next read.
    av_packet_move_ref(kept.get(), packet.get());
    clip.packets.push_back(std::move(kept));
  }
  if (clip.packets.empty()) throw engine::IOException("the clip '" + path + "' has no video frames");
  clip.firstPts = first;
  // For example, first 512 and end 15872 at 1/15360 give 15360 ticks, or 1 second.
  clip.seconds = static_cast<double>(end - first) * av_q2d(tb);
}

// A sound file as interleaved floats of `channels` (1 or 2) at `rate`.
std::vector<float> ReadSound(const std::string& path, int channels, int rate, const char* what) {
  try {
    // Asks for the file's own channel count first (0), so that a mono file can be widened here
    // instead of by the decoder. Other mismatches, such as stereo to mono, are decoded a second
    // time below.
    engine::DecodedAudio own = engine::DecodeAudioFile(path, 0, rate);
    // The explicit move matters: returning a member of a local would otherwise copy all the
    // samples.
    if (own.channels == channels) return std::move(own.samples);
    if (own.channels == 1 && channels == 2) {
      // A mono voice sounds from both sides at its own level.
      std::vector<float> out(own.samples.size() * 2);
      // Mono 0.2, -0.4 becomes 0.2, 0.2, -0.4, -0.4.
      for (std::size_t i = 0; i < own.samples.size(); ++i) out[2 * i] = out[2 * i + 1] = own.samples[i];
      return out;
    }
    return engine::DecodeAudioFile(path, channels, rate).samples;
  } catch (const std::exception& e) {
    // Wrapped so that the message tells which of the clip's sounds failed, and from which path.
    throw engine::IOException(std::string("cannot read the ") + what + " '" + path + "': " + e.what());
  }
}

// The segment's sound: `frames` sample frames of the voice (padded or cut)
// plus the music (looped and cut); WriteAudio clamps the sum.
std::vector<float> MixSegment(const std::vector<float>& voice, const std::vector<float>& music, std::int64_t frames,
                              int channels) {
  const std::size_t values = static_cast<std::size_t>(frames) * channels;
  std::vector<float> out(values, 0.0f);
  // Values beyond the voice keep the 0 they were created with, which is the padding; a longer
  // voice stops at `values`.
  std::copy_n(voice.begin(), std::min(values, voice.size()), out.begin());
  if (!music.empty()) {
    // Only whole sample frames are looped, or left and right would swap at each wrap: 7 stereo
    // values loop over the first 6. Music shorter than one sample frame gives a loop of 0 and adds
    // nothing.
    const std::size_t loop = music.size() - music.size() % channels;
    for (std::size_t i = 0, m = 0; i < values && loop > 0; ++i, m = (m + 1 == loop ? 0 : m + 1)) out[i] += music[m];
  }
  return out;
}

// Turns seconds handled into the callback's 0 to 1 and its refusal into an exception, so the
// writing loops need no stop checks. It keeps a reference to the callback, which must outlive it.
class Progress {
 public:
  // The tiny floor avoids dividing by zero for a total of no length.
  Progress(const std::function<bool(float)>& keepGoing, double totalSeconds)
      : keepGoing_(keepGoing), total_(std::max(totalSeconds, 1e-6)) {}
  // `done` seconds of video handled in all.
  void At(double done) {
    if (keepGoing_ && !keepGoing_(static_cast<float>(std::clamp(done / total_, 0.0, 1.0)))) throw JoinStopped();
  }

 private:
  const std::function<bool(float)>& keepGoing_;
  double total_;
};

// The output's sound track and index, as both paths write them.
engine::media::Mp4Writer::Options OutputOptions(const JoinSettings& settings) {
  engine::media::Mp4Writer::Options options;
  options.audioSampleRate = settings.sampleRate;
  options.audioChannels = settings.channels;
  options.audioBitRate = settings.audioBitRate;
  options.fastStart = true;
  return options;
}

// A clip's voice and music, and the seconds of its voice.
struct ClipSound {
  std::vector<float> voice, music;
  double voiceSeconds = 0;
};
ClipSound ReadClipSound(const JoinInput& in, const JoinSettings& settings) {
  ClipSound s;
  if (!in.micPath.empty()) s.voice = ReadSound(in.micPath, settings.channels, settings.sampleRate, "voice");
  if (!in.musicPath.empty()) s.music = ReadSound(in.musicPath, settings.channels, settings.sampleRate, "music");
  // The inner division is in whole sample frames: 88200 stereo values at 44100 Hz are 44100
  // frames, or 1 second. Without a voice this is 0, so the video alone sets the segment's length;
  // music never lengthens it.
  s.voiceSeconds = static_cast<double>(s.voice.size() / settings.channels) / settings.sampleRate;
  return s;
}

// Copy path: the packets go over as they are, shifted to their segment.
void CopyClips(std::vector<Clip>& clips, const std::vector<JoinInput>& inputs, const std::string& out,
               const JoinSettings& settings, JoinResult& result, Progress& progress) {
  // The first clip's stream describes the whole video track. That holds because this path runs
  // only when Difference found no mismatch with the other clips.
  engine::media::Mp4Writer writer(out, OutputOptions(settings), *clips.front().stream);
  // Held by value, because the first clip's stream is gone after the first segment.
  const AVRational outTb = clips.front().stream->time_base;
  const AVRational sampleTb{1, settings.sampleRate};

  std::int64_t offset = 0;                                  // segment start, in outTb
  std::int64_t lastDts = std::numeric_limits<std::int64_t>::min();
  std::int64_t samplesWritten = 0;
  double handled = 0;
  engine::media::Packet shifted = engine::media::NewPacket();
  for (std::size_t i = 0; i < clips.size(); ++i) {
    Clip& clip = clips[i];
    ClipSound in = ReadClipSound(inputs[i], settings);
    const double seconds = std::max(clip.seconds, in.voiceSeconds);
    // For example, a 0.5 second clip with a 0.8 second voice lasts 12288 ticks at 1/15360.
    const std::int64_t length = std::max<std::int64_t>(1, std::llround(seconds / av_q2d(outTb)));
    // Both ends are converted from the running offset, not summed from rounded lengths. One
    // segment's end is thus exactly the next one's start, and rounding does not build up.
    const std::int64_t segmentStart = av_rescale_q(offset, outTb, sampleTb);
    const std::int64_t segmentEnd = av_rescale_q(offset + length, outTb, sampleTb);
    const std::vector<float> sound = MixSegment(in.voice, in.music, segmentEnd - segmentStart, settings.channels);
    in = ClipSound();

    // Sound up to `until` (in samples of the whole file) goes in first, so
    // that the file interleaves its two tracks.
    auto soundUpTo = [&](std::int64_t until) {
      // Capping at the segment's end keeps the read inside `sound`, which holds this segment only.
      until = std::min(until, segmentEnd);
      if (until <= samplesWritten) return;
      // Never negative: the previous segment wrote its sound right up to its end, which is this
      // one's start.
      const std::size_t from = static_cast<std::size_t>(samplesWritten - segmentStart) * settings.channels;
      writer.WriteAudio(sound.data() + from, static_cast<std::size_t>(until - samplesWritten));
      samplesWritten = until;
    };

    const AVRational tb = clip.stream->time_base;
    const std::int64_t start = av_rescale_q(clip.firstPts, tb, outTb);
    for (std::size_t k = 0; k < clip.packets.size(); ++k) {
      AVPacket* p = clip.packets[k].get();
      // The shift is made on a second reference, so the clip's own packet keeps its times.
      AvCheck(av_packet_ref(shifted.get(), p), "copying a packet");
      // Needed even here: Difference does not compare time bases, so clips that match may still
      // count in different ticks.
      av_packet_rescale_ts(shifted.get(), tb, outTb);
      // Brings the first shown frame to the segment's start. With offset 15360 and start 512, a
      // pts of 1024 becomes 15872.
      shifted->pts += offset - start;
      shifted->dts += offset - start;
      // Decode times can run ahead of display times, so a clip's first packets may fall before the
      // previous clip's last. MP4 needs rising decode times: after 15000, a 14900 becomes 15001,
      // and the next line keeps display from preceding decoding.
      if (shifted->dts <= lastDts) shifted->dts = lastDts + 1;
      if (shifted->pts < shifted->dts) shifted->pts = shifted->dts;
      lastDts = shifted->dts;
      // Elsewhere the following packet ends the picture. If the segment runs from 15360 for 12288
      // ticks and the last frame is shown at 22528, its duration grows from 512 to 5120.
      if (i + 1 == clips.size() && k + 1 == clip.packets.size()) {
        // The file's last frame lasts to the end of its segment.
        shifted->duration = std::max<std::int64_t>(shifted->duration, offset + length - shifted->pts);
      }
      // Decode times before the file's first frame can be negative; as 0 they ask for no sound
      // yet.
      soundUpTo(av_rescale_q(std::max<std::int64_t>(shifted->dts, 0), outTb, sampleTb));
      writer.WriteVideoPacket(*shifted);
      av_packet_unref(shifted.get());
      if (k % 32 == 0) progress.At(handled + clip.seconds * static_cast<double>(k) / clip.packets.size());
    }
    // Writes what is left after the last packet, such as a voice outlasting its video, and sets up
    // the next segment's starting point.
    soundUpTo(segmentEnd);
    // Frees the clip as soon as it is written, since all clips were loaded up front. `clip.stream`
    // must not be used from here on.
    clip.packets.clear();
    clip.format.reset();
    offset += length;
    handled += clip.seconds;
    result.segmentSeconds.push_back(static_cast<double>(offset) * av_q2d(outTb));
    progress.At(handled);
  }
  // Reached only on success, and before JoinClips renames the file.
  writer.Close();
}

// Re-encoding path: every clip decoded, fitted into the output size on
// black, and encoded at the output's frame rate; a frame stays until the
// next one is due.
void EncodeClips(std::vector<Clip>& clips, const std::vector<JoinInput>& inputs, const std::string& out,
                 const JoinSettings& settings, JoinResult& result, Progress& progress) {
  engine::media::Mp4Writer::Options options = OutputOptions(settings);
  options.width = settings.width;
  options.height = settings.height;
  options.frameRate = settings.frameRate;
  options.bitRate = settings.bitRate;
  options.threads = settings.threads;
  engine::media::Mp4Writer writer(out, options);
  const int W = settings.width, H = settings.height, fps = settings.frameRate;
  std::vector<std::uint8_t> canvas(static_cast<std::size_t>(W) * H * 4);
  std::int64_t frameIndex = 0;  // output frames written
  double handled = 0;

  for (std::size_t i = 0; i < clips.size(); ++i) {
    Clip& clip = clips[i];
    const std::string& path = inputs[i].videoPath;
    ClipSound in = ReadClipSound(inputs[i], settings);
    const std::int64_t frames = std::max<std::int64_t>(1, std::llround(std::max(clip.seconds, in.voiceSeconds) * fps));
    const std::int64_t samplesPerFrameNum = settings.sampleRate;  // samples of frame n start at n * rate / fps
    // Counted from the start of the file, so rounding never drifts. At 44100 Hz a frame has 1470
    // samples at 30 fps; at 24 fps frames start at 0, 1837 and 3675, so their sizes differ by one.
    auto sampleAt = [&](std::int64_t frame) { return frame * samplesPerFrameNum / fps; };
    const std::int64_t segmentStart = sampleAt(frameIndex);
    const std::int64_t segmentEnd = sampleAt(frameIndex + frames);
    const std::vector<float> sound = MixSegment(in.voice, in.music, segmentEnd - segmentStart, settings.channels);
    in = ClipSound();

    const AVCodec* codec = avcodec_find_decoder(clip.stream->codecpar->codec_id);
    if (!codec) throw engine::IOException("no decoder for the video of '" + path + "'");
    // A new decoder for each clip, because clips on this path may differ in codec, size or header.
    engine::media::CodecContext decoder = engine::media::NewCodecContext(codec);
    AvCheck(avcodec_parameters_to_context(decoder.get(), clip.stream->codecpar), "reading the clip '" + path + "'");
    AvCheck(avcodec_open2(decoder.get(), codec, nullptr), "opening the decoder of '" + path + "'");
    engine::media::Frame picture = engine::media::NewFrame();
    engine::media::Scaler scaler;
    const AVRational tb = clip.stream->time_base;

    std::int64_t written = 0;  // frames of this segment written
    bool haveFrame = false;
    // Writes the canvas as it stands together with exactly that frame's samples. Calling it again
    // repeats the picture while the sound moves on.
    auto emit = [&]() {
      writer.WriteFrame(canvas.data());
      const std::size_t from = static_cast<std::size_t>(sampleAt(frameIndex) - segmentStart) * settings.channels;
      const std::int64_t count = sampleAt(frameIndex + 1) - sampleAt(frameIndex);
      writer.WriteAudio(sound.data() + from, static_cast<std::size_t>(count));
      ++frameIndex;
      ++written;
    };
    // A decoded picture due at `seconds` into the clip: the frames due
    // before it show the previous picture.
    auto take = [&](const AVFrame& f) {
      std::int64_t ts = f.best_effort_timestamp != AV_NOPTS_VALUE ? f.best_effort_timestamp : f.pts;
      const double at = ts == AV_NOPTS_VALUE ? 0.0 : static_cast<double>(ts - clip.firstPts) * av_q2d(tb);
      // For 15 fps shown at 30, the second picture is due at frame 2, so the first is written for
      // frames 0 and 1. A picture due no later than the frames already written just replaces the
      // canvas, which drops surplus pictures. Until one has decoded nothing is written, so a late
      // first picture also fills the frames before it.
      const std::int64_t due = std::llround(at * fps);
      while (haveFrame && written < due && written < frames) emit();
      // Fit the picture into the canvas, centred, keeping its shape.
      const double scale = std::min(static_cast<double>(W) / f.width, static_cast<double>(H) / f.height);
      // A 640x480 picture in 1280x720 scales by 1.5 to 960x720. Sizes are rounded down to even
      // numbers, but never below 2.
      const int w = std::max(2, static_cast<int>(f.width * scale) & ~1);
      const int h = std::max(2, static_cast<int>(f.height * scale) & ~1);
      // The call reuses the old context or frees it, so ownership is released to it and the result
      // taken back.
      scaler.reset(sws_getCachedContext(scaler.release(), f.width, f.height, static_cast<AVPixelFormat>(f.format), w,
                                        h, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr));
      if (!scaler) throw engine::IOException("cannot convert the pictures of '" + path + "'");
      // Clears the previous picture, which could otherwise show in the borders of a narrower one;
      // the loop then makes the black opaque.
      std::fill(canvas.begin(), canvas.end(), 0);
      for (std::size_t p = 3; p < canvas.size(); p += 4) canvas[p] = 255;
      // Top left corner of the centred picture: for 960x720 in 1280x720 that is 160 pixels, or 640
      // bytes, into the first row. The stride stays that of the full canvas, so each row lands
      // under the last.
      std::uint8_t* dst[4] = {canvas.data() + (static_cast<std::size_t>((H - h) / 2) * W + (W - w) / 2) * 4, nullptr,
                              nullptr, nullptr};
      const int dstStride[4] = {W * 4, 0, 0, 0};
      sws_scale(scaler.get(), f.data, f.linesize, 0, f.height, dst, dstStride);
      haveFrame = true;
    };
    auto receive = [&]() {
      for (;;) {
        int rc = avcodec_receive_frame(decoder.get(), picture.get());
        // Either the decoder wants another packet or it is drained; both end this round without an
        // error.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return;
        AvCheck(rc, "decoding the clip '" + path + "'");
        take(*picture);
        av_frame_unref(picture.get());
      }
    };
    for (std::size_t k = 0; k < clip.packets.size(); ++k) {
      AvCheck(avcodec_send_packet(decoder.get(), clip.packets[k].get()), "decoding the clip '" + path + "'");
      // Emptying the decoder after every packet leaves it able to accept the next; a refused
      // packet would be thrown as an error.
      receive();
      if (k % 8 == 0) progress.At(handled + clip.seconds * static_cast<double>(k) / clip.packets.size());
    }
    // The null packet makes the decoder hand out the pictures it still holds back for reordering.
    AvCheck(avcodec_send_packet(decoder.get(), nullptr), "decoding the clip '" + path + "'");
    receive();
    // Must come before the final fill, which would otherwise write a blank canvas for the whole
    // segment.
    if (!haveFrame) throw engine::IOException("the clip '" + path + "' has no picture that decodes");
    while (written < frames) emit();
    clip.packets.clear();
    clip.format.reset();
    handled += clip.seconds;
    result.segmentSeconds.push_back(static_cast<double>(frameIndex) / fps);
    progress.At(handled);
  }
  writer.Close();
}

}  // namespace

JoinResult JoinClips(const std::vector<JoinInput>& inputs, const std::string& outputPath,
                     const JoinSettings& settings, const std::function<bool(float)>& keepGoing) {
  if (inputs.empty()) throw engine::ArgumentException("no clips to join into '" + outputPath + "'");
  if (outputPath.empty()) throw engine::ArgumentException("no path to join the clips into");
  const fs::path out(outputPath);
  // "videos/a.mp4" is written as "videos/.a.mp4.joining". The same directory lets the final step
  // be a plain rename.
  const fs::path partial = out.parent_path() / ("." + out.filename().string() + ".joining");

  JoinResult result;
  try {
    // Everything is read before a writer exists, so an unreadable clip fails before any output is
    // begun, and the total for the progress is known.
    std::vector<Clip> clips(inputs.size());
    double total = 0;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      OpenClip(inputs[i].videoPath, clips[i]);
      ReadPackets(inputs[i].videoPath, clips[i]);
      total += clips[i].seconds;
    }
    Progress progress(keepGoing, total);
    progress.At(0);
    // A single H.264 clip skips the loop and is copied. Comparing with the first clip is enough,
    // and the first mismatch settles it for all.
    result.copiedVideo = clips.front().stream->codecpar->codec_id == AV_CODEC_ID_H264;
    for (std::size_t i = 1; i < clips.size() && result.copiedVideo; ++i) {
      if (std::string why = Difference(clips.front(), clips[i]); !why.empty()) {
        engine::Log::Info("joining by encoding again: the " + why + " of '" + inputs[i].videoPath + "' differs from '" +
                          inputs.front().videoPath + "'");
        result.copiedVideo = false;
      }
    }
    if (result.copiedVideo) {
      CopyClips(clips, inputs, partial.string(), settings, result, progress);
    } else {
      EncodeClips(clips, inputs, partial.string(), settings, result, progress);
    }
    fs::rename(partial, out);
  } catch (...) {
    // The error code form does not throw, so a failed removal cannot replace the exception passed
    // on below.
    std::error_code ec;
    fs::remove(partial, ec);
    throw;
  }
  return result;
}

AsyncVideoJoiner::AsyncVideoJoiner(JoinSettings settings) : settings_(settings) {}

AsyncVideoJoiner::~AsyncVideoJoiner() {
  // The worker sees the flag at its next progress report. It uses this object's members, so it
  // must be joined before they go.
  stop_.store(true, std::memory_order_relaxed);
  if (worker_.joinable()) worker_.join();
}

void AsyncVideoJoiner::addInputVideo(const std::string& videoPath) { addInputVideoMicMusic(videoPath, "", ""); }

void AsyncVideoJoiner::addInputVideoMic(const std::string& videoPath, const std::string& micPath) {
  addInputVideoMicMusic(videoPath, micPath, "");
}

void AsyncVideoJoiner::addInputVideoMicMusic(const std::string& videoPath, const std::string& micPath,
                                             const std::string& musicPath) {
  // The worker reads `inputs_` without a lock, so the list must not change after the start. A
  // refused start leaves kError, which closes the list as well.
  if (getStatus() != kUnknown || worker_.joinable()) {
    engine::Log::Warning("the joiner has started; the clip '" + videoPath + "' is not added");
    return;
  }
  inputs_.push_back(JoinInput{videoPath, micPath, musicPath});
}

bool AsyncVideoJoiner::generateConcatenatedVideo(const std::string& outputPath) {
  auto refuse = [&](const std::string& why) {
    {
      std::lock_guard lock(errorMutex_);
      error_ = why;
    }
    // Stored after the text, with release order, so a reader that sees kError also finds its
    // reason.
    status_.store(kError, std::memory_order_release);
    return false;
  };
  // The thread stays joinable after its join has finished, so one object runs at most one join.
  if (worker_.joinable()) {
    // The join under way goes on; only this start is refused.
    engine::Log::Error("the joiner has already been started");
    return false;
  }
  if (inputs_.empty()) return refuse("no clips to join");
  if (outputPath.empty()) return refuse("no path to join the clips into");
  // Set before the thread exists; set later, it could overwrite the worker's final status.
  status_.store(kRunning, std::memory_order_release);
  // A headless frame lets the join finish before the next one.
  auto job = engine::WorkerJobs::Begin("joining '" + outputPath + "'");
  // The path is copied because the thread outlives this call and perhaps the caller's string.
  worker_ = std::thread([this, outputPath, job = std::move(job)]() mutable {
    try {
      JoinResult r = JoinClips(inputs_, outputPath, settings_, [this](float p) {
        progress_.store(p, std::memory_order_relaxed);
        return !stop_.load(std::memory_order_relaxed);
      });
      copied_.store(r.copiedVideo, std::memory_order_relaxed);
      progress_.store(1.0f, std::memory_order_relaxed);
      // Last of the three: its release order makes the relaxed stores above visible to whoever
      // reads kComplete.
      status_.store(kComplete, std::memory_order_release);
    } catch (const std::exception& e) {
      {
        std::lock_guard lock(errorMutex_);
        // A stop lands here too, since JoinStopped is a std::exception, and ends as kError.
        error_ = e.what();
      }
      status_.store(kError, std::memory_order_release);
    }
    job.End();
  });
  return true;
}

std::string AsyncVideoJoiner::error() const {
  // The worker may be writing the text, so it is copied out under the lock.
  std::lock_guard lock(errorMutex_);
  return error_;
}

}  // namespace platform::joiner
