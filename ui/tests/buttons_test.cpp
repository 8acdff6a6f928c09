/*
 * Buttons are created under a canvas, configured, and then checked once a frame has built them.
 * Configuration made before that frame is only stored, so the tests set styles and flags first,
 * call Frame(), and read the built instance afterwards. Clicks are simulated by invoking the
 * button's event directly, with no touch input. The last test drives a toggle by both a click and
 * a direct state change.
 */
#include <gtest/gtest.h>

#include "engine/ui/rect_transform.h"
#include "ui/buttons/button_prefabber.h"
#include "ui/graphics/drawn_graphics.h"
#include "ui/graphics/ui_icons.h"
#include "ui/tests/toolkit_fixture.h"

namespace Skitmaster {
namespace {

using engine::Vector2;
using Style = UIStyles::EButtonStyles;

class ButtonsTest : public testing::ToolkitTest {
 protected:
  explicit ButtonsTest(int w = 1280, int h = 800, float dpi = 160.0f) : ToolkitTest(false, w, h, dpi) {}
  // Returns a host that is not built yet; the caller can still set its style and flags before the
  // next Frame().
  ButtonPrefabber* Host() {
    auto* o = engine::SceneObject::Create("host", canvas->sceneObject());
    o->AddComponent<engine::ui::RectTransform>();
    return o->AddComponent<ButtonPrefabber>();
  }
  // Needs a built button, since it reads the size from the instance.
  static float InstanceHeight(ButtonPrefabber* b) {
    return static_cast<engine::ui::RectTransform*>(b->Instance()->transform())->sizeDelta().y;
  }
};

TEST_F(ButtonsTest, StyleIsStoredBeforeTheBuildAndAppliedByIt) {
  auto* b = Host();
  int clicks = 0;
  b->UpdateButtonStyle(Style::AlertWarning, UIIcons::Get(UIIcons::EIcon::Trash), "DELETE", engine::Color::White());
  b->OnClick().AddListener([&] { ++clicks; });
  EXPECT_FALSE(b->IsBuilt());
  Frame();
  // Stops the test here if the build failed, because the lines below dereference the instance and
  // its data.
  ASSERT_TRUE(b->IsBuilt());
  const auto* style = styles->GetButtonStyle(Style::AlertWarning);
  EXPECT_EQ(InstanceHeight(b), static_cast<float>(style->Height));
  auto* data = b->Data();
  EXPECT_EQ(data->Text()->text(), "DELETE");
  EXPECT_EQ(data->Background()->GetComponent<UICircle>()->color(), styles->GetColorStyle(style->BackgroundColor)->Color);
  EXPECT_EQ(data->Icon()->color(), styles->GetColorStyle(style->ContentColor)->Color);
  auto* host = static_cast<engine::ui::RectTransform*>(b->transform());
  EXPECT_EQ(host->sizeDelta().y, static_cast<float>(style->Height));
  EXPECT_GT(host->sizeDelta().x, host->sizeDelta().y);  // a pill round icon and label
  data->Button()->onClick().Invoke();
  EXPECT_EQ(clicks, 1);  // kept through the build

  // A restyle of a built button drops what code added; authored listeners stay.
  int authored = 0;
  b->OnClick().AddPersistentListener([&] { ++authored; });
  // Restyling works on the existing instance: `data`, fetched before this call, is still used for
  // the checks after it. The single click that follows leaves `clicks` at 1 and raises `authored`
  // from 0 to 1.
  b->UpdateButtonStyle(Style::Dark, nullptr, "", engine::Color::White());
  data->Button()->onClick().Invoke();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(authored, 1);
  EXPECT_FALSE(data->Icon()->sceneObject()->activeSelf());
  EXPECT_FALSE(data->Text()->sceneObject()->activeSelf());
  Frame();
  EXPECT_FALSE(data->Background()->GetComponent<engine::ui::LayoutElement>()->ignoreLayout());
}

TEST_F(ButtonsTest, InteractionFlags) {
  auto* shown = Host();
  // Disabling interaction leaves the button fully opaque, while the invisible start below also
  // takes alpha to 0.
  shown->SetDisableButtonInteraction(true);
  auto* hidden = Host();
  hidden->SetStartInvisibleAndNonInteractable(true);
  Frame();
  Frame();
  EXPECT_EQ(shown->CanvasGroup()->alpha(), 1.0f);
  EXPECT_FALSE(shown->Data()->Button()->enabled());
  EXPECT_EQ(hidden->CanvasGroup()->alpha(), 0.0f);
  EXPECT_FALSE(hidden->Interactable());
  hidden->SetInteractable(false);  // unchanged value: nothing happens
  EXPECT_EQ(hidden->CanvasGroup()->alpha(), 0.0f);
}

class SmallScreenButtonsTest : public ButtonsTest {
 protected:
  // The short side is 720 / 320 = 2.25 inches here, against 800 / 160 = 5 inches in the base
  // fixture.
  SmallScreenButtonsTest() : ButtonsTest(1280, 720, 320.0f) {}
};

TEST_F(SmallScreenButtonsTest, LowButtonsGrowOnPhones) {
  // Heights are changed before the frame that builds the buttons. The 80 is raised to 104, while
  // 120 stays as it is.
  styles->ButtonStyles[0].Height = 80;
  styles->ButtonStyles[1].Height = 120;
  auto* low = Host();
  low->UpdateButtonStyle(styles->ButtonStyles[0].Type, nullptr, "A", engine::Color::White());
  auto* tall = Host();
  tall->UpdateButtonStyle(styles->ButtonStyles[1].Type, nullptr, "B", engine::Color::White());
  Frame();
  EXPECT_EQ(InstanceHeight(low), 104.0f);
  EXPECT_EQ(InstanceHeight(tall), 120.0f);
}

TEST_F(ButtonsTest, ToggleButtonFlipsAndReports) {
  auto* o = engine::SceneObject::Create("toggle", canvas->sceneObject());
  o->AddComponent<engine::ui::RectTransform>();
  auto* img = o->AddComponent<engine::ui::Image>();
  auto* button = o->AddComponent<engine::ui::Button>();
  auto* t = o->AddComponent<ToggleButton>();
  t->SetTargetGraphic(img);
  std::vector<bool> seen;
  t->OnToggle().Add([&](bool s) { seen.push_back(s); });
  // The toggle starts off, so this click reports true. Setting true again adds no entry, and
  // setting false adds the second.
  button->onClick().Invoke();
  t->SetState(true);  // same value: nothing
  t->SetState(false);
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace Skitmaster
