#pragma once
// The story arc: a cartoon as a row of scene cards on a coloured curve, each
// raised by its scene's intensity. A new cartoon gets one scene per scene
// type of its genre here; a tap opens a scene (through its interstitial
// video) or, on a recorded one, its popover with music and start over; in
// edit mode the child deletes, reorders and adds scenes; FINISH leads to the
// clapboard.
//
// The screen keeps `_scenes` and `_storyArcScenes` in one order: position i
// holds the scene whose Index is i, in memory and in the database, after
// every edit. Card events find their scene by its row id at the moment of
// the event, never by a position taken earlier.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/bundles/asset_providers.h"
#include "data/db/rows.h"
#include "engine/audio/audio_source.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "framework/containers/finite_state_machine.h"
#include "screens/flow/app_screens.h"
#include "screens/handover/hand_over_records.h"
#include "screens/story_arc/story_arc_cards.h"
#include "screens/story_arc/story_arc_curve.h"
#include "screens/story_arc/story_arc_geometry.h"
#include "stage/canvas/skit_canvas_ui.h"
#include "ui/alerts/alert.h"
#include "ui/styles/ui_styles.h"

namespace Skitmaster {

class StoryArcController : public ScreenController {
 public:
  static constexpr EScreens SCREEN_NAME = EScreens::StoryArc;
  static constexpr int SCENE_LIMIT = 7;
  static constexpr int MAX_NUMBER_OF_INITIAL_SCENES = 5;
  static constexpr float DEFAULT_ANIMATION_DURATION = 0.25f;
  static constexpr float StoryArcMargin = 130.0f;
  static constexpr const char* LOCALE_CONTEXT = "StoryArc";

  enum class State { TransitionFromMusic = 0, TransitionFromMainMenu = 1, Normal = 2, TransitionToEdit = 3, Edit = 4, TransitionToNormal = 5 };
  enum class Event { Update = 0, TransitionComplete = 1, Home = 2, Edit = 3, EditDone = 4 };

  // Makes a card (or an add card) under a parent: the screen's templates.
  using CardTemplate = std::function<StoryArcScene*(engine::SceneObject* parent)>;
  using NewCardTemplate = std::function<NewSceneCard*(engine::SceneObject* parent)>;

  // The screen's layout, made by BuildScene.
  struct Layout {
    engine::Ref<engine::ui::CanvasGroup> RootCanvasGroup, BottomCanvasGroup, ShadowsCanvasGroup, EditButton,
        AddScenePanel, NormalTitleGroup, EditArcTitleGroup;
    engine::Ref<engine::SceneObject> BlobShadow, NewSceneDot;
    engine::Ref<StoryArcScroller> Scroller;
    engine::Ref<engine::ui::RectTransform> ScenesParent, NormalTitle, EditArcTitle;
    engine::Ref<UIFontStyle> NormalTitleFontStyle;
    engine::Ref<StoryArcCurve> Curve;
    // Behind everything: the genre's two background colours.
    engine::Ref<DrawSystem::UIQuad> Backdrop;
    engine::Ref<engine::AudioSource> ButtonClickAudioSource;
    std::shared_ptr<engine::render::Sprite> StartOverIcon;
    CardTemplate StoryArcScenePrefab;
    NewCardTemplate NewSceneCardPrefab;
  };

  explicit StoryArcController(engine::Component* eventSystem) { _eventSystem = eventSystem; }

  static bool ProceedToScreen(const Cartoons::Cartoon& cartoon);
  static bool ProceedToScreen(const Cartoons::Genre& genre);
  // The record used when the screen has none: the newest cartoon, or a new
  // one of the first genre when there is none.
  static std::shared_ptr<StoryArcRequiredData> MockRequiredData();
  static int NumRecordedScenes(const std::vector<Cartoons::CartoonScene>& scenes);
  // The scenes of the cartoon; a cartoon without any gets one per scene
  // type of `genre` (one transaction).
  static std::vector<Cartoons::CartoonScene> CalcScenes(const Cartoons::Cartoon& cartoon,
                                                        const std::optional<Cartoons::Genre>& genre);

  EScreens GetScreenName() const override { return SCREEN_NAME; }
  engine::FrameTask OnStateFlowEnterState(std::string previousState, std::string currentState) override;
  engine::FrameTask OnStateFlowExitState(std::string currentState, std::string nextState) override;

  void OnEdit() { _fsm.TriggerEvent(Event::Edit); }
  void OnHome() { _fsm.TriggerEvent(Event::Home); }
  void OnBack();
  void OnPlay();
  void OnEditDone();

  // What the cards and add cards raise.
  void OnClickScene(int index);
  void OnClickEditMusicButton(int sceneIndex);
  void OnClickEditSceneButton(int sceneIndex);
  void OnStartOver(int sceneIndex);
  void OnDeleteScene(int index);
  void OnDragScene(int index, const engine::Vector2& newPosition);
  void OnDragSceneEnded();
  void OnClickNewScene(NewSceneCard* card);
  void OnBeginDragNewScene(NewSceneCard* card, engine::ui::PointerEventData& e);
  void OnDragNewScene(NewSceneCard* card, engine::ui::PointerEventData& e);
  void OnEndDragNewScene(NewSceneCard* card, engine::ui::PointerEventData& e);

  bool CanAddMoreScenes() const { return static_cast<int>(_storyArcScenes.size()) < SCENE_LIMIT; }
  int FindSceneIndex(int sceneId) const;
  int GetFirstUnrecordedSceneIndex() const;

  // State, for the layout and the tests.
  const Cartoons::Cartoon& CartoonScript() const { return _cartoonScript; }
  const std::vector<Cartoons::CartoonScene>& Scenes() const { return _scenes; }
  const std::vector<engine::Ref<StoryArcScene>>& StoryArcScenes() const { return _storyArcScenes; }
  const std::vector<engine::Ref<NewSceneCard>>& NewSceneCards() const { return _newSceneCards; }
  State CurrentState() const { return _fsm.State(); }
  StoryArcScene* SelectedScene() const { return _selectedScene.Get(); }
  const Layout& GetLayout() const { return _layout; }
  bool IsEntered() const { return _entered; }

  // The scene types' icons come from `appData`, which outlives the scene.
  static void BuildScene(engine::Scene& scene, const Cartoons::ApplicationData& appData);
  // Takes the layout, its panels hidden until the screen enters.
  void SetLayout(Layout layout);

 protected:
  void ScreenStart() override;
  void OnDestroy() override;

 private:
  void CreateFSM(State initialState);
  StoryArcScene* MakeStoryArcScene(const Cartoons::CartoonScene& scene);
  void InitializeStoryArcScene(StoryArcScene* card, const Cartoons::CartoonScene& scene,
                               const std::optional<Cartoons::SceneType>& sceneType);
  void SetStoryArcSceneCallbacks(StoryArcScene* card, const Cartoons::CartoonScene& scene);
  void SetNewSceneCardCallbacks(NewSceneCard* card);
  void SetupAddScenePanel();
  void StartLayoutAnimation();
  StoryArcLayout StartLayoutAnimationWithExtraScene(int insertIndex, float sceneY);
  float ComputeSceneSpacing(std::optional<int> sceneCount) const;
  std::vector<StoryArcCurve::Point> CurvePoints() const;
  std::optional<int> ComputeInsertIndexFromDragPosition(const engine::Vector2& position) const;
  float SceneIntensityToY(float intensity) const;
  void InsertNewScene(NewSceneCard* originatingCard, int insertIndex);
  void SwapScenes(int indexA, int indexB);
  void DeleteScene(int index);
  void PresentSceneLimitDialog();
  // Ends a running add-card drag without adding: the dragged card goes, its
  // stand-in in the panel comes back, the gap closes.
  void CancelNewSceneDrag();
  void UpdateBreadCrumbs(bool allowBreadCrumbs);
  void ShowBackButton();
  void SetPlayButtonEnabled(bool state);
  void BringForwardNextScene();
  void TransitionToEdit();
  void TransitionToNormal();
  void PlayClick();
  // A way out of the screen (a scene, FINISH, music, start over) runs once
  // per entry: true when this one may go.
  bool MayProceed() const { return _entered && !_proceeded; }
  void LogEvent(const char* action) const;
  SkitCanvasVisualTarget EnterLook() const;
  static SkitCanvasVisualTarget LeaveLook(bool toInterstitial);

  Layout _layout;
  Cartoons::Cartoon _cartoonScript;
  std::optional<Cartoons::Genre> _genre;
  std::vector<Cartoons::CartoonScene> _scenes;
  std::vector<engine::Ref<StoryArcScene>> _storyArcScenes;
  std::vector<engine::Ref<NewSceneCard>> _newSceneCards;
  engine::Ref<StoryArcScene> _selectedScene;
  FiniteStateMachine<State, Event> _fsm;
  bool _entered = false;
  bool _proceeded = false;

  // Editing.
  bool _sceneLimitAlertActive = false;
  std::optional<int> _newSceneCardPointerId;
  std::optional<int> _newSceneCardInsertIndex;
  Cartoons::SceneType _newSceneCardType;
  engine::Ref<NewSceneCard> _inactiveNewSceneCard;
  engine::Ref<NewSceneCard> _draggedNewSceneCard;
  const Cartoons::ApplicationData* _content = nullptr;
};

}  // namespace Skitmaster
