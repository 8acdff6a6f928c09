#pragma once
// The record screen: the stage on which a child acts one scene out. It
// dresses the stage with the scene's setting and cast, shows it between two
// letterbox bars, lets the fingers arrange the cast, and runs a take: the
// record button, a countdown, at most a minute of acting and narrating, the
// stop, and on to the music screen.
//
// The screen's phase is a mode object (Setup, CountdownMode, Record): each
// frame the mode steps and returns the mode that follows, and a visitor shows
// the controls of each mode.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/db/cartoon_queries.h"
#include "data/db/rows.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/tasks/frame_task.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "framework/sound/wav.h"
#include "platform/capture/reel_capture.h"
#include "recording/events/event_files.h"
#include "recording/groups/playheads.h"
#include "recording/playback/cartoon_player.h"
#include "recording/record/take.h"
#include "screens/flow/app_screens.h"
#include "screens/record/countdown.h"
#include "stage/canvas/skit_canvas.h"
#include "stage/canvas/skit_canvas_ui.h"
#include "stage/fingers/touches.h"
#include "stage/medallions/medallion.h"
#include "stage/step/stage_step.h"
#include "stage/touch/animation_touch_action_manager.h"
#include "stage/touch/drag_3d.h"
#include "ui/alerts/alert.h"
#include "ui/widgets/widgets.h"

namespace Skitmaster {

class Character;

class AnimationController : public ScreenController {
 public:
  static constexpr EScreens SCREEN_NAME = EScreens::Animation;
  static constexpr int THUMBNAIL_HEIGHT = 480;
  static constexpr float THUMBNAIL_ASPECT_RATIO = 1.7777778f;
  static constexpr float ANIMATION_MAX_LENGTH_SEC = 60.0f;
  static constexpr int MAX_NUM_CHARACTERS = 7;
  static constexpr int TARGET_FRAME_RATE = 60;
  // The analytics of the screen and of the cast of a take.
  static constexpr const char* PERMISSION_ALERT_TITLE = "Unable to Access Microphone";
  static constexpr const char* PERMISSION_ALERT_MESSAGE =
      "We are unable to record because we don't have permission to access the microphone.  Please update your "
      "permissions settings.";
  static constexpr const char* RECORD_FAILED_TITLE = "Unable to Record Cartoon";
  static constexpr const char* RECORD_FAILED_MESSAGE = "We were unable to run the cartoon video recorder.";
  // The same alert when the take's voice is what could not be kept.
  static constexpr const char* VOICE_FAILED_MESSAGE = "We were unable to save the voice of your cartoon.";
  static constexpr const char* OUT_OF_TIME_MESSAGE = "Outta time!";
  static constexpr const char* SETTING_FAILED_TITLE = "Unable to Open Setting";
  static constexpr const char* SETTING_FAILED_MESSAGE = "We were unable to open this setting. Please pick another one.";
  // The context of the screen's texts in the locale table.
  static constexpr const char* LOCALE_CONTEXT = "Animation";

  // Every take and every playback uses this one factory (TakeEventSerializerFactory).
  static const std::shared_ptr<ICharacterEventSerializerFactory>& s_charEventSerializerFactory();

  enum class RecordOperation { RECORD = 0, RERECORD = 1 };
  enum class ModeId { Setup = 1, Countdown = 2, Record = 3, Play = 10, PostPlay = 11, Paused = 12 };
  enum class ControlVisibility : int { None = 0, StartRecording = 2, StopRecording = 4 };

  // The hand-over record.
  class RequiredData : public IRequiredData {
   public:
    Cartoons::CartoonScene Scene;
    Cartoons::Cartoon Cartoon;
    std::vector<int> Characters;
    bool ShouldBlackoutTilLoaded = false;
    AnimationController::RecordOperation RecordOperation = RecordOperation::RECORD;
    bool _hasScene = false, _hasCartoon = false;

    bool Verify() const override { return _hasScene && _hasCartoon; }
    static std::shared_ptr<RequiredData> MakeRecord(const Cartoons::Cartoon& cartoon, const Cartoons::CartoonScene& scene,
                                                    std::vector<int> characters, bool shouldBlackoutTilLoaded);
    static std::shared_ptr<RequiredData> MakeRerecord(const Cartoons::Cartoon& cartoon,
                                                      const Cartoons::CartoonScene& scene, bool shouldBlackoutTilLoaded);
  };

  struct UIControls {
    engine::Ref<engine::ui::CanvasGroup> Root, BorderTop, BorderBottom, StartRecording, StopRecording;
    engine::Ref<Skitmaster::Border16x9> Border16x9;
    engine::Ref<engine::ui::Image> RecordingTimer;
    engine::Color BorderSetupColor = engine::Color::Black();
  };

  // What the screen records when it is opened on its own.
  struct MockData {
    std::string _backgroundBundle;
    std::vector<std::string> _characterBundles;
  };

  class Setup;
  class CountdownMode;
  class Record;

  class IModeVisitor {
   public:
    virtual ~IModeVisitor() = default;
    virtual void Visit(Setup& mode) = 0;
    virtual void Visit(Record& mode) = 0;
    virtual void Visit(CountdownMode& mode) = 0;
  };

  using TouchList = std::vector<Touches::MyTouch>;

  class IMode {
   public:
    virtual ~IMode() = default;
    virtual ModeId Id() const = 0;
    virtual std::shared_ptr<IMode> Update(const TouchList& touchUps, const TouchList& touchDowns) = 0;
    virtual std::shared_ptr<IMode> Forward() = 0;
    virtual std::shared_ptr<IMode> Back() = 0;
    virtual void PauseApplication() = 0;
    virtual void Visit(IModeVisitor& visitor) = 0;
  };

  class Setup : public IMode, public std::enable_shared_from_this<Setup> {
   public:
    explicit Setup(AnimationController* parent);
    ModeId Id() const override { return ModeId::Setup; }
    std::shared_ptr<IMode> Update(const TouchList& touchUps, const TouchList& touchDowns) override;
    std::shared_ptr<IMode> Forward() override;
    std::shared_ptr<IMode> Back() override;
    void PauseApplication() override {}
    void Visit(IModeVisitor& visitor) override { visitor.Visit(*this); }
    bool HasRecordedScene() const;

   private:
    AnimationController* _parent;
  };

  class CountdownMode : public IMode, public std::enable_shared_from_this<CountdownMode> {
   public:
    explicit CountdownMode(AnimationController* parent);
    ModeId Id() const override { return ModeId::Countdown; }
    std::shared_ptr<IMode> Update(const TouchList&, const TouchList&) override { return shared_from_this(); }
    std::shared_ptr<IMode> Forward() override;
    std::shared_ptr<IMode> Back() override;
    void PauseApplication() override {}
    void Visit(IModeVisitor& visitor) override { visitor.Visit(*this); }

   private:
    AnimationController* _parent;
  };

  class Record : public IMode, public std::enable_shared_from_this<Record> {
   public:
    explicit Record(AnimationController* parent);
    ModeId Id() const override { return ModeId::Record; }
    std::shared_ptr<IMode> Update(const TouchList& touchUps, const TouchList& touchDowns) override;
    std::shared_ptr<IMode> Forward() override;
    std::shared_ptr<IMode> Back() override;
    void PauseApplication() override;
    void Visit(IModeVisitor& visitor) override { visitor.Visit(*this); }

   private:
    AnimationController* _parent;
  };

  class UIUpdater : public IModeVisitor {
   public:
    // The panels' slides run on `runner`.
    UIUpdater(engine::Component* runner, UIControls controls, std::function<void()> onBackCallback,
              std::function<void()> onForwardCallback)
        : _runner(runner),
          _controls(std::move(controls)),
          _onBackCallback(std::move(onBackCallback)),
          _onForwardCallback(std::move(onForwardCallback)) {}
    void Visit(Setup& mode) override;
    void Visit(Record& mode) override;
    void Visit(CountdownMode& mode) override;

   private:
    void SetControlVisiblility(const engine::Color& borderColor, ControlVisibility visibility, const std::function<void()>& back,
                               const std::function<void()>& forward);
    void AnimateCanvasGroup(engine::ui::CanvasGroup* panel, bool show, const engine::Vector2& endPos);

    engine::Ref<engine::Component> _runner;
    UIControls _controls;
    std::function<void()> _onBackCallback, _onForwardCallback;
  };

  AnimationController() = default;

  // Opens the record screen for a new take with `characters` (ids, in the
  // order they were chosen).
  static bool ProceedToScreen(const Cartoons::Cartoon& cartoon, const Cartoons::CartoonScene& scene,
                              std::vector<int> characters, bool shouldBlackoutTilLoaded);
  // Opens it to record a recorded scene again, with the cast it was recorded with.
  static bool ProceedToScreenRerecord(const Cartoons::Cartoon& cartoon, const Cartoons::CartoonScene& scene,
                                      bool shouldBlackoutTilLoaded);
  static bool ProceedToScreen(std::shared_ptr<RequiredData> requiredData);

  EScreens GetScreenName() const override { return SCREEN_NAME; }
  engine::FrameTask OnStateFlowEnterState(std::string previousState, std::string currentState) override;
  engine::FrameTask OnStateFlowExitState(std::string currentState, std::string nextState) override;

  void OnBackButton();
  void OnForwardButton();
  void OnPressRecordButton();
  void OnPressStopButton();
  void ProceedToMusic();
  void ProceedToStoryArc();
  void OnRedo();
  // Plays the screen's scene back on the stage (the take's voice from memory
  // when it has one).
  void PlayCurrentScene(std::function<void(std::shared_ptr<IPlayhead>)> onComplete);

  // The cast on the stage.
  static void AddCharacters(SkitCanvas* stage, const std::vector<int>& characterIds, std::function<void()> onComplete);
  static void AddCharactersDirect(SkitCanvas* stage, const std::vector<int>& characterIds,
                                  std::function<void()> onComplete);
  static engine::FrameTask GrowCharacter(Character* character);
  // One more character on the stage, or none (logged) when the stage holds
  // MAX_NUM_CHARACTERS already; the caller starts the task.
  static std::optional<engine::FrameTask> AddCharacter(SkitCanvas* stage, int characterId,
                                                       CartoonPlayer::CharacterCallback callback);

  // The thumbnails of a scene as the camera sees it now: 853 x 480 (level 0)
  // and 426 x 240 (level 1), each a PNG under "thumbnails" with its row.
  static void SaveThumbnails(Cartoons::CartoonQueries rows, engine::render::Camera* camera, int sceneId,
                             const std::function<void()>& completion);

  // State, for the screen's layout and its tests.
  SkitCanvas* GetSkitCanvas() const { return _skitCanvas.Get(); }
  const std::shared_ptr<IMode>& Mode() const { return _mode; }
  void SetMode(std::shared_ptr<IMode> mode);
  bool HasRecorded() const { return _startRecordTime > 0.0; }
  const std::shared_ptr<RequiredData>& GetRequiredData() const { return _requiredData; }
  const Cartoons::CartoonScene& SceneScript() const { return _sceneScript; }
  const std::vector<int>& CharactersToAdd() const { return _charactersToAdd; }
  const UIControls& Controls() const { return _controls; }
  Skitmaster::Countdown* GetCountdown() const { return _countdown.Get(); }
  const Alert& PermissionDeniedAlert() const { return _permissionDeniedAlert; }
  // The running take, or the last one of this visit.
  const std::shared_ptr<Skitmaster::Take>& CurrentTake() const { return _take; }
  // The stage's step in Setup and Record, once the stage is loaded.
  Skitmaster::StageStep* GetStageStep() const { return _stageStep.get(); }
  const std::vector<AnimationTouchActionPtr>& TouchActions() const;

  // The screen's scene, built in code.
  static void BuildScene(engine::Scene& scene);
  void SetLayout(UIControls controls, Skitmaster::Countdown* countdown, engine::SceneObject* medallionLayer,
                 MockData mockData);

 protected:
  void Awake() override;
  void ScreenStart() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool focused) override;
  void OnDestroy() override;

 private:
  friend class Setup;
  friend class CountdownMode;
  friend class Record;

  std::shared_ptr<RequiredData> MockRequiredData();
  static SkitCanvasVisualTarget ShowLook();
  static SkitCanvasVisualTarget HideLook(bool colorPreMultiply);
  void OnStageLoaded(SkitCanvas* stage);
  // The setting could not be shown (a damaged bundle): the alert, and on to
  // the story arc once it ends, where the scene's setting is chosen again.
  void OnSettingFailure(const std::string& bundleName);
  void OnSetupReady(std::shared_ptr<IMode> mode, const Cartoons::Cartoon& cartoon, const Cartoons::CartoonScene& scene,
                    std::vector<int> characters);
  std::shared_ptr<IMode> PrepareToLeaveScreen();
  void ProceedToCharacterSelect();

  void StepStage(const TouchList& touchUps, const TouchList& touchDowns, float deadZoneShare);
  void DropTouchActions();

  void StartCountdown();
  void OnCountdownFinish();
  void StartRecording();
  void BeginTake();
  void StopRecording(const std::function<void()>& completion);
  engine::FrameTask RecordingTimer();
  std::shared_ptr<IMode> OnCaptureFailure(const std::exception_ptr& error);
  void OnTakeStartFailure(const std::exception& error);
  // The take ended with nothing kept: the alert, and Setup again.
  void OnTakeLost(const std::string& reason);
  // Stops the take's timers and the stage's fingers and medallions.
  void EndTakeOnStage();
  void LogCastAnalytics();
  engine::render::Camera* ScreenshotCamera() const;

  UIControls _controls;
  engine::Ref<Skitmaster::Countdown> _countdown;
  engine::Ref<engine::SceneObject> _medallionLayer;
  // The layers that fingers pick: everything but the UI.
  int _touchOverlapMask = 0;
  Drag3D::Scheme _characterDragScheme{};
  // The touch actions, medallions and drags of Setup and Record.
  std::unique_ptr<Skitmaster::StageStep> _stageStep;
  MockData _mockData;

  engine::Ref<SkitCanvas> _skitCanvas;
  Cartoons::Cartoon _cartoonScript;
  Cartoons::CartoonScene _sceneScript;
  std::vector<int> _charactersToAdd;
  double _startRecordTime = 0.0;
  // The running take, or the last one.
  std::shared_ptr<Skitmaster::Take> _take;
  std::shared_ptr<engine::AudioClip> _audioClip;
  std::shared_ptr<IMode> _mode;
  std::unique_ptr<UIUpdater> _uiUpdater;
  std::shared_ptr<RequiredData> _requiredData;
  Alert _permissionDeniedAlert;
  engine::TaskHandle _recordingTimerCoroutine;
  engine::TaskHandle _timerFill;
};

}  // namespace Skitmaster
