// The main menu on the booted app, over a data folder seeded with saved
// cartoons, driven by scripted taps and keys: the library newest first
// after the add cell, a centred card that plays and comes back, deletes
// confirmed and cancelled, the back key, and a studio that lost its camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/testing/boot_fixture.h"
#include "data/db/cartoon_methods.h"
#include "data/db/cartoon_tool.h"
#include "data/db/db.h"
#include "data/testing/stored_rows.h"
#include "engine/core/scene.h"
#include "engine/host/host.h"
#include "engine/render/graphics.h"
#include "engine/media/wav_file.h"
#include "engine/render/png.h"
#include "engine/testing/engine_fixture.h"
#include "framework/objects/scene_object_extensions.h"
#include "platform/tween/tween.h"
#include "screens/menu/main_menu_cell.h"
#include "screens/layout/screen_layout.h"
#include "screens/menu/main_menu_controller.h"
#include "ui/alerts/alert.h"
#include "ui/globalui/global_ui.h"

namespace Skitmaster::testing {
namespace {

namespace fs = std::filesystem;
using engine::Vector2;
using engine::testing::RunFrames;
using engine::testing::RunUntil;
using Vorlo::Core::Extensions::SceneObjectExtensions;

class MainMenuScreenTest : public BootTest {
 protected:
  MainMenuScreenTest() { drawn = std::getenv("SKIT_SCREENSHOTS") != nullptr; }

  // A cartoon made `daysAgo` days ago; recorded ones get a voice and a
  // picture of `shade` for their first scene.
  Cartoons::Cartoon Seed(const std::string& title, int daysAgo, bool recorded, float shade) {
    auto& c = Cartoons::DB::Connection();
    const auto genre = Cartoons::testing::LowestGenre(c).value_or(Cartoons::Genre{});
    const auto type = Cartoons::testing::FirstOf<Cartoons::SceneType>(c).value_or(Cartoons::SceneType{});
    Cartoons::Cartoon cartoon = Cartoons::CartoonTool::MakeNewCartoon(genre);
    cartoon.Title = title;
    cartoon.CreationDate -= std::chrono::hours(24 * daysAgo);
    Cartoons::testing::Add(cartoon, c);
    Cartoons::CartoonScene scene = Cartoons::CartoonTool::MakeNewScene(cartoon.Id, type, 0);
    Cartoons::testing::Add(scene, c);
    if (!recorded) return cartoon;
    const std::string voice = "audio-recordings/seed-" + std::to_string(scene.Id) + ".wav";
    fs::create_directories(data() / "audio-recordings");
    engine::media::WriteWavFile((data() / voice).string(), std::vector<std::int16_t>(8000, 0), 1, 16000);
    scene.AudioRecordingPath = voice;
    Cartoons::testing::Save(scene, c);
    engine::render::Image picture;
    picture.width = 64, picture.height = 36, picture.channels = 3;
    picture.pixels.assign(64 * 36 * 3, static_cast<std::uint8_t>(shade * 255.0f));
    const std::string file = "thumbnails/seed-" + std::to_string(scene.Id) + ".png";
    fs::create_directories(data() / "thumbnails");
    const auto bytes = engine::render::png::Encode(picture);
    std::ofstream(data() / file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                          static_cast<std::streamsize>(bytes.size()));
    Cartoons::Thumbnail thumbnail;
    thumbnail.SceneId = scene.Id;
    thumbnail.MipLevel = 0;
    thumbnail.Path = file;
    Cartoons::testing::Add(thumbnail, c);
    return cartoon;
  }

  // Three recorded cartoons (Oldest, Middle, Newest) and one unrecorded,
  // then a boot that shows them.
  void BootOnLibrary() {
    Boot();
    ASSERT_TRUE(RunUntilInScreen(EScreens::MainMenu));
    oldest = Seed("Oldest", 3, true, 0.2f);
    unrecorded = Seed("Unrecorded", 2, false, 0.0f);
    middle = Seed("Middle", 1, true, 0.5f);
    newest = Seed("Newest", 0, true, 0.8f);
    Shutdown();
    BootToEnteredMenu();
  }

  void BootToEnteredMenu() {
    ASSERT_NE(BootToEnteredMainMenu(), nullptr);
    RunFrames(30);
  }

  bool RunUntilEntered(int frames = 1200) {
    return engine::testing::RunUntilWorkersDone([&] { return Menu() && Menu()->IsScreenEnterCompleted(); }, frames);
  }

  static MainMenuController* Menu() { return MainMenu(); }
  static MainMenuCell* Cell(int index) {
    auto* scroller = Menu()->GetLayout().CartoonScroller.Get();
    engine::SceneObject* cell = scroller ? scroller->FindCell(index) : nullptr;
    return cell ? cell->GetComponent<MainMenuCell>() : nullptr;
  }
  static engine::SceneObject* Part(const char* name) {
    return SceneObjectExtensions::FindChildSceneObjectByName(Menu()->sceneObject(), name);
  }
  // The button of an open alert's slot ("Slot0" deletes, "Slot1" cancels).
  static engine::SceneObject* AlertButton(const char* slot) {
    for (int i = 0; i < engine::SceneManager::sceneCount(); ++i) {
      for (auto* root : engine::SceneManager::GetSceneAt(i)->GetRootGameObjects()) {
        if (!root->GetComponentInChildren<AlertPrefabBase>()) continue;
        if (auto* holder = SceneObjectExtensions::FindChildSceneObjectByName(root, slot)) {
          return SceneObjectExtensions::FindChildSceneObjectByName(holder, "Button");
        }
      }
    }
    return nullptr;
  }
  std::vector<std::string> ListedTitles() const {
    std::vector<std::string> titles;
    for (const auto& c : Menu()->Cartoons()) titles.push_back(c ? c->Title.value_or("") : "<add>");
    return titles;
  }
  // Taps a card that is not centred, which glides it to the middle.
  void CentreCard(int index) {
    ASSERT_NE(Cell(index), nullptr);
    Tap(CentreOf(Cell(index)->GetParts().Thumbnail->sceneObject()));
    ASSERT_TRUE(RunUntil([&] { return !Menu() || Menu()->GetLayout().CartoonScroller->ActiveItem() == index; }, 120));
    ASSERT_NE(Menu(), nullptr) << "the tap left the main menu";
    RunFrames(20);
  }
  void Shot(const std::string& name) {
    if (const char* dir = std::getenv("SKIT_SCREENSHOTS")) {
      RunFrames(1);
      Screenshot((fs::path(dir) / ("mainmenu_" + name + ".png")).string());
    }
  }
  static int Rows(const char* table, int cartoonId) {
    auto& c = Cartoons::DB::Connection();
    if (std::string(table) == "cartoon") return Cartoons::testing::Stored<Cartoons::Cartoon>(cartoonId, c) ? 1 : 0;
    return static_cast<int>(Cartoons::testing::ScenesOf(cartoonId, c).size());
  }

  Cartoons::Cartoon oldest, unrecorded, middle, newest;
};

TEST_F(MainMenuScreenTest, TheLibraryShowsTheAddCellAndTheRecordedCartoonsNewestFirst) {
  BootOnLibrary();
  EXPECT_EQ(ListedTitles(), (std::vector<std::string>{"<add>", "Newest", "Middle", "Oldest"}));
  // The unrecorded cartoon went, with its scene.
  EXPECT_EQ(Rows("cartoon", unrecorded.Id), 0);
  EXPECT_EQ(Rows("scenes", unrecorded.Id), 0);
  EXPECT_EQ(Rows("cartoon", newest.Id), 1);

  // What the child sees: the add cell with its three friends, then the
  // newest card with its title and picture.
  MainMenuCell* add = Cell(0);
  ASSERT_NE(add, nullptr);
  EXPECT_TRUE(add->IsShown());
  EXPECT_FALSE(add->Cartoon().has_value());
  EXPECT_TRUE(add->GetParts().NewCartoon->activeSelf());
  EXPECT_TRUE(add->GetParts().BreadCrumb->activeSelf());
  ASSERT_EQ(Menu()->CharacterThumbnails().size(), 3u);
  for (const auto& image : add->GetParts().CharacterThumbnails) {
    EXPECT_NE(image->sprite(), nullptr);
    EXPECT_GT(image->color().a, 0.99f);
  }
  MainMenuCell* first = Cell(1);
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(RunUntil([&] { return first->GetParts().Thumbnail->sprite() != nullptr; }, 120));
  EXPECT_TRUE(first->IsShown());
  EXPECT_FALSE(first->GetParts().BreadCrumb->activeSelf());
  EXPECT_EQ(first->GetParts().CartoonTitle->TextString(), "Newest");
  // "Let's make a cartoon!" stands over the add cell alone; a card shows its own title.
  auto headline = [](MainMenuCell* cell) { return SceneObjectExtensions::FindChildSceneObjectByName(cell->sceneObject(), "Title"); };
  EXPECT_TRUE(IsOnScreen(headline(add)));
  EXPECT_FALSE(IsOnScreen(headline(first)));
  EXPECT_TRUE(IsOnScreen(first->GetParts().CartoonTitle->sceneObject()));
  // At the start: settings shows, the add corner does not, no back arrow.
  RunFrames(40);
  EXPECT_TRUE(UIUtils::IsAnimatedOn(Menu()->GetLayout().SettingsButtonCanvasGroup.Get()));
  EXPECT_FALSE(UIUtils::IsAnimatedOn(Menu()->GetLayout().AddButtonCanvasGroup.Get()));
  EXPECT_TRUE(Menu()->IsBackKeyHandlerPushed());
  const auto trace = TraceEvents();
  EXPECT_NE(std::find(trace.begin(), trace.end(), "main menu canvas should be visible"), trace.end());
  Shot("library");

  // Away from the start the corners swap, and the back key glides home.
  CentreCard(1);
  CentreCard(2);
  RunFrames(40);
  EXPECT_TRUE(Menu()->IsAddButtonShowing());
  EXPECT_TRUE(UIUtils::IsAnimatedOn(Menu()->GetLayout().AddButtonCanvasGroup.Get()));
  Shot("away");
  BackKey();
  ASSERT_TRUE(RunUntil([&] { return Menu()->GetLayout().CartoonScroller->ActiveItem() == 0 && !Menu()->IsAddButtonShowing(); }, 120));
  EXPECT_FALSE(QuitRequested());
  // At the start the back key quits, with code 0.
  BackKey();
  EXPECT_TRUE(QuitRequested());
  EXPECT_EQ(ExitCode(), 0);
}

TEST_F(MainMenuScreenTest, TheCentredCardPlaysAndTheMenuComesBackOnIt) {
  BootOnLibrary();
  CentreCard(1);
  CentreCard(2);
  ASSERT_TRUE(Menu()->CurrentHighlightedCartoon().has_value());
  EXPECT_EQ(Menu()->CurrentHighlightedCartoon()->Id, middle.Id);
  EXPECT_TRUE(UIUtils::IsAnimatedOn(Menu()->GetLayout().CartoonButtons.Get()));
  Tap(CentreOf(Cell(2)->GetParts().Thumbnail->sceneObject()));
  ASSERT_TRUE(RunUntilInScreen(EScreens::Player, 300));
  const std::string hits = AnalyticsHits();
  EXPECT_NE(hits.find("CreationPlay"), std::string::npos);
  // Leaving the playback returns home on the played card.
  RunFrames(60);
  BackKey();
  ASSERT_TRUE(RunUntilInScreen(EScreens::MainMenu, 600));
  ASSERT_TRUE(RunUntilEntered());
  EXPECT_EQ(Menu()->GetLayout().CartoonScroller->ActiveItem(), 2);
  ASSERT_TRUE(Menu()->CurrentHighlightedCartoon().has_value());
  EXPECT_EQ(Menu()->CurrentHighlightedCartoon()->Id, middle.Id);
}

// The card's EDIT, SAVE VIDEO and DELETE stand apart as the buttons of the
// other rows do, centred under the card.
TEST_F(MainMenuScreenTest, TheCardsButtonsStandApartLikeTheOtherButtonRows) {
  BootOnLibrary();
  CentreCard(1);
  RunFrames(40);
  std::vector<std::array<engine::Vector3, 4>> corners;
  for (const char* name : {"EditButton", "ExportButton", "DeleteButton"}) {
    engine::SceneObject* button = Part(name);
    ASSERT_TRUE(button && IsOnScreen(button)) << name;
    corners.push_back(static_cast<engine::ui::RectTransform*>(button->transform())->GetWorldCorners());
  }
  for (std::size_t i = 1; i < corners.size(); ++i) {
    EXPECT_NEAR(corners[i][0].x - corners[i - 1][2].x, ScreenLayout::BUTTON_ROW_SPACING, 1.0f) << "gap " << i;
  }
  const float middle = (corners.front()[0].x + corners.back()[2].x) / 2.0f;
  EXPECT_NEAR(middle, static_cast<float>(engine::Screen::width()) / 2.0f, 2.0f);
  Shot("card_buttons");
}

TEST_F(MainMenuScreenTest, ADeleteAsksFirstAndACancelKeepsEverything) {
  BootOnLibrary();
  CentreCard(1);
  const fs::path voice = data() / Cartoons::CartoonMethods::Scenes(newest)[0].AudioRecordingPath.value_or("");
  ASSERT_TRUE(fs::exists(voice));

  // Cancelled with the back key: nothing goes, nothing is logged.
  Tap(CentreOf(Part("DeleteButton")));
  ASSERT_TRUE(RunUntil([] { return AlertButton("Slot1") != nullptr; }, 60));
  RunFrames(30);
  BackKey();
  RunFrames(30);
  EXPECT_EQ(AlertButton("Slot1"), nullptr);
  EXPECT_EQ(Rows("cartoon", newest.Id), 1);
  EXPECT_TRUE(fs::exists(voice));
  EXPECT_EQ(AnalyticsHits().find("CreationDelete"), std::string::npos);
  EXPECT_EQ(ListedTitles().size(), 4u);

  // Confirmed: the rows and the files go, and the card with them.
  Tap(CentreOf(Part("DeleteButton")));
  ASSERT_TRUE(RunUntil([] { return AlertButton("Slot0") != nullptr; }, 60));
  RunFrames(30);
  Tap(CentreOf(AlertButton("Slot0")));
  ASSERT_TRUE(RunUntil([&] { return Rows("cartoon", newest.Id) == 0; }, 60));
  EXPECT_EQ(Rows("scenes", newest.Id), 0);
  EXPECT_FALSE(fs::exists(voice));
  EXPECT_EQ(ListedTitles(), (std::vector<std::string>{"<add>", "Middle", "Oldest"}));
  RunFrames(30);
  const std::string hits = AnalyticsHits();
  EXPECT_NE(hits.find("CreationDelete"), std::string::npos);
  EXPECT_EQ(hits.find("CreationDelete"), hits.rfind("CreationDelete"));
  Shot("after_delete");
}

TEST_F(MainMenuScreenTest, AStudioWithoutItsCameraStillEnters) {
  // The studio's bundle holds another setting, with no camera rig.
  const fs::path streaming = UseStreamingAssetsCopy();
  const fs::path bundles = streaming / "AssetBundles" / "backgrounds";
  fs::copy_file(bundles / "park" / "park", bundles / "studio-mainmenu" / "studio-mainmenu",
                fs::copy_options::overwrite_existing);
  engine::testing::LogCapture log;
  BootToEnteredMenu();
  int wayOut = 0;
  for (const auto& e : log.entries()) {
    if (e.message.find("entering with a fixed camera") != std::string::npos) ++wayOut;
    EXPECT_EQ(e.message.find("WaitWhile: MainMenuScreenEnter"), std::string::npos) << e.message;
  }
  EXPECT_EQ(wayOut, 1);
  EXPECT_TRUE(Menu()->IsBackKeyHandlerPushed());
  // The child can go on: the add cell opens genre select.
  Tap(CentreOf(Cell(0)->GetParts().NewCartoonButton->sceneObject()));
  ASSERT_TRUE(RunUntilInScreen(EScreens::GenreSelect, 300));

  // With the studio as built, the camera is there again.
  Shutdown();
  UseBuiltContent();
  BootToEnteredMenu();
  ASSERT_NE(Menu()->CameraAnimator(), nullptr);
  // After the intro's fly-in the camera follows the carousel.
  EXPECT_TRUE(RunUntil([] { return Menu()->CameraAnimator()->GetCurrentAnimatorStateInfo(0).IsName("MainMenuScrollerBlendTree"); }, 600));
}

// At the window's resting pace the menu draws only as often as its
// ambience moves, and still moves; a tween or a finger draws at once.
TEST_F(MainMenuScreenTest, AtRestTheMenuDrawsOnlyAsItsAmbienceNeedsAndAFingerOrATweenDrawsAtOnce) {
  using engine::render::RenderSystem;
  drawn = true;
  ASSERT_TRUE(BootToEnteredMainMenu());
  RunFrames(240);  // the fly-in and the fades are over
  struct PaceReset {
    ~PaceReset() { RenderSystem::SetRestingPace(0.0f, 1); }
  } reset;
  RenderSystem::SetRestingPace(engine::host::kRestingMovePixels, engine::host::kRestingFramesPerMove);
  RunFrames(3);
  const engine::render::Image before = RenderSystem::ReadScreen();
  const int pictures = RenderSystem::picturesDrawn();
  int frames = 0;
  for (int i = 0; i < 120; ++i) {
    RunFrames(1);
    frames += RenderSystem::frameDrawn();
  }
  EXPECT_LE(frames, 30) << "two seconds at rest";
  EXPECT_LE(RenderSystem::picturesDrawn() - pictures, 30);
  EXPECT_TRUE(RenderSystem::ReadScreen().pixels != before.pixels) << "the studio's ambience still moves";

  // A tween on the menu draws in each of its frames.
  engine::SceneObject* title = SceneObjectExtensions::FindChildSceneObjectByName(MainMenu()->sceneObject(), "Title");
  ASSERT_TRUE(title);
  auto* rect = title->GetComponent<engine::ui::RectTransform>();
  const Vector2 home = rect->anchoredPosition();
  platform::tween::Tweens::To<Vector2>([rect] { return rect->anchoredPosition(); },
                                       [rect](const Vector2& p) { rect->SetAnchoredPosition(p); }, home + Vector2(0.0f, 40.0f),
                                       0.5f);
  RunFrames(1);
  for (int i = 0; i < 10; ++i) {
    RunFrames(1);
    EXPECT_TRUE(RenderSystem::frameDrawn()) << "tween frame " << i;
  }
  RunFrames(60);

  // A finger on the new-cartoon button draws at once.
  engine::SceneObject* button = SceneObjectExtensions::FindChildSceneObjectByName(MainMenu()->sceneObject(), "AddButtonPrefabber");
  ASSERT_TRUE(button);
  // Right after the ambience drew, the next frame does not draw by itself.
  ASSERT_TRUE(RunUntil([] { return RenderSystem::frameDrawn(); }, 120));
  RunFrames(1);
  EXPECT_FALSE(RenderSystem::frameDrawn()) << "the frame after the ambience drew";
  ASSERT_TRUE(RunUntil([] { return RenderSystem::frameDrawn(); }, 120));
  // The button's pressed tint starts with the finger; the ambience cannot
  // draw again within two frames.
  input->Push(engine::InputEvent::TouchDown(0, CentreOf(button)));
  RunFrames(1);
  bool drawnForTheFinger = RenderSystem::frameDrawn();
  RunFrames(1);
  drawnForTheFinger = drawnForTheFinger || RenderSystem::frameDrawn();
  EXPECT_TRUE(drawnForTheFinger) << "the finger's frames";
}

}  // namespace
}  // namespace Skitmaster::testing
