/*
 * Checks the manager alone, with a fake player in the slot, so no engine object or audio is
 * needed.
 */
#include "framework/sound/sound_effects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/testing/engine_fixture.h"

namespace {

using Vorlo::Core::Sound::ISoundEffectPlayer;
using Vorlo::Core::Sound::SoundEffectManager;

// Records the names it is given in order, which shows repeated requests arriving one by one.
class FakePlayer : public ISoundEffectPlayer {
 public:
  void PlaySound(const std::string& name) override { played.push_back(name); }
  std::string ToString() const override { return "FakePlayer"; }
  std::vector<std::string> played;
};

TEST(SoundEffectManagerTest, ForwardsToTheRegisteredPlayerOrLogs) {
  engine::testing::LogCapture log;
  FakePlayer player;
  SoundEffectManager::SetPlayer(&player);
  EXPECT_TRUE(log.Contains(engine::LogType::Info, "s_player = FakePlayer"));
  SoundEffectManager::Play("pop");
  SoundEffectManager::Play("pop");
  EXPECT_EQ(player.played, (std::vector<std::string>{"pop", "pop"}));
  // Emptying the slot also matters after the test: the pointer is static and the fake is a local.
  SoundEffectManager::SetPlayer(nullptr);
  SoundEffectManager::Play("pop");
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "Attempt to play a sound without a sound effect player."));
  EXPECT_EQ(player.played.size(), 2u);
}

}  // namespace
