/*
 * Drives the stage through a state machine that loads it, shows it, hides it and unloads it.
 * Requests such as SetAndFadeInCoroutine only record a wish (setting, looks, visible or hidden)
 * and wait. Update compares that wish with the current state once a frame and triggers at most one
 * move. The state flow manager then calls OnStateFlowEnterState, which runs the work of the new
 * state and writes _currentState last, so Update stays idle until the work is done. The state
 * names, the flow table and the animator's graph all come from the one list of states below.
 */
#include "stage/canvas/skit_canvas_scene_controller.h"

#include <array>
#include <vector>

#include "data/db/background_methods.h"
#include "engine/animation/animator.h"
#include "engine/assets/resources.h"
#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "framework/async/async.h"
#include "framework/objects/scene_object_extensions.h"
#include "stage/canvas/skit_canvas.h"
#include "stage/loading/stage_components.h"
#include "stage/settings/background.h"
#include "stage/settings/sync_scripts.h"

namespace Skitmaster {

using EStates = SkitCanvasStateEnum::EStates;

namespace {

// Transitioning is left out on purpose: it marks a change in progress and is not a node of the
// flow. The functions of SkitCanvasStateEnum treat it separately, and MakeTable turns each entry
// here into a state.
constexpr std::array<std::pair<EStates, std::string_view>, 7> kStateNames = {{
    {EStates::Unloading, "Unloading"},
    {EStates::Unloaded, "Unloaded"},
    {EStates::Loading, "Loading"},
    {EStates::ApplyShowVisualTarget, "ApplyShowVisualTarget"},
    {EStates::Shown, "Shown"},
    {EStates::ApplyHideVisualTarget, "ApplyHideVisualTarget"},
    {EStates::Hidden, "Hidden"},
}};

// Below every screen's canvas: the stage is the backdrop of the screens.
constexpr int kDisplaySortingOrder = -100;

Vorlo::StateFlow::StateFlowTable MakeTable() {
  Vorlo::StateFlow::StateFlowTable table;
  table.name = "SkitCanvasStates";
  table.entryState = "Unloaded";
  // Unloaded first: the entry state leads the list.
  table.states.push_back({"Unloaded", {}});
  for (const auto& [state, name] : kStateNames) {
    // Unloaded was already added above, and a second entry would duplicate the state.
    if (state != EStates::Unloaded) table.states.push_back({std::string(name), {}});
  }
  // Update's switch triggers just these pairs. A new Trigger call there needs its pair here as
  // well.
  const std::pair<EStates, EStates> moves[] = {
      {EStates::Unloading, EStates::Unloaded},
      {EStates::Unloaded, EStates::Loading},
      {EStates::Unloaded, EStates::ApplyHideVisualTarget},
      {EStates::Loading, EStates::ApplyShowVisualTarget},
      // A setting that cannot be loaded takes the stage down again.
      {EStates::Loading, EStates::Unloading},
      {EStates::ApplyShowVisualTarget, EStates::Shown},
      {EStates::Shown, EStates::ApplyHideVisualTarget},
      {EStates::Shown, EStates::ApplyShowVisualTarget},
      {EStates::ApplyHideVisualTarget, EStates::Hidden},
      {EStates::ApplyHideVisualTarget, EStates::Unloaded},
      {EStates::Hidden, EStates::Unloading},
      {EStates::Hidden, EStates::ApplyHideVisualTarget},
      {EStates::Hidden, EStates::ApplyShowVisualTarget},
  };
  for (const auto& [from, to] : moves) {
    table.transitions.emplace_back(std::string(SkitCanvasStateEnum::Name(from)),
                                   std::string(SkitCanvasStateEnum::Name(to)));
  }
  return table;
}

// Starts every task at once on `owner`, then waits for each in turn.
engine::FrameTask RunAllThenWait(engine::Component* owner, std::vector<engine::FrameTask> tasks) {
  // The tasks overlap, so the wait lasts about as long as the longest one: tasks of 1 and 3
  // seconds end after about 3, not 4. An empty list ends without waiting. The order of the handles
  // does not matter, since one that has already ended passes at once.
  std::vector<engine::TaskHandle> handles;
  for (auto& task : tasks) handles.push_back(owner->StartTask(std::move(task)));
  for (const auto& handle : handles) {
    auto ended = engine::Until([handle] { return !handle.IsRunning(); });
    co_await std::move(ended);
  }
}

}  // namespace

// --- States ------------------------------------------------------------------------

EStates SkitCanvasStateEnum::ParseStateEnum(std::string_view name) {
  // The match is exact and case-sensitive. An unknown name throws, so a caller with an unsure name
  // asks IsStateDefined first, which accepts the same names.
  for (const auto& [state, n] : kStateNames) {
    if (n == name) return state;
  }
  if (name == "Transitioning") return EStates::Transitioning;
  throw engine::ArgumentException("'" + std::string(name) + "' is not a SkitCanvasStateEnum.EStates value");
}

bool SkitCanvasStateEnum::IsStateDefined(std::string_view name) {
  if (name == "Transitioning") return true;
  for (const auto& entry : kStateNames) {
    if (entry.second == name) return true;
  }
  return false;
}

std::string_view SkitCanvasStateEnum::Name(EStates state) {
  for (const auto& [s, n] : kStateNames) {
    if (s == state) return n;
  }
  // Any value that is not in kStateNames ends up here, so a state added to the enum but not to the
  // list would be reported as Transitioning.
  return "Transitioning";
}

const Vorlo::StateFlow::StateFlowTable& SkitCanvasStateEnum::Table() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const Vorlo::StateFlow::StateFlowTable table = MakeTable();
  return table;
}

// --- TargetBackground ------------------------------------------------------------------

void SkitCanvasSceneController::TargetBackground::OnLoaded(Skitmaster::SkitCanvas* skitCanvas) {
  // Set before the callback runs, so that SetAndFadeInCoroutine does not call it a second time
  // after its wait.
  CallbackCalled = true;
  if (LoadedCallback) LoadedCallback(skitCanvas);
}

// --- Building ----------------------------------------------------------------------------

SkitCanvasSceneController* SkitCanvasSceneController::Create(engine::SceneObject* parent, const engine::Color& fogColor,
                                                             const Cartoons::ApplicationData* content,
                                                             IDrawnCharacterBuilder* drawnCharacters) {
  using engine::SceneObject;
  // Anchors from 0 to 1 with a size delta of 0 stretch the object over its whole parent, whatever
  // the parent's size.
  auto full = [](SceneObject* o) {
    auto* rt = o->AddComponent<engine::ui::RectTransform>();
    rt->SetAnchors(engine::Vector2(0.0f), engine::Vector2(1.0f));
    rt->SetSizeDelta(engine::Vector2(0.0f));
    return rt;
  };
  SceneObject* canvasObject = parent ? SceneObject::Create("SkitCanvasUI", parent) : SceneObject::Create("SkitCanvasUI");
  full(canvasObject);
  canvasObject->AddComponent<engine::ui::Canvas>()->SetSortingOrder(kDisplaySortingOrder);
  SceneObject* quadObject = SceneObject::Create("StageDisplay", canvasObject);
  full(quadObject);
  auto* quad = quadObject->AddComponent<engine::ui::RawImage>();
  // The picture covers the whole canvas, so as a raycast target it would catch the touches meant
  // for what lies behind it.
  quad->SetRaycastTarget(false);
  // Starts disabled, so nothing is drawn before there is a stage picture to show.
  quad->SetEnabled(false);
  auto* ui = canvasObject->AddComponent<SkitCanvasUI>();
  ui->SetBackgroundQuad(quad);
  ui->AddStandardMaterials();
  ui->SetStudioFogColor(fogColor);

  SceneObject* flowObject =
      parent ? SceneObject::Create("SkitCanvasSceneController", parent) : SceneObject::Create("SkitCanvasSceneController");
  // The order matters: the manager is handed the state enum, and the controller is handed the
  // manager and the display in its constructor, so each must exist before the next. The animator's
  // graph is built from the same table that supplies the names Trigger sends.
  auto* stateEnum = flowObject->AddComponent<SkitCanvasStateEnum>();
  flowObject->AddComponent<engine::Animator>(SkitCanvasStateEnum::Table().ToFlowGraph().Build());
  auto* flow = flowObject->AddComponent<Vorlo::StateFlow::StateFlowManager>();
  flow->SetStateEnumScript(stateEnum);
  return flowObject->AddComponent<SkitCanvasSceneController>(ui, flow, content, drawnCharacters);
}

// --- Lifecycle ---------------------------------------------------------------------------

void SkitCanvasSceneController::Awake() {
  s_instance = this;
  // The scene has to be registered before LoadingCoroutine asks for it by name.
  SkitCanvas::RegisterScene();
  RegisterStageComponents();
}

void SkitCanvasSceneController::OnEnable() {
  // Without this registration OnStateFlowEnterState is not called, and a triggered change would
  // leave _currentState at Transitioning.
  if (_stateFlowManager) _stateFlowManager->RegisterInterface<Vorlo::StateFlow::IStateFlowEnterExitStateHandler>(this);
}

void SkitCanvasSceneController::OnDisable() {
  if (_stateFlowManager) _stateFlowManager->UnregisterInterface<Vorlo::StateFlow::IStateFlowEnterExitStateHandler>(this);
  // Dropping the wish makes ShouldUnload true, so a controller that is enabled again takes down a
  // stage that is still up.
  _targetBackground = nullptr;
}

void SkitCanvasSceneController::OnDestroy() {
  // A newer controller may have taken over the instance in its own Awake; it must not be cleared
  // by the older one's end.
  if (s_instance == this) s_instance = nullptr;
}

// --- Queries -------------------------------------------------------------------------------

engine::Scene* SkitCanvasSceneController::StageScene() const {
  // A negative index stands for no stage scene; LoadingCoroutine stores the real one after a load.
  if (_skitCanvasSceneIndex < 0) return nullptr;
  return engine::SceneManager::GetSceneByBuildIndex(_skitCanvasSceneIndex);
}

Background* SkitCanvasSceneController::Background() const { return _skitCanvas ? _skitCanvas->Background() : nullptr; }

bool SkitCanvasSceneController::IsSkitCanvasLoaded() const {
  engine::Scene* scene = StageScene();
  return scene && scene->isLoaded() && _skitCanvas;
}

bool SkitCanvasSceneController::ShouldUnload() const {
  // True when no setting is wanted, when there is no stage, or when the stage holds another
  // setting. A change of setting therefore goes the whole way round: with A shown and B requested,
  // the states are ApplyHideVisualTarget, Hidden, Unloading, Unloaded and then Loading for B.
  return !_targetBackground || !_skitCanvas || !_skitCanvas->IsBgLoaded(_targetBackground->Background);
}

bool SkitCanvasSceneController::DoesMatchVisualTarget(const std::optional<SkitCanvasVisualTarget>& look) const {
  // The current look is recorded only after a fade has ended, so during a fade this still compares
  // with the look before it.
  return SameLook(_currentVisualTarget, look);
}

std::optional<Cartoons::Background> SkitCanvasSceneController::GetDefaultBackground() const {
  auto* setting = Background();
  return Cartoons::BackgroundMethods::DefaultBackground(setting ? std::optional<std::string>(setting->BundleName())
                                                                : std::nullopt);
}

// --- Requests ------------------------------------------------------------------------------

engine::FrameTask SkitCanvasSceneController::SetAndFadeInCoroutine(Cartoons::Background bg, SkitCanvasVisualTarget show,
                                                                   LoadedCallback onLoaded, SkitCanvasVisualTarget hide) {
  // The controller can be destroyed while a task waits. The tasks hold it through a Ref and test
  // it after a wait before touching members.
  engine::Ref<SkitCanvasSceneController> self(this);
  _activeVisualTargetType = ActiveVisualTargetType::Visible;
  _showVisualTarget = show;
  _hideVisualTarget = hide;
  // The show look of that moment places the camera before the callback.
  auto target = std::make_shared<TargetBackground>(std::move(bg), [self, onLoaded](Skitmaster::SkitCanvas* stage) {
    if (self && stage && self->_showVisualTarget) self->_showVisualTarget->Apply(*stage);
    if (onLoaded) onLoaded(stage);
  });
  // Replaces the wish of any earlier request. The earlier request's wait sees that it is no longer
  // wanted and stops insisting on its own setting.
  _targetBackground = target;
  WaitWhile wait(
      "SCSC.SetAndFadeInCoroutine.WaitForSetAndFadeIn",
      [self, target] {
        // A failed load never brings this setting to Shown, so the flag from FailLoad has to end
        // the wait.
        if (!self || target->Failed) return false;
        // While this request is the wish, the shown stage must hold its setting
        // too: a stage that still shows the previous one is not the answer.
        const bool stillWanted = self->_targetBackground == target;
        const bool inPlace = self->_skitCanvas && self->_skitCanvas->IsBgLoaded(target->Background);
        // Waits on while the stage is not in Shown, while the wanted show look is not yet applied,
        // or while this request's setting is not in place. The look counts only as long as visible
        // is the wish, since a later fade-out makes the show look irrelevant.
        return self->_currentState != EStates::Shown ||
               (self->_activeVisualTargetType == ActiveVisualTargetType::Visible &&
                !self->DoesMatchVisualTarget(self->_showVisualTarget)) ||
               (stillWanted && !inPlace);
      },
      10.0f);
  co_await std::move(wait);
  if (!self) co_return;
  if (target->Failed) {
    // Nothing to show: the caller goes on without its callback.
    engine::Log::Error("SCSC.SetAndFadeInCoroutine: the setting \"" + target->Background.BundleName.value_or("") +
                       "\" could not be shown");
    co_return;
  }
  // Reached without a call when the wanted setting was already on the stage: no load ran, so
  // nobody has called back yet.
  if (!target->CallbackCalled) target->OnLoaded(self->_skitCanvas.Get());
}

engine::FrameTask SkitCanvasSceneController::FadeInCoroutine(SkitCanvasVisualTarget visualTarget) {
  engine::Ref<SkitCanvasSceneController> self(this);
  // The wanted setting is left as it is, so this brings back a stage that FadeOutCoroutine hid
  // without loading it again. It does not ask for a setting by itself.
  _activeVisualTargetType = ActiveVisualTargetType::Visible;
  _showVisualTarget = visualTarget;
  WaitWhile wait(
      "SCSC.FadeInCoroutine.WaitForFadeIn",
      [self] {
        if (!self) return false;
        return self->_currentState != EStates::Shown ||
               (self->_activeVisualTargetType == ActiveVisualTargetType::Visible &&
                !self->DoesMatchVisualTarget(self->_showVisualTarget));
      },
      5.0f);
  co_await std::move(wait);
}

engine::FrameTask SkitCanvasSceneController::FadeOutCoroutine(SkitCanvasVisualTarget visualTarget) {
  engine::Ref<SkitCanvasSceneController> self(this);
  // The wanted setting is kept, so a loaded stage rests in Hidden and can be shown again quickly.
  // UnsetAndFadeOutCoroutine is the one that also gives up the setting.
  _activeVisualTargetType = ActiveVisualTargetType::Hidden;
  _hideVisualTarget = visualTarget;
  WaitWhile wait(
      "SCSC.FadeOutCoroutine.WaitForFadeOut",
      [self] {
        if (!self) return false;
        // Unloaded counts as faded out too, since without a stage the hide look is applied from
        // there and the flow returns there.
        return (self->_currentState != EStates::Unloaded && self->_currentState != EStates::Hidden) ||
               (self->_activeVisualTargetType == ActiveVisualTargetType::Hidden &&
                !self->DoesMatchVisualTarget(self->_hideVisualTarget));
      },
      5.0f);
  co_await std::move(wait);
}

engine::FrameTask SkitCanvasSceneController::UnsetAndFadeOutCoroutine(SkitCanvasVisualTarget visualTarget) {
  engine::Ref<SkitCanvasSceneController> self(this);
  _activeVisualTargetType = ActiveVisualTargetType::Hidden;
  _hideVisualTarget = visualTarget;
  // With no wanted setting ShouldUnload is true, which carries the flow past Hidden into
  // Unloading.
  _targetBackground = nullptr;
  WaitWhile wait(
      "SCSC.UnsetAndFadeOutCoroutine.WaitForUnsetAndFadeOut",
      [self] {
        if (!self) return false;
        // Hidden is only a stop on the way here, so the wait ends at Unloaded alone.
        return self->_currentState != EStates::Unloaded ||
               (self->_activeVisualTargetType == ActiveVisualTargetType::Hidden &&
                !self->DoesMatchVisualTarget(self->_hideVisualTarget));
      },
      5.0f);
  co_await std::move(wait);
}

// --- The state machine -----------------------------------------------------------------------

void SkitCanvasSceneController::Trigger(EStates state) {
  const EStates was = _currentState;
  // Set before the manager is asked, so that an entry handler that ran within the call would have
  // its final write of _currentState kept. Until that write Update does nothing, which prevents a
  // second trigger during a change.
  _currentState = EStates::Transitioning;
  if (!_stateFlowManager ||
      !_stateFlowManager->TriggerStateChange(std::string(SkitCanvasStateEnum::Name(state)), false, false)) {
    engine::Log::Error("SCSC: the change from " + std::string(SkitCanvasStateEnum::Name(was)) + " to " +
                       std::string(SkitCanvasStateEnum::Name(state)) + " was refused");
    // A refused change, or a missing manager, puts the old state back. Update then tries again on
    // the next frame; left at Transitioning, the controller would be stuck.
    _currentState = was;
  }
}

void SkitCanvasSceneController::Update() {
  switch (_currentState) {
    case EStates::Transitioning:
      return;
    case EStates::Unloading:
      Trigger(EStates::Unloaded);
      return;
    case EStates::Unloaded:
      // A wanted load goes first. The hide look is applied in Unloaded only when there is nothing
      // to load.
      if (ShouldLoad()) {
        Trigger(EStates::Loading);
      } else if (!DoesMatchVisualTarget(_hideVisualTarget)) {
        Trigger(EStates::ApplyHideVisualTarget);
      }
      return;
    case EStates::Loading:
      // The load has already ended by now, as the state is written after the entry work. FailLoad
      // sets the flag, and the next LoadingCoroutine clears it.
      Trigger(_loadFailed ? EStates::Unloading : EStates::ApplyShowVisualTarget);
      return;
    case EStates::ApplyShowVisualTarget:
      Trigger(EStates::Shown);
      return;
    case EStates::Shown:
      // Leaving comes before a change of look: a stage about to go down, or to get another
      // setting, is not first faded to a new show look.
      if (ShouldUnload() || _activeVisualTargetType == ActiveVisualTargetType::Hidden) {
        Trigger(EStates::ApplyHideVisualTarget);
      } else if (!DoesMatchVisualTarget(_showVisualTarget)) {
        Trigger(EStates::ApplyShowVisualTarget);
      }
      return;
    case EStates::ApplyHideVisualTarget:
      // The hide look can be applied with or without a stage, since both Shown and Unloaded lead
      // here. Whether a stage is loaded decides where the flow goes back to.
      Trigger(IsSkitCanvasLoaded() ? EStates::Hidden : EStates::Unloaded);
      return;
    case EStates::Hidden:
      // The order sets the priority: first unload what is not wanted, then bring the hide look up
      // to date, and only then show. A request that changes the hide look while hidden thus passes
      // through ApplyHideVisualTarget before it is shown.
      if (ShouldUnload()) {
        Trigger(EStates::Unloading);
      } else if (!DoesMatchVisualTarget(_hideVisualTarget)) {
        Trigger(EStates::ApplyHideVisualTarget);
      } else if (_activeVisualTargetType == ActiveVisualTargetType::Visible) {
        Trigger(EStates::ApplyShowVisualTarget);
      }
      return;
  }
}

engine::FrameTask SkitCanvasSceneController::OnStateFlowEnterState(std::string, std::string currentState) {
  const EStates state = SkitCanvasStateEnum::ParseStateEnum(currentState);
  engine::Ref<SkitCanvasSceneController> self(this);
  try {
    // States without entry work return an empty task, which must not be awaited.
    engine::FrameTask work = EntryWork(state);
    if (work.valid()) co_await std::move(work);
  } catch (const std::exception& e) {
    // The controller always comes out of a change; a failed load goes back down.
    engine::Log::Exception(e);
    // Only a failed load changes the way on, through _loadFailed. An exception in another state's
    // work is logged and the state is entered all the same.
    if (self && state == EStates::Loading) self->FailLoad(self->_targetBackground, e.what());
  }
  // Written last, after any waits: this is what lets Update act again.
  if (self) self->_currentState = state;
}

engine::FrameTask SkitCanvasSceneController::OnStateFlowExitState(std::string, std::string) {
  // Leaving a state has no work of its own; it just takes one frame.
  co_await engine::NextFrame();
}

engine::FrameTask SkitCanvasSceneController::EntryWork(EStates state) {
  switch (state) {
    case EStates::Unloading: return UnloadingCoroutine();
    case EStates::Loading: return LoadingCoroutine();
    case EStates::ApplyShowVisualTarget: return ApplyShowVisualTargetCoroutine();
    case EStates::ApplyHideVisualTarget: return ApplyHideVisualTargetCoroutine();
    default: return {};
  }
}

void SkitCanvasSceneController::FailLoad(const std::shared_ptr<TargetBackground>& target, const std::string& why) {
  engine::Log::Error("SCSC.Loading: " + why + "; the stage is taken down");
  // Ends the wait of the request that asked for this setting, which then logs and returns without
  // its callback.
  if (target) target->Failed = true;
  // A newer request may have come in during the load. It stays the wish and is not thrown away
  // with the failed one.
  if (!target || _targetBackground == target) _targetBackground = nullptr;
  _loadFailed = true;
}

engine::FrameTask SkitCanvasSceneController::LoadingCoroutine() {
  engine::Ref<SkitCanvasSceneController> self(this);
  _loadFailed = false;
  // A copy, because _targetBackground can change during the waits below. This load finishes with
  // the setting it began with; if another is wanted by then, Update finds the mismatch in Shown
  // and starts the change.
  const std::shared_ptr<TargetBackground> target = _targetBackground;
  if (!target) {
    // The wish can be withdrawn between the trigger and this entry.
    FailLoad(nullptr, "no setting is wanted any more");
    co_return;
  }
  engine::AsyncOperation load = engine::SceneManager::LoadSceneAsync(SKIT_CANVAS_SCENE, engine::LoadSceneMode::Additive);
  co_await load;
  if (!self) co_return;
  // The exceptions here are caught in OnStateFlowEnterState, which turns them into FailLoad.
  if (load.failed()) throw engine::InvalidOperationException("the stage scene did not load: " + load.error());
  engine::Scene* scene = engine::SceneManager::GetSceneByName(SKIT_CANVAS_SCENE);
  if (!scene) throw engine::InvalidOperationException("the stage scene is not there after its load");
  _skitCanvasSceneIndex = scene->buildIndex();
  _skitCanvas = Vorlo::Core::Extensions::SceneObjectExtensions::GetFirstComponentInObjects<Skitmaster::SkitCanvas>(
      scene->GetRootGameObjects());
  if (!_skitCanvas) throw engine::InvalidOperationException("the stage scene has no SkitCanvas");

  Skitmaster::SkitCanvas* stage = _skitCanvas.Get();
  // Both have to be set before SetBackgroundAsync: until the stage is given its content, loads
  // find no provider.
  stage->SetDrawnCharacters(_drawnCharacters);
  stage->SetContent(_content);
  // Nothing shows the stage yet: its cameras wait for the display.
  stage->SetRendering(false);
  engine::Ref<Skitmaster::SkitCanvas> stageRef(stage);
  // Shared with the callback, so the flag stays valid even if this coroutine is gone when the
  // callback runs.
  auto placed = std::make_shared<bool>(false);
  engine::TaskHandle set = stage->StartTask(stage->SetBackgroundAsync(
      target->Background, [target, stageRef, placed](Skitmaster::Background* setting) {
        if (!setting || !stageRef) return;
        *placed = true;
        // The caller hears of the stage as soon as its setting is in place, before the sync
        // scripts have run and before the fade in.
        target->OnLoaded(stageRef.Get());
      }));
  // Waits for the task and not for the callback, because a task that is stopped early would never
  // call back. The flag then tells the two cases apart.
  auto setDone = engine::Until([set] { return !set.IsRunning(); });
  co_await std::move(setDone);
  if (!self) co_return;
  if (!*placed || !_skitCanvas || !_skitCanvas->Background()) {
    FailLoad(target, "the setting \"" + target->Background.BundleName.value_or("") + "\" could not be loaded");
    co_return;
  }

  std::vector<engine::FrameTask> scripts;
  for (auto* script : _skitCanvas->Background()->sceneObject()->GetComponents<SkitCanvasSyncScript>()) {
    // Runs before the state becomes Loading, so the stage is not shown until the enabled scripts
    // have finished their setup.
    if (script->enabled()) scripts.push_back(script->PostCreateCoroutine());
  }
  engine::FrameTask all = RunAllThenWait(this, std::move(scripts));
  co_await std::move(all);
}

engine::FrameTask SkitCanvasSceneController::UnloadingCoroutine() {
  engine::Ref<SkitCanvasSceneController> self(this);
  // After a failed load there may be no stage or no setting; then there are no scripts to run.
  if (_skitCanvas && _skitCanvas->Background()) {
    std::vector<engine::FrameTask> scripts;
    for (auto* script : _skitCanvas->Background()->sceneObject()->GetComponents<SkitCanvasSyncScript>()) {
      // Disabled scripts are included here, whereas LoadingCoroutine skips them. The scripts run
      // while the setting still exists, so this has to stay ahead of the unload.
      scripts.push_back(script->PreDestroyCoroutine());
    }
    engine::FrameTask all = RunAllThenWait(this, std::move(scripts));
    co_await std::move(all);
    if (!self) co_return;
  }
  if (_skitCanvas) _skitCanvas->OrphanRenderTexture();
  if (engine::Scene* scene = StageScene(); scene && scene->isLoaded()) engine::SceneManager::UnloadSceneAsync(scene);
  engine::SceneManager::UnloadUnusedAssets();
  // The unload is only started above. This wait keeps the flow out of Unloaded, and so out of a
  // new load, while the old scene is still there.
  WaitWhile unloaded("SCSC.EnterUnload.WaitForUnload", [self] { return self && self->IsSkitCanvasLoaded(); }, 5.0f);
  co_await std::move(unloaded);
}

engine::FrameTask SkitCanvasSceneController::ApplyShowVisualTargetCoroutine() {
  engine::Ref<SkitCanvasSceneController> self(this);
  SkitCanvasUI* ui = _skitCanvasUI.Get();
  // Fetched anew at each showing, since RenderAtSize and RenderAtScreenSize can replace the
  // stage's texture.
  const auto texture = _skitCanvas ? std::shared_ptr<engine::render::Texture>(_skitCanvas->RenderTexture()) : nullptr;
  // Switched on before the fade, so that the picture fading in is being drawn.
  if (_skitCanvas) _skitCanvas->SetRendering(true);
  if (!DoesMatchVisualTarget(_showVisualTarget)) {
    // A copy, because a request can change _showVisualTarget during the fade. If look A is fading
    // in and B is asked for meanwhile, A is recorded as current, so Shown finds the mismatch and
    // applies B.
    const std::optional<SkitCanvasVisualTarget> look = _showVisualTarget;
    if (ui && look) {
      engine::FrameTask fade = ui->FadeInCoroutine(texture, *look);
      co_await std::move(fade);
    } else if (ui) {
      ui->SetRenderTexture(texture);
    }
    if (self) self->_currentVisualTarget = look;
  } else if (ui && !ui->HasRenderTexture(texture.get())) {
    // The look is already right but the display holds another texture, so it is exchanged without
    // a fade.
    ui->SetRenderTexture(texture);
  }
}

engine::FrameTask SkitCanvasSceneController::ApplyHideVisualTargetCoroutine() {
  engine::Ref<SkitCanvasSceneController> self(this);
  SkitCanvasUI* ui = _skitCanvasUI.Get();
  if (DoesMatchVisualTarget(_hideVisualTarget)) co_return;
  // Copied for the same reason as the show look: the value recorded must be the one that was faded
  // to.
  const std::optional<SkitCanvasVisualTarget> look = _hideVisualTarget;
  if (ui && look) {
    engine::FrameTask fade = ui->FadeOutCoroutine(*look);
    co_await std::move(fade);
  } else if (ui) {
    // With no look to fade to, the picture is taken away at once.
    ui->SetRenderTexture(nullptr);
  }
  if (!self) co_return;
  self->_currentVisualTarget = look;
  // Hidden: the stage draws for nobody until it is shown again.
  if (self->_skitCanvas && ui && !ui->HasRenderTexture(self->_skitCanvas->RenderTexture().get())) {
    // The cameras stop only once the display has let go of the stage's texture. If the display
    // still holds it after the fade, they go on drawing.
    self->_skitCanvas->SetRendering(false);
  }
}

}  // namespace Skitmaster
