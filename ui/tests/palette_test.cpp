/*
 * Checks the colour palette: reading its list of hex colours, selecting by tap, finding the
 * nearest colour and gliding to it. PaletteTest writes small YAML lists to a temporary directory
 * and points the application's resources there before MakePalette loads one by name. Scroller and
 * palette sit on the same object: the scroller holds the cells, and the tests read ticks and rings
 * from them. An item out of view may have no cell, so cells are looked up by index when needed.
 * The parsing tests need no scene and call Palette::ParseColors directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/application.h"
#include "ui/graphics/drawn_graphics.h"
#include "ui/tests/carousel_fixture.h"
#include "ui/widgets/palette.h"
#include "ui/widgets/widgets.h"

namespace Skitmaster {
namespace {

namespace fs = std::filesystem;
using engine::Color;
using engine::InputEvent;
using engine::SceneObject;
using Vec2 = engine::Vector2;

// A palette carousel across the screen, over colour resources of the test's own.
class PaletteTest : public testing::ToolkitTest {
 protected:
  static constexpr float kStep = 120.0f;

  PaletteTest() : ToolkitTest(false) {
    // The current settings are noted before Configure replaces them, so that the destructor can
    // put them back for later tests in the same process.
    previous_.dataPath = engine::Application::persistentDataPath();
    previous_.cachePath = engine::Application::temporaryCachePath();
    previous_.streamingAssetsPath = engine::Application::streamingAssetsPath();
    previous_.resourcesPath = engine::Application::resourcesPath();
    // The process id keeps test processes running side by side out of each other's directory.
    root_ = fs::temp_directory_path() / ("palette_test_" + std::to_string(::getpid()));
    fs::create_directories(root_ / "UI" / "Palettes");
    auto config = previous_;
    config.resourcesPath = root_.string();
    engine::Application::Configure(config);
    // The tests address these colours by position, so the order matters: 1 is blue, 2 white, 3 the
    // mixed blue, 4 yellow and 7 green.
    Write("Primary", "- FF0000\n- 0000FF\n- FFFFFF\n- 2050E0\n- FFFF00\n- FF8000\n- 00FFFF\n- 00FF00\n");
    Write("Empty", "[]\n");
  }
  ~PaletteTest() override {
    engine::Application::Configure(previous_);
    std::error_code ec;
    // The overload with an error code does not throw when the removal fails; an exception leaving
    // a destructor would end the process.
    fs::remove_all(root_, ec);
  }
  void Write(const std::string& name, const std::string& text) {
    // The unnamed stream closes at the end of the statement, so the file is complete before a
    // palette reads it.
    std::ofstream(root_ / "UI" / "Palettes" / (name + ".yaml")) << text;
  }

  Palette* MakePalette(const std::string& name) {
    auto* o = SceneObject::Create("Palette", canvas->sceneObject());
    auto* rt = o->AddComponent<engine::ui::RectTransform>();
    rt->PlaceAt(Vec2(0.5f), Vec2(0.0f), Vec2(600.0f, 220.0f));  // five swatches at a time
    o->AddComponent<engine::ui::Image>()->SetColor(Color::Clear());
    ScrollingMachine::ScrollerController::Settings s;
    s.cellTemplate = Palette::BuildCellTemplate(96.0f);
    s.itemWidth = 100.0f;
    // The gap is whatever makes item and gap add up to kStep, here 20. TapSwatch and the expected
    // offsets count on that step.
    s.bufferWidth = kStep - 100.0f;
    s.paginated = false;
    carousel = o->AddComponent<ScrollingMachine::ScrollerController>(s);
    palette = o->AddComponent<Palette>("UI/Palettes/" + name);
    Frame();
    Frame();
    return palette;
  }
  PaletteCell* Cell(int index) {
    SceneObject* cell = carousel->FindCell(index);
    // Null when the item has no cell at the moment, as for item 7 before the glide reaches it.
    return cell ? cell->GetComponent<PaletteCell>() : nullptr;
  }
  bool Ticked(int index) {
    // The index must be one whose cell exists. A missing checkmark and an inactive one both count
    // as not ticked.
    auto* tick = Cell(index)->sceneObject()->transform()->Find("Swatch/Checkmark");
    return tick && tick->sceneObject()->activeSelf();
  }
  // Taps the swatch of item `index` (HIGH swatches stand 25 above the row's middle).
  void TapSwatch(int index) {
    // Item 0 stands at the screen's middle, 640, when the offset is 0, so item 1 is tapped at
    // (760, 375) and item 2 at (880, 425). Adding the offset keeps the aim right after scrolling.
    const Vec2 at(640.0f + kStep * static_cast<float>(index) + carousel->Offset(),
                  400.0f + (index % 2 == 0 ? 25.0f : -25.0f));
    // Down and up come in separate frames at the same point, which makes a tap and not a drag.
    Frame({InputEvent::TouchDown(1, at)});
    Frame({InputEvent::TouchUp(1, at)});
  }

  ScrollingMachine::ScrollerController* carousel = nullptr;
  Palette* palette = nullptr;

 private:
  engine::Application::Config previous_;
  fs::path root_;
};

TEST_F(PaletteTest, TappingASwatchSelectsItsColourOnce) {
  MakePalette("Primary");
  std::vector<Color> chosen;
  palette->OnColorSelected().Add([&](const Color& c) { chosen.push_back(c); });
  ASSERT_EQ(palette->GetItemCount(), 8);
  // The swatches zigzag.
  auto swatchY = [&](int i) { return Cell(i)->sceneObject()->transform()->Find("Swatch")->localPosition().y; };
  EXPECT_FLOAT_EQ(swatchY(0), 25.0f);
  EXPECT_FLOAT_EQ(swatchY(1), -25.0f);

  TapSwatch(1);
  EXPECT_EQ(chosen, std::vector<Color>{Color(0, 0, 1, 1)});
  EXPECT_EQ(palette->SelectedIndex(), 1);
  EXPECT_TRUE(Ticked(1));
  TapSwatch(2);
  EXPECT_EQ(palette->SelectedIndex(), 2);
  EXPECT_FALSE(Ticked(1));
  EXPECT_TRUE(Ticked(2));
  // White gets a black tick.
  EXPECT_EQ(Cell(2)->sceneObject()->transform()->Find("Swatch/Checkmark")->sceneObject()->GetComponent<engine::ui::Image>()->color(),
            Color::Black());
  // The selected colour again: nothing is raised and the tick stays.
  TapSwatch(2);
  // The two entries are from the first taps on items 1 and 2; the repeated tap adds none.
  EXPECT_EQ(chosen.size(), 2u);
  EXPECT_TRUE(Ticked(2));
  // Selecting the same index from code must not toggle the tick off either.
  palette->SetSelectedIndex(2);
  EXPECT_TRUE(Ticked(2));
}

TEST_F(PaletteTest, NearestColoursHighlightsAndGlides) {
  MakePalette("Primary");
  // Exactly between white and yellow: the first listed wins; alpha does not count.
  EXPECT_EQ(palette->GetColorIndex(Color(1.0f, 1.0f, 0.5f, 0.2f)), 2);
  // Item 3 is about (0.13, 0.31, 0.88), far closer to this than the pure blue of item 1.
  EXPECT_EQ(palette->GetColorIndex(Color(0.1f, 0.3f, 0.9f, 1.0f)), 3);
  // One for red and one for blue make 2, with no mean or root taken, whatever the name suggests.
  // The alphas differ by 1 and add nothing.
  EXPECT_FLOAT_EQ(Palette::RMS(Color(1, 0, 0, 1), Color(0, 0, 1, 0)), 2.0f);

  palette->HighlightColor(Color(0, 1, 0, 1));  // item 7, off to the right
  // Item 7 has no cell yet, so the highlight must be remembered and applied once the cell appears;
  // the ring check after the glide proves it.
  EXPECT_EQ(carousel->FindCell(7), nullptr);
  // The colour is not in the list; the glide goes to the nearest one, item 7.
  palette->GlideToColor(Color(0.1f, 0.9f, 0.1f, 1.0f));
  engine::testing::RunFrames(60);
  EXPECT_LT(carousel->Offset(), -kStep);  // on its way over two seconds
  // The exact comparison is intended: the glide has to land on -840, not merely near it.
  ASSERT_TRUE(engine::testing::RunUntil([&] { return carousel->ActiveItem() == 7 && carousel->Offset() == -7.0f * kStep; }));
  auto* ring = Cell(7)->sceneObject()->transform()->Find("Swatch/Outline")->sceneObject()->GetComponent<UICircle>();
  EXPECT_TRUE(ring->enabled());
  palette->DehighlightColor(Color(0, 1, 0, 1));
  EXPECT_FALSE(ring->enabled());

  std::vector<Color> chosen;
  palette->OnColorSelected().Add([&](const Color& c) { chosen.push_back(c); });
  // The random choice must raise the event once, with the colour that SelectedIndex() then points
  // to.
  palette->SelectRandomStartingColor();
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0], palette->Colors()[static_cast<std::size_t>(palette->SelectedIndex())]);
}

TEST_F(PaletteTest, AnEmptyPaletteSelectsNothingAndGlidesNowhere) {
  MakePalette("Empty");
  int chosen = 0;
  palette->OnColorSelected().Add([&](const Color&) { ++chosen; });
  palette->SelectRandomStartingColor();
  palette->GlideToColor(Color::White());
  // Gives a glide, had one begun, a frame in which to move the carousel.
  Frame();
  EXPECT_EQ(chosen, 0);
  EXPECT_EQ(palette->GetColorIndex(Color::White()), -1);
  EXPECT_EQ(palette->SelectedIndex(), -1);
  EXPECT_FLOAT_EQ(carousel->Offset(), 0.0f);
}

TEST(PaletteColors, DamagedListsKeepWhatCanBeRead) {
  engine::testing::LogCapture log;
  EXPECT_TRUE(Palette::ParseColors("Colors: [FF0000]", "a").empty());
  EXPECT_TRUE(Palette::ParseColors("[FF0000", "b").empty());
  // Spaces around a value are trimmed, and a seventh digit is cut off, so 1FF8000 reads as FF8000.
  // The other three entries are dropped with an error each.
  const auto colors = Palette::ParseColors("- ' 00FF00 '\n- zz\n- 0x0000FF\n- [1]\n- 1FF8000\n", "c");
  ASSERT_EQ(colors.size(), 2u);
  EXPECT_EQ(colors[0], Color(0, 1, 0, 1));
  EXPECT_EQ(colors[1], Color(1, 128.0f / 255.0f, 0, 1));  // the low 24 bits
  // The log spans all three calls: one error for the map, one for the unclosed list and three for
  // the bad entries.
  EXPECT_EQ(log.Count(engine::LogType::Error), 5);
}

TEST(PaletteColors, TheShippedPaintBoxReadsWhole) {
  std::ifstream in(std::string(SKIT_SOURCE_DIR) + "/content/resources/UI/Palettes/Paint.yaml");
  ASSERT_TRUE(in);
  std::stringstream text;
  text << in.rdbuf();
  // Capturing starts before the parse, so that 30 colours without an error means no entry was
  // dropped.
  engine::testing::LogCapture log;
  EXPECT_EQ(Palette::ParseColors(text.str(), "Paint").size(), 30u);
  EXPECT_EQ(log.Count(engine::LogType::Error), 0);
}

}  // namespace
}  // namespace Skitmaster
