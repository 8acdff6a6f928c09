#pragma once
// The process-wide slot for the one sound-effect player.
#include <string>
#include <string_view>

namespace Vorlo::Core::Sound {

class ISoundEffectPlayer {
 public:
  virtual ~ISoundEffectPlayer() = default;
  virtual void PlaySound(const std::string& soundName) = 0;
  // The player's text form, for the log.
  virtual std::string ToString() const = 0;
};

class SoundEffectManager {
 public:
  // Stores `player` (null allowed) and logs "s_player = " with its text form.
  static void SetPlayer(ISoundEffectPlayer* player);
  static ISoundEffectPlayer* GetPlayer() { return s_player; }
  // Forwards to the registered player; without one, logs an error.
  static void Play(const std::string& soundName);

 private:
  static inline ISoundEffectPlayer* s_player = nullptr;
};

}  // namespace Vorlo::Core::Sound
