#pragma once
// Turns the entering and leaving of animator states into text events: a
// state behaviour names the messages, and the dispatcher on the animator's
// object raises them to its listeners.
#include <string>

#include "engine/animation/state_machine_behaviour.h"
#include "engine/core/component.h"
#include "engine/core/event.h"

namespace Skitmaster {

class AnimatorEventDispatcher : public engine::Component {
 public:
  using AnimationStateChangeEvent = engine::Event<const std::string&>;
  AnimationStateChangeEvent OnStateChangeEvent;

  AnimatorEventDispatcher() = default;
  AnimatorEventDispatcher(const AnimatorEventDispatcher&) : Component() {}
};

class StateMachineBehaviourEventDispatch : public engine::StateMachineBehaviour {
 public:
  StateMachineBehaviourEventDispatch(std::string onEnter, std::string onExit)
      : _onEnterEventMessage(std::move(onEnter)), _onExitEventMessage(std::move(onExit)) {}

  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo, int layerIndex) override;
  void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo, int layerIndex) override;

 private:
  void Dispatch(engine::Animator& animator, const std::string& message);
  std::string _onEnterEventMessage;
  std::string _onExitEventMessage;
};

}  // namespace Skitmaster
