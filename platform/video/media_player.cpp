/*
 * Plays a video file into a texture: a worker thread decodes frames into a short queue, and the
 * component takes the one due at its playhead on each Update. VideoDecoder owns the thread and the
 * FFmpeg state; both sides share the queue, the Info record and a few flags under one mutex and
 * one condition variable. Update holds the clock and the picture back until the decoder has
 * published its metadata. A seek is a request left in the shared state, which the worker carries
 * out between frames. Failures travel the same way, as a flag that Update turns into an Error
 * event.
 */
#include "platform/video/media_player.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/media/av.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace platform::video {

namespace {

// How many decoded frames the worker keeps ready ahead of the playhead.
constexpr std::size_t kFramesAhead = 6;

}  // namespace

// Decodes one video file on a thread of its own into RGBA frames, bottom
// row first, a few frames ahead of what the player has taken.
class VideoDecoder {
 public:
  struct Frame {
    double pts = 0.0;  // seconds from the start of the video
    std::vector<std::uint8_t> rgba;
  };
  // What the worker has found out so far. Both `opened` and `failed` can be true, when a file
  // opens well and then yields no frame.
  struct Info {
    bool opened = false;
    bool failed = false;
    bool decodeError = false;
    std::string error;
    int width = 0;
    int height = 0;
    double duration = 0.0;
  };

  // The thread starts in the constructor's body, when all members are built, because Run uses the
  // path, the mutex and the flags at once.
  explicit VideoDecoder(std::string path) : path_(std::move(path)) { thread_ = std::thread([this] { Run(); }); }
  // The worker looks at stop_ only at the top of its decode loop, so the join can last as long as
  // opening the file or decoding one frame. It must come before the members go, since the worker
  // still uses them.
  ~VideoDecoder() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }

  Info info() {
    std::lock_guard lock(mutex_);
    return info_;
  }
  // Waits until the file has been opened (or has failed).
  void WaitOpened() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [this] { return info_.opened || info_.failed; });
  }

  // Takes the newest frame due at `time` (dropping older ones). With
  // `block`, first waits until a frame after `time`, the end or a failure
  // is there, so that the answer does not depend on the worker's speed.
  std::optional<Frame> TakeDue(double time, bool block) {
    std::unique_lock lock(mutex_);
    if (block) {
      // A full queue has to end the wait too: the worker sleeps while six frames are queued, so a
      // frame later than `time` would never arrive.
      cv_.wait(lock, [&] {
        if (info_.failed) return true;
        if (seeking_) return false;  // the frames after a seek are on their way
        return ended_ || (!frames_.empty() && frames_.back().pts > time) || frames_.size() >= kFramesAhead;
      });
    }
    if (seeking_) return std::nullopt;
    std::optional<Frame> due;
    // With frames at 0.000, 0.033, 0.067 and 0.100 and a time of 0.07, the first three leave the
    // queue, 0.067 is returned and 0.100 stays. The small margin lets a frame count as due when
    // summed frame times fall a hair short of it.
    while (!frames_.empty() && frames_.front().pts <= time + 1e-6) {
      due = std::move(frames_.front());
      frames_.pop_front();
    }
    // Taking frames made room, which the worker may be asleep waiting for.
    if (due) cv_.notify_all();
    return due;
  }
  // True once the last frame was decoded and taken.
  bool Drained() {
    std::lock_guard lock(mutex_);
    // Seek empties the queue at once but leaves ended_ as it was until the worker gets to the
    // request, so without the seeking_ test a seek made after the end would look like the end
    // again.
    return ended_ && frames_.empty() && !seeking_;
  }
  int framesDecoded() {
    std::lock_guard lock(mutex_);
    return decodedTotal_;
  }
  // Only records the target and returns; the worker moves the file position later. A second call
  // before that replaces the target, so the last one wins.
  void Seek(double time) {
    {
      std::lock_guard lock(mutex_);
      seekTarget_ = time;
      seeking_ = true;
      frames_.clear();
    }
    cv_.notify_all();
  }

 private:
  // An exception that left the thread function would end the process, so it is turned into a
  // failure that Update reports as a load error.
  void Run() {
    try {
      Decode();
    } catch (const std::exception& e) {
      Failed(e.what(), false);
    }
  }

  // Notifies after setting the flags, because WaitOpened and a blocking TakeDue both give up on
  // `failed` and would otherwise sleep on.
  void Failed(std::string why, bool decodeError) {
    {
      std::lock_guard lock(mutex_);
      info_.failed = true;
      info_.decodeError = decodeError;
      info_.error = std::move(why);
    }
    cv_.notify_all();
  }

  void Decode() {
    engine::media::InputFormat format;
    if (int rc = engine::media::OpenInput(path_, format); rc < 0) {
      return Failed("cannot open '" + path_ + "': " + engine::media::AvErrorText(rc), false);
    }
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (stream < 0 || !codec) return Failed("'" + path_ + "' holds no video that can be decoded", false);
    AVStream* st = format->streams[stream];
    engine::media::CodecContext decoder = engine::media::NewCodecContext(codec);
    if (avcodec_parameters_to_context(decoder.get(), st->codecpar) < 0 ||
        avcodec_open2(decoder.get(), codec, nullptr) < 0) {
      return Failed("cannot start the decoder for '" + path_ + "'", false);
    }
    const int w = decoder->width, h = decoder->height;
    // The upper bound keeps one RGBA frame at 8192 * 8192 * 4 bytes, 256 MiB, at most.
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192) return Failed("'" + path_ + "' has no usable picture size", false);
    double duration = 0.0;
    // The stream's own length counts in its time base: 15360 units of 1/15360 s make 1.0 s. The
    // container's length counts in microseconds. With neither, the duration stays 0, which the
    // player reads as unknown.
    if (st->duration > 0) {
      duration = st->duration * av_q2d(st->time_base);
    } else if (format->duration > 0) {
      duration = static_cast<double>(format->duration) / AV_TIME_BASE;
    }
    {
      std::lock_guard lock(mutex_);
      info_.opened = true;
      info_.width = w;
      info_.height = h;
      info_.duration = duration;
    }
    cv_.notify_all();

    engine::media::Packet packet = engine::media::NewPacket();
    engine::media::Frame frame = engine::media::NewFrame();
    engine::media::Scaler sws;
    const double timeBase = av_q2d(st->time_base);
    // Negative means that no frames are being skipped; after a seek it holds the target in
    // seconds.
    double discardBefore = -1.0;
    bool draining = false;
    int corruptPackets = 0;

    for (;;) {
      {
        std::unique_lock lock(mutex_);
        // Once ended_ is set the worker sleeps here until a seek or the destructor wakes it; it
        // does not leave, so a finished video can be played again.
        cv_.wait(lock, [&] { return stop_ || seeking_ || (!ended_ && frames_.size() < kFramesAhead); });
        if (stop_) return;
        if (seeking_) {
          const double target = seekTarget_;
          // The file seek runs unlocked, so that the main thread's calls to info() and Seek() need
          // not wait for the disk.
          lock.unlock();
          // For a target of 0.5 s and a time base of 1/15360 this gives 7680. The backward flag
          // lands on a key frame at or before that point, and discardBefore then drops the frames
          // in between.
          const auto ts = static_cast<std::int64_t>(target / timeBase);
          av_seek_frame(format.get(), stream, ts, AVSEEK_FLAG_BACKWARD);
          // Clears the pictures held from the old position. It also brings a decoder that was
          // already drained back to accepting packets.
          avcodec_flush_buffers(decoder.get());
          discardBefore = target;
          draining = false;
          lock.lock();
          frames_.clear();
          ended_ = false;
          // A newer seek may have come in meanwhile; it is taken next time.
          if (seekTarget_ == target) seeking_ = false;
          cv_.notify_all();
          continue;
        }
      }
      // One decoded frame, or the end.
      int rc = avcodec_receive_frame(decoder.get(), frame.get());
      // The decoder wants more input. While draining there is none left to give, so this counts as
      // the end.
      if (rc == AVERROR(EAGAIN)) {
        if (draining) {
          rc = AVERROR_EOF;
        } else {
          const int read = av_read_frame(format.get(), packet.get());
          if (read < 0) {
            // The end of the file and a read error are treated alike. The null packet makes the
            // decoder hand out the frames it still holds back for reordering.
            draining = true;
            avcodec_send_packet(decoder.get(), nullptr);
          } else {
            // Packets of other streams, such as sound, are dropped here. One that the decoder
            // refuses is counted and decoding goes on with the next.
            if (packet->stream_index == stream && avcodec_send_packet(decoder.get(), packet.get()) < 0) {
              ++corruptPackets;
            }
            av_packet_unref(packet.get());
          }
          continue;
        }
      }
      if (rc == AVERROR_EOF || rc < 0) {
        if (rc != AVERROR_EOF) ++corruptPackets;
        bool nothing;
        {
          std::lock_guard lock(mutex_);
          ended_ = true;
          nothing = decodedTotal_ == 0;
        }
        cv_.notify_all();
        // A file can open well and still give no picture, so this is reported as a decode error
        // rather than a load error.
        if (nothing) return Failed("'" + path_ + "' holds no frame that can be decoded", true);
        continue;
      }
      const std::int64_t best = frame->best_effort_timestamp;
      double pts = best == AV_NOPTS_VALUE ? 0.0 : best * timeBase;
      // Shifts the times so that the video starts at 0: with a time base of 1/15360, a timestamp
      // of 1536 and a start of 512 give 0.1 - 0.033 = 0.067 s.
      if (st->start_time != AV_NOPTS_VALUE) pts -= st->start_time * timeBase;
      const double frameLength = st->avg_frame_rate.num > 0 ? 1.0 / av_q2d(st->avg_frame_rate) : 0.0;
      // The half frame of slack keeps the frame nearest the target. At 30 frames a second and a
      // target of 0.11, the frame at 0.067 is dropped (0.083 < 0.11) and the one at 0.100 is kept
      // (0.117).
      if (discardBefore >= 0.0 && pts + frameLength * 0.5 < discardBefore) {
        av_frame_unref(frame.get());
        continue;
      }
      discardBefore = -1.0;
      // The queue and the texture hold one picture size, fixed at opening, so frames of another
      // size are left out.
      if (frame->width != w || frame->height != h) {
        av_frame_unref(frame.get());
        continue;
      }
      // The cached context is kept, or freed and replaced.
      sws.reset(sws_getCachedContext(sws.release(), w, h, static_cast<AVPixelFormat>(frame->format), w, h,
                                     AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr));
      if (!sws) return Failed("cannot convert the pictures of '" + path_ + "'", true);
      Frame out;
      out.pts = pts;
      out.rgba.resize(static_cast<std::size_t>(w) * h * 4);
      // Bottom row first: write the rows upside down.
      std::uint8_t* dst[4] = {out.rgba.data() + static_cast<std::size_t>(h - 1) * w * 4, nullptr, nullptr, nullptr};
      // The negative stride walks upwards from the last row: for 64x48 the first source row goes
      // to byte 47 * 256 = 12032 and the last one to byte 0.
      int stride[4] = {-w * 4, 0, 0, 0};
      sws_scale(sws.get(), frame->data, frame->linesize, 0, h, dst, stride);
      av_frame_unref(frame.get());
      {
        std::lock_guard lock(mutex_);
        // A seek that came in during the conversion makes this frame stale; queueing it would show
        // a picture from the old position.
        if (!seeking_) {
          frames_.push_back(std::move(out));
          ++decodedTotal_;
        }
      }
      cv_.notify_all();
    }
  }

  std::string path_;
  // Guards info_, the queue, the counter, the flags and seekTarget_. path_ needs no lock, as it is
  // not changed after construction.
  std::mutex mutex_;
  std::condition_variable cv_;
  Info info_;
  // Oldest at the front, in the order the decoder gives them.
  std::deque<Frame> frames_;
  int decodedTotal_ = 0;
  bool ended_ = false;
  bool stop_ = false;
  bool seeking_ = false;
  double seekTarget_ = 0.0;
  std::thread thread_;
};

// --- MediaPlayer ----------------------------------------------------------

MediaPlayer::MediaPlayer() = default;
// A copy takes over only the loop setting; it starts with no video, texture, handlers or playhead
// of the original.
MediaPlayer::MediaPlayer(const MediaPlayer& other) : engine::Component(other), _loop(other._loop) {}
MediaPlayer::~MediaPlayer() = default;

const char* MediaPlayer::EventName(EventType type) {
  switch (type) {
    case EventType::MetaDataReady: return "MetaDataReady";
    case EventType::ReadyToPlay: return "ReadyToPlay";
    case EventType::Started: return "Started";
    case EventType::FirstFrameReady: return "FirstFrameReady";
    case EventType::FinishedPlaying: return "FinishedPlaying";
    case EventType::Closing: return "Closing";
    case EventType::Error: return "Error";
  }
  return "Unknown";
}

// True means only that decoding has begun: a missing or damaged file shows up later as an Error
// event from Update. A path refused here raises Error during the call and returns false.
bool MediaPlayer::OpenVideoFromFile(FileLocation location, const std::string& path, bool autoPlay) {
  CloseVideo();
  _path = path;
  _autoPlay = autoPlay;
  _lastError = ErrorCode::None;
  _lastErrorText.clear();
  std::filesystem::path file(path);
  if (location == FileLocation::RelativeToStreamingAssetsFolder) {
    bool inside = !path.empty() && !file.is_absolute() && path.find('\0') == std::string::npos &&
                  !engine::Application::streamingAssetsPath().empty();
    // Any ".." is refused, even in a path such as "a/../clip.mp4" that would end up inside.
    for (const auto& part : file) inside = inside && part != "..";
    if (!inside) {
      Fail(ErrorCode::LoadFailed, "the video path '" + path + "' is not inside the assets folder");
      return false;
    }
    // Links are followed before the check: a link inside the folder that
    // leads out of it is as far out as the file it names.
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::weakly_canonical(engine::Application::streamingAssetsPath(), ec);
    if (!ec) file = std::filesystem::weakly_canonical(base / file, ec);
    // Compares whole path components, so a base of /data/assets does not match
    // /data/assets-old/clip.mp4 as a text prefix would. A path that resolves to the base itself is
    // refused as well.
    const auto [baseEnd, fileAt] = std::mismatch(base.begin(), base.end(), file.begin(), file.end());
    if (ec || baseEnd != base.end() || fileAt == file.end()) {
      Fail(ErrorCode::LoadFailed, "the video path '" + path + "' is not inside the assets folder");
      return false;
    }
  }
  _decoder = std::make_unique<VideoDecoder>(file.string());
  _failed = false;
  if (engine::Application::isHeadless()) _decoder->WaitOpened();
  return true;
}

void MediaPlayer::CloseVideo() {
  // Raised before anything is reset, so that handlers can still read the size and the playhead.
  // Destroying the decoder then joins its thread. The texture stays, with the last picture in it.
  if (_decoder) Raise(EventType::Closing);
  _decoder.reset();
  _playing = _finished = _hasMetaData = _firstFrameShown = false;
  _time = 0.0;
  _shownPts = -1.0;
  _width = _height = 0;
  _durationMs = 0;
}

void MediaPlayer::Play() {
  if (!_decoder || _failed) return;
  // Playing a finished video starts it over.
  if (_finished) Rewind(false);
  if (!_hasMetaData) {
    _autoPlay = true;  // starts once the file is open
    return;
  }
  if (_playing) return;
  _playing = true;
  _finished = false;
  Raise(EventType::Started);
}

void MediaPlayer::Pause() { _playing = false; }

void MediaPlayer::Stop() { Rewind(true); }

void MediaPlayer::Rewind(bool pause) {
  if (pause) _playing = false;
  Seek(0);
}

void MediaPlayer::Seek(std::int64_t timeMs) {
  if (!_decoder) return;
  double t = static_cast<double>(std::max<std::int64_t>(0, timeMs)) / 1000.0;
  // Seek(1500) in a video of 1000 ms goes to 1.0 s. Until the metadata is in, the length is 0 and
  // only the lower bound holds.
  if (_durationMs > 0) t = std::min(t, static_cast<double>(_durationMs) / 1000.0);
  _time = t;
  _finished = false;
  _shownPts = -1.0;
  _decoder->Seek(t);
}

// Rounds to the nearest millisecond, so a playhead summed to 0.2499999 reads 250 and not 249.
std::int64_t MediaPlayer::CurrentTimeMs() const { return static_cast<std::int64_t>(_time * 1000.0 + 0.5); }

void MediaPlayer::Raise(EventType type, ErrorCode code) { _events.Invoke(this, type, code); }

// The state is complete before the event goes out, so handlers can read the error. _failed makes
// Update return early from then on, which keeps a failure to one event.
void MediaPlayer::Fail(ErrorCode code, std::string text) {
  _failed = true;
  _playing = false;
  _lastError = code;
  _lastErrorText = std::move(text);
  engine::Log::Warning("MediaPlayer: " + _lastErrorText);
  Raise(EventType::Error, code);
}

// Joins the worker without raising Closing.
void MediaPlayer::OnDestroy() { _decoder.reset(); }

void MediaPlayer::Update() {
  if (!_decoder || _failed) return;
  // Headless, the file is open (or has failed) in the frame that asked for
  // it, whatever the worker's speed, so that a run sees the same frames.
  if (!_hasMetaData && engine::Application::isHeadless()) _decoder->WaitOpened();
  const VideoDecoder::Info info = _decoder->info();
  if (!_hasMetaData) {
    if (info.failed) {
      Fail(info.decodeError ? ErrorCode::DecodeFailed : ErrorCode::LoadFailed, info.error);
      return;
    }
    if (!info.opened) return;
    // Set before Play below, which would otherwise only note the request and return.
    _hasMetaData = true;
    _width = info.width;
    _height = info.height;
    _durationMs = static_cast<std::int64_t>(info.duration * 1000.0 + 0.5);
    Raise(EventType::MetaDataReady);
    Raise(EventType::ReadyToPlay);
    if (_autoPlay) Play();
    ShowDueFrame();  // the first picture, before the clock moves
    return;
  }
  if (info.failed) {
    Fail(info.decodeError ? ErrorCode::DecodeFailed : ErrorCode::LoadFailed, info.error);
    return;
  }
  // The clock moves only while playing, but ShowDueFrame runs when paused too, so a seek shows its
  // picture.
  if (_playing) _time += engine::Time::unscaledDeltaTime();
  ShowDueFrame();
  // An empty queue alone is not the end: the last frame of a 1 s clip is taken at about 0.967 s
  // and stays up until the playhead reaches 999 ms. With an unknown length the empty queue
  // decides.
  if (_playing && _decoder->Drained() && (_durationMs <= 0 || _time * 1000.0 >= _durationMs - 1)) {
    if (_loop) {
      Seek(0);
    } else {
      _playing = false;
      _finished = true;
      Raise(EventType::FinishedPlaying);
    }
  }
}

void MediaPlayer::ShowDueFrame() {
  auto frame = _decoder->TakeDue(_time, engine::Application::isHeadless());
  if (!frame) return;
  // A video of another size gets a new texture, so users must ask Texture() again rather than keep
  // the old pointer.
  if (!_texture || _texture->width() != _width || _texture->height() != _height) {
    _texture = engine::render::Texture2D::Create(_width, _height, engine::render::TextureFormat::RGBA32);
    _texture->SetName("MediaPlayer " + _path);
  }
  std::vector<std::uint8_t>& pixels = _texture->rawData();
  if (pixels.size() == frame->rgba.size()) std::memcpy(pixels.data(), frame->rgba.data(), pixels.size());
  _texture->Apply(false);
  _shownPts = frame->pts;
  // Cleared only by CloseVideo, so a loop or a seek does not raise the event a second time.
  if (!_firstFrameShown) {
    _firstFrameShown = true;
    Raise(EventType::FirstFrameReady);
  }
}

}  // namespace platform::video
