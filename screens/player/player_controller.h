#pragma once
// The playback screen: a whole cartoon, from its title card over a dark
// stage, through every recorded scene in story order (each in its own
// setting, with its cast, voice and mood music, under a progress bar with
// play, pause and replay), to the end credits that roll up to applause.
// When the credits have rolled, or when the child leaves, the screen runs
// the completion action its caller handed over, once.
//
// How the title card and the end credits are filled and move is
// PlayerCredits', which the export's clips share.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/db/rows.h"
#include "engine/audio/audio_source.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "platform/tween/tween.h"
#include "export/credits/end_credits.h"
#include "export/credits/player_credits.h"
#include "screens/flow/app_screens.h"
#include "screens/handover/hand_over_records.h"
#include "screens/player/scene_playback.h"
#include "stage/canvas/skit_canvas_ui.h"
#include "ui/buttons/button_prefabber.h"
#include "ui/styles/ui_styles.h"

namespace Skitmaster {

class SkitCanvas;

class PlayerController : public ScreenController, public PlayerCredits {
 public:
  using RequiredData = PlayerRequiredData;

  static constexpr EScreens SCREEN_NAME = EScreens::Player;
  static constexpr float END_CREDITS_HANG_TIME = 3.0f;
  // The context of its texts in the locale table.
  static constexpr const char* LOCALE_CONTEXT = "Player";
  static constexpr const char* APPLAUSE_CLIP = "Music/Applause";

  // --- The screen -----------------------------------------------------------

  static bool ProceedToScreen(const Cartoons::Cartoon& cartoon, std::function<void()> completeCallback);

  PlayerController() = default;
  explicit PlayerController(engine::Component* eventSystem) { _eventSystem = eventSystem; }

  EScreens GetScreenName() const override { return SCREEN_NAME; }
  engine::FrameTask OnStateFlowEnterState(std::string previousState, std::string currentState) override;
  engine::FrameTask OnStateFlowExitState(std::string currentState, std::string nextState) override;

  void OnPlay();
  void OnPause();
  void OnReplay();
  void OnBack();
  void OnToggleVideoControls();

  // What the screen shows and where it is, for tests and tools.
  const std::optional<Cartoons::Cartoon>& Cartoon() const { return _cartoon; }
  const std::vector<Cartoons::CartoonScene>& Scenes() const { return _scenes; }
  int SceneIndex() const { return _sceneIndex; }
  bool IsWaitingForPlaying() const { return _isWaitingForPlaying; }
  const std::shared_ptr<IPlayhead>& Playhead() const { return _playhead; }
  float TotalDuration() const { return _totalDuration; }
  // The progress bar's share of the cartoon: 0 at the start, 1 at the end.
  float ProgressShare() const;
  bool AreVideoControlsShown() const;
  bool IsPlayButtonShown() const;
  bool IsPauseButtonShown() const;
  bool AreCreditsRolling() const;
  engine::ui::CanvasGroup* TitleCanvasGroup() const { return _creditsCanvasGroup.Get(); }
  EndCredits* Credits() const { return _endCredits.Get(); }
  engine::ui::Image* CreditsBackground() const { return _creditsBackground.Get(); }
  // The sentence shown when there is nothing to play (empty otherwise).
  const std::string& NothingToPlayMessage() const { return _nothingToPlayMessage; }

  // Builds the screen's scene: the title card, the video controls and the
  // progress bar, the credits and their background, and the applause.
  static void BuildScene(engine::Scene& scene);

  // The looks of the stage under the screen (also the frame-stepped
  // export's), and the setting a scene is played in.
  static SkitCanvasVisualTarget DarkLook(bool blackSetExplicitly = false);
  static SkitCanvasVisualTarget FirstDarkLook();
  static SkitCanvasVisualTarget ClearLook();
  static Cartoons::Background SettingOf(const Cartoons::CartoonScene& scene);

 protected:
  void ScreenAwake() override;
  void ScreenStart() override;
  void Update() override;

 private:

  engine::FrameTask Intro(int generation);
  engine::FrameTask SwitchScenes(Cartoons::CartoonScene scene, int generation);
  engine::FrameTask DressStage(Cartoons::CartoonScene scene, SkitCanvasVisualTarget show, SkitCanvasVisualTarget hide,
                               int generation);
  void PlayCurrentScene(const Cartoons::CartoonScene& scene, int generation, bool first);
  void StartCredits();
  // Starts a fade of the stage in place of the one under way.
  void FadeStage(engine::FrameTask fade);
  void ShowNothingToPlay(const std::string& message);
  void SetVideoControlsShown(bool shown);
  void SetProgressShare(float share);
  void SetPlayPauseShown(bool play);

  // Layout.
  engine::Ref<UIFontStyle> _title, _director;
  engine::Ref<engine::ui::CanvasGroup> _creditsCanvasGroup;
  engine::Ref<engine::SceneObject> _videoControls;
  engine::Ref<ButtonPrefabber> _playButton, _pauseButton;
  engine::Ref<engine::ui::RectTransform> _progress;
  engine::Ref<engine::ui::Image> _creditsBackground;
  engine::Ref<EndCredits> _endCredits;
  engine::Ref<engine::AudioSource> _applause;
  engine::Ref<engine::SceneObject> _nothingToPlayPanel;
  engine::Ref<UIFontStyle> _nothingToPlayText;

  // State.
  engine::Ref<SkitCanvas> _skitCanvas;
  std::optional<Cartoons::Cartoon> _cartoon;
  std::shared_ptr<IPlayhead> _playhead;
  std::vector<Cartoons::CartoonScene> _scenes;
  int _sceneIndex = 0;
  bool _isWaitingForPlaying = false;
  std::function<void()> _completeCallback;
  bool _isBackButtonVisible = false;
  bool _canShowVideoControls = false;
  std::vector<float> _durations;
  float _totalDuration = 0.0f;
  // Raised by every replay: preparations of an older generation are dropped.
  int _generation = 0;
  platform::tween::Sequence _creditsSequence;
  // The intro or scene switch under way, and the stage's fade.
  engine::TaskHandle _sceneTask, _stageFade;
  std::string _nothingToPlayMessage;
  bool _nothingToPlay = false;
  bool _openedAlone = false;
};

}  // namespace Skitmaster
