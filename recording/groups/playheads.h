#pragma once
// Playheads: the clocks that playback follows. Every group player of a scene
// reads one playhead each frame; the screens read its progress and whether
// it has come to its end.
//  - AudioSourcePlayhead follows the audio source that plays the scene's
//    voice, so the stage moves in time with the voice.
//  - SeekablePlayhead is moved by hand: the first frame of a take, and
//    frame-stepped rendering.
#include "engine/audio/audio_source.h"
#include "engine/core/object.h"

namespace Skitmaster {

class IPlayhead {
 public:
  virtual ~IPlayhead() = default;
  // Seconds since the start of the scene's recording.
  virtual float Time() const = 0;
  // The part of the clock's length that has played: 0 at the start, about 1
  // at the end.
  virtual float Progress() const = 0;
  virtual bool IsPlaying() const = 0;
  // The clock has come to its end, or never started.
  virtual bool IsFinished() const = 0;
  virtual void Pause() = 0;
  // Starts or resumes the clock.
  virtual void Play() = 0;
};

// The position of an audio source (which belongs to the stage). A source
// that has played its clip to the end stops and rewinds, so it reads as
// finished; a paused one keeps its position and does not.
class AudioSourcePlayhead final : public IPlayhead {
 public:
  explicit AudioSourcePlayhead(engine::AudioSource* source) : _audioSource(source) {}

  engine::AudioSource* AudioSource() const { return _audioSource.Get(); }
  void SetAudioSource(engine::AudioSource* source) { _audioSource = source; }

  float Time() const override;
  // Position / clip length; 0 without a clip.
  float Progress() const override;
  bool IsPlaying() const override;
  // Not playing and Progress() <= 0.
  bool IsFinished() const override { return !IsPlaying() && Progress() <= 0.0f; }
  void Pause() override;
  void Play() override;

 private:
  engine::Ref<engine::AudioSource> _audioSource;
};

// A clock that moves only when its owner sets Time; the flags change only
// when the owner sets them, and Pause and Play do nothing.
class SeekablePlayhead final : public IPlayhead {
 public:
  // `duration` in seconds, positive.
  explicit SeekablePlayhead(float duration) : _duration(duration) {}

  float Duration() const { return _duration; }
  float Time() const override { return _time; }
  void SetTime(float time) { _time = time; }
  // Time / duration, not clamped.
  float Progress() const override { return _time / _duration; }
  bool IsPlaying() const override { return _isPlaying; }
  void SetIsPlaying(bool playing) { _isPlaying = playing; }
  bool IsFinished() const override { return _isFinished; }
  void SetIsFinished(bool finished) { _isFinished = finished; }
  void Pause() override {}
  void Play() override {}

 private:
  float _duration;
  float _time = 0.0f;
  bool _isPlaying = false;
  bool _isFinished = false;
};

}  // namespace Skitmaster
