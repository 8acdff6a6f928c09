#include <gtest/gtest.h>

#include "engine/core/unicode.h"
#include "engine/ui/rect_transform.h"
#include "ui/tests/toolkit_fixture.h"
#include "ui/textinput/input_field_sanitizer.h"
#include "ui/textinput/titling_dialog.h"
#include "ui/textinput/vorlo_input_field.h"

namespace Skitmaster {
namespace {

using engine::InputEvent;
using engine::KeyCode;
using engine::SceneObject;
using Vec2 = engine::Vector2;

class TextInputTest : public testing::ToolkitTest {
 protected:
  VorloInputField* MakeField() {
    auto* o = SceneObject::Create("Name", canvas->sceneObject());
    auto* rt = o->AddComponent<engine::ui::RectTransform>();
    rt->PlaceAt(Vec2(0.5f), Vec2(0.0f), Vec2(760.0f, 110.0f));
    field = o->AddComponent<VorloInputField>(VorloInputField::StandardSettings("Name", "Type a name"));
    Frame();
    return field;
  }
  // A finger taps the middle of the screen, where the field is.
  void TapField() {
    Frame({InputEvent::TouchDown(1, {640.0f, 400.0f})});
    Frame({InputEvent::TouchUp(1, {640.0f, 400.0f})});
  }
  // One character a frame, as a child types.
  void Type(const std::string& text) {
    for (char32_t c : engine::unicode::Decode(text)) {
      std::string one;
      engine::unicode::Append(one, c);
      Frame({InputEvent::Text(one)});
    }
  }
  void Key(KeyCode k) {
    Frame({InputEvent::KeyDown(k)});
    Frame({InputEvent::KeyUp(k)});
  }
  VorloInputField* field = nullptr;
};

TEST_F(TextInputTest, TypingTitleCasesAsTypedAndKeepsTheJoiningWordsSmall) {
  MakeField();
  std::vector<std::string> seen;
  field->OnValueChange().Add([&](const std::string& s) { seen.push_back(s); });
  TapField();
  ASSERT_TRUE(field->IsFocused());
  Type("the cat i");
  EXPECT_EQ(field->Text(), "The Cat I");
  Type("n");
  // The letter the field capitalised falls back to what was typed once its word is skipped.
  EXPECT_EQ(field->Text(), "The Cat in");
  // Listeners see what was typed, then what the field shows.
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[seen.size() - 2], "The Cat In");
  EXPECT_EQ(seen.back(), "The Cat in");
  Type(" the hat");
  EXPECT_EQ(field->Text(), "The Cat in The Hat");
  EXPECT_EQ(field->InputField()->textComponent()->text(), "The Cat in The Hat");
  EXPECT_EQ(field->Sanitizer()->RawValue(), "the cat in the hat");

  // Deleting takes the same letter from what was typed.
  field->SetText("");
  Type("the cat ink");
  EXPECT_EQ(field->Text(), "The Cat Ink");
  Key(KeyCode::Backspace);
  EXPECT_EQ(field->Text(), "The Cat in");
}

TEST_F(TextInputTest, TitleCaseOfWholeTexts) {
  const std::pair<const char32_t*, const char32_t*> cases[] = {
      {U"the cat in the hat", U"The Cat in The Hat"},
      {U"in the end", U"In The End"},
      {U"once upon a time", U"Once upon A Time"},
      {U"on top of the world", U"On top of The World"},
      {U"the BIG dog and ME", U"The BIG Dog and ME"},
      {U"fish AND chips", U"Fish AND Chips"},  // typed capitals stay, also in a skipped word
      {U"pick buy now", U"Pick buy Now"},
      {U"as long as i can", U"As long as I Can"},
      {U"inside into in", U"Inside into in"},  // whole words only
      {U"\u00e9lan vital", U"\u00c9lan Vital"},
      {U"tom\u00a0in", U"Tom\u00a0in"},  // a no-break space bounds a word for the list, not for capitals
      {U"", U""},
  };
  for (auto [in, out] : cases) {
    EXPECT_EQ(engine::unicode::Encode(InputFieldSanitizer::UppercaseFirstLetters(in)), engine::unicode::Encode(out))
        << engine::unicode::Encode(in);
  }
  EXPECT_EQ(InputFieldSanitizer::GetInsertionPosition(U"abc", U"abxc"), 2);
  EXPECT_EQ(InputFieldSanitizer::GetInsertionPosition(U"abc", U"abcd"), 3);
  EXPECT_EQ(InputFieldSanitizer::GetInsertionPosition(U"abc", U"xbcd"), -1);
  EXPECT_EQ(InputFieldSanitizer::GetRemovalPosition(U"abc", U"ac"), 1);
}

TEST_F(TextInputTest, LimitsCountCodePointsAndEmojiAreDropped) {
  MakeField();
  TapField();
  // A 40-character paste keeps 32.
  Frame({InputEvent::Text("abcdefghij\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9klmnopqrstuvwxy0123456789")});
  EXPECT_EQ(engine::unicode::CodePointCount(field->Text()), InputFieldSanitizer::CHARACTER_LIMIT);
  EXPECT_EQ(field->Text(), "Abcdefghij\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9klmnopqrstuvwxy01");
  // A 33rd character changes nothing.
  Type("Z");
  EXPECT_EQ(engine::unicode::CodePointCount(field->Text()), 32);
  EXPECT_EQ(field->Text().back(), '1');

  // Emoji go, wherever they stand; the caret stays after what was typed.
  field->SetText("");
  Type("cat");
  Frame({InputEvent::Text("\xF0\x9F\x98\xBA")});  // a smiling cat
  EXPECT_EQ(field->Text(), "Cat");
  Frame({InputEvent::KeyDown(KeyCode::Home), InputEvent::Text("\xF0\x9F\x90\xB1" "a ")});
  EXPECT_EQ(field->Text(), "A Cat");
  EXPECT_EQ(field->InputField()->caretPosition(), 2);
}

TEST_F(TextInputTest, EndingTheEditTrimsTheBlanks) {
  MakeField();
  std::vector<std::string> ended;
  field->OnEndEditEvent().Add([&](const std::string& s) { ended.push_back(s); });
  TapField();
  Type("  hello ");
  Key(KeyCode::Return);
  EXPECT_FALSE(field->IsFocused());
  EXPECT_EQ(field->Text(), "Hello");
  EXPECT_EQ(ended, std::vector<std::string>{"  Hello "});
}

TEST_F(TextInputTest, AnEmptyFocusedFieldShowsTheBlinkingStandInCaret) {
  MakeField();
  FakeCaret* caret = field->GetFakeCaret();
  ASSERT_NE(caret, nullptr);
  EXPECT_FALSE(caret->IsShown());
  TapField();
  EXPECT_TRUE(caret->IsShown());
  EXPECT_EQ(field->InputField()->caretColor(), engine::Color::Clear());
  // It blinks: within a second it is seen and unseen.
  float lo = 1.0f, hi = 0.0f;
  for (int i = 0; i < 60; ++i) {
    Frame();
    lo = std::min(lo, caret->Caret()->color().a);
    hi = std::max(hi, caret->Caret()->color().a);
  }
  EXPECT_LT(lo, 0.05f);
  EXPECT_GT(hi, 0.95f);
  // It stands at the left edge of the placeholder.
  auto* placeholder = dynamic_cast<engine::ui::Text*>(field->InputField()->placeholder());
  EXPECT_FLOAT_EQ(caret->Caret()->rectTransform()->anchoredPosition().x, -0.5f * placeholder->preferredWidth());
  Type("a");
  EXPECT_FALSE(caret->IsShown());
  EXPECT_EQ(field->InputField()->caretColor(), engine::Color::White());
  // The underline is white and thicker while focused.
  EXPECT_FLOAT_EQ(field->Underline()->rectTransform()->sizeDelta().y, VorloInputField::UNDERLINE_FOCUSED_THICKNESS);
  Key(KeyCode::Return);
  Frame();
  EXPECT_FLOAT_EQ(field->Underline()->rectTransform()->sizeDelta().y, VorloInputField::UNDERLINE_UNFOCUSED_THICKNESS);
  EXPECT_FLOAT_EQ(field->Underline()->color().a, VorloInputField::UNDERLINE_UNFOCUSED_OPACITY);
}

TEST_F(TextInputTest, TheFontStepsDownToFitAndBackUp) {
  MakeField();
  engine::ui::Text* text = field->InputField()->textComponent();
  const std::pair<int, int> smaller[] = {{45, 34}, {50, 34}, {40, 24}, {34, 24}, {30, 20}, {24, 20}, {20, 20}, {12, 20}};
  for (auto [s, out] : smaller) {
    text->SetFontSize(s);
    EXPECT_EQ(field->GetSmallerFontSize(), out) << s;
  }
  const std::pair<int, int> larger[] = {{20, 24}, {24, 34}, {34, 45}, {45, 45}};
  for (auto [s, out] : larger) {
    text->SetFontSize(s);
    EXPECT_EQ(field->GetLargerFontSize(), out) << s;
  }
  text->SetFontSize(45);
  Frame();

  // A short name stands at the largest size, every letter shown.
  TapField();
  Type("tom");
  for (int i = 0; i < 4; ++i) {
    Frame();
    EXPECT_EQ(text->fontSize(), 45);
    EXPECT_EQ(text->visibleCharacterCount(), 3);
  }
  field->SetText("");
  // A long paste shrinks the text by one size a frame until it all shows.
  Frame({InputEvent::Text("wwwwwwwwwwwwwwwwwwwwwwwwwwwwww")});
  std::vector<int> sizes{45};
  for (int i = 0; i < 6; ++i) {
    if (text->fontSize() != sizes.back()) sizes.push_back(text->fontSize());
    Frame();
  }
  EXPECT_EQ(sizes, (std::vector<int>{45, 34, 24}));
  EXPECT_EQ(text->visibleCharacterCount(), 30);
  // Emptied, it grows back to where it began.
  field->SetText("");
  for (int i = 0; i < 6; ++i) Frame();
  EXPECT_EQ(text->fontSize(), 45);
}

TEST_F(TextInputTest, ChildrenSavedWithTheFieldAreReplaced) {
  auto* o = SceneObject::Create("Name", canvas->sceneObject());
  o->AddComponent<engine::ui::RectTransform>()->SetSizeDelta(Vec2(600.0f, 90.0f));
  SceneObject::Create("Stray", o);
  engine::testing::LogCapture log;
  auto* f = o->AddComponent<VorloInputField>();
  EXPECT_EQ(log.Count(engine::LogType::Error), 1);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "VorloInputField should be saved with no children"));
  ASSERT_NE(f->InputField(), nullptr);
  EXPECT_EQ(o->children().size(), 1u);
}

class TitlingDialogTest : public TextInputTest {
 protected:
  // Where the global forward button shows on the screen.
  Vec2 ForwardButton() {
    auto* b = globalUI->ForwardButtonData()._button.Get();
    auto* rt = dynamic_cast<engine::ui::RectTransform*>(b->transform());
    auto c = rt->GetWorldCorners();
    return Vec2((c[0].x + c[2].x) / 2.0f, (c[0].y + c[2].y) / 2.0f);
  }
  void TapForward() {
    const Vec2 at = ForwardButton();
    Frame({InputEvent::TouchDown(2, at)});
    Frame({InputEvent::TouchUp(2, at)});
  }
};

TEST_F(TitlingDialogTest, TheDialogNamesAndTheArrowAcceptsOnce) {
  std::vector<std::string> names;
  int dismissed = 0;
  TitlingDialog* dialog = TitlingDialog::Display(
      "Name this character", canvas->sceneObject(),
      [&](const std::string& name) {
        names.push_back(name);
        // A second press while the first is handled does nothing.
        globalUI->PressForwardButton();
      },
      [&] { ++dismissed; });
  ASSERT_NE(dialog, nullptr);
  engine::Ref<SceneObject> object(dialog->sceneObject());
  // The tablet opens the keyboard after half a second.
  engine::testing::RunFrames(20);
  EXPECT_FALSE(dialog->InputField()->IsFocused());
  engine::testing::RunFrames(20);
  EXPECT_TRUE(dialog->InputField()->IsFocused());
  EXPECT_TRUE(script->textInputShown());

  auto* header = dynamic_cast<engine::ui::RectTransform*>(dialog->Header()->transform());
  EXPECT_EQ(header->anchoredPosition(), Vec2(0.0f));
  Type("the cat");
  engine::testing::RunFrames(30);
  // Typing moved the prompt up out of the way.
  EXPECT_NEAR(header->anchoredPosition().y, 250.0f, 1e-3f);
  EXPECT_NEAR(header->localScale().x, 0.7f, 1e-4f);

  TapForward();
  EXPECT_EQ(names, std::vector<std::string>{"The Cat"});
  engine::testing::RunFrames(30);
  TapForward();  // once the callback has returned, the arrow works again
  EXPECT_EQ(names.size(), 2u);

  // The screens' back button dismisses: once, after the fade-out.
  dialog->Dismiss();
  dialog->Dismiss();
  engine::testing::RunFrames(5);
  EXPECT_EQ(dismissed, 0);
  engine::testing::RunFrames(30);
  EXPECT_EQ(dismissed, 1);
  EXPECT_FALSE(object);
}

TEST_F(TitlingDialogTest, AnEmptyNameIsHandedOverEmpty) {
  std::vector<std::string> names;
  TitlingDialog::Display("Name this setting", canvas->sceneObject(), [&](const std::string& n) { names.push_back(n); }, {});
  engine::testing::RunFrames(40);
  TapForward();
  EXPECT_EQ(names, std::vector<std::string>{""});
}

TEST_F(TextInputTest, APopupHandsItsTextToTheActionAndCloses) {
  InputPopup* popup = InputPopup::Create(canvas->sceneObject());
  std::vector<std::string> entries;
  InputPopup* open = popup->Open([&](const std::string& s) { entries.push_back(s); });
  ASSERT_NE(open, nullptr);
  engine::Ref<SceneObject> shown(open->sceneObject());
  EXPECT_TRUE(shown->activeInHierarchy());
  EXPECT_FALSE(popup->sceneObject()->activeSelf());
  TapField();
  Frame({InputEvent::Text("hello")});
  Key(KeyCode::Return);
  EXPECT_EQ(entries, std::vector<std::string>{"hello"});
  EXPECT_FALSE(shown);

  // An action that throws is logged and the popup still closes.
  InputPopup* again = popup->Open([](const std::string&) { throw std::runtime_error("no room"); });
  engine::Ref<SceneObject> second(again->sceneObject());
  engine::testing::LogCapture log;
  again->OnInputEntry();
  Frame();
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "no room"));
  EXPECT_FALSE(second);
}

}  // namespace
}  // namespace Skitmaster
