/*
 * Holds one raw player pointer that it does not own and forwards play requests to it, so a player
 * must leave the slot before it dies.
 */
#include "framework/sound/sound_effects.h"

#include "engine/core/log.h"

namespace Vorlo::Core::Sound {

void SoundEffectManager::SetPlayer(ISoundEffectPlayer* player) {
  s_player = player;
  engine::Log::Info("s_player = " + (player ? player->ToString() : std::string()));
}

void SoundEffectManager::Play(const std::string& soundName) {
  if (!s_player) {
    engine::Log::Error("Attempt to play a sound without a sound effect player.");
    return;
  }
  s_player->PlaySound(soundName);
}

}  // namespace Vorlo::Core::Sound
