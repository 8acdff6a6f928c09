/*
 * Checks how UIStyles loads its table, looks entries up by key, applies a font style to a text and
 * enlarges fonts on small screens. The fixtures derive from ToolkitTest, whose constructor loads
 * the shipped table, so the fixture tests start with filled lists and are free to overwrite them
 * through `styles`. Both fixtures pass false to leave out the global navigation. The font size
 * table runs without a fixture, since it calls a static function with plain numbers.
 */
#include <gtest/gtest.h>

#include "engine/ui/text.h"
#include "ui/tests/toolkit_fixture.h"

namespace Skitmaster {
namespace {

using testing::ToolkitTest;

class StylesTest : public ToolkitTest {
 protected:
  StylesTest() : ToolkitTest(false) {}
};

TEST_F(StylesTest, ShippedTableCoversEveryKey) {
  // The bounds are inclusive literals: 13 font keys, 17 colours, 24 buttons and 9 sounds. Nothing
  // ties them to the enums, so a new enumerator is covered only once its bound is raised here.
  for (int i = 0; i <= 12; ++i) EXPECT_NE(styles->GetFontStyle(static_cast<UIStyles::EFontStyles>(i)), nullptr) << i;
  for (int i = 0; i <= 16; ++i) EXPECT_NE(styles->GetColorStyle(static_cast<UIStyles::EColorStyles>(i)), nullptr) << i;
  for (int i = 0; i <= 23; ++i) EXPECT_NE(styles->GetButtonStyle(static_cast<UIStyles::EButtonStyles>(i)), nullptr) << i;
  for (int i = 0; i <= 8; ++i) EXPECT_NE(styles->GetSoundStyle(static_cast<UIStyles::ESoundStyles>(i)), nullptr) << i;
  EXPECT_EQ(UIStyles::Instance(), styles);
}

TEST_F(StylesTest, LookupTakesFirstEntryAndMissingKeyGivesNone) {
  // Two entries share Grey, red before green, so the result shows which one wins. The assignment
  // also drops the shipped colours, which makes Dark a missing key.
  styles->ColorStyles = {{UIStyles::EColorStyles::Grey, engine::Color(1, 0, 0, 1)},
                         {UIStyles::EColorStyles::Grey, engine::Color(0, 1, 0, 1)}};
  ASSERT_NE(styles->GetColorStyle(UIStyles::EColorStyles::Grey), nullptr);
  EXPECT_EQ(styles->GetColorStyle(UIStyles::EColorStyles::Grey)->Color, engine::Color(1, 0, 0, 1));
  EXPECT_EQ(styles->GetColorStyle(UIStyles::EColorStyles::Dark), nullptr);
  engine::testing::LogCapture log;
  EXPECT_EQ(styles->ColorOrDefault(UIStyles::EColorStyles::Dark), engine::Color::White());
  // The plain lookup of Dark above ran before the capture began, so the single warning has to come
  // from these two ColorOrDefault calls.
  styles->ColorOrDefault(UIStyles::EColorStyles::Dark);
  EXPECT_EQ(log.Count(engine::LogType::Warning), 1);  // a miss is reported once
}

TEST_F(StylesTest, DamagedTablesAreRefusedAndLeaveTheListsAlone) {
  // A loader that cleared the list before it met the error would show up as a changed size.
  const auto before = styles->ColorStyles.size();
  const char* bad[] = {
      "ColorStyles: [{Type: Light, Color: \"#12\"}]",
      "ColorStyles: [{Type: Purple, Color: \"#FFFFFF\"}]",
      "FontStyles: [{Type: Title, Font: Missing, Size: 20}]",
      "ButtonStyles: [{Type: Dark, Height: -4}]",
      "[not, a, map]",
      "ColorStyles: [{Type: Light",
  };
  for (const char* yaml : bad) {
    EXPECT_THROW(styles->LoadFromYaml(yaml, ""), engine::ArgumentException) << yaml;
    EXPECT_EQ(styles->ColorStyles.size(), before) << yaml;
  }
}

TEST_F(StylesTest, FontStyleAppliesColourTintAndSize) {
  auto* o = engine::SceneObject::Create("label", canvas->sceneObject());
  o->AddComponent<engine::ui::RectTransform>();
  auto* text = o->AddComponent<engine::ui::Text>();
  auto* fs = o->AddComponent<UIFontStyle>();
  fs->SetStyle(UIStyles::EFontStyles::Caption);
  fs->SetColor(UIStyles::EColorStyles::HighlightNegative);
  fs->SetTextString("Hello");
  const engine::Color style = styles->GetColorStyle(UIStyles::EColorStyles::HighlightNegative)->Color;
  EXPECT_EQ(text->color(), style);
  EXPECT_EQ(text->fontSize(), styles->GetFontStyle(UIStyles::EFontStyles::Caption)->Size);
  fs->SetColorMultiply(engine::Color(1, 1, 1, 0));
  EXPECT_EQ(text->color().a, 0.0f);
  EXPECT_EQ(text->text(), "Hello");
  // The size is changed behind the component's back, so SetTextString may not return early when
  // the string is unchanged.
  text->SetFontSize(3);
  fs->SetTextString("Hello");  // the same string still re-applies
  EXPECT_EQ(text->fontSize(), styles->GetFontStyle(UIStyles::EFontStyles::Caption)->Size);
}

TEST(StylesSizes, SmallScreensTruncateTheSingleProduct) {
  // The pairs fit a factor of 1.3 with the fraction dropped: 45 * 1.3 = 58.5 gives 58 and 34 * 1.3
  // = 44.2 gives 44. For 20 and 80 the product is a whole number, 26 and 104, where a result a
  // hair too low would truncate to 25 or 103.
  const std::pair<int, int> cases[] = {{45, 58}, {34, 44}, {24, 31}, {20, 26}, {80, 104}};
  for (auto [in, out] : cases) EXPECT_EQ(UIStyles::SmallScreenFontSize(in), out) << in;
}

class SmallScreenStylesTest : public ToolkitTest {
 protected:
  // 1280 by 720 pixels at 320 dpi is 4 by 2.25 inches, against 8 by 5 inches for the fixture's
  // defaults.
  SmallScreenStylesTest() : ToolkitTest(false, 1280, 720, 320.0f) {}
};

TEST_F(SmallScreenStylesTest, TextIsEnlargedOnAPhone) {
  // A single known entry of size 20 keeps the expected 26 independent of the shipped table.
  styles->FontStyles = {{UIStyles::EFontStyles::Title, engine::ui::Font::Default(), 20}};
  auto* o = engine::SceneObject::Create("label", canvas->sceneObject());
  o->AddComponent<engine::ui::RectTransform>();
  auto* text = o->AddComponent<engine::ui::Text>();
  UIStyles::UpdateText(text, styles->GetFontStyle(UIStyles::EFontStyles::Title), "x", engine::Color::White());
  EXPECT_EQ(text->fontSize(), 26);
}

}  // namespace
}  // namespace Skitmaster
