/*
 * Carries out a change of state as a chain of frame tasks. TriggerStateChange checks the request
 * and marks the flow as transitioning; StartStateChange then runs the old state's exit sequence,
 * waits for handlers to unregister if asked, and moves the animator. The animator answers through
 * OnStateEnter, where StateEntered makes the new state current and ends the transition before the
 * enter sequence starts. A new request can therefore be accepted while a state is still entering,
 * and OnStateExiting holds it back until that sequence has ended.
 */
#include "framework/flow/state_flow.h"

#include <algorithm>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "framework/objects/scope_guard.h"

namespace Vorlo::StateFlow {

using Vorlo::Core::ErrorHandlingUtils::ScopeGuard;

namespace {

// Marks a state's sequence as running for as long as the guard lives, so that
// the flag clears however the sequence ends (normally, by a throw, or when
// its task is dropped).
ScopeGuard MarkExecuting(bool& flag) {
  // The guard keeps a reference to the flag, so the state that owns the flag must outlive the
  // sequence.
  flag = true;
  return ScopeGuard([&flag] { flag = false; });
}

}  // namespace

// --- StateFlowState -------------------------------------------------------

engine::BehaviourFactory StateFlowState::Factory(std::string stateName, std::string backingSceneName) {
  // The names are captured by value, so the factory does not depend on the table it was built
  // from, and each call makes a separate behaviour.
  return [stateName = std::move(stateName), backingSceneName = std::move(backingSceneName)] {
    return std::make_shared<StateFlowState>(stateName, backingSceneName);
  };
}

void StateFlowState::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
  auto* manager = animator.sceneObject() ? animator.sceneObject()->GetComponent<StateFlowManager>() : nullptr;
  if (!manager) {
    engine::Log::Error("StateFlowState '" + _stateName + "': no StateFlowManager beside the animator");
    return;
  }
  _manager = manager;
  // Must come before the enter sequence, which reads PreviousState and CurrentState: going from
  // "Lobby" to "Shop", the handler is then told "Lobby" and "Shop".
  manager->StateEntered(this);
  manager->StartTask(EnterSequence());
}

engine::FrameTask StateFlowState::OnStateExiting() {
  // The state's enter sequence may still be running.
  Skitmaster::WaitWhile sequenceEnded("SFS." + _stateName + ".Exiting.WaitForSequence",
                                      [this] { return _currentlyExecutingSequence; },
                                      StateFlowManager::WAIT_REPORT_PERIOD);
  co_await std::move(sequenceEnded);
  co_await ExitSequence();
}

engine::FrameTask StateFlowState::EnterSequence() {
  // The guard lives in the coroutine's frame, so the flag stays set across every wait below.
  ScopeGuard executing = MarkExecuting(_currentlyExecutingSequence);
  // The scene comes first because the handler that EnterState waits for may live in it, as screen
  // controllers do.
  if (!_backingSceneName.empty()) {
    engine::FrameTask load = LoadScene(_backingSceneName);
    co_await std::move(load);
  }
  engine::FrameTask enter = EnterState(_manager.Get());
  co_await std::move(enter);
}

engine::FrameTask StateFlowState::ExitSequence() {
  ScopeGuard executing = MarkExecuting(_currentlyExecutingSequence);
  // The handler's exit work runs before the unload, which can destroy the handler together with
  // its scene.
  engine::FrameTask exit = ExitState(_manager.Get());
  co_await std::move(exit);
  if (!_backingSceneName.empty()) {
    engine::FrameTask unload = UnloadScene(_backingSceneName);
    co_await std::move(unload);
  }
}

engine::FrameTask StateFlowState::EnterState(StateFlowManager* manager) {
  if (!manager) co_return;
  engine::Ref<StateFlowManager> flow(manager);
  engine::FrameTask handlerThere =
      flow->WaitForRegisteredInterface<IStateFlowEnterExitStateHandler>("SFS." + _stateName + ".Enter.WaitForHandler");
  co_await std::move(handlerThere);
  auto* handler = flow->GetInterface<IStateFlowEnterExitStateHandler>();
  // Null for the flow's first state, which the handler sees as an empty name.
  const std::string previous = flow->PreviousState() ? flow->PreviousState()->StateName() : std::string();
  const std::string current = flow->CurrentState() ? flow->CurrentState()->StateName() : std::string();
  engine::FrameTask work = handler->OnStateFlowEnterState(previous, current);
  co_await std::move(work);
}

engine::FrameTask StateFlowState::ExitState(StateFlowManager* manager) {
  if (!manager) co_return;
  engine::Ref<StateFlowManager> flow(manager);
  engine::FrameTask handlerThere =
      flow->WaitForRegisteredInterface<IStateFlowEnterExitStateHandler>("SFS." + _stateName + ".Exit.WaitForHandler");
  co_await std::move(handlerThere);
  auto* handler = flow->GetInterface<IStateFlowEnterExitStateHandler>();
  // The state being left is still the current one here, since StateEntered runs only when the
  // animator reaches the target.
  const std::string current = flow->CurrentState() ? flow->CurrentState()->StateName() : std::string();
  engine::FrameTask work = handler->OnStateFlowExitState(current, flow->NextStateName());
  co_await std::move(work);
}

engine::FrameTask StateFlowState::LoadScene(std::string sceneName) {
  engine::Scene* loaded = engine::SceneManager::GetSceneByName(sceneName);
  // A scene that is already open is used as it is; loading it additively again would add a second
  // copy.
  if (loaded && loaded->isLoaded()) co_return;
  engine::AsyncOperation load = engine::SceneManager::LoadSceneAsync(sceneName, engine::LoadSceneMode::Additive);
  co_await load;
  if (load.failed()) engine::Log::Error("StateFlowState: the scene '" + sceneName + "' did not load: " + load.error());
  co_await engine::SceneManager::UnloadUnusedAssets();
}

engine::FrameTask StateFlowState::UnloadScene(std::string sceneName) {
  engine::Scene* scene = engine::SceneManager::GetSceneByName(sceneName);
  if (!scene || !scene->isLoaded()) co_return;
  co_await engine::EndOfFrame();
  // The scene may have gone while this frame ended.
  scene = engine::SceneManager::GetSceneByName(sceneName);
  if (scene && scene->isLoaded()) {
    engine::AsyncOperation unload = engine::SceneManager::UnloadSceneAsync(scene);
    // Looks the scene up by name on each poll instead of keeping the pointer, which may not
    // outlast the unload.
    Skitmaster::WaitWhile unloaded("SFS.UnloadScene." + sceneName,
                                   [sceneName] {
                                     engine::Scene* s = engine::SceneManager::GetSceneByName(sceneName);
                                     return s && s->isLoaded();
                                   },
                                   StateFlowManager::WAIT_REPORT_PERIOD);
    co_await std::move(unloaded);
  }
  co_await engine::SceneManager::UnloadUnusedAssets();
}

// --- StateFlowManager -----------------------------------------------------

void StateFlowManager::Awake() {
  if (!_animator) _animator = GetComponent<engine::Animator>();
}

IStateFlowStateEnum* StateFlowManager::StateEnumScript() const {
  // Null when no component is set or when the component does not implement the interface.
  return dynamic_cast<IStateFlowStateEnum*>(_stateEnumScript.Get());
}

std::string StateFlowManager::RefusalReason(const std::string& stateName, bool jumpToState) const {
  engine::Animator* animator = _animator.Get();
  if (!animator) return "the flow has no animator";
  if (jumpToState) {
    // For a jump it is enough that one layer has the state; no trigger is needed.
    for (int layer = 0; layer < animator->layerCount(); ++layer) {
      if (animator->HasState(layer, stateName)) return {};
    }
    return "the flow has no state '" + stateName + "'";
  }
  // Relies on the caller having checked _currentState. A request for the current state without a
  // jump also needs its trigger here, such as "ProceedFromShopToShop", although StartStateChange
  // then plays the state directly.
  const std::string trigger = GenerateStateChangeTriggerParam(_currentState->StateName(), stateName);
  if (!HasParam(*animator, trigger)) return "the flow has no trigger '" + trigger + "'";
  return {};
}

bool StateFlowManager::TriggerStateChange(const std::string& stateName, bool jumpToState,
                                          bool waitForInterfaceUnregisters, const AcceptedAction& onAccepted) {
  // _isTransitioning starts out true and is first cleared by StateEntered, so requests before the
  // first state are turned away. This refusal is silent, unlike the logged one below.
  if (_isTransitioning || !_currentState) return false;
  if (std::string why = RefusalReason(stateName, jumpToState); !why.empty()) {
    engine::Log::Error("StateFlowManager: the change from '" + _currentState->StateName() + "' to '" + stateName +
                       "' was refused: " + why);
    return false;
  }
  // Set before the callback runs, so a request made from inside `onAccepted` is refused. If the
  // callback or the task start throws, the flag is taken back and later requests can pass.
  _isTransitioning = true;
  try {
    if (onAccepted) onAccepted();
    StartTask(StartStateChange(_currentState, stateName, jumpToState, waitForInterfaceUnregisters));
  } catch (...) {
    _isTransitioning = false;
    throw;
  }
  return true;
}

engine::FrameTask StateFlowManager::StartStateChange(StateFlowState* currentState, std::string stateName,
                                                     bool jumpToState, bool waitForInterfaceUnregisters) {
  // Set before the exit sequence, because ExitState passes NextStateName to the handler.
  _nextStateName = stateName;
  _hasNextState = true;
  const std::string fromName = currentState->StateName();
  co_await currentState->OnStateExiting();
  // Each interface has a single entry, so an old handler still registered would satisfy the new
  // state's wait and be given its enter work. The wait follows the exit sequence because unloading
  // the scene may be what removes the handler.
  if (waitForInterfaceUnregisters) co_await WaitForAllInterfacesToUnregister();
  engine::Animator* animator = _animator.Get();
  if (!animator) {
    engine::Log::Error("StateFlowManager: the animator is gone; the change to '" + stateName + "' stops");
    co_return;
  }
  if (jumpToState || fromName == stateName) {
    // A jump, or a request to enter the current state again: the animator
    // takes no transition to its own state, so the state is played afresh.
    animator->Play(stateName, -1, 0.0f);
  } else {
    // From "Lobby" to "Shop" this sets "ProceedFromLobbyToShop", the same name that RefusalReason
    // looked for.
    animator->SetTrigger(GenerateStateChangeTriggerParam(fromName, stateName));
  }
}

void StateFlowManager::StateEntered(StateFlowState* state) {
  // Previous must be taken before current is overwritten. When a state is played afresh, both end
  // up pointing to the same state.
  _previousState = _currentState;
  _currentState = state;
  _nextStateName.clear();
  _hasNextState = false;
  _isTransitioning = false;
}

void StateFlowManager::RegisterNamed(std::string key, void* object, engine::Object* life) {
  Entry e;
  // The pointer loses its type here and GetInterface casts it back to T, so it must have been
  // stored as exactly that T*. Registering the same key again replaces the earlier object.
  e.object = object;
  e.life = life;
  e.tracked = life != nullptr;
  _interfaceHash[std::move(key)] = std::move(e);
}

void StateFlowManager::PruneDestroyed() {
  // An untracked entry has a null `life` from the start; the `tracked` test keeps it until it is
  // unregistered or replaced.
  std::erase_if(_interfaceHash, [](const auto& kv) { return kv.second.tracked && !kv.second.life; });
}

void* StateFlowManager::Lookup(const std::string& key) {
  // Pruning before each look-up makes a destroyed handler read as null instead of a stale pointer.
  PruneDestroyed();
  auto it = _interfaceHash.find(key);
  return it == _interfaceHash.end() ? nullptr : it->second.object;
}

bool StateFlowManager::HasRegisteredInterfaces() {
  PruneDestroyed();
  return !_interfaceHash.empty();
}

engine::FrameTask StateFlowManager::WaitForAllInterfacesToUnregister() {
  engine::Ref<StateFlowManager> self(this);
  // Waits for the whole registry to empty, not just for the enter/exit handler, and also ends when
  // the manager itself is gone.
  Skitmaster::WaitWhile unregistered("SFM.Change.WaitForUnregister",
                                     [self] { return self && self->HasRegisteredInterfaces(); }, WAIT_REPORT_PERIOD);
  co_await std::move(unregistered);
}

// --- StateFlowTable -------------------------------------------------------

engine::FlowGraph StateFlowTable::ToFlowGraph() const {
  engine::FlowGraph g;
  g.name = name;
  g.entryState = entryState;
  // An empty backing scene is passed on as it is, and the state then skips both loading and
  // unloading.
  for (const State& s : states) g.states.push_back({s.name, {StateFlowState::Factory(s.name, s.backingScene)}});
  g.transitions = transitions;
  return g;
}

bool StateFlowTable::HasTransition(std::string_view from, std::string_view to) const {
  // Direction counts: a pair {"Lobby", "Shop"} does not allow "Shop" to "Lobby".
  return std::any_of(transitions.begin(), transitions.end(),
                     [&](const auto& t) { return t.first == from && t.second == to; });
}

}  // namespace Vorlo::StateFlow
