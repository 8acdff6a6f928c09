// The scene player on the headless stage with the stock park and the stock
// characters: a scripted take recorded through the recordable groups plays
// back onto a cast rebuilt from the scene's rows, in step with its voice.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/db/cartoon_methods.h"
#include "data/db/cartoon_tool.h"
#include "data/db/data_files.h"
#include "data/db/db.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/testing/engine_fixture.h"
#include "framework/sound/wav.h"
#include "recording/cartoon_player.h"
#include "recording/recordable_group_player.h"
#include "stage/character.h"
#include "stage/limb.h"
#include "stage/testing/stage_harness.h"

namespace Skitmaster {
namespace {

using Cartoons::CartoonScene;
using Cartoons::CartoonSceneMethods;
using engine::testing::LogCapture;
using Skitmaster::testing::StageHarness;

constexpr const char* kPark = "backgrounds/park/park";

struct Pose {
  engine::Vector3 position;
  engine::Quaternion rotation;
  engine::Vector3 scale;
};
// One frame of the take: its event time and every recorded piece's pose,
// group by group (camera, setting, then the characters in row order).
struct Sample {
  int ms = 0;
  std::vector<std::vector<Pose>> groups;
};

class ScenePlayer : public ::testing::Test {
 protected:
  ScenePlayer() : h(SKIT_CONTENT_DIR, 640, 360) {}

  void SetUp() override {
    ASSERT_TRUE(h.MergeCatalog());
    ASSERT_TRUE(h.Run(h.Controller()->SetAndFadeInCoroutine(h.SettingRow(kPark), StageHarness::SceneLook(),
                                                            [](SkitCanvas*) {}, StageHarness::HiddenLook())));
    stage = h.Controller()->SkitCanvas();
    ASSERT_NE(stage, nullptr);
    ASSERT_NE(stage->Background(), nullptr);
    // The camera rig and the setting, recorded as wholes.
    engine::SceneObject* rig = stage->CameraContainer();
    rig->AddComponent<RecordableObject>();
    camera = rig->AddComponent<RecordableGroup>(RecordableGroup::EType::Camera,
                                                std::vector<engine::Ref<RecordableObject>>{rig->GetComponent<RecordableObject>()});
    engine::SceneObject* setting = stage->Background()->sceneObject();
    setting->AddComponent<RecordableObject>();
    background = setting->AddComponent<RecordableGroup>(
        RecordableGroup::EType::Background, std::vector<engine::Ref<RecordableObject>>{setting->GetComponent<RecordableObject>()});
    for (const char* folder : {"audio-recordings", "camera-scripts", "background-scripts", "character-scripts"}) {
      std::filesystem::create_directories(h.Folder().data() / folder);
    }
    for (const auto& row : Cartoons::DB::Connection().Table<Cartoons::Character>().ToList()) stock.push_back(row.Id);
    ASSERT_GE(stock.size(), 3u);
  }

  // A new scene of the park, not yet recorded.
  CartoonScene NewScene() {
    Cartoons::Genre genre;
    genre.Id = 1;
    Cartoons::Cartoon cartoon = Cartoons::CartoonTool::MakeNewCartoon(genre);
    Cartoons::DB::Connection().Insert(cartoon);
    Cartoons::SceneType type;
    type.Id = 1;
    CartoonScene scene = Cartoons::CartoonTool::MakeNewScene(cartoon.Id, type, 0);
    scene.BackgroundId = h.SettingRow(kPark).Id;
    scene.MusicThemeId = 0;
    scene.MusicMoodIndex = -1;
    Cartoons::DB::Connection().Insert(scene);
    return scene;
  }

  std::vector<Character*> Cast() const {
    std::vector<Character*> cast(static_cast<std::size_t>(stage->Characters()->children().size()), nullptr);
    for (const auto& child : stage->Characters()->children()) {
      if (child->IsDestroyed()) continue;
      auto* c = child->GetComponent<Character>();
      if (c && c->SortingLayer() < static_cast<int>(cast.size())) cast[static_cast<std::size_t>(c->SortingLayer())] = c;
    }
    std::erase(cast, nullptr);
    return cast;
  }
  std::vector<RecordableGroup*> Groups() const {
    std::vector<RecordableGroup*> groups{camera, background};
    for (Character* c : Cast()) groups.push_back(c->GetComponent<RecordableGroup>());
    return groups;
  }
  std::vector<std::vector<Pose>> Poses() const {
    std::vector<std::vector<Pose>> out;
    for (RecordableGroup* g : Groups()) {
      auto& poses = out.emplace_back();
      for (const auto& o : g->RecordableObjects()) {
        const engine::Transform* t = o->transform();
        poses.push_back({t->localPosition(), t->localRotation(), t->localScale()});
      }
    }
    return out;
  }

  // Acts a scene of `characters` (indices into the stock rows) for
  // `seconds`: the cast walks across the park and the camera pans, while
  // every group records into the scene's files and the voice is saved.
  std::vector<Sample> RecordTake(CartoonScene& scene, const std::vector<int>& characters, float seconds) {
    std::vector<Sample> take;
    for (std::size_t i = 0; i < characters.size(); ++i) {
      engine::SceneObject* loaded = nullptr;
      EXPECT_TRUE(h.Run(CartoonPlayer::AddCharacterDirect(stage, stock[static_cast<std::size_t>(characters[i])],
                                                          static_cast<int>(i), [&](engine::SceneObject* o) { loaded = o; })));
      EXPECT_NE(loaded, nullptr);
    }
    h.RunFrames(2);
    auto factory = std::make_shared<BinaryEventFactory>();
    scene.CameraScriptPath = Cartoons::CartoonTool::MakeCameraBinRelPath();
    scene.BackgroundScriptPath = Cartoons::CartoonTool::MakeBackgroundBinRelPath();
    scene.AudioRecordingPath = Cartoons::NewRelPath("audio-recordings", ".wav");
    Cartoons::DB::Connection().Update(scene);
    const double start = engine::Time::realtimeSinceStartup();
    camera->AddRecorders(factory->MakeWriter(CartoonSceneMethods::AbsoluteCameraScriptPath(scene)->string()), start);
    background->AddRecorders(factory->MakeWriter(CartoonSceneMethods::AbsoluteBackgroundScriptPath(scene)->string()), start);
    const std::vector<Character*> cast = Cast();
    for (std::size_t i = 0; i < cast.size(); ++i) {
      auto script = Cartoons::CartoonTool::MakeNewCharacterScript(cast[i]->CharacterId(), scene.Id);
      Cartoons::DB::Connection().Insert(script);
      cast[i]->GetComponent<RecordableGroup>()->AddRecorders(
          factory->MakeWriter(Cartoons::CharacterScriptMethods::AbsScriptPath(script)->string()), start);
    }
    take.push_back({0, Poses()});  // the opening snapshot
    const int frames = static_cast<int>(seconds * 60.0f);
    for (int f = 1; f <= frames; ++f) {
      for (std::size_t i = 0; i < cast.size(); ++i) {
        engine::Transform* t = cast[i]->transform();
        t->SetLocalPosition(t->localPosition() + engine::Vector3(0.03f * std::cos(0.05f * f + i), 0.01f * std::sin(0.1f * f), 0));
        if (auto limbs = cast[i]->sceneObject()->GetComponentsInChildren<Limb>(); !limbs.empty()) {
          limbs[0]->transform()->SetLocalRotation(engine::quat::Euler(0, 0, 40.0f * std::sin(0.07f * f)));
        }
      }
      stage->CameraContainer()->transform()->SetLocalPosition(stage->CameraContainer()->transform()->localPosition() +
                                                              engine::Vector3(0.01f, 0, 0));
      h.RunFrames(1);
      take.push_back({RecordableGroup::EventTime(engine::Time::realtimeSinceStartup(), start), Poses()});
    }
    for (RecordableGroup* g : Groups()) g->RemoveRecorders();
    auto voice = engine::AudioClip::Create("voice", static_cast<int>(seconds * 22050), 1, 22050);
    EXPECT_TRUE(SavWav::Save(scene.AudioRecordingPath->substr(0, scene.AudioRecordingPath->size() - 4), *voice, seconds));
    stage->DestroyAllCharacters();
    h.RunFrames(1);
    // The stage as the take left it: the camera where it ended.
    return take;
  }

  // The take's poses as they stood at the last frame before `seconds`.
  static const Sample& At(const std::vector<Sample>& take, float seconds) {
    const Sample* last = &take.front();
    for (const Sample& s : take) {
      if (static_cast<float>(s.ms) / 1000.0f < seconds) last = &s;
    }
    return *last;
  }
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

  CartoonScene Reload(const CartoonScene& scene) { return *Cartoons::DB::Connection().Find<CartoonScene>(scene.Id); }

  // Plays the scene through the file loader; the start action (or none).
  CartoonPlayer::PlayFunction Play(const CartoonScene& scene, std::shared_ptr<IPlayhead>& playhead) {
    bool ready = false;
    CartoonPlayer::PlayFunction play;
    CartoonPlayer::PlayScene(scene, stage, WWWAudioClipLoader::Make(h.Runner()), std::make_shared<BinaryEventFactory>(),
                             [&](CartoonPlayer::PlayFunction p, std::shared_ptr<IPlayhead> ph) {
                               ready = true;
                               play = std::move(p);
                               playhead = std::move(ph);
                             });
    EXPECT_TRUE(h.RunUntil([&] { return ready; }));
    return play;
  }

  StageHarness h;
  SkitCanvas* stage = nullptr;
  RecordableGroup* camera = nullptr;
  RecordableGroup* background = nullptr;
  std::vector<int> stock;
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
    EXPECT_EQ(cast[static_cast<std::size_t>(i)]->CharacterId(), stock[static_cast<std::size_t>(i)]) << "row order gives the sorting layers";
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
  const auto size = std::filesystem::file_size(damaged);
  std::filesystem::resize_file(damaged, size / 2 + 3);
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

TEST_F(ScenePlayer, ReplayStartsOverAndAStoppedPreparationLandsNoCharacter) {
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
  bool completed = false;
  CartoonPlayer::PrepareToPlay(scene, stage, std::make_shared<BinaryEventFactory>(), playhead, [&] { completed = true; });
  CartoonPlayer::StopPlayback(stage);  // the screen leaves while the cast loads
  ASSERT_TRUE(h.RunUntil([&] { return completed; }));
  h.RunFrames(2);
  EXPECT_TRUE(Cast().empty());
  EXPECT_FALSE(CartoonPlayer::IsPlaying(stage));
}

}  // namespace
}  // namespace Skitmaster
