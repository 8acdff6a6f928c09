/*
 * Checks layout results against numbers worked out by hand, on an 800 by 600 canvas with y
 * pointing up. The tests set anchors, layout groups, a scaler, canvas groups or a fill amount,
 * force a canvas update where they need one, and compare world rectangles, resolved group states
 * or mesh bounds. Later steps of a test often change the same objects, so their expected values
 * build on the earlier ones.
 */
#include <gtest/gtest.h>

#include "engine/ui/layout.h"
#include "engine/ui/tests/ui_fixture.h"
#include "engine/ui/text.h"

namespace engine::ui {
namespace {

using testing::ExpectRect;
using testing::UiTest;
using testing::WorldRect;

class LayoutTest : public UiTest {};

TEST_F(LayoutTest, AnchorsPivotAndOffsetsGiveHandComputedRects) {
  Canvas::ForceUpdateCanvases();
  ExpectRect(WorldRect(*canvas->rectTransform()), Rect(0, 0, 800, 600));
  auto* panel = Box("panel", Rect(100, 100, 400, 200));
  ExpectRect(WorldRect(*panel), Rect(100, 100, 400, 200));

  auto* child = SceneObject::Create("child", panel->sceneObject())->AddComponent<RectTransform>();
  // Stretched over the right half, inset 10 from every edge of that half.
  child->SetAnchors({0.5f, 0.0f}, {1.0f, 1.0f});
  child->SetOffsetMin({10, 10});
  child->SetOffsetMax({-10, -10});
  // The right half spans x 300 to 500 and y 100 to 300; 10 off each edge leaves 310 to 490 and 110
  // to 290. sizeDelta is the size minus the anchor span: 180 - 200 = -20.
  ExpectRect(WorldRect(*child), Rect(310, 110, 180, 180));
  EXPECT_EQ(child->sizeDelta(), Vector2(-20, -20));

  // Point anchor at the top-right corner, pivot at its own top-right.
  auto* badge = SceneObject::Create("badge", panel->sceneObject())->AddComponent<RectTransform>();
  badge->SetAnchors({1, 1}, {1, 1});
  badge->SetPivot({1, 1});
  badge->SetSizeDelta({30, 20});
  badge->SetAnchoredPosition({-5, -5});
  // The panel's corner is at (500, 300), so the pivot lands on (495, 295); taking off the size of
  // 30 by 20 gives (465, 275).
  ExpectRect(WorldRect(*badge), Rect(465, 275, 30, 20));

  // Growing the panel keeps each child at its anchors.
  panel->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 600);
  // The panel now spans x 100 to 700. The child's half is 300 wide, less 20 for the insets, and
  // the badge stays 5 from the right edge: 695 - 30 = 665.
  ExpectRect(WorldRect(*child), Rect(410, 110, 280, 180));
  ExpectRect(WorldRect(*badge), Rect(665, 275, 30, 20));
  EXPECT_EQ(badge->anchoredPosition(), Vector2(-5, -5));

  // Inset from the top edge.
  badge->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 15, 40);
  ExpectRect(WorldRect(*badge), Rect(665, 245, 30, 40));
}

TEST_F(LayoutTest, ATemplateCopyTakesItsAuthoredPlaceUnderAnyPivot) {
  // A bar along the bottom edge of whatever it is put under, 10 above it.
  auto bar = SceneObject::CreateDetached("bar");
  bar->AddComponent<RectTransform>()->PlaceAt({0.5f, 0.0f}, {0, 10}, {50, 20}, {0.5f, 0.0f});
  for (Vector2 pivot : {Vector2(0.5f), Vector2(0.0f), Vector2(1.0f, 0.25f)}) {
    auto* panel = Box("panel", Rect(100, 100, 400, 200));
    panel->SetPivot(pivot);
    // Read after SetPivot, so the expectation holds wherever the pivot change leaves the panel.
    // The copy starts 400 / 2 - 50 / 2 = 175 from the panel's left edge.
    const Rect p = WorldRect(*panel);
    auto* copy = InstantiateUI(*bar, panel->sceneObject());
    ExpectRect(WorldRect(*static_cast<RectTransform*>(copy->transform())), Rect(p.x + 175, p.y + 10, 50, 20));
  }
}

TEST_F(LayoutTest, ScalerMakesUnitsFollowTheReferenceResolution) {
  auto* scaler = canvas->sceneObject()->AddComponent<CanvasScaler>();
  scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
  scaler->SetReferenceResolution({400, 300});
  scaler->SetMatchWidthOrHeight(0.5f);
  Canvas::ForceUpdateCanvases();
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2.0f);
  ExpectRect(canvas->rectTransform()->rect(), Rect(0, 0, 400, 300));
  auto* box = Box("box", Rect(10, 10, 50, 50));  // in canvas units
  ExpectRect(WorldRect(*box), Rect(20, 20, 100, 100));
  // Blending in log space: width ratio 2, height ratio 8 -> 4 at 0.5.
  EXPECT_NEAR(scaler->ComputeScale(800, 2400), 4.0f, 1e-5f);
}

TEST_F(LayoutTest, HorizontalGroupSharesWidthByMinPreferredAndFlexible) {
  auto* row = Box("row", Rect(0, 0, 500, 100), nullptr, false);
  auto* group = row->sceneObject()->AddComponent<HorizontalLayoutGroup>();
  group->SetPadding({10, 20, 5, 5});
  group->SetSpacing(10);
  group->SetChildForceExpandWidth(false);
  group->SetChildForceExpandHeight(false);
  auto element = [&](const char* n, float minW, float prefW, float flexW, float prefH) {
    auto* rt = Box(n, Rect(0, 0, 1, 1), row->sceneObject());
    auto* le = rt->sceneObject()->AddComponent<LayoutElement>();
    le->SetMinWidth(minW);
    le->SetPreferredWidth(prefW);
    le->SetFlexibleWidth(flexW);
    le->SetPreferredHeight(prefH);
    return rt;
  };
  auto* a = element("a", 50, 100, 0, 40);
  auto* b = element("b", 50, 100, 1, 200);  // taller than the row: clamped to the inner height
  auto* c = element("c", 0, 60, 3, 10);
  auto* ignored = element("ignored", 10, 10, 0, 10);
  // An ignored child must add neither width nor a gap, or the sums below would change.
  ignored->GetComponent<LayoutElement>()->SetIgnoreLayout(true);
  Canvas::ForceUpdateCanvases();
  // Inner width 500 - 30 - 2 gaps = 450; preferred 260; 190 spare over flexible 4 -> 47.5 each.
  ExpectRect(WorldRect(*a), Rect(10, 55, 100, 40));
  // b is 100 + 47.5 wide; c is 60 + 3 * 47.5 = 202.5 and ends at 480, where the right padding
  // begins. Children sit at the top, so c's y is 100 - 5 - 10 = 85.
  ExpectRect(WorldRect(*b), Rect(120, 5, 147.5f, 90));
  ExpectRect(WorldRect(*c), Rect(277.5f, 85, 202.5f, 10));
  EXPECT_FLOAT_EQ(group->LayoutPreferred(0), 30 + 260 + 20);

  // Squeezed below the preferred sizes: lerp between min and preferred.
  row->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 30 + 20 + 100 + 80);  // inner 180: halfway
  Canvas::ForceUpdateCanvases();
  // The minimums add up to 100 and the preferred widths to 260, so 180 is (180 - 100) / 160 = 0.5
  // of the way: a gets 75 and c gets 30.
  EXPECT_NEAR(a->size().x, 75, 1e-3f);
  EXPECT_NEAR(c->size().x, 30, 1e-3f);
}

TEST_F(LayoutTest, VerticalGroupStacksTextAtItsWrappedHeight) {
  auto* col = Box("col", Rect(0, 0, 200, 600), nullptr, false);
  auto* group = col->sceneObject()->AddComponent<VerticalLayoutGroup>();
  group->SetChildForceExpandHeight(false);
  group->SetSpacing(4);
  auto* header = Box("header", Rect(0, 0, 1, 1), col->sceneObject());
  header->sceneObject()->AddComponent<LayoutElement>()->SetPreferredHeight(30);
  auto* body = SceneObject::Create("body", col->sceneObject());
  body->AddComponent<RectTransform>();
  auto* text = body->AddComponent<Text>();
  text->SetFontSize(20);
  text->SetText("a few words that need more than one line at this width");
  Canvas::ForceUpdateCanvases();
  auto* bodyRt = static_cast<RectTransform*>(body->transform());
  EXPECT_NEAR(bodyRt->size().x, 200, 1e-3f);
  // The text has to wrap here, or the height check would not show that the height follows from the
  // width.
  EXPECT_GT(text->lineCount(), 1);
  EXPECT_NEAR(bodyRt->size().y, text->GetPreferredHeight(200), 1e-3f);
  ExpectRect(WorldRect(*header), Rect(0, 570, 200, 30));
  EXPECT_NEAR(WorldRect(*bodyRt).yMax(), 566, 1e-3f);
}

TEST_F(LayoutTest, CanvasGroupsMultiplyAlphaAndGateDescendants) {
  auto* outer = Box("outer", Rect(0, 0, 100, 100));
  auto* inner = Box("inner", Rect(0, 0, 50, 50), outer->sceneObject());
  auto* og = outer->sceneObject()->AddComponent<CanvasGroup>();
  auto* ig = inner->sceneObject()->AddComponent<CanvasGroup>();
  og->SetAlpha(0.5f);
  ig->SetAlpha(0.5f);
  og->SetInteractable(false);
  auto s = CanvasGroup::Resolve(inner->sceneObject());
  // Alpha is the product 0.5 * 0.5, and one ancestor that is not interactable is enough to switch
  // the child off.
  EXPECT_FLOAT_EQ(s.alpha, 0.25f);
  EXPECT_FALSE(s.interactable);
  EXPECT_TRUE(s.blocksRaycasts);
  ig->SetIgnoreParentGroups(true);
  s = CanvasGroup::Resolve(inner->sceneObject());
  EXPECT_FLOAT_EQ(s.alpha, 0.5f);
  EXPECT_TRUE(s.interactable);
  og->SetAlpha(7.0f);
  EXPECT_EQ(og->alpha(), 1.0f);
}

TEST_F(LayoutTest, FilledImageMeshCoversTheFilledPart) {
  auto* rt = Box("timer", Rect(0, 0, 100, 100));
  auto* img = rt->GetComponent<Image>();
  img->SetType(Image::Type::Filled);
  img->SetFillMethod(Image::FillMethod::Horizontal);
  img->SetFillAmount(0.25f);
  auto bounds = [&] {
    const auto& v = img->GetMesh().vertices();
    // Starts inverted so that the first vertex sets both corners. With no vertices the result
    // would be meaningless, so the empty fill below is checked by its index count instead.
    Vector2 mn(1e9f), mx(-1e9f);
    for (auto& p : v) {
      mn = glm::min(mn, Vector2(p.position));
      mx = glm::max(mx, Vector2(p.position));
    }
    return Rect(mn.x, mn.y, mx.x - mn.x, mx.y - mn.y);
  };
  ExpectRect(bounds(), Rect(0, 0, 25, 100));
  img->SetFillMethod(Image::FillMethod::Radial360);
  img->SetFillAmount(0.5f);  // from the bottom, clockwise: the left half
  ExpectRect(bounds(), Rect(0, 0, 50, 100));
  img->SetFillAmount(0.0f);
  EXPECT_EQ(img->GetMesh().currentIndexCount(), 0);
  VertexHelper vh;
  vh.AddVert({0, 0, 0}, Color32(), {0, 0});
  // Only vertex 0 exists, so a triangle that names vertex 1 must be refused.
  EXPECT_THROW(vh.AddTriangle(0, 0, 1), ArgumentException);
}

}  // namespace
}  // namespace engine::ui
