#pragma once
// The playback screen: a whole cartoon, from its title card over a dark
// stage, through every recorded scene in story order (each in its own
// setting, with its cast, voice and mood music, under a progress bar with
// play, pause and replay), to the end credits that roll up to applause.
// When the credits have rolled, or when the child leaves, the screen runs
// the completion action its caller handed over, once.
//
// Its static members fill and animate the title card and the end credits,
// for every screen that shows them.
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
#include "screens/flow/app_screens.h"
#include "screens/player/end_credits.h"
#include "screens/player/scene_playback.h"
#include "stage/canvas/skit_canvas_ui.h"
#include "ui/buttons/button_prefabber.h"
#include "ui/styles/ui_styles.h"

namespace Skitmaster {

class SkitCanvas;

class PlayerController : public ScreenController {
 public:
  class RequiredData : public IRequiredData {
   public:
    RequiredData(Cartoons::Cartoon cartoon, std::function<void()> completionAction)
        : Cartoon(std::move(cartoon)), CompletionAction(std::move(completionAction)) {}
    bool Verify() const override { return true; }
    Cartoons::Cartoon Cartoon;
    std::function<void()> CompletionAction;
  };

  struct AccreditationInfo {
    std::string Slug;
    std::string Text_en;
  };
  struct AccreditationInfos {
    std::vector<AccreditationInfo> Accreditations;
  };

  static constexpr EScreens SCREEN_NAME = EScreens::Player;
  static constexpr float FADE_TIME = 1.0f;
  static constexpr float DISPLAY_CREDIT_TIME = 1.5f;
  static constexpr float CREDITS_FADE_DURATION = 2.0f;
  static constexpr float END_CREDITS_ROLL_SPEED = 100.0f;
  static constexpr float END_CREDITS_HANG_TIME = 3.0f;
  // The context of its texts in the locale table.
  static constexpr const char* LOCALE_CONTEXT = "Player";
  static constexpr const char* ACCREDITATION_RESOURCE = "Credits/ThirdPartyCharacterAccreditation";
  static constexpr const char* APPLAUSE_CLIP = "Music/Applause";

  // --- The title card and the end credits ---------------------------------

  static void SetupTitle(const Cartoons::Cartoon& cartoon, UIFontStyle* title, UIFontStyle* director);
  // Fades the card in, holds it and starts fading it out; ends one frame
  // after the fade-out began (the card is fully hidden a second later).
  static engine::FrameTask ShowTitle(engine::ui::CanvasGroup* titleCanvasGroup);
  static void SetupEndCredits(const Cartoons::Cartoon& cartoon, EndCredits* endCredits);
  // The credit lines of the accreditation resource; nullopt when there is
  // none or it cannot be read (logged).
  static std::optional<std::vector<AccreditationInfo>> FindAccreditations();
  // Reads the accreditation text; throws for malformed YAML or unknown keys.
  static AccreditationInfos ParseAccreditations(const std::string& yaml);
  static void AddAccredidations(std::vector<std::string>& cast, const std::vector<Cartoons::Character>& castCharacters,
                                const std::vector<AccreditationInfo>& accredidations);
  static engine::SceneObject* AddCreditSection(const engine::SceneObject& sectionPrefab, const std::string& header,
                                               const std::vector<std::string>& items, engine::SceneObject* parent,
                                               int& siblingIndex);
  static void AdjustCreditsHeight(engine::SceneObject* credits);
  // Starts the roll of the credits up by their height; the tween may be
  // appended to a sequence.
  static platform::tween::Tween RollCredits(engine::ui::RectTransform* endCredits);
  // The roll's length in seconds for credits `height` units high.
  static float RollDuration(float height);
  // The roll's share of slowing down, in (0, 1], for a roll of `duration` s.
  static float FadeShare(float duration);
  static float CubicDecayFade(float fadeTime, float x);
  static float CubicDecay(float fadeTime, float x);
  static float CubicDecayCurve(float fadeTime, float time, float duration, float overshootOrAmplitude, float period);
  static engine::Vector3 CalcRenderQuadScale(const engine::render::Camera& camera, const SkitCanvas& skitCanvas);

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

 protected:
  void ScreenAwake() override;
  void ScreenStart() override;
  void Update() override;

 private:
  // The looks of the stage under the screen.
  static SkitCanvasVisualTarget DarkLook(bool blackSetExplicitly = false);
  static SkitCanvasVisualTarget FirstDarkLook();
  static SkitCanvasVisualTarget ClearLook();
  static Cartoons::Background SettingOf(const Cartoons::CartoonScene& scene);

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
