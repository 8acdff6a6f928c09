#pragma once
// MediaPlayer: a video player component. It decodes a video file with FFmpeg
// on a thread of its own, a few frames ahead, and shows the frame due at its
// playhead in a Texture2D (RGBA, bottom row first). The playhead follows the
// unscaled frame clock; in headless runs the player waits for the frame it
// needs, so a run shows the same frames every time.
//
// Events arrive on the main thread, from the player's Update:
//   MetaDataReady (the size and length are known), ReadyToPlay, Started,
//   FirstFrameReady, FinishedPlaying, Closing, Error.
// A missing, unreadable or damaged file raises Error (with an error code);
// the player never throws from its frame work.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/render/texture.h"

namespace platform::video {

class VideoDecoder;

class MediaPlayer : public engine::Component {
 public:
  enum class EventType { MetaDataReady, ReadyToPlay, Started, FirstFrameReady, FinishedPlaying, Closing, Error };
  enum class ErrorCode { None = 0, LoadFailed = 100, DecodeFailed = 200 };
  enum class FileLocation { AbsolutePath, RelativeToStreamingAssetsFolder };

  MediaPlayer();
  MediaPlayer(const MediaPlayer& other);
  ~MediaPlayer() override;

  static const char* EventName(EventType type);

  // Opens a video (closing the one before). A relative path must stay
  // inside the assets folder; anything else fails with LoadFailed.
  bool OpenVideoFromFile(FileLocation location, const std::string& path, bool autoPlay = true);
  void CloseVideo();

  void Play();
  void Pause();
  void Stop();  // pauses and goes back to the start
  void Rewind(bool pause);
  void Seek(std::int64_t timeMs);

  bool Loop() const { return _loop; }
  void SetLoop(bool loop) { _loop = loop; }

  // Whether a video is open (or opening) and can be controlled.
  bool HasControl() const { return _decoder != nullptr; }
  bool HasMetaData() const { return _hasMetaData; }
  bool IsPlaying() const { return _playing; }
  bool IsPaused() const { return HasControl() && !_playing; }
  bool IsFinished() const { return _finished; }
  int VideoWidth() const { return _width; }
  int VideoHeight() const { return _height; }
  std::int64_t DurationMs() const { return _durationMs; }
  std::int64_t CurrentTimeMs() const;
  ErrorCode LastError() const { return _lastError; }
  const std::string& LastErrorText() const { return _lastErrorText; }
  const std::string& VideoPath() const { return _path; }

  // The current frame; null until the first frame is shown.
  const std::shared_ptr<engine::render::Texture2D>& Texture() const { return _texture; }

  engine::Event<MediaPlayer*, EventType, ErrorCode>& Events() { return _events; }

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  void Raise(EventType type, ErrorCode code = ErrorCode::None);
  void Fail(ErrorCode code, std::string text);
  void ShowDueFrame();

  std::unique_ptr<VideoDecoder> _decoder;
  std::shared_ptr<engine::render::Texture2D> _texture;
  engine::Event<MediaPlayer*, EventType, ErrorCode> _events;
  std::string _path;
  std::string _lastErrorText;
  ErrorCode _lastError = ErrorCode::None;
  double _time = 0.0;  // playhead, seconds
  double _shownPts = -1.0;
  std::int64_t _durationMs = 0;
  int _width = 0;
  int _height = 0;
  bool _autoPlay = false;
  bool _loop = false;
  bool _playing = false;
  bool _finished = false;
  bool _hasMetaData = false;
  bool _firstFrameShown = false;
  bool _failed = false;
};

}  // namespace platform::video
