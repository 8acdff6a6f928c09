/*
 * Checks the search for a font size at which a whole text fits its rectangle. Each test builds a
 * Text too big for its rectangle, runs FitTextToRect between a largest and a smallest size, then
 * compares the visible character count with the number of characters in the string.
 */
#include "engine/ui/text_fit.h"

#include <gtest/gtest.h>

#include "engine/ui/tests/ui_fixture.h"

namespace engine::ui {
namespace {

using testing::UiTest;

class TextFitTest : public UiTest {
 protected:
  Text* MakeText(const std::string& s, Rect r, int size) {
    auto* t = Box("text", r, nullptr, false)->sceneObject()->AddComponent<Text>();
    t->SetFontSize(size);
    t->SetText(s);
    return t;
  }
  static int Characters(const std::string& s) {
    int n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
  }
};

TEST_F(TextFitTest, ShrinksOnlyAsFarAsTheWordsNeed) {
  const std::string title = "Skitmaster didn\u2019t download correctly";
  Text* t = MakeText(title, Rect(0, 0, 560, 86), 40);
  ASSERT_LT(t->visibleCharacterCount(), Characters(title)) << "at 40 the second line is cut";

  const int size = FitTextToRect(*t, 40, 14);
  EXPECT_LT(size, 40);
  EXPECT_EQ(t->fontSize(), size);
  EXPECT_EQ(t->visibleCharacterCount(), Characters(title));
  EXPECT_LE(t->preferredHeight(), 86.0f);
  // One size up must cut the text again; without this step, a fit that shrank too far would pass.
  t->SetFontSize(size + 1);
  EXPECT_LT(t->visibleCharacterCount(), Characters(title)) << "the largest size that fits";

  // Room enough: the design size stays.
  t->rectTransform()->SetSizeDelta({1200, 86});
  EXPECT_EQ(FitTextToRect(*t, 40, 14), 40);
}

TEST_F(TextFitTest, BelowTheSmallestSizeItRunsPastTheRectangleRatherThanLoseALine) {
  const std::string text = "one two three four five six seven eight nine ten";
  Text* t = MakeText(text, Rect(0, 0, 60, 20), 30);
  EXPECT_EQ(FitTextToRect(*t, 30, 12), 12);
  EXPECT_EQ(t->verticalOverflow(), Text::VerticalWrapMode::Overflow);
  EXPECT_EQ(t->visibleCharacterCount(), Characters(text));
}

}  // namespace
}  // namespace engine::ui
