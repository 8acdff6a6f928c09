// The story arc on the booted app, driven by scripted fingers: a new
// cartoon's scenes from its genre, the cards on the coloured curve, edit
// mode's adds, drags and deletes (the rows' indexes always in screen
// order), and the road from a card through its interstitial and the
// setting and cast screens to a take and back to the arc.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "app/testing/boot_fixture.h"
#include "app/testing/selection_driver.h"
#include "data/db/cartoon_methods.h"
#include "data/db/db.h"
#include "data/db/genre_methods.h"
#include "data/testing/stored_rows.h"
#include "engine/core/application.h"
#include "engine/core/scene.h"
#include "engine/testing/engine_fixture.h"
#include "framework/objects/scene_object_extensions.h"
#include "screens/interstitial/interstitial_controller.h"
#include "screens/record/animation_controller.h"
#include "screens/story_arc/story_arc_controller.h"
#include "ui/alerts/alert.h"
#include "ui/globalui/global_ui.h"
#include "ui/graphics/ui_icons.h"
#include "ui/motion/ui_utils.h"

namespace Skitmaster {
namespace {

using engine::Vector2;
using Vec2 = engine::Vector2;
using Vorlo::Core::Extensions::SceneObjectExtensions;
using State = StoryArcController::State;

// Fixture that boots the app straight into the story arc and drives it by touch. Its helpers look
// the controller up again on each call and keep no pointer to it, because the recording test
// leaves this screen and comes back to it. Positions are likewise read at the moment of the touch,
// since cards move after an edit.
class StoryArcScreen : public testing::BootTest {
 protected:
  // The order matters: the app must reach the screen, then the controller must exist and report
  // itself entered, and only then are the cards given time to come to rest. A fatal failure here
  // makes gtest skip the test's body.
  void SetUp() override {
    drawn = true;
    Boot("StoryArc");
    ASSERT_TRUE(RunUntilInScreen(EScreens::StoryArc, 3000));
    // Screen() is tested before it is used, as it gives null until the scene and its controller
    // are there.
    ASSERT_TRUE(engine::testing::RunUntilWorkersDone([&] { return Screen() && Screen()->IsEntered(); }, 3000));
    Settle();
  }

  // Gives null when the scene is not loaded or no root object carries the controller, so it can be
  // polled inside a wait. Only the roots themselves are looked at, not their children.
  static StoryArcController* Screen() {
    auto* scene = engine::SceneManager::GetSceneByName("StoryArc");
    if (!scene) return nullptr;
    for (auto* root : scene->GetRootGameObjects()) {
      if (auto* c = root->GetComponent<StoryArcController>()) return c;
    }
    return nullptr;
  }
  // Lets the slides, glides and wobble starts finish.
  static void Settle(int frames = 40) { engine::testing::RunFrames(frames); }
  // Does nothing unless SKIT_SCREENSHOTS names a folder, in which case the picture is saved there
  // under the given name with .png added.
  void Snapshot(const std::string& name) const {
    if (const char* dir = std::getenv("SKIT_SCREENSHOTS")) Screenshot((std::filesystem::path(dir) / (name + ".png")).string());
  }
  static engine::SceneObject* Part(engine::SceneObject* root, const char* name) {
    return SceneObjectExtensions::FindChildSceneObjectByName(root, name);
  }
  void TapPart(engine::SceneObject* root, const char* name) { Tap(CentreOf(Part(root, name))); }
  // The index must be below CardCount(). It is a place in the controller's list, so after an edit
  // the same number can mean another card.
  StoryArcScene* Card(int i) const { return Screen()->StoryArcScenes()[static_cast<std::size_t>(i)].Get(); }
  int CardCount() const { return static_cast<int>(Screen()->StoryArcScenes().size()); }

  // Waits for the state to change and then for the cards to settle, because the taps that follow
  // aim at where things stand on the screen.
  void EnterEditMode() {
    TapPart(Screen()->sceneObject(), "EditButton");
    ASSERT_TRUE(engine::testing::RunUntil([&] { return Screen()->CurrentState() == State::Edit; }, 120));
    Settle();
  }
  // A finger drags from `from` to `to` over a few frames.
  void Drag(Vector2 from, Vector2 to, int steps = 8) {
    // Each event gets a frame of its own, so the app sees a press, a path and a release rather
    // than all of them at once.
    input->Push(engine::InputEvent::TouchDown(3, from));
    engine::testing::RunFrames(1);
    for (int i = 1; i <= steps; ++i) {
      // The cast keeps the division from being done in whole numbers, which would give 0 until the
      // last step. From x = 100 to x = 180 in 8 steps the finger goes to 110, 120 and so on, and
      // its last move is already at the release point.
      input->Push(engine::InputEvent::TouchMove(3, from + (to - from) * (static_cast<float>(i) / steps)));
      engine::testing::RunFrames(1);
    }
    input->Push(engine::InputEvent::TouchUp(3, to));
    engine::testing::RunFrames(1);
  }
  Vector2 CardCentre(int i) const { return CentreOf(Part(Card(i)->sceneObject(), "Frame")); }

  // The scenes' ids left to right as the cards stand on the screen, and as
  // the database orders them by Index.
  std::vector<int> ScreenOrder() const {
    std::vector<std::pair<float, int>> byX;
    for (int i = 0; i < CardCount(); ++i) {
      // Pairs card i with scene i, so the controller's two lists must run in parallel. Cards at x
      // = 300, 100 and 200 with ids 7, 8 and 9 come out as 8, 9, 7.
      byX.emplace_back(Card(i)->RectTransform()->anchoredPosition().x, Screen()->Scenes()[static_cast<std::size_t>(i)].Id);
    }
    std::sort(byX.begin(), byX.end());
    std::vector<int> ids;
    for (const auto& [x, id] : byX) ids.push_back(id);
    return ids;
  }
  std::vector<int> DatabaseOrder() const {
    // Reads the rows from the database instead of the controller's own list, so an edit that
    // changed only the screen shows up as a difference.
    auto rows = Cartoons::testing::ScenesByIndex(Screen()->CartoonScript().Id);
    std::vector<int> ids;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // Rows with indexes 0 and 2 fail here at i = 1. The check isn't fatal, so the order is still
      // returned and compared.
      EXPECT_EQ(rows[i].Index, static_cast<int>(i)) << "the rows' indexes have a gap or a twin";
      ids.push_back(rows[i].Id);
    }
    return ids;
  }
  int Hits(const std::string& action) const {
    // The quotes are part of the search, so an action is not counted when its name is merely the
    // start of a longer one.
    const std::string hits = AnalyticsHits(), needle = "\"" + action + "\"";
    int n = 0;
    for (std::size_t at = hits.find(needle); at != std::string::npos; at = hits.find(needle, at + 1)) ++n;
    return n;
  }
};

// Every scene type of every shipped genre has its video where the
// interstitial screen looks for it, small enough to ship.
TEST_F(StoryArcScreen, EverySceneTypeHasItsInterstitialVideo) {
  // The count matters as much as the loop: with no genres or no types the loop would check nothing
  // and still pass.
  int videos = 0;
  for (const auto& genre : Cartoons::GenreMethods::Genres()) {
    for (const auto& type : Cartoons::GenreMethods::GetSceneTypes(genre)) {
      const std::filesystem::path file = std::filesystem::path(SKIT_SHARE_DIR) / "StreamingAssets" /
          InterstitialController::StoryArcVideoPath(*genre.HumanReadableTitle_en, *type.HumanReadableTitle_en);
      // Fatal, because asking for the size of a file that isn't there would throw.
      ASSERT_TRUE(std::filesystem::is_regular_file(file)) << file;
      // The limit is 1,048,576 bytes, and a file of exactly that size already fails.
      EXPECT_LT(std::filesystem::file_size(file), 1u << 20) << file;
      ++videos;
    }
  }
  EXPECT_EQ(videos, 12);
}

TEST_F(StoryArcScreen, ANewCartoonGetsASceneForEachSceneTypeOnTheColouredCurve) {
  auto& db = Cartoons::DB::Connection();
  ASSERT_EQ(Cartoons::testing::Every<Cartoons::Cartoon>(db).size(), 1u);
  // The expected values come from the first genre in the list, the one a new cartoon is given.
  const Cartoons::Genre genre = Cartoons::GenreMethods::Genres().front();
  EXPECT_EQ(Screen()->CartoonScript().GenreId, genre.Id);
  const auto types = Cartoons::GenreMethods::GetSceneTypes(genre);
  const auto scenes = Cartoons::CartoonMethods::Scenes(Screen()->CartoonScript());
  // Fatal, since the loop below reads both lists with the same index.
  ASSERT_EQ(scenes.size(), types.size());
  for (std::size_t i = 0; i < scenes.size(); ++i) {
    EXPECT_EQ(scenes[i].Index, static_cast<int>(i));
    EXPECT_EQ(scenes[i].Type, types[i].Id);
    EXPECT_FLOAT_EQ(scenes[i].Intensity, types[i].StartIntensity);
    EXPECT_FALSE(scenes[i].AudioRecordingPath);
  }
  // The cards stand in scene order, raised by their intensity, the curve
  // through them, the star over the first one to record.
  ASSERT_EQ(CardCount(), static_cast<int>(types.size()));
  for (int i = 1; i < CardCount(); ++i) {
    EXPECT_LT(Card(i - 1)->RectTransform()->anchoredPosition().x, Card(i)->RectTransform()->anchoredPosition().x);
  }
  // The two cards are picked by position: this counts on the first genre's third type starting
  // more intense than its fourth. Reordering that genre's types or changing their intensities
  // means changing these indexes too.
  const float lowY = Card(3)->RectTransform()->anchoredPosition().y, highY = Card(2)->RectTransform()->anchoredPosition().y;
  EXPECT_GT(highY, lowY) << "the most intense scene stands highest";
  const auto& curve = Screen()->GetLayout().Curve;
  // One segment joins each pair of neighbours, so four cards would need three.
  ASSERT_EQ(curve->Segments().size(), types.size() - 1);
  for (const auto& segment : curve->Segments()) {
    // One check covers both coordinates, as an infinity or a NaN in either one makes the sum
    // non-finite.
    for (Vector2 v : {segment->A(), segment->B(), segment->C(), segment->D()}) EXPECT_TRUE(std::isfinite(v.x + v.y));
  }
  EXPECT_TRUE(Card(0)->BreadCrumb()->activeSelf());
  EXPECT_FALSE(Card(1)->BreadCrumb()->activeSelf());
  EXPECT_TRUE(Card(0)->IconImage()->enabled()) << "an unrecorded card shows its scene type's picture";
  // Nothing recorded: a back arrow, and no FINISH.
  const auto& back = GlobalUI::Instance()->BackButtonData();
  EXPECT_TRUE(back._isAdded);
  EXPECT_EQ(back._button->Icon(), UIIcons::Get(UIIcons::EIcon::BackArrow));
  EXPECT_FALSE(GlobalUI::Instance()->ForwardButtonData()._isAdded);
  // Opening the screen is reported once, not once per card or per frame.
  EXPECT_EQ(Hits("STORYARC"), 1);
  Snapshot("story-arc");
}

TEST_F(StoryArcScreen, EditsKeepTheRowsIndexesInScreenOrder) {
  EnterEditMode();
  EXPECT_TRUE(Card(0)->IsInEditMode());
  EXPECT_FALSE(GlobalUI::Instance()->BackButtonData()._isAdded);
  // Held by reference through all the edits below: the row of add cards must stay the same while
  // scenes come and go.
  const auto& adds = Screen()->NewSceneCards();
  ASSERT_EQ(adds.size(), Cartoons::GenreMethods::GetSceneTypes(Cartoons::GenreMethods::Genres().front()).size());
  Snapshot("story-arc-edit");

  enum class Op { Add, Delete, Left, Right };
  // Does one edit by touch. The position is wrapped to the number of cards, so any number will do:
  // with 4 cards, 6 means card 2. The count is read anew each time because the edits change it.
  auto run = [&](Op op, int at) {
    const int n = CardCount();
    switch (op) {
      case Op::Add: Tap(CentreOf(Part(adds[static_cast<std::size_t>(at) % adds.size()]->sceneObject(), "Background"))); break;
      case Op::Delete: Tap(CentreOf(Part(Card(at % n)->sceneObject(), "DeleteButton"))); break;
      case Op::Left: {
        // Card 0 has no left neighbour, so the lowest card that can be dragged left is 1. The drop
        // point is 30 units beyond the neighbour's centre, far enough to change the order by x.
        const int i = std::max(1, at % n);
        Drag(CardCentre(i), CardCentre(i - 1) - Vector2(30.0f, 0.0f));
        break;
      }
      case Op::Right: {
        // The last card has no right neighbour, so n - 2 is the highest usable index. With a
        // single card that would be -1, which is why the random loop skips drags below two cards.
        const int i = std::min(n - 2, at % n);
        Drag(CardCentre(i), CardCentre(i + 1) + Vector2(30.0f, 0.0f));
        break;
      }
    }
    Settle(30);
  };
  // Fixed sequences first, then random ones from seeded sources.
  const std::vector<std::pair<Op, int>> fixed = {{Op::Add, 0}, {Op::Left, 1}, {Op::Delete, 2}, {Op::Right, 0},
                                                 {Op::Add, 3}, {Op::Add, 1}, {Op::Delete, 0}, {Op::Left, 4}};
  for (const auto& [op, at] : fixed) {
    run(op, at);
    // Compared after every edit and not just at the end, so a failure names the operation that
    // broke the order.
    ASSERT_EQ(ScreenOrder(), DatabaseOrder()) << "after op " << static_cast<int>(op) << " at " << at;
  }
  for (unsigned seed : {1u, 2u}) {
    // The standard fixes the numbers mt19937 gives for a seed, and a plain remainder keeps them
    // the same with every library, so a failing sequence can be run again.
    std::mt19937 rng(seed);
    for (int step = 0; step < 8; ++step) {
      const Op op = static_cast<Op>(rng() % 4);
      // The screen keeps its last scene, so a delete is tried only while two or more remain. A
      // skipped operation still uses up its step.
      if (op == Op::Delete && CardCount() < 2) continue;
      // At the limit a tap brings up an alert instead of a card, and that would be in the way of
      // the next steps.
      if (op == Op::Add && CardCount() >= StoryArcController::SCENE_LIMIT) continue;
      if ((op == Op::Left || op == Op::Right) && CardCount() < 2) continue;
      run(op, static_cast<int>(rng() % 7));
      ASSERT_EQ(ScreenOrder(), DatabaseOrder()) << "seed " << seed << " step " << step;
    }
  }
  // These are lower bounds because the random part varies the totals. The fixed list alone holds
  // three adds, three drags and two deletes.
  EXPECT_GE(Hits("SceneAdded"), 3);
  EXPECT_GE(Hits("SceneOrderModified"), 3);
  EXPECT_GE(Hits("SceneDeleted"), 2);
}

// The delete button is 48 pixels across, on the card's corner: a fingertip
// (9 mm, 57 pixels) landing beside it, off the card, still deletes.
TEST_F(StoryArcScreen, AFingertipBesideTheDeleteButtonStillDeletesTheScene) {
  EnterEditMode();
  // The button reaches 24 pixels from its centre, so a tap 26 pixels off lands 2 pixels outside
  // it, once to the side and once along the other axis.
  for (Vec2 offset : {Vec2(-26.0f, 0.0f), Vec2(0.0f, 26.0f)}) {
    SCOPED_TRACE(offset.x);
    const int before = CardCount();
    ASSERT_GE(before, 2);
    // Read before the tap, because afterwards the first place belongs to another scene.
    const int id = Screen()->Scenes()[0].Id;
    Tap(CentreOf(Part(Card(0)->sceneObject(), "DeleteButton")) + offset);
    Settle(30);
    EXPECT_EQ(CardCount(), before - 1);
    // The row must be gone from the database, not just the card from the screen.
    EXPECT_FALSE(Cartoons::testing::Stored<Cartoons::CartoonScene>(id));
  }
}

TEST_F(StoryArcScreen, TheSceneLimitAndTheLastSceneAreGuarded) {
  EnterEditMode();
  const int before = CardCount();
  const auto& adds = Screen()->NewSceneCards();
  // Taps two times more than there is room for. If the limit were 10 and 4 cards stood there, 8
  // taps would add 6 and be refused twice.
  for (int i = 0; i < StoryArcController::SCENE_LIMIT - before + 2; ++i) {
    Tap(CentreOf(Part(adds[0]->sceneObject(), "Background")));
    Settle(10);
  }
  EXPECT_EQ(CardCount(), StoryArcController::SCENE_LIMIT);
  // A refused tap must not be reported as an added scene.
  EXPECT_EQ(Hits("SceneAdded"), StoryArcController::SCENE_LIMIT - before);
  EXPECT_EQ(ScreenOrder(), DatabaseOrder());
  // The two taps past the limit show one alert.
  int alerts = 0;
  // Looks through every loaded scene, as the alert need not belong to the story arc's own.
  for (int i = 0; i < engine::SceneManager::sceneCount(); ++i) {
    for (auto* root : engine::SceneManager::GetSceneAt(i)->GetRootGameObjects()) {
      alerts += static_cast<int>(root->GetComponentsInChildren<AlertPrefabBase>().size());
    }
  }
  EXPECT_EQ(alerts, 1);
  // Down to one scene; the last one stays.
  Settle(300);
  // Each tap has to remove a card, since the falling count is what ends the loop.
  while (CardCount() > 1) {
    Tap(CentreOf(Part(Card(0)->sceneObject(), "DeleteButton")));
    Settle(30);
  }
  Tap(CentreOf(Part(Card(0)->sceneObject(), "DeleteButton")));
  Settle(30);
  EXPECT_EQ(CardCount(), 1);
  EXPECT_EQ(DatabaseOrder().size(), 1u);
}

TEST_F(StoryArcScreen, AnEditedArcsFirstSceneIsRecordedThroughItsInterstitialAndTheArcShowsItsPicture) {
  auto& db = Cartoons::DB::Connection();
  // The arc is edited first: a scene added, one dragged, one deleted.
  EnterEditMode();
  // After these three edits the first card is no longer the one the cartoon began with, so
  // everything below also checks that a tap opens the scene standing there now.
  Tap(CentreOf(Part(Screen()->NewSceneCards()[1]->sceneObject(), "Background")));
  Settle(30);
  Drag(CardCentre(1), CardCentre(0) - Vec2(30.0f, 0.0f));
  Settle(30);
  Tap(CentreOf(Part(Card(2)->sceneObject(), "DeleteButton")));
  Settle(30);
  EXPECT_EQ(ScreenOrder(), DatabaseOrder());
  EXPECT_EQ(Hits("SceneAdded"), 1);
  // The whole drag counts as one change of order, whatever the number of moves, and neither the
  // add nor the delete counts as one.
  EXPECT_EQ(Hits("SceneOrderModified"), 1);
  EXPECT_EQ(Hits("SceneDeleted"), 1);
  ASSERT_TRUE(engine::testing::RunUntil([&] { return GlobalUI::Instance()->ForwardButtonData()._isAdded; }, 120));
  // The button is added before it has come to rest, and the tap needs its final place.
  engine::testing::RunFrames(40);
  Tap(CentreOf(GlobalUI::Instance()->ForwardButtonData()._button->sceneObject()));
  ASSERT_TRUE(engine::testing::RunUntil([&] { return Screen()->CurrentState() == State::Normal; }, 120));
  Settle();
  // Kept as a plain number, because it has to outlive this screen. The setting, the record screen
  // and the stored take are all checked against it.
  const int sceneId = Screen()->Scenes()[0].Id;
  const auto type = Cartoons::CartoonSceneMethods::SceneType(Screen()->Scenes()[0]);
  ASSERT_TRUE(type && type->HumanReadableTitle_en);
  // Two quick taps open one interstitial.
  input->Push(engine::InputEvent::TouchDown(0, CardCentre(0)));
  engine::testing::RunFrames(1);
  input->Push(engine::InputEvent::TouchUp(0, CardCentre(0)));
  engine::testing::RunFrames(1);
  input->Push(engine::InputEvent::TouchDown(0, CardCentre(0)));
  engine::testing::RunFrames(1);
  input->Push(engine::InputEvent::TouchUp(0, CardCentre(0)));
  ASSERT_TRUE(RunUntilInScreen(EScreens::StoryArcInterstitial, 600));
  EXPECT_EQ(Hits("SceneStarted"), 1);
  // The scene type's video plays; a tap moves on.
  auto* interstitial = engine::SceneManager::GetSceneByName("StoryArcInterstitial")->GetRootGameObjects()[0]->GetComponent<InterstitialController>();
  ASSERT_TRUE(interstitial);
  // The video is the one of the scene type of the card that was tapped, the first one after the edits.
  EXPECT_EQ(interstitial->Record()->VideoPath,
            InterstitialController::StoryArcVideoPath("Space Adventure", *type->HumanReadableTitle_en));
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(engine::Application::streamingAssetsPath()) /
                                               interstitial->Record()->VideoPath));
  ASSERT_TRUE(engine::testing::RunUntilWorkersDone([&] { return interstitial->Player()->IsPlaying(); }, 300));
  engine::testing::RunFrames(20);
  Snapshot("story-arc-interstitial");
  Tap(CentreOf(Part(interstitial->sceneObject(), "Video")));
  ASSERT_TRUE(RunUntilInScreen(EScreens::BackgroundSelect, 600));

  // Used on two screens. It waits for the button to be added and then 40 frames for it to stop
  // moving, since the tap goes to where it stands at that moment.
  auto tapForward = [&] {
    ASSERT_TRUE(engine::testing::RunUntil([&] { return GlobalUI::Instance()->ForwardButtonData()._isAdded; }, 300));
    engine::testing::RunFrames(40);
    Tap(CentreOf(GlobalUI::Instance()->ForwardButtonData()._button->sceneObject()));
  };
  testing::SelectionDriver selection(*this);
  ASSERT_TRUE(selection.WaitForLiveCard());
  ASSERT_TRUE(selection.PickCentredSetting());
  // Read from the stored row, where 0 means that no setting has been chosen.
  EXPECT_NE(Cartoons::testing::Stored<Cartoons::CartoonScene>(sceneId, db)->BackgroundId, 0) << "setting select gave the scene a setting";
  // The number 3 comes back twice: as the cast handed to the record screen, and as the cast
  // restored after START OVER.
  selection.AddCharacters(3);
  tapForward();
  ASSERT_TRUE(RunUntilInScreen(EScreens::Animation, 600));
  auto* record = engine::SceneManager::GetSceneByName("Animation")->GetRootGameObjects()[0]->GetComponent<AnimationController>();
  // Having a mode isn't enough: the record button must have finished coming on before it can be
  // tapped.
  ASSERT_TRUE(engine::testing::RunUntilWorkersDone(
      [&] { return record->Mode() && UIUtils::IsAnimatedOn(record->Controls().StartRecording.Get()); }, 3000));
  EXPECT_EQ(record->SceneScript().Id, sceneId);
  EXPECT_EQ(record->CharactersToAdd().size(), 3u);
  // Copied by value before the take, because this screen is gone by the time the framing is
  // compared.
  const engine::Vector3 framing = record->GetSkitCanvas()->RenderCamera()->transform()->position();
  Tap(CentreOf(Part(record->sceneObject(), "RecordButton")));
  ASSERT_TRUE(engine::testing::RunUntil([&] { return record->Mode() && record->Mode()->Id() == AnimationController::ModeId::Record; }, 600));
  // Lets the recording run for 60 frames, so that there is a take to keep.
  engine::testing::RunFrames(60);
  Tap(CentreOf(Part(record->sceneObject(), "StopButton")));
  ASSERT_TRUE(RunUntilInScreen(EScreens::MusicSelect, 600));
  tapForward();
  ASSERT_TRUE(RunUntilInScreen(EScreens::StoryArc, 600));
  // The arc was left and is opened again, so its controller can be missing for a while.
  ASSERT_TRUE(engine::testing::RunUntilWorkersDone([&] { return Screen() && Screen()->IsEntered(); }, 3000));
  Settle(60);

  // The take went into the card's own scene: no other cartoon was made.
  EXPECT_EQ(Cartoons::testing::Every<Cartoons::Cartoon>(db).size(), 1u);
  EXPECT_TRUE(Cartoons::testing::Stored<Cartoons::CartoonScene>(sceneId, db)->AudioRecordingPath);
  ASSERT_EQ(Screen()->Scenes()[0].Id, sceneId);
  EXPECT_TRUE(Card(0)->BackgroundImage()->sprite()) << "the card shows the take's picture";
  EXPECT_FALSE(Card(0)->IconImage()->enabled());
  // The star has moved on to the next card without a take.
  EXPECT_TRUE(Card(1)->BreadCrumb()->activeSelf());
  EXPECT_TRUE(GlobalUI::Instance()->ForwardButtonData()._isAdded) << "FINISH shows once a scene is recorded";
  EXPECT_EQ(GlobalUI::Instance()->ForwardButtonData()._button->Icon(), UIIcons::Get(UIIcons::EIcon::Play));
  EXPECT_EQ(GlobalUI::Instance()->BackButtonData()._button->Icon(), UIIcons::Get(UIIcons::EIcon::Home));
  Snapshot("story-arc-recorded");
  // A tap on the recorded card opens its popover instead of the scene.
  Tap(CardCentre(0));
  Settle(30);
  EXPECT_TRUE(Card(0)->IsPopoverActive());
  EXPECT_TRUE(InScreen(EScreens::StoryArc));

  // START OVER pulses out to 1.2 and back down to its size, without a jump.
  engine::Ref<engine::SceneObject> startOver(Part(Card(0)->sceneObject(), "EditScene"));
  ASSERT_TRUE(startOver);
  Tap(CentreOf(startOver.Get()));
  std::vector<float> scales;
  for (int i = 0; i < 30 && startOver; ++i) {
    // Sampled before the frame is run, so the first value is the size the button starts from.
    scales.push_back(startOver->transform()->localScale().x);
    engine::testing::RunFrames(1);
  }
  // With fewer samples the pulse would have been cut short and the checks below would say little.
  ASSERT_GE(scales.size(), 25u);
  const auto peak = std::max_element(scales.begin(), scales.end());
  EXPECT_GT(*peak, 1.15f);
  EXPECT_NEAR(scales.back(), 1.0f, 1e-3f);
  // A fall straight from 1.2 to 1.0 would be a step of 0.2 and fail; a smooth pulse stays under
  // 0.1 a frame.
  for (std::size_t i = 1; i < scales.size(); ++i) {
    EXPECT_LT(std::abs(scales[i] - scales[i - 1]), 0.1f) << "the pulse jumps at frame " << i;
  }
  // Searches from the peak onward, so a value between 1.05 and 1.15 on the way up does not count.
  EXPECT_TRUE(std::any_of(peak, scales.end(), [](float s) { return s > 1.05f && s < 1.15f; })) << "it goes back down";

  // Its alert's START OVER opens the record screen framed as the take was,
  // with the take's cast, and the take is gone.
  engine::SceneObject* confirm = nullptr;
  for (int i = 0; i < engine::SceneManager::sceneCount() && !confirm; ++i) {
    for (auto* root : engine::SceneManager::GetSceneAt(i)->GetRootGameObjects()) {
      if (!root->GetComponentInChildren<AlertPrefabBase>()) continue;
      if (auto* slot = Part(root, "Slot0")) confirm = Part(slot, "Button");
    }
  }
  ASSERT_NE(confirm, nullptr) << "START OVER asks first";
  engine::testing::RunFrames(30);
  Tap(CentreOf(confirm));
  ASSERT_TRUE(RunUntilInScreen(EScreens::Animation, 600));
  // Looked up again, as the screen was opened afresh and the earlier pointer belongs to the one
  // that was left.
  record = engine::SceneManager::GetSceneByName("Animation")->GetRootGameObjects()[0]->GetComponent<AnimationController>();
  ASSERT_TRUE(engine::testing::RunUntilWorkersDone(
      [&] { return record->Mode() && UIUtils::IsAnimatedOn(record->Controls().StartRecording.Get()); }, 3000));
  const engine::Vector3 again = record->GetSkitCanvas()->RenderCamera()->transform()->position();
  EXPECT_NEAR(again.x, framing.x, 1e-3f);
  EXPECT_NEAR(again.y, framing.y, 1e-3f);
  EXPECT_NEAR(again.z, framing.z, 1e-3f);
  // The cast screen was not visited this time, so the three characters come from the stored scene.
  EXPECT_EQ(record->GetSkitCanvas()->Characters()->children().size(), 3u);
  // The old recording is dropped by the time the screen is ready, before a new take begins.
  EXPECT_FALSE(Cartoons::testing::Stored<Cartoons::CartoonScene>(sceneId, db)->AudioRecordingPath);
}

}  // namespace
}  // namespace Skitmaster
