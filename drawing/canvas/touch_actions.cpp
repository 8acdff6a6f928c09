/*
 * Turns finger presses and lifts into canvas gestures and advances the running one. The manager's
 * Update hands the frame's touches to the scheduler with three callbacks: one makes an action for
 * the current tool, one offers a new finger to an action, one advances an action. Actions hold
 * finger ids, read the fingers' positions from Touches and report strokes, fills, picks or
 * navigation to the delegate. What an action returns from Update or AddTouch decides what follows:
 * itself, a successor or null.
 */
#include "drawing/canvas/touch_actions.h"

#include <cstdio>

#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "framework/math/math_utils.h"
#include "stage/fingers/touch_action_manager_tool.h"
#include "stage/fingers/touches.h"

namespace DrawSystem {

using Skitmaster::Touches;

engine::Vector3 DrawingTouchActionUtil::CalcFingerWorldPosition(int fingerId, IDrawingTouchActionDelegate* del) {
  const engine::Vector3 p = Touches::GetInputPosition(fingerId);
  return del->ScreenToWorldPoint(engine::Vector2(p.x, p.y));
}

std::shared_ptr<IDrawingTouchAction> DrawingTouchActionManager::Transform(
    const std::shared_ptr<IDrawingTouchAction>& action, const MyTouch& touch) {
  return action->AddTouch(touch.position, touch.fingerId);
}

void DrawingTouchActionManager::Update(Tool currentTool, DrawingTouchActions& touchActions,
                                       IDrawingTouchActionDelegate* aDelegate, const std::vector<MyTouch>& touchUps,
                                       const std::vector<MyTouch>& touchDowns) {
  // Captures nothing, so one static instance serves all frames; the generator below captures this
  // call's arguments and has to be made anew.
  static const auto updater = [](const std::shared_ptr<IDrawingTouchAction>& action) { return action->Update(); };
  auto generator = [&](const MyTouch& touch) -> std::shared_ptr<IDrawingTouchAction> {
    // A gesture starts only from a press in this frame and with no action running, so a finger
    // that merely stays down after a gesture ends starts nothing.
    if (!touchActions.empty() || touchDowns.empty()) return nullptr;
    switch (currentTool) {
      case Tool::PAINT:
      case Tool::ERASER: return std::make_shared<TouchActions::Painting>(touch.fingerId, aDelegate);
      case Tool::FILL: return std::make_shared<TouchActions::Fill>(touch.fingerId, aDelegate);
      case Tool::EYEDROPPER: return std::make_shared<TouchActions::EyeDropper>(touch.fingerId, aDelegate);
    }
    throw engine::ArgumentException("unrecognized tool");
  };
  if (!touchUps.empty() && !touchDowns.empty()) {
    // A lift and a press in the same frame: the lifted finger's action ends
    // first, so that the new finger starts a gesture of its own instead of
    // joining the one that just ended.
    static const std::vector<MyTouch> none;
    TouchActionManagerTool::Update(touchActions, none, touchUps, Transform, generator, updater);
    TouchActionManagerTool::Update(touchActions, touchDowns, none, Transform, generator, updater);
    return;
  }
  TouchActionManagerTool::Update(touchActions, touchDowns, touchUps, Transform, generator, updater);
}

namespace TouchActions {

std::shared_ptr<IDrawingTouchAction> OneFingerAction::AddTouch(const engine::Vector2&, int fingerId) {
  return std::make_shared<DrawingNavigation>(_fingerId, fingerId, _delegate);
}

std::shared_ptr<IDrawingTouchAction> Painting::Update() {
  try {
    const engine::Vector3 position = DrawingTouchActionUtil::CalcFingerWorldPosition(_fingerId, _delegate);
    // Compares x and y only, against the last point that was added rather than the last one seen,
    // so slow movement adds up: with a LineDist of 0.1, steps to 0.04 and 0.08 add nothing and
    // 0.12 adds a point.
    if (glm::distance(engine::Vector2(position), engine::Vector2(_lastPosition)) > _delegate->LineDist()) {
      _delegate->OnAddPosition(position);
      _lastPosition = position;
    }
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
    _delegate->OnFinishShape(FinishShapeCondition::STOP);
    return nullptr;
  }
  return shared_from_this();
}

std::shared_ptr<IDrawingTouchAction> Painting::AddTouch(const engine::Vector2& screenPoint, int fingerId) {
  // Must come before the base call, whose new DrawingNavigation calls OnStartNavigate in its
  // constructor; the stroke is closed by then.
  _delegate->OnFinishShape(FinishShapeCondition::TRANSITION);
  return OneFingerAction::AddTouch(screenPoint, fingerId);
}

void Painting::Stop() { _delegate->OnFinishShape(FinishShapeCondition::STOP); }

std::shared_ptr<IDrawingTouchAction> Fill::Update() {
  const engine::Vector3 p = Touches::GetInputPosition(_fingerId);
  _screenPos = engine::Vector3(p.x, p.y, 0.0f);
  _seen = true;
  return shared_from_this();
}

void Fill::Stop() {
  if (_seen) _delegate->OnFloodFill(_screenPos);
}

std::shared_ptr<IDrawingTouchAction> EyeDropper::Update() {
  _delegate->OnPickColor(DrawingTouchActionUtil::CalcFingerWorldPosition(_fingerId, _delegate));
  return shared_from_this();
}

DrawingNavigation::DrawingNavigation(int fingerId0, int fingerId1, IDrawingTouchActionDelegate* aDelegate)
    : FingerId0(fingerId0), FingerId1(fingerId1), _delegate(aDelegate) {
  // Takes the starting distance and midpoint now, so that the first Update measures movement since
  // the second finger landed and not from zero.
  CalcDistanceCentroid(_prevDist, _prevCentroid);
  _delegate->OnStartNavigate();
}

void DrawingNavigation::CalcDistanceCentroid(float& dist, engine::Vector2& centroid) const {
  const engine::Vector3 a3 = Touches::GetInputPosition(FingerId0), b3 = Touches::GetInputPosition(FingerId1);
  const engine::Vector2 a(a3.x, a3.y), b(b3.x, b3.y);
  dist = glm::distance(a, b);
  centroid = glm::mix(a, b, 0.5f);
}

std::shared_ptr<IDrawingTouchAction> DrawingNavigation::Update() {
  float d;
  engine::Vector2 c;
  CalcDistanceCentroid(d, c);
  const engine::Vector2 pan = c - _prevCentroid;
  const float change = d - _prevDist;
  char line[96];
  std::snprintf(line, sizeof line, "(%.1f, %.1f) %.1f", pan.x, pan.y, change);
  engine::Log::Info(line);
  const float dpi = Skitmaster::ScreenUtils::ScreenDPI();
  // Scale is a factor for this frame, 1 meaning no zoom. At 320 dpi, fingers 160 pixels further
  // apart moved half an inch, which gives 1 + 0.5 x 0.4 = 1.2.
  _delegate->OnNavigateCanvas(pan, 1.0f + (change / dpi) * INCHES_TO_SCALE_FACTOR);
  _prevDist = d;
  _prevCentroid = c;
  return shared_from_this();
}

}  // namespace TouchActions
}  // namespace DrawSystem
