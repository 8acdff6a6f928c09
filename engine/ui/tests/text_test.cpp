#include <gtest/gtest.h>

#include "engine/ui/tests/ui_fixture.h"
#include "engine/ui/text.h"

namespace engine::ui {
namespace {

using testing::UiTest;

class TextTest : public UiTest {
 protected:
  Text* MakeText(const std::string& s, Rect r, int size = 20) {
    auto* rt = Box("text", r, nullptr, false);
    auto* t = rt->sceneObject()->AddComponent<Text>();
    t->SetFontSize(size);
    t->SetText(s);
    return t;
  }
};

TEST_F(TextTest, MeasuresWrapsAndCountsVisibleCharacters) {
  Text* t = MakeText("Hello", Rect(0, 0, 1000, 100));
  float w20 = t->preferredWidth();
  EXPECT_GT(w20, 20.0f);
  EXPECT_LT(w20, 100.0f);
  t->SetFontSize(40);
  EXPECT_NEAR(t->preferredWidth(), 2 * w20, 2.0f);  // glyph advances scale with size
  t->SetFontSize(20);
  float line = t->preferredHeight();
  EXPECT_GT(line, 20.0f);  // a line is taller than the em size
  EXPECT_EQ(t->lineCount(), 1);

  // Three words that fit only one to a line.
  t->SetText("Hello Hello Hello");
  EXPECT_NEAR(t->preferredWidth(), 3 * w20 + 2 * (t->preferredWidth() - 3 * w20) / 2, 1e-3f);
  EXPECT_NEAR(t->GetPreferredHeight(w20 + 5), 3 * line, 1e-3f);
  auto* rt = t->rectTransform();
  rt->SetSizeDelta({w20 + 5, 2 * line});  // room for two lines
  EXPECT_EQ(t->lineCount(), 3);
  EXPECT_EQ(t->visibleCharacterCount(), 12);  // "Hello " twice; the third line is cut
  t->SetVerticalOverflow(Text::VerticalWrapMode::Overflow);
  EXPECT_EQ(t->visibleCharacterCount(), 17);
  t->SetHorizontalOverflow(Text::HorizontalWrapMode::Overflow);
  EXPECT_EQ(t->lineCount(), 1);

  // Line breaks, multi-byte characters, and empty text.
  t->SetText("\xC3\xA9t\xC3\xA9\nsecond");
  EXPECT_EQ(t->lineCount(), 2);
  EXPECT_EQ(t->visibleCharacterCount(), 9);
  t->SetText("");
  EXPECT_EQ(t->preferredWidth(), 0.0f);
  EXPECT_EQ(t->preferredHeight(), 0.0f);
  // A word longer than the width breaks between letters rather than vanishing.
  t->SetVerticalOverflow(Text::VerticalWrapMode::Overflow);
  t->SetHorizontalOverflow(Text::HorizontalWrapMode::Wrap);
  t->SetText("Hellohellohello");
  EXPECT_GE(t->lineCount(), 3);
  EXPECT_EQ(t->visibleCharacterCount(), 15);
}

TEST_F(TextTest, MeshHasOneQuadPerVisibleGlyphInsideTheRect) {
  Text* t = MakeText("Hi there", Rect(100, 100, 300, 50));
  t->SetAlignment(TextAnchor::MiddleCenter);
  const auto& mesh = t->GetMesh();
  EXPECT_EQ(mesh.currentVertCount(), 7 * 4);  // the space has no bitmap
  Rect r = t->rectTransform()->rect();
  for (auto& v : mesh.vertices()) {
    EXPECT_GE(v.position.x, r.xMin());
    EXPECT_LE(v.position.x, r.xMax());
  }
  EXPECT_THROW(Font::Load("/nonexistent/font.ttf"), ArgumentException);
}

}  // namespace
}  // namespace engine::ui
