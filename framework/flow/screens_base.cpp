/*
 * Turns a request for a screen into a state change of the flow, and takes each controller through
 * its life cycle. A controller registers with the flow when it is enabled and unregisters when it
 * is disabled; RequestScreen has the flow wait for that unregistering before the next state is
 * entered. The flow is reached through the one static manager instance, so requests and
 * registrations work only after the manager's Awake. Start sets the flag that
 * PreScreenEnterCoroutine polls.
 */
#include "framework/flow/screens_base.h"

#include <utility>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "framework/async/async.h"

namespace Skitmaster {

// --- ScreensManagerBase ---------------------------------------------------

void ScreensManagerBase::Awake() {
  s_instance = this;
  _globalScene = engine::SceneManager::GetSceneByName(ScreenControllerBase::GLOBAL_SCENE_NAME);
  if (!_stateFlowManager) _stateFlowManager = GetComponent<Vorlo::StateFlow::StateFlowManager>();
}

void ScreensManagerBase::OnDestroy() {
  // A newer manager may have stored itself here in its own Awake, and its pointer must survive the
  // end of the older one.
  if (s_instance == this) s_instance = nullptr;
}

bool ScreensManagerBase::RequestScreen(const std::string& state, bool jumpToState, std::shared_ptr<IRequiredData> record,
                                       int sleepTimeout) {
  ScreensManagerBase* self = Instance();
  Vorlo::StateFlow::StateFlowManager* flow = self ? self->StateFlowManager() : nullptr;
  if (!flow) {
    engine::Log::Error("Screens: no screen flow to move to '" + state + "'");
    return false;
  }
  // The callback holds `record` by reference, which works because TriggerStateChange runs it
  // before returning; run any later, it would use a dead parameter.
  return flow->TriggerStateChange(state, jumpToState, true, [&record, sleepTimeout] {
    if (record) {
      if (RequiredDataManager* store = RequiredDataManager::Instance()) {
        store->Push(std::move(record));
      } else {
        engine::Log::Error("Screens: no hand-over store; the record is dropped");
      }
    }
    engine::Screen::SetSleepTimeout(sleepTimeout);
  });
}

engine::FrameTask ScreensManagerBase::PreScreenEnterCoroutine(ScreenControllerBase* controller) {
  // The first screen after the start screen ends start-up, whose frames
  // that draw nothing new were not held to the frame rate.
  if (controller && !controller->IsStartScreen()) engine::Application::SetPaceUndrawnFrames(true);
  // The reference reads as null once the controller is destroyed, which ends the wait; a null
  // controller does not wait at all.
  engine::Ref<ScreenControllerBase> screen(controller);
  WaitWhile started("PreScreenEnterCoroutine.WaitForStartCompleted",
                    [screen] { return screen && !screen->IsStartCompleted(); }, START_WAIT_REPORT_PERIOD);
  co_await std::move(started);
}

void ScreensManagerBase::PostScreenEnter(engine::Component* eventSystem, bool enableEventSystem) {
  if (enableEventSystem && eventSystem) eventSystem->SetEnabled(true);
}

void ScreensManagerBase::PreScreenExit(engine::Component* eventSystem) {
  if (eventSystem) eventSystem->SetEnabled(false);
  ScreenExiting().Invoke();
}

engine::Event<>& ScreensManagerBase::ScreenExiting() {
  static engine::Event<> event;
  return event;
}

// --- ScreenControllerBase -------------------------------------------------

void ScreenControllerBase::JumpToState(const std::string& state) {
  // Kept in a static string, so the name outlives the scene that the Single load replaces.
  ScreensManagerBase::SetJumpToState(state);
  engine::SceneManager::LoadSceneAsync(GLOBAL_SCENE_NAME, engine::LoadSceneMode::Single);
}

void ScreenControllerBase::Awake() {
  if (engine::Component* events = _eventSystem.Get()) events->SetEnabled(false);
  if (ScreensManagerBase::IsAppInitialized() || IsStartScreen()) {
    ScreenAwake();
    return;
  }
  // The screen's scene was opened on its own: start the app, then come back.
  JumpToState(ScreenStateName());
  sceneObject()->SetActive(false);
}

void ScreenControllerBase::OnEnable() {
  ScreensManagerBase* screens = ScreensManagerBase::Instance();
  if (auto* flow = screens ? screens->StateFlowManager() : nullptr) {
    flow->RegisterInterface<Vorlo::StateFlow::IStateFlowEnterExitStateHandler>(this);
  }
}

void ScreenControllerBase::OnDisable() {
  // True only while a manager exists, so this check also covers the dereference of Instance()
  // below.
  if (!ScreensManagerBase::IsAppInitialized()) return;
  if (auto* flow = ScreensManagerBase::Instance()->StateFlowManager()) {
    flow->UnregisterInterface<Vorlo::StateFlow::IStateFlowEnterExitStateHandler>(this);
  }
}

void ScreenControllerBase::Start() {
  try {
    ScreenStart();
  } catch (...) {
    // Without this a throwing ScreenStart would leave PreScreenEnterCoroutine waiting for as long
    // as the screen exists.
    _isStartCompleted = true;
    throw;
  }
  _isStartCompleted = true;
}

void ScreenControllerBase::HandleMissingRequiredData() {
  engine::Log::Error("ScreenController: " + ScreenStateName() + " found no hand-over record");
}

}  // namespace Skitmaster
