/*
 * Gives UI tests an 800 by 600 canvas, an event system and an input source they can script. A test
 * places rectangles with Box, feeds touches and keys through Frame, and reads the state of its
 * widgets afterwards. The rectangle helpers at the end compare results within a small tolerance.
 */
#pragma once
// A screen-sized canvas and scripted touches for UI tests.
#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "engine/core/scene_object.h"
#include "engine/input/scripted_input.h"
#include "engine/testing/engine_fixture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui::testing {

class UiTest : public engine::testing::EngineTest {
 protected:
  UiTest() {
    Screen::SetSize(800, 600);
    // script is already constructed here, because default member initializers run before the
    // constructor's body.
    Input::SetSource(script);
    auto* root = SceneObject::Create("Canvas");
    root->AddComponent<RectTransform>();
    canvas = root->AddComponent<Canvas>();
    Canvas::ForceUpdateCanvases();  // the root covers the screen from the start
    auto* es = SceneObject::Create("EventSystem");
    events = es->AddComponent<EventSystem>();
  }

  // A child rectangle at an absolute screen rectangle (the canvas is the screen).
  RectTransform* Box(const char* name, Rect r, SceneObject* parent = nullptr, bool image = true) {
    auto* o = SceneObject::Create(name, parent ? parent : canvas->sceneObject());
    auto* rt = o->AddComponent<RectTransform>();
    rt->SetAnchors(Vector2(0.0f), Vector2(0.0f));
    rt->SetPivot(Vector2(0.0f));
    rt->SetSizeDelta(r.size());
    Vector2 origin(0.0f);
    // Takes off the parent's lower left corner, so the caller can give screen numbers at any
    // depth: x 150 under a parent at x 100 becomes an offset of 50. The parent's transform must be
    // a RectTransform.
    if (parent) origin = Vector2(static_cast<RectTransform*>(parent->transform())->GetWorldCorners()[0]);
    rt->SetAnchoredPosition(Vector2(r.x, r.y) - origin);
    if (image) o->AddComponent<Image>();
    return rt;
  }

  void Frame(std::initializer_list<InputEvent> evs) {
    // Events of one call arrive in the same frame, in order; use separate calls where a step needs
    // its own frame.
    for (auto& e : evs) script->Push(e);
    engine::testing::RunFrames(1);
  }

  std::shared_ptr<ScriptedInputSource> script = std::make_shared<ScriptedInputSource>();
  Canvas* canvas = nullptr;
  EventSystem* events = nullptr;
};

inline void ExpectRect(const Rect& a, const Rect& b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.width, b.width, eps);
  EXPECT_NEAR(a.height, b.height, eps);
}

// The world (screen) rectangle of a RectTransform.
inline Rect WorldRect(const RectTransform& rt) {
  auto c = rt.GetWorldCorners();
  // Corners 0 and 2 are opposite, so this holds for a rectangle that is not rotated.
  return Rect(c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y);
}

}  // namespace engine::ui::testing
