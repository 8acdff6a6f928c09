// The customise screen on the booted app, driven by scripted fingers from
// character select's edit button: a tap paints the region under the finger
// in every part that holds it and the palette rings follow, undo puts both
// back; the saved copy is a new custom character with its colours, its own
// thumbnail and medallion and the typed name, shown in character select;
// a photo from the camera lands on the face and is saved at the camera
// picture's height; no camera, a refused camera and a failed save each end
// in their alert with the screen still working; a drag turns the character.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "app/testing/screen_steps.h"
#include "app/testing/selection_driver.h"
#include "data/catalog/asset_catalog.h"
#include "data/db/app_queries.h"
#include "data/db/character_methods.h"
#include "data/db/db.h"
#include "data/testing/stored_rows.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/render/graphics.h"
#include "engine/render/png.h"
#include "engine/testing/engine_fixture.h"
#include "engine/ui/text.h"
#include "platform/camera/web_cam.h"
#include "screens/character_select/selected_character.h"
#include "screens/customize/customize_character_controller.h"
#include "screens/customize/customize_character_state_flow.h"
#include "stage/canvas/skit_canvas_scene_controller.h"
#include "stage/characters/character.h"
#include "stage/characters/material_to_vertex_mapper.h"
#include "ui/carousel/scroller_controller.h"
#include "ui/motion/ui_utils.h"
#include "ui/widgets/palette.h"

namespace Skitmaster {
namespace {

namespace fs = std::filesystem;
using engine::Vector2;
using engine::Vector3;
using engine::testing::RunFrames;
using engine::testing::RunUntil;
using testing::PartOf;
using testing::SelectionDriver;
using EStates = CustomizeCharacterStateFlowEnum::EStates;

class CustomizeScreen : public testing::BootTest {
 protected:
  CustomizeScreen() : drive(*this) { drawn = true; }
  ~CustomizeScreen() override {
    platform::camera::WebCam::UseSource({});
    platform::camera::WebCam::SetUserAuthorization(true);
  }

  void Snapshot(const std::string& name) const {
    if (const char* dir = std::getenv("SKIT_SCREENSHOTS")) Screenshot((fs::path(dir) / (name + ".png")).string());
  }
  static CustomizeCharacterController* Screen() {
    return testing::ScreenOf<CustomizeCharacterController>(EScreens::CustomizeCharacter);
  }
  static bool Shows(const std::string& text) {
    for (int i = 0; i < engine::SceneManager::sceneCount(); ++i) {
      for (auto* root : engine::SceneManager::GetSceneAt(i)->GetRootGameObjects()) {
        for (auto* t : root->GetComponentsInChildren<engine::ui::Text>()) {
          if (t->text() == text) return true;
        }
      }
    }
    return false;
  }
  static bool InInner(EStates state) {
    auto* flow = Screen() ? Screen()->InnerFlow() : nullptr;
    return flow && flow->CurrentState() && !flow->IsTransitioning() &&
           flow->CurrentState()->StateName() == CustomizeCharacterStateFlowEnum::Name(state);
  }
  // Recolouring has fully entered: input is on.
  static bool Recolouring() {
    auto* s = Screen();
    return s && s->Recolor() && s->Recolor()->IsActive() && InInner(EStates::Recolor) && s->EventSystem() &&
           s->EventSystem()->enabled() && UIUtils::IsAnimatedOn(s->Recolor()->_canvasGroup.Get());
  }

  // Character select of a new scene; the centred character goes into the
  // cast and its medallion's edit button opens the customise screen.
  void OpenCustomise() {
    Boot("CharacterSelect");
    ASSERT_TRUE(drive.WaitForCharacterSelect(3000));
    const int active = SelectionDriver::CharacterSelect()->GetLayout().CharacterScrollerController->ActiveItem();
    sourceId = SelectionDriver::CharacterSelect()->CharacterScrollerData()[static_cast<std::size_t>(active)].Character.Id;
    drive.TapCharacter(active);
    ASSERT_EQ(SelectionDriver::CharacterSelect()->Selection().size(), 1u);
    RunFrames(30);
    SelectedCharacter* pog = SelectionDriver::CharacterSelect()->Selection()[0].Get();
    Tap(CentreOf(PartOf(pog->sceneObject(), "EditButton")));
    ASSERT_TRUE(RunUntilInScreen(EScreens::CustomizeCharacter, 900));
    ASSERT_TRUE(engine::testing::RunUntilWorkersDone([] { return Recolouring(); }, 1200));
    ASSERT_EQ(Screen()->CharacterData()->Id, sourceId);
    RunFrames(20);
  }

  // A finger down at `from` and `steps` moves of `step`, a frame each; it
  // stays down.
  void FingerAlong(const Vector2& from, const Vector2& step, int steps) {
    input->Push(engine::InputEvent::TouchDown(1, from));
    RunFrames(1);
    for (int i = 1; i <= steps; ++i) {
      input->Push(engine::InputEvent::TouchMove(1, from + step * static_cast<float>(i)));
      RunFrames(1);
    }
  }

  // The screen point of the middle of a part of the loaded character.
  static Vector2 ScreenPointOf(engine::SceneObject* part) {
    auto* renderer = part->GetComponent<engine::render::Renderer>();
    const Vector3 p = Screen()->CharacterCamera()->WorldToScreenPoint(renderer->bounds().center);
    return Vector2(p.x, p.y);
  }
  // The region of the part named `name`, and the colour the part shows.
  static std::string RegionOf(engine::SceneObject* part) {
    return Screen()->LoadedCharacter()->Mapper()->GetMaterialName(part, 0);
  }
  static engine::Color32 ShownColour(const std::string& region) {
    return engine::Color32(Screen()->LoadedCharacter()->Mapper()->GetVertexColor(region));
  }
  static std::set<int> Rings() {
    return Screen()->Recolor()->_palette->HighlightedIndices();
  }
  static engine::SceneObject* Body() {
    return PartOf(Screen()->LoadedCharacter()->sceneObject(), "Body");
  }

  // The check mark, the name typed, the dialog's arrow; true once character
  // select is back.
  bool SaveAs(const std::string& name, bool confirmTwice = false) {
    if (!testing::TapForward(*this)) return false;
    RunFrames(40);
    testing::Type(*this, name);
    if (!testing::TapForward(*this)) return false;
    if (confirmTwice) {
      Tap(CentreOf(GlobalUI::Instance()->ForwardButtonData()._button->sceneObject()));
    }
    return RunUntilInScreen(EScreens::CharacterSelect, 1200) && drive.WaitForCharacterSelect(1200);
  }

  std::vector<Cartoons::Character> CustomRows() {
    return Cartoons::testing::CustomCharacters();
  }

  // The camera shows a 96 x 72 picture: warm orange.
  void UseOrangeCamera() const {
    const fs::path face = root() / "face.png";
    engine::render::Texture2D picture(96, 72);
    for (int y = 0; y < 72; ++y) {
      for (int x = 0; x < 96; ++x) picture.SetPixel(x, y, engine::Color32(250, 140, 40, 255));
    }
    const auto png = picture.EncodeToPNG();
    std::ofstream(face, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    platform::camera::WebCam::UseSource(face.string());
  }

  SelectionDriver drive;
  int sourceId = 0;
};

TEST_F(CustomizeScreen, ATapPaintsTheRegionEverywhereUndoRestoresAndTheCopyIsSavedUnderItsName) {
  OpenCustomise();
  Snapshot("customise-entered");
  const Cartoons::Character source = *Cartoons::AppDatabase().characters.Find(sourceId);
  engine::SceneObject* body = Body();
  ASSERT_NE(body, nullptr);
  MaterialToVertexMapper* mapper = Screen()->LoadedCharacter()->Mapper();
  std::map<std::string, engine::Color32> colours;
  for (const auto& r : mapper->Regions()) colours[r.MaterialName()] = ShownColour(r.MaterialName());
  const std::set<int> ringsBefore = Rings();
  // The palette's first colour is the fill from the first tap on.
  const engine::Color32 fill(Screen()->Recolor()->CurrentColor());
  EXPECT_FALSE(GlobalUI::Instance()->ForwardButtonData()._isAdded);

  Tap(ScreenPointOf(body));
  RunFrames(30);
  // The region under the finger took the fill; the others kept theirs.
  std::string region;
  for (const auto& [name, was] : colours) {
    if (ShownColour(name) == was) continue;
    EXPECT_TRUE(region.empty()) << "a second region changed: " << name;
    region = name;
  }
  ASSERT_FALSE(region.empty()) << "the tap painted nothing";
  const engine::Color32 before = colours[region];
  // Every part of the region, in every mapper, shows the fill.
  for (auto* mapper : Screen()->LoadedCharacter()->sceneObject()->GetComponentsInChildren<MaterialToVertexMapper>()) {
    for (engine::SceneObject* part : mapper->GetSceneObjectsForMaterial(region)) {
      const auto& colours = part->GetComponent<engine::render::MeshFilter>()->mesh()->colors32();
      bool painted = false;
      for (const auto& c : colours) painted = painted || c == fill;
      EXPECT_TRUE(painted) << part->name();
    }
  }
  EXPECT_EQ(ShownColour(region), fill);
  Palette* palette = Screen()->Recolor()->_palette.Get();
  EXPECT_TRUE(Rings().count(palette->GetColorIndex(engine::Color(fill))));
  ASSERT_TRUE(RunUntil([] { return GlobalUI::Instance()->ForwardButtonData()._isAdded; }, 120));
  Snapshot("customise-painted");

  // Undo: the colour and the rings as they were; nothing left to save.
  Tap(CentreOf(PartOf(Screen()->sceneObject(), "UndoButton")));
  RunFrames(40);
  EXPECT_EQ(ShownColour(region), before);
  EXPECT_EQ(Rings(), ringsBefore);
  EXPECT_FALSE(Screen()->HasModification());
  ASSERT_TRUE(RunUntil([] { return !GlobalUI::Instance()->ForwardButtonData()._isAdded; }, 120));

  // Paint again and save as "Zed", confirming twice: one new character.
  Tap(ScreenPointOf(body));
  RunFrames(30);
  const std::size_t customBefore = CustomRows().size();
  ASSERT_TRUE(SaveAs("Zed", true));
  const auto customs = CustomRows();
  ASSERT_EQ(customs.size(), customBefore + 1);
  const Cartoons::Character& zed = customs.back();
  EXPECT_EQ(zed.HumanReadableName_en.value_or(""), "Zed");
  EXPECT_EQ(zed.BundleName, source.BundleName);
  EXPECT_FALSE(zed.IsHidden);
  // Its own pictures, written under "custom-characters".
  for (const auto& name : {zed.ThumbnailName, zed.MedallionName}) {
    ASSERT_TRUE(name);
    EXPECT_EQ(name->rfind("custom-characters/", 0), 0u) << *name;
    EXPECT_TRUE(fs::exists(data() / *name)) << *name;
  }
  // Its colour, and its one playset: CUSTOM.
  auto& db = Cartoons::DB::Connection();
  const auto rows = Cartoons::testing::ColorsOf(zed.Id, db);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].RegionName.value_or(""), region);
  const auto memberships =
      Cartoons::testing::MembershipsOf(zed.Id, db);
  ASSERT_EQ(memberships.size(), 1u);
  EXPECT_EQ(memberships[0].PlaySetId, Cartoons::AssetCatalog::GetMyCreationsPlayset(db)->Id);
  // The character it was made from is as it was.
  const auto after = Cartoons::AppDatabase().characters.Find(sourceId);
  EXPECT_EQ(after->ThumbnailName, source.ThumbnailName);
  EXPECT_EQ(after->HumanReadableName_en, source.HumanReadableName_en);
  EXPECT_TRUE(Cartoons::testing::ColorsOf(sourceId, db).empty());
  // Character select offers it.
  bool offered = false;
  for (const auto& cell : SelectionDriver::CharacterSelect()->CharacterScrollerData()) offered = offered || cell.Character.Id == zed.Id;
  EXPECT_TRUE(offered);
  Snapshot("customise-saved-back-in-character-select");
}

// Where a picture is opaque: the box of its pixels with any alpha.
struct Opaque {
  int left = 0, bottom = 0, right = -1, top = -1;  // inclusive; empty when right < left
  int width() const { return right - left + 1; }
  int height() const { return top - bottom + 1; }
};
Opaque OpaqueBox(const std::vector<engine::Color32>& pixels, int width, int height) {
  Opaque box{width, height, -1, -1};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (pixels[static_cast<std::size_t>(y * width + x)].a == 0) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.bottom = std::min(box.bottom, y);
      box.top = std::max(box.top, y);
    }
  }
  return box;
}

// The saved thumbnail and medallion show the character alone, transparent
// around it (none of the turntable under its feet), as large as the stock
// character's own pictures.
TEST_F(CustomizeScreen, TheSavedPicturesHoldTheCharacterAloneAtTheStockPicturesScale) {
  OpenCustomise();
  const Cartoons::Character source = *Cartoons::AppDatabase().characters.Find(sourceId);
  struct Picture {
    const char* what;
    std::shared_ptr<engine::render::Texture2D> stock;
  };
  Picture pictures[] = {{"thumbnail", nullptr}, {"medallion", nullptr}};
  for (int i = 0; i < 2; ++i) {
    bool loaded = false;
    auto keep = [&loaded, &pictures, i](std::shared_ptr<engine::render::Sprite> s) {
      pictures[i].stock = s ? s->texture() : nullptr;
      loaded = true;
    };
    Screen()->StartTask(i == 0 ? Cartoons::CharacterMethods::LoadThumbnailSprite(context.AppData(), source, keep)
                               : Cartoons::CharacterMethods::LoadMedallionSprite(context.AppData(), source, keep));
    ASSERT_TRUE(RunUntil([&loaded] { return loaded; }, 120));
    ASSERT_NE(pictures[i].stock, nullptr) << pictures[i].what;
  }
  Tap(ScreenPointOf(Body()));
  RunFrames(30);
  ASSERT_TRUE(SaveAs("Zed"));
  const Cartoons::Character zed = CustomRows().back();
  for (const Picture& p : pictures) {
    SCOPED_TRACE(p.what);
    const std::string name = (p.what == std::string("thumbnail") ? zed.ThumbnailName : zed.MedallionName).value_or("");
    const auto saved = Cartoons::CharacterMethods::LoadPicture(data() / name);
    if (const char* dir = std::getenv("SKIT_SCREENSHOTS")) {
      fs::copy_file(data() / name, fs::path(dir) / (std::string("customise-saved-") + p.what + ".png"),
                    fs::copy_options::overwrite_existing);
    }
    ASSERT_EQ(saved->width(), p.stock->width());
    ASSERT_EQ(saved->height(), p.stock->height());
    const int w = saved->width(), h = saved->height();
    const auto pixels = saved->GetPixels32();
    const Opaque mine = OpaqueBox(pixels, w, h), stock = OpaqueBox(p.stock->GetPixels32(), w, h);
    ASSERT_GT(mine.width(), 0) << "the picture is empty";
    ASSERT_GT(stock.width(), 0);
    // The same figure in the same place: each edge of it within a few
    // percent of the stock picture's.
    const double tx = std::max(4.0, 0.03 * w), ty = std::max(4.0, 0.03 * h);
    EXPECT_NEAR(mine.height(), stock.height(), ty);
    EXPECT_NEAR(mine.width(), stock.width(), tx);
    EXPECT_NEAR(mine.left, stock.left, tx);
    EXPECT_NEAR(mine.right, stock.right, tx);
    EXPECT_NEAR(mine.bottom, stock.bottom, ty);
    EXPECT_NEAR(mine.top, stock.top, ty);
    // Transparent under the feet, where the disc would show.
    int belowFeet = 0;
    for (int y = 0; y < stock.bottom - static_cast<int>(ty); ++y) {
      for (int x = 0; x < w; ++x) belowFeet += pixels[static_cast<std::size_t>(y * w + x)].a > 0 ? 1 : 0;
    }
    EXPECT_EQ(belowFeet, 0) << "opaque pixels under the character's feet";
  }
  Snapshot("customise-character-select-beside-the-stock-cards");
}

TEST_F(CustomizeScreen, APhotoFromTheCameraLandsOnTheFaceAndIsSavedAtTheCameraPicturesHeight) {
  UseOrangeCamera();
  OpenCustomise();
  Tap(CentreOf(PartOf(Screen()->sceneObject(), "PhotoFaceButton")));
  ASSERT_TRUE(engine::testing::RunUntilWorkersDone([] { return InInner(EStates::CaptureFace); }, 900));
  ASSERT_TRUE(RunUntil([] { return Screen()->EventSystem()->enabled(); }, 300));
  // The face plate shows the capture, which shows the camera.
  Character* character = Screen()->LoadedCharacter();
  const std::string facePlate = character->FacePlate()->name();
  auto* plate = character->FacePlate()->GetComponent<engine::render::Renderer>();
  ASSERT_TRUE(Screen()->PhotoFace()->CaptureTexture());
  EXPECT_EQ(plate->sharedMaterial()->GetTexture("_TextureMap"), Screen()->PhotoFace()->CaptureTexture());
  EXPECT_EQ(Screen()->PhotoFace()->CaptureTexture()->height(), 72);
  Snapshot("customise-capture");

  Tap(CentreOf(PartOf(Screen()->sceneObject(), "CaptureButton")));
  ASSERT_TRUE(RunUntil([] { return InInner(EStates::ModifyFace); }, 300));
  RunFrames(30);
  Snapshot("customise-frame-photo");
  ASSERT_TRUE(testing::TapForward(*this));  // apply
  ASSERT_TRUE(engine::testing::RunUntilWorkersDone([] { return Recolouring(); }, 900));
  EXPECT_TRUE(Screen()->PhotoFace()->HasModifications());
  ASSERT_TRUE(SaveAs("Zed"));

  const auto customs = CustomRows();
  ASSERT_FALSE(customs.empty());
  const auto& zed = customs.back();
  auto& db = Cartoons::DB::Connection();
  const auto replaces =
      Cartoons::testing::TextureReplacesOf(zed.Id, db);
  ASSERT_EQ(replaces.size(), 1u);
  EXPECT_EQ(replaces[0].PieceName.value_or(""), facePlate);
  const fs::path picture = data() / replaces[0].ReplacementImagePath.value_or("");
  ASSERT_TRUE(fs::exists(picture));
  auto saved = Cartoons::CharacterMethods::LoadPicture(picture);
  EXPECT_EQ(saved->height(), 72);
  EXPECT_EQ(saved->width(), 72);
  // The camera's orange fills the middle of the photo.
  const auto middle = saved->GetPixel32(36, 36);
  EXPECT_NEAR(middle.r, 250, 12);
  EXPECT_NEAR(middle.g, 140, 12);
  EXPECT_NEAR(middle.b, 40, 12);
  // The source keeps no face of its own.
  EXPECT_TRUE(Cartoons::testing::TextureReplacesOf(sourceId, db).empty());
}

// Wherever the palette stands, no swatch shows past its ends, where the undo
// and camera buttons sit: what a finger sees of a swatch is the swatch, and a
// tap on the rightmost one that shows picks its colour.
TEST_F(CustomizeScreen, NoSwatchShowsUnderTheButtonsBesideThePalette) {
  OpenCustomise();
  Palette* palette = Screen()->Recolor()->_palette.Get();
  ASSERT_NE(palette, nullptr);
  const auto corners = [](const char* name, engine::SceneObject* root) {
    return dynamic_cast<const engine::ui::RectTransform*>(PartOf(root, name)->transform())->GetWorldCorners();
  };
  const auto strip = corners("Palette", Screen()->sceneObject());
  const auto camera = corners("PhotoFaceButton", Screen()->sceneObject());
  const auto undo = corners("UndoButton", Screen()->sceneObject());
  const int row = static_cast<int>((strip[0].y + strip[2].y) * 0.5f);
  const auto colours = palette->Colors();
  ASSERT_GT(colours.size(), 12u);
  for (std::size_t index = 0; index < colours.size(); index += 3) {
    SCOPED_TRACE("palette glided to colour " + std::to_string(index));
    palette->GlideToColor(colours[index]);
    RunFrames(60);
    const engine::render::Image screen = engine::render::RenderSystem::ReadScreen();
    const auto at = [&screen, row](int x) {
      const std::size_t i = (static_cast<std::size_t>(row) * screen.width + x) * screen.channels;
      return engine::Color32(screen.pixels[i], screen.pixels[i + 1], screen.pixels[i + 2], 255);
    };
    // The card between each end of the palette and its button shows the card
    // alone, as it does beyond the buttons.
    const engine::Color32 card = at(static_cast<int>(camera[2].x) + 6);
    for (int x = static_cast<int>(strip[2].x) + 2; x < static_cast<int>(camera[0].x) - 1; ++x) {
      ASSERT_EQ(at(x), card) << "a swatch shows right of the palette at x " << x;
    }
    for (int x = static_cast<int>(undo[2].x) + 1; x < static_cast<int>(strip[0].x) - 2; ++x) {
      ASSERT_EQ(at(x), card) << "a swatch shows left of the palette at x " << x;
    }
    // The rightmost swatch that shows takes a tap on what shows of it.
    const engine::ui::RectTransform* rightmost = nullptr;
    int rightmostIndex = -1;
    float rightmostX = -1.0f;
    for (const auto& record : palette->GetComponent<ScrollingMachine::ScrollerController>()->Items()) {
      if (!record.cell || record.index < 0 || !record.cell->activeInHierarchy()) continue;
      const auto* rect = dynamic_cast<const engine::ui::RectTransform*>(record.cell->transform());
      const auto c = rect->GetWorldCorners();
      if (c[0].x < strip[2].x - 4.0f && c[0].x > rightmostX) rightmost = rect, rightmostIndex = record.index, rightmostX = c[0].x;
    }
    ASSERT_NE(rightmost, nullptr);
    const auto c = rightmost->GetWorldCorners();
    Tap(engine::Vector2((c[0].x + std::min(c[2].x, strip[2].x)) * 0.5f, static_cast<float>(row)));
    RunFrames(5);
    EXPECT_EQ(palette->SelectedIndex(), rightmostIndex);
    EXPECT_TRUE(InInner(EStates::Recolor)) << "the tap opened the camera";
  }
}

TEST_F(CustomizeScreen, WithoutACameraTheAlertComesAtOnceAndRecolouringStays) {
  platform::camera::WebCam::UseSource(engine::Application::kNoCamera);
  OpenCustomise();
  const Vector3 camera = Screen()->CharacterCamera()->transform()->localPosition();
  Tap(CentreOf(PartOf(Screen()->sceneObject(), "PhotoFaceButton")));
  // Within a frame or two of the tap, with no zoom to the face before it.
  ASSERT_TRUE(RunUntil([] { return Shows(CustomizeCharacterPhotoFace::NO_CAMERA_TITLE); }, 3));
  Snapshot("customise-no-camera");
  EXPECT_TRUE(InInner(EStates::Recolor));
  RunFrames(60);
  EXPECT_EQ(Screen()->CharacterCamera()->transform()->localPosition(), camera);
  EXPECT_EQ(Screen()->PhotoFace()->WebCamTexture(), nullptr);
  // The screen goes on working: a tap still paints.
  BackKey();
  ASSERT_TRUE(RunUntil([] { return Recolouring() && !Shows(CustomizeCharacterPhotoFace::NO_CAMERA_TITLE); }, 300));
  Tap(ScreenPointOf(Body()));
  RunFrames(30);
  EXPECT_TRUE(Screen()->HasModification());
}

TEST_F(CustomizeScreen, AWithdrawnCameraPermissionShowsItsAlertUntilItIsGranted) {
  UseOrangeCamera();
  platform::camera::WebCam::SetUserAuthorization(false);
  OpenCustomise();
  Tap(CentreOf(PartOf(Screen()->sceneObject(), "PhotoFaceButton")));
  ASSERT_TRUE(RunUntil([] { return Shows(CustomizeCharacterController::PERMISSION_TITLE); }, 120));
  EXPECT_TRUE(Screen()->HasPermissionAlert());
  EXPECT_TRUE(InInner(EStates::Recolor));
  Snapshot("customise-no-permission");
  // Regaining focus without the permission changes nothing.
  engine::Engine::Get().SetApplicationFocus(false);
  engine::Engine::Get().SetApplicationFocus(true);
  RunFrames(10);
  EXPECT_TRUE(Shows(CustomizeCharacterController::PERMISSION_TITLE));
  // Granted in the system's settings: coming back closes the alert and opens the camera.
  platform::camera::WebCam::SetUserAuthorization(true);
  engine::Engine::Get().SetApplicationFocus(false);
  engine::Engine::Get().SetApplicationFocus(true);
  ASSERT_TRUE(RunUntil([] { return !Shows(CustomizeCharacterController::PERMISSION_TITLE); }, 120));
  EXPECT_FALSE(Screen()->HasPermissionAlert());
  ASSERT_TRUE(RunUntil([] { return InInner(EStates::CaptureFace) || Screen()->PhotoFace()->IsCameraStarting(); }, 300));
}

TEST_F(CustomizeScreen, AFailedSaveLeavesNothingAndTheNextSaveWorks) {
  OpenCustomise();
  Tap(ScreenPointOf(Body()));
  RunFrames(30);
  ASSERT_TRUE(Screen()->HasModification());
  // A damaged data folder: the pictures' folder is a file.
  const fs::path pictures = data() / Cartoons::CharacterMethods::CUSTOM_CHARACTERS_FOLDER;
  fs::remove_all(pictures);
  std::ofstream(pictures) << "in the way";
  const std::size_t before = CustomRows().size();
  const std::size_t files = std::distance(fs::recursive_directory_iterator(data()), fs::recursive_directory_iterator());
  ASSERT_TRUE(testing::TapForward(*this));
  RunFrames(40);
  testing::Type(*this, "Zed");
  ASSERT_TRUE(testing::TapForward(*this));
  ASSERT_TRUE(RunUntil([] { return Shows(CustomizeCharacterController::SAVE_FAILED_TITLE); }, 600));
  Snapshot("customise-save-failed");
  EXPECT_TRUE(InScreen(EScreens::CustomizeCharacter));
  EXPECT_EQ(CustomRows().size(), before);
  auto& db = Cartoons::DB::Connection();
  EXPECT_TRUE(Cartoons::testing::Every<Cartoons::CharacterCustomColor>(db).empty());
  EXPECT_EQ(static_cast<std::size_t>(std::distance(fs::recursive_directory_iterator(data()), fs::recursive_directory_iterator())),
            files);
  // The alert closed and the folder mended, the next save works.
  BackKey();
  RunFrames(30);
  fs::remove(pictures);
  EXPECT_TRUE(Screen()->EventSystem()->enabled());
  ASSERT_TRUE(SaveAs("Zed"));
  ASSERT_EQ(CustomRows().size(), before + 1);
  EXPECT_EQ(CustomRows().back().HumanReadableName_en.value_or(""), "Zed");
}

TEST_F(CustomizeScreen, ADragTurnsTheCharacterAndATapDuringItPaintsNothing) {
  OpenCustomise();
  engine::SceneObject* marker = Screen()->CharacterMarker();
  const float yaw = SceneObjectTurntable::YawOf(marker->transform()->localRotation());
  const Vector2 from(300.0f, 400.0f);
  FingerAlong(from, Vector2(30.0f, 0.0f), 10);
  EXPECT_TRUE(Screen()->Turntable()->IsDragging());
  input->Push(engine::InputEvent::TouchUp(1, from + Vector2(300.0f, 0.0f)));
  RunFrames(1);
  const float turned = SceneObjectTurntable::YawOf(marker->transform()->localRotation());
  // To the right lowers the yaw: 300 of 1280 pixels is about 84 degrees, and it spins on.
  EXPECT_GT(std::fmod(yaw - turned + 360.0f, 360.0f), 60.0f);
  EXPECT_FALSE(Screen()->HasModification());
  RunFrames(60);
  Snapshot("customise-turned");
}

// The edit tap leads, within a second of the child's frames, to a character
// that a drag turns; it stands in the screen's own light from its first
// frame on, while the setting left behind is still fading its sound away.
TEST_F(CustomizeScreen, AnEditTapGivesATurnableCharacterWithinASecondInItsOwnLight) {
  Boot("CharacterSelect");
  ASSERT_TRUE(drive.WaitForCharacterSelect(3000));
  drive.TapCharacter(SelectionDriver::CharacterSelect()->GetLayout().CharacterScrollerController->ActiveItem());
  RunFrames(30);
  Tap(CentreOf(PartOf(SelectionDriver::CharacterSelect()->Selection()[0]->sceneObject(), "EditButton")));
  auto turnable = [] {
    auto* s = Screen();
    return s && s->LoadedCharacter() && s->Turntable() && InInner(EStates::Recolor) && s->EventSystem() &&
           s->EventSystem()->enabled();
  };
  // Headless frames are a sixtieth of a second each, as a window's are.
  int frames = 2;
  while (!turnable() && frames < 60) {
    testing::SettledFrame();
    ++frames;
  }
  ASSERT_TRUE(turnable()) << "no turnable character " << frames << " frames after the edit tap";
  SkitCanvasSceneController* stage = SkitCanvasSceneController::Instance();
  ASSERT_TRUE(stage);

  // The middle of the body, where no cape swings.
  const Vector2 body = ScreenPointOf(Body());
  auto bodyPixels = [body] {
    const engine::render::Image screen = engine::render::RenderSystem::ReadScreen();
    std::vector<std::uint8_t> box;
    for (int y = static_cast<int>(body.y) - 40; y < static_cast<int>(body.y) + 40; ++y) {
      const auto* row = &screen.pixels[(static_cast<std::size_t>(y) * screen.width + static_cast<std::size_t>(body.x) - 40) *
                                       screen.channels];
      box.insert(box.end(), row, row + 80 * screen.channels);
    }
    return box;
  };
  const std::vector<std::uint8_t> first = bodyPixels();
  EXPECT_FALSE(stage->IsUnloaded()) << "the setting left behind is gone already: nothing here shows its light";
  ASSERT_TRUE(RunUntil([stage] { return stage->IsUnloaded(); }, 300));
  RunFrames(2);
  EXPECT_TRUE(bodyPixels() == first) << "the first frames show the character under another light";

  engine::SceneObject* marker = Screen()->CharacterMarker();
  const float yaw = SceneObjectTurntable::YawOf(marker->transform()->localRotation());
  const Vector2 from(300.0f, 400.0f);
  FingerAlong(from, Vector2(40.0f, 0.0f), 5);
  input->Push(engine::InputEvent::TouchUp(1, from + Vector2(200.0f, 0.0f)));
  RunFrames(1);
  EXPECT_GT(std::fmod(yaw - SceneObjectTurntable::YawOf(marker->transform()->localRotation()) + 360.0f, 360.0f), 40.0f);
}

}  // namespace
}  // namespace Skitmaster
