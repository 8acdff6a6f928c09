#pragma once
// SkitCanvasSceneController: the one component through which every screen
// shows, hides, re-dresses and drops the stage. Screens state what they want
// (a setting, a look to show it with, a look to hide it with, visible or
// hidden) and wait; the controller reaches that wish one state at a time on
// a state flow of its own, loading the stage scene "SkitCanvas" on demand and
// unloading it when no setting is wanted any more. It always comes back out
// of a change: a setting that cannot be loaded is logged, dropped, and the
// stage returns to Unloaded.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "data/db/rows.h"
#include "engine/core/component.h"
#include "engine/core/scene.h"
#include "engine/tasks/frame_task.h"
#include "framework/flow/state_flow.h"
#include "stage/canvas/skit_canvas.h"
#include "stage/canvas/skit_canvas_ui.h"

namespace Skitmaster {

class SkitCanvas;
class Background;

class SkitCanvasStateEnum : public engine::Component, public Vorlo::StateFlow::IStateFlowStateEnum {
 public:
  enum class EStates {
    Transitioning = -1,
    Unloading = 0,
    Unloaded = 1,
    Loading = 2,
    ApplyShowVisualTarget = 3,
    Shown = 4,
    ApplyHideVisualTarget = 5,
    Hidden = 6,
  };

  int ParseEnum(const std::string& stateName) const override { return static_cast<int>(ParseStateEnum(stateName)); }
  bool IsDefined(const std::string& stateName) const override { return IsStateDefined(stateName); }
  // Throws engine::ArgumentException for a name that is not a state.
  static EStates ParseStateEnum(std::string_view stateName);
  static bool IsStateDefined(std::string_view stateName);
  static std::string_view Name(EStates state);

  // The controller's flow: the seven states with Unloaded first, and the
  // changes the controller asks for (also Loading to Unloading, taken when a
  // setting cannot be loaded).
  static const Vorlo::StateFlow::StateFlowTable& Table();
};

class SkitCanvasSceneController : public engine::Component,
                                  public Vorlo::StateFlow::IStateFlowEnterExitStateHandler {
 public:
  static constexpr const char* SKIT_CANVAS_SCENE = "SkitCanvas";
  using EStates = SkitCanvasStateEnum::EStates;
  enum class ActiveVisualTargetType { Hidden = 0, Visible = 1 };
  using LoadedCallback = std::function<void(Skitmaster::SkitCanvas*)>;

  class TargetBackground {
   public:
    TargetBackground(Cartoons::Background background, LoadedCallback loadedCallback)
        : Background(std::move(background)), LoadedCallback(std::move(loadedCallback)) {}
    Cartoons::Background Background;
    SkitCanvasSceneController::LoadedCallback LoadedCallback;
    bool CallbackCalled = false;
    // Set when the stage could not load it.
    bool Failed = false;
    void OnLoaded(Skitmaster::SkitCanvas* skitCanvas);
  };

  // Builds the controller with its state flow, and the stage display on a
  // full-screen canvas below every screen's, under `parent` (a root object
  // of the active scene when null). `fogColor` is the studio looks' fog;
  // `content` is where its settings and characters are loaded from, and
  // `drawnCharacters` builds the drawn characters that come onto the stage
  // (null: none can); both outlive the stage.
  static SkitCanvasSceneController* Create(engine::SceneObject* parent, const engine::Color& fogColor,
                                           const Cartoons::ApplicationData* content,
                                           IDrawnCharacterBuilder* drawnCharacters);

  SkitCanvasSceneController() = default;
  SkitCanvasSceneController(SkitCanvasUI* ui, Vorlo::StateFlow::StateFlowManager* flow,
                            const Cartoons::ApplicationData* content, IDrawnCharacterBuilder* drawnCharacters)
      : _skitCanvasUI(ui), _stateFlowManager(flow), _content(content), _drawnCharacters(drawnCharacters) {}

  static SkitCanvasSceneController* Instance() { return s_instance; }

  SkitCanvasUI* GetSkitCanvasUI() const { return _skitCanvasUI.Get(); }
  Skitmaster::SkitCanvas* SkitCanvas() const { return _skitCanvas.Get(); }
  Skitmaster::Background* Background() const;
  bool IsSkitCanvasLoaded() const;
  bool ShouldLoad() const { return _targetBackground != nullptr; }
  bool ShouldUnload() const;
  bool IsShown() const { return _currentState == EStates::Shown; }
  bool IsHidden() const { return _currentState == EStates::Hidden; }
  bool IsUnloaded() const { return _currentState == EStates::Unloaded; }
  EStates CurrentState() const { return _currentState; }
  bool DoesMatchVisualTarget(const std::optional<SkitCanvasVisualTarget>& look) const;
  const std::optional<SkitCanvasVisualTarget>& CurrentVisualTarget() const { return _currentVisualTarget; }
  std::optional<Cartoons::Background> GetDefaultBackground() const;
  void RequestUnload() { _targetBackground = nullptr; }

  // The four requests. Each writes what it wants at once and waits (logging
  // its label once per period while it waits).
  engine::FrameTask SetAndFadeInCoroutine(Cartoons::Background bg, SkitCanvasVisualTarget showVisualTarget,
                                          LoadedCallback onLoaded, SkitCanvasVisualTarget hideVisualTarget);
  engine::FrameTask FadeInCoroutine(SkitCanvasVisualTarget visualTarget);
  engine::FrameTask FadeOutCoroutine(SkitCanvasVisualTarget visualTarget);
  engine::FrameTask UnsetAndFadeOutCoroutine(SkitCanvasVisualTarget visualTarget);

  engine::FrameTask OnStateFlowEnterState(std::string previousState, std::string currentState) override;
  engine::FrameTask OnStateFlowExitState(std::string currentState, std::string nextState) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

 private:
  void Trigger(EStates state);
  engine::FrameTask EntryWork(EStates state);
  engine::FrameTask LoadingCoroutine();
  engine::FrameTask UnloadingCoroutine();
  engine::FrameTask ApplyShowVisualTargetCoroutine();
  engine::FrameTask ApplyHideVisualTargetCoroutine();
  void FailLoad(const std::shared_ptr<TargetBackground>& target, const std::string& why);
  engine::Scene* StageScene() const;

  static inline SkitCanvasSceneController* s_instance = nullptr;

  engine::Ref<SkitCanvasUI> _skitCanvasUI;
  engine::Ref<Vorlo::StateFlow::StateFlowManager> _stateFlowManager;
  int _skitCanvasSceneIndex = -1;
  engine::Ref<Skitmaster::SkitCanvas> _skitCanvas;
  const Cartoons::ApplicationData* _content = nullptr;
  IDrawnCharacterBuilder* _drawnCharacters = nullptr;
  EStates _currentState = EStates::Transitioning;
  std::optional<SkitCanvasVisualTarget> _currentVisualTarget;
  std::shared_ptr<TargetBackground> _targetBackground;
  ActiveVisualTargetType _activeVisualTargetType = ActiveVisualTargetType::Hidden;
  std::optional<SkitCanvasVisualTarget> _showVisualTarget;
  std::optional<SkitCanvasVisualTarget> _hideVisualTarget;
  bool _loadFailed = false;
};

}  // namespace Skitmaster
