#pragma once
// The gesture machine of the carousel library: a small state machine over a
// scrolled object T (rest, dragging, gliding, resetting) whose states return
// the state that follows, themselves to stay. T offers the operations of
// IScrollable.
#include <cmath>
#include <memory>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/time.h"
#include "engine/ui/event_system.h"
#include "framework/objects/transform_extensions.h"

namespace ScrollingMachine {

// Point and direction conversions between a transform's space and world space.
using TransformExtensions = Skitmaster::TransformExtensions;

enum class ScrollDragTypes { Invalid = -1, Relative = 0, Absolute = 1 };

// What the generic states move.
class IScrollable {
 public:
  virtual ~IScrollable() = default;
  virtual float Offset() const = 0;
  virtual void SetOffset(float offset) = 0;
  // The scroll distance between two screen points.
  virtual float CalcDelta(const engine::Vector2& oldPosition, const engine::Vector2& newPosition) = 0;
  // The offset that a screen point selects when the finger stands for the whole list.
  virtual float CalcAbsoluteOffset(const engine::Vector2& newPosition) = 0;
};

// The pointer's current screen position as the engine's input reports it
// (the event's position when the input no longer knows the pointer).
engine::Vector2 PointerScreenPosition(const engine::ui::PointerEventData& e);

class EasingFunctions : public engine::Component {
 public:
  // t² (3 − 2t).
  static float BezierEaseInEaseOut(float t);
};

template <typename T>
class IFactory;

template <typename T>
class IState : public std::enable_shared_from_this<IState<T>> {
 public:
  using Ptr = std::shared_ptr<IState<T>>;
  virtual ~IState() = default;
  virtual std::string_view Name() const = 0;
  virtual Ptr Tick(T& obj, IFactory<T>& factory) = 0;
  virtual Ptr OnPointerDown(T& obj, engine::ui::PointerEventData& e, IFactory<T>& factory, ScrollDragTypes type) = 0;
  virtual Ptr OnPointerUp(T& obj, engine::ui::PointerEventData& e, IFactory<T>& factory) = 0;
  virtual Ptr OnDrag(T& obj, engine::ui::PointerEventData& e, IFactory<T>& factory) = 0;

 protected:
  Ptr Self() { return this->shared_from_this(); }
};

template <typename T>
class IFactory {
 public:
  using Ptr = typename IState<T>::Ptr;
  virtual ~IFactory() = default;
  virtual Ptr MakeRestState() = 0;
  virtual Ptr MakeDraggingState(engine::Vector2 lastDrag, ScrollDragTypes type) = 0;
  virtual Ptr MakeGlidingState(float velocity) = 0;
  virtual Ptr MakeResettingState() = 0;
};

template <typename T>
class Machine {
 public:
  using Ptr = typename IState<T>::Ptr;
  struct StateChangeArgs {
    Ptr NewState;
    Ptr OldState;
  };
  // (sender, args)
  engine::Event<Machine&, const StateChangeArgs&> StateChange;

  Machine(std::shared_ptr<IFactory<T>> factory, Ptr firstState)
      : _state(std::move(firstState)), _factory(std::move(factory)) {}

  const Ptr& State() const { return _state; }
  IFactory<T>& Factory() const { return *_factory; }

  void SetState(Ptr state) {
    if (state == _state) return;
    Ptr old = std::move(_state);
    _state = std::move(state);
    StateChange.Invoke(*this, StateChangeArgs{_state, old});
  }

  void Tick(T& obj) {
    Ptr handler = _state;
    Follow(handler, handler->Tick(obj, *_factory));
  }
  void OnPointerDown(T& obj, engine::ui::PointerEventData& e, ScrollDragTypes type) {
    Ptr handler = _state;
    Follow(handler, handler->OnPointerDown(obj, e, *_factory, type));
  }
  void OnPointerUp(T& obj, engine::ui::PointerEventData& e) {
    Ptr handler = _state;
    Follow(handler, handler->OnPointerUp(obj, e, *_factory));
  }
  void OnDrag(T& obj, engine::ui::PointerEventData& e) {
    Ptr handler = _state;
    Follow(handler, handler->OnDrag(obj, e, *_factory));
  }

 private:
  // A state set while the handler ran (a listener that glides the carousel
  // from inside the step) wins over what the handler returns.
  void Follow(const Ptr& handler, Ptr next) {
    if (_state == handler) SetState(std::move(next));
  }
  Ptr _state;
  std::shared_ptr<IFactory<T>> _factory;
};

// --- The generic states --------------------------------------------------------------

template <typename T>
class RestState : public IState<T> {
 public:
  using Ptr = typename IState<T>::Ptr;
  std::string_view Name() const override { return "rest"; }
  Ptr Tick(T&, IFactory<T>&) override { return this->Self(); }
  Ptr OnPointerDown(T&, engine::ui::PointerEventData& e, IFactory<T>& factory, ScrollDragTypes type) override {
    return factory.MakeDraggingState(PointerScreenPosition(e), type);
  }
  Ptr OnPointerUp(T&, engine::ui::PointerEventData&, IFactory<T>&) override { return this->Self(); }
  Ptr OnDrag(T&, engine::ui::PointerEventData&, IFactory<T>&) override { return this->Self(); }
};

template <typename T>
class DraggingState : public IState<T> {
 public:
  using Ptr = typename IState<T>::Ptr;
  DraggingState(engine::Vector2 lastDrag, ScrollDragTypes type) : _lastDrag(lastDrag), _type(type) {}
  std::string_view Name() const override { return "dragging"; }
  Ptr Tick(T&, IFactory<T>&) override { return this->Self(); }
  Ptr OnPointerDown(T&, engine::ui::PointerEventData&, IFactory<T>&, ScrollDragTypes) override { return this->Self(); }
  Ptr OnPointerUp(T&, engine::ui::PointerEventData&, IFactory<T>& factory) override {
    return factory.MakeGlidingState(_velocity);
  }
  Ptr OnDrag(T& obj, engine::ui::PointerEventData& e, IFactory<T>& factory) override {
    const engine::Vector2 p = PointerScreenPosition(e);
    const float delta = obj.CalcDelta(_lastDrag, p);
    const float dt = engine::Time::deltaTime();
    // A frame of no length tells nothing of the speed: the last one stands.
    const bool timed = dt > 0.0f;
    const float rate = timed ? delta / dt : _velocity;
    switch (_type) {
      case ScrollDragTypes::Relative:
        obj.SetOffset(obj.Offset() + delta);
        _velocity = rate;
        break;
      case ScrollDragTypes::Absolute:
        obj.SetOffset(obj.CalcAbsoluteOffset(p));
        if (timed) _velocity = (rate + _velocity) / 2.0f;
        break;
      case ScrollDragTypes::Invalid:
        break;
    }
    _lastDrag = p;
    return this->Self();
  }
  float Velocity() const { return _velocity; }

 protected:
  engine::Vector2 _lastDrag;
  float _velocity = 0.0f;
  ScrollDragTypes _type;
};

template <typename T>
class GlidingState : public IState<T> {
 public:
  using Ptr = typename IState<T>::Ptr;
  // Slows down from `velocity` by `deceleration` (units per second squared)
  // to a stop.
  GlidingState(float velocity, float deceleration)
      : _velocity(velocity),
        _deceleration(velocity > 0.0f ? -std::fabs(deceleration) : std::fabs(deceleration)),
        _duration(std::fabs(velocity / deceleration)) {}
  std::string_view Name() const override { return "gliding"; }
  Ptr Tick(T& obj, IFactory<T>& factory) override {
    const float dt = engine::Time::deltaTime();
    obj.SetOffset(obj.Offset() + (_velocity + _deceleration * _time) * dt);
    _time += dt;
    if (_time >= _duration) return factory.MakeResettingState();
    return this->Self();
  }
  Ptr OnPointerDown(T&, engine::ui::PointerEventData& e, IFactory<T>& factory, ScrollDragTypes type) override {
    return factory.MakeDraggingState(PointerScreenPosition(e), type);
  }
  Ptr OnPointerUp(T&, engine::ui::PointerEventData&, IFactory<T>&) override { return this->Self(); }
  Ptr OnDrag(T&, engine::ui::PointerEventData&, IFactory<T>&) override { return this->Self(); }
  float Velocity() const { return _velocity; }
  float Duration() const { return _duration; }

 protected:
  float _velocity;
  float _deceleration;
  float _duration;
  float _time = 0.0f;
};

// Rests on its first frame and ignores input.
template <typename T>
class ResettingState : public IState<T> {
 public:
  using Ptr = typename IState<T>::Ptr;
  std::string_view Name() const override { return "reset"; }
  Ptr Tick(T&, IFactory<T>& factory) override { return factory.MakeRestState(); }
  Ptr OnPointerDown(T&, engine::ui::PointerEventData&, IFactory<T>&, ScrollDragTypes) override { return this->Self(); }
  Ptr OnPointerUp(T&, engine::ui::PointerEventData&, IFactory<T>&) override { return this->Self(); }
  Ptr OnDrag(T&, engine::ui::PointerEventData&, IFactory<T>&) override { return this->Self(); }
};

template <typename T>
class DefaultFactory : public IFactory<T> {
 public:
  using Ptr = typename IState<T>::Ptr;
  static constexpr float DECELERATION = 20000.0f;
  Ptr MakeRestState() override { return std::make_shared<RestState<T>>(); }
  Ptr MakeDraggingState(engine::Vector2 lastDrag, ScrollDragTypes type) override {
    return std::make_shared<DraggingState<T>>(lastDrag, type);
  }
  Ptr MakeGlidingState(float velocity) override { return std::make_shared<GlidingState<T>>(velocity, DECELERATION); }
  Ptr MakeResettingState() override { return std::make_shared<ResettingState<T>>(); }
};

}  // namespace ScrollingMachine
