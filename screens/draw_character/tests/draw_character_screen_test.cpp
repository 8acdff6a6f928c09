// The draw-character and extrude screens on the booted app, opened from
// character select and driven by scripted fingers: a blob drawn and saved on
// forward as a new drawn character (its pictures, picker and rows) becomes a
// figure that spins, is made deeper and named, and comes back to character
// select in the cast with its photographs and its cached mesh; the next run
// puts it on the stage from the cache, it is dragged in a take that plays
// back, and a deleted mesh file is built again. Back asks before it throws a
// drawing away; a save that fails leaves nothing behind; back from the figure
// reopens the drawing; back while naming leaves nothing half done; an empty
// drawing builds no figure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/testing/boot_fixture.h"
#include "app/testing/screen_steps.h"
#include "app/testing/selection_driver.h"
#include "data/db/app_queries.h"
#include "data/db/cartoon_methods.h"
#include "data/db/cartoon_tool.h"
#include "data/db/db.h"
#include "data/db/genre_methods.h"
#include "data/db/rows.h"
#include "data/testing/stored_rows.h"
#include "drawing/canvas/drawing_controller.h"
#include "drawing/tools/drawing_tools.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/render/graphics.h"
#include "engine/render/png.h"
#include "engine/render/renderer.h"
#include "engine/testing/engine_fixture.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "screens/character_select/character_select_controller.h"
#include "screens/draw_character/draw_character_controller.h"
#include "screens/extrude/extrude_drawn_character_controller.h"
#include "screens/record/animation_controller.h"
#include "stage/canvas/skit_canvas.h"
#include "stage/canvas/skit_canvas_scene_controller.h"
#include "stage/characters/character.h"
#include "ui/carousel/scroller_controller.h"
#include "ui/textinput/vorlo_input_field.h"
#include "ui/widgets/widgets.h"

namespace Skitmaster {
namespace {

namespace fs = std::filesystem;
using engine::Vector2;
using testing::ScreenOf;
using testing::SelectionDriver;

class DrawCharacterScreen : public testing::BootTest {
 protected:
  DrawCharacterScreen() : drive(*this) {
    drawn = true;
    screenWidth = 1920;
    screenHeight = 1080;
  }

  void Snapshot(const std::string& name) const {
    if (const char* dir = std::getenv("SKIT_SCREENSHOTS")) Screenshot((fs::path(dir) / (name + ".png")).string());
  }
  static DrawCharacterController* Screen() { return ScreenOf<DrawCharacterController>(EScreens::DrawCharacter); }

  // Character select's DRAW, and the drawing screen with its buttons in.
  void OpenDrawing() {
    Tap(CentreOf(SelectionDriver::CharacterSelect()->GetLayout().DrawCharacterButton->sceneObject()));
    ASSERT_TRUE(RunUntilInScreen(EScreens::DrawCharacter, 900));
    ASSERT_TRUE(engine::testing::RunUntil([] { return GlobalUI::Instance()->ForwardButtonData()._isAdded; }, 900));
    engine::testing::RunFrames(40);
  }
  void BootToCharacterSelect() {
    Boot("CharacterSelect");
    ASSERT_TRUE(RunUntilInScreen(EScreens::CharacterSelect, 3000));
    ASSERT_TRUE(drive.WaitForCharacterSelect());
    engine::testing::RunFrames(40);
  }
  // A ring filled inside: a round blob in the middle of the screen.
  void DrawBlob() {
    testing::StrokeAlong(*this, testing::RingPoints(kCentre, 200.0f));
    Tap(CentreOf(testing::PartOf(Screen()->sceneObject(), "Fill")));
    Tap(kCentre);
    engine::testing::RunFrames(3);
    Tap(CentreOf(testing::PartOf(Screen()->sceneObject(), "Paint")));
  }

  static std::vector<Cartoons::Character> DrawnCharacters() {
    return Cartoons::testing::CharactersOfBundle(Cartoons::Character::TEMPLATE_BUNDLENAME);
  }
  static std::optional<Cartoons::DrawnCharacter> DrawingOf(int id) {
    return Cartoons::testing::DrawingOf(id);
  }
  std::size_t FilesIn(const fs::path& folder) const {
    std::size_t n = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator(); ++it) {
      if (it->is_regular_file()) ++n;
    }
    return n;
  }

  static ExtrudeDrawnCharacterController* Extrude() {
    return ScreenOf<ExtrudeDrawnCharacterController>(EScreens::ExtrudeDrawnCharacter);
  }
  // Forward from the drawing, and the figure on its turntable.
  void ForwardToFigure() {
    ASSERT_TRUE(testing::TapForward(*this));
    ASSERT_TRUE(RunUntilInScreen(EScreens::ExtrudeDrawnCharacter, 900));
    ASSERT_TRUE(engine::testing::RunUntilWorkersDone([] { return Extrude() && Extrude()->FinishedCharacter(); }, 1800));
  }
  // FINISH, and the question of the name once the photographs are taken.
  void FinishToNaming() {
    ASSERT_TRUE(testing::TapForward(*this));
    ASSERT_TRUE(engine::testing::RunUntil([] { return Extrude()->IsNaming(); }, 300));
    engine::testing::RunFrames(30);
  }
  void TypeName(const std::string& name) {
    auto* field = Extrude()->sceneObject()->GetComponentInChildren<VorloInputField>();
    ASSERT_NE(field, nullptr);
    Tap(CentreOf(field->sceneObject()));
    testing::Type(*this, name);
  }
  // A tap on the depth slider where it reads `value`.
  void SetDepth(float value) {
    engine::ui::Slider* slider = Extrude()->ExtrudeSlider();
    const auto corners = dynamic_cast<engine::ui::RectTransform*>(slider->transform())->GetWorldCorners();
    const float t = (value - slider->minValue()) / (slider->maxValue() - slider->minValue());
    Tap(Vector2(corners[0].x + (corners[2].x - corners[0].x) * t, (corners[0].y + corners[2].y) * 0.5f));
    engine::testing::RunFrames(2);
  }
  // The mesh file stored for the character's drawing (named by the id and
  // a hash of the drawing), or an empty path.
  fs::path MeshFile(int id) const {
    const std::string prefix = "drawncharacter" + std::to_string(id) + "-";
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(cache() / "mesh-cache", ec)) {
      const std::string name = e.path().filename().string();
      if (name.starts_with(prefix) && name.ends_with(".bobj")) return e.path();
    }
    return {};
  }
  std::size_t MeshFilesOf(int id) const {
    std::size_t n = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(cache() / "mesh-cache", ec)) {
      n += e.path().filename().string().starts_with("drawncharacter" + std::to_string(id) + "-") ? 1 : 0;
    }
    return n;
  }
  // The stage's character of the id, or null.
  static Character* OnStage(int id) {
    SkitCanvasSceneController* stage = SkitCanvasSceneController::Instance();
    if (!stage || !stage->SkitCanvas()) return nullptr;
    for (const auto& child : stage->SkitCanvas()->Characters()->children()) {
      auto* c = child->GetComponent<Character>();
      if (c && c->CharacterId() == id) return c;
    }
    return nullptr;
  }
  static std::size_t CastOnStage() {
    SkitCanvasSceneController* stage = SkitCanvasSceneController::Instance();
    return stage && stage->SkitCanvas() ? stage->SkitCanvas()->Characters()->children().size() : 0;
  }
  // A fresh boot to character select, and from there the record screen of
  // the first scene of a new cartoon, in the first setting, with `cast`.
  void RecordScreenWith(const std::vector<int>& cast) {
    BootToCharacterSelect();
    auto& db = Cartoons::DB::Connection();
    const Cartoons::Genre genre = Cartoons::GenreMethods::Genres().at(0);
    Cartoons::Cartoon cartoon = Cartoons::CartoonTool::MakeNewCartoon(genre);
    Cartoons::testing::Add(cartoon, db);
    Cartoons::CartoonScene scene =
        Cartoons::CartoonTool::MakeNewScene(cartoon.Id, Cartoons::GenreMethods::GetSceneTypes(genre).at(0), 0);
    scene.BackgroundId = Cartoons::testing::Every<Cartoons::Background>(db).at(0).Id;
    Cartoons::testing::Add(scene, db);
    ASSERT_TRUE(AnimationController::ProceedToScreen(cartoon, scene, cast, false));
    ASSERT_TRUE(RunUntilInScreen(EScreens::Animation, 900));
    ASSERT_TRUE(engine::testing::RunUntilWorkersDone([&] { return OnStage(cast.back()) && CastOnStage() == cast.size(); }, 3000));
    engine::testing::RunFrames(90);
  }

  // Opens the colours from the swatch and taps the pot of the paint box
  // nearest to `near`; the pen's colour after it.
  engine::Color PickPaint(const engine::Color& near) {
    engine::SceneObject* box = testing::PartOf(Screen()->sceneObject(), "PaintBox");
    if (!box) return Screen()->Canvas()->CurrentColor();
    Tap(CentreOf(testing::PartOf(Screen()->sceneObject(), "Swatch")));
    engine::testing::RunFrames(10);
    engine::SceneObject* best = nullptr;
    float bestDistance = 1e9f;
    for (const auto& record : box->GetComponent<ScrollingMachine::ScrollerController>()->Items()) {
      if (record.index < 0 || !record.cell) continue;
      const Vector2 at = CentreOf(testing::PartOf(record.cell.Get(), "Swatch"));
      if (at.x < 250.0f || at.x > 1900.0f) continue;
      const engine::Color c = record.cell->GetComponent<PaletteCell>()->Color();
      const float d = (c.r - near.r) * (c.r - near.r) + (c.g - near.g) * (c.g - near.g) + (c.b - near.b) * (c.b - near.b);
      if (d < bestDistance) bestDistance = d, best = record.cell.Get();
    }
    if (best) Tap(CentreOf(testing::PartOf(best, "Swatch")));
    engine::testing::RunFrames(3);
    return Screen()->Canvas()->CurrentColor();
  }
  static engine::Color32 PixelOf(const engine::render::Image& image, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * image.width + x) * image.channels;
    return engine::Color32(image.pixels[i], image.pixels[i + 1], image.pixels[i + 2], 255);
  }
  static std::string Text(const engine::Color32& c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
  }
  static bool Near(const engine::Color32& a, const engine::Color32& b, int levels = 4) {
    return std::abs(a.r - b.r) <= levels && std::abs(a.g - b.g) <= levels && std::abs(a.b - b.b) <= levels;
  }
  // The figure's world bounds on the extrude screen.
  static engine::Bounds FigureBounds() {
    engine::Bounds box;
    bool any = false;
    for (auto* r : Extrude()->FinishedCharacter()->GetComponentsInChildren<engine::render::Renderer>()) {
      if (!any) box = r->bounds(), any = true;
      box.Encapsulate(r->bounds().min());
      box.Encapsulate(r->bounds().max());
    }
    return box;
  }
  // Runs until the figure's spin has ended; the degrees it turned, summed
  // frame by frame from its first pose.
  float WaitForTheSpin() {
    float turned = 0.0f;
    engine::Quaternion last = engine::quat::Identity();
    int still = 0;
    const bool stopped = engine::testing::RunUntilWorkersDone(
        [&] {
          engine::SceneObject* f = Extrude() ? Extrude()->FinishedCharacter() : nullptr;
          if (!f) return false;
          const engine::Quaternion now = f->transform()->localRotation();
          const engine::Quaternion step = glm::inverse(last) * now;
          const float degrees = glm::degrees(2.0f * std::atan2(step.y, step.w));
          turned += degrees;
          last = now;
          still = std::abs(degrees) < 1e-4f ? still + 1 : 0;
          return still > 30;
        },
        3000);
    EXPECT_TRUE(stopped);
    return turned;
  }

  static constexpr Vector2 kCentre{960.0f, 560.0f};
  SelectionDriver drive;
};

TEST_F(DrawCharacterScreen, ABlobIsSavedOnForwardAsANewDrawnCharacter) {
  BootToCharacterSelect();
  const std::size_t before = DrawnCharacters().size();
  OpenDrawing();
  // The canvas is 2048 high and as wide as the screen's shape asks.
  EXPECT_EQ(Screen()->Canvas()->height(), 2048);
  EXPECT_EQ(Screen()->Canvas()->width(), 3640);
  DrawBlob();
  Snapshot("draw-character-blob");
  const engine::Color32 ink(Screen()->Canvas()->CurrentColor());

  // Two taps on forward save once.
  ASSERT_TRUE(testing::TapForward(*this));
  engine::testing::RunFrames(3);
  Tap(CentreOf(GlobalUI::Instance()->ForwardButtonData()._button->sceneObject()));
  ASSERT_TRUE(RunUntilInScreen(EScreens::ExtrudeDrawnCharacter, 900));
  ASSERT_EQ(DrawnCharacters().size(), before + 1);
  const Cartoons::Character row = DrawnCharacters().back();
  EXPECT_EQ(row.HumanReadableName_en, std::optional<std::string>("Drawn Character"));
  EXPECT_TRUE(row.IsCustom);
  // Not in the library until it is finished.
  EXPECT_TRUE(row.IsHidden);
  auto* extrude = ScreenOf<ExtrudeDrawnCharacterController>(EScreens::ExtrudeDrawnCharacter);
  ASSERT_TRUE(extrude);
  EXPECT_EQ(extrude->Record()->CharacterId, row.Id);
  ASSERT_TRUE(extrude->Record()->Sprite);
  EXPECT_EQ(extrude->Record()->Sprite->texture()->width(), 3640);

  const auto drawing = DrawingOf(row.Id);
  ASSERT_TRUE(drawing);
  EXPECT_EQ(drawing->ExtrudeAmount, 1.0f);
  ASSERT_TRUE(drawing->ImagePath);
  const std::string image = *drawing->ImagePath;
  ASSERT_EQ(image.rfind("drawn-characters/", 0), 0u);
  const std::string guid = image.substr(17, 36);
  EXPECT_EQ(image, "drawn-characters/" + guid + ".png");
  EXPECT_EQ(row.ThumbnailName, std::optional<std::string>("drawn-characters/" + guid + "-thumbnail.png"));
  EXPECT_EQ(row.MedallionName, std::optional<std::string>("drawn-characters/" + guid + "-medallion.png"));
  auto& connection = Cartoons::DB::Connection();
  auto membership = Cartoons::testing::MembershipsOf(row.Id, connection);
  ASSERT_EQ(membership.size(), 1u);
  auto playset = Cartoons::testing::Stored<Cartoons::Playset>(membership[0].PlaySetId, connection);
  ASSERT_TRUE(playset);
  EXPECT_EQ(playset->HumanReadableName_en, std::optional<std::string>("CUSTOM"));

  const engine::render::Image picture = engine::render::png::ReadFile((data() / image).string());
  EXPECT_EQ(picture.width, 3640);
  EXPECT_EQ(picture.height, 2048);
  ASSERT_EQ(picture.channels, 4);
  auto pixel = [&](const engine::render::Image& p, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * p.width + x) * p.channels;
    return engine::Color32(p.pixels[i], p.pixels[i + 1], p.pixels[i + 2], p.pixels[i + 3]);
  };
  // The blob's middle is ink; a corner is untouched, transparent white.
  EXPECT_EQ(pixel(picture, 1820, 1024), engine::Color32(ink.r, ink.g, ink.b, 255));
  EXPECT_EQ(pixel(picture, 10, 10), engine::Color32(255, 255, 255, 0));
  for (const char* suffix : {"-thumbnail.png", "-medallion.png"}) {
    const engine::render::Image small = engine::render::png::ReadFile((data() / "drawn-characters" / (guid + suffix)).string());
    EXPECT_EQ(small.width, 910) << suffix;
    EXPECT_EQ(small.height, 512) << suffix;
  }
  // The picker: the solid pen (alpha 255) under the blob, nothing elsewhere.
  const engine::render::Image picker = engine::render::png::ReadFile((data() / "drawn-characters" / (guid + ".picker")).string());
  EXPECT_EQ(picker.width, 3640);
  ASSERT_EQ(picker.channels, 4);
  EXPECT_EQ(pixel(picker, 1820, 1024).a, 255);
  EXPECT_EQ(pixel(picker, 10, 10).a, 0);
}

// A figure drawn from the bottom of the canvas to its top stands wholly in
// view at its greatest depth, ends its spin facing the child, and a finger
// dragged across the view turns it.
TEST_F(DrawCharacterScreen, ATallFigureStaysWhollyInViewAndAFingerTurnsIt) {
  BootToCharacterSelect();
  OpenDrawing();
  const engine::Color32 paint = PickPaint(engine::Color(1, 0, 0, 1));
  std::vector<Vector2> outline;
  for (int i = 0; i <= 60; ++i) {
    const float t = static_cast<float>(i) / 60.0f * 6.2832f;
    outline.push_back(kCentre + Vector2(170.0f * std::cos(t), 440.0f * std::sin(t)));
  }
  testing::StrokeAlong(*this, outline);
  Tap(CentreOf(testing::PartOf(Screen()->sceneObject(), "Fill")));
  Tap(kCentre);
  engine::testing::RunFrames(3);
  ASSERT_TRUE(testing::TapForward(*this));
  ASSERT_TRUE(RunUntilInScreen(EScreens::ExtrudeDrawnCharacter, 900));
  EXPECT_NEAR(WaitForTheSpin(), 360.0f, 0.5f);
  SetDepth(2.0f);
  engine::testing::RunFrames(30);
  Snapshot("extrude-tall-figure");
  const engine::render::Image screen = engine::render::RenderSystem::ReadScreen();
  // The figure's pixels, from its lowest row to its highest.
  int top = -1, bottom = screen.height, left = screen.width, right = -1;
  for (int y = 0; y < screen.height; ++y) {
    for (int x = 0; x < screen.width; x += 2) {
      if (!Near(PixelOf(screen, x, y), paint, 12)) continue;
      top = std::max(top, y), bottom = std::min(bottom, y);
      left = std::min(left, x), right = std::max(right, x);
    }
  }
  ASSERT_GE(top, 0) << "no figure in view";
  EXPECT_GT(top - bottom, screen.height / 3);  // tall, not shrunk away
  EXPECT_LT(top, screen.height - 40) << "the figure's top is cut off";
  EXPECT_GT(bottom, 40);
  EXPECT_GT(left, 40);
  EXPECT_LT(right, screen.width - 40);
  // Facing the child: its face fills the middle of the figure in the drawn colour.
  EXPECT_TRUE(Near(PixelOf(screen, (left + right) / 2, (top + bottom) / 2), paint));

  // A drag across the view turns the figure.
  engine::SceneObject* figure = Extrude()->FinishedCharacter();
  const engine::Quaternion before = figure->transform()->localRotation();
  const Vector2 from(1400.0f, 800.0f);
  input->Push(engine::InputEvent::TouchDown(3, from));
  for (int i = 1; i <= 20; ++i) {
    engine::testing::RunFrames(1);
    input->Push(engine::InputEvent::TouchMove(3, from + Vector2(-10.0f * static_cast<float>(i), 0.0f)));
  }
  engine::testing::RunFrames(1);
  input->Push(engine::InputEvent::TouchUp(3, from + Vector2(-200.0f, 0.0f)));
  engine::testing::RunFrames(2);
  const engine::Quaternion step = glm::inverse(before) * figure->transform()->localRotation();
  EXPECT_GT(std::abs(glm::degrees(2.0f * std::atan2(step.y, step.w))), 30.0f);
}

// The pen's thickness track is narrow to the eye; a fingertip beside it
// (a finger is 9 mm across, 57 pixels here) still moves its knob.
TEST_F(DrawCharacterScreen, AFingerBesideTheThicknessTrackStillSetsThePensThickness) {
  BootToCharacterSelect();
  OpenDrawing();
  DrawSystem::DrawingToolsController* tools = nullptr;
  for (auto* root : engine::SceneManager::GetSceneByName("DrawCharacter")->GetRootGameObjects()) {
    if (!tools) tools = root->GetComponentInChildren<DrawSystem::DrawingToolsController>();
  }
  ASSERT_NE(tools, nullptr);
  ASSERT_TRUE(tools->_penSizeContainer && tools->_penSizeContainer->activeInHierarchy());
  engine::SceneObject* track = tools->_penSizeSelector.Get();
  const auto corners = dynamic_cast<engine::ui::RectTransform*>(track->transform())->GetWorldCorners();
  const float width = corners[2].x - corners[0].x, height = corners[2].y - corners[0].y;
  ASSERT_LT(width, 57.0f) << "the track itself is narrow";
  struct Touch {
    const char* where;
    float dx;    // from the track's middle, in pixels
    float up;    // how far up the track, 0 to 1
    float wide;  // the pen's thickness afterwards
  };
  const float aspect = tools->_drawingController->ImageAspectRatio() / (16.0f / 9.0f);
  const float middle = (corners[0].x + corners[2].x) * 0.5f;
  for (const Touch& t : {Touch{"right of the top", 27.0f, 0.98f, 2.0f}, Touch{"left of the bottom", -27.0f, 0.02f, 0.15f},
                         Touch{"on the middle", 0.0f, 0.5f, 1.075f}}) {
    SCOPED_TRACE(t.where);
    Tap(Vector2(middle + t.dx, corners[0].y + height * t.up));
    engine::testing::RunFrames(2);
    EXPECT_NEAR(tools->_drawingController->_lineWidth, t.wide * aspect, 0.05f);
  }
}

TEST_F(DrawCharacterScreen, BackAsksBeforeADrawingIsThrownAway) {
  BootToCharacterSelect();
  const std::size_t before = DrawnCharacters().size();
  OpenDrawing();
  DrawBlob();
  ASSERT_TRUE(drive.TapBack());
  ASSERT_TRUE(engine::testing::RunUntil([&] { return Shows("Delete your character?"); }, 300));
  EXPECT_TRUE(Shows("You'll lose your work"));
  engine::testing::RunFrames(40);
  Snapshot("draw-character-delete-alert");
  ASSERT_TRUE(testing::TapButtonLabelled(*this, "CANCEL"));
  ASSERT_TRUE(engine::testing::RunUntil([&] { return !Shows("Delete your character?"); }, 300));
  engine::testing::RunFrames(20);
  ASSERT_TRUE(InScreen(EScreens::DrawCharacter));
  EXPECT_TRUE(Screen()->Canvas()->DrawingExists());
  ASSERT_TRUE(drive.TapBack());
  ASSERT_TRUE(engine::testing::RunUntil([&] { return Shows("Delete your character?"); }, 300));
  engine::testing::RunFrames(40);
  ASSERT_TRUE(testing::TapButtonLabelled(*this, "DELETE"));
  ASSERT_TRUE(RunUntilInScreen(EScreens::CharacterSelect, 900));
  EXPECT_EQ(DrawnCharacters().size(), before);
  EXPECT_EQ(FilesIn(data() / "drawn-characters"), 0u);
}

TEST_F(DrawCharacterScreen, AFailedSaveLeavesNothingAndTheNextOneWorks) {
  BootToCharacterSelect();
  const std::size_t before = DrawnCharacters().size();
  // The pictures' folder cannot be made: a file has its name.
  { std::ofstream(data() / "drawn-characters") << "in the way"; }
  OpenDrawing();
  DrawBlob();
  ASSERT_TRUE(testing::TapForward(*this));
  ASSERT_TRUE(engine::testing::RunUntil([&] { return Shows("Unable to Save Character"); }, 300));
  EXPECT_FALSE(Screen()->IsSaving());
  EXPECT_EQ(DrawnCharacters().size(), before);
  EXPECT_TRUE(InScreen(EScreens::DrawCharacter));
  EXPECT_TRUE(Screen()->HasKeptDrawing());
  engine::testing::RunFrames(40);
  Snapshot("draw-character-save-failed");
  ASSERT_TRUE(testing::TapButtonLabelled(*this, "OK"));
  engine::testing::RunFrames(40);

  // Forward again, with the way clear: the same drawing is saved.
  fs::remove(data() / "drawn-characters");
  ASSERT_TRUE(testing::TapForward(*this));
  ASSERT_TRUE(RunUntilInScreen(EScreens::ExtrudeDrawnCharacter, 900));
  EXPECT_EQ(DrawnCharacters().size(), before + 1);
  // The picture, its two small copies and the picker.
  EXPECT_EQ(FilesIn(data() / "drawn-characters"), 4u);
}

TEST_F(DrawCharacterScreen, ABlobBecomesAFigureThatIsNamedCachedAndActsOnTheStage) {
  BootToCharacterSelect();
  OpenDrawing();
  const engine::Color32 paint = PickPaint(engine::Color(1, 0, 0, 1));  // red stands out from every backdrop
  DrawBlob();
  ASSERT_TRUE(testing::TapForward(*this));
  ASSERT_TRUE(RunUntilInScreen(EScreens::ExtrudeDrawnCharacter, 900));
  // The figure turns once round, then stands facing the child.
  const float turned = WaitForTheSpin();
  const int id = Extrude()->Record()->CharacterId;
  {
    // Its face shows the drawing's own colour.
    engine::testing::RunFrames(2);
    const engine::render::Image screen = engine::render::RenderSystem::ReadScreen();
    const engine::Vector3 at = engine::render::Camera::main()->WorldToScreenPoint(FigureBounds().center);
    const engine::Color32 shown = PixelOf(screen, static_cast<int>(at.x), static_cast<int>(at.y));
    EXPECT_TRUE(Near(shown, paint)) << "turntable " << Text(shown) << " drawn " << Text(paint);
  }
  engine::SceneObject* figure = Extrude()->FinishedCharacter();
  EXPECT_EQ(figure->name(), "Draw3d");
  EXPECT_EQ(figure->transform()->localScale(), engine::Vector3(2.0f, 2.0f, 2.0f));
  // The mesh is cached at once, as a checked file of its exact length.
  auto* filter = figure->GetComponentInChildren<engine::render::MeshFilter>();
  ASSERT_TRUE(filter && filter->sharedMesh());
  const std::uintmax_t vertices = filter->sharedMesh()->vertexCount();
  const std::uintmax_t indices = filter->sharedMesh()->triangles().size();
  ASSERT_GT(vertices, 0u);
  ASSERT_TRUE(fs::exists(MeshFile(id)));
  EXPECT_EQ(fs::file_size(MeshFile(id)), 12 + 32 * vertices + 4 * indices);
  EXPECT_NEAR(turned, 360.0f, 0.5f);
  EXPECT_NEAR(std::abs(figure->transform()->localRotation().w), 1.0f, 1e-3f);
  EXPECT_EQ(engine::SceneObject::Find(DrawCharacterController::PROGRESS_INDICATOR_NAME), nullptr);
  // Deeper: the slider stretches only z.
  SetDepth(1.5f);
  const float depth = Extrude()->ExtrudeSlider()->value();
  EXPECT_NEAR(depth, 1.5f, 0.05f);
  EXPECT_FLOAT_EQ(figure->transform()->localScale().z, 2.0f * depth);
  EXPECT_FLOAT_EQ(figure->transform()->localScale().x, 2.0f);
  engine::testing::RunFrames(30);
  Snapshot("extrude-figure");

  const Cartoons::Character placeholder = *Cartoons::AppDatabase().characters.Find(id);
  FinishToNaming();
  TypeName("Blob");
  Snapshot("extrude-naming");
  ASSERT_TRUE(testing::TapForward(*this));
  ASSERT_TRUE(RunUntilInScreen(EScreens::CharacterSelect, 900));
  ASSERT_TRUE(drive.WaitForCharacterSelect());
  Snapshot("character-select-with-blob");
  const std::vector<int> cast = SelectionDriver::CharacterSelect()->SelectionIds();
  EXPECT_NE(std::find(cast.begin(), cast.end(), id), cast.end());
  const Cartoons::Character row = *Cartoons::AppDatabase().characters.Find(id);
  EXPECT_EQ(row.HumanReadableName_en, std::optional<std::string>("Blob"));
  EXPECT_FALSE(row.IsHidden);
  EXPECT_FLOAT_EQ(DrawingOf(id)->ExtrudeAmount, depth);
  // The photographs replace the placeholders.
  ASSERT_TRUE(row.ThumbnailName && row.MedallionName);
  EXPECT_NE(row.ThumbnailName, placeholder.ThumbnailName);
  EXPECT_NE(row.MedallionName, placeholder.MedallionName);
  EXPECT_FALSE(fs::exists(data() / *placeholder.ThumbnailName));
  const engine::render::Image thumbnail = engine::render::png::ReadFile((data() / *row.ThumbnailName).string());
  const engine::render::Image medallion = engine::render::png::ReadFile((data() / *row.MedallionName).string());
  EXPECT_EQ(thumbnail.width, 330);
  EXPECT_EQ(thumbnail.height, 440);
  EXPECT_EQ(medallion.width, 512);
  EXPECT_EQ(medallion.height, 512);
  for (const auto* photo : {&thumbnail, &medallion}) {
    const engine::Color32 shown = PixelOf(*photo, photo->width / 2, photo->height / 2);
    EXPECT_TRUE(Near(shown, paint)) << "photograph " << photo->width << " " << Text(shown) << " drawn " << Text(paint);
  }
  EXPECT_EQ(static_cast<int>(Cartoons::testing::MembershipsOf(id).size()),
            1);

  // The next run: the figure stands on the stage beside a stock character,
  // read from the cache.
  int stock = 0;
  for (const auto& c : Cartoons::testing::Every<Cartoons::Character>()) {
    if (!c.IsCustom) stock = c.Id;
  }
  Shutdown();
  {
    engine::testing::LogCapture log;
    RecordScreenWith({stock, id});
    EXPECT_TRUE(log.Contains(engine::LogType::Info, "read mesh:"));
    EXPECT_FALSE(log.Contains(engine::LogType::Info, "save mesh:"));
    if (!OnStage(id)) {
      for (const auto& e : log.entries()) std::fprintf(stderr, "LOG %s\n", e.message.substr(0, 200).c_str());
    }
  }
  Character* onStage = OnStage(id);
  ASSERT_NE(onStage, nullptr);
  EXPECT_NE(onStage->transform()->Find("Scale"), nullptr);  // the figure, under the stage's name for it
  Snapshot("stage-with-blob");
  {
    // On the stage too, the figure shows the colour it was drawn in.
    SkitCanvas* stage = SkitCanvasSceneController::Instance()->SkitCanvas();
    engine::Bounds box;
    bool any = false;
    for (auto* r : onStage->sceneObject()->GetComponentsInChildren<engine::render::Renderer>()) {
      if (!any) box = r->bounds(), any = true;
      box.Encapsulate(r->bounds().min());
      box.Encapsulate(r->bounds().max());
    }
    const engine::render::Image screen = engine::render::RenderSystem::ReadScreen();
    const Vector2 at = stage->WorldToScreenPoint(box.center);
    const engine::Color32 shown = PixelOf(screen, static_cast<int>(at.x), static_cast<int>(at.y));
    EXPECT_TRUE(Near(shown, paint)) << "stage " << Text(shown) << " drawn " << Text(paint);
  }

  // A take in which a finger drags the figure across the stage.
  auto* record = ScreenOf<AnimationController>(EScreens::Animation);
  ASSERT_TRUE(engine::testing::RunUntil([&] { return UIUtils::IsAnimatedOn(record->Controls().StartRecording.Get()); }, 600));
  Tap(CentreOf(testing::PartOf(record->sceneObject(), "RecordButton")));
  ASSERT_TRUE(engine::testing::RunUntil(
      [&] { return record->Mode() && record->Mode()->Id() == AnimationController::ModeId::Record; }, 900));
  engine::testing::RunFrames(30);
  SkitCanvas* stage = SkitCanvasSceneController::Instance()->SkitCanvas();
  engine::Collider* body = onStage->sceneObject()->GetComponentInChildren<engine::Collider>();
  ASSERT_NE(body, nullptr);
  const Vector2 from = stage->WorldToScreenPoint(body->bounds().center), to = from + Vector2(-300.0f, 0.0f);
  const engine::Vector3 start = onStage->transform()->position();
  input->Push(engine::InputEvent::TouchDown(4, from));
  for (int i = 1; i <= 60; ++i) {
    engine::testing::RunFrames(1);
    input->Push(engine::InputEvent::TouchMove(4, from + (to - from) * (static_cast<float>(i) / 60.0f)));
  }
  engine::testing::RunFrames(1);
  Snapshot("take-dragging-blob");
  input->Push(engine::InputEvent::TouchUp(4, to));
  engine::testing::RunFrames(30);
  const engine::Vector3 dragged = onStage->transform()->position();
  EXPECT_LT(dragged.x - start.x, -0.5f) << "the finger did not move the figure";
  Tap(CentreOf(testing::PartOf(record->sceneObject(), "StopButton")));
  ASSERT_TRUE(RunUntilInScreen(EScreens::MusicSelect, 900));
  Shutdown();

  // Played back in the next run: the figure goes the same way.
  {
    Boot("Player");
    ASSERT_TRUE(engine::testing::RunUntilWorkersDone([&] { return OnStage(id) != nullptr; }, 1800));
    float leftmost = OnStage(id)->transform()->position().x;
    bool snapped = false;
    ASSERT_TRUE(engine::testing::RunUntilWorkersDone(
        [&] {
          if (Character* c = OnStage(id)) {
            leftmost = std::min(leftmost, c->transform()->position().x);
            if (!snapped && leftmost < start.x - 0.5f) {
              Snapshot("playback-blob");
              snapped = true;
            }
          }
          return !InScreen(EScreens::Player);
        },
        3600));
    EXPECT_NEAR(leftmost, dragged.x, 0.1f);
  }
  Shutdown();

  // Without its mesh file the figure is built again from the drawing.
  fs::remove(MeshFile(id));
  {
    engine::testing::LogCapture log;
    RecordScreenWith({stock, id});
    EXPECT_TRUE(log.Contains(engine::LogType::Info, "save mesh:"));
  }
  ASSERT_NE(OnStage(id), nullptr);
  ASSERT_TRUE(fs::exists(MeshFile(id)));
  EXPECT_EQ(fs::file_size(MeshFile(id)), 12 + 32 * vertices + 4 * indices);
  Shutdown();

  // Another drawing under the same id (its right half rubbed out): the mesh
  // stored for the first is not taken for it, the figure is built afresh.
  {
    const fs::path drawingFile = data() / *DrawingOf(id)->ImagePath;
    engine::render::Image picture = engine::render::png::ReadFile(drawingFile.string());
    for (int y = 0; y < picture.height; ++y) {
      for (int x = picture.width / 2; x < picture.width; ++x) {
        picture.pixels[(static_cast<std::size_t>(y) * picture.width + x) * picture.channels + 3] = 0;
      }
    }
    engine::render::png::WriteFile(drawingFile.string(), picture);
  }
  {
    engine::testing::LogCapture log;
    RecordScreenWith({stock, id});
    EXPECT_TRUE(log.Contains(engine::LogType::Info, "save mesh:"));
  }
  ASSERT_NE(OnStage(id), nullptr);
  EXPECT_EQ(MeshFilesOf(id), 2u);
}

TEST_F(DrawCharacterScreen, BackFromTheFigureRemovesItsRowsAndReopensTheDrawing) {
  BootToCharacterSelect();
  const std::size_t before = DrawnCharacters().size();
  OpenDrawing();
  DrawBlob();
  ForwardToFigure();
  const int first = Extrude()->Record()->CharacterId;
  ASSERT_TRUE(drive.TapBack());
  ASSERT_TRUE(RunUntilInScreen(EScreens::DrawCharacter, 900));
  ASSERT_TRUE(engine::testing::RunUntil([] { return GlobalUI::Instance()->ForwardButtonData()._isAdded; }, 900));
  engine::testing::RunFrames(40);
  Snapshot("draw-character-again");
  // The rows are gone; the drawing (and its picker) wait in the cache.
  EXPECT_EQ(DrawnCharacters().size(), before);
  EXPECT_FALSE(DrawingOf(first));
  EXPECT_EQ(FilesIn(data() / "drawn-characters"), 0u);
  const auto* record = Screen()->Record();
  ASSERT_TRUE(record->AbsCompositeImagePath && record->AbsMaterialImagePath);
  EXPECT_EQ(fs::path(*record->AbsCompositeImagePath).parent_path().parent_path(), cache() / "returned-drawings");
  EXPECT_TRUE(fs::exists(*record->AbsMaterialImagePath));
  EXPECT_TRUE(Screen()->Canvas()->DrawingExists());
  // The canvas starts from the drawing.
  const engine::render::Image screen = engine::render::RenderSystem::ReadScreen();
  const std::size_t i = (static_cast<std::size_t>(kCentre.y) * screen.width + static_cast<std::size_t>(kCentre.x)) * screen.channels;
  EXPECT_NE(engine::Color32(screen.pixels[i], screen.pixels[i + 1], screen.pixels[i + 2], 255),
            engine::Color32(255, 255, 255, 255));

  // Forward again: a new character; the first one's mesh file stays; the
  // drawing taken back is gone from the cache once the drawing is left.
  ForwardToFigure();
  const int second = Extrude()->Record()->CharacterId;
  EXPECT_NE(second, first);
  EXPECT_EQ(DrawnCharacters().size(), before + 1);
  EXPECT_TRUE(fs::exists(MeshFile(first)));
  EXPECT_EQ(FilesIn(cache() / "returned-drawings"), 0u);
}

TEST_F(DrawCharacterScreen, BackWhileNamingLeavesNothingHalfDone) {
  BootToCharacterSelect();
  OpenDrawing();
  DrawBlob();
  ForwardToFigure();
  const int id = Extrude()->Record()->CharacterId;
  FinishToNaming();
  TypeName("Half");
  // Back closes the question; the character and its figure stay.
  ASSERT_TRUE(drive.TapBack());
  ASSERT_TRUE(engine::testing::RunUntil([] { return !Extrude()->IsNaming(); }, 120));
  engine::testing::RunFrames(40);
  EXPECT_TRUE(InScreen(EScreens::ExtrudeDrawnCharacter));
  ASSERT_TRUE(Cartoons::AppDatabase().characters.Find(id));
  EXPECT_EQ(Cartoons::AppDatabase().characters.Find(id)->HumanReadableName_en,
            std::optional<std::string>("Drawn Character"));
  ASSERT_TRUE(DrawingOf(id));
  // FINISH again, an empty name: "Drawn Character", reported to the opener.
  FinishToNaming();
  ASSERT_TRUE(testing::TapForward(*this));
  ASSERT_TRUE(RunUntilInScreen(EScreens::CharacterSelect, 900));
  ASSERT_TRUE(drive.WaitForCharacterSelect());
  const std::vector<int> cast = SelectionDriver::CharacterSelect()->SelectionIds();
  EXPECT_NE(std::find(cast.begin(), cast.end(), id), cast.end());
  EXPECT_EQ(Cartoons::AppDatabase().characters.Find(id)->HumanReadableName_en,
            std::optional<std::string>("Drawn Character"));
}

TEST_F(DrawCharacterScreen, AnEmptyDrawingBuildsNoFigureAndBackReopensTheDrawing) {
  BootToCharacterSelect();
  OpenDrawing();
  ASSERT_TRUE(testing::TapForward(*this));
  ASSERT_TRUE(RunUntilInScreen(EScreens::ExtrudeDrawnCharacter, 900));
  ASSERT_TRUE(engine::testing::RunUntilWorkersDone([] { return Extrude() && Extrude()->BuildFailed(); }, 1800));
  const int id = Extrude()->Record()->CharacterId;
  EXPECT_TRUE(Shows("We couldn't make your character"));
  EXPECT_EQ(Extrude()->FinishedCharacter(), nullptr);
  EXPECT_FALSE(fs::exists(MeshFile(id)));
  engine::testing::RunFrames(40);
  Snapshot("extrude-failed");
  // FINISH does nothing; back leads to the drawing.
  Tap(CentreOf(GlobalUI::Instance()->ForwardButtonData()._button->sceneObject()));
  engine::testing::RunFrames(10);
  EXPECT_FALSE(Extrude()->IsNaming());
  ASSERT_TRUE(testing::TapButtonLabelled(*this, "OK"));
  engine::testing::RunFrames(30);
  ASSERT_TRUE(drive.TapBack());
  ASSERT_TRUE(RunUntilInScreen(EScreens::DrawCharacter, 900));
  EXPECT_FALSE(Cartoons::AppDatabase().characters.Find(id));
}

}  // namespace
}  // namespace Skitmaster
