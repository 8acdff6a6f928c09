#pragma once
// A state flow: named states, one at a time, each with an optional backing
// scene and an enter and an exit task that last as many frames as they need.
// The flow rides on an animator whose states carry a StateFlowState; its
// transitions fire on the triggers "ProceedFrom{A}To{B}".
//
//   StateFlowManager::TriggerStateChange("MainMenu", false, true)
//     -> the current state's exit sequence (handler exit task, unload scene)
//     -> optionally wait until no handler is registered
//     -> trigger (or play the state directly)
//     -> the new state's enter sequence (load scene, handler enter task)
//
// The work of a state is done by the object registered as its
// IStateFlowEnterExitStateHandler. Every wait of a change is a named
// WaitWhile, so a flow that hangs leaves a line in the log each period.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/animation/flow_graph.h"
#include "engine/animation/state_machine_behaviour.h"
#include "engine/core/component.h"
#include "engine/tasks/frame_task.h"

namespace Vorlo::StateFlow {

class StateFlowManager;

class IStateFlowEnterExitStateHandler {
 public:
  // The registry key of this interface.
  static constexpr std::string_view kInterfaceName = "IStateFlowEnterExitStateHandler";
  virtual ~IStateFlowEnterExitStateHandler() = default;
  // `previousState` is empty for the flow's first state.
  virtual engine::FrameTask OnStateFlowEnterState(std::string previousState, std::string currentState) = 0;
  virtual engine::FrameTask OnStateFlowExitState(std::string currentState, std::string nextState) = 0;
};

class IStateFlowStateEnum {
 public:
  virtual ~IStateFlowStateEnum() = default;
  virtual int ParseEnum(const std::string& stateName) const = 0;
  virtual bool IsDefined(const std::string& stateName) const = 0;
};

// The behaviour on one state of a flow's animator.
class StateFlowState : public engine::StateMachineBehaviour {
 public:
  StateFlowState(std::string stateName, std::string backingSceneName)
      : _stateName(std::move(stateName)), _backingSceneName(std::move(backingSceneName)) {}

  // A factory for the state's behaviour, for a FlowGraph table.
  static engine::BehaviourFactory Factory(std::string stateName, std::string backingSceneName = {});

  const std::string& StateName() const { return _stateName; }
  void SetStateName(std::string name) { _stateName = std::move(name); }
  const std::string& BackingSceneName() const { return _backingSceneName; }
  bool IsExecutingSequence() const { return _currentlyExecutingSequence; }

  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layer) override;

  // Waits until this state's enter (or exit) sequence has ended, then runs
  // the exit sequence. Started by the manager as part of a change.
  engine::FrameTask OnStateExiting();
  engine::FrameTask EnterSequence();
  engine::FrameTask ExitSequence();
  engine::FrameTask EnterState(StateFlowManager* manager);
  engine::FrameTask ExitState(StateFlowManager* manager);
  static engine::FrameTask LoadScene(std::string sceneName);
  static engine::FrameTask UnloadScene(std::string sceneName);

 private:
  std::string _stateName;
  std::string _backingSceneName;
  engine::Ref<StateFlowManager> _manager;
  bool _currentlyExecutingSequence = false;
};

class StateFlowManager : public engine::Component {
 public:
  // How long a wait of a change may run before it logs its timeout line
  // (and goes on waiting).
  static constexpr float WAIT_REPORT_PERIOD = 10.0f;

  // Runs once a request has been accepted, before any exit work begins.
  using AcceptedAction = std::function<void()>;

  StateFlowManager() = default;

  engine::Animator* Animator() const { return _animator.Get(); }
  void SetAnimator(engine::Animator* animator) { _animator = animator; }
  IStateFlowStateEnum* StateEnumScript() const;
  void SetStateEnumScript(engine::Component* stateEnum) { _stateEnumScript = stateEnum; }

  // Empty while no change runs (and once the target has been entered).
  const std::string& NextStateName() const { return _nextStateName; }
  bool HasNextState() const { return _hasNextState; }
  StateFlowState* CurrentState() const { return _currentState; }
  StateFlowState* PreviousState() const { return _previousState; }
  bool IsTransitioning() const { return _isTransitioning; }

  // Asks for a change to `stateName`. Refused (false, and nothing changes)
  // while a change runs, before the first state was entered, and when the
  // animator cannot make the move: no trigger "ProceedFrom{current}To{target}"
  // or, with jumpToState, no such state (logged as an error). On acceptance
  // `onAccepted` runs first, then the change starts; true is returned.
  bool TriggerStateChange(const std::string& stateName, bool jumpToState, bool waitForInterfaceUnregisters,
                          const AcceptedAction& onAccepted = {});

  static std::string GenerateStateChangeTriggerParam(std::string_view currentStateName,
                                                     std::string_view newStateName) {
    return engine::FlowGraph::TriggerName(currentStateName, newStateName);
  }

  // The registry of handler objects, one per interface (keyed by the
  // interface's kInterfaceName). An object that has been destroyed counts as
  // unregistered.
  template <typename T>
  void RegisterInterface(T* interfaceObject) {
    RegisterNamed(std::string(T::kInterfaceName), interfaceObject, AsObject(interfaceObject));
  }
  // Removes the entry, whichever object asks.
  template <typename T>
  void UnregisterInterface(T* /*interfaceObject*/ = nullptr) {
    _interfaceHash.erase(std::string(T::kInterfaceName));
  }
  template <typename T>
  T* GetInterface() {
    return static_cast<T*>(Lookup(std::string(T::kInterfaceName)));
  }
  template <typename T>
  engine::FrameTask WaitForRegisteredInterface(std::string waitName);
  engine::FrameTask WaitForAllInterfacesToUnregister();
  bool HasRegisteredInterfaces();

  engine::FrameTask StartStateChange(StateFlowState* currentState, std::string stateName, bool jumpToState,
                                     bool waitForInterfaceUnregisters);
  void StateEntered(StateFlowState* state);
  void StateExited(StateFlowState* /*state*/) {}

  static bool HasParam(const engine::Animator& animator, std::string_view paramName) {
    return animator.HasParameter(paramName);
  }

 protected:
  void Awake() override;

 private:
  struct Entry {
    void* object = nullptr;
    engine::Ref<engine::Object> life;
    bool tracked = false;  // `life` tells whether the object still exists
  };
  template <typename T>
  static engine::Object* AsObject(T* p) {
    if constexpr (std::is_polymorphic_v<T>) {
      return dynamic_cast<engine::Object*>(p);
    } else {
      return nullptr;
    }
  }
  void RegisterNamed(std::string key, void* object, engine::Object* life);
  void* Lookup(const std::string& key);
  void PruneDestroyed();
  // Why the animator cannot make the move, or empty when it can.
  std::string RefusalReason(const std::string& stateName, bool jumpToState) const;

  engine::Ref<engine::Component> _stateEnumScript;
  engine::Ref<engine::Animator> _animator;
  std::string _nextStateName;
  bool _hasNextState = false;
  StateFlowState* _currentState = nullptr;
  StateFlowState* _previousState = nullptr;
  std::map<std::string, Entry, std::less<>> _interfaceHash;
  bool _isTransitioning = true;
};

// Builds the animator graph of a flow from its table: one state per entry
// (with its StateFlowState), the entry state, and one trigger and
// transition per requested pair.
struct StateFlowTable {
  struct State {
    std::string name;
    std::string backingScene;  // empty: none
  };
  std::string name;
  std::string entryState;
  std::vector<State> states;
  std::vector<std::pair<std::string, std::string>> transitions;

  engine::FlowGraph ToFlowGraph() const;
  bool HasTransition(std::string_view from, std::string_view to) const;
};

}  // namespace Vorlo::StateFlow

#include "framework/async/async.h"

namespace Vorlo::StateFlow {

template <typename T>
engine::FrameTask StateFlowManager::WaitForRegisteredInterface(std::string waitName) {
  // The first look-up comes one frame after the wait begins.
  co_await engine::NextFrame();
  engine::Ref<StateFlowManager> self(this);
  Skitmaster::WaitWhile registered(std::move(waitName), [self] { return self && self->GetInterface<T>() == nullptr; },
                                   WAIT_REPORT_PERIOD);
  co_await std::move(registered);
}

}  // namespace Vorlo::StateFlow
