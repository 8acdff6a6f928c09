/*
 * Checks that the placement calls of a RectTransform put it at the expected screen rectangle
 * inside a panel of known place and size. A table of placements runs on both a new rectangle and
 * one with leftover settings, and a second test follows one rectangle through several placements
 * together with a stretched child and a copy.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/ui/rect_transform.h"
#include "engine/ui/tests/ui_fixture.h"

namespace engine::ui {
namespace {

using testing::ExpectRect;
using testing::UiTest;
using testing::WorldRect;

class RectPlacementTest : public UiTest {
 protected:
  // A rectangle under a 400 x 300 panel whose lower-left corner is at (100, 50).
  RectTransform* Fresh() {
    panel = Box("panel", Rect(100, 50, 400, 300), nullptr, false);
    return SceneObject::Create("placed", panel->sceneObject())->AddComponent<RectTransform>();
  }
  // Points at the panel made by the latest Fresh() call and is null before the first, so call
  // Fresh() before using it.
  RectTransform* panel = nullptr;
};

TEST_F(RectPlacementTest, EachPlacementLandsWhereItSaysWhateverTheRectangleHeldBefore) {
  struct Case {
    const char* what;
    std::function<void(RectTransform&)> place;
    Rect expected;  // on the screen
  };
  // The panel spans x 100 to 500 and y 50 to 350. The top-left case puts its corner at (100 + 40,
  // 350 - 118) = (140, 232), and 56 lower is 176. The top part starts at 50 + 0.8 * 300 = 290 and
  // stops 12 below 350, so it is 48 high.
  const Case cases[] = {
      {"centred, above the middle", [](RectTransform& r) { r.PlaceAt(Vector2(0.5f), {0, 20}, {200, 40}); },
       Rect(200, 200, 200, 40)},
      {"by its top-left corner", [](RectTransform& r) { r.PlaceAt({0, 1}, {40, -118}, {56, 56}, {0, 1}); },
       Rect(140, 176, 56, 56)},
      {"at the lower-right corner, pivot in the middle", [](RectTransform& r) { r.PlaceAt({1, 0}, {-30, 30}, {60, 60}); },
       Rect(440, 50, 60, 60)},
      {"stretched over all of it", [](RectTransform& r) { r.StretchToParent(); }, Rect(100, 50, 400, 300)},
      {"stretched, 10 in all round", [](RectTransform& r) { r.StretchToParent(Insets::All(10)); }, Rect(110, 60, 380, 280)},
      {"stretched over its top part with a margin",
       [](RectTransform& r) { r.StretchBetween({0, 0.8f}, {1, 1}, {.left = 32, .right = 16, .top = 12}); },
       Rect(132, 290, 352, 48)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RectTransform* fresh = Fresh();
    c.place(*fresh);
    ExpectRect(WorldRect(*fresh), c.expected);

    // Stretched, pivoted to a corner and moved before: the same result
    // (only a placement without a size keeps size and pivot).
    RectTransform* used = Fresh();
    // Anchors, size or position that survived the placement would move the result off the expected
    // rectangle.
    used->SetAnchors({0.1f, 0.2f}, {0.9f, 0.6f});
    used->SetPivot({0.5f, 0.5f});
    used->SetSizeDelta({-13, 7});
    used->SetAnchoredPosition({5, -9});
    c.place(*used);
    ExpectRect(WorldRect(*used), c.expected);
  }
}

TEST_F(RectPlacementTest, PlacingWithoutASizeKeepsSizeAndPivotAndChildrenFollow) {
  RectTransform* r = Fresh();
  r->PlaceAt({0, 0}, {0, 0}, {80, 40}, {0, 0});
  auto* child = SceneObject::Create("child", r->sceneObject())->AddComponent<RectTransform>();
  child->StretchToParent(Insets::All(5));
  r->PlaceAt({1, 1}, {-80, -40});
  // The pivot is still the lower-left corner, so that corner lands at (500 - 80, 350 - 40) = (420,
  // 310).
  ExpectRect(WorldRect(*r), Rect(420, 310, 80, 40));
  ExpectRect(WorldRect(*child), Rect(425, 315, 70, 30));
  r->PlaceAt({1, 1}, {0, 0}, {100, 60}, {1, 1});
  ExpectRect(WorldRect(*child), Rect(405, 295, 90, 50));  // a stretched child grows with its parent

  // A shadow takes the placement of what it lies under, shifted.
  auto* shadow = SceneObject::Create("shadow", panel->sceneObject())->AddComponent<RectTransform>();
  shadow->CopyPlacementFrom(*r, {0, -6});
  // r now covers y 290 to 350, so the shifted copy starts 6 lower, at 284.
  ExpectRect(WorldRect(*shadow), Rect(400, 284, 100, 60));
  EXPECT_EQ(shadow->pivot(), r->pivot());
  EXPECT_EQ(shadow->anchorMin(), r->anchorMin());
}

}  // namespace
}  // namespace engine::ui
