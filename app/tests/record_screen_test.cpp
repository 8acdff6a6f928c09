// The record screen, booted on its own and driven by scripted touches: it
// dresses the stage with a new cartoon's first scene and three stock
// characters, counts down with its beeps, runs a take for at most a minute
// on the fixed headless clock, and moves on to the music screen when the
// take is stopped by the button, by the limit or by leaving the app.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/tests/boot_fixture.h"
#include "data/db/cartoon_methods.h"
#include "data/db/db.h"
#include "data/db/genre_methods.h"
#include "engine/audio/microphone.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/graphics.h"
#include "engine/render/png.h"
#include "engine/testing/engine_fixture.h"
#include "framework/objects/scene_object_extensions.h"
#include "screens/record/animation_controller.h"
#include "stage/character.h"
#include "ui/globalui/global_ui.h"

namespace Skitmaster {
namespace {

using Mode = AnimationController::ModeId;
using engine::testing::LogCapture;
using Vorlo::Core::Extensions::SceneObjectExtensions;

// Boots the record screen alone for each test and drives it with touches. The mode the screen
// reports tells a test where it is: Setup, then Countdown, then Record, and null once a take has
// ended.
class RecordScreen : public testing::BootTest {
 protected:
  // The time scale and the microphone permission are static engine state that tests here change.
  // Resetting them after each test, even one that stopped at a failed assertion, keeps them out of
  // the next.
  void TearDown() override {
    engine::Time::SetTimeScale(1.0f);
    engine::Microphone::SetUserAuthorization(true);
  }
  void SetUp() override {
    drawn = true;
    Boot("Animation");
    ASSERT_TRUE(RunUntilInScreen(EScreens::Animation, 3000));
    // Setup mode alone is too early, because the characters are still growing onto the stage. A
    // fatal failure in SetUp makes the test framework skip the test body, so the bodies can rely
    // on a screen in Setup with a full cast.
    ASSERT_TRUE(engine::testing::RunUntilWorkersDone([&] { return InMode(Mode::Setup) && CastHasGrown(); }, 3000));
  }

  // Looked up afresh on each call, so it gives null once the scene is gone or while it has no root
  // object. The polling helpers InMode and CastHasGrown check for that null; Find does not, so it
  // needs the record screen to be loaded.
  AnimationController* Screen() const {
    auto* scene = engine::SceneManager::GetSceneByName("Animation");
    return scene && scene->rootCount() ? scene->GetRootGameObjects()[0]->GetComponent<AnimationController>() : nullptr;
  }
  bool InMode(Mode id) const {
    auto* screen = Screen();
    return screen && screen->Mode() && screen->Mode()->Id() == id;
  }
  bool CastHasGrown() const {
    SkitCanvas* stage = Screen() ? Screen()->GetSkitCanvas() : nullptr;
    // The count is checked first, since a stage with no characters yet would otherwise pass the
    // scale loop and count as grown.
    if (!stage || stage->Characters()->children().size() < 3) return false;
    for (const auto& c : stage->Characters()->children()) {
      if (c->transform()->localScale().x < 1.0f) return false;
    }
    return true;
  }
  engine::SceneObject* Find(const char* name) const {
    return SceneObjectExtensions::FindChildSceneObjectByName(Screen()->sceneObject(), name);
  }
  void TapButton(const char* name) { Tap(CentreOf(Find(name))); }
  // Whether a text on the screen reads `text`.
  static bool Shows(const std::string& text) {
    // Searches the root objects of each loaded scene, not just the record screen's, so a text is
    // found whichever scene holds it. The match is exact: part of a longer text does not count.
    for (int i = 0; i < engine::SceneManager::sceneCount(); ++i) {
      for (auto* root : engine::SceneManager::GetSceneAt(i)->GetRootGameObjects()) {
        for (auto* t : root->GetComponentsInChildren<engine::ui::Text>()) {
          if (t->text() == text) return true;
        }
      }
    }
    return false;
  }
  // Writes the screen as a PNG into $SKIT_SCREENSHOTS, when that is set.
  void Snapshot(const std::string& name) const {
    if (const char* dir = std::getenv("SKIT_SCREENSHOTS")) Screenshot((std::filesystem::path(dir) / (name + ".png")).string());
  }
  // Taps RECORD and runs the countdown to the take's first frame.
  void StartTake() {
    // The button has to be on screen before the tap, because TapButton aims at where its centre is
    // at that moment.
    ASSERT_TRUE(engine::testing::RunUntil([&] { return UIUtils::IsAnimatedOn(Screen()->Controls().StartRecording.Get()); }, 120));
    TapButton("RecordButton");
    // At 60 frames a second, 600 frames are ten seconds, ample for a countdown of three beeps a
    // second apart.
    ASSERT_TRUE(engine::testing::RunUntil([&] { return InMode(Mode::Record); }, 600));
  }
};

TEST_F(RecordScreen, OnItsOwnItRecordsANewCartoonOfTheFirstGenreWithThreeStockCharacters) {
  auto& db = Cartoons::DB::Connection();
  // Nothing was chosen on earlier screens, so this one row shows that the record screen made a
  // cartoon for itself.
  const auto cartoons = db.Table<Cartoons::Cartoon>().ToList();
  ASSERT_EQ(cartoons.size(), 1u);
  const Cartoons::Genre first = Cartoons::GenreMethods::Genres().front();
  EXPECT_EQ(cartoons[0].GenreId, first.Id);
  const auto scenes = db.Table<Cartoons::CartoonScene>().ToList();
  ASSERT_EQ(scenes.size(), 1u);
  EXPECT_EQ(scenes[0].Index, 0);
  EXPECT_EQ(scenes[0].Type, Cartoons::GenreMethods::GetSceneTypes(first).front().Id);

  AnimationController* screen = Screen();
  EXPECT_EQ(screen->CharactersToAdd().size(), 3u);
  std::vector<int> layers;
  for (const auto& c : screen->GetSkitCanvas()->Characters()->children()) {
    layers.push_back(c->GetComponent<Character>()->SortingLayer());
  }
  // The stage's children need not be in layer order. Once sorted, exactly 0, 1, 2 means that no
  // two characters share a layer and none is skipped.
  std::sort(layers.begin(), layers.end());
  EXPECT_EQ(layers, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(UIUtils::IsAnimatedOn(screen->Controls().StartRecording.Get()));
  EXPECT_FALSE(UIUtils::IsAnimatedOn(screen->Controls().StopRecording.Get()));
  EXPECT_NE(AnalyticsHits().find("\"RECORD\""), std::string::npos);
  Snapshot("record-setup");
}

TEST_F(RecordScreen, TheCountdownBeepsThreeTimesASecondApartThenTheTakeStarts) {
  AnimationController* screen = Screen();
  Countdown* countdown = screen->GetCountdown();
  // Made before the tap so that it also catches lines logged as the countdown begins.
  LogCapture log;
  TapButton("RecordButton");
  ASSERT_TRUE(engine::testing::RunUntil([&] { return InMode(Mode::Countdown); }, 30));
  EXPECT_FALSE(UIUtils::IsAnimatedOn(screen->Controls().StartRecording.Get()));

  // The two thumbnails of the arranged stage, before the countdown.
  const auto thumbs = Cartoons::CartoonSceneMethods::Thumbnails(screen->SceneScript());
  // List position and mip level must agree: level 0 is 853 x 480 and level 1 is half of that, with
  // 426.5 cut down to 426.
  ASSERT_EQ(thumbs.size(), 2u);
  for (int level = 0; level < 2; ++level) {
    EXPECT_EQ(thumbs[level].MipLevel, level);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // path begins with the folder name.
    EXPECT_EQ(thumbs[level].Path->rfind("thumbnails/", 0), 0u);
    const auto picture = engine::render::png::ReadFile((data() / *thumbs[level].Path).string());
    EXPECT_EQ(picture.width, level == 0 ? 853 : 426);
    EXPECT_EQ(picture.height, level == 0 ? 480 : 240);
  }

  std::vector<double> beeps;
  bool wasPlaying = false, ambientDuring = false;
  const double start = engine::Time::time();
  // The ten seconds of engine time end the loop if the take never starts; the assertions below
  // then report it.
  while (!InMode(Mode::Record) && engine::Time::time() - start < 10.0) {
    const bool playing = countdown->EvenBeepAudio()->isPlaying();
    // A beep is counted on the frame where its audio goes from silent to playing. One that sounds
    // for many frames therefore gives a single entry, the time it began.
    if (playing && !wasPlaying) beeps.push_back(engine::Time::time() - start);
    wasPlaying = playing;
    ambientDuring = ambientDuring || countdown->AmbientAudio()->isPlaying();
    // The window is a tenth of a second, about six frames, so at least one frame falls inside it
    // while the second beep is the latest.
    if (beeps.size() == 2 && engine::Time::time() - start > 1.2 && engine::Time::time() - start < 1.3) {
      Snapshot("record-countdown");
    }
    engine::testing::RunFrames(1);
  }
  ASSERT_EQ(beeps.size(), 3u);
  // The audio is sampled once a frame, so a start can be seen a frame late; 0.05 s allows three
  // frames.
  EXPECT_NEAR(beeps[1] - beeps[0], 1.0, 0.05);
  EXPECT_NEAR(beeps[2] - beeps[1], 1.0, 0.05);
  EXPECT_TRUE(ambientDuring);
  EXPECT_FALSE(countdown->AmbientAudio()->isPlaying());
  EXPECT_FALSE(countdown->sceneObject()->activeSelf());
  EXPECT_TRUE(log.Contains(engine::LogType::Info, "Countdown: Tick 3"));
  ASSERT_TRUE(InMode(Mode::Record));
  // Gives the stop button time to animate on before it is checked.
  engine::testing::RunFrames(40);
  EXPECT_TRUE(UIUtils::IsAnimatedOn(screen->Controls().StopRecording.Get()));
  Snapshot("record-take");
}

TEST_F(RecordScreen, TheLimitStopsATakeAfterAMinuteAndTheMusicScreenFollowsTheAlert) {
  // The countdown runs at normal speed; the clock is sped up only once the take is under way.
  StartTake();
  // The clock runs fast: a quarter of a second a frame.
  engine::Time::SetTimeScale(15.0f);
  const double started = engine::Time::time();
  AnimationController* screen = Screen();
  // A null mode marks the end of the take. At 0.25 s a frame a minute takes 240 frames, so 300
  // leave room for a late stop.
  ASSERT_TRUE(engine::testing::RunUntil([&] { return !screen->Mode(); }, 300));
  // The limit can be noticed up to one frame late, which is 0.25 s on this clock; the tolerance is
  // just above that.
  EXPECT_NEAR(engine::Time::time() - started, AnimationController::ANIMATION_MAX_LENGTH_SEC, 0.26);
  engine::Time::SetTimeScale(1.0f);
  EXPECT_NEAR(screen->Controls().RecordingTimer->fillAmount(), 1.0f, 0.01f);
  EXPECT_TRUE(Shows(AnimationController::OUT_OF_TIME_MESSAGE));
  EXPECT_TRUE(InScreen(EScreens::Animation));  // until the alert has gone
  ASSERT_TRUE(RunUntilInScreen(EScreens::MusicSelect, 600));
}

TEST_F(RecordScreen, TheStopButtonEndsTheTakeOnceAndMovesOnAtOnce) {
  StartTake();
  engine::testing::RunFrames(120);
  TapButton("StopButton");
  // Checked straight after the tap, so the take has to end with the press and not with the later
  // change of screen.
  EXPECT_FALSE(Screen()->Mode());
  ASSERT_TRUE(RunUntilInScreen(EScreens::MusicSelect, 300));
}

TEST_F(RecordScreen, LeavingTheAppMidTakeStopsItAndMovesOnButNotDuringTheCountdown) {
  TapButton("RecordButton");
  ASSERT_TRUE(engine::testing::RunUntil([&] { return InMode(Mode::Countdown); }, 30));
  // One frame runs while paused, so the screen has a chance to react to the pause before it is
  // lifted. The countdown must survive this, whereas the same steps during Record end the take.
  engine::Engine::Get().SetApplicationPaused(true);
  engine::testing::RunFrames(1);
  engine::Engine::Get().SetApplicationPaused(false);
  EXPECT_TRUE(InMode(Mode::Countdown));

  ASSERT_TRUE(engine::testing::RunUntil([&] { return InMode(Mode::Record); }, 600));
  engine::testing::RunFrames(30);
  engine::Engine::Get().SetApplicationPaused(true);
  engine::testing::RunFrames(1);
  engine::Engine::Get().SetApplicationPaused(false);
  EXPECT_FALSE(Screen()->Mode());
  ASSERT_TRUE(RunUntilInScreen(EScreens::MusicSelect, 300));
  // Nothing of the take's timer runs on: a minute later no alert shows.
  engine::Time::SetTimeScale(15.0f);
  // 244 frames of a quarter second make 61 s, just past the one-minute limit, so a timer still
  // running would have raised its alert by now.
  engine::testing::RunFrames(61 * 4);
  EXPECT_FALSE(Shows(AnimationController::OUT_OF_TIME_MESSAGE));
}

// Every file of the scene's take, relative to the data folder.
std::vector<std::string> TakeFiles(const Cartoons::CartoonScene& scene) {
  std::vector<std::string> files;
  for (const auto& t : Cartoons::CartoonSceneMethods::Thumbnails(scene)) files.push_back(*t.Path);
  for (const auto& c : Cartoons::CartoonSceneMethods::CharacterScripts(scene)) files.push_back(*c.ScriptPath);
  for (const auto& v : Cartoons::CartoonSceneMethods::Videos(scene)) files.push_back(*v.Path);
  // These three paths are optional and are skipped when unset. The paths in the loops above are
  // dereferenced unchecked, so each of those rows must have one.
  for (const auto& p : {scene.AudioRecordingPath, scene.BackgroundScriptPath, scene.CameraScriptPath}) {
    if (p) files.push_back(*p);
  }
  return files;
}

TEST_F(RecordScreen, AFiveSecondTakeWithADragLeavesAllItsRowsAndFilesAndARerecordReplacesThem) {
  StartTake();
  // A finger drags across the stage for the middle of the take.
  engine::testing::RunFrames(60);
  input->Push(engine::InputEvent::TouchDown(5, {500.0f, 420.0f}));
  for (int i = 1; i <= 120; ++i) {
    // One move a frame gives the take 120 separate positions. The last is 500 + 120 * 2 = 740,
    // where the finger then lifts.
    input->Push(engine::InputEvent::TouchMove(5, {500.0f + i * 2.0f, 420.0f}));
    engine::testing::RunFrames(1);
  }
  input->Push(engine::InputEvent::TouchUp(5, {740.0f, 420.0f}));
  // 60 frames before the drag, 120 during it and 119 after make 299, about the five seconds that
  // the duration check expects.
  engine::testing::RunFrames(119);
  TapButton("StopButton");
  ASSERT_TRUE(RunUntilInScreen(EScreens::MusicSelect, 600));

  auto& db = Cartoons::DB::Connection();
  const Cartoons::CartoonScene scene = *db.Find<Cartoons::CartoonScene>(db.Table<Cartoons::CartoonScene>().ToList()[0].Id);
  ASSERT_TRUE(Cartoons::CartoonSceneMethods::IsRecorded(scene));
  EXPECT_EQ(Cartoons::CartoonSceneMethods::CharacterScripts(scene).size(), 3u);
  EXPECT_EQ(Cartoons::CartoonSceneMethods::Thumbnails(scene).size(), 2u);
  EXPECT_EQ(Cartoons::CartoonSceneMethods::Videos(scene).size(), 1u);
  ASSERT_TRUE(scene.CameraScriptPath && scene.BackgroundScriptPath);
  // The scene's row can name the audio file before a worker has finished writing it, so the test
  // waits here before it checks the files.
  ASSERT_TRUE(engine::testing::RunUntilWorkersDone(
      [&] { return std::filesystem::exists(data() / *scene.AudioRecordingPath); }, 600));
  const std::vector<std::string> first = TakeFiles(scene);
  for (const auto& f : first) EXPECT_TRUE(std::filesystem::exists(data() / f)) << f;
  EXPECT_NEAR(Cartoons::CartoonSceneMethods::Duration(scene), 5.0f, 0.2f);
  EXPECT_NE(AnalyticsHits().find("NumberOfCharacters"), std::string::npos);

  // Recorded again: the same cast on the stage, and every file of the old take goes.
  ASSERT_TRUE(AnimationController::ProceedToScreenRerecord(*db.Find<Cartoons::Cartoon>(scene.CartoonId), scene, true));
  ASSERT_TRUE(RunUntilInScreen(EScreens::Animation, 600));
  ASSERT_TRUE(engine::testing::RunUntilWorkersDone([&] { return InMode(Mode::Setup); }, 3000));
  EXPECT_EQ(Screen()->CharactersToAdd().size(), 3u);  // read before the old take was cleared
  EXPECT_EQ(Screen()->GetSkitCanvas()->Characters()->children().size(), 3u);
  // The old files must be gone by Setup, before a new take has been made.
  for (const auto& f : first) EXPECT_FALSE(std::filesystem::exists(data() / f)) << f;
  StartTake();
  engine::testing::RunFrames(90);
  TapButton("StopButton");
  ASSERT_TRUE(RunUntilInScreen(EScreens::MusicSelect, 600));
  const Cartoons::CartoonScene again = *db.Find<Cartoons::CartoonScene>(scene.Id);
  // The counts match the first take's, so the rows were replaced; had they been added to, there
  // would be six character scripts.
  EXPECT_EQ(Cartoons::CartoonSceneMethods::CharacterScripts(again).size(), 3u);
  EXPECT_EQ(Cartoons::CartoonSceneMethods::Thumbnails(again).size(), 2u);
  EXPECT_EQ(Cartoons::CartoonSceneMethods::Videos(again).size(), 1u);
  // No new path may equal an old one, so a file of the second take cannot be mistaken for a
  // leftover of the first.
  for (const auto& f : TakeFiles(again)) EXPECT_EQ(std::count(first.begin(), first.end(), f), 0) << f;
}

TEST_F(RecordScreen, WithoutTheMicrophoneTheTakeWaitsUntilItIsGrantedAndTheAppRegainsFocus) {
  engine::Microphone::SetUserAuthorization(false);
  LogCapture log;
  TapButton("RecordButton");
  engine::testing::RunFrames(5);
  EXPECT_TRUE(Shows(AnimationController::PERMISSION_ALERT_TITLE));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "we don't have access to the microphone"));
  EXPECT_TRUE(InMode(Mode::Setup));
  // No thumbnails yet: the refused tap stopped before the stage was captured, a step that
  // otherwise comes before the countdown.
  EXPECT_TRUE(Cartoons::CartoonSceneMethods::Thumbnails(Screen()->SceneScript()).empty());
  Snapshot("record-no-microphone");

  // The child grants it in the system's settings and comes back.
  engine::Microphone::SetUserAuthorization(true);
  // Focus is first taken away so that getting it back is a real change. The countdown then starts
  // without a second tap on RECORD.
  engine::Engine::Get().SetApplicationFocus(false);
  engine::Engine::Get().SetApplicationFocus(true);
  ASSERT_TRUE(engine::testing::RunUntil([&] { return InMode(Mode::Countdown); }, 60));
  EXPECT_TRUE(Screen()->PermissionDeniedAlert().IsDismissed());
  engine::testing::RunFrames(30);
  Snapshot("record-granted");
}

TEST_F(RecordScreen, BackInSetupGoesToCharacterSelectAndTheForwardButtonNeverShows) {
  const auto& forward = GlobalUI::Instance()->ForwardButtonData();
  EXPECT_FALSE(forward._isAdded);
  // SetUp left the screen in Setup with no take begun, so going back leads to the character
  // choice.
  GlobalUI::Instance()->PressBackButton();
  ASSERT_TRUE(RunUntilInScreen(EScreens::CharacterSelect, 300));
}

}  // namespace
}  // namespace Skitmaster
