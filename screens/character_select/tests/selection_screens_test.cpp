// Setting select and character select on the booted app, driven by scripted
// fingers: the centred card comes alive as the stage itself, a tap picks it
// and character select opens on the setting's playset; taps make
// medallions, a drag off the strip removes one, the cast goes to the record
// screen in the order chosen and comes back from it; the eighth character
// is refused with the full-cast alert; picking the setting of a recorded
// scene again erases its take.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "app/testing/screen_steps.h"
#include "app/testing/selection_driver.h"
#include "data/db/cartoon_methods.h"
#include "data/db/db.h"
#include "data/testing/stored_rows.h"
#include "engine/core/scene.h"
#include "engine/render/graphics.h"
#include "engine/testing/engine_fixture.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"
#include "framework/objects/scene_object_extensions.h"
#include "screens/character_select/selected_character.h"
#include "screens/draw_setting/draw_background_controller.h"
#include "screens/interstitial/interstitial_controller.h"
#include "screens/record/animation_controller.h"
#include "screens/story_arc/story_arc_controller.h"
#include "stage/canvas/skit_canvas.h"
#include "stage/canvas/skit_canvas_scene_controller.h"
#include "stage/settings/background.h"
#include "ui/globalui/global_ui.h"
#include "ui/motion/ui_utils.h"
#include "ui/textinput/vorlo_input_field.h"

namespace Skitmaster {
namespace {

using engine::Vector2;
using testing::SelectionDriver;
using Vorlo::Core::Extensions::SceneObjectExtensions;

class SelectionScreens : public testing::BootTest {
 protected:
  SelectionScreens() : drive(*this) { drawn = true; }

  void Snapshot(const std::string& name) const {
    if (const char* dir = std::getenv("SKIT_SCREENSHOTS")) Screenshot((std::filesystem::path(dir) / (name + ".png")).string());
  }
  static StoryArcController* Arc() {
    auto* scene = engine::SceneManager::GetSceneByName("StoryArc");
    return scene ? scene->GetRootGameObjects()[0]->GetComponent<StoryArcController>() : nullptr;
  }
  static AnimationController* Record() {
    auto* scene = engine::SceneManager::GetSceneByName("Animation");
    return scene ? scene->GetRootGameObjects()[0]->GetComponent<AnimationController>() : nullptr;
  }
  static engine::SceneObject* Part(engine::SceneObject* root, const char* name) {
    return SceneObjectExtensions::FindChildSceneObjectByName(root, name);
  }

  // From the story arc of a new cartoon: its first card and its video lead
  // to setting select.
  void OpenSettingSelectFromTheArc() {
    Boot("StoryArc");
    ASSERT_TRUE(RunUntilInScreen(EScreens::StoryArc, 3000));
    ASSERT_TRUE(engine::testing::RunUntilWorkersDone([&] { return Arc() && Arc()->IsEntered(); }, 3000));
    engine::testing::RunFrames(40);
    sceneId = Arc()->Scenes()[0].Id;
    Tap(CentreOf(Part(Arc()->StoryArcScenes()[0]->sceneObject(), "Frame")));
    ASSERT_TRUE(RunUntilInScreen(EScreens::StoryArcInterstitial, 600));
    auto* interstitial = engine::SceneManager::GetSceneByName("StoryArcInterstitial")->GetRootGameObjects()[0]
                             ->GetComponent<InterstitialController>();
    ASSERT_TRUE(engine::testing::RunUntilWorkersDone([&] { return interstitial->Player()->IsPlaying(); }, 300));
    engine::testing::RunFrames(10);
    Tap(CentreOf(Part(interstitial->sceneObject(), "Video")));
    ASSERT_TRUE(RunUntilInScreen(EScreens::BackgroundSelect, 600));
  }

  // The record screen, ready to record.
  void WaitForRecordScreen() {
    ASSERT_TRUE(RunUntilInScreen(EScreens::Animation, 900));
    ASSERT_TRUE(engine::testing::RunUntilWorkersDone(
        [&] { return Record() && Record()->Mode() && UIUtils::IsAnimatedOn(Record()->Controls().StartRecording.Get()); },
        3000));
  }

  // RECORD, a second of acting, STOP: the music screen opens.
  void RecordATake() {
    Tap(CentreOf(Part(Record()->sceneObject(), "RecordButton")));
    ASSERT_TRUE(engine::testing::RunUntil(
        [&] { return Record()->Mode() && Record()->Mode()->Id() == AnimationController::ModeId::Record; }, 600));
    engine::testing::RunFrames(60);
    Tap(CentreOf(Part(Record()->sceneObject(), "StopButton")));
    ASSERT_TRUE(RunUntilInScreen(EScreens::MusicSelect, 900));
  }

  // How much the screen's pixels inside `rect` differ between two frames.
  static double MeanDifference(const engine::render::Image& a, const engine::render::Image& b, const engine::Rect& rect) {
    double sum = 0.0;
    long n = 0;
    for (int y = static_cast<int>(rect.y); y < static_cast<int>(rect.y + rect.height); y += 3) {
      for (int x = static_cast<int>(rect.x); x < static_cast<int>(rect.x + rect.width); x += 3) {
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width) + static_cast<std::size_t>(x)) *
                              static_cast<std::size_t>(a.channels);
        for (int c = 0; c < 3; ++c) sum += std::abs(static_cast<int>(a.pixels[i + c]) - static_cast<int>(b.pixels[i + c]));
        ++n;
      }
    }
    return n ? sum / static_cast<double>(n * 3) : 0.0;
  }

  std::vector<int> Scripts() const {
    std::vector<int> ids;
    for (const auto& s : Cartoons::testing::Every<Cartoons::CharacterScript>()) {
      if (s.SceneId == sceneId) ids.push_back(s.CharacterId);
    }
    return ids;
  }

  SelectionDriver drive;
  int sceneId = 0;
};

TEST_F(SelectionScreens, FromTheArcASettingAndACastOfTwoMakeATake) {
  OpenSettingSelectFromTheArc();
  ASSERT_TRUE(drive.WaitForLiveCard());
  BackgroundSelectController* select = SelectionDriver::SettingSelect();
  BackgroundCell* card = select->HighlightedCell();
  ASSERT_TRUE(card);
  const Cartoons::Background picked = card->Background();
  // The centred card shows the stage, which moves: its picture changes from
  // frame to frame, as no thumbnail would.
  EXPECT_TRUE(card->LiveRender()->sceneObject()->activeInHierarchy());
  EXPECT_FALSE(card->Thumbnail()->sceneObject()->activeInHierarchy());
  const auto corners = dynamic_cast<engine::ui::RectTransform*>(card->LiveRender()->transform())->GetWorldCorners();
  const engine::Rect area(corners[0].x + 8.0f, corners[0].y + 8.0f, corners[2].x - corners[0].x - 16.0f,
                          corners[2].y - corners[0].y - 16.0f);
  const engine::render::Image before = engine::render::RenderSystem::ReadScreen();
  engine::testing::RunFrames(90);
  const engine::render::Image after = engine::render::RenderSystem::ReadScreen();
  Snapshot("setting-select-live");
  EXPECT_GT(MeanDifference(before, after, area), 1.0) << "the card's picture stands still";

  // A tap on it picks it; character select opens on the setting's playset.
  ASSERT_TRUE(drive.PickCentredSetting());
  auto& db = Cartoons::DB::Connection();
  EXPECT_EQ(Cartoons::testing::Stored<Cartoons::CartoonScene>(sceneId, db)->BackgroundId, picked.Id);
  CharacterSelectController* cast = SelectionDriver::CharacterSelect();
  ASSERT_NE(cast->BackgroundPlaysetId(), CharacterSelectController::INVALID_PLAYSET_ID) << picked.PlaysetName.value_or("");
  auto* playsets = cast->GetLayout().PlaysetScrollerController.Get();
  ASSERT_GE(playsets->ActiveItem(), 0);
  EXPECT_EQ(cast->PlaysetScrollerData()[static_cast<std::size_t>(playsets->ActiveItem())].Id, cast->BackgroundPlaysetId());
  const int centred = cast->GetLayout().CharacterScrollerController->ActiveItem();
  EXPECT_EQ(cast->CharacterScrollerData()[static_cast<std::size_t>(centred)].PlaysetId, cast->BackgroundPlaysetId());
  EXPECT_FALSE(GlobalUI::Instance()->ForwardButtonData()._isAdded) << "no cast, no way on";

  // Three taps, three medallions; the middle one dragged off the strip goes.
  drive.AddCharacters(3);
  ASSERT_EQ(cast->Selection().size(), 3u);
  const std::vector<int> three = cast->SelectionIds();
  EXPECT_TRUE(GlobalUI::Instance()->ForwardButtonData()._isAdded);
  Snapshot("character-select-three");
  drive.DragMedallion(1, Vector2(0.0f, -330.0f));
  engine::testing::RunFrames(30);
  const std::vector<int> kept = {three[0], three[2]};
  EXPECT_EQ(cast->SelectionIds(), kept);
  EXPECT_EQ(cast->CharacterRoot()->sceneObject()->GetComponentsInChildren<SelectedCharacter>().size(), 2u);

  // Forward hands the two to the record screen in order; back brings them back.
  ASSERT_TRUE(drive.TapForward());
  WaitForRecordScreen();
  EXPECT_EQ(Record()->CharactersToAdd(), kept);
  GlobalUI::Instance()->PressBackButton();
  ASSERT_TRUE(RunUntilInScreen(EScreens::CharacterSelect, 600));
  ASSERT_TRUE(drive.WaitForCharacterSelect());
  EXPECT_EQ(SelectionDriver::CharacterSelect()->SelectionIds(), kept);
  ASSERT_TRUE(drive.TapForward());
  WaitForRecordScreen();
  RecordATake();

  // The scene has its setting and one script for each of the two.
  EXPECT_EQ(Cartoons::testing::Stored<Cartoons::CartoonScene>(sceneId, db)->BackgroundId, picked.Id);
  std::vector<int> scripts = Scripts(), want = kept;
  std::sort(scripts.begin(), scripts.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(scripts, want);
}

TEST_F(SelectionScreens, ANewlyCentredCardStaysAPictureForHalfASecondAndIsAliveWithinTwo) {
  Boot("BackgroundSelect");
  ASSERT_TRUE(RunUntilInScreen(EScreens::BackgroundSelect, 3000));
  ASSERT_TRUE(drive.WaitForLiveCard());
  BackgroundSelectController* select = SelectionDriver::SettingSelect();
  auto* carousel = select->GetLayout().ScrollerController.Get();
  const int next = (carousel->ActiveItem() + 1) % select->GetItemCount();
  Tap(CentreOf(carousel->FindCell(next)));
  ASSERT_TRUE(engine::testing::RunUntil([&] { return carousel->ActiveItem() == next && select->HighlightedCell(); }, 300));
  BackgroundCell* card = select->HighlightedCell();
  const int settingId = card->Background().Id;

  // While the card settles (half a second) it shows its thumbnail only; the
  // stage meanwhile takes the last setting down and this one up, so that the
  // cross-fade can begin once the half second is over.
  int frame = 0;
  for (; frame < 29; ++frame) {
    testing::SettledFrame();
    ASSERT_TRUE(card->Thumbnail()->sceneObject()->activeInHierarchy()) << "frame " << frame;
    ASSERT_FALSE(card->LiveRender()->sceneObject()->activeInHierarchy()) << "frame " << frame;
  }
  // Alive (the stage's picture fully faded in over the thumbnail) within two
  // seconds of being centred.
  for (; frame < 120 && !card->IsLivePreviewVisible(); ++frame) testing::SettledFrame();
  EXPECT_TRUE(card->IsLivePreviewVisible()) << "still not alive after " << frame << " frames";
  EXPECT_FLOAT_EQ(card->LiveRender()->color().a, 1.0f);
  EXPECT_FALSE(card->Thumbnail()->sceneObject()->activeInHierarchy());
  auto* stage = SkitCanvasSceneController::Instance()->SkitCanvas();
  ASSERT_TRUE(stage && stage->Background());
  EXPECT_EQ(stage->Background()->Id(), settingId);
  EXPECT_EQ(card->LiveRender()->texture().get(), stage->RenderTexture().get());
}

TEST_F(SelectionScreens, PickingTheSettingOfARecordedSceneAgainErasesItsTake) {
  OpenSettingSelectFromTheArc();
  ASSERT_TRUE(drive.WaitForLiveCard());
  ASSERT_TRUE(drive.PickCentredSetting());
  drive.AddCharacters(1);
  ASSERT_TRUE(drive.TapForward());
  WaitForRecordScreen();
  RecordATake();
  auto& db = Cartoons::DB::Connection();
  const Cartoons::CartoonScene recorded = *Cartoons::testing::Stored<Cartoons::CartoonScene>(sceneId, db);
  ASSERT_TRUE(recorded.AudioRecordingPath);
  ASSERT_EQ(Scripts().size(), 1u);
  std::vector<std::filesystem::path> files = {data() / *recorded.AudioRecordingPath};
  for (const auto& s : Cartoons::testing::Every<Cartoons::CharacterScript>()) {
    if (s.SceneId == sceneId && s.ScriptPath) files.push_back(data() / *s.ScriptPath);
  }
  for (const auto& f : files) ASSERT_TRUE(std::filesystem::exists(f)) << f;

  // The arc opens setting select for the recorded scene (as it opens it for
  // a scene without a take, when its interstitials are off).
  ASSERT_TRUE(drive.TapForward());  // the music screen goes on to the arc
  ASSERT_TRUE(RunUntilInScreen(EScreens::StoryArc, 900));
  ASSERT_TRUE(engine::testing::RunUntilWorkersDone([&] { return Arc() && Arc()->IsEntered(); }, 3000));
  const Cartoons::Cartoon cartoon = *Cartoons::testing::Stored<Cartoons::Cartoon>(recorded.CartoonId, db);
  ASSERT_TRUE(BackgroundSelectController::ProceedToScreen(cartoon, recorded));
  ASSERT_TRUE(RunUntilInScreen(EScreens::BackgroundSelect, 600));
  ASSERT_TRUE(drive.WaitForLiveCard());
  EXPECT_EQ(Scripts().size(), 1u) << "browsing the settings keeps the take";
  ASSERT_TRUE(drive.PickCentredSetting());

  const Cartoons::CartoonScene erased = *Cartoons::testing::Stored<Cartoons::CartoonScene>(sceneId, db);
  EXPECT_FALSE(erased.AudioRecordingPath);
  EXPECT_TRUE(Scripts().empty());
  for (const auto& f : files) EXPECT_FALSE(std::filesystem::exists(f)) << f;
}

TEST_F(SelectionScreens, TheEighthCharacterShowsTheFullCastAlertAndAddsNothing) {
  Boot("CharacterSelect");
  ASSERT_TRUE(RunUntilInScreen(EScreens::CharacterSelect, 3000));
  ASSERT_TRUE(drive.WaitForCharacterSelect());
  CharacterSelectController* cast = SelectionDriver::CharacterSelect();
  const int centred = cast->GetLayout().CharacterScrollerController->ActiveItem();
  // The same character seven times: seven medallions of it.
  for (int i = 0; i < CharacterSelectController::MAX_NUM_CHARACTERS; ++i) drive.TapCharacter(centred);
  ASSERT_EQ(cast->Selection().size(), 7u);
  EXPECT_FALSE(Shows(CharacterSelectController::FULL_CAST_MESSAGE));
  // The eighth: the alert, and still seven; a tap on another card still glides to it.
  drive.TapCharacter(centred + 1);
  EXPECT_EQ(cast->Selection().size(), 7u);
  EXPECT_TRUE(Shows("You\u2019ve got a full cast"));
  EXPECT_TRUE(Shows("Hold up, Cinemorn"));
  EXPECT_EQ(cast->GetLayout().CharacterScrollerController->ActiveItem(), centred + 1);
  EXPECT_EQ(cast->SelectionIds(), std::vector<int>(7, cast->CharacterScrollerData()[static_cast<std::size_t>(centred)].Character.Id));
  Snapshot("character-select-full-cast");
  // A tap on a medallion removes it, and then an add works again.
  engine::testing::RunFrames(200);  // the alert closes by itself
  Tap(CentreOf(cast->Selection()[3]->sceneObject()));
  engine::testing::RunFrames(30);
  EXPECT_EQ(cast->Selection().size(), 6u);
  drive.TapCharacter(centred + 1);
  EXPECT_EQ(cast->Selection().size(), 7u);
  // The full cast goes on: all seven stand on the record screen's stage.
  const std::vector<int> seven = cast->SelectionIds();
  ASSERT_TRUE(drive.TapForward());
  WaitForRecordScreen();
  EXPECT_EQ(Record()->CharactersToAdd(), seven);
  ASSERT_TRUE(engine::testing::RunUntilWorkersDone(
      [&] { return Record()->GetSkitCanvas()->Characters()->children().size() == 7u; }, 3000));
  engine::testing::RunFrames(30);
  EXPECT_EQ(Record()->GetSkitCanvas()->Characters()->children().size(), 7u);
}

TEST_F(SelectionScreens, TheDrawingScreenCancelledComesBackWithTheSameCast) {
  Boot("CharacterSelect");
  ASSERT_TRUE(RunUntilInScreen(EScreens::CharacterSelect, 3000));
  ASSERT_TRUE(drive.WaitForCharacterSelect());
  drive.AddCharacters(2);
  const std::vector<int> cast = SelectionDriver::CharacterSelect()->SelectionIds();
  ASSERT_EQ(cast.size(), 2u);
  engine::testing::RunFrames(40);
  Tap(CentreOf(SelectionDriver::CharacterSelect()->GetLayout().DrawCharacterButton->sceneObject()));
  ASSERT_TRUE(RunUntilInScreen(EScreens::DrawCharacter, 600));
  ASSERT_TRUE(drive.TapBack());
  ASSERT_TRUE(RunUntilInScreen(EScreens::CharacterSelect, 600));
  ASSERT_TRUE(drive.WaitForCharacterSelect());
  CharacterSelectController* again = SelectionDriver::CharacterSelect();
  EXPECT_EQ(again->SelectionIds(), cast);
  // No glide target: the setting's playset leads again.
  auto* playsets = again->GetLayout().PlaysetScrollerController.Get();
  ASSERT_GE(playsets->ActiveItem(), 0);
  EXPECT_EQ(again->PlaysetScrollerData()[static_cast<std::size_t>(playsets->ActiveItem())].Id, again->BackgroundPlaysetId());
}


TEST_F(SelectionScreens, ASettingDrawnFromSettingSelectIsOfferedThereAndShownOnTheStage) {
  OpenSettingSelectFromTheArc();
  ASSERT_TRUE(drive.WaitForLiveCard());
  BackgroundSelectController* select = SelectionDriver::SettingSelect();
  const std::size_t offered = select->Backgrounds().size();
  Tap(CentreOf(select->GetLayout().DrawButtonPrefabber->sceneObject()));
  ASSERT_TRUE(RunUntilInScreen(EScreens::DrawBackground, 900));
  ASSERT_TRUE(engine::testing::RunUntil([] { return GlobalUI::Instance()->ForwardButtonData()._isAdded; }, 900));
  engine::testing::RunFrames(40);
  auto* draw = testing::ScreenOf<DrawBackgroundController>(EScreens::DrawBackground);
  ASSERT_TRUE(draw);
  const engine::Color32 ink(draw->Canvas()->CurrentColor());
  // Broad strokes over the middle of the paper.
  for (int row = 0; row < 9; ++row) {
    const float y = 230.0f + 40.0f * static_cast<float>(row);
    input->Push(engine::InputEvent::TouchDown(1, engine::Vector2(350.0f, y)));
    engine::testing::RunFrames(1);
    for (int i = 1; i <= 10; ++i) {
      input->Push(engine::InputEvent::TouchMove(1, engine::Vector2(350.0f + 60.0f * static_cast<float>(i), y)));
      engine::testing::RunFrames(1);
    }
    input->Push(engine::InputEvent::TouchUp(1, engine::Vector2(950.0f, y)));
    engine::testing::RunFrames(2);
  }
  Snapshot("draw-setting-from-select");
  ASSERT_TRUE(testing::TapForward(*this));
  ASSERT_TRUE(engine::testing::RunUntil([&] { return draw->IsNaming(); }, 120));
  engine::testing::RunFrames(30);
  auto* field = draw->sceneObject()->GetComponentInChildren<VorloInputField>();
  ASSERT_TRUE(field);
  Tap(CentreOf(field->sceneObject()));
  testing::Type(*this, "Sky");
  ASSERT_TRUE(testing::TapForward(*this));

  // The new setting is the scene's, and the stage shows it behind the cast.
  ASSERT_TRUE(RunUntilInScreen(EScreens::CharacterSelect, 1500));
  ASSERT_TRUE(drive.WaitForCharacterSelect());
  auto& db = Cartoons::DB::Connection();
  const int id = Cartoons::testing::Stored<Cartoons::CartoonScene>(sceneId, db)->BackgroundId;
  const auto row = Cartoons::testing::Stored<Cartoons::Background>(id, db);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->BundleName, std::optional<std::string>(Cartoons::Background::TEMPLATE_BUNDLENAME));
  EXPECT_EQ(row->HumanReadableName_en, std::optional<std::string>("Sky"));
  engine::testing::RunFrames(60);
  Snapshot("drawn-setting-on-stage");
  // Down the middle of the strokes the stage shows stripes of paint and
  // paper (dimmed by the screen's look, so compared with each other).
  const engine::render::Image screen = engine::render::RenderSystem::ReadScreen();
  auto luma = [&](int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(screen.width) + 650u) *
                          static_cast<std::size_t>(screen.channels);
    return (screen.pixels[i] + screen.pixels[i + 1] + screen.pixels[i + 2]) / 3;
  };
  int edges = 0;
  for (int y = 212, last = -10; y < 590; ++y) {
    if (std::abs(luma(y) - luma(y - 2)) > 30 && y - last > 5) {
      ++edges;
      last = y;
    }
  }
  EXPECT_GE(edges, 12) << "the stage does not show the drawing (ink " << int(ink.r) << "," << int(ink.g) << "," << int(ink.b) << ")";

  // Back in setting select the drawn setting is offered, first of all.
  ASSERT_TRUE(drive.TapBack());
  ASSERT_TRUE(RunUntilInScreen(EScreens::BackgroundSelect, 900));
  ASSERT_TRUE(drive.WaitForLiveCard());
  select = SelectionDriver::SettingSelect();
  EXPECT_EQ(select->Backgrounds().size(), offered + 1);
  const auto& offeredNow = select->Backgrounds();
  EXPECT_TRUE(std::any_of(offeredNow.begin(), offeredNow.end(), [&](const auto& b) { return b.Id == id; }));
  Snapshot("drawn-setting-in-select");
}

TEST_F(SelectionScreens, BackFromTheDrawingScreenCancelsAtOnceOrAsksFirstWhenSomethingIsDrawn) {
  OpenSettingSelectFromTheArc();
  ASSERT_TRUE(drive.WaitForLiveCard());
  auto openDrawing = [&] {
    Tap(CentreOf(SelectionDriver::SettingSelect()->GetLayout().DrawButtonPrefabber->sceneObject()));
    ASSERT_TRUE(RunUntilInScreen(EScreens::DrawBackground, 900));
    ASSERT_TRUE(engine::testing::RunUntil([] { return GlobalUI::Instance()->BackButtonData()._isAdded; }, 900));
    engine::testing::RunFrames(40);
  };
  // Nothing drawn: back goes straight back to setting select.
  openDrawing();
  ASSERT_TRUE(drive.TapBack());
  ASSERT_TRUE(RunUntilInScreen(EScreens::BackgroundSelect, 900));
  ASSERT_TRUE(drive.WaitForLiveCard());
  const std::size_t offered = SelectionDriver::SettingSelect()->Backgrounds().size();

  // A stroke: back asks first; CANCEL keeps the drawing, DELETE leaves it.
  openDrawing();
  input->Push(engine::InputEvent::TouchDown(1, engine::Vector2(500.0f, 400.0f)));
  engine::testing::RunFrames(1);
  for (int i = 1; i <= 8; ++i) {
    input->Push(engine::InputEvent::TouchMove(1, engine::Vector2(500.0f + 40.0f * static_cast<float>(i), 400.0f)));
    engine::testing::RunFrames(1);
  }
  input->Push(engine::InputEvent::TouchUp(1, engine::Vector2(820.0f, 400.0f)));
  engine::testing::RunFrames(2);
  ASSERT_TRUE(drive.TapBack());
  ASSERT_TRUE(engine::testing::RunUntil([&] { return Shows("Delete your setting?"); }, 300));
  EXPECT_TRUE(Shows("You'll lose your work"));
  engine::testing::RunFrames(40);
  Snapshot("draw-setting-delete-alert");
  ASSERT_TRUE(testing::TapButtonLabelled(*this, "CANCEL"));
  ASSERT_TRUE(engine::testing::RunUntil([&] { return !Shows("Delete your setting?"); }, 300));
  engine::testing::RunFrames(20);
  EXPECT_TRUE(InScreen(EScreens::DrawBackground));
  auto* draw = testing::ScreenOf<DrawBackgroundController>(EScreens::DrawBackground);
  ASSERT_TRUE(draw);
  EXPECT_TRUE(draw->Canvas()->DrawingExists());
  ASSERT_TRUE(drive.TapBack());
  ASSERT_TRUE(engine::testing::RunUntil([&] { return Shows("Delete your setting?"); }, 300));
  engine::testing::RunFrames(40);
  ASSERT_TRUE(testing::TapButtonLabelled(*this, "DELETE"));
  ASSERT_TRUE(RunUntilInScreen(EScreens::BackgroundSelect, 900));
  ASSERT_TRUE(drive.WaitForLiveCard());
  EXPECT_EQ(SelectionDriver::SettingSelect()->Backgrounds().size(), offered);
}

}  // namespace
}  // namespace Skitmaster
