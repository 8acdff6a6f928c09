// The record screen, booted on its own and driven by scripted touches: it
// dresses the stage with a new cartoon's first scene and three stock
// characters, counts down with its beeps, runs a take for at most a minute
// on the fixed headless clock, and moves on to the music screen when the
// take is stopped by the button, by the limit or by leaving the app.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <map>
#include <set>

#include "app/testing/boot_fixture.h"
#include "data/db/cartoon_methods.h"
#include "data/db/db.h"
#include "data/db/genre_methods.h"
#include "data/testing/stored_rows.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/microphone.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/render/graphics.h"
#include "engine/render/png.h"
#include "engine/render/texture.h"
#include "engine/testing/engine_fixture.h"
#include "engine/testing/small_disk.h"
#include "engine/media/av.h"
#include "data/db/cartoon_tool.h"
#include "recording/record/take.h"
#include "framework/objects/scene_object_extensions.h"
#include "recording/events/character_events.h"
#include "screens/player/player_controller.h"
#include "screens/record/animation_controller.h"
#include "stage/canvas/skit_canvas_scene_controller.h"
#include "stage/characters/character.h"
#include "stage/characters/character_state.h"
#include "stage/medallions/medallion.h"
#include "stage/touch/walk_screen.h"
#include "ui/globalui/global_ui.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace Skitmaster {
namespace {

using Mode = AnimationController::ModeId;
using engine::testing::LogCapture;
using Vorlo::Core::Extensions::SceneObjectExtensions;

class RecordScreen : public testing::BootTest {
 protected:
  void TearDown() override {
    engine::Time::SetTimeScale(1.0f);
    engine::Microphone::SetUserAuthorization(true);
  }
  void SetUp() override {
    drawn = true;
    Boot("Animation");
    ASSERT_TRUE(RunUntilInScreen(EScreens::Animation, 3000));
    ASSERT_TRUE(engine::testing::RunUntilWorkersDone([&] { return InMode(Mode::Setup) && CastHasGrown(); }, 3000));
  }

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
  // Writes the screen as a PNG into $SKIT_SCREENSHOTS, when that is set.
  void Snapshot(const std::string& name) const {
    if (const char* dir = std::getenv("SKIT_SCREENSHOTS")) Screenshot((std::filesystem::path(dir) / (name + ".png")).string());
  }
  // Where a finger lands on the body of the stage's character `index`.
  engine::Vector2 TorsoOf(int index) const {
    SkitCanvas* stage = Screen()->GetSkitCanvas();
    engine::SceneObject* character = stage->Characters()->children()[index].get();
    for (auto* c : character->GetComponentsInChildren<engine::Collider>()) {
      if (c->sceneObject()->CompareTag("Torso") && c->sceneObject()->name() != "Head") {
        return stage->WorldToScreenPoint(c->bounds().center);
      }
    }
    ADD_FAILURE() << "no body to grab on " << character->name();
    return engine::Vector2(0.0f);
  }
  template <class Action>
  int CountActions() const {
    int n = 0;
    for (const auto& a : Screen()->TouchActions()) n += std::dynamic_pointer_cast<Action>(a) != nullptr;
    return n;
  }
  std::vector<Medallion*> Medallions() const {
    std::vector<Medallion*> out;
    for (const auto& child : Find("MedallionLayer")->children()) {
      if (auto* m = child->IsDestroyed() ? nullptr : child->GetComponent<Medallion>()) out.push_back(m);
    }
    return out;
  }
  Medallion* WalkFirstOff();
  // Taps RECORD and runs the countdown to the take's first frame.
  void StartTake() { StartTakeExpecting(Mode::Record); }
  // Taps RECORD and runs the countdown until the screen is in `mode` after it.
  void StartTakeExpecting(Mode mode) {
    ASSERT_TRUE(engine::testing::RunUntil([&] { return UIUtils::IsAnimatedOn(Screen()->Controls().StartRecording.Get()); }, 120));
    TapButton("RecordButton");
    ASSERT_TRUE(engine::testing::RunUntil([&] { return InMode(Mode::Countdown); }, 120));
    ASSERT_TRUE(engine::testing::RunUntil([&] { return InMode(mode); }, 600));
  }
  void RecordsInFull(float seconds);
  // Finger `finger` down at `from`, moved evenly to `to` over `frames`
  // frames, and up there a frame later.
  void Drag(int finger, const engine::Vector2& from, const engine::Vector2& to, int frames) {
    input->Push(engine::InputEvent::TouchDown(finger, from));
    for (int i = 1; i <= frames; ++i) {
      engine::testing::RunFrames(1);
      input->Push(engine::InputEvent::TouchMove(finger, from + (to - from) * (static_cast<float>(i) / frames)));
    }
    engine::testing::RunFrames(1);
    input->Push(engine::InputEvent::TouchUp(finger, to));
  }
  // The child closes the alert that says the take failed (the back key).
  void CloseFailureAlert() {
    ASSERT_TRUE(Shows(AnimationController::RECORD_FAILED_TITLE));
    BackKey();
    ASSERT_TRUE(engine::testing::RunUntil([&] { return !Shows(AnimationController::RECORD_FAILED_TITLE); }, 120));
  }
  void ComeBack(const std::vector<int>& cast);
};

TEST_F(RecordScreen, OnItsOwnItRecordsANewCartoonOfTheFirstGenreWithThreeStockCharacters) {
  auto& db = Cartoons::DB::Connection();
  const auto cartoons = Cartoons::testing::Every<Cartoons::Cartoon>(db);
  ASSERT_EQ(cartoons.size(), 1u);
  const Cartoons::Genre first = Cartoons::GenreMethods::Genres().front();
  EXPECT_EQ(cartoons[0].GenreId, first.Id);
  const auto scenes = Cartoons::testing::Every<Cartoons::CartoonScene>(db);
  ASSERT_EQ(scenes.size(), 1u);
  EXPECT_EQ(scenes[0].Index, 0);
  EXPECT_EQ(scenes[0].Type, Cartoons::GenreMethods::GetSceneTypes(first).front().Id);

  AnimationController* screen = Screen();
  EXPECT_EQ(screen->CharactersToAdd().size(), 3u);
  std::vector<int> layers;
  for (const auto& c : screen->GetSkitCanvas()->Characters()->children()) {
    layers.push_back(c->GetComponent<Character>()->SortingLayer());
  }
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
  LogCapture log;
  engine::SceneObject* record = Find("RecordButton");
  const float restY = CentreOf(record).y;
  TapButton("RecordButton");
  // The tap on RECORD, a standard button, answers with the click.
  {
    auto* click = record->GetComponentInChildren<engine::AudioSource>(true);
    ASSERT_NE(click, nullptr) << "the button has no click sound";
    ASSERT_NE(click->clip(), nullptr);
    EXPECT_EQ(click->clip()->name(), "NavigationClick");
    EXPECT_TRUE(click->isPlaying());
  }
  ASSERT_TRUE(engine::testing::RunUntil([&] { return InMode(Mode::Countdown); }, 30));
  EXPECT_FALSE(UIUtils::IsAnimatedOn(screen->Controls().StartRecording.Get()));

  // The two thumbnails of the arranged stage, before the countdown.
  const auto thumbs = Cartoons::CartoonSceneMethods::Thumbnails(screen->SceneScript());
  ASSERT_EQ(thumbs.size(), 2u);
  for (int level = 0; level < 2; ++level) {
    EXPECT_EQ(thumbs[level].MipLevel, level);
    EXPECT_EQ(thumbs[level].Path->rfind("thumbnails/", 0), 0u);
    const auto picture = engine::render::png::ReadFile((data() / *thumbs[level].Path).string());
    EXPECT_EQ(picture.width, level == 0 ? 853 : 426);
    EXPECT_EQ(picture.height, level == 0 ? 480 : 240);
  }

  std::vector<double> beeps;
  bool wasPlaying = false, ambientDuring = false;
  float lowest = restY, highest = restY;
  const double start = engine::Time::time();
  while (!InMode(Mode::Record) && engine::Time::time() - start < 10.0) {
    const bool playing = countdown->EvenBeepAudio()->isPlaying();
    if (playing && !wasPlaying) beeps.push_back(engine::Time::time() - start);
    wasPlaying = playing;
    ambientDuring = ambientDuring || countdown->AmbientAudio()->isPlaying();
    lowest = std::min(lowest, CentreOf(record).y);
    highest = std::max(highest, CentreOf(record).y);
    if (beeps.size() == 2 && engine::Time::time() - start > 1.2 && engine::Time::time() - start < 1.3) {
      Snapshot("record-countdown");
    }
    engine::testing::RunFrames(1);
  }
  ASSERT_EQ(beeps.size(), 3u);
  EXPECT_NEAR(beeps[1] - beeps[0], 1.0, 0.05);
  EXPECT_NEAR(beeps[2] - beeps[1], 1.0, 0.05);
  EXPECT_TRUE(ambientDuring);
  // The record button left upwards, past the top edge, without crossing the stage.
  EXPECT_GT(restY, 0.75f * static_cast<float>(engine::Screen::height())) << "RECORD rests at the top";
  EXPECT_GE(lowest, restY - 1.0f);
  EXPECT_GT(highest, static_cast<float>(engine::Screen::height()));
  EXPECT_FALSE(countdown->AmbientAudio()->isPlaying());
  EXPECT_FALSE(countdown->sceneObject()->activeSelf());
  EXPECT_TRUE(log.Contains(engine::LogType::Info, "Countdown: Tick 3"));
  ASSERT_TRUE(InMode(Mode::Record));
  engine::testing::RunFrames(40);
  EXPECT_TRUE(UIUtils::IsAnimatedOn(screen->Controls().StopRecording.Get()));
  Snapshot("record-take");
}

TEST_F(RecordScreen, TheLimitStopsATakeAfterAMinuteAndTheMusicScreenFollowsTheAlert) {
  StartTake();
  // The clock runs fast: a quarter of a second a frame.
  engine::Time::SetTimeScale(15.0f);
  const double started = engine::Time::time();
  AnimationController* screen = Screen();
  ASSERT_TRUE(engine::testing::RunUntil([&] { return !screen->Mode(); }, 300));
  EXPECT_NEAR(engine::Time::time() - started, AnimationController::ANIMATION_MAX_LENGTH_SEC, 0.26);
  engine::Time::SetTimeScale(1.0f);
  EXPECT_NEAR(screen->Controls().RecordingTimer->fillAmount(), 1.0f, 0.01f);
  // Once the take's voice is on disk.
  EXPECT_TRUE(engine::testing::RunUntilWorkersDone([&] { return Shows(AnimationController::OUT_OF_TIME_MESSAGE); }, 120));
  EXPECT_TRUE(InScreen(EScreens::Animation));  // until the alert has gone
  ASSERT_TRUE(RunUntilInScreen(EScreens::MusicSelect, 600));
}

TEST_F(RecordScreen, TheStopButtonEndsTheTakeOnceAndMovesOnAtOnce) {
  StartTake();
  engine::testing::RunFrames(120);
  TapButton("StopButton");
  EXPECT_FALSE(Screen()->Mode());
  ASSERT_TRUE(RunUntilInScreen(EScreens::MusicSelect, 300));
}

TEST_F(RecordScreen, LeavingTheAppMidTakeStopsItAndMovesOnButNotDuringTheCountdown) {
  TapButton("RecordButton");
  ASSERT_TRUE(engine::testing::RunUntil([&] { return InMode(Mode::Countdown); }, 30));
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
  engine::testing::RunFrames(61 * 4);
  EXPECT_FALSE(Shows(AnimationController::OUT_OF_TIME_MESSAGE));
}

// Every file of the scene's take, relative to the data folder.
std::vector<std::string> TakeFiles(const Cartoons::CartoonScene& scene) {
  std::vector<std::string> files;
  for (const auto& t : Cartoons::CartoonSceneMethods::Thumbnails(scene)) files.push_back(*t.Path);
  for (const auto& c : Cartoons::CartoonSceneMethods::CharacterScripts(scene)) files.push_back(*c.ScriptPath);
  for (const auto& v : Cartoons::CartoonSceneMethods::Videos(scene)) files.push_back(*v.Path);
  for (const auto& p : {scene.AudioRecordingPath, scene.BackgroundScriptPath, scene.CameraScriptPath}) {
    if (p) files.push_back(*p);
  }
  return files;
}

// The first and the last place the file's events put each piece, by piece
// (a place on z = 0 is written as a 2D one).
std::map<int, std::pair<engine::Vector3, engine::Vector3>> RecordedPlaces(const std::filesystem::path& file) {
  std::map<int, std::pair<engine::Vector3, engine::Vector3>> places;
  auto reader = AnimationController::s_charEventSerializerFactory()->MakeReader(file.string());
  for (const ICharacterEvent* e : reader->Read()) {
    engine::Vector3 place;
    if (const auto* move = dynamic_cast<const CharacterEvents::Position3DEvent*>(e)) {
      place = move->Position;
    } else if (const auto* flat = dynamic_cast<const CharacterEvents::Position2DEvent*>(e)) {
      place = engine::Vector3(flat->X, flat->Y, 0.0f);
    } else {
      continue;
    }
    auto [at, fresh] = places.try_emplace(e->Piece(), place, place);
    if (!fresh) at->second.second = place;
  }
  return places;
}

TEST_F(RecordScreen, AFiveSecondTakeWithADragLeavesAllItsRowsAndFilesAndARerecordReplacesThem) {
  StartTake();
  // A finger drags the first character across the stage for the middle of
  // the take.
  engine::testing::RunFrames(60);
  SkitCanvas* stage = Screen()->GetSkitCanvas();
  Character* dragged = stage->Characters()->children()[0]->GetComponent<Character>();
  const engine::Vector3 startLocal = dragged->transform()->localPosition();
  const engine::Vector3 start = dragged->transform()->position();
  const engine::Vector2 from = TorsoOf(0), to = from + engine::Vector2(240.0f, 0.0f);
  Drag(5, from, to, 120);
  engine::testing::RunFrames(118);
  const engine::Vector3 moved = dragged->transform()->position() - start;
  const engine::Vector3 fingerMoved = stage->ScreenToWorldPoint(to) - stage->ScreenToWorldPoint(from);
  EXPECT_NEAR(moved.x, fingerMoved.x, 0.02f);
  EXPECT_NEAR(moved.y, fingerMoved.y, 0.02f);
  EXPECT_GT(std::abs(moved.x), 0.5f);
  const engine::Vector3 endLocal = dragged->transform()->localPosition();
  const int draggedId = dragged->CharacterId();
  TapButton("StopButton");
  ASSERT_TRUE(RunUntilInScreen(EScreens::MusicSelect, 600));

  auto& db = Cartoons::DB::Connection();
  const Cartoons::CartoonScene scene = *Cartoons::testing::Stored<Cartoons::CartoonScene>(Cartoons::testing::Every<Cartoons::CartoonScene>(db)[0].Id, db);
  ASSERT_TRUE(Cartoons::CartoonSceneMethods::IsRecorded(scene));
  EXPECT_EQ(Cartoons::CartoonSceneMethods::CharacterScripts(scene).size(), 3u);
  EXPECT_EQ(Cartoons::CartoonSceneMethods::Thumbnails(scene).size(), 2u);
  EXPECT_EQ(Cartoons::CartoonSceneMethods::Videos(scene).size(), 1u);
  ASSERT_TRUE(scene.CameraScriptPath && scene.BackgroundScriptPath);
  ASSERT_TRUE(engine::testing::RunUntilWorkersDone(
      [&] { return std::filesystem::exists(data() / *scene.AudioRecordingPath); }, 600));
  const std::vector<std::string> first = TakeFiles(scene);
  for (const auto& f : first) EXPECT_TRUE(std::filesystem::exists(data() / f)) << f;
  EXPECT_NEAR(Cartoons::CartoonSceneMethods::Duration(scene), 5.0f, 0.2f);
  // The dragged character's events carry it from where the finger met it to
  // where the finger left it.
  bool recordedTheMove = false;
  for (const auto& script : Cartoons::CartoonSceneMethods::CharacterScripts(scene)) {
    if (script.CharacterId != draggedId) continue;
    for (const auto& [piece, places] : RecordedPlaces(data() / *script.ScriptPath)) {
      recordedTheMove = recordedTheMove || (glm::length(places.first - startLocal) < 0.02f &&
                                            glm::length(places.second - endLocal) < 0.02f);
    }
  }
  EXPECT_TRUE(recordedTheMove);
  EXPECT_NE(AnalyticsHits().find("NumberOfCharacters"), std::string::npos);

  // Recorded again: the same cast on the stage, and every file of the old take goes.
  ASSERT_TRUE(AnimationController::ProceedToScreenRerecord(*Cartoons::testing::Stored<Cartoons::Cartoon>(scene.CartoonId, db), scene, true));
  ASSERT_TRUE(RunUntilInScreen(EScreens::Animation, 600));
  ASSERT_TRUE(engine::testing::RunUntilWorkersDone([&] { return InMode(Mode::Setup); }, 3000));
  EXPECT_EQ(Screen()->CharactersToAdd().size(), 3u);  // read before the old take was cleared
  EXPECT_EQ(Screen()->GetSkitCanvas()->Characters()->children().size(), 3u);
  for (const auto& f : first) EXPECT_FALSE(std::filesystem::exists(data() / f)) << f;
  StartTake();
  engine::testing::RunFrames(90);
  TapButton("StopButton");
  ASSERT_TRUE(RunUntilInScreen(EScreens::MusicSelect, 600));
  const Cartoons::CartoonScene again = *Cartoons::testing::Stored<Cartoons::CartoonScene>(scene.Id, db);
  EXPECT_EQ(Cartoons::CartoonSceneMethods::CharacterScripts(again).size(), 3u);
  EXPECT_EQ(Cartoons::CartoonSceneMethods::Thumbnails(again).size(), 2u);
  EXPECT_EQ(Cartoons::CartoonSceneMethods::Videos(again).size(), 1u);
  for (const auto& f : TakeFiles(again)) EXPECT_EQ(std::count(first.begin(), first.end(), f), 0) << f;
}

// Drags the first character off the left edge in Setup: it walks off and
// leaves its medallion (none when something went wrong).
Medallion* RecordScreen::WalkFirstOff() {
  Character* pip = Screen()->GetSkitCanvas()->Characters()->children()[0]->GetComponent<Character>();
  engine::Vector2 finger = TorsoOf(0);
  input->Push(engine::InputEvent::TouchDown(1, finger));
  for (int i = 0; i < 200 && CountActions<WalkOffScreen>() == 0; ++i) {
    engine::testing::RunFrames(1);
    finger.x -= 12.0f;
    input->Push(engine::InputEvent::TouchMove(1, finger));
  }
  EXPECT_EQ(CountActions<WalkOffScreen>(), 1);
  input->Push(engine::InputEvent::TouchUp(1, finger));
  // The walk-off ends out of view, and the character stays in the cast.
  if (!engine::testing::RunUntil([&] { return Screen()->TouchActions().empty() && Medallions().size() == 1; }, 300)) {
    ADD_FAILURE() << "no medallion came";
    return nullptr;
  }
  Medallion* medallion = Medallions()[0];
  EXPECT_EQ(medallion->Character(), pip);
  EXPECT_EQ(Screen()->GetSkitCanvas()->Characters()->children().size(), 3u);
  engine::testing::RunFrames(10);
  // The medallion stands wholly on the stage's picture, between the
  // letterbox bars and inside the screen's edge: its picture too.
  const engine::Rect picture(0.0f, 40.0f, 1280.0f, 720.0f);
  for (auto* graphic : medallion->sceneObject()->GetComponentsInChildren<engine::ui::Image>()) {
    if (graphic->sceneObject()->name() == "Shadow" || graphic->sceneObject()->name() == "Tab") continue;
    const auto corners = graphic->rectTransform()->GetWorldCorners();
    float x0 = corners[0].x, y0 = corners[0].y, x1 = x0, y1 = y0;
    for (const auto& c : corners) x0 = std::min(x0, c.x), y0 = std::min(y0, c.y), x1 = std::max(x1, c.x), y1 = std::max(y1, c.y);
    const engine::Rect r(x0, y0, x1 - x0, y1 - y0);
    EXPECT_GE(r.xMin(), picture.xMin() - 0.5f) << graphic->sceneObject()->name();
    EXPECT_LE(r.xMax(), picture.xMax() + 0.5f) << graphic->sceneObject()->name();
    EXPECT_GE(r.yMin(), picture.yMin() - 0.5f) << graphic->sceneObject()->name();
    EXPECT_LE(r.yMax(), picture.yMax() + 0.5f) << graphic->sceneObject()->name();
  }
  EXPECT_TRUE(medallion->ThumbnailImage()->enabled()) << "the character's picture is on the disc";
  EXPECT_TRUE(medallion->ThumbnailImage()->sprite());
  return medallion;
}

TEST_F(RecordScreen, ATapOnAMedallionWalksItsCharacterBackOntoTheStage) {
  Character* pip = Screen()->GetSkitCanvas()->Characters()->children()[0]->GetComponent<Character>();
  Medallion* medallion = WalkFirstOff();
  ASSERT_NE(medallion, nullptr);
  const engine::Vector2 at = CentreOf(medallion->ThumbnailImage()->sceneObject());
  input->Push(engine::InputEvent::TouchDown(2, at));
  engine::testing::RunFrames(2);
  input->Push(engine::InputEvent::TouchUp(2, at));
  engine::testing::RunFrames(1);
  EXPECT_EQ(pip->Animator()->GetInteger("Action"), CharacterState::WALK) << "let go, it walks on by itself";
  // It walks on until it stands wholly on the stage's picture, then stands.
  SkitCanvas* stage = Screen()->GetSkitCanvas();
  ASSERT_TRUE(engine::testing::RunUntil([&] { return pip->Animator()->GetInteger("Action") == CharacterState::IDLE; }, 120));
  engine::testing::RunFrames(10);
  EXPECT_TRUE(Medallions().empty());
  EXPECT_FALSE(stage->DoesCharacterNeedMedallion(pip));
  const engine::Bounds b = Vorlo::Core::Extensions::SceneObjectExtensions::GetBounds(pip->sceneObject());
  for (float x : {b.min().x, b.max().x}) {
    for (float y : {b.min().y, b.max().y}) {
      const engine::Vector2 p = stage->WorldToScreenPoint(engine::Vector3(x, y, b.center.z));
      EXPECT_GE(p.x, 0.0f);
      EXPECT_LE(p.x, 1280.0f);
      EXPECT_GE(p.y, 40.0f);
      EXPECT_LE(p.y, 760.0f);
    }
  }
  EXPECT_TRUE(Screen()->TouchActions().empty());
  Snapshot("record-medallion-tapped");
}

TEST_F(RecordScreen, ACharacterDraggedToTheEdgeInSetupWalksOffAndAMedallionBringsItBack) {
  Character* pip = Screen()->GetSkitCanvas()->Characters()->children()[0]->GetComponent<Character>();
  Medallion* medallion = WalkFirstOff();
  ASSERT_NE(medallion, nullptr);
  Snapshot("record-medallion");

  // A finger on the medallion starts the walk back on.
  const engine::Vector2 at(medallion->transform()->position());
  engine::Ref<Medallion> pressed(medallion);
  input->Push(engine::InputEvent::TouchDown(2, at + engine::Vector2(20.0f, 0.0f)));
  engine::testing::RunFrames(2);
  EXPECT_EQ(CountActions<WalkOnScreen>(), 1);
  EXPECT_FALSE(pressed) << "a pressed medallion goes at once";
  // It walks in under the finger; its medallion shrinks away once it is in view.
  ASSERT_TRUE(engine::testing::RunUntil([&] { return Medallions().empty(); }, 120));
  EXPECT_FALSE(Screen()->GetSkitCanvas()->DoesCharacterNeedMedallion(pip));
  input->Push(engine::InputEvent::TouchUp(2, at + engine::Vector2(20.0f, 0.0f)));
  engine::testing::RunFrames(2);
  EXPECT_TRUE(Screen()->TouchActions().empty());
}

// Every file under `dir` but the database's own, relative to it.
std::set<std::string> FilesUnder(const std::filesystem::path& dir) {
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    const std::string name = std::filesystem::relative(entry.path(), dir).string();
    if (entry.is_regular_file() && name.find(".db") == std::string::npos) files.insert(name);
  }
  return files;
}

// The scene of the screen's cartoon, as the database holds it.
Cartoons::CartoonScene StoredScene() {
  auto& db = Cartoons::DB::Connection();
  return *Cartoons::testing::Stored<Cartoons::CartoonScene>(Cartoons::testing::Every<Cartoons::CartoonScene>(db)[0].Id, db);
}

// Nothing of a take: no row of it, and (once the voice's save has ended) the
// files on disk as they were before it.
void ExpectNoTake(const std::filesystem::path& data, const std::set<std::string>& before) {
  const Cartoons::CartoonScene scene = StoredScene();
  EXPECT_FALSE(Cartoons::CartoonSceneMethods::IsRecorded(scene));
  EXPECT_TRUE(Cartoons::CartoonSceneMethods::CharacterScripts(scene).empty());
  EXPECT_TRUE(Cartoons::CartoonSceneMethods::Thumbnails(scene).empty());
  EXPECT_TRUE(Cartoons::CartoonSceneMethods::Videos(scene).empty());
  EXPECT_FALSE(scene.AudioRecordingPath);
  EXPECT_FALSE(scene.CameraScriptPath);
  EXPECT_TRUE(engine::testing::RunUntilWorkersDone([&] { return FilesUnder(data) == before; }, 600))
      << FilesUnder(data).size() << " files, " << before.size() << " before";
}

// A take of about `seconds`, stopped by the button; then the scene holds it
// whole: the voice, a video of the take's length, an event file for the
// camera, the setting and each of the three characters, and two thumbnails.
void RecordScreen::RecordsInFull(float seconds) {
  StartTake();
  engine::testing::RunFrames(static_cast<int>(seconds * 60.0f));
  TapButton("StopButton");
  ASSERT_TRUE(RunUntilInScreen(EScreens::MusicSelect, 600));
  const Cartoons::CartoonScene scene = StoredScene();
  ASSERT_TRUE(Cartoons::CartoonSceneMethods::IsRecorded(scene));
  EXPECT_TRUE(Cartoons::CartoonTool::HoldsWholeTake(scene));
  EXPECT_NEAR(Cartoons::CartoonSceneMethods::Duration(scene), seconds, 0.2f);
  EXPECT_EQ(Cartoons::CartoonSceneMethods::CharacterScripts(scene).size(), 3u);
  EXPECT_EQ(Cartoons::CartoonSceneMethods::Thumbnails(scene).size(), 2u);
  const auto videos = Cartoons::CartoonSceneMethods::Videos(scene);
  ASSERT_EQ(videos.size(), 1u);
  engine::media::InputFormat video;
  ASSERT_GE(engine::media::OpenInput((data() / *videos[0].Path).string(), video), 0) << *videos[0].Path;
  EXPECT_NEAR(static_cast<double>(video->duration) / AV_TIME_BASE, seconds, 0.2);
  for (const auto& f : TakeFiles(scene)) EXPECT_TRUE(std::filesystem::exists(data() / f)) << f;
}

// From wherever the screen went, the scene is opened on the record screen
// again with the same cast.
void RecordScreen::ComeBack(const std::vector<int>& cast) {
  auto& db = Cartoons::DB::Connection();
  const Cartoons::CartoonScene scene = StoredScene();
  ASSERT_TRUE(AnimationController::ProceedToScreen(*Cartoons::testing::Stored<Cartoons::Cartoon>(scene.CartoonId, db), scene, cast, false));
  ASSERT_TRUE(RunUntilInScreen(EScreens::Animation, 600));
  ASSERT_TRUE(engine::testing::RunUntilWorkersDone([&] { return InMode(Mode::Setup) && CastHasGrown(); }, 3000));
}

// The take's video fails halfway: its camera's picture stops fitting the
// video (the frame is refused), or the disk under the videos fills up.
// Either way the take stops once, says so, leaves nothing, and the story arc
// opens; the scene opened again records in full.
TEST_F(RecordScreen, ACaptureThatFailsMidTakeShowsTheAlertAndLeavesNoHalfTake) {
  enum class Fault { RefusedFrame, FullDisk };
  for (Fault fault : {Fault::RefusedFrame, Fault::FullDisk}) {
    SCOPED_TRACE(fault == Fault::RefusedFrame ? "a refused frame" : "a full disk");
    const std::set<std::string> before = FilesUnder(data());
    const std::vector<int> cast = Screen()->GetRequiredData()->Characters;
    std::optional<engine::testing::SmallDisk> disk;
    if (fault == Fault::FullDisk) disk.emplace(data() / "videos", 700, 40);
    LogCapture log;
    StartTake();
    engine::testing::RunFrames(30);
    engine::render::Camera* stageCamera = Screen()->GetSkitCanvas()->RenderCamera();
    engine::SceneObject* captureObject =
        SceneObjectExtensions::FindChildSceneObjectByName(stageCamera->sceneObject(), Take::CAPTURE_CAMERA_NAME);
    ASSERT_NE(captureObject, nullptr);
    if (fault == Fault::RefusedFrame) {
      captureObject->GetComponent<engine::render::Camera>()->SetTargetTexture(
          std::make_shared<engine::render::RenderTexture>(640, 360, 24));
    }
    ASSERT_TRUE(engine::testing::RunUntil([&] { return !Screen()->Mode(); }, 900));
    engine::testing::RunFrames(2);
    EXPECT_EQ(log.CountContaining(engine::LogType::Error, "error recording video"), 1);
    EXPECT_EQ(log.CountContaining(engine::LogType::Error, "attempt to destroy null"), 0);
    if (fault == Fault::FullDisk) {
      EXPECT_TRUE(log.Contains(engine::LogType::Error, "No space left on device"));
    }
    EXPECT_TRUE(Shows(AnimationController::RECORD_FAILED_TITLE));
    EXPECT_TRUE(Shows(AnimationController::RECORD_FAILED_MESSAGE)) << "the alert names the video recorder";
    Snapshot(fault == Fault::RefusedFrame ? "record-capture-failed" : "record-capture-disk-full");
    // The capture's camera went with the take.
    EXPECT_EQ(SceneObjectExtensions::FindChildSceneObjectByName(stageCamera->sceneObject(), Take::CAPTURE_CAMERA_NAME),
              nullptr);
    ExpectNoTake(data(), before);
    if (disk) disk->Release();
    ASSERT_TRUE(RunUntilInScreen(EScreens::StoryArc, 600));
    CloseFailureAlert();

    ComeBack(cast);
    RecordsInFull(3.0f);
    if (HasFatalFailure()) return;
    // For the next fault: a scene without a take, on the record screen.
    Cartoons::CartoonScene scene = StoredScene();
    Cartoons::CartoonTool::ClearRecording(Cartoons::DB::Connection(), scene);
    ComeBack(cast);
  }
}

// The disk fills up everywhere during a take, database included, so that
// the take's video is cut off before its index and the take's rows cannot
// even be cleared: still no row names the broken video, at once; with room
// again the scene opened anew records in full.
TEST_F(RecordScreen, AFullDiskEverywhereLosesTheTakeWithNoRowNamingItsBrokenVideo) {
  const std::vector<int> cast = Screen()->GetRequiredData()->Characters;
  LogCapture log;
  StartTake();
  engine::testing::RunFrames(30);
  {
    engine::testing::FileSizeLimit full(4096);
    ASSERT_TRUE(engine::testing::RunUntil([&] { return !Screen()->Mode(); }, 900));
    engine::testing::RunFrames(2);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "File too large"));
    EXPECT_TRUE(Shows(AnimationController::RECORD_FAILED_TITLE));
    EXPECT_FALSE(Cartoons::CartoonSceneMethods::IsRecorded(StoredScene()));
    EXPECT_TRUE(Cartoons::CartoonSceneMethods::Videos(StoredScene()).empty());
    // Every video a row names opens, index and all.
    for (const auto& v : Cartoons::testing::Every<Cartoons::Video>()) {
      engine::media::InputFormat format;
      EXPECT_GE(engine::media::OpenInput((data() / *v.Path).string(), format), 0) << *v.Path;
    }
  }
  ASSERT_TRUE(RunUntilInScreen(EScreens::StoryArc, 600));
  CloseFailureAlert();
  ComeBack(cast);
  RecordsInFull(2.0f);
}

// The disk under the voices fills up as the take ends: the child is told,
// nothing of the take is kept, and the next take on the same screen is whole.
TEST_F(RecordScreen, AVoiceThatCannotBeWrittenLosesTheTakeWithAWordAndTheNextTakeIsWhole) {
  const std::set<std::string> before = FilesUnder(data());
  engine::testing::SmallDisk disk(data() / "audio-recordings", 64, 1);
  LogCapture log;
  StartTake();
  engine::testing::RunFrames(120);
  TapButton("StopButton");
  ASSERT_TRUE(engine::testing::RunUntilWorkersDone([&] { return InMode(Mode::Setup); }, 600));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "No space left on device"));
  EXPECT_TRUE(Shows(AnimationController::RECORD_FAILED_TITLE));
  EXPECT_TRUE(Shows(AnimationController::VOICE_FAILED_MESSAGE)) << "the alert names the voice";
  EXPECT_FALSE(Shows(AnimationController::RECORD_FAILED_MESSAGE));
  EXPECT_TRUE(InScreen(EScreens::Animation));
  Snapshot("record-voice-disk-full");
  ExpectNoTake(data(), before);
  disk.Release();
  CloseFailureAlert();
  EXPECT_TRUE(InMode(Mode::Setup));
  RecordsInFull(2.0f);
}

// A take that cannot start (its video cannot be made: a file stands where
// the videos' folder goes) says so, leaves no capture camera drawing the
// stage, and the next take on the same screen is whole.
TEST_F(RecordScreen, ATakeThatCannotStartSaysSoAndTheNextOneIsWhole) {
  const std::set<std::string> before = FilesUnder(data());
  std::filesystem::remove_all(data() / "videos");
  { std::ofstream(data() / "videos") << "not a folder"; }
  LogCapture log;
  StartTakeExpecting(Mode::Setup);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "the take could not start"));
  EXPECT_TRUE(Shows(AnimationController::RECORD_FAILED_TITLE));
  engine::render::Camera* stageCamera = Screen()->GetSkitCanvas()->RenderCamera();
  EXPECT_EQ(SceneObjectExtensions::FindChildSceneObjectByName(stageCamera->sceneObject(), Take::CAPTURE_CAMERA_NAME),
            nullptr);
  std::filesystem::remove(data() / "videos");
  ExpectNoTake(data(), before);
  CloseFailureAlert();
  EXPECT_TRUE(InMode(Mode::Setup));
  RecordsInFull(2.0f);
}

TEST_F(RecordScreen, WithoutTheMicrophoneTheTakeWaitsUntilItIsGrantedAndTheAppRegainsFocus) {
  engine::Microphone::SetUserAuthorization(false);
  auto pixel = [](const engine::render::Image& image, engine::Vector2 at) {
    const auto* p = &image.pixels[(static_cast<std::size_t>(at.y) * image.width + static_cast<std::size_t>(at.x)) *
                                  static_cast<std::size_t>(image.channels)];
    return engine::Vector3(p[0], p[1], p[2]) / 255.0f;
  };
  std::vector<engine::Vector2> torsos;
  for (int i = 0; i < 3; ++i) torsos.push_back(TorsoOf(i));
  const engine::render::Image before = engine::render::RenderSystem::ReadScreen();
  LogCapture log;
  TapButton("RecordButton");
  engine::testing::RunFrames(5);
  EXPECT_TRUE(Shows(AnimationController::PERMISSION_ALERT_TITLE));
  // The cast stays in the picture under the alert, dimmed, with no card over it.
  const engine::render::Image under = engine::render::RenderSystem::ReadScreen();
  for (const engine::Vector2& at : torsos) {
    const engine::Vector3 seen = pixel(before, at), dimmed = pixel(under, at);
    EXPECT_LT(glm::length(dimmed - 0.45f * seen - 0.55f * engine::Vector3(0.1f, 0.05f, 0.2f)), 0.12f)
        << "at " << at.x << " " << at.y << ": " << seen.x << " " << seen.y << " " << seen.z << " became " << dimmed.x
        << " " << dimmed.y << " " << dimmed.z;
  }
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "we don't have access to the microphone"));
  EXPECT_TRUE(InMode(Mode::Setup));
  EXPECT_TRUE(Cartoons::CartoonSceneMethods::Thumbnails(Screen()->SceneScript()).empty());
  Snapshot("record-no-microphone");

  // The child grants it in the system's settings and comes back.
  engine::Microphone::SetUserAuthorization(true);
  engine::Engine::Get().SetApplicationFocus(false);
  engine::Engine::Get().SetApplicationFocus(true);
  ASSERT_TRUE(engine::testing::RunUntil([&] { return InMode(Mode::Countdown); }, 60));
  EXPECT_TRUE(Screen()->PermissionDeniedAlert().IsDismissed());
  engine::testing::RunFrames(30);
  Snapshot("record-granted");
}

// The playback screen of a later launch, once it is playing a scene.
PlayerController* PlayingScreen() {
  auto* scene = engine::SceneManager::GetSceneByName("Player");
  auto* screen = scene && !scene->GetRootGameObjects().empty()
                     ? scene->GetRootGameObjects()[0]->GetComponent<PlayerController>()
                     : nullptr;
  return screen && screen->Playhead() && screen->Playhead()->IsPlaying() ? screen : nullptr;
}

// A finger pans the camera during a take; in the next launch the playback
// screen pans it the same way, from where the take began to where it ended.
// With the camera's file damaged, playback names it.
TEST_F(RecordScreen, APanRecordedInOneRunPlaysBackInTheNext) {
  StartTake();
  engine::testing::RunFrames(30);
  SkitCanvas* stage = Screen()->GetSkitCanvas();
  const engine::Vector3 from = stage->CameraPosition();
  const engine::Vector2 a(200.0f, 560.0f), b(700.0f, 560.0f);  // over the sky, clear of the cast
  Drag(3, a, b, 60);
  engine::testing::RunFrames(40);
  const engine::Vector3 to = stage->CameraPosition();
  ASSERT_GT(glm::length(to - from), 0.3f) << "the finger did not pan the camera";
  TapButton("StopButton");
  ASSERT_TRUE(RunUntilInScreen(EScreens::MusicSelect, 600));
  const Cartoons::CartoonScene scene = StoredScene();
  ASSERT_TRUE(Cartoons::CartoonTool::HoldsWholeTake(scene));

  for (bool damaged : {false, true}) {
    SCOPED_TRACE(damaged ? "a damaged camera file" : "the camera file as recorded");
    Shutdown();
    if (damaged) {
      // The file ends in the middle of its first record.
      std::filesystem::resize_file(data() / *scene.CameraScriptPath, 10);
    }
    LogCapture log;
    Boot("Player");
    ASSERT_TRUE(engine::testing::RunUntilWorkersDone([&] { return PlayingScreen() != nullptr; }, 1800));
    SkitCanvas* played = SkitCanvasSceneController::Instance()->SkitCanvas();
    const engine::Vector3 first = played->CameraPosition();
    float farthest = 0.0f;
    ASSERT_TRUE(engine::testing::RunUntilWorkersDone(
        [&] {
          farthest = std::max(farthest, glm::length(played->CameraPosition() - first));
          return !PlayingScreen();
        },
        1800));
    if (!damaged) {
      EXPECT_LT(glm::length(first - from), 0.05f);
      EXPECT_GT(farthest, 0.8f * glm::length(to - from));
      EXPECT_FALSE(log.Contains(engine::LogType::Error, "RecordableGroupPlayer"));
    } else {
      EXPECT_TRUE(log.Contains(engine::LogType::Error, *scene.CameraScriptPath));
    }
  }
}

// The stage takes one character at a time up to seven; an eighth is refused
// with a line saying so, and the stage keeps its seven.
TEST_F(RecordScreen, TheStageTakesSevenCharactersAndRefusesAnEighth) {
  SkitCanvas* stage = Screen()->GetSkitCanvas();
  const int id = Screen()->GetRequiredData()->Characters.front();
  int loaded = 0;
  for (int n = 3; n < AnimationController::MAX_NUM_CHARACTERS; ++n) {
    std::optional<engine::FrameTask> add =
        AnimationController::AddCharacter(stage, id, [&](engine::SceneObject* object) { loaded += object != nullptr; });
    ASSERT_TRUE(add);
    stage->StartTask(std::move(*add));
    ASSERT_TRUE(engine::testing::RunUntilWorkersDone([&] { return loaded == n - 2; }, 600));
  }
  EXPECT_EQ(stage->Characters()->children().size(), 7u);
  LogCapture log;
  EXPECT_FALSE(AnimationController::AddCharacter(stage, id, [](engine::SceneObject*) {}));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "trying to add too many characters:7"));
  engine::testing::RunFrames(5);
  EXPECT_EQ(stage->Characters()->children().size(), 7u);
}

TEST_F(RecordScreen, BackInSetupGoesToCharacterSelectAndTheForwardButtonNeverShows) {
  const auto& forward = GlobalUI::Instance()->ForwardButtonData();
  EXPECT_FALSE(forward._isAdded);
  GlobalUI::Instance()->PressBackButton();
  ASSERT_TRUE(RunUntilInScreen(EScreens::CharacterSelect, 300));
}

// A setting whose bundle is cut in half cannot be shown: the record screen
// says so, and the alert leads back to the story arc; with the bundle
// whole again the screen is ready to record.
class RecordScreenWithADamagedSetting : public RecordScreen {
 protected:
  void SetUp() override { drawn = true; }
};

TEST_F(RecordScreenWithADamagedSetting, SaysSoAndLeadsBackToTheStoryArc) {
  const std::filesystem::path park = UseStreamingAssetsCopy() / "AssetBundles" / "backgrounds" / "park" / "park";
  std::filesystem::resize_file(park, std::filesystem::file_size(park) / 2);
  LogCapture log;
  Boot("Animation");
  ASSERT_TRUE(RunUntilInScreen(EScreens::Animation, 3000));
  ASSERT_TRUE(engine::testing::RunUntilWorkersDone([&] { return Shows(AnimationController::SETTING_FAILED_TITLE); }, 3000));
  EXPECT_TRUE(Shows(AnimationController::SETTING_FAILED_MESSAGE));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "Asset bundle 'backgrounds/park/park' cannot be read"));
  EXPECT_FALSE(InMode(Mode::Setup));
  engine::testing::RunFrames(30);
  Snapshot("record-setting-failed");
  BackKey();
  ASSERT_TRUE(RunUntilInScreen(EScreens::StoryArc, 600));

  Shutdown();
  UseBuiltContent();
  Boot("Animation");
  ASSERT_TRUE(RunUntilInScreen(EScreens::Animation, 3000));
  ASSERT_TRUE(engine::testing::RunUntilWorkersDone([&] { return InMode(Mode::Setup) && CastHasGrown(); }, 3000));
  EXPECT_FALSE(Shows(AnimationController::SETTING_FAILED_TITLE));
}

}  // namespace
}  // namespace Skitmaster
