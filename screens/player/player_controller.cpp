/*
 * Plays a cartoon's recorded scenes one after another on the stage, between a title card and end
 * credits, and then leaves through a completion callback. ScreenStart collects the scenes and
 * their durations, the enter state dresses the stage for the first and starts Intro, and
 * PlayCurrentScene gets a playhead from IScenePlayback. Update watches that playhead and, when it
 * has run out, starts SwitchScenes or StartCredits. Intro, SwitchScenes and the callbacks that
 * receive a canvas or playhead carry the _generation they began with; OnReplay raises it, so late
 * results from before a replay are ignored.
 */
#include "screens/player/player_controller.h"

#include <algorithm>

#include "data/db/cartoon_methods.h"
#include "data/db/db.h"
#include "data/db/newest_cartoon.h"
#include "engine/assets/resources.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/widgets.h"
#include "framework/anim/animation_constants.h"
#include "framework/localisation/localized.h"
#include "platform/tween/ui_tweens.h"
#include "screens/layout/screen_layout.h"
#include "screens/menu/main_menu_controller.h"
#include "stage/canvas/skit_canvas.h"
#include "stage/canvas/skit_canvas_scene_controller.h"
#include "ui/globalui/global_ui.h"
#include "ui/graphics/drawn_graphics.h"
#include "ui/styles/styled_label.h"
#include "ui/widgets/widgets.h"

namespace Skitmaster {

using engine::Color;
using engine::SceneObject;
using engine::Vector2;
using engine::ui::RectTransform;

namespace {


// Switches the whole object and not just the component; a null component is passed over.
void SetShown(engine::Component* c, bool shown) {
  if (c) c->sceneObject()->SetActive(shown);
}

// Reads the object's own switch, so a button can count as shown while a parent of it is hidden.
bool IsShown(const engine::Component* c) { return c && c->sceneObject()->activeSelf(); }

}  // namespace

// --- Entering and leaving -----------------------------------------------------

bool PlayerController::ProceedToScreen(const Cartoons::Cartoon& cartoon, std::function<void()> completeCallback) {
  // The callback travels in the record to ScreenStart, which keeps it until OnBack runs it.
  return AppScreensManager::ProceedToScreen(SCREEN_NAME, std::make_shared<RequiredData>(cartoon, std::move(completeCallback)),
                                            AppScreensManager::SLEEP_TIMEOUT);
}

// With true the look names opaque black as its colour; with false it names no colour at all. The
// exit state uses the first, scene changes and credits the second.
SkitCanvasVisualTarget PlayerController::DarkLook(bool blackSetExplicitly) {
  std::optional<Color> black;
  if (blackSetExplicitly) black = Color(0.0f, 0.0f, 0.0f, 1.0f);
  return SkitCanvasVisualTarget(SkitCanvasVisualTarget::EType::None, black, std::nullopt, std::nullopt, 0.0f, 0.0f, 0.0f,
                                1.75f, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false,
                                SkitCanvasUI::ColorPreMultiply);
}

// The same as DarkLook(false) except for its type, Animation in place of None.
SkitCanvasVisualTarget PlayerController::FirstDarkLook() {
  return SkitCanvasVisualTarget(SkitCanvasVisualTarget::EType::Animation, std::nullopt, std::nullopt, std::nullopt, 0.0f,
                                0.0f, 0.0f, 1.75f, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false,
                                SkitCanvasUI::ColorPreMultiply);
}

// Differs from DarkLook(true) in the colour alone, white for black. PlayCurrentScene fades to it
// once the scene has its playhead.
SkitCanvasVisualTarget PlayerController::ClearLook() {
  return SkitCanvasVisualTarget(SkitCanvasVisualTarget::EType::None, Color::White(), std::nullopt, std::nullopt, 0.0f, 0.0f,
                                0.0f, 1.75f, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false,
                                SkitCanvasUI::ColorPreMultiply);
}

// Yields a setting in every case: the scene's own, else the stage's default, else an empty
// Background when there is no stage or no default.
Cartoons::Background PlayerController::SettingOf(const Cartoons::CartoonScene& scene) {
  if (auto setting = Cartoons::CartoonSceneMethods::Background(scene)) return *setting;
  engine::Log::Error("PlayerController: scene " + std::to_string(scene.Id) + " has no setting; showing the default one");
  SkitCanvasSceneController* stage = SkitCanvasSceneController::Instance();
  auto fallback = stage ? stage->GetDefaultBackground() : std::nullopt;
  return fallback.value_or(Cartoons::Background{});
}

void PlayerController::ScreenAwake() {
  // The card is hidden by its alpha, the same canvas group that Intro later hands to ShowTitle.
  if (auto* card = _creditsCanvasGroup.Get()) card->SetAlpha(0.0f);
  _isBackButtonVisible = false;
  _canShowVideoControls = false;
  if (GlobalUI* ui = GlobalUI::Instance()) ui->RemoveBackButton(UIUtils::EDirection::Left);
}

void PlayerController::ScreenStart() {
  RequiredDataManager* store = RequiredDataManager::Instance();
  std::shared_ptr<RequiredData> record = store ? store->Pop<RequiredData>() : nullptr;
  if (record) {
    _cartoon = record->Cartoon;
    _completeCallback = record->CompletionAction;
  } else {
    // Opened on its own: the newest cartoon with a take, and home at the end.
    engine::Log::Info("mocking in cartoon");
    _openedAlone = true;
    _cartoon = Cartoons::NewestCartoon(true);
    _completeCallback = [] { MainMenuController::ProceedToScreen(false, std::nullopt, nullptr); };
  }
  // A cartoon can run long without a touch, during which the device might otherwise go to sleep.
  // Set ahead of the early return, so it also holds when there is nothing to play.
  engine::Screen::SetSleepTimeout(engine::Screen::NeverSleep);
  if (!_cartoon) {
    ShowNothingToPlay(Localized::Str("There is no cartoon to play yet. Make one, then come back!"));
    return;
  }

  // _scenes and _durations run in parallel: index i means the same scene in both, which
  // ProgressShare relies on. Unrecorded scenes are left out, so _sceneIndex counts recorded ones
  // and may differ from the scene's place in the cartoon.
  _scenes.clear();
  for (auto& scene : Cartoons::CartoonMethods::Scenes(*_cartoon)) {
    if (Cartoons::CartoonSceneMethods::IsRecorded(scene)) _scenes.push_back(std::move(scene));
  }
  _sceneIndex = 0;
  _durations.clear();
  _totalDuration = 0.0f;
  for (const auto& scene : _scenes) {
    _durations.push_back(Cartoons::CartoonSceneMethods::Duration(scene));
    _totalDuration += _durations.back();
  }
  SetupTitle(*_cartoon, _title.Get(), _director.Get());
  SetupEndCredits(*_cartoon, _endCredits.Get());
  // A scene whose recording cannot be read lasts 0 s: with nothing but such
  // scenes there is nothing to play.
  if (_scenes.empty() || !(_totalDuration > 0.0f)) {
    engine::Log::Error("PlayerController: cartoon " + std::to_string(_cartoon->Id) + " has no scene that can play");
    ShowNothingToPlay(Localized::Str("This cartoon has no scenes to play yet."));
  }
}

// Sets the flag that makes the enter state turn off before it dresses the stage and that stops
// OnReplay. Both would otherwise call _scenes.front(), which is undefined on an empty list.
void PlayerController::ShowNothingToPlay(const std::string& message) {
  _nothingToPlay = true;
  _nothingToPlayMessage = message;
  if (auto* text = _nothingToPlayText.Get()) text->SetTextString(message);
  if (auto* panel = _nothingToPlayPanel.Get()) panel->SetActive(true);
}

engine::FrameTask PlayerController::OnStateFlowEnterState(std::string, std::string) {
  co_await AppScreensManager::PreScreenEnterCoroutine(this);
  engine::Ref<PlayerController> self(this);
  if (_nothingToPlay) {
    if (GlobalUI* ui = GlobalUI::Instance()) {
      ui->SetBackButtonCallback(
          engine::WhileAlive(self, &PlayerController::OnBack),
          UIUtils::EDirection::Right, GlobalUI::EButtonTypes::Home, UIStyles::EButtonStyles::GlobalNavLight, "");
    }
    AppScreensManager::PostScreenEnter(_eventSystem.Get(), true);
    // A caller's way on is taken at once; the screen opened on its own
    // waits for the child to go home.
    if (!_openedAlone) OnBack();
    co_return;
  }
  if (SkitCanvasSceneController* stage = SkitCanvasSceneController::Instance()) {
    // Copied before the wait, so that a canvas arriving after a replay is not taken for the new
    // run's.
    const int generation = _generation;
    auto dress = stage->SetAndFadeInCoroutine(
        SettingOf(_scenes.front()), FirstDarkLook(),
        [self, generation](SkitCanvas* canvas) {
          if (self && self->_generation == generation) self->_skitCanvas = canvas;
        },
        DarkLook());
    co_await std::move(dress);
  }
  AppScreensManager::PostScreenEnter(_eventSystem.Get(), true);
  _sceneTask = StartTask(Intro(_generation));
}

engine::FrameTask PlayerController::OnStateFlowExitState(std::string, std::string) {
  AppScreensManager::PreScreenExit(_eventSystem.Get());
  // Nothing of the cartoon plays on over the next screen.
  if (SkitCanvas* canvas = _skitCanvas.Get()) {
    // The fade below is awaited, so sound left running would be heard until it ends.
    if (engine::AudioSource* voice = canvas->VoiceAudioSource()) voice->Pause();
    if (engine::AudioSource* music = canvas->MusicAudioSource()) music->Pause();
  }
  if (SkitCanvasSceneController* stage = SkitCanvasSceneController::Instance()) {
    auto fade = stage->FadeOutCoroutine(DarkLook(true));
    co_await std::move(fade);
  }
}

// --- Playing the scenes ---------------------------------------------------------

engine::FrameTask PlayerController::Intro(int generation) {
  auto title = ShowTitle(_creditsCanvasGroup.Get());
  co_await std::move(title);
  // The title card takes time, so generation and index are checked again after it and not before.
  if (generation != _generation || _sceneIndex >= static_cast<int>(_scenes.size())) co_return;
  PlayCurrentScene(_scenes[_sceneIndex], generation, true);
}

// The scene is taken by value because this is a coroutine: its frame outlives the caller's
// statement, and a reference could dangle after the first wait. SwitchScenes takes its scene by
// value for the same reason.
engine::FrameTask PlayerController::DressStage(Cartoons::CartoonScene scene, SkitCanvasVisualTarget show,
                                               SkitCanvasVisualTarget hide, int generation) {
  SkitCanvasSceneController* stage = SkitCanvasSceneController::Instance();
  if (!stage) co_return;
  engine::Ref<PlayerController> self(this);
  auto dress = stage->SetAndFadeInCoroutine(
      SettingOf(scene), std::move(show),
      [self, generation](SkitCanvas* canvas) {
        if (self && self->_generation == generation) self->_skitCanvas = canvas;
      },
      std::move(hide));
  co_await std::move(dress);
}

// Keeps at most one fade in _stageFade, whether it goes in to ClearLook or out to DarkLook.
void PlayerController::FadeStage(engine::FrameTask fade) {
  // A fade that has not reached its look yet would wait for it for ever.
  _stageFade.Stop();
  _stageFade = StartTask(std::move(fade));
}

engine::FrameTask PlayerController::SwitchScenes(Cartoons::CartoonScene scene, int generation) {
  _stageFade.Stop();
  if (auto* canvas = _skitCanvas.Get()) IScenePlayback::Current().StopPlayback(canvas);
  // Emptied before dressing, so that if no new canvas arrives PlayCurrentScene finds null and
  // skips the scene, and does not play it on the old canvas.
  _skitCanvas = nullptr;
  auto dress = DressStage(scene, DarkLook(), DarkLook(), generation);
  co_await std::move(dress);
  // A replay during the wait has already started its own run; going on would put this scene over
  // it.
  if (generation != _generation) co_return;
  PlayCurrentScene(scene, generation, false);
}

void PlayerController::PlayCurrentScene(const Cartoons::CartoonScene& scene, int generation, bool first) {
  engine::Ref<PlayerController> self(this);
  // Runs when the playback has prepared the scene, perhaps frames later, so it captures a Ref and
  // the generation by value.
  auto ready = [self, generation, first](std::function<void()> playFunction, std::shared_ptr<IPlayhead> playhead) {
    // A replay since this preparation began has made it stale.
    if (!self || self->_generation != generation) return;
    // With no playhead given, a one-second clock that nobody starts takes its place. It stands at
    // 0 without playing, which Update reads as a finished scene, so the cartoon moves on and does
    // not stall.
    self->_playhead = playhead ? std::move(playhead) : std::make_shared<SeekablePlayhead>(1.0f);
    // Must come before the next Update: a playhead still at 0 and not playing would be taken for
    // the end of the scene.
    if (playFunction) playFunction();
    // The first scene has no waiting flag to clear, since Update does nothing until a playhead
    // exists. It opens the controls instead; later scenes clear the flag that Update set.
    if (first) {
      self->_canShowVideoControls = true;
    } else {
      self->_isWaitingForPlaying = false;
    }
    if (SkitCanvasSceneController* stage = SkitCanvasSceneController::Instance()) {
      // The stage was dressed in a dark look, so the picture comes up only now that the scene has
      // its clock.
      self->FadeStage(stage->FadeInCoroutine(ClearLook()));
    }
  };
  SkitCanvas* canvas = _skitCanvas.Get();
  if (!canvas) {
    engine::Log::Error("PlayerController: no stage for scene " + std::to_string(scene.Id) + "; it is skipped");
    ready(nullptr, nullptr);
    return;
  }
  IScenePlayback::Current().PlayScene(scene, canvas, this, std::move(ready));
}

// Adds the full length of the scenes before this one to the playhead's time. With durations 4, 6
// and 10 s, scene index 1 at 3 s gives (4 + 3) / 20 = 0.35.
float PlayerController::ProgressShare() const {
  // Written as a negated "greater than" so that a NaN total is turned away along with 0, before
  // the division.
  if (!(_totalDuration > 0.0f) || !_playhead) return 0.0f;
  // After the last scene _sceneIndex goes beyond the list; the clamp keeps the loop inside
  // _durations. With 3 scenes, index 4 counts as 3.
  const int before = std::clamp(_sceneIndex, 0, static_cast<int>(_durations.size()));
  float elapsed = 0.0f;
  for (int i = 0; i < before; ++i) elapsed += _durations[i];
  return std::clamp((elapsed + _playhead->Time()) / _totalDuration, 0.0f, 1.0f);
}

void PlayerController::SetProgressShare(float share) {
  // The bar is slid and not resized: share 0.35 of a bar 800 wide puts it at x = 280.
  if (auto* bar = _progress.Get()) bar->SetAnchoredPosition(Vector2(share * bar->sizeDelta().x, 0.0f));
}

void PlayerController::Update() {
  if (!_playhead) return;
  // The stage of this frame's scene: a switch started below lets go of it,
  // but its music still follows the voice that has just ended.
  SkitCanvas* canvas = _skitCanvas.Get();
  // Skipped while not playing, so a playhead that has returned to 0 at a scene's end does not
  // throw the bar back.
  if (_playhead->IsPlaying()) SetProgressShare(ProgressShare());

  const int count = static_cast<int>(_scenes.size());
  // A scene is over when its playhead is idle and back at 0. A pause partway has progress above 0
  // and so does not count as the end.
  if (!_isWaitingForPlaying && !_playhead->IsPlaying() && _playhead->Progress() <= 0.0f) {
    // With 2 scenes the index goes from 0 to 1, which switches, then to 2, which equals the count
    // and starts the credits. Past that neither branch is taken, so they start once per run.
    ++_sceneIndex;
    if (_sceneIndex < count) {
      // Without a playhead Update returns at its top and the play and pause buttons do nothing,
      // until PlayCurrentScene's callback brings the next one.
      _playhead = nullptr;
      _isWaitingForPlaying = true;
      _sceneTask = StartTask(SwitchScenes(_scenes[_sceneIndex], _generation));
    } else if (_sceneIndex == count) {
      StartCredits();
      ++_sceneIndex;
    }
  }

  // The music follows the voice: it pauses with it and resumes with it.
  if (canvas) {
    engine::AudioSource* voice = canvas->VoiceAudioSource();
    engine::AudioSource* music = canvas->MusicAudioSource();
    if (voice && music) {
      if (voice->isPlaying() && !music->isPlaying() && music->clip()) {
        // UnPause carries on music that was paused. Music that has not been started is still
        // silent after it, and then Play begins it.
        music->UnPause();
        if (!music->isPlaying()) music->Play();
      } else if (!voice->isPlaying() && music->isPlaying()) {
        music->Pause();
      }
    }
  }
}

void PlayerController::StartCredits() {
  _canShowVideoControls = false;
  SetVideoControlsShown(false);
  engine::ui::Image* background = _creditsBackground.Get();
  EndCredits* credits = _endCredits.Get();
  // With no credits to show, the screen leaves at once by the same way the finished credits take.
  if (!background || !credits) {
    OnBack();
    return;
  }
  // Made transparent before it is activated, so the background does not flash up at full strength
  // ahead of its fade.
  background->SetColor(ColorExtensions::GetWithAlpha(background->color(), 0.0f));
  background->sceneObject()->SetActive(true);

  engine::Ref<PlayerController> self(this);
  engine::Ref<EndCredits> creditsRef(credits);
  _creditsSequence = platform::tween::Tweens::NewSequence();
  // The steps run in order: background in, credits on with applause, the roll, a hold, then
  // OnBack. The callbacks fire later, so the screen and the credits are each tested through a Ref.
  _creditsSequence
      .Append(platform::tween::FadeTo(background, 1.0f, AnimationConstants::BACKGROUND_FADE_TIME)
                  .SetEase(AnimationConstants::ONSCREEN_TWEEN_EASE()))
      .AppendCallback([self, creditsRef] {
        if (creditsRef) creditsRef->sceneObject()->SetActive(true);
        if (self && self->_applause) self->_applause->Play();
      })
      .Append(RollCredits(credits->Rect()))
      .AppendInterval(END_CREDITS_HANG_TIME)
      .AppendCallback(engine::WhileAlive(self, &PlayerController::OnBack))
      .SetTarget(this);
  if (SkitCanvasSceneController* stage = SkitCanvasSceneController::Instance()) {
    // Runs beside the sequence, not as part of it, so the stage darkens while the background comes
    // in.
    FadeStage(stage->FadeOutCoroutine(DarkLook()));
  }
}

bool PlayerController::AreCreditsRolling() const { return _creditsSequence.IsActive(); }

// --- Controls -------------------------------------------------------------------

void PlayerController::SetVideoControlsShown(bool shown) {
  if (auto* controls = _videoControls.Get()) controls->SetActive(shown);
}

// Exactly one of the two buttons is on: play is true when the cartoon is paused and false when it
// runs.
void PlayerController::SetPlayPauseShown(bool play) {
  SetShown(_playButton.Get(), play);
  SetShown(_pauseButton.Get(), !play);
}

bool PlayerController::AreVideoControlsShown() const {
  const SceneObject* controls = _videoControls.Get();
  return controls && controls->activeSelf();
}
bool PlayerController::IsPlayButtonShown() const { return IsShown(_playButton.Get()); }
bool PlayerController::IsPauseButtonShown() const { return IsShown(_pauseButton.Get()); }

// A press is ignored during a scene switch or when already playing, so the buttons change only
// along with the playhead.
void PlayerController::OnPlay() {
  if (!_playhead || _isWaitingForPlaying || _playhead->IsPlaying()) return;
  _playhead->Play();
  SetPlayPauseShown(false);
}

// Acts on the playhead alone; the music is paused by Update once it sees that the voice has
// stopped.
void PlayerController::OnPause() {
  if (!_playhead || _isWaitingForPlaying || !_playhead->IsPlaying()) return;
  _playhead->Pause();
  SetPlayPauseShown(true);
}

void PlayerController::OnReplay() {
  if (_nothingToPlay || _scenes.empty()) return;
  SetVideoControlsShown(false);
  SetPlayPauseShown(false);
  if (auto* bar = _progress.Get()) bar->SetAnchoredPosition(Vector2(0.0f));
  // Dropping the playhead keeps Update idle until the first scene is ready again.
  if (_playhead) {
    _playhead->Pause();
    _playhead = nullptr;
  }
  if (SkitCanvas* canvas = _skitCanvas.Get()) {
    IScenePlayback::Current().StopPlayback(canvas);
    if (engine::AudioSource* music = canvas->MusicAudioSource()) music->Stop();
  }
  _skitCanvas = nullptr;
  _sceneIndex = 0;
  // A scene switch under way is dropped with its generation; so are the
  // controls until the first scene plays again.
  _isWaitingForPlaying = false;
  _canShowVideoControls = false;
  // Raised before the new tasks start, so they carry the new number and callbacks still holding
  // the old one turn away.
  const int generation = ++_generation;
  // The title card of an intro under way starts again from where it stands.
  _sceneTask.Stop();
  _stageFade.Stop();
  // Ends the card's running tweens, which would otherwise work against those of the new Intro.
  if (auto* card = _creditsCanvasGroup.Get()) platform::tween::Tweens::Kill(card);

  SkitCanvasSceneController* stage = SkitCanvasSceneController::Instance();
  if (!stage) return;
  engine::Ref<PlayerController> self(this);
  StartTask(stage->SetAndFadeInCoroutine(
      SettingOf(_scenes.front()), DarkLook(),
      [self, generation](SkitCanvas* canvas) {
        // Intro starts from this callback, not after the call, so that the canvas is set by the
        // time the first scene wants it.
        if (!self || self->_generation != generation) return;
        self->_skitCanvas = canvas;
        self->_sceneTask = self->StartTask(self->Intro(generation));
      },
      DarkLook()));
}

// Runs the callback at most once, although the button and the end of the credits can both get
// here.
void PlayerController::OnBack() {
  if (!_completeCallback) return;
  // Moved out and cleared before the call, so a press that comes in during the action finds
  // nothing to run. The explicit null is needed because a moved-from std::function is left in an
  // unspecified state.
  auto action = std::move(_completeCallback);
  _completeCallback = nullptr;
  action();
}

// _isBackButtonVisible is the state of the whole overlay: one call brings up the button and the
// controls, the next takes both away.
void PlayerController::OnToggleVideoControls() {
  GlobalUI* ui = GlobalUI::Instance();
  if (_isBackButtonVisible) {
    _isBackButtonVisible = false;
    if (ui) ui->RemoveBackButton(UIUtils::EDirection::Left);
    SetVideoControlsShown(false);
    return;
  }
  _isBackButtonVisible = true;
  engine::Ref<PlayerController> self(this);
  if (ui) {
    ui->SetBackButtonCallback(
        engine::WhileAlive(self, &PlayerController::OnBack),
        UIUtils::EDirection::Right, GlobalUI::EButtonTypes::X, UIStyles::EButtonStyles::GlobalNavLight, "");
  }
  // During the title card and the credits _canShowVideoControls is false, so the button appears
  // there without the controls.
  if (_canShowVideoControls) SetVideoControlsShown(true);
}

}  // namespace Skitmaster
