#pragma once
// SimpleSoundEffectPlayer: plays the app's built-in sound effects by name.
// Before its first frame it loads every WAV, OGG and MP3 file of the folder
// `soundEffectFolderName` of the built-in resources folder, in file-name
// order, and gives each clip an audio source of its own on the player's
// object; a clip is named by its file name without the extension, and of two
// files with one name the later takes over.
#include <map>
#include <string>

#include "engine/core/component.h"
#include "framework/sound/sound_effects.h"

namespace engine {
class AudioSource;
}

namespace Vorlo::Core::Sound {

class SimpleSoundEffectPlayer : public engine::Component, public ISoundEffectPlayer {
 public:
  SimpleSoundEffectPlayer() = default;
  // A copy takes the settings, and builds its own sources.
  SimpleSoundEffectPlayer(const SimpleSoundEffectPlayer& other);

  // Settings, read before the first frame.
  void SetVolume(float volume) { _volume = volume; }
  void SetSoundEffectFolderName(std::string folder) { _soundEffectFolderName = std::move(folder); }

  // Plays the named clip from its beginning, also when it is still playing;
  // an unknown name is logged and plays nothing.
  void PlaySound(const std::string& soundName) override;
  std::string ToString() const override;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  float _volume = 1.0f;
  std::string _soundEffectFolderName = "sound_effects";
  std::map<std::string, engine::Ref<engine::AudioSource>, std::less<>> _audioSources;
};

}  // namespace Vorlo::Core::Sound
