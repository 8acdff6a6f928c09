// The draw-character screen on the booted app, opened from character select
// and driven by scripted fingers: a blob drawn and saved on forward as a new
// drawn character (its pictures, picker and rows) that goes on to the
// extrude screen; back asks before it throws a drawing away; a save that
// fails leaves nothing behind, keeps the drawing, and forward saves it then.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/testing/boot_fixture.h"
#include "app/testing/screen_steps.h"
#include "app/testing/selection_driver.h"
#include "characters/character_select_controller.h"
#include "data/db/db.h"
#include "data/db/rows.h"
#include "drawing/character/draw_character_controller.h"
#include "drawing/character/extrude_drawn_character_controller.h"
#include "engine/render/png.h"
#include "engine/testing/engine_fixture.h"

namespace Skitmaster {
namespace {

namespace fs = std::filesystem;
using engine::Vector2;
using testing::ScreenOf;
using testing::SelectionDriver;

// The tests share one path: boot to character select, open the drawing screen, then draw a blob.
// The helpers that use gtest's ASSERT macros return void, because those macros compile only in
// functions that return nothing.
class DrawCharacterScreen : public testing::BootTest {
 protected:
  DrawCharacterScreen() : drive(*this) {
    // Set in the constructor so that the values stand before a test body calls Boot. The sizes
    // checked below depend on this 16:9 screen.
    drawn = true;
    screenWidth = 1920;
    screenHeight = 1080;
  }

  void Snapshot(const std::string& name) const {
    // Pictures are written only when SKIT_SCREENSHOTS names a folder; with the variable unset this
    // does nothing, so no check may rely on a snapshot.
    if (const char* dir = std::getenv("SKIT_SCREENSHOTS")) Screenshot((fs::path(dir) / (name + ".png")).string());
  }
  static DrawCharacterController* Screen() { return ScreenOf<DrawCharacterController>(EScreens::DrawCharacter); }

  // Character select's DRAW, and the drawing screen with its buttons in.
  void OpenDrawing() {
    Tap(CentreOf(SelectionDriver::CharacterSelect()->GetLayout().DrawCharacterButton->sceneObject()));
    ASSERT_TRUE(RunUntilInScreen(EScreens::DrawCharacter, 900));
    // The forward button is waited for as well as the screen, since the tests tap it through this
    // same data. The frames after that let the screen settle before the first stroke.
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
    // The order matters: the ring has to be closed before the fill is tapped inside it, or the ink
    // would run out to the corners. Paint is chosen again at the end, so the screen is left with
    // the brush and not the fill.
    testing::StrokeAlong(*this, testing::RingPoints(kCentre, 200.0f));
    Tap(CentreOf(testing::PartOf(Screen()->sceneObject(), "Fill")));
    Tap(kCentre);
    engine::testing::RunFrames(3);
    Tap(CentreOf(testing::PartOf(Screen()->sceneObject(), "Paint")));
  }

  // Drawn characters are told from the others by the template bundle name. Tests compare the count
  // with one taken before drawing, so rows that are already there do no harm.
  static std::vector<Cartoons::Character> DrawnCharacters() {
    return Cartoons::DB::Connection()
        .Table<Cartoons::Character>()
        .Where(&Cartoons::Character::BundleName, Cartoons::Character::TEMPLATE_BUNDLENAME)
        .ToList();
  }
  // Empty when the character has no drawing row, which the caller asserts on before reading its
  // fields.
  static std::optional<Cartoons::DrawnCharacter> DrawingOf(int id) {
    return Cartoons::DB::Connection()
        .Table<Cartoons::DrawnCharacter>()
        .Where(&Cartoons::DrawnCharacter::CharacterId, id)
        .FirstOrDefault();
  }
  // Counts regular files at every depth, but not folders. A folder that does not exist sets the
  // error code and counts as 0, so a test can expect 0 whether or not the folder was ever made.
  std::size_t FilesIn(const fs::path& folder) const {
    std::size_t n = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator(); ++it) {
      if (it->is_regular_file()) ++n;
    }
    return n;
  }

  // Slightly below the exact middle of the screen, (960, 540). With a radius of 200 the ring spans
  // y from 360 to 760, so the exact middle still lies well inside the blob.
  static constexpr Vector2 kCentre{960.0f, 560.0f};
  SelectionDriver drive;
};

TEST_F(DrawCharacterScreen, ABlobIsSavedOnForwardAsANewDrawnCharacter) {
  BootToCharacterSelect();
  const std::size_t before = DrawnCharacters().size();
  OpenDrawing();
  // The canvas is 2048 high and as wide as the screen's shape asks.
  EXPECT_EQ(Screen()->Canvas()->height(), 2048);
  // The width follows the screen: 2048 * 1920 / 1080 is 3640.9, cut down to 3640.
  EXPECT_EQ(Screen()->Canvas()->width(), 3640);
  DrawBlob();
  Snapshot("draw-character-blob");
  // The colour is read while the drawing screen is still up, to compare with the saved picture
  // after the screen has changed.
  const engine::Color32 ink(Screen()->Canvas()->CurrentColor());

  // Two taps on forward save once.
  ASSERT_TRUE(testing::TapForward(*this));
  engine::testing::RunFrames(3);
  Tap(CentreOf(GlobalUI::Instance()->ForwardButtonData()._button->sceneObject()));
  ASSERT_TRUE(RunUntilInScreen(EScreens::ExtrudeDrawnCharacter, 900));
  // One row more, not two, shows that the second tap did not start another save. The last row of
  // the list is then taken as the new character.
  ASSERT_EQ(DrawnCharacters().size(), before + 1);
  const Cartoons::Character row = DrawnCharacters().back();
  EXPECT_EQ(row.HumanReadableName_en, std::optional<std::string>("Drawn Character"));
  EXPECT_TRUE(row.IsCustom);
  EXPECT_FALSE(row.IsHidden);
  auto* extrude = ScreenOf<ExtrudeDrawnCharacterController>(EScreens::ExtrudeDrawnCharacter);
  ASSERT_TRUE(extrude);
  // The extrude screen must have been handed the character just saved, with its picture loaded at
  // the full canvas width.
  EXPECT_EQ(extrude->Record()->CharacterId, row.Id);
  ASSERT_TRUE(extrude->Record()->Sprite);
  EXPECT_EQ(extrude->Record()->Sprite->texture()->width(), 3640);

  const auto drawing = DrawingOf(row.Id);
  ASSERT_TRUE(drawing);
  EXPECT_EQ(drawing->ExtrudeAmount, 1.0f);
  ASSERT_TRUE(drawing->ImagePath);
  const std::string image = *drawing->ImagePath;
  ASSERT_EQ(image.rfind("drawn-characters/", 0), 0u);
  // The prefix "drawn-characters/" is 17 characters long and a GUID in text form is 36, so this
  // cuts out the GUID alone. Building the path again from it proves that nothing else is in the
  // name, and the other files are found by the same GUID.
  const std::string guid = image.substr(17, 36);
  EXPECT_EQ(image, "drawn-characters/" + guid + ".png");
  EXPECT_EQ(row.ThumbnailName, std::optional<std::string>("drawn-characters/" + guid + "-thumbnail.png"));
  EXPECT_EQ(row.MedallionName, std::optional<std::string>("drawn-characters/" + guid + "-medallion.png"));
  auto& connection = Cartoons::DB::Connection();
  auto membership = connection.Table<Cartoons::CharacterPlaysetMembership>()
                        .Where(&Cartoons::CharacterPlaysetMembership::CharacterId, row.Id)
                        .ToList();
  // The new character belongs to exactly one playset, and the lookup after this shows it to be the
  // CUSTOM one.
  ASSERT_EQ(membership.size(), 1u);
  auto playset = connection.Table<Cartoons::Playset>().Where(&Cartoons::Playset::Id, membership[0].PlaySetId).FirstOrDefault();
  ASSERT_TRUE(playset);
  EXPECT_EQ(playset->HumanReadableName_en, std::optional<std::string>("CUSTOM"));

  // Paths in the database are relative to the data folder, so the folder is put in front before
  // reading.
  const engine::render::Image picture = engine::render::png::ReadFile((data() / image).string());
  EXPECT_EQ(picture.width, 3640);
  EXPECT_EQ(picture.height, 2048);
  ASSERT_EQ(picture.channels, 4);
  // Pixels lie row by row with their channels side by side: (10, 10) in a picture 3640 wide with 4
  // channels starts at (10 * 3640 + 10) * 4 = 145640. It reads four channels, so each picture's
  // channel count is asserted first.
  auto pixel = [&](const engine::render::Image& p, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * p.width + x) * p.channels;
    return engine::Color32(p.pixels[i], p.pixels[i + 1], p.pixels[i + 2], p.pixels[i + 3]);
  };
  // The blob's middle is ink; a corner is untouched, transparent white.
  EXPECT_EQ(pixel(picture, 1820, 1024), engine::Color32(ink.r, ink.g, ink.b, 255));
  EXPECT_EQ(pixel(picture, 10, 10), engine::Color32(255, 255, 255, 0));
  for (const char* suffix : {"-thumbnail.png", "-medallion.png"}) {
    const engine::render::Image small = engine::render::png::ReadFile((data() / "drawn-characters" / (guid + suffix)).string());
    // A quarter of the canvas each way: 3640 / 4 = 910 and 2048 / 4 = 512.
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

// Goes through the question twice, first with CANCEL and then with DELETE, so that both answers
// are tried on the same drawing.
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
  // The first alert has to be gone before back is tapped again; otherwise the next wait for the
  // same words could be met by the old alert.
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
  // Neither a row nor a file may exist, since the drawing was never saved. The count is also 0 if
  // the folder was not made.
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
  // The save must be over after the failure, because the same screen is asked to save again
  // further down.
  EXPECT_FALSE(Screen()->IsSaving());
  EXPECT_EQ(DrawnCharacters().size(), before);
  EXPECT_TRUE(InScreen(EScreens::DrawCharacter));
  // The drawing has to outlive the failed save: nothing is drawn again before the second forward.
  EXPECT_TRUE(Screen()->HasKeptDrawing());
  engine::testing::RunFrames(40);
  Snapshot("draw-character-save-failed");
  ASSERT_TRUE(testing::TapButtonLabelled(*this, "OK"));
  engine::testing::RunFrames(40);

  // Forward again, with the way clear: the same drawing is saved.
  fs::remove(data() / "drawn-characters");
  ASSERT_TRUE(testing::TapForward(*this));
  ASSERT_TRUE(RunUntilInScreen(EScreens::ExtrudeDrawnCharacter, 900));
  // Still compared with the count from before the first try, so a row left by the failed save
  // would show up here as a second one.
  EXPECT_EQ(DrawnCharacters().size(), before + 1);
  // The picture, its two small copies and the picker.
  EXPECT_EQ(FilesIn(data() / "drawn-characters"), 4u);
}

}  // namespace
}  // namespace Skitmaster
