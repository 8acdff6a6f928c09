/*
 * Drives toggles, sliders, input fields and scroll views with scripted touches and keys, as a user
 * would. Each test builds a widget on a Box, records what its callbacks report where it has any,
 * and plays events a frame at a time. It then compares both the widget's state and the recorded
 * calls, so a missing or a repeated notification fails as well.
 */
#include <gtest/gtest.h>

#include "engine/ui/tests/ui_fixture.h"
#include "engine/ui/widgets.h"

namespace engine::ui {
namespace {

using testing::UiTest;

class WidgetsTest : public UiTest {};

TEST_F(WidgetsTest, ToggleAndSliderFollowTouches) {
  auto* toggleRt = Box("toggle", Rect(0, 0, 50, 50));
  auto* toggle = toggleRt->sceneObject()->AddComponent<Toggle>();
  std::vector<bool> changes;
  toggle->onValueChanged().Add([&](bool on) { changes.push_back(on); });
  Frame({InputEvent::TouchDown(1, {10, 10})});
  Frame({InputEvent::TouchUp(1, {10, 10})});
  // The toggle starts on, so one tap turns it off.
  EXPECT_FALSE(toggle->isOn());
  toggle->SetIsOnWithoutNotify(true);
  // Still one entry: the tap was reported, the silent set was not.
  EXPECT_EQ(changes, std::vector<bool>{false});

  auto* sliderRt = Box("slider", Rect(100, 0, 200, 20));
  auto* slider = sliderRt->sceneObject()->AddComponent<Slider>();
  slider->SetMaxValue(10);
  slider->SetWholeNumbers(true);
  std::vector<float> values;
  slider->onValueChanged().Add([&](float v) { values.push_back(v); });
  Frame({InputEvent::TouchDown(2, {150, 10})});  // a quarter along
  Frame({InputEvent::TouchMove(2, {252, 10})});  // no drag threshold for a slider
  Frame({InputEvent::TouchMove(2, {500, 10})});  // past the end: clamped
  Frame({InputEvent::TouchUp(2, {500, 10})});
  // The slider spans x 100 to 300 with values 0 to 10. A touch at 150 gives 2.5, at 252 gives 7.6,
  // which rounds to 8, and at 500 stops at 10. The release adds no entry, as the value stays the
  // same.
  EXPECT_EQ(values, (std::vector<float>{2, 8, 10}));  // 2.5 rounds to even
  slider->SetValue(-3);
  // Values set from code are clamped too, here to the lower end at 0.
  EXPECT_EQ(slider->value(), 0);
}

TEST_F(WidgetsTest, InputFieldTypesWithinItsLimitAndReportsEdits) {
  auto* rt = Box("field", Rect(0, 0, 300, 40));
  auto* field = rt->sceneObject()->AddComponent<InputField>();
  auto* textObj = SceneObject::Create("text", rt->sceneObject());
  textObj->AddComponent<RectTransform>()->SetAnchors(Vector2(0.0f), Vector2(1.0f));
  auto* text = textObj->AddComponent<Text>();
  field->SetTextComponent(text);
  field->SetCharacterLimit(5);
  std::vector<std::string> changed, ended, submitted;
  field->onValueChanged().Add([&](const std::string& s) { changed.push_back(s); });
  field->onEndEdit().Add([&](const std::string& s) { ended.push_back(s); });
  field->onSubmit().Add([&](const std::string& s) { submitted.push_back(s); });

  EXPECT_FALSE(script->textInputShown());
  Frame({InputEvent::TouchDown(1, {10, 10})});
  EXPECT_TRUE(field->isFocused());
  // Focus brings up the platform's text input over the field.
  EXPECT_TRUE(script->textInputShown());
  testing::ExpectRect(script->textInputArea(), Rect(0, 0, 300, 40));
  Frame({InputEvent::TouchUp(1, {10, 10}), InputEvent::Text("h\xC3\xA9llo!")});  // 6 code points
  // The limit of 5 counts code points, not bytes: the kept text is 6 bytes long, and just the "!"
  // is dropped.
  EXPECT_EQ(field->text(), "h\xC3\xA9llo");
  EXPECT_EQ(text->text(), field->text());
  // Both keys are handled in order within one frame. The caret goes from 5 to 4, then Backspace
  // removes the second "l" before it and leaves the caret at 3.
  Frame({InputEvent::KeyDown(KeyCode::LeftArrow), InputEvent::KeyDown(KeyCode::Backspace, true)});
  EXPECT_EQ(field->text(), "h\xC3\xA9lo");
  EXPECT_EQ(field->caretPosition(), 3);
  Frame({InputEvent::KeyDown(KeyCode::Return)});
  EXPECT_FALSE(field->isFocused());
  EXPECT_FALSE(script->textInputShown());
  EXPECT_FALSE(Input::textInputActive());
  // One report per edit: the typed string counts as a single change, and moving the caret or
  // pressing Return adds none.
  EXPECT_EQ(changed, (std::vector<std::string>{"h\xC3\xA9llo", "h\xC3\xA9lo"}));
  EXPECT_EQ(submitted, std::vector<std::string>{"h\xC3\xA9lo"});
  EXPECT_EQ(ended, std::vector<std::string>{"h\xC3\xA9lo"});
  // Typing while not focused changes nothing.
  Frame({InputEvent::KeyUp(KeyCode::Return), InputEvent::Text("zz")});
  EXPECT_EQ(field->text(), "h\xC3\xA9lo");
}

TEST_F(WidgetsTest, ScrollRectDragsItsContentWithinTheEdges) {
  auto* view = Box("view", Rect(0, 0, 200, 100));
  view->sceneObject()->AddComponent<Mask>();
  auto* scroll = view->sceneObject()->AddComponent<ScrollRect>();
  scroll->SetVertical(false);
  // With inertia the content could glide on after the release and spoil the exact positions below.
  scroll->SetInertia(false);
  auto* content = Box("content", Rect(0, 0, 600, 100), view->sceneObject());
  scroll->SetContent(content);
  EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0.0f);
  Frame({InputEvent::TouchDown(1, {150, 50})});
  Frame({InputEvent::TouchMove(1, {100, 50})});   // begins the drag (threshold 10)
  Frame({InputEvent::TouchMove(1, {0, 50})});     // 100 more to the left
  // The move that begins the drag does not shift the content; had its 50 pixels counted, this
  // would be -150. The content is 600 wide in a 200 wide view, so it can travel 400, and 100 of
  // that is 0.25.
  EXPECT_NEAR(content->anchoredPosition().x, -100.0f, 1e-3f);
  EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0.25f, 1e-5f);
  Frame({InputEvent::TouchMove(1, {-900, 50})});  // clamped at the right edge
  EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 1.0f, 1e-5f);
  Frame({InputEvent::TouchUp(1, {-900, 50})});
  scroll->SetHorizontalNormalizedPosition(0.5f);
  // Half of the 400 pixels of travel, to the left.
  EXPECT_NEAR(content->anchoredPosition().x, -200.0f, 1e-3f);
  // The mask clips raycasts to the viewport.
  std::vector<RaycastResult> hits;
  // The content now covers x -200 to 400, so this point lies on it but outside the view, which
  // ends at 200. Without the mask it would be hit.
  events->RaycastAll({300, 50}, hits);
  EXPECT_TRUE(hits.empty());
}

}  // namespace
}  // namespace engine::ui
