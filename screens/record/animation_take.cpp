// The record screen's take: the record button, the thumbnails, the countdown, the start, the
// minute's limit, the stop and its failures, and the replay of the scene.
#include "screens/record/animation_controller.h"

#include "bridge/analytics/events.h"
#include "bridge/analytics/log.h"
#include "data/db/cartoon_methods.h"
#include "data/db/app_queries.h"
#include "data/db/cartoon_tool.h"
#include "engine/audio/microphone.h"
#include "framework/async/component_extensions.h"
#include "framework/localisation/localized.h"
#include "screens/handover/hand_over_records.h"
#include "stage/canvas/skit_canvas_scene_controller.h"

namespace Skitmaster {

using engine::Log;

// --- The take -------------------------------------------------------------

void AnimationController::OnPressRecordButton() {
  // The mode is checked here and again in StartCountdown, because the answer to the microphone
  // request can come after the mode has changed. A press outside Setup does nothing.
  if (!_mode || _mode->Id() != ModeId::Setup) return;
  engine::Ref<AnimationController> self(this);
  ComponentExtensions::PerformAfter(this, engine::Microphone::RequestUserAuthorization(), [self] {
    if (!self) return;
    if (engine::Microphone::HasUserAuthorization()) {
      self->StartCountdown();
      return;
    }
    // The alert is kept so that OnApplicationFocus can tell whether it is still open; the callback
    // puts an empty Alert back.
    self->_permissionDeniedAlert =
        Alert::Present("StandardAlert", Localized::Str(PERMISSION_ALERT_TITLE), Localized::Str(PERMISSION_ALERT_MESSAGE),
                       {}, {}, {}, {}, [self] {
                         if (self) self->_permissionDeniedAlert = Alert();
                       });
    Log::Error("we don't have access to the microphone");
  });
}

// The focus flag is ignored: what counts is an open denial alert and a microphone that is now
// authorized. The countdown then starts without a second press on the button.
void AnimationController::OnApplicationFocus(bool) {
  if (!_permissionDeniedAlert.IsDismissed() && engine::Microphone::HasUserAuthorization()) {
    _permissionDeniedAlert.Dismiss();
    StartCountdown();
  }
}

void AnimationController::OnApplicationPause(bool paused) {
  if (paused && _mode) {
    // The local pointer keeps the mode alive through the call, which may replace _mode by way of
    // SetMode.
    std::shared_ptr<IMode> mode = _mode;
    mode->PauseApplication();
  }
}

engine::render::Camera* AnimationController::ScreenshotCamera() const {
  SkitCanvas* stage = _skitCanvas.Get();
  return stage ? stage->RenderCamera() : nullptr;
}

void AnimationController::StartCountdown() {
  if (!_mode || _mode->Id() != ModeId::Setup) return;
  Cartoons::CartoonQueries db = Cartoons::AppDatabase().cartoons;
  // Clearing comes before SaveThumbnails: in the other order it would remove the new thumbnails
  // with the old take.
  db.ClearRecording(_sceneScript);
  engine::Ref<AnimationController> self(this);
  SaveThumbnails(db, ScreenshotCamera(), _sceneScript.Id, [self] {
    if (!self) return;
    if (auto* countdown = self->_countdown.Get()) {
      // The finish action is set before the object is activated, because activation runs
      // Countdown::OnEnable and starts the timeline.
      countdown->SetCountdownFinishAction(engine::WhileAlive(self, &AnimationController::OnCountdownFinish));
      countdown->sceneObject()->SetActive(true);
    }
    self->SetMode(std::make_shared<CountdownMode>(self.Get()));
  });
}

void AnimationController::SaveThumbnails(Cartoons::CartoonQueries rows, engine::render::Camera* camera, int sceneId,
                                         const std::function<void()>& completion) {
  rows.AddSceneThumbnails(camera, sceneId, THUMBNAIL_HEIGHT, THUMBNAIL_ASPECT_RATIO);
  // Called before SaveThumbnails returns. If AddSceneThumbnails throws, the countdown never
  // appears and the mode stays Setup.
  completion();
}

void AnimationController::OnCountdownFinish() {
  // Hiding the object lets the next SetActive(true) fire OnEnable again for another take.
  if (auto* countdown = _countdown.Get()) countdown->sceneObject()->SetActive(false);
  StartRecording();
}

void AnimationController::StartRecording() {
  Log::Info("Start recording:" + std::to_string(engine::Time::realtimeSinceStartup()));
  // The minute is counted from here, a little before BeginTake sets _startRecordTime at the end of
  // the frame. A take that fails to start therefore has a running timer to stop.
  _recordingTimerCoroutine = StartTask(RecordingTimer());
  if (SkitCanvasSceneController* stageController = SkitCanvasSceneController::Instance()) {
    StartTask(stageController->FadeInCoroutine(HideLook(true)));
  }
  engine::Ref<AnimationController> self(this);
  ComponentExtensions::PerformAtEndOfFrame(this, engine::WhileAlive(self, &AnimationController::BeginTake));
}

void AnimationController::BeginTake() {
  SkitCanvas* stage = _skitCanvas.Get();
  try {
    if (!stage) throw engine::MissingException("no stage to record");
    _take = Take::Start(Cartoons::AppDatabase().cartoons, *stage, _sceneScript, *s_charEventSerializerFactory());
    _audioClip.reset();
    _startRecordTime = _take->StartTime();
  } catch (const std::exception& e) {
    OnTakeStartFailure(e);
    return;
  }
  auto mode = std::make_shared<Record>(this);
  SetMode(mode);
  TouchList held;
  Touches::CalcHeldTouches(held);
  // Fingers already down when the take begins are handed to Record at once, without waiting for
  // its next regular update.
  mode->Update({}, held);
}

void AnimationController::OnTakeStartFailure(const std::exception& error) {
  Log::Error(std::string("the take could not start: ") + error.what());
  // Stops the timer StartRecording has already begun; left running, it would later find the Setup
  // mode and try to stop a take that does not exist.
  EndTakeOnStage();
  // When Take::Start throws, the assignment never happens and _take may still hold an earlier
  // take.
  _take.reset();
  // The thumbnails were taken for this take: it leaves nothing.
  try {
    // The clearing has its own try block because the database can fail too, and the alert and the
    // return to Setup must still follow.
    Cartoons::AppDatabase().cartoons.ClearRecording(_sceneScript);
  } catch (const std::exception& e) {
    Log::Error(std::string("the failed take's thumbnails stay until the sweep: ") + e.what());
  }
  _audioClip.reset();
  _startRecordTime = 0.0;
  Alert::Present("StandardAlert", Localized::Str(RECORD_FAILED_TITLE), Localized::Str(RECORD_FAILED_MESSAGE));
  if (Qanalytics::ILog* log = Qanalytics::Log::Instance()) {
    log->LogError(QanalyticsEvents::Session::ERROR, error.what(), &error);
  }
  SetMode(std::make_shared<Setup>(this));
}

void AnimationController::OnTakeLost(const std::string& reason) {
  Log::Error("the take is lost: " + reason);
  _audioClip.reset();
  _startRecordTime = 0.0;
  // With no take, as when StopRecording finds none, the scene stays as it was.
  if (_take) _sceneScript = _take->Scene();
  // The take names the part that failed first: its voice, or the video.
  const bool voiceFailed = reason.rfind("the voice", 0) == 0;
  // The text of the reason picks the message: one that starts with "the voice" gives
  // VOICE_FAILED_MESSAGE, while "no take to stop" gives RECORD_FAILED_MESSAGE. Rewording a reason
  // can change the alert.
  Alert::Present("StandardAlert", Localized::Str(RECORD_FAILED_TITLE),
                 Localized::Str(voiceFailed ? VOICE_FAILED_MESSAGE : RECORD_FAILED_MESSAGE));
  if (Qanalytics::ILog* log = Qanalytics::Log::Instance()) {
    log->LogError(QanalyticsEvents::Session::ERROR, reason, nullptr);
  }
  SetMode(std::make_shared<Setup>(this));
}

std::shared_ptr<AnimationController::IMode> AnimationController::OnCaptureFailure(const std::exception_ptr& error) {
  Log::Error("error recording video");
  // The take goes: the scene is left unrecorded.
  EndTakeOnStage();
  // StopRecording passes true here to keep the take; false discards it, with no runner and no
  // callback. The scene is read back only after this call.
  _take->Stop(nullptr, false, nullptr);
  _sceneScript = _take->Scene();
  _audioClip.reset();
  _startRecordTime = 0.0;
  Log::Info("proceed to storyarc");
  AppScreensManager::ProceedToScreen(EScreens::StoryArc, std::make_shared<StoryArcRequiredData>(_cartoonScript));
  Log::Info("present alert");
  Alert::Present("StandardAlert", Localized::Str(RECORD_FAILED_TITLE), Localized::Str(RECORD_FAILED_MESSAGE));
  if (Qanalytics::ILog* log = Qanalytics::Log::Instance()) {
    try {
      // Rethrowing is how the text inside an exception_ptr is reached; anything not derived from
      // std::exception is logged with a fixed text.
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      log->LogError(QanalyticsEvents::Session::ERROR, e.what(), &e);
    } catch (...) {
      log->LogError(QanalyticsEvents::Session::ERROR, "the capture failed", nullptr);
    }
  }
  return nullptr;
}

engine::FrameTask AnimationController::RecordingTimer() {
  co_await engine::Seconds(ANIMATION_MAX_LENGTH_SEC);
  if (!_mode) co_return;
  // Clearing the mode first makes a later press on STOP return early, so the take is stopped once.
  // OnPressStopButton does the same against the timer.
  SetMode(nullptr);
  engine::Ref<AnimationController> self(this);
  StopRecording([self] {
    // ProceedToMusic is handed to the alert, so the screen changes after the message has gone, not
    // as soon as the take is kept.
    Alert::Present("TimedMessageAlert", "", OUT_OF_TIME_MESSAGE, {}, {}, {}, {}, engine::WhileAlive(self, &AnimationController::ProceedToMusic));
  });
}

void AnimationController::OnPressStopButton() {
  if (!_mode) return;
  SetMode(nullptr);
  engine::Ref<AnimationController> self(this);
  StopRecording(engine::WhileAlive(self, &AnimationController::ProceedToMusic));
}

// Shared by the normal stop, the failed start and the failed capture. It leaves _take alone, since
// each caller ends the take differently.
void AnimationController::EndTakeOnStage() {
  _recordingTimerCoroutine.Stop();
  _recordingTimerCoroutine = {};
  _timerFill.Stop();
  if (_stageStep) {
    _stageStep->DropTouchActions();
    _stageStep->DropMedallions();
  }
}

void AnimationController::StopRecording(const std::function<void()>& completion) {
  Log::Info("stop:" + std::to_string(engine::Time::realtimeSinceStartup()));
  EndTakeOnStage();
  // The callback holds this copy too, so the take lives until its stop has finished, even if the
  // screen goes first.
  std::shared_ptr<Take> take = _take;
  if (!take) {
    OnTakeLost("no take to stop");
    return;
  }
  // The voice is written in the background; the screen moves on once the
  // take is kept, on a runner that outlives the screen.
  engine::Component* runner = SkitCanvasSceneController::Instance();
  engine::Ref<AnimationController> self(this);
  take->Stop(runner ? runner : this, true, [self, take, completion](Take::EEnd end, const std::string& reason) {
    if (!self) return;
    // A discarded take never reaches completion, so the music screen does not open; OnTakeLost
    // returns to Setup instead.
    if (end == Take::EEnd::Discarded) {
      self->OnTakeLost(reason);
      return;
    }
    self->_sceneScript = take->Scene();
    self->_audioClip = take->VoiceClip();
    if (completion) completion();
  });
}

void AnimationController::PlayCurrentScene(std::function<void(std::shared_ptr<IPlayhead>)> onComplete) {
  SkitCanvas* stage = _skitCanvas.Get();
  if (!stage) return;
  std::shared_ptr<IAudioClipLoader> loader;
  // StopRecording leaves the voice clip in memory, so a replay right after a take uses it
  // directly; without one, the other loader is used.
  if (_audioClip) {
    const auto path = Cartoons::CartoonSceneMethods::AbsoluteAudioRecordingPath(_sceneScript);
    loader = PassAudioClipLoader::Make(_audioClip, path ? path->string() : std::string());
  } else {
    loader = WWWAudioClipLoader::Make(this);
  }
  CartoonPlayer::PlayScene(_sceneScript, stage, loader, s_charEventSerializerFactory(),
                           [onComplete](CartoonPlayer::PlayFunction play, std::shared_ptr<IPlayhead> playhead) {
                             // Playback starts before the caller receives the playhead; onComplete
                             // is called even when there is no play function.
                             if (play) play();
                             if (onComplete) onComplete(std::move(playhead));
                           });
}

}  // namespace Skitmaster
