/*
 * Builds the scene that the toolkit tests share and steps it frame by frame. The constructor sets
 * the global engine state first and creates the objects after it, so a derived constructor can
 * already use `canvas` and `styles`. Input takes one path: Frame queues events in `script`, the
 * source installed for engine input, and then runs the frame that reads them.
 */
#pragma once
// A tablet-sized screen with the style table, the tween timer, a canvas,
// an event system, scripted input and the global navigation.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/core/application.h"
#include "engine/core/scene_object.h"
#include "engine/input/scripted_input.h"
#include "engine/testing/engine_fixture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "framework/anim/generic_tweener.h"
#include "platform/dialogs/native_dialogs.h"
#include "platform/tween/tween.h"
#include "ui/globalui/global_ui.h"
#include "ui/styles/ui_styles.h"

namespace Skitmaster::testing {

inline std::string StyleTableText() {
  // A file that cannot be opened gives an empty string here, not an error.
  std::ifstream in(SKIT_STYLE_TABLE);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class ToolkitTest : public engine::testing::EngineTest {
 protected:
  explicit ToolkitTest(bool withGlobalUI = true, int width = 1280, int height = 800, float dpi = 160.0f) {
    // The screen is fixed before any object exists, so nothing created below sees another size.
    engine::Screen::SetSize(width, height);
    engine::Screen::SetDpi(dpi);
    engine::Input::SetSource(script);
    platform::tween::Tweens::Init({});
    auto* global = engine::SceneObject::Create("Global");
    global->AddComponent<Vorlo::Core::AnimUtils::GenericTweenerManager>();
    styles = global->AddComponent<UIStyles>();
    styles->LoadFromYaml(StyleTableText(), "");
    auto* root = engine::SceneObject::Create("Canvas");
    root->AddComponent<engine::ui::RectTransform>();
    canvas = root->AddComponent<engine::ui::Canvas>();
    engine::ui::Canvas::ForceUpdateCanvases();
    auto* es = engine::SceneObject::Create("EventSystem");
    es->AddComponent<engine::ui::EventSystem>();
    // Without the global UI the pointer stays null, so tests that pass false must not use it.
    if (withGlobalUI) globalUI = GlobalUI::Create();
    dialogs = std::make_shared<platform::dialogs::FakeDialogBackend>();
    platform::dialogs::NativeDialogs::SetBackend(dialogs);
  }
  // The backend is installed through a static call and would otherwise stay in place after the
  // test.
  ~ToolkitTest() override { platform::dialogs::NativeDialogs::SetBackend(nullptr); }

  // All the events are queued before the one frame runs. A press and a release that must be seen
  // in separate frames need two calls, as in BackKey.
  void Frame(std::initializer_list<engine::InputEvent> evs = {}) {
    for (auto& e : evs) script->Push(e);
    engine::testing::RunFrames(1);
  }
  void BackKey() { Frame({engine::InputEvent::KeyDown(engine::KeyCode::Escape)}); Frame({engine::InputEvent::KeyUp(engine::KeyCode::Escape)}); }

  std::shared_ptr<engine::ScriptedInputSource> script = std::make_shared<engine::ScriptedInputSource>();
  UIStyles* styles = nullptr;
  engine::ui::Canvas* canvas = nullptr;
  GlobalUI* globalUI = nullptr;
  std::shared_ptr<platform::dialogs::FakeDialogBackend> dialogs;
};

}  // namespace Skitmaster::testing
