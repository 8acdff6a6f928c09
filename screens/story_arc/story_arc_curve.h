#pragma once
// The coloured curve of the story arc: a chain of Bezier ribbons through
// one point per card, each scene's colour running from halfway to its left
// neighbour to halfway to its right one, gliding to new points when cards
// move, come or go. Also the small version on the music screen (a row of
// dots with a grey curve) and a picture stretched between two anchors.
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "platform/tween/tween.h"
#include "ui/graphics/drawn_graphics.h"

namespace Skitmaster {

class StoryArcCurve : public engine::Component {
 public:
  static constexpr float CURVENESS = 0.33f;

  struct Point {
    engine::Vector2 Position{0.0f};  // in the curve rectangle's space
    engine::Color Color = engine::Color::White();
  };

  // Replaces the points (any order: they are sorted by x). With `animate`
  // the curve glides from what it shows now over 0.3 s; without, it shows
  // them on the next step. A shorter list is padded with copies of its
  // last point, so the number of points never shrinks.
  void SetPoints(std::vector<Point> points, bool animate);

  void SetWidth(float width) { _width = width; }
  void SetBezierSubdivisions(int subdivisions) { _bezierSubdivisions = subdivisions; }

  // What the curve draws now (none before the first SetPoints).
  const std::optional<std::vector<Point>>& SplinePoints() const { return _splinePoints; }
  const std::vector<engine::Ref<BezierCurve>>& Segments() const { return _segments; }

 protected:
  void Awake() override { _curveness = CURVENESS; }
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void Redraw();

  float _curveness = CURVENESS;
  float _width = 18.0f;
  int _bezierSubdivisions = 24;
  std::vector<engine::Ref<BezierCurve>> _segments;
  std::optional<std::vector<Point>> _splinePoints;
  std::vector<Point> _previousSplinePoints, _targetSplinePoints;
  platform::tween::Tween _glide;
  bool _dirty = false;
};

// The arc in small on the music screen: one dot per scene, 32 apart, the
// edited scene's dot white and the others grey, with a curve through them.
class StoryArcPreview : public engine::Component {
 public:
  static constexpr float SCENE_SPACING = 32.0f;
  static constexpr float DOT_SIZE = 14.0f;
  static inline const engine::Color SELECTED_DOT_COLOR = engine::Color(1.0f, 1.0f, 1.0f, 1.0f);
  static inline const engine::Color UNSELECTED_DOT_COLOR = engine::Color(0.6f, 0.6f, 0.6f, 1.0f);

  void SetCurve(StoryArcCurve* curve) { _storyArcCurve = curve; }
  // Once per entry of the music screen.
  void Setup(int sceneCount);
  // `sceneIndex` is a scene's Index; one outside the scenes is logged and ignored.
  void SetIntensity(int sceneIndex, float intensity);
  void SetSelectedSceneIndex(int sceneIndex);

  const std::vector<engine::Ref<engine::ui::RectTransform>>& SceneDots() const { return _sceneDots; }

 private:
  bool CheckIndex(int sceneIndex, const char* operation) const;

  engine::Ref<StoryArcCurve> _storyArcCurve;
  engine::Ref<engine::ui::RectTransform> _container;
  std::vector<engine::Ref<engine::ui::RectTransform>> _sceneDots;
  engine::Ref<engine::ui::RectTransform> _currentSceneDot;
  std::vector<StoryArcCurve::Point> _storyArcCurvePoints;
};

// Stretches its picture from one anchor to another each frame.
class LineSegment : public engine::Component {
 public:
  engine::ui::RectTransform* Begin() const { return _begin.Get(); }
  engine::ui::RectTransform* End() const { return _end.Get(); }
  void SetBegin(engine::ui::RectTransform* begin) { _begin = begin; }
  void SetEnd(engine::ui::RectTransform* end) { _end = end; }
  engine::ui::Graphic* Image() const { return _image.Get(); }
  void SetImage(engine::ui::Graphic* image) { _image = image; }

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  engine::Ref<engine::ui::RectTransform> _rectTransform, _begin, _end;
  engine::Ref<engine::ui::Graphic> _image;
};

}  // namespace Skitmaster
