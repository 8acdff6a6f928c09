/*
 * Both state callbacks pass their message to Dispatch, which looks up the dispatcher on every
 * change instead of keeping a pointer.
 */
#include "framework/anim/animator_event_dispatch.h"

#include "engine/animation/animator.h"

namespace Skitmaster {

void StateMachineBehaviourEventDispatch::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
  Dispatch(animator, _onEnterEventMessage);
}

void StateMachineBehaviourEventDispatch::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
  Dispatch(animator, _onExitEventMessage);
}

void StateMachineBehaviourEventDispatch::Dispatch(engine::Animator& animator, const std::string& message) {
  // An empty message switches that event off; an animator without a dispatcher is passed over
  // silently.
  if (message.empty()) return;
  if (auto* dispatcher = animator.GetComponent<AnimatorEventDispatcher>()) dispatcher->OnStateChangeEvent.Invoke(message);
}

}  // namespace Skitmaster
