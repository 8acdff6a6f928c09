// The playback screen, booted through the app's own scenes and driven by
// scripted taps, over a scene playback whose voice clock runs on the game
// clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/testing/boot_fixture.h"
#include "data/db/cartoon_methods.h"
#include "data/db/cartoon_tool.h"
#include "data/db/db.h"
#include "data/testing/stored_rows.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/media/wav_file.h"
#include "engine/testing/engine_fixture.h"
#include "engine/ui/text.h"
#include "framework/objects/scene_object_extensions.h"
#include "screens/menu/main_menu_controller.h"
#include "screens/player/player_controller.h"
#include "stage/canvas/skit_canvas.h"
#include "stage/canvas/skit_canvas_scene_controller.h"
#include "ui/globalui/global_ui.h"

namespace Skitmaster::testing {
namespace {

using engine::testing::RunFrames;
using engine::testing::RunUntil;
using Skitmaster::EScreens;
using Skitmaster::PlayerController;

// A voice clock over the game clock: it runs while played, and at the end of
// its length it stops and rewinds, as an audio source does.
class GameClockPlayhead : public Skitmaster::IPlayhead {
 public:
  // The length must be above 0, because Progress() divides by it. The fake playback makes a clock
  // only for such scenes.
  explicit GameClockPlayhead(float length) : length_(length) {}
  // The time is where the clock last stood plus the game time since it was started: paused at 0.5
  // and played again at game time 10, it reads 0.75 at 10.25. Settling first makes a clock that
  // has run out read 0 and not a time past its end.
  float Time() const override {
    Settle();
    return playing_ ? static_cast<float>(at_ + (engine::Time::time() - since_)) : static_cast<float>(at_);
  }
  float Progress() const override { return Time() / length_; }
  // Stopped and back at the start counts as finished, so a clock paused midway is not finished,
  // but one that was never played is.
  bool IsFinished() const override { return !IsPlaying() && Progress() <= 0.0f; }
  bool IsPlaying() const override {
    Settle();
    return playing_;
  }
  void Pause() override {
    // The time must be read while the clock still counts as playing; with the flag lowered first,
    // Time() would give the old start position.
    at_ = Time();
    playing_ = false;
  }
  void Play() override {
    Settle();
    // Playing a running clock changes nothing. Setting `since_` again would throw away the time
    // run since the last start.
    if (playing_) return;
    since_ = engine::Time::time();
    playing_ = true;
  }

 private:
  // No frame update drives this clock: its end is noticed by whichever call asks next. That is why
  // a const method changes the state and the fields are mutable.
  void Settle() const {
    if (playing_ && at_ + (engine::Time::time() - since_) >= length_) {
      playing_ = false;
      at_ = 0.0;
    }
  }
  float length_;
  mutable bool playing_ = false;
  mutable double at_ = 0.0, since_ = 0.0;
};

// A voice clock over the stage's voice source.
class VoicePlayhead : public Skitmaster::IPlayhead {
 public:
  explicit VoicePlayhead(engine::AudioSource* voice) : voice_(voice) {}
  // The reference can lose its source when the stage goes. The clock then reads 0 and counts as
  // stopped.
  float Time() const override { return voice_ ? voice_->time() : 0.0f; }
  float Progress() const override {
    // Without a clip, or with one of no length, the progress is 0, which avoids a division by
    // zero.
    return voice_ && voice_->clip() && voice_->clip()->length() > 0.0f ? Time() / voice_->clip()->length() : 0.0f;
  }
  bool IsPlaying() const override { return voice_ && voice_->isPlaying(); }
  // Relies on the source going back to 0 when its clip has ended, the same rule that the game
  // clock above follows.
  bool IsFinished() const override { return !IsPlaying() && Progress() <= 0.0f; }
  void Pause() override {
    if (voice_) voice_->Pause();
  }
  void Play() override {
    if (voice_) voice_->Play();
  }

 private:
  engine::Ref<engine::AudioSource> voice_;
};

// Stands in for the scene player and notes what was asked of it and when. It answers at once with
// a clock over the game time, later if `hold` is set, or with the stage's own sources if `onStage`
// is set; `onStage` takes precedence over `hold`.
class FakeScenePlayback : public Skitmaster::IScenePlayback {
 public:
  void PlayScene(const Cartoons::CartoonScene& scene, Skitmaster::SkitCanvas* canvas, engine::Component*,
                 PlayReady onPlayReady) override {
    played.push_back(scene.Id);
    playedAt.push_back(engine::Time::time());
    // Once a scene has come without a stage this stays false, however many good ones follow.
    stageSeen = stageSeen && canvas != nullptr;
    // The length comes from the stored recording, so a scene whose file is missing has a length of
    // 0.
    const float length = Cartoons::CartoonSceneMethods::Duration(scene);
    if (onStage && canvas) {
      // As the scene player does: the voice ready to start, the music
      // paused at its start until the voice goes.
      engine::AudioSource* voice = canvas->VoiceAudioSource();
      engine::AudioSource* music = canvas->MusicAudioSource();
      voice->SetClip(engine::AudioClip::Create("voice", static_cast<int>(length * 16000.0f), 1, 16000));
      // Twenty seconds, looped: longer than any voice used with it here, so the music cannot end
      // by itself and be taken for music that was stopped.
      music->SetClip(engine::AudioClip::Create("music", 16000 * 20, 1, 16000));
      music->SetLoop(true);
      // Playing and pausing at once leaves the source paused at its start, so that UnPause in the
      // start action sets it going together with the voice.
      music->Play();
      music->Pause();
      engine::Ref<engine::AudioSource> v(voice), m(music);
      onPlayReady(
          [v, m] {
            v->Play();
            m->UnPause();
          },
          std::make_shared<VoicePlayhead>(voice));
      return;
    }
    // The answer keeps the scene's length and not the scene, since that reference need not last
    // until Release().
    auto ready = [this, length, onPlayReady] {
      // No voice means an empty start action, as IScenePlayback promises, along with a playhead
      // that no one has started.
      if (!(length > 0.0f)) {
        onPlayReady(nullptr, std::make_shared<Skitmaster::SeekablePlayhead>(1.0f));
        return;
      }
      auto clock = std::make_shared<GameClockPlayhead>(length);
      // Listed before the answer goes out, so that `clocks.back()` is already the new clock when
      // the screen receives it.
      clocks.push_back(clock);
      onPlayReady([clock] { clock->Play(); }, clock);
    };
    if (hold) {
      pending.push_back(ready);
    } else {
      ready();
    }
  }
  void StopPlayback(Skitmaster::SkitCanvas*) override { ++stops; }
  void Release() {
    // The list is moved out before the answers run. An answer may lead to another PlayScene, which
    // with `hold` set would add to `pending` in the middle of the loop.
    auto waiting = std::move(pending);
    pending.clear();
    for (auto& r : waiting) r();
  }

  std::vector<int> played;
  std::vector<double> playedAt;
  std::vector<std::shared_ptr<GameClockPlayhead>> clocks;
  std::vector<std::function<void()>> pending;
  // While set, preparations wait in `pending` until Release() lets them answer.
  bool hold = false;
  // Plays on the stage's own audio sources.
  bool onStage = false;
  bool stageSeen = true;
  int stops = 0;
};

// Each test puts its fake playback in place before it boots and drives the screen by taps and
// frames. `completions` counts the runs of the completion action that Open() hands over.
class PlayerScreenTest : public BootTest {
 protected:
  PlayerScreenTest() {
    // Set before any boot, so that even the first scene goes to the fake. The override outlives
    // the fixture unless it is taken back, so the destructor clears it for the tests that follow.
    Skitmaster::IScenePlayback::Override(playback);
    // Pictures only when they are asked for: drawing every frame is slow.
    drawn = std::getenv("SKIT_SCREENSHOTS") != nullptr;
  }
  ~PlayerScreenTest() override { Skitmaster::IScenePlayback::Override(nullptr); }

  void BootToMenu() { ASSERT_NE(BootToEnteredMainMenu(), nullptr); }

  // A cartoon with a scene per entry: a voice of that many seconds, none
  // (not recorded) for a negative length, a missing file for 0.
  Cartoons::Cartoon MakeCartoon(const std::string& title, const std::vector<float>& voices,
                                const std::vector<int>& cast = {}) {
    auto& c = Cartoons::DB::Connection();
    const auto genre = Cartoons::testing::FirstOf<Cartoons::Genre>(c).value_or(Cartoons::Genre{});
    const auto type = Cartoons::testing::FirstOf<Cartoons::SceneType>(c).value_or(Cartoons::SceneType{});
    const auto setting = Cartoons::testing::FirstIn(Cartoons::testing::VisibleSettings(c));
    Cartoons::Cartoon cartoon = Cartoons::CartoonTool::MakeNewCartoon(genre);
    if (!title.empty()) cartoon.Title = title;
    Cartoons::testing::Add(cartoon, c);
    for (std::size_t i = 0; i < voices.size(); ++i) {
      // The position in the list becomes the scene's place in the story.
      Cartoons::CartoonScene scene = Cartoons::CartoonTool::MakeNewScene(cartoon.Id, type, static_cast<int>(i));
      scene.BackgroundId = setting ? setting->Id : 0;
      Cartoons::testing::Add(scene, c);
      // The scene stays stored without a recording path, which is what makes it unrecorded.
      if (voices[i] < 0.0f) continue;
      const std::string rel = "audio-recordings/test-" + std::to_string(scene.Id) + ".wav";
      scene.AudioRecordingPath = rel;
      // The path is saved before any file exists. For a length of 0 it stays that way: the row
      // names a recording that is not there.
      Cartoons::testing::Save(scene, c);
      for (int id : cast) {
        auto script = Cartoons::CartoonTool::MakeNewCharacterScript(id, scene.Id);
        Cartoons::testing::Add(script, c);
      }
      if (voices[i] == 0.0f) continue;
      std::filesystem::create_directories(data() / "audio-recordings");
      // At 16000 samples a second, 0.5 s makes 8000 samples of silence.
      const std::vector<std::int16_t> silence(static_cast<std::size_t>(voices[i] * 16000.0f), 0);
      engine::media::WriteWavFile((data() / rel).string(), silence, 1, 16000);
    }
    return cartoon;
  }

  PlayerController* Open(const Cartoons::Cartoon& cartoon) {
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value; the
    // tests check the returned screen themselves. The action goes back to the main menu, as a real
    // caller's might.
    EXPECT_TRUE(PlayerController::ProceedToScreen(cartoon, [this] {
      ++completions;
      Skitmaster::MainMenuController::ProceedToScreen(false, std::nullopt, nullptr);
    }));
    EXPECT_TRUE(RunUntilInScreen(EScreens::Player));
    return Screen();
  }

  // Null as long as the scene is not loaded, so the tests can wait on it.
  static PlayerController* Screen() {
    auto* scene = engine::SceneManager::GetSceneByName("Player");
    return scene && !scene->GetRootGameObjects().empty()
               ? scene->GetRootGameObjects()[0]->GetComponent<PlayerController>()
               : nullptr;
  }
  // For use only while the Player scene is open, since the scene is taken to exist.
  static engine::SceneObject* Find(const char* name) {
    auto* scene = engine::SceneManager::GetSceneByName("Player");
    return Vorlo::Core::Extensions::SceneObjectExtensions::FindChildSceneObjectByName(scene->GetRootGameObjects()[0],
                                                                                      name);
  }
  void TapOn(const char* name) { Tap(CentreOf(Find(name))); }
  // The middle of the screen, where nothing but the toggle lies.
  void TapScreen() { Tap(engine::Vector2(640.0f, 560.0f)); }

  // With SKIT_SCREENSHOTS set, the screen as the child sees it goes there.
  void Shot(const std::string& name) {
    const char* folder = std::getenv("SKIT_SCREENSHOTS");
    if (!folder) return;
    // One more frame, so that the picture shows the effect of the last tap or change.
    RunFrames(1);
    Screenshot(std::string(folder) + "/player_" + name + ".png");
  }

  std::shared_ptr<FakeScenePlayback> playback = std::make_shared<FakeScenePlayback>();
  int completions = 0;
};

TEST_F(PlayerScreenTest, TitleScenesInOrderAndCreditsThenTheCompletionActionOnce) {
  BootToMenu();
  // Two of the cast have names; one does not.
  std::vector<int> cast;
  for (const char* name : {"Pip", "", "Nell"}) {
    Cartoons::Character character;
    character.BundleName = std::string("characters/test-") + name;
    character.HumanReadableName_en = std::string(name);
    Cartoons::testing::Add(character);
    cast.push_back(character.Id);
  }
  // The scene of -1 is unrecorded and left out, so the total is 1 + 0.5 + 1.5 = 3 s. The same cast
  // is in all three recorded scenes, which lets the credits show that a name is listed once.
  const auto cartoon = MakeCartoon("The Big Race", {1.0f, -1.0f, 0.5f, 1.5f}, cast);
  PlayerController* screen = Open(cartoon);
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(screen->Scenes().size(), 3u) << "only recorded scenes play";
  EXPECT_FLOAT_EQ(screen->TotalDuration(), 3.0f);
  EXPECT_EQ(Find("Title")->GetComponent<engine::ui::Text>()->text(), "The Big Race");
  EXPECT_EQ(Find("Director")->GetComponent<engine::ui::Text>()->text(), "Me");

  // The title card fades in over the dark stage and holds; the first scene
  // is prepared as it starts to fade out, 2.5 s after it began.
  engine::ui::CanvasGroup* card = screen->TitleCanvasGroup();
  ASSERT_TRUE(RunUntil([&] { return card->alpha() > 0.0f; }, 300));
  // The first alpha above 0 is seen a frame after the fade began, so the start is taken one frame
  // of 1/60 s earlier.
  const double titleAt = engine::Time::time() - 1.0 / 60.0;
  ASSERT_TRUE(RunUntil([&] { return card->alpha() >= 1.0f; }, 90));
  EXPECT_NEAR(engine::Time::time() - titleAt, PlayerController::FADE_TIME, 3.0 / 60.0);
  Shot("title");
  ASSERT_TRUE(RunUntil([&] { return !playback->played.empty(); }, 120));
  // The first scene is asked for when the fade-in and the hold are over, not when the card is
  // gone. The preparation thus runs during the fade-out.
  EXPECT_NEAR(playback->playedAt[0] - titleAt, PlayerController::FADE_TIME + PlayerController::DISPLAY_CREDIT_TIME,
              4.0 / 60.0);
  EXPECT_GT(card->alpha(), 0.5f) << "still fading out";
  EXPECT_TRUE(playback->stageSeen);

  // The progress bar spans the recorded scenes: halfway through the second
  // it stands at (1 + 0.25) / 3.
  auto* bar = Find("Progress")->GetComponent<engine::ui::RectTransform>();
  ASSERT_TRUE(RunUntil([&] { return playback->clocks.size() == 2 && playback->clocks[1]->Time() >= 0.25f; }, 240));
  EXPECT_NEAR(screen->ProgressShare(), 1.25f / 3.0f, 0.02f);
  // The share follows the playhead directly, while the bar is moved by the screen's own update and
  // so gets a frame to catch up.
  RunFrames(1);
  EXPECT_NEAR(bar->anchoredPosition().x / bar->sizeDelta().x, screen->ProgressShare(), 0.01f);
  EXPECT_EQ(screen->SceneIndex(), 1);
  ASSERT_TRUE(RunUntil([&] { return screen->AreCreditsRolling(); }, 240));
  std::vector<int> recorded;
  for (const auto& s : screen->Scenes()) recorded.push_back(s.Id);
  EXPECT_EQ(playback->played, recorded) << "every recorded scene once, in story order";
  // Three scenes have two changes between them, hence at least two stops; further ones are
  // allowed.
  EXPECT_GE(playback->stops, 2) << "each scene is stopped before the next one is dressed";

  // The credits: the background fades in, the column rolls up by its height
  // at 100 units a second, hangs 3 s, then the completion action runs once.
  EndCredits* credits = screen->Credits();
  const float height = credits->Rect()->sizeDelta().y;
  EXPECT_GT(height, 800.0f);
  EXPECT_FALSE(screen->AreVideoControlsShown());
  std::vector<std::string> sections;
  for (const auto& child : credits->sceneObject()->children()) {
    // The column has other children besides the sections, so they are picked by the start of their
    // name. In each, the first child is the heading and the second the names.
    if (child->name().rfind("CreditSection", 0) != 0) continue;
    sections.push_back(child->children()[0]->GetComponent<engine::ui::Text>()->text() + ": " +
                       child->children()[1]->GetComponent<engine::ui::Text>()->text());
  }
  // Five sections in all, of which the first four are checked by their text and the last only by
  // being there.
  ASSERT_EQ(sections.size(), 5u);
  EXPECT_EQ(sections[0], "DIRECTED BY: Me");
  // The character without a name is left out altogether and leaves no empty line between the other
  // two.
  EXPECT_EQ(sections[1], "STARRING: Pip\nNell");
  EXPECT_EQ(sections[2].rfind("SHOT ON LOCATION AT: ", 0), 0u);
  EXPECT_EQ(sections[3].rfind("CRAFT SERVICES BY: ", 0), 0u);
  ASSERT_TRUE(RunUntil([&] { return credits->sceneObject()->activeSelf(); }, 60));
  // The column is switched on when the roll begins, so the roll is timed from here. By then the
  // background must have finished fading in, or the stage would show through.
  const double rollAt = engine::Time::time();
  EXPECT_FLOAT_EQ(screen->CreditsBackground()->color().a, 1.0f);
  RunFrames(static_cast<int>(6.0f * 60.0f));
  Shot("credits");
  // The limit allows for the roll, the 3 s of hanging and a second to spare: a column of 1500
  // units gives 15 + 4 = 19 s, or 1140 frames.
  ASSERT_TRUE(RunUntil([&] { return completions > 0; }, static_cast<int>((height / 100.0f + 4.0f) * 60.0f)));
  EXPECT_NEAR(engine::Time::time() - rollAt, height / PlayerController::END_CREDITS_ROLL_SPEED +
                                                  PlayerController::END_CREDITS_HANG_TIME,
              4.0 / 60.0);
  // The column has moved by exactly its own height, so the roll ran to its end before the action
  // was run.
  EXPECT_FLOAT_EQ(credits->Rect()->anchoredPosition().y, height);
  ASSERT_TRUE(RunUntilInScreen(EScreens::MainMenu));
  // Half a second more in the menu gives a second run of the action the time to show up.
  RunFrames(30);
  EXPECT_EQ(completions, 1);
}

TEST_F(PlayerScreenTest, ThreeScenesPlayThroughTheScenePlayerFromTitleToCredits) {
  Skitmaster::IScenePlayback::Override(nullptr);  // the app's own scene player
  BootToMenu();
  auto& c = Cartoons::DB::Connection();
  const auto stock = Cartoons::testing::VisibleCharacters(c);
  ASSERT_FALSE(stock.empty());
  const auto cartoon = MakeCartoon("Three Scenes", {0.6f, 1.2f, 0.5f});
  // These are the stored scenes read back as copies, so the mood set below counts only once the
  // scene is saved again.
  auto scenes = Cartoons::CartoonMethods::Scenes(cartoon);
  // The middle scene has mood music and a character on the stage.
  scenes[1].MusicMoodIndex = 1;
  Cartoons::testing::Save(scenes[1], c);
  auto script = Cartoons::CartoonTool::MakeNewCharacterScript(stock[0].Id, scenes[1].Id);
  Cartoons::testing::Add(script, c);
  PlayerController* screen = Open(cartoon);
  ASSERT_NE(screen, nullptr);

  // Each scene's own voice plays on the stage, in story order.
  std::vector<float> voices;
  bool musicWithVoice = false, shot = false;
  // The cast and the music load on worker threads: wait by the clock too.
  ASSERT_TRUE(engine::testing::RunUntilWorkersDone(
      [&] {
        // The stage is fetched on each try, as it may not be there yet on the first ones.
        auto* stage = Skitmaster::SkitCanvasSceneController::Instance()->SkitCanvas();
        engine::AudioSource* voice = stage ? stage->VoiceAudioSource() : nullptr;
        // A voice is noted once for each scene: with one voice in the list only scene 1 can add
        // another, and after that the count is 2 and no longer matches. A skipped scene would stop
        // the list from growing and fail the count below.
        if (screen->Playhead() && screen->Playhead()->IsPlaying() && voice && voice->clip() &&
            static_cast<int>(voices.size()) == screen->SceneIndex()) {
          voices.push_back(voice->clip()->length());
        }
        if (screen->SceneIndex() == 1 && screen->Playhead() && screen->Playhead()->Time() > 0.2f) {
          // Music heard once is enough, so the flag is kept from then on.
          musicWithVoice = musicWithVoice || stage->MusicAudioSource()->isPlaying();
          // Late in a voice of 1.2 s, and only once, so the cast is looked at while the scene is
          // well under way.
          if (!shot && screen->Playhead()->Time() > 0.9f) {
            EXPECT_EQ(stage->CharacterCount(), 1);
            shot = true;
            Shot("scene_cast");
          }
        }
        return screen->AreCreditsRolling();
      },
      60 * 12));
  // The three lengths differ, so they show the order of the voices as well as their number.
  ASSERT_EQ(voices.size(), 3u);
  EXPECT_NEAR(voices[0], 0.6f, 0.01f);
  EXPECT_NEAR(voices[1], 1.2f, 0.01f);
  EXPECT_NEAR(voices[2], 0.5f, 0.01f);
  EXPECT_TRUE(musicWithVoice) << "the middle scene's music plays with its voice";
  const float height = screen->Credits()->Rect()->sizeDelta().y;
  ASSERT_TRUE(RunUntil([&] { return completions > 0; }, static_cast<int>((height / 100.0f + 5.0f) * 60.0f)));
  ASSERT_TRUE(RunUntilInScreen(EScreens::MainMenu));
  EXPECT_EQ(completions, 1);
}

TEST_F(PlayerScreenTest, ScriptedTapsPauseResumeAndReplayFromTheTitle) {
  BootToMenu();
  // An empty title leaves the cartoon with the one it was made with, and the card has to show the
  // default.
  const auto cartoon = MakeCartoon("", {2.0f, 2.0f});
  PlayerController* screen = Open(cartoon);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(Find("Title")->GetComponent<engine::ui::Text>()->text(), "My Cartoon");

  // During the title card the toggle shows the back button but no controls.
  TapScreen();
  // The back button and the controls are toggled by the same tap, but the controls stay away until
  // a scene plays.
  EXPECT_TRUE(GlobalUI::Instance()->BackButtonData()._isAdded);
  EXPECT_FALSE(screen->AreVideoControlsShown());
  TapScreen();
  EXPECT_FALSE(GlobalUI::Instance()->BackButtonData()._isAdded);

  ASSERT_TRUE(RunUntil([&] { return screen->Playhead() && screen->Playhead()->Time() > 0.5f; }, 400));
  TapScreen();
  ASSERT_TRUE(screen->AreVideoControlsShown());
  EXPECT_TRUE(screen->IsPauseButtonShown());
  EXPECT_FALSE(screen->IsPlayButtonShown());
  RunFrames(40);  // the back button slides in
  Shot("scene");

  // Pause: the clock and the bar stand still; play: both go on from there.
  TapOn("Pause");
  // The pause reaches the playhead itself, not only the buttons.
  EXPECT_FALSE(screen->Playhead()->IsPlaying());
  EXPECT_TRUE(screen->IsPlayButtonShown());
  const float pausedAt = screen->Playhead()->Time();
  const float barAt = Find("Progress")->GetComponent<engine::ui::RectTransform>()->anchoredPosition().x;
  // A second of frames, in which a clock or a bar still running would have moved on visibly.
  RunFrames(60);
  EXPECT_FLOAT_EQ(screen->Playhead()->Time(), pausedAt);
  EXPECT_FLOAT_EQ(Find("Progress")->GetComponent<engine::ui::RectTransform>()->anchoredPosition().x, barAt);
  EXPECT_EQ(screen->SceneIndex(), 0) << "a paused scene has not ended";
  TapOn("Play");
  EXPECT_TRUE(screen->Playhead()->IsPlaying());
  EXPECT_TRUE(screen->IsPauseButtonShown());
  RunFrames(30);
  // Thirty frames are half a second, counted from the paused time, so a restart from 0 or a jump
  // over the pause would both show.
  EXPECT_NEAR(screen->Playhead()->Time(), pausedAt + 30.0f / 60.0f, 3.0f / 60.0f);

  // Replay while the second scene is being prepared: that preparation is
  // dropped, the title card plays again and the cartoon starts over.
  playback->hold = true;
  // The first scene was prepared before the hold, so the one answer waiting here belongs to the
  // second.
  ASSERT_TRUE(RunUntil([&] { return playback->pending.size() == 1; }, 300));
  EXPECT_TRUE(screen->IsWaitingForPlaying());
  // A tap toggles what is shown, so a second one is made if the first did not bring the controls
  // up.
  if (!screen->AreVideoControlsShown()) TapScreen();
  if (!screen->AreVideoControlsShown()) TapScreen();
  ASSERT_TRUE(screen->AreVideoControlsShown());
  TapOn("Replay");
  EXPECT_FALSE(screen->AreVideoControlsShown());
  // Replay goes back to the first scene and an empty bar at once, without waiting for the title
  // card.
  EXPECT_EQ(screen->SceneIndex(), 0);
  EXPECT_FLOAT_EQ(Find("Progress")->GetComponent<engine::ui::RectTransform>()->anchoredPosition().x, 0.0f);
  playback->Release();  // the stale preparation answers late
  EXPECT_EQ(screen->Playhead(), nullptr) << "a stale scene does not start";
  EXPECT_FALSE(screen->IsWaitingForPlaying());
  ASSERT_TRUE(RunUntil([&] { return screen->TitleCanvasGroup()->alpha() >= 1.0f; }, 300)) << "the title again";
  // Release() emptied the list and the hold is still on, so this one entry is the new preparation
  // of the first scene.
  ASSERT_TRUE(RunUntil([&] { return playback->pending.size() == 1; }, 200));
  EXPECT_EQ(playback->played.back(), screen->Scenes()[0].Id);
  // Lifted before the release, so that the scenes after this one are answered straight away again.
  playback->hold = false;
  playback->Release();
  ASSERT_TRUE(screen->Playhead());
  // The stale answer made a clock too, so the comparison is with the last one: the screen must
  // hold the clock of its new preparation.
  EXPECT_EQ(screen->Playhead(), playback->clocks.back());
  EXPECT_TRUE(screen->Playhead()->IsPlaying());
  EXPECT_EQ(completions, 0);
}

TEST_F(PlayerScreenTest, TheMusicPausesAndGoesOnWithTheVoice) {
  BootToMenu();
  // The music lives on the stage's sources, which the fake's own clocks do not touch.
  playback->onStage = true;
  PlayerController* screen = Open(MakeCartoon("Music", {2.0f, 3.0f}));
  ASSERT_NE(screen, nullptr);
  engine::AudioSource* voice = nullptr;
  engine::AudioSource* music = nullptr;
  ASSERT_TRUE(RunUntil([&] { return screen->Playhead() && screen->Playhead()->Time() > 0.3f; }, 400));
  auto* stage = Skitmaster::SkitCanvasSceneController::Instance()->SkitCanvas();
  ASSERT_NE(stage, nullptr);
  voice = stage->VoiceAudioSource();
  music = stage->MusicAudioSource();
  EXPECT_TRUE(voice->isPlaying());
  EXPECT_TRUE(music->isPlaying());

  TapScreen();
  TapOn("Pause");
  EXPECT_FALSE(voice->isPlaying());
  // The voice stops with the tap itself; the music follows it and is given a frame to do so.
  RunFrames(1);
  EXPECT_FALSE(music->isPlaying()) << "the music pauses with the voice";
  const float musicAt = music->time(), voiceAt = voice->time();
  RunFrames(30);
  EXPECT_FLOAT_EQ(music->time(), musicAt);
  EXPECT_FLOAT_EQ(voice->time(), voiceAt);
  TapOn("Play");
  RunFrames(1);
  EXPECT_TRUE(voice->isPlaying());
  EXPECT_TRUE(music->isPlaying());
  // Compares how far each has gone since the pause and not where each stands, within two frames.
  EXPECT_NEAR(music->time() - musicAt, voice->time() - voiceAt, 2.0f / 60.0f) << "both go on from where they stood";

  // At the end of the voice the music stops with it.
  ASSERT_TRUE(RunUntil([&] { return screen->IsWaitingForPlaying(); }, 200));
  EXPECT_FALSE(music->isPlaying());

  // Leaving in the middle of a scene leaves nothing playing.
  ASSERT_TRUE(RunUntil([&] { return screen->Playhead() && screen->Playhead()->Time() > 1.0f; }, 400));
  // Forty frames on from 1.0 s is about 1.7 s into a voice of 3 s, so the screen is left while
  // both sources are still playing.
  RunFrames(40);
  BackKey();
  EXPECT_EQ(completions, 1);
  // The main menu may drop the stage for its studio, and its sources with it.
  engine::Ref<engine::AudioSource> voiceRef(voice), musicRef(music);
  ASSERT_TRUE(RunUntilInScreen(EScreens::MainMenu));
  RunFrames(5);
  // A source that went with its stage passes as well; one that is left must be silent.
  EXPECT_FALSE(voiceRef && voiceRef->isPlaying());
  EXPECT_FALSE(musicRef && musicRef->isPlaying());
}

TEST_F(PlayerScreenTest, BackDuringTheCreditsCompletesAtOnceAndNeverAgain) {
  BootToMenu();
  // A voice of 0.3 s brings the credits on soon after the title.
  PlayerController* screen = Open(MakeCartoon("Short", {0.3f}));
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(RunUntil([&] { return screen->AreCreditsRolling(); }, 500));
  TapScreen();
  EXPECT_FALSE(screen->AreVideoControlsShown()) << "no controls once the credits run";
  RunFrames(40);
  // Leaving now has to run the action at once and also end the credits, which would otherwise run
  // it again when they finish.
  BackKey();
  EXPECT_EQ(completions, 1);
  ASSERT_TRUE(RunUntilInScreen(EScreens::MainMenu));
  // Twenty seconds, in which a roll left running could still end: one of 1500 units takes 15 s and
  // hangs for 3.
  RunFrames(60 * 20);
  EXPECT_EQ(completions, 1);
}

TEST_F(PlayerScreenTest, ACartoonWithNothingToPlayRunsTheCompletionAction) {
  BootToMenu();
  // Recorded, but every recording is missing: the scenes last 0 s.
  ASSERT_TRUE(PlayerController::ProceedToScreen(MakeCartoon("Lost", {0.0f, 0.0f}), [this] {
    ++completions;
    Skitmaster::MainMenuController::ProceedToScreen(false, std::nullopt, nullptr);
  }));
  PlayerController* screen = nullptr;
  // The screen is caught when its start is complete and not through Open(), as it may be on its
  // way out before it counts as entered.
  ASSERT_TRUE(RunUntil([&] { return (screen = Screen()) != nullptr && screen->IsStartCompleted(); }, 300));
  EXPECT_EQ(screen->TotalDuration(), 0.0f);
  // With a total of 0 s the share must be 0 and not the result of dividing by zero.
  EXPECT_EQ(screen->ProgressShare(), 0.0f);
  ASSERT_TRUE(RunUntil([&] { return completions == 1; }, 300));
  EXPECT_TRUE(playback->played.empty());
  ASSERT_TRUE(RunUntilInScreen(EScreens::MainMenu));
  EXPECT_EQ(completions, 1);
}

TEST_F(PlayerScreenTest, OpenedOnItsOwnItPlaysTheNewestTakeOrSaysThereIsNone) {
  Boot("Player");
  ASSERT_TRUE(RunUntilInScreen(EScreens::Player));
  PlayerController* screen = Screen();
  ASSERT_NE(screen, nullptr);
  // Nothing has been stored yet, so there is no cartoon to fall back on and the screen must say
  // so.
  EXPECT_FALSE(screen->Cartoon());
  EXPECT_NE(screen->NothingToPlayMessage().find("no cartoon"), std::string::npos);
  EXPECT_TRUE(Find("NothingToPlay")->activeSelf());
  EXPECT_EQ(Find("Message")->GetComponent<engine::ui::Text>()->text(), screen->NothingToPlayMessage());
  RunFrames(40);
  Shot("none");
  // Home is one tap away.
  Tap(CentreOf(GlobalUI::Instance()->BackButtonData()._button->sceneObject()));
  ASSERT_TRUE(RunUntilInScreen(EScreens::MainMenu));

  const auto older = MakeCartoon("Older", {1.0f});
  auto newer = MakeCartoon("Newer", {1.0f});
  auto unrecorded = MakeCartoon("Not yet", {-1.0f});
  // Dated a minute later, this cartoon is the newest of all, yet it has no take. The screen must
  // pass over it and choose by recordings first.
  unrecorded.CreationDate += std::chrono::seconds{60};
  Cartoons::testing::Save(unrecorded);
  // The rows outlast the shutdown, so the second boot opens the same screen with cartoons to
  // choose from.
  Shutdown();
  Boot("Player");
  // Start-up, then the stage loads the setting on a worker: wait by the clock too.
  ASSERT_TRUE(engine::testing::RunUntilWorkersDone([&] { return Screen() && Screen()->IsStartCompleted(); }, 900));
  screen = Screen();
  ASSERT_TRUE(screen->Cartoon());
  EXPECT_EQ(screen->Cartoon()->Id, newer.Id) << "the newest cartoon with a take";
  EXPECT_NE(older.Id, newer.Id);
  // The chosen cartoon is also played: its one scene reaches the playback without a tap.
  ASSERT_TRUE(engine::testing::RunUntilWorkersDone([&] { return playback->played.size() == 1; }, 600));
}

}  // namespace
}  // namespace Skitmaster::testing
