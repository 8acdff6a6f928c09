/*
 * Runs SimpleSoundEffectPlayer inside the engine against a temporary resources folder of real WAV
 * files. The tests add the component to a scene object, run frames so that its Start loads the
 * folder, then play through SoundEffectManager and look at the audio sources and the captured log.
 * They also cover what the slot holds after a player is destroyed, and a folder that does not
 * exist.
 */
#include "framework/sound/sound_effect_player.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/application.h"
#include "engine/core/scene_object.h"
#include "engine/media/wav_file.h"
#include "engine/testing/engine_fixture.h"
#include "engine/testing/test_files.h"

namespace {

using engine::AudioSource;
using engine::LogType;
using engine::SceneObject;
using engine::testing::LogCapture;
using engine::testing::RunFrames;
using engine::testing::TempDir;
using Vorlo::Core::Sound::SimpleSoundEffectPlayer;
using Vorlo::Core::Sound::SoundEffectManager;

// Builds the resources folder anew for each test: two good sounds, one in a nested folder, one
// with a sound extension but no sound in it, and a text file. The destructor puts an empty
// configuration back, so the path does not outlive the folder.
class SoundEffectPlayerTest : public engine::testing::EngineTest {
 protected:
  SoundEffectPlayerTest() {
    const std::filesystem::path folder = dir_.File("sound_effects");
    std::filesystem::create_directories(folder / "nested");
    // One second of mono sound at 44100 Hz, long enough to be still playing after the 30 frames
    // run below.
    const std::vector<std::int16_t> second(44100, 1000);
    engine::media::WriteWavFile((folder / "pop.wav").string(), second, 1, 44100);
    // The upper-case extension checks that the file type is matched without regard to case.
    engine::media::WriteWavFile((folder / "ding.WAV").string(), second, 1, 44100);
    engine::media::WriteWavFile((folder / "nested" / "deep.wav").string(), second, 1, 44100);
    std::ofstream(folder / "broken.wav") << "not a sound";
    std::ofstream(folder / "notes.txt") << "not a sound either";
    engine::Application::Config config;
    // The player appends its own folder name, by default sound_effects, so this is the parent
    // folder.
    config.resourcesPath = folder.parent_path().string();
    engine::Application::Configure(config);
  }
  ~SoundEffectPlayerTest() override { engine::Application::Configure({}); }

  // The source that plays `clip` on the player's object.
  static AudioSource* SourceOf(SimpleSoundEffectPlayer* player, const std::string& clip) {
    for (auto* s : player->sceneObject()->GetComponents<AudioSource>()) {
      if (s->clip() && s->clip()->name() == clip) return s;
    }
    return nullptr;
  }

  TempDir dir_;
};

TEST_F(SoundEffectPlayerTest, LoadsTheFolderAndPlaysByNameFromTheStart) {
  LogCapture log;
  auto* player = SceneObject::Create("sfx")->AddComponent<SimpleSoundEffectPlayer>();
  // Start reads the volume in the first frame, so setting it after AddComponent is early enough.
  // Awake has already run by now, as the filled slot shows.
  player->SetVolume(0.5f);
  EXPECT_EQ(SoundEffectManager::GetPlayer(), player);
  EXPECT_TRUE(log.Contains(LogType::Info, "s_player = sfx (SimpleSoundEffectPlayer)"));
  RunFrames(1);

  // Each sound file directly in the folder has a source of its own; a file
  // that does not decode is named in the log and skipped.
  EXPECT_EQ(player->sceneObject()->GetComponents<AudioSource>().size(), 2u);
  EXPECT_TRUE(log.Contains(LogType::Error, "broken.wav"));
  AudioSource* pop = SourceOf(player, "pop");
  ASSERT_NE(pop, nullptr);
  ASSERT_NE(SourceOf(player, "ding"), nullptr);
  EXPECT_FLOAT_EQ(pop->volume(), 0.5f);

  SoundEffectManager::Play("pop");
  EXPECT_TRUE(pop->isPlaying());
  RunFrames(30);
  EXPECT_GT(pop->time(), 0.4f);
  SoundEffectManager::Play("pop");  // still playing: starts again from the beginning
  EXPECT_TRUE(pop->isPlaying());
  EXPECT_EQ(pop->time(), 0.0f);

  SoundEffectManager::Play("deep");  // only the folder itself is read
  EXPECT_TRUE(log.Contains(LogType::Error, "Couldn't find sound effect named deep"));
  EXPECT_FALSE(SourceOf(player, "ding")->isPlaying());
}

TEST_F(SoundEffectPlayerTest, DestroyingAPlayerEmptiesTheSlot) {
  auto* first = SceneObject::Create("first")->AddComponent<SimpleSoundEffectPlayer>();
  auto* second = SceneObject::Create("second")->AddComponent<SimpleSoundEffectPlayer>();
  EXPECT_EQ(SoundEffectManager::GetPlayer(), second);
  engine::Object::DestroyImmediate(first->sceneObject());
  EXPECT_EQ(SoundEffectManager::GetPlayer(), nullptr);  // even though the second registered later

  LogCapture log;
  SoundEffectManager::Play("pop");
  EXPECT_TRUE(log.Contains(LogType::Error, "Attempt to play a sound without a sound effect player."));
}

TEST_F(SoundEffectPlayerTest, AMissingFolderLoadsNothingAndSaysSo) {
  LogCapture log;
  auto* player = SceneObject::Create("sfx")->AddComponent<SimpleSoundEffectPlayer>();
  // The folder name has to change before RunFrames, since Start reads it once.
  player->SetSoundEffectFolderName("no_such_folder");
  RunFrames(1);
  EXPECT_TRUE(log.Contains(LogType::Warning, "no_such_folder"));
  EXPECT_TRUE(player->sceneObject()->GetComponents<AudioSource>().empty());
  player->PlaySound("pop");
  EXPECT_TRUE(log.Contains(LogType::Error, "Couldn't find sound effect named pop"));
}

}  // namespace
