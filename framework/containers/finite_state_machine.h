/*
 * Builds states and runs events against them. DefineState puts a StateInfo in the map and returns
 * a builder that shares it, so the builder's calls change the machine directly. SetState makes one
 * of those definitions current, and TriggerEvent looks up its transition there and ends in
 * SetState. Actions run synchronously and may call back into the machine, so the code holds its
 * own references to a definition while running it.
 */
#pragma once
// FiniteStateMachine: an event-driven state machine with a fluent builder.
//
//   fsm.DefineState(S::Idle).OnEnter(show).OnEvent(E::Tap).Goto(S::Busy).If(ready).Do(start);
//   fsm.Start(S::Idle);
//   fsm.TriggerEvent(E::Tap);  // runs start, leaves Idle, enters Busy
//
// An event without a transition from the current state, or whose condition
// fails, changes nothing. Entering an undefined state is logged; events are
// then ignored until the state is set again.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "framework/containers/log_text.h"

namespace Skitmaster {

template <typename TState, typename TEvent>
class FiniteStateMachine {
 public:
  struct Transition {
    TState newState{};
    std::function<bool()> condition;
    std::function<void()> action;
  };
  struct StateInfo {
    std::function<void()> onEnter;
    std::function<void()> onExit;
    std::map<TEvent, Transition> transitions;
  };

  // A builder kept past a second DefineState of the same state still writes to the replaced
  // definition, not to the new one.
  class StateDefinition {
   public:
    StateDefinition& OnEnter(std::function<void()> action) {
      _stateInfo->onEnter = std::move(action);
      _currentTransition = nullptr;
      return *this;
    }
    StateDefinition& OnExit(std::function<void()> action) {
      _stateInfo->onExit = std::move(action);
      _currentTransition = nullptr;
      return *this;
    }
    StateDefinition& OnEvent(TEvent event) {
      Transition& t = _stateInfo->transitions[event];
      // Starts clean, so naming an event twice keeps nothing of the first transition; without a
      // Goto the target is the state itself.
      t = Transition{_state, nullptr, nullptr};
      // The pointer stays valid as more events are added, because std::map does not move its
      // nodes.
      _currentTransition = &t;
      return *this;
    }
    StateDefinition& Goto(TState state) {
      Open().newState = state;
      return *this;
    }
    StateDefinition& If(std::function<bool()> condition) {
      Open().condition = std::move(condition);
      return *this;
    }
    StateDefinition& Do(std::function<void()> action) {
      Open().action = std::move(action);
      return *this;
    }

   private:
    friend class FiniteStateMachine;
    StateDefinition(TState state, std::shared_ptr<StateInfo> info) : _state(state), _stateInfo(std::move(info)) {}
    Transition& Open() {
      // Reached by Goto, If and Do before the first OnEvent, or after OnEnter or OnExit closed the
      // transition.
      if (!_currentTransition) throw engine::InvalidOperationException("no open transition: call OnEvent first");
      return *_currentTransition;
    }
    TState _state;
    std::shared_ptr<StateInfo> _stateInfo;
    Transition* _currentTransition = nullptr;
  };

  FiniteStateMachine() : _stateInfo(NoStateInfo()) {}

  // Registers `state` afresh (replacing an earlier definition).
  StateDefinition DefineState(TState state) {
    auto info = std::make_shared<StateInfo>();
    _stateInfoMap[state] = info;
    return StateDefinition(state, info);
  }

  const TState& State() const {
    if (!_state) throw engine::InvalidOperationException("the state machine has not entered a state yet");
    return *_state;
  }
  void SetState(TState value) {
    // Setting the current state again runs no actions; the flag guards the read of _state, which
    // is empty before the first entry.
    if (_stateInitialized && *_state == value) return;
    _stateInitialized = true;
    auto old = _stateInfo;  // kept alive while its exit action runs
    if (old->onExit) old->onExit();
    _state = value;
    auto it = _stateInfoMap.find(value);
    if (it == _stateInfoMap.end()) {
      engine::Log::Error("Entered undefined state " + detail::TextOf(value));
      // The shared empty definition has no transitions, so TriggerEvent returns early while
      // State() still gives the undefined value.
      _stateInfo = NoStateInfo();
    } else {
      _stateInfo = it->second;
    }
    // This copy keeps the definition alive when its enter action changes state again or redefines
    // this one.
    auto current = _stateInfo;
    if (current->onEnter) current->onEnter();
  }
  void Start(TState initialState) { SetState(initialState); }

  void TriggerEvent(TEvent evnt) {
    auto info = _stateInfo;
    auto it = info->transitions.find(evnt);
    if (it == info->transitions.end()) return;
    const Transition t = it->second;  // a copy: actions may redefine states
    if (t.condition && !t.condition()) return;
    if (t.action) t.action();
    SetState(t.newState);
  }

  bool Validate(const std::vector<TState>&, const std::vector<TState>&) const { return true; }

 private:
  static std::shared_ptr<StateInfo> NoStateInfo() {
    static const auto none = std::make_shared<StateInfo>();
    return none;
  }
  std::map<TState, std::shared_ptr<StateInfo>> _stateInfoMap;
  std::optional<TState> _state;
  bool _stateInitialized = false;
  std::shared_ptr<StateInfo> _stateInfo;
};

}  // namespace Skitmaster
