#pragma once
// The canvas's gestures: a stroke (pen or eraser), a flood fill on release,
// a continuous eye-dropper pick and a two-finger pan and zoom. Each is a
// small touch action; the manager makes them from the canvas's current tool
// and runs them through the touch-action scheduler. They reach the canvas
// only through its delegate.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "stage/fingers/my_touch.h"
#include "stage/fingers/touch_action.h"

namespace DrawSystem {

enum class FinishShapeCondition : int { STOP = 0, TRANSITION = 1 };

class IDrawingTouchActionDelegate {
 public:
  virtual ~IDrawingTouchActionDelegate() = default;
  virtual float LineDist() const = 0;
  virtual engine::Vector3 ScreenToWorldPoint(const engine::Vector2& screenPosition) = 0;
  virtual void OnAddPosition(const engine::Vector3& pos) = 0;
  virtual void OnFinishShape(FinishShapeCondition condition) = 0;
  virtual void OnNavigateCanvas(const engine::Vector2& pan, float scale) = 0;
  virtual void OnStartNavigate() = 0;
  virtual void OnFloodFill(const engine::Vector3& screenPos) = 0;
  virtual void OnPickColor(const engine::Vector3& pos) = 0;
};

class IDrawingTouchAction : public ITouchAction, public std::enable_shared_from_this<IDrawingTouchAction> {
 public:
  // The action to keep for the next frame (itself), or null to end it.
  virtual std::shared_ptr<IDrawingTouchAction> Update() = 0;
  // A new finger landed: the successor that replaces this action, or null.
  virtual std::shared_ptr<IDrawingTouchAction> AddTouch(const engine::Vector2& screenPoint, int fingerId) = 0;
  ::DrawSystem::Priority Priority() const override { return ::DrawSystem::Priority::MEDIUM; }
  bool IsInvalidatedBy(const ITouchAction&) const override { return false; }
};

using DrawingTouchActions = std::vector<std::shared_ptr<IDrawingTouchAction>>;

class DrawingTouchActionManager {
 public:
  enum class Tool : std::int32_t { PAINT = 0, FILL = 1, EYEDROPPER = 2, ERASER = 3 };
  using MyTouch = Skitmaster::MyTouch;

  // One scheduler frame: new fingers go to the running action's AddTouch,
  // or start the current tool's action when none runs.
  static void Update(Tool currentTool, DrawingTouchActions& touchActions, IDrawingTouchActionDelegate* aDelegate,
                     const std::vector<MyTouch>& touchUps, const std::vector<MyTouch>& touchDowns);
  static std::shared_ptr<IDrawingTouchAction> Transform(const std::shared_ptr<IDrawingTouchAction>& action,
                                                        const MyTouch& touch);
};

class DrawingTouchActionUtil {
 public:
  static engine::Vector3 CalcFingerWorldPosition(int fingerId, IDrawingTouchActionDelegate* del);
};

namespace TouchActions {

// A gesture of one finger; a second finger turns it into a navigation.
class OneFingerAction : public IDrawingTouchAction {
 public:
  OneFingerAction(int fingerId, IDrawingTouchActionDelegate* aDelegate) : _fingerId(fingerId), _delegate(aDelegate) {}
  std::shared_ptr<IDrawingTouchAction> AddTouch(const engine::Vector2& screenPoint, int fingerId) override;
  bool DoesIncorporateFinger(int fingerId) const override { return fingerId == _fingerId; }

 protected:
  int _fingerId;
  IDrawingTouchActionDelegate* _delegate;
};

class Painting : public OneFingerAction {
 public:
  using OneFingerAction::OneFingerAction;
  std::shared_ptr<IDrawingTouchAction> Update() override;
  // Ends the stroke (TRANSITION) before the navigation takes over.
  std::shared_ptr<IDrawingTouchAction> AddTouch(const engine::Vector2& screenPoint, int fingerId) override;
  void Stop() override;

 private:
  engine::Vector3 _lastPosition{0.0f};
};

class Fill : public OneFingerAction {
 public:
  using OneFingerAction::OneFingerAction;
  std::shared_ptr<IDrawingTouchAction> Update() override;
  // Fills at the last position Update saw; a fill replaced before its first
  // Update has seen no position and fills nothing.
  void Stop() override;

 private:
  engine::Vector3 _screenPos{0.0f};
  bool _seen = false;
};

class EyeDropper : public OneFingerAction {
 public:
  using OneFingerAction::OneFingerAction;
  std::shared_ptr<IDrawingTouchAction> Update() override;
  void Stop() override {}
};

class DrawingNavigation : public IDrawingTouchAction {
 public:
  static constexpr float INCHES_TO_SCALE_FACTOR = 0.4f;
  DrawingNavigation(int fingerId0, int fingerId1, IDrawingTouchActionDelegate* aDelegate);
  std::shared_ptr<IDrawingTouchAction> Update() override;
  std::shared_ptr<IDrawingTouchAction> AddTouch(const engine::Vector2&, int) override { return nullptr; }
  bool DoesIncorporateFinger(int fingerId) const override { return fingerId == FingerId0 || fingerId == FingerId1; }
  void Stop() override {}

  int FingerId0, FingerId1;

 private:
  void CalcDistanceCentroid(float& dist, engine::Vector2& centroid) const;
  IDrawingTouchActionDelegate* _delegate;
  engine::Vector2 _prevCentroid{0.0f};
  float _prevDist = 0.0f;
};

}  // namespace TouchActions
}  // namespace DrawSystem
