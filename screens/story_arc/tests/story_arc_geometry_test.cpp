// The story arc's slots, the control points of its curve, and the curve's
// glide and pieces on a headless engine.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/testing/engine_fixture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "platform/tween/tween.h"
#include "screens/story_arc/story_arc_curve.h"
#include "screens/story_arc/story_arc_geometry.h"

namespace Skitmaster {
namespace {

using engine::Vector2;

TEST(StoryArcLayoutTest, SlotsStandOneSpacingApartInsideTheMargins) {
  struct Case {
    int count;
    float spacing, margin;
    std::vector<float> slots;
    float width;
  };
  const Case cases[] = {
      {5, 100.0f, 130.0f, {130, 230, 330, 430, 530}, 660.0f},
      {0, 77.0f, 130.0f, {130}, 260.0f},
      {1, 77.0f, 130.0f, {130}, 260.0f},
      {7, 256.0f, 130.0f, {130, 386, 642, 898, 1154, 1410, 1666}, 1796.0f},
      {5, 32.0f, 0.0f, {0, 32, 64, 96, 128}, 128.0f},  // the music screen's preview
  };
  for (const Case& c : cases) {
    const StoryArcLayout layout = StoryArcLayout::Compute(c.count, c.spacing, c.margin);
    EXPECT_EQ(layout.XPositions, c.slots) << c.count << " scenes";
    EXPECT_FLOAT_EQ(layout.TotalWidth, c.width) << c.count << " scenes";
  }
}

void ExpectPoints(const std::vector<Vector2>& got, const std::vector<Vector2>& want, float tolerance) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, tolerance) << "point " << i;
    EXPECT_NEAR(got[i].y, want[i].y, tolerance) << "point " << i;
  }
}

TEST(SplineMakerTest, InnerTangentsRunParallelToTheNeighboursAndEndsLeaveTowardsThem) {
  // Up and down again: the middle handles are horizontal, 0.33 of 141.42 long.
  ExpectPoints(SplineMaker::ComputeControlPoints({{0, 0}, {100, 100}, {200, 0}}, 0.33f),
               {{0, 0}, {33, 33}, {53.33f, 100}, {100, 100}, {146.67f, 100}, {167, 33}, {200, 0}}, 0.01f);
  // Two points leave and enter horizontally, whatever their heights.
  ExpectPoints(SplineMaker::ComputeControlPoints({{0, 10}, {300, 90}}, 0.33f), {{0, 10}, {99, 10}, {201, 90}, {300, 90}},
               0.001f);
  EXPECT_TRUE(SplineMaker::ComputeControlPoints({}, 0.33f).empty());
  EXPECT_TRUE(SplineMaker::ComputeControlPoints({{5, 5}}, 0.33f).empty());
}

TEST(SplineMakerTest, CoincidingPointsGiveShortHandlesNeverNaN) {
  // After deletions the padded last points lie on each other; after a drag
  // two cards can share a slot for a frame.
  const std::vector<std::vector<Vector2>> cases = {
      {{0, 0}, {100, 50}, {100, 50}},
      {{0, 0}, {100, 50}, {100, 50}, {100, 50}},
      {{10, 10}, {10, 10}, {200, 0}},
      {{7, 7}, {7, 7}},
      {{3, 4}, {3, 4}, {3, 4}, {3, 4}, {3, 4}},
      {{0, 0}, {100, 100}, {0, 0}},  // a neighbour on each side at the same spot
  };
  for (const auto& points : cases) {
    const std::vector<Vector2> c = SplineMaker::ComputeControlPoints(points, 0.33f);
    ASSERT_EQ(c.size(), 3 * points.size() - 2);
    for (std::size_t i = 0; i < c.size(); ++i) {
      EXPECT_TRUE(std::isfinite(c[i].x) && std::isfinite(c[i].y)) << points.size() << " points, control point " << i;
    }
    // The chain passes through every point.
    for (std::size_t i = 0; i < points.size(); ++i) {
      EXPECT_EQ(c[3 * i], points[i]);
    }
  }
}

class StoryArcCurveTest : public engine::testing::EngineTest {
 protected:
  StoryArcCurveTest() {
    platform::tween::Tweens::Init({});
    auto* root = engine::SceneObject::Create("Canvas");
    root->AddComponent<engine::ui::RectTransform>()->PlaceAt(Vector2(0.0f), Vector2(0.0f), Vector2(1280, 400), Vector2(0.0f));
    root->AddComponent<engine::ui::Canvas>();
    curve = root->AddComponent<StoryArcCurve>();
  }
  static StoryArcCurve::Point P(float x, float y, engine::Color c = engine::Color::White()) { return {Vector2(x, y), c}; }
  std::vector<Vector2> Drawn() const {
    std::vector<Vector2> out;
    for (const auto& p : *curve->SplinePoints()) out.push_back(p.Position);
    return out;
  }
  StoryArcCurve* curve = nullptr;
};

TEST_F(StoryArcCurveTest, GlidesToNewPointsKeepingItsCountAndNeverDrawsNaN) {
  EXPECT_FALSE(curve->SplinePoints().has_value());
  // Given in any order, drawn left to right; one piece per neighbouring pair.
  curve->SetPoints({P(400, 100), P(100, 200), P(700, 300)}, true);
  engine::testing::RunFrames(1);
  ExpectPoints(Drawn(), {{100, 200}, {400, 100}, {700, 300}}, 0.0f);
  ASSERT_EQ(curve->Segments().size(), 2u);
  EXPECT_EQ(curve->Segments()[0]->sceneObject()->name(), "BezierSegment");

  // A card goes: the glide starts where the curve is, and the count stays,
  // the surplus point on the last one.
  curve->SetPoints({P(100, 200), P(700, 300)}, true);
  engine::testing::RunFrames(2);
  const std::vector<Vector2> mid = Drawn();
  ASSERT_EQ(mid.size(), 3u);
  EXPECT_GT(mid[1].x, 400.0f);
  EXPECT_LT(mid[1].x, 700.0f);
  engine::testing::RunFrames(30);
  ExpectPoints(Drawn(), {{100, 200}, {700, 300}, {700, 300}}, 0.001f);
  for (const auto& segment : curve->Segments()) {
    for (const Vector2& v : {segment->A(), segment->B(), segment->C(), segment->D()}) {
      EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
    }
  }
  // A card comes: the shorter old list is padded with its last point.
  curve->SetPoints({P(100, 200), P(300, 0), P(500, 100), P(700, 300)}, false);
  engine::testing::RunFrames(2);
  ExpectPoints(Drawn(), {{100, 200}, {300, 0}, {500, 100}, {700, 300}}, 0.001f);
  EXPECT_EQ(curve->Segments().size(), 3u);
  // Each scene's colour runs from halfway to its left neighbour.
  curve->SetPoints({P(0, 0, engine::Color::Black()), P(200, 0, engine::Color::White())}, false);
  engine::testing::RunFrames(2);
  const BezierCurve* first = curve->Segments()[0].Get();
  EXPECT_EQ(first->GetColor(50.0f), engine::Color::Black());
  EXPECT_EQ(first->GetColor(150.0f), engine::Color::White());
}

TEST_F(StoryArcCurveTest, OnePointDrawsNothing) {
  curve->SetPoints({P(10, 10), P(20, 20)}, false);
  engine::testing::RunFrames(2);
  EXPECT_EQ(curve->Segments().size(), 1u);
  curve->SetPoints({}, false);
  engine::testing::RunFrames(2);
  EXPECT_TRUE(curve->Segments().empty());
  curve->SetPoints({P(10, 10)}, false);
  engine::testing::RunFrames(2);
  EXPECT_TRUE(curve->Segments().empty());
}

TEST_F(StoryArcCurveTest, PreviewDotsSitAtTheirIntensity) {
  auto* box = engine::SceneObject::Create("Preview", curve->sceneObject());
  box->AddComponent<engine::ui::RectTransform>()->PlaceAt(Vector2(0.5f), Vector2(0.0f), Vector2(200, 80));
  auto* preview = box->AddComponent<StoryArcPreview>();
  preview->SetCurve(curve);
  preview->Setup(5);
  ASSERT_EQ(preview->SceneDots().size(), 5u);
  preview->SetSelectedSceneIndex(2);
  for (int i = 0; i < 5; ++i) preview->SetIntensity(i, 0.25f);
  preview->SetIntensity(9, 0.5f);  // no such scene: ignored
  const float xs[] = {-64, -32, 0, 32, 64};
  for (int i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(preview->SceneDots()[static_cast<std::size_t>(i)]->anchoredPosition().x, xs[i]);
    EXPECT_FLOAT_EQ(preview->SceneDots()[static_cast<std::size_t>(i)]->anchoredPosition().y, -20.0f);  // 80 * 0.25 - 40
  }
  EXPECT_EQ(preview->SceneDots()[2]->sceneObject()->GetComponent<UICircle>()->color(), StoryArcPreview::SELECTED_DOT_COLOR);
  EXPECT_EQ(preview->SceneDots()[1]->sceneObject()->GetComponent<UICircle>()->color(), StoryArcPreview::UNSELECTED_DOT_COLOR);
}

}  // namespace
}  // namespace Skitmaster
