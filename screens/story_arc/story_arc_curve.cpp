/*
 * Draws a coloured curve as a chain of BezierCurve children and moves it by blending two point
 * lists of equal length. SetPoints and its glide only change `_splinePoints` and raise `_dirty`;
 * LateUpdate then rebuilds the segments, so several changes before it cost one redraw.
 * StoryArcPreview feeds such a curve without a glide from dots and points kept in parallel lists,
 * which Setup must fill before an intensity or a selection can be set. LineSegment works alone,
 * following two anchors' transforms each LateUpdate.
 */
#include "screens/story_arc/story_arc_curve.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "framework/anim/animation_constants.h"
#include "screens/story_arc/story_arc_geometry.h"

namespace Skitmaster {

using engine::SceneObject;
using Vec2 = engine::Vector2;
using engine::ui::RectTransform;

// --- StoryArcCurve ---------------------------------------------------------

void StoryArcCurve::SetPoints(std::vector<Point> points, bool animate) {
  // Redraw joins each point to the next in the list, so the order must run left to right. Points
  // with the same x keep the order they came in.
  std::stable_sort(points.begin(), points.end(),
                   [](const Point& a, const Point& b) { return a.Position.x < b.Position.x; });
  // The running glide reads the two lists replaced below, so it has to stop first.
  _glide.Kill();
  // Nothing drawn yet (or nothing to glide from): the points show at once.
  if (!_splinePoints || _splinePoints->empty() || points.empty()) {
    _splinePoints = std::move(points);
    _dirty = true;
    return;
  }
  _targetSplinePoints = std::move(points);
  // The start is what shows now, even halfway through a glide, so an interrupted curve goes on
  // from there without a jump.
  _previousSplinePoints = *_splinePoints;
  auto pad = [](std::vector<Point>& list, std::size_t size) {
    while (list.size() < size) list.push_back(list.back());
  };
  // Both lists get one length so they can be blended pair by pair. Going from 3 points to 4, the
  // fourth grows out of the old third; going from 4 to 3, it slides onto the new third. The early
  // return above guarantees that back() has an element to copy.
  const std::size_t size = std::max(_targetSplinePoints.size(), _previousSplinePoints.size());
  pad(_targetSplinePoints, size);
  pad(_previousSplinePoints, size);
  _splinePoints = _previousSplinePoints;
  engine::Ref<StoryArcCurve> self(this);
  _glide = platform::tween::Tweens::Float(0.0f, 1.0f, animate ? AnimationConstants::DEFAULT_ANIMATION_DURATION : 0.0f,
                                          [self](float t) {
                                            StoryArcCurve* c = self.Get();
                                            if (!c || !c->_splinePoints) return;
                                            auto& now = *c->_splinePoints;
                                            for (std::size_t i = 0; i < now.size(); ++i) {
                                              const Point& a = c->_previousSplinePoints[i];
                                              const Point& b = c->_targetSplinePoints[i];
                                              now[i].Position = a.Position + (b.Position - a.Position) * t;
                                              now[i].Color = platform::tween::TweenLerp(a.Color, b.Color, t);
                                            }
                                            c->_dirty = true;
                                          })
               .SetTarget(this);
}

void StoryArcCurve::LateUpdate() {
  if (_splinePoints && _dirty) Redraw();
}

void StoryArcCurve::OnDestroy() { _glide.Kill(); }

void StoryArcCurve::Redraw() {
  _dirty = false;
  const std::vector<Point>& points = *_splinePoints;
  const std::size_t pieces = points.size() < 2 ? 0 : points.size() - 1;
  // n points need n - 1 segments: 5 points make 4, while none or one make 0 and clear the curve.
  // Existing segments are reused, and only the difference is created or destroyed.
  while (_segments.size() < pieces) {
    SceneObject* o = SceneObject::Create("BezierSegment", sceneObject());
    auto* rect = o->AddComponent<RectTransform>();
    rect->StretchToParent();
    rect->SetPivot(Vec2(0.0f));
    auto* curve = o->AddComponent<BezierCurve>();
    curve->SetRaycastTarget(false);
    _segments.emplace_back(curve);
  }
  while (_segments.size() > pieces) {
    if (BezierCurve* gone = _segments.back().Get()) engine::Object::Destroy(gone->sceneObject());
    _segments.pop_back();
  }
  if (pieces == 0) return;
  std::vector<Vec2> positions;
  positions.reserve(points.size());
  for (const Point& p : points) positions.push_back(p.Position);
  // Neighbouring segments share an end point: with 3 points, segment 0 reads c[0] to c[3] and
  // segment 1 reads c[3] to c[6].
  const std::vector<Vec2> c = SplineMaker::ComputeControlPoints(positions, _curveness);
  for (std::size_t i = 0; i < pieces; ++i) {
    BezierCurve* segment = _segments[i].Get();
    if (!segment) continue;
    segment->SetA(c[3 * i]);
    segment->SetB(c[3 * i + 1]);
    segment->SetC(c[3 * i + 2]);
    segment->SetD(c[3 * i + 3]);
    segment->SetSubdivisions(_bezierSubdivisions);
    segment->SetWidth(_width);
    const float x0 = points[i].Position.x, x1 = points[i + 1].Position.x;
    // The colour changes at the middle in x: between points at 100 and 300, the left point's
    // colour reaches to 200 and the right one's to 300.
    segment->SetColorSegments({{(x0 + x1) / 2.0f, points[i].Color}, {x1, points[i + 1].Color}});
  }
}

// --- StoryArcPreview -------------------------------------------------------

void StoryArcPreview::Setup(int sceneCount) {
  const StoryArcLayout layout = StoryArcLayout::Compute(sceneCount, SCENE_SPACING, 0.0f);
  _container = sceneObject()->GetComponent<RectTransform>();
  RectTransform* container = _container.Get();
  // Without a rectangle no dots are made, so later calls with an index stop in CheckIndex.
  if (!container) {
    engine::Log::Error("StoryArcPreview: no rectangle to lay the dots out in");
    return;
  }
  container->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, layout.TotalWidth);
  for (int i = 0; i < sceneCount; ++i) {
    // Shifts the row so that its middle lies at 0: in a layout 96 wide, a position of 32 becomes
    // -16.
    const float x = layout.XPositions[static_cast<std::size_t>(i)] - layout.TotalWidth / 2.0f;
    _storyArcCurvePoints.push_back({Vec2(x, 0.0f), UNSELECTED_DOT_COLOR});
    SceneObject* dot = SceneObject::Create("SceneDot", sceneObject());
    auto* rect = dot->AddComponent<RectTransform>();
    rect->PlaceAt(Vec2(0.5f), Vec2(x, 0.0f), Vec2(DOT_SIZE));
    auto* circle = dot->AddComponent<UICircle>();
    circle->SetColor(UNSELECTED_DOT_COLOR);
    circle->SetRaycastTarget(false);
    _sceneDots.emplace_back(rect);
  }
}

// Setup adds a dot and a curve point together, so a check against the dots also covers
// `_storyArcCurvePoints`.
bool StoryArcPreview::CheckIndex(int sceneIndex, const char* operation) const {
  if (sceneIndex >= 0 && sceneIndex < static_cast<int>(_sceneDots.size())) return true;
  engine::Log::Error(std::string("StoryArcPreview.") + operation + ": no scene " + std::to_string(sceneIndex) + " of " +
                     std::to_string(_sceneDots.size()));
  return false;
}

void StoryArcPreview::SetIntensity(int sceneIndex, float intensity) {
  if (!CheckIndex(sceneIndex, "SetIntensity") || !_container) return;
  const float h = _container->rect().height;
  StoryArcCurve::Point& point = _storyArcCurvePoints[static_cast<std::size_t>(sceneIndex)];
  // Height is measured from the middle: with h = 200, intensity 0 gives -100, 0.75 gives 50 and 1
  // gives 100. The value is not clamped here.
  point.Position.y = h * intensity - h / 2.0f;
  if (StoryArcCurve* curve = _storyArcCurve.Get()) curve->SetPoints(_storyArcCurvePoints, false);
  if (RectTransform* dot = _sceneDots[static_cast<std::size_t>(sceneIndex)].Get()) dot->SetAnchoredPosition(point.Position);
}

void StoryArcPreview::SetSelectedSceneIndex(int sceneIndex) {
  if (!CheckIndex(sceneIndex, "SetSelectedSceneIndex")) return;
  // The old dot is reset before the new one is coloured, so selecting the same scene twice leaves
  // it selected.
  if (RectTransform* old = _currentSceneDot.Get()) {
    old->transform()->SetLocalScale(engine::Vector3(1.0f));
    if (auto* circle = old->sceneObject()->GetComponent<UICircle>()) circle->SetColor(UNSELECTED_DOT_COLOR);
  }
  _currentSceneDot = _sceneDots[static_cast<std::size_t>(sceneIndex)];
  if (RectTransform* dot = _currentSceneDot.Get()) {
    if (auto* circle = dot->sceneObject()->GetComponent<UICircle>()) circle->SetColor(SELECTED_DOT_COLOR);
  }
}

// --- LineSegment -----------------------------------------------------------

void LineSegment::Awake() { _rectTransform = sceneObject()->GetComponent<RectTransform>(); }

void LineSegment::LateUpdate() {
  RectTransform* self = _rectTransform.Get();
  RectTransform* begin = _begin.Get();
  RectTransform* end = _end.Get();
  if (!self || !begin || !end) return;
  // Place and angle come from world positions, but the length from local ones, because the
  // rectangle's size is in local units. That fits anchors under the same parent: local offsets of
  // 30 and 40 give a length of 50.
  const engine::Vector3 a = begin->transform()->position(), b = end->transform()->position();
  transform()->SetPosition(a);
  const float degrees = std::atan2(b.y - a.y, b.x - a.x) * 57.29578f;
  transform()->SetEulerAngles(engine::Vector3(0.0f, 0.0f, degrees));
  const engine::Vector3 la = begin->transform()->localPosition(), lb = end->transform()->localPosition();
  const float length = std::sqrt((lb.x - la.x) * (lb.x - la.x) + (lb.y - la.y) * (lb.y - la.y));
  self->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, length);
}

}  // namespace Skitmaster
