#pragma once
// AudioSource: plays an audio clip through the mixer. Play makes isPlaying
// true at once; Pause keeps the position and UnPause (or Play) resumes from
// it; Stop rewinds. A source that is not looping stops at the end of its clip
// and its time returns to 0. While the component is disabled or its object is
// inactive the source is silent and does not move on.
#include <memory>

#include "engine/core/component.h"

namespace engine {

class AudioClip;
namespace audio_detail {
struct SourceState;
}

class AudioSource : public Component {
 public:
  AudioSource();
  AudioSource(const AudioSource& other);
  ~AudioSource() override;

  const std::shared_ptr<AudioClip>& clip() const { return clip_; }
  // A different clip stops the source; the time is kept where the new clip
  // is long enough, else it goes back to 0.
  void SetClip(std::shared_ptr<AudioClip> clip);

  // Plays from the current time (0 after Stop or the end of the clip, the
  // paused time after Pause). Without a clip nothing plays.
  void Play();
  void Pause();
  void UnPause();
  void Stop();
  // Plays `clip` once over whatever plays, at the source's volume times
  // `volumeScale`; Stop ends it.
  void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);

  bool isPlaying() const;
  // Position in seconds. Set clamps into the clip (NaN reads as 0).
  float time() const;
  void SetTime(float seconds);
  // Position in sample frames of the clip.
  int timeSamples() const;
  void SetTimeSamples(int samples);

  float volume() const;
  void SetVolume(float volume);  // clamped to 0..1
  bool loop() const;
  void SetLoop(bool loop);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void SetPosition(double frames);
  void Register();
  void Unregister();

  std::shared_ptr<AudioClip> clip_;
  std::shared_ptr<audio_detail::SourceState> state_;
  bool registered_ = false;
};

}  // namespace engine
