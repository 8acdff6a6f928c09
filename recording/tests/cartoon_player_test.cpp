// The scene player on the headless stage with the stock park and the stock
// characters: a scripted take recorded through the recordable groups plays
// back onto a cast rebuilt from the scene's rows, in step with its voice.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/bundles/asset_providers.h"
#include "data/db/cartoon_methods.h"
#include "data/db/db.h"
#include "data/testing/stored_rows.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/transform.h"
#include "engine/render/png.h"
#include "engine/testing/engine_fixture.h"
#include "framework/sound/wav.h"
#include "recording/events/binary_stream.h"
#include "recording/groups/recordable_group_player.h"
#include "recording/playback/cartoon_player.h"
#include "recording/testing/scripted_take.h"
#include "recording/tests/screen_difference.h"
#include "recording/tests/test_util.h"
#include "stage/characters/character.h"
#include "stage/testing/stage_harness.h"

namespace Skitmaster {
namespace {

using Cartoons::CartoonScene;
using Cartoons::CartoonSceneMethods;
using engine::testing::LogCapture;
using Skitmaster::testing::StageHarness;

using Skitmaster::testing::Pose;
using Skitmaster::testing::Sample;
using Skitmaster::testing::ScriptedTake;

class ScenePlayer : public ::testing::Test {
 protected:
  ScenePlayer() : h(SKIT_CONTENT_DIR, 640, 360), takes(h), stage(takes.Stage()) {}

  void SetUp() override {
    ASSERT_NE(stage, nullptr);
    ASSERT_GE(takes.Stock().size(), 3u);
  }

  CartoonScene NewScene() { return takes.NewScene(); }
  static CartoonScene Reload(const CartoonScene& scene) { return ScriptedTake::Reload(scene); }
  std::vector<Sample> RecordTake(CartoonScene& scene, const std::vector<int>& characters, float seconds,
                                 const std::function<void(std::size_t)>& afterFrame = {}) {
    return takes.Record(scene, characters, seconds, afterFrame);
  }
  std::vector<Character*> Cast() const { return takes.Cast(); }
  std::vector<std::vector<Pose>> Poses() const { return takes.Poses(); }
  static const Sample& At(const std::vector<Sample>& take, float seconds) { return ScriptedTake::At(take, seconds); }

  // Every piece's pose against the take's, within what the file keeps (and
  // the sampler's thresholds).
  static int Mismatches(const std::vector<std::vector<Pose>>& got, const Sample& want, std::vector<int> skip = {}) {
    int bad = 0;
    EXPECT_EQ(got.size(), want.groups.size());
    for (std::size_t g = 0; g < got.size() && g < want.groups.size(); ++g) {
      if (std::find(skip.begin(), skip.end(), static_cast<int>(g)) != skip.end()) continue;
      EXPECT_EQ(got[g].size(), want.groups[g].size());
      for (std::size_t p = 0; p < got[g].size() && p < want.groups[g].size(); ++p) {
        const Pose &a = got[g][p], &b = want.groups[g][p];
        const bool same = glm::length(a.position - b.position) < 2e-4f && std::abs(glm::dot(a.rotation, b.rotation)) > 0.99999f &&
                          glm::length(a.scale - b.scale) < 2e-4f;
        if (!same) {
          if (bad < 5) ADD_FAILURE() << "group " << g << " piece " << p << " at " << want.ms << " ms";
          ++bad;
        }
      }
    }
    return bad;
  }

  // Plays the scene through the file loader; the start action (or none).
  CartoonPlayer::PlayFunction Play(const CartoonScene& scene, std::shared_ptr<IPlayhead>& playhead) {
    return takes.Play(scene, playhead);
  }

  StageHarness h;
  ScriptedTake takes;
  SkitCanvas* stage;
};

TEST_F(ScenePlayer, ATakePlaysBackAsItWasActedAndInStepWithTheVoiceThroughAPause) {
  CartoonScene scene = NewScene();
  const std::vector<Sample> take = RecordTake(scene, {0, 1, 2}, 1.5f);
  ASSERT_GT(take.size(), 80u);

  std::shared_ptr<IPlayhead> playhead;
  CartoonPlayer::PlayFunction play = Play(Reload(scene), playhead);
  ASSERT_TRUE(play);
  ASSERT_TRUE(playhead);
  EXPECT_TRUE(CartoonPlayer::IsPlaying(stage));
  const std::vector<Character*> cast = Cast();
  ASSERT_EQ(cast.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(cast[static_cast<std::size_t>(i)]->CharacterId(), takes.Stock()[static_cast<std::size_t>(i)]) << "row order gives the sorting layers";
    ASSERT_TRUE(cast[static_cast<std::size_t>(i)]->GetComponent<RecordableGroup>()->IsPlaying());
  }
  // Before the start: the opening snapshot.
  h.RunFrames(2);
  EXPECT_EQ(Mismatches(Poses(), take.front()), 0);

  play();
  int frame = 0, compared = 0;
  bool paused = false;
  while (frame < 200) {
    const float t = playhead->Time();  // what the players read this frame
    const bool running = playhead->IsPlaying();
    h.RunFrames(1);
    ++frame;
    if (!running && !paused) break;
    if (frame % 7 == 0) {
      EXPECT_EQ(Mismatches(Poses(), At(take, t)), 0) << "at " << t << " s";
      ++compared;
    }
    if (frame == 40) {
      playhead->Pause();
      paused = true;
      const float held = playhead->Time();
      const auto poses = Poses();
      h.RunFrames(30);
      EXPECT_EQ(playhead->Time(), held);
      EXPECT_EQ(Mismatches(Poses(), At(take, held)), 0) << "the cast holds with the voice";
      playhead->Play();
      paused = false;
    }
  }
  EXPECT_GE(compared, 8);
  EXPECT_TRUE(playhead->IsFinished());
  // At the end the stage stands as the take stood just before the voice's end.
  EXPECT_EQ(Mismatches(Poses(), At(take, 1.5f)), 0);

  CartoonPlayer::StopPlayback(stage);
  EXPECT_FALSE(CartoonPlayer::IsPlaying(stage));
}

using Skitmaster::testing::Compare;
using Skitmaster::testing::ScreenDifference;

TEST_F(ScenePlayer, ThePlayedTakeLooksLikeTheActedOneAtTheSameTimes) {
  if (!h.HasGl()) GTEST_SKIP() << "no headless GL here";
  CartoonScene scene = NewScene();
  const std::vector<std::size_t> shots = {20, 50, 70};  // not on a whole millisecond
  std::map<std::size_t, engine::render::Image> acted;
  const std::vector<Sample> take = RecordTake(scene, {0, 1, 2}, 1.25f, [&](std::size_t sample) {
    if (std::find(shots.begin(), shots.end(), sample) != shots.end()) acted[sample] = h.Screen();
  });
  ASSERT_EQ(acted.size(), shots.size());

  std::shared_ptr<IPlayhead> playhead;
  CartoonPlayer::PlayFunction play = Play(Reload(scene), playhead);
  ASSERT_TRUE(play);
  play();
  std::map<std::size_t, engine::render::Image> played;
  while (playhead->IsPlaying() && played.size() < shots.size()) {
    const float t = playhead->Time();
    h.RunFrames(1);
    const std::size_t shown = static_cast<std::size_t>(&At(take, t) - take.data());
    if (acted.count(shown) && !played.count(shown)) played[shown] = h.Screen();
  }
  ASSERT_EQ(played.size(), shots.size());
  for (std::size_t k : shots) {
    const ScreenDifference d = Compare(acted[k], played[k]);
    std::cout << "screen at " << take[k].ms << " ms: mean difference " << d.mean << ", pixels changed " << d.changed
              << "\n";
    EXPECT_LT(d.mean, 0.01) << take[k].ms << " ms";
    EXPECT_LT(d.changed, 0.03) << take[k].ms << " ms";
  }
  // With SKIT_SCREENSHOTS set, the acted and the played screen to compare by eye.
  if (const char* folder = std::getenv("SKIT_SCREENSHOTS")) {
    engine::render::png::WriteFile(std::string(folder) + "/scene_player_acted.png", acted[shots[1]]);
    engine::render::png::WriteFile(std::string(folder) + "/scene_player_played.png", played[shots[1]]);
  }
}

// A voice cut short plays what it holds, and the log says which file and
// how much of it is there; a FIFO in its place is refused at once (its length
// and its sound), with a line naming it, instead of holding the player.
TEST_F(ScenePlayer, AVoiceCutShortPlaysWhatItHoldsAndAFifoInItsPlaceIsRefusedAtOnce) {
  CartoonScene scene = NewScene();
  RecordTake(scene, {0}, 1.0f);
  const std::string voice = CartoonSceneMethods::AbsoluteAudioRecordingPath(scene)->string();
  SavWav::WaitForSave(voice);
  const float whole = CartoonSceneMethods::Duration(scene);
  ASSERT_GT(whole, 0.9f);

  std::vector<std::uint8_t> bytes = testing::ReadAll(voice);
  bytes.resize(44 + (bytes.size() - 44) / 2 / 4 * 4);
  testing::WriteAll(voice, bytes);
  {
    LogCapture log;
    std::shared_ptr<IPlayhead> playhead;
    CartoonPlayer::PlayFunction play = Play(Reload(scene), playhead);
    ASSERT_TRUE(play) << "what the file holds plays";
    play();
    h.RunFrames(1);
    const engine::AudioClip* clip = stage->VoiceAudioSource()->clip().get();
    ASSERT_NE(clip, nullptr);
    EXPECT_NEAR(clip->length(), whole / 2, 0.05f);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "the sound file '" + voice + "' is cut short: it ends after"));
    CartoonPlayer::StopPlayback(stage);
  }

  std::filesystem::remove(voice);
  ASSERT_EQ(::mkfifo(voice.c_str(), 0600), 0);
  LogCapture log;
  EXPECT_EQ(CartoonSceneMethods::Duration(scene), 0.0f);
  std::shared_ptr<IPlayhead> playhead;
  EXPECT_FALSE(Play(Reload(scene), playhead));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "the scene's voice recording '" + voice + "' cannot be played: refused '" +
                                                       voice + "': it is a FIFO, not a regular file"));
}

// Hands the character templates over late, the more the earlier a bundle
// is in `slowFirst`, so that loads end in the reverse of the order asked.
class LateTemplates : public Cartoons::IAssetProvider {
 public:
  LateTemplates(std::shared_ptr<Cartoons::IAssetProvider> inner, std::vector<std::string> slowFirst)
      : _inner(std::move(inner)), _slowFirst(std::move(slowFirst)) {}
  engine::FrameTask GetObject(std::string bundle, Cartoons::TypeTest isType, Cartoons::ObjectCallback callback) override {
    const auto at = std::find(_slowFirst.begin(), _slowFirst.end(), bundle);
    const int frames = 4 * static_cast<int>(_slowFirst.end() - at);
    for (int i = 0; i < frames; ++i) co_await engine::NextFrame();
    finished.push_back(bundle);
    engine::FrameTask get = _inner->GetObject(bundle, isType, std::move(callback));
    co_await std::move(get);
  }
  std::vector<std::string> finished;

 private:
  std::shared_ptr<Cartoons::IAssetProvider> _inner;
  std::vector<std::string> _slowFirst;
};

// Characters loading side by side go on the stage in the order asked for,
// whatever order their loads finish in: the container's order, the sorting
// layers and the callbacks all follow the list.
TEST_F(ScenePlayer, ACastIsPlacedInTheOrderAskedForWhateverOrderItsLoadsFinishIn) {
  std::vector<int> ids;
  std::vector<std::string> bundles;
  for (std::size_t i = 0; i < 3; ++i) {
    const auto row = *Cartoons::testing::Stored<Cartoons::Character>(takes.Stock()[i]);
    ids.push_back(row.Id);
    bundles.push_back(row.BundleName.value_or(""));
  }
  auto inner = h.Content().CharacterAssetProvider;
  auto late = std::make_shared<LateTemplates>(inner, bundles);
  h.Content().CharacterAssetProvider = late;
  std::vector<std::size_t> placed;
  bool done = false;
  CartoonPlayer::AddCharactersInOrder(
      stage, ids, [&](std::size_t i, engine::SceneObject* object) { placed.push_back(object ? i : 99); },
      [&] { done = true; });
  EXPECT_TRUE(h.RunUntil([&] { return done; }));
  h.Content().CharacterAssetProvider = inner;
  EXPECT_EQ(late->finished, std::vector<std::string>(bundles.rbegin(), bundles.rend()));
  EXPECT_EQ(placed, (std::vector<std::size_t>{0, 1, 2}));
  ASSERT_EQ(stage->Characters()->children().size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const Character* c = stage->Characters()->children()[i]->GetComponent<Character>();
    EXPECT_EQ(c->CharacterId(), ids[i]);
    EXPECT_EQ(c->SortingLayer(), static_cast<int>(i));
  }
  EXPECT_EQ(stage->CharacterCount(), 3);
}

TEST_F(ScenePlayer, TheFirstFrameOfATakeIsSetUpWithNoPlayerLeft) {
  CartoonScene scene = NewScene();
  const std::vector<Sample> take = RecordTake(scene, {2, 0}, 0.5f);
  bool done = false;
  CartoonPlayer::SetupScene(Reload(scene), stage, std::make_shared<BinaryEventFactory>(), [&] { done = true; });
  ASSERT_TRUE(h.RunUntil([&] { return done; }));
  EXPECT_FALSE(CartoonPlayer::IsPlaying(stage));
  ASSERT_EQ(Cast().size(), 2u);
  EXPECT_EQ(Mismatches(Poses(), take.front()), 0);
}

TEST_F(ScenePlayer, ADamagedEventFileAMissingVoiceAndMissingMusicEachLeaveTheRestPlaying) {
  CartoonScene scene = NewScene();
  const std::vector<Sample> take = RecordTake(scene, {0, 1, 2}, 1.0f);
  scene = Reload(scene);
  auto scripts = CartoonSceneMethods::CharacterScripts(scene);
  ASSERT_EQ(scripts.size(), 3u);
  // The second character's file loses its end; the music names a theme that is not there.
  const auto damaged = Cartoons::CharacterScriptMethods::AbsScriptPath(scripts[1])->string();
  {
    // The first half of its events, then a record cut short.
    BinaryEventFactory factory;
    std::vector<std::vector<std::uint8_t>> records;
    {
      auto reader = factory.MakeReader(damaged);
      for (const ICharacterEvent* e : reader->Read()) {
        if (!e) break;
        records.push_back(testing::Record(*e));
      }
    }
    ASSERT_GT(records.size(), 10u);
    BinaryWriter file(damaged);
    for (char c : BinaryEventWriter::HEADER) file.WriteByte(static_cast<std::uint8_t>(c));
    file.WriteInt16(BinaryEventWriter::kVersion);
    for (std::size_t i = 0; i < records.size() / 2; ++i) file.WriteBytes(records[i]);
    file.WriteBytes(std::vector<std::uint8_t>{4, 0, 0, 0, 2, 0});
    file.Close();
  }
  scene.MusicThemeId = 999;
  scene.MusicMoodIndex = 0;
  // The music source still holds the last scene's clip, paused.
  engine::AudioSource* music = stage->MusicAudioSource();
  music->SetClip(engine::AudioClip::Create("last scene", 44100 * 4, 1, 44100));
  music->Play();
  music->Pause();

  LogCapture log;
  std::shared_ptr<IPlayhead> playhead;
  CartoonPlayer::PlayFunction play = Play(scene, playhead);
  ASSERT_TRUE(play);
  play();
  EXPECT_FALSE(music->isPlaying()) << "the last scene's music stays silent";
  EXPECT_EQ(music->clip(), nullptr);
  ASSERT_TRUE(h.RunUntil([&] { return !playhead->IsPlaying(); }, 200));
  EXPECT_EQ(Mismatches(Poses(), At(take, 1.0f), {3}), 0) << "everyone but the damaged character plays to the end";
  EXPECT_TRUE(Cast()[1]->GetComponent<RecordableGroup>()->Player()->HasFailed());
  EXPECT_TRUE(log.Contains(engine::LogType::Error, damaged));
  CartoonPlayer::StopPlayback(stage);

  // Without its voice file the scene is ready with no start action and shows its opening snapshot.
  std::filesystem::remove(*CartoonSceneMethods::AbsoluteAudioRecordingPath(scene));
  scene.MusicThemeId = 0;
  play = Play(scene, playhead);
  EXPECT_FALSE(play);
  ASSERT_TRUE(playhead);
  h.RunFrames(3);
  EXPECT_TRUE(playhead->IsFinished());
  EXPECT_EQ(Mismatches(Poses(), take.front(), {3}), 0);
  EXPECT_EQ(Cast().size(), 3u);
}

TEST_F(ScenePlayer, ReplayStartsOverAStopEndsPreparationAndWhatCannotPlayIsRefused) {
  CartoonScene scene = NewScene();
  const std::vector<Sample> take = RecordTake(scene, {0, 1}, 1.0f);
  scene = Reload(scene);
  std::shared_ptr<IPlayhead> playhead;
  CartoonPlayer::PlayFunction play = Play(scene, playhead);
  ASSERT_TRUE(play);
  play();
  h.RunFrames(30);
  CartoonPlayer::ResetPlayback(stage);
  EXPECT_TRUE(playhead->IsPlaying());
  EXPECT_LT(playhead->Time(), 0.02f);
  h.RunFrames(1);
  EXPECT_EQ(Mismatches(Poses(), At(take, 0.0f)), 0) << "every group from its opening snapshot";

  CartoonPlayer::StopPlayback(stage);

  // A group of a type the player does not know gets no player.
  engine::SceneObject* odd = engine::SceneObject::Create("odd", stage->sceneObject());
  auto* unknown = odd->AddComponent<RecordableGroup>(static_cast<RecordableGroup::EType>(7));
  {
    LogCapture log;
    bool prepared = false;
    CartoonPlayer::PrepareToPlay(scene, stage, std::make_shared<BinaryEventFactory>(), playhead, [&] { prepared = true; });
    ASSERT_TRUE(h.RunUntil([&] { return prepared; }));
    EXPECT_FALSE(unknown->IsPlaying());
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "Unhandled RecordableGroup.Name: 7"));
    CartoonPlayer::StopPlayback(stage);
  }
  engine::Object::DestroyImmediate(odd);

  bool completed = false;
  CartoonPlayer::PrepareToPlay(scene, stage, std::make_shared<BinaryEventFactory>(), playhead, [&] { completed = true; });
  CartoonPlayer::StopPlayback(stage);  // the screen leaves while the cast loads
  ASSERT_TRUE(h.RunUntil([&] { return completed; }));
  h.RunFrames(2);
  EXPECT_TRUE(Cast().empty());
  EXPECT_FALSE(CartoonPlayer::IsPlaying(stage));

  // A character that cannot load still counts on the stage, and calls back once with nothing.
  const int count = stage->CharacterCount();
  int calls = 0;
  engine::SceneObject* got = stage->Characters();
  ASSERT_TRUE(h.Run(CartoonPlayer::AddCharacterDirect(stage, 99999, 0, [&](engine::SceneObject* o) { ++calls, got = o; })));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(got, nullptr);
  EXPECT_EQ(stage->CharacterCount(), count + 1);
}

}  // namespace
}  // namespace Skitmaster
