/*
 * Runs the screen on which a scene's mood and intensity are chosen while its take replays.
 * ScreenStart settles which scene is edited, OnStateFlowEnterState fills the carousel, dresses the
 * stage and starts playback, and FadeInUI brings in the controls. Cells and controller share the
 * same Data objects, so a choice made while a cell is out of view shows once SetupCell binds it
 * again. _selectedCell decides the music heard and what SaveMusicSetting stores. _leaving keeps a
 * second exit from starting, and OnStateFlowExitState stops playback and gives the stage back.
 */
#include "screens/music/music_select_controller.h"

#include <algorithm>

#include "bridge/analytics/events.h"
#include "bridge/analytics/log.h"
#include "data/db/app_queries.h"
#include "data/db/cartoon_methods.h"
#include "data/db/genre_methods.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/assets/resources.h"
#include "engine/core/application.h"
#include "framework/anim/animation_constants.h"
#include "framework/localisation/localized.h"
#include "framework/math/math_utils.h"
#include "platform/tween/ui_tweens.h"
#include "recording/playback/cartoon_player.h"
#include "screens/player/scene_playback.h"
#include "screens/record/animation_controller.h"
#include "screens/story_arc/story_arc_controller.h"
#include "screens/story_arc/story_arc_curve.h"
#include "stage/canvas/skit_canvas.h"
#include "stage/canvas/skit_canvas_scene_controller.h"
#include "ui/globalui/global_ui.h"
#include "ui/styles/ui_styles.h"

namespace Skitmaster {

namespace tw = platform::tween;
using engine::Vector2;
using engine::ui::RectTransform;

namespace {

// The screen's mood colour, from the styles.
engine::Color MoodColour() {
  // The fixed colour stands in when no styles are loaded.
  const UIStyles* styles = UIStyles::Instance();
  return styles ? styles->ColorOrDefault(UIStyles::EColorStyles::MoodBackground) : engine::Color(0.42f, 0.3f, 0.88f, 1.0f);
}

}  // namespace

// --- Ways in and out -----------------------------------------------------------

bool MusicSelectController::ProceedToScreen(const Cartoons::Cartoon& cartoon, const Cartoons::CartoonScene& scene) {
  return AppScreensManager::ProceedToScreen(SCREEN_NAME, std::make_shared<MusicSceneRequiredData>(cartoon, scene),
                                            AppScreensManager::SLEEP_TIMEOUT);
}

std::shared_ptr<MusicSceneRequiredData> MusicSelectController::MockRequiredData() {
  // Takes the first recorded scene in stored order, and gives null when nothing has been recorded.
  for (const auto& cartoon : Cartoons::AppDatabase().cartoons.All()) {
    for (const auto& scene : Cartoons::CartoonMethods::Scenes(cartoon)) {
      if (Cartoons::CartoonSceneMethods::IsRecorded(scene)) return std::make_shared<MusicSceneRequiredData>(cartoon, scene);
    }
  }
  return nullptr;
}

SkitCanvasVisualTarget MusicSelectController::ShowLook() {
  return SkitCanvasVisualTarget::PlainPreMultiplied(
      MoodColour(), true);
}

// The counterpart of ShowLook, without a colour. It is handed over when the stage is dressed and
// again when it fades out on exit.
SkitCanvasVisualTarget MusicSelectController::HideLook() { return SkitCanvasVisualTarget::PlainPreMultiplied(std::nullopt, false); }

void MusicSelectController::ScreenAwake() {
  if (auto* top = _topCanvasGroup.Get()) top->SetAlpha(0.0f);
  if (auto* bottom = _bottomCanvasGroup.Get()) bottom->SetAlpha(0.0f);
}

// Prepares data and hides what fades in later; nothing plays yet. A missing or unverified record
// is replaced by the first recorded scene. If there is none, _requiredData stays null, which is
// why the enter, forward and back methods test it first.
void MusicSelectController::ScreenStart() {
  RequiredDataManager* store = RequiredDataManager::Instance();
  _requiredData = store ? store->Pop<MusicSceneRequiredData>() : nullptr;
  if (!_requiredData || !_requiredData->Verify()) {
    engine::Log::Info("MusicSelectController: no scene handed over; using the first recorded scene");
    _requiredData = MockRequiredData();
  }
  if (!_requiredData) {
    HandleMissingRequiredData();
    return;
  }
  // The row as stored now: the take may have changed it since the record
  // was made.
  if (auto fresh = Cartoons::AppDatabase().cartoons.FindScene(_requiredData->Scene.Id)) {
    _requiredData->Scene = *fresh;
  }
  Cartoons::CartoonScene& scene = _requiredData->Scene;
  // Zero means no theme is stored. The default goes into the copy in hand only and reaches the
  // database when the setting is saved.
  if (scene.MusicThemeId == 0) scene.MusicThemeId = DEFAULT_MUSIC_THEME_ID;
  _genre = Cartoons::CartoonMethods::Genre(_requiredData->Cartoon);

  if (auto* border = _border.Get()) {
    border->SetColor(MoodColour());
    if (auto* group = border->sceneObject()->GetComponent<engine::ui::CanvasGroup>()) group->SetAlpha(0.0f);
  }
  if (auto* blackout = _livePreviewBlackoutOverlay.Get()) blackout->SetAlpha(0.0f);
  if (auto* image = _livePreviewImage.Get()) {
    engine::Color c = image->color();
    c.a = 0.0f;
    image->SetColor(c);
  }
  if (auto* bottom = _bottomCanvasGroup.Get()) {
    // The bar ignores touches until FadeInUI switches them on again.
    bottom->SetInteractable(false);
    bottom->SetBlocksRaycasts(false);
  }
  if (auto* group = _storyArcPreviewGroup.Get()) {
    group->SetAlpha(0.0f);
    // Inactive as well as transparent; a press on the intensity slider activates it.
    group->sceneObject()->SetActive(false);
  }
  LogEvent(QanalyticsEvents::Mood::CATEGORY, QanalyticsEvents::Mood::ENTER);
}

engine::Color MusicSelectController::GenreButtonLight() const {
  return _genre ? Cartoons::GenreMethods::GetButtonLightColor(*_genre) : engine::Color(1.0f, 0.8f, 0.3f, 1.0f);
}

// The order matters: the carousel data must exist before the music can start, and the stage must
// be dressed before there is a canvas to play on. A recorded scene first plays in full view and
// gets its controls later, while the other paths show the controls at once.
engine::FrameTask MusicSelectController::OnStateFlowEnterState(std::string previousState, std::string) {
  co_await AppScreensManager::PreScreenEnterCoroutine(this);
  if (!_requiredData) co_return;
  // A state name that is no known screen becomes Invalid. Coming straight from the app's start is
  // treated like coming from recording, so back offers to start over.
  _previousScreen = AppScreensEnum::IsScreenDefined(previousState) ? AppScreensEnum::ParseScreenEnum(previousState)
                                                                   : EScreens::Invalid;
  if (_previousScreen == EScreens::AppStart) _previousScreen = EScreens::Animation;

  BuildCarouselData();
  SetupStoryArcPreview();
  if (auto* group = _border ? _border->sceneObject()->GetComponent<engine::ui::CanvasGroup>() : nullptr) {
    tw::FadeTo(group, 1.0f, AnimationConstants::BACKGROUND_FADE_TIME).SetEase(AnimationConstants::ONSCREEN_TWEEN_EASE());
  }

  engine::Ref<MusicSelectController> self(this);
  if (SkitCanvasSceneController* stage = SkitCanvasSceneController::Instance()) {
    // The scene's own background comes first, then the stage's default, then an empty one.
    Cartoons::Background setting = Cartoons::CartoonSceneMethods::Background(_requiredData->Scene)
                                       .value_or(stage->GetDefaultBackground().value_or(Cartoons::Background{}));
    auto dress = stage->SetAndFadeInCoroutine(
        setting, ShowLook(),
        engine::WhileAlive(self, &MusicSelectController::OnStageLoaded),
        HideLook());
    co_await std::move(dress);
  }

  if (Cartoons::CartoonSceneMethods::IsRecorded(_requiredData->Scene) && _skitCanvas) {
    // PlayScene, called from OnStageLoaded, answers through a callback, and this waits for that
    // answer. The test for a dead controller lets the wait end if the screen is destroyed
    // meanwhile.
    auto ready = engine::Until([self] { return !self || self->_playReady; });
    co_await std::move(ready);
    // The controller may have gone during the wait, so members are not touched before this check.
    if (!self) co_return;
    if (SkitCanvas* canvas = _skitCanvas.Get()) {
      // Leaving this screen fades both sources to zero, so the volumes are set to full again here.
      if (auto* music = canvas->MusicAudioSource()) music->SetVolume(1.0f);
      if (auto* voice = canvas->VoiceAudioSource()) voice->SetVolume(1.0f);
    }
    if (_playFunction) {
      _playFunction();
      // Together with _seenPlaying this lets Update restart the take when it ends.
      _played = true;
    }
    // The chosen mood plays from the start, in step with the voice.
    if (_selectedCell) UpdateAudioClip(ClipFor(*_selectedCell));
    FadeInLivePreview();
    // A task of its own, so that entering can finish while the preview is still in full view. The
    // controller is passed as a parameter and not captured: parameters are copied into the
    // coroutine's frame, whereas captures die with the temporary lambda at the first suspension.
    StartTask([](engine::Ref<MusicSelectController> c) -> engine::FrameTask {
      auto wait = engine::Seconds(FULLSCREEN_DURATION_SECONDS);
      co_await std::move(wait);
      // The screen may have closed or begun to leave during the delay, and the controls must not
      // come in then.
      if (c && !c->_leaving) {
        auto fade = c->FadeInUI();
        co_await std::move(fade);
      }
    }(self));
  } else if (!_controlsShown) {
    // Reached when there is no stage or no canvas. For an unrecorded scene OnStageLoaded normally
    // starts the controls itself, and _controlsShown keeps them from starting twice.
    auto fade = FadeInUI();
    co_await std::move(fade);
  }
  AppScreensManager::PostScreenEnter(_eventSystem.Get(), true);
}

// Called by the stage once the background is loaded, and possibly without a canvas. It either asks
// for playback of the recorded scene or, with nothing to play, goes straight to the controls.
void MusicSelectController::OnStageLoaded(SkitCanvas* canvas) {
  _skitCanvas = canvas;
  if (!canvas) return;
  if (Cartoons::CartoonSceneMethods::IsRecorded(_requiredData->Scene)) {
    engine::Ref<MusicSelectController> self(this);
    IScenePlayback::Current().PlayScene(_requiredData->Scene, canvas, this,
                                        [self](std::function<void()> play, std::shared_ptr<IPlayhead> playhead) {
                                          if (!self) return;
                                          self->_playhead = std::move(playhead);
                                          self->_playFunction = std::move(play);
                                          // Set last, after the playhead and the play function,
                                          // because the waiting enter coroutine uses them as soon
                                          // as this turns true.
                                          self->_playReady = true;
                                        });
  } else {
    StartTask(FadeInUI());
  }
}

// --- The carousel ---------------------------------------------------------------

void MusicSelectController::BuildCarouselData() {
  // Builds one shared Data per mood and marks the selected one. Without a theme the list stays
  // empty and no mood is selected, so SaveMusicSetting later changes nothing.
  _musicCellDatas.clear();
  _themeClips.clear();
  const Cartoons::CartoonScene& scene = _requiredData->Scene;
  std::optional<Cartoons::MusicTheme> row = Cartoons::CartoonSceneMethods::GetMusicTheme(scene);
  // A theme that fails to load is logged and then handled like a missing one, so the screen still
  // opens.
  try {
    _theme = row ? Cartoons::MusicThemeMethods::LoadMusicTheme(*row) : nullptr;
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("MusicSelectController: the music theme cannot be loaded: ") + e.what());
    _theme = nullptr;
  }
  if (!_theme) {
    engine::Log::Error("MusicSelectController: no music theme " + std::to_string(scene.MusicThemeId));
    return;
  }
  const int count = _theme->MoodCount();
  // A stored mood outside the theme counts as none: the first mood shows,
  // and the row keeps its value until the child saves.
  const int selected = scene.MusicMoodIndex >= 0 && scene.MusicMoodIndex < count ? scene.MusicMoodIndex : 0;
  for (int i = 0; i < count; ++i) {
    auto data = std::make_shared<MusicCell::Data>();
    data->Mood = _theme->GetMood(i);
    data->MoodIndex = i;
    data->Intensity = scene.Intensity;
    data->Selected = i == selected;
    // Loads the clips of all levels and holds on to them, not only the one that plays first, since
    // a drag of the slider or a tap can call for another at any moment. Levels without a clip name
    // are skipped.
    for (const auto& level : data->Mood._levels) {
      if (level.audioClipName.empty()) continue;
      if (auto clip = engine::Resources::Load<engine::AudioClip>(level.audioClipName)) _themeClips.push_back(std::move(clip));
    }
    _musicCellDatas.push_back(std::move(data));
  }
  // The index is 0 even for a theme without moods, so the list is checked before it is used.
  if (!_musicCellDatas.empty()) _selectedCell = _musicCellDatas[static_cast<std::size_t>(selected)];
  if (auto* carousel = _musicScroller.Get()) {
    // Connected after the list is filled, because SetupCell answers the carousel from that list.
    carousel->SetDataSource(this);
    engine::Ref<MusicSelectController> self(this);
    carousel->ItemClicked.Add(engine::WhileAlive(self, &MusicSelectController::OnCellClicked));
  }
}

// Draws the whole cartoon's arc with this scene marked.
void MusicSelectController::SetupStoryArcPreview() {
  StoryArcPreview* preview = _storyArcPreview.Get();
  if (!preview) return;
  const std::vector<Cartoons::CartoonScene> scenes = Cartoons::CartoonMethods::Scenes(_requiredData->Cartoon);
  preview->Setup(static_cast<int>(scenes.size()));
  preview->SetSelectedSceneIndex(_requiredData->Scene.Index);
  for (const auto& s : scenes) {
    // This scene's value comes from the record in hand and the others' from their stored rows.
    preview->SetIntensity(s.Index, s.Id == _requiredData->Scene.Id ? _requiredData->Scene.Intensity : s.Intensity);
  }
}

// Binds a carousel cell to the mood at the index. A cell without a MusicCell or an index outside
// the list is left alone. The callbacks do nothing once the controller is gone.
void MusicSelectController::SetupCell(engine::SceneObject* cell, int index) {
  auto* musicCell = cell ? cell->GetComponent<MusicCell>() : nullptr;
  if (!musicCell || index < 0 || index >= static_cast<int>(_musicCellDatas.size())) return;
  engine::Ref<MusicSelectController> self(this);
  musicCell->Setup(
      _musicCellDatas[static_cast<std::size_t>(index)],
      engine::WhileAlive(self, &MusicSelectController::OnIntensityChanged),
      engine::WhileAlive(self, &MusicSelectController::OnIntensitySliderPointerDown),
      engine::WhileAlive(self, &MusicSelectController::OnIntensitySliderPointerUp));
  // Changes the colour only; the alpha that Setup has just chosen for the selection is kept.
  musicCell->SetBackgroundColor(GenreButtonLight());
}

bool MusicSelectController::CellContainsPoint(engine::SceneObject* cell, const engine::Vector3& point) {
  auto* musicCell = cell ? cell->GetComponent<MusicCell>() : nullptr;
  return musicCell && musicCell->ContainsPoint(point);
}

// Collects the cells that are bound to an item and active in the scene. Moods scrolled out of view
// have no entry, so changes must also go into their Data.
std::vector<MusicCell*> MusicSelectController::VisibleCells() const {
  std::vector<MusicCell*> cells;
  if (auto* carousel = _musicScroller.Get()) {
    for (const auto& info : carousel->Items()) {
      engine::SceneObject* o = info.cell.Get();
      if (info.index < 0 || !o || !o->activeInHierarchy()) continue;
      if (auto* c = o->GetComponent<MusicCell>()) cells.push_back(c);
    }
  }
  return cells;
}

// Matches by mood and gives null when that mood is out of view.
MusicCell* MusicSelectController::FindVisibleCell(int moodIndex) const {
  for (MusicCell* c : VisibleCells()) {
    if (c->CellData() && c->CellData()->MoodIndex == moodIndex) return c;
  }
  return nullptr;
}

// --- The child's choices -------------------------------------------------------

std::shared_ptr<engine::AudioClip> MusicSelectController::ClipFor(const MusicCell::Data& data) const {
  // A null clip stands for silence. Other moods pick their clip by the shared intensity.
  if (data.IsSilentCell()) return nullptr;
  return data.Mood.GetAudioClip(data.Intensity);
}

// Moves the selection from one mood to another. The flags in Data are changed along with the
// visible cells, so a mood that is out of view shows correctly when it is bound again.
void MusicSelectController::OnCellClicked(engine::SceneObject* cell, int index) {
  if (index < 0 || index >= static_cast<int>(_musicCellDatas.size())) return;
  std::shared_ptr<MusicCell::Data> item = _musicCellDatas[static_cast<std::size_t>(index)];
  // A tap on the mood already chosen does not restart its music or animation, but it still enables
  // the forward button below.
  if (item != _selectedCell) {
    if (auto* carousel = _musicScroller.Get()) carousel->GlideToItem(static_cast<float>(index), 0.3f);
    if (_selectedCell) {
      _selectedCell->Selected = false;
      // The old mood may have been scrolled away; its cleared flag is then enough.
      if (MusicCell* old = FindVisibleCell(_selectedCell->MoodIndex)) old->Deselect();
    }
    item->Selected = true;
    _selectedCell = item;
    if (auto* tapped = cell ? cell->GetComponent<MusicCell>() : nullptr) tapped->Select();
    UpdateAudioClip(ClipFor(*item));
  }
  if (GlobalUI* ui = GlobalUI::Instance()) ui->SetForwardBreadCrumbEnabled(true);
}

// Changes the music while the take goes on: a mood tapped 4 seconds into the take begins at 4
// seconds of its clip and not at the start. Without a playhead the time is left alone.
void MusicSelectController::UpdateAudioClip(std::shared_ptr<engine::AudioClip> clip) {
  SkitCanvas* canvas = _skitCanvas.Get();
  engine::AudioSource* music = canvas ? canvas->MusicAudioSource() : nullptr;
  if (!music) return;
  // The source keeps a time only within the clip it holds: the clip goes in
  // first, then the time, then it plays.
  music->SetClip(std::move(clip));
  if (_playhead) music->SetTime(_playhead->Time());
  music->Play();
}

void MusicSelectController::OnIntensityChanged(MusicCell* cell, float value) {
  // Only the chosen mood's slider may change the shared intensity.
  if (!_selectedCell || !cell || cell->CellData() != _selectedCell) return;
  const auto& mood = _selectedCell->Mood;
  // Both levels are worked out before the loop below, which overwrites the selected mood's
  // intensity along with the rest. Read afterwards, the old level would equal the new.
  const int before = mood.GetIntensityIndex(_selectedCell->Intensity);
  const int after = mood.GetIntensityIndex(value);
  for (auto& data : _musicCellDatas) data->Intensity = value;
  for (MusicCell* other : VisibleCells()) {
    // The sender already shows the value, and the others take it without raising events of their
    // own.
    if (other != cell) other->SetIntensity(value);
  }
  // The clip changes only when the level does. A drag from 0.40 to 0.45 that stays within one
  // level updates the preview and leaves the music running.
  if (before != after) UpdateAudioClip(ClipFor(*_selectedCell));
  if (StoryArcPreview* preview = _storyArcPreview.Get()) preview->SetIntensity(_requiredData->Scene.Index, value);
}

// While the handle is held, the story arc preview appears over a blackout, and the other cells are
// blocked so that a second finger cannot change the mood. OnIntensitySliderPointerUp undoes all of
// this.
void MusicSelectController::OnIntensitySliderPointerDown(MusicCell* cell) {
  const auto ease = AnimationConstants::ONSCREEN_TWEEN_EASE();
  constexpr float t = AnimationConstants::DEFAULT_ANIMATION_DURATION;
  if (auto* previewRect = _storyArcPreviewTransform.Get(); previewRect && cell) {
    // Only x follows the pressed cell; height and depth stay as laid out.
    const float x = cell->transform()->position().x;
    const engine::Vector3 p = previewRect->transform()->position();
    previewRect->transform()->SetPosition(engine::Vector3(x, p.y, p.z));
  }
  if (auto* blackout = _livePreviewBlackoutOverlay.Get()) {
    // A fade-out still running from the last release would switch the cover off when it completes,
    // so it is killed before the cover is activated.
    _blackoutFade.Kill();
    blackout->sceneObject()->SetActive(true);
    _blackoutFade = tw::FadeTo(blackout, 1.0f, t).SetEase(ease);
  }
  if (auto* group = _storyArcPreviewGroup.Get()) {
    _previewGroupFade.Kill();
    group->sceneObject()->SetActive(true);
    _previewGroupFade = tw::FadeTo(group, 1.0f, t).SetEase(ease);
  }
  for (MusicCell* other : VisibleCells()) {
    if (other != cell) other->SetInteractable(false);
  }
}

// Also reached through MusicCell::Deselect when a held cell loses its selection, so the cover and
// the blocked cells are not left behind.
void MusicSelectController::OnIntensitySliderPointerUp(MusicCell* cell) {
  const auto ease = AnimationConstants::ONSCREEN_TWEEN_EASE();
  constexpr float t = AnimationConstants::DEFAULT_ANIMATION_DURATION;
  for (MusicCell* other : VisibleCells()) {
    if (other != cell) other->SetInteractable(true);
  }
  if (auto* blackout = _livePreviewBlackoutOverlay.Get()) {
    // A cover that shows nothing is not drawn at all.
    _blackoutFade.Kill();
    engine::Ref<engine::ui::CanvasGroup> ref(blackout);
    // The fade may finish after the overlay is gone, hence the checked reference. The next press
    // kills this fade, and its completion with it.
    _blackoutFade = tw::FadeTo(blackout, 0.0f, t).SetEase(ease).OnComplete([ref] {
      if (ref) ref->sceneObject()->SetActive(false);
    });
  }
  if (auto* group = _storyArcPreviewGroup.Get()) {
    _previewGroupFade.Kill();
    engine::Ref<engine::ui::CanvasGroup> ref(group);
    _previewGroupFade = tw::FadeTo(group, 0.0f, t).SetEase(ease).OnComplete([ref] {
      if (ref) ref->sceneObject()->SetActive(false);
    });
  }
}

// --- Saving and leaving ----------------------------------------------------------

void MusicSelectController::SaveMusicSetting() {
  // Without a record or a chosen mood nothing is written. The copy in hand is changed first and
  // then stored, so later steps such as logging read the same values.
  if (!_requiredData || !_selectedCell) return;
  Cartoons::CartoonScene& scene = _requiredData->Scene;
  // Silence has no intensity of its own: the scene goes back to its type's starting value, and
  // whatever the slider last held is dropped. Without a type the intensity stays as it is.
  if (_selectedCell->IsSilentCell()) {
    if (auto type = Cartoons::CartoonSceneMethods::SceneType(scene)) {
      scene.Intensity = type->StartIntensity;
    } else {
      engine::Log::Error("MusicSelectController: scene " + std::to_string(scene.Id) +
                         " has no scene type; its intensity stays as it is");
    }
    Cartoons::CartoonSceneMethods::ClearMusic(scene);
  } else {
    scene.Intensity = _selectedCell->Intensity;
    scene.MusicMoodIndex = _selectedCell->MoodIndex;
  }
  // Set after both branches, so a silent scene is stored with the default theme as well.
  scene.MusicThemeId = DEFAULT_MUSIC_THEME_ID;
  Cartoons::AppDatabase().cartoons.Save(scene);
}

void MusicSelectController::LogMusicSetting() {
  // Reads the mood back from the scene, so it belongs after SaveMusicSetting. A failure here is
  // logged and goes no further, so it cannot keep the child from leaving the screen.
  try {
    const Cartoons::CartoonScene& scene = _requiredData->Scene;
    std::optional<Skitmaster::MusicTheme::Mood> mood = Cartoons::CartoonSceneMethods::GetMusicMood(scene);
    // A scene without a mood is reported under the silent mood's name.
    const std::string moodName = mood ? mood->GetName() : MusicCell::SILENT_MOOD_NAME;
    std::optional<Cartoons::MusicTheme> theme = Cartoons::CartoonSceneMethods::GetMusicTheme(scene);
    const std::string bundle = theme ? theme->BundleName.value_or("") : std::string();
    Qanalytics::StringParameters parameters;
    // A bundle "jazz" with the mood "Calm" gives the slug of "jazz-Calm".
    parameters.Add("selectedMood", TextUtils::GetSlug(bundle + "-" + moodName));
    parameters.Add("intensity", TextUtils::FormatFixed(scene.Intensity, 2));
    Qanalytics::Extensions::ILogMethods::LogEvent(Qanalytics::Log::Instance(), QanalyticsEvents::Mood::CATEGORY,
                                                  QanalyticsEvents::Mood::SELECTED_MOOD, parameters);
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
  }
}

void MusicSelectController::LogEvent(std::string_view category, std::string_view action) const {
  Qanalytics::Extensions::ILogMethods::LogEvent(Qanalytics::Log::Instance(), category, action);
}

void MusicSelectController::OnForward() {
  // Once an exit has been accepted, further taps do nothing.
  if (_leaving || !_requiredData) return;
  LogEvent(QanalyticsEvents::StoryArc::CATEGORY, QanalyticsEvents::StoryArc::SCENE_FINISHED);
  SaveMusicSetting();
  LogMusicSetting();
  // Takes the result of the request: if the next screen is refused, _leaving stays false and the
  // child can try again.
  _leaving = StoryArcController::ProceedToScreen(_requiredData->Cartoon);
}

// The way back depends on where the child came from. From the story arc it returns there without
// saving the mood. After recording it asks first, because going back means recording again.
void MusicSelectController::OnBack() {
  if (_leaving || !_requiredData) return;
  if (_previousScreen == EScreens::StoryArc) {
    _leaving = StoryArcController::ProceedToScreen(_requiredData->Cartoon);
  } else if (_previousScreen == EScreens::Animation) {
    // Repeated taps do not stack alerts: a new one is presented only after the last was dismissed.
    if (!_startOverAlert.IsDismissed()) return;
    engine::Ref<MusicSelectController> self(this);
    Alert::PresentData data;
    data.Title = Localized::Str("Start over?");
    data.Message = Localized::Str("You'll lose your work");
    data.Buttons.push_back(Alert::ButtonData{Localized::Str("START OVER"),
                                             engine::WhileAlive(self, &MusicSelectController::OnStartOverButtonClicked),
                                             _startOverIcon, std::nullopt});
    _startOverAlert = Alert::Present("DeleteOrCancelAlert", data);
    LogEvent(QanalyticsEvents::Mood::CATEGORY, QanalyticsEvents::Mood::REDO_RECORDING_DIALOG);
  }
}

void MusicSelectController::OnStartOverButtonClicked() {
  if (_leaving || !_requiredData) return;
  LogEvent(QanalyticsEvents::Mood::CATEGORY, QanalyticsEvents::Mood::REDO_RECORDING_INITIATED);
  // Input is off while the request is made, and comes back on if it is refused.
  if (engine::Component* input = _eventSystem.Get()) input->SetEnabled(false);
  // Saved before the request, so the scene handed to the record screen carries the current mood
  // and intensity.
  SaveMusicSetting();
  if (!AnimationController::ProceedToScreenRerecord(_requiredData->Cartoon, _requiredData->Scene, true)) {
    // The record screen did not take the request: the child stays here.
    engine::Log::Error("MusicSelectController: the record screen refused to start over");
    if (engine::Component* input = _eventSystem.Get()) input->SetEnabled(true);
    return;
  }
  _leaving = true;
  // Playback ends at once instead of at the exit. The flag below then keeps the exit from stopping
  // it again and Update from restarting it.
  if (SkitCanvas* canvas = _skitCanvas.Get()) IScenePlayback::Current().StopPlayback(canvas);
  _playbackStopped = true;
}

// Playback stops first, then the sound, preview and bars fade side by side while the stage fades.
// Only the stage's fade is waited for.
engine::FrameTask MusicSelectController::OnStateFlowExitState(std::string, std::string) {
  // Set here too, because an exit need not start from this screen's own buttons. The delayed
  // controls and the preview's completion both check it.
  _leaving = true;
  AppScreensManager::PreScreenExit(_eventSystem.Get());
  SkitCanvas* canvas = _skitCanvas.Get();
  if (!_playbackStopped) {
    if (canvas) IScenePlayback::Current().StopPlayback(canvas);
    _playbackStopped = true;
  }
  if (canvas) {
    for (engine::AudioSource* source : {canvas->MusicAudioSource(), canvas->VoiceAudioSource()}) {
      if (!source) continue;
      engine::Ref<engine::AudioSource> ref(source);
      // The fade may go on after this screen has ended, so it holds a reference to the source and
      // nothing of the controller.
      tw::Tweens::Float(source->volume(), 0.0f, AUDIO_FADE_SECONDS, [ref](float v) {
        if (ref) ref->SetVolume(v);
      });
    }
  }
  // The next screen finds the stage drawing at the screen's size again.
  SettlePreview(false);
  for (MusicCell* c : VisibleCells()) c->FadeOutSlider();
  const auto ease = AnimationConstants::ONSCREEN_TWEEN_EASE();
  if (auto* image = _livePreviewImage.Get()) tw::FadeTo(image, 0.0f, 0.5f).SetEase(ease);
  if (auto* root = _rootCanvasGroup.Get()) {
    StartTask(UIUtils::AnimateOff(root, UIUtils::EDirection::Up, static_cast<float>(engine::Screen::height()), false, 0.5f));
  }
  if (auto* bottom = _bottomCanvasGroup.Get()) {
    StartTask(UIUtils::AnimateOff(bottom, UIUtils::EDirection::Down,
                                  UIUtils::GetDistanceToOffscreen(bottom, UIUtils::EDirection::Down), false, 0.5f));
  }
  // Comes before the stage's fade, so that only the background is left to fade out.
  if (canvas) canvas->DeinitializeAllButBackground();
  if (SkitCanvasSceneController* stage = SkitCanvasSceneController::Instance()) {
    auto fade = stage->FadeOutCoroutine(HideLook());
    co_await std::move(fade);
  }
}

// --- Per frame and the fades -----------------------------------------------------

void MusicSelectController::Update() {
  IPlayhead* playhead = _playhead.get();
  if (!playhead) return;
  // Remembered across frames, because a playhead that has finished no longer reads as playing.
  if (playhead->IsPlaying()) _seenPlaying = true;
  // The preview loops, but only a playback that has really played restarts:
  // a voice that never loaded reads as finished at once.
  if (!_playbackStopped && _played && _seenPlaying && playhead->IsFinished()) {
    if (SkitCanvas* canvas = _skitCanvas.Get()) {
      CartoonPlayer::ResetPlayback(canvas);
      // The restart must be seen playing before it can count as finished. Otherwise a playhead
      // that still reads as finished on the next frame would be reset again.
      _seenPlaying = false;
      ++_loops;
    }
  }
  // The bar is filled to the playhead's progress.
  if (engine::ui::Image* bar = _progressBar.Get(); bar && bar->material()) {
    // Static, so the property name is looked up once and not on each frame.
    static const int fill = engine::render::Shader::PropertyToID("_Fill");
    // Keeps the fill between empty and full even if the progress runs past either end.
    bar->material()->SetFloat(fill, std::clamp(playhead->Progress(), 0.0f, 1.0f));
  }
}

// Shows the middle band of the stage's texture that has a 16:9 shape. Without an image or a canvas
// nothing changes.
void MusicSelectController::ShowStageInPreview() {
  engine::ui::RawImage* image = _livePreviewImage.Get();
  SkitCanvas* canvas = _skitCanvas.Get();
  if (!image || !canvas) return;
  const auto& texture = canvas->RenderTexture();
  image->SetTexture(texture);
  if (texture && texture->height() > 0) {
    // The band's share of the height: a 1080 by 1920 texture gives 607.5 / 1920, about 0.316,
    // starting at about 0.342 so that it sits in the middle. A texture of 16:9 or wider would give
    // 1 or more, and is shown whole.
    const float h = std::min(1.0f, static_cast<float>(texture->width()) * 0.5625f / static_cast<float>(texture->height()));
    image->SetUVRect(engine::Rect(0.0f, (1.0f - h) / 2.0f, 1.0f, h));
  }
}

// Switches the stage between full size and the small size it has once the preview has shrunk. Each
// call first undoes the hiding of confetti, so it can be repeated in either direction.
void MusicSelectController::SettlePreview(bool settled) {
  SkitCanvas* canvas = _skitCanvas.Get();
  RectTransform* preview = _livePreview.Get();
  if (!canvas) return;
  if (settled && preview && engine::Screen::width() > 0) {
    // As wide as the preview, in the screen's shape: the preview's 16:9
    // window of it is then one texel to a pixel.
    const float width = std::round(preview->rect().width);
    // A preview 640 wide on a 1080 by 1920 screen gives 640 by 1138, from 1137.8 rounded.
    const float height = std::round(width * static_cast<float>(engine::Screen::height()) /
                                    static_cast<float>(engine::Screen::width()));
    canvas->RenderAtSize(static_cast<int>(width), static_cast<int>(height));
  } else {
    canvas->RenderAtScreenSize();
  }
  // Taken again after the change of size, so the image shows the canvas's current texture and a
  // matching crop.
  ShowStageInPreview();

  // Confetti that the opaque preview covers whole would be drawn only to be
  // hidden; they come back before the preview fades out.
  for (const auto& dot : _coveredConfetti) {
    if (dot) dot->SetActive(true);
  }
  _coveredConfetti.clear();
  engine::ui::RawImage* image = _livePreviewImage.Get();
  // Confetti may be hidden only behind a preview that really covers it. With no texture or an
  // alpha below 1 the dots would be seen to vanish.
  if (!settled || !preview || !image || !image->texture() || image->color().a < 1.0f || !_border) return;
  const auto box = preview->GetWorldCorners();
  for (const auto& child : _border->sceneObject()->children()) {
    auto* rect = child->GetComponent<RectTransform>();
    if (child->name() != "Confetti" || !rect || !child->activeSelf()) continue;
    const auto dot = rect->GetWorldCorners();
    // Corner 0 holds the smallest x and y and corner 2 the largest. In a box from (100, 100) to
    // (740, 460), a dot from (120, 120) to (140, 140) is hidden, while one that starts at x = 95
    // sticks out and stays.
    if (dot[0].x >= box[0].x && dot[0].y >= box[0].y && dot[2].x <= box[2].x && dot[2].y <= box[2].y) {
      child->SetActive(false);
      // Remembered so that the next call can bring back exactly the dots hidden here, and none
      // that were already inactive.
      _coveredConfetti.emplace_back(child.get());
    }
  }
}

void MusicSelectController::OnDestroy() {
  // The canvas comes from the stage, not from this screen, so its size is restored even if the
  // screen is destroyed without a normal exit.
  if (SkitCanvas* canvas = _skitCanvas.Get()) canvas->RenderAtScreenSize();
}

void MusicSelectController::FadeInLivePreview() {
  engine::ui::RawImage* image = _livePreviewImage.Get();
  if (!image || !_skitCanvas) return;
  // The texture is in place before the image starts to become visible.
  ShowStageInPreview();
  tw::FadeTo(image, 1.0f, AnimationConstants::DEFAULT_ANIMATION_DURATION).SetEase(AnimationConstants::ONSCREEN_TWEEN_EASE());
}

engine::FrameTask MusicSelectController::FadeInUI() {
  // Several paths lead here: entering, the delayed task and the loaded stage. The flag is set
  // before any work, so only the first call animates.
  if (_controlsShown) co_return;
  _controlsShown = true;
  engine::Ref<MusicSelectController> self(this);
  // The preview shrinks to a 16:9 box between the bars.
  if (RectTransform* preview = _livePreview.Get()) {
    auto* parent = preview->transform()->parent() ? preview->transform()->parent()->sceneObject()->GetComponent<RectTransform>() : nullptr;
    const float H = parent ? parent->rect().height : static_cast<float>(engine::Screen::height());
    const float W = preview->rect().width;
    // The width left over is shared between both sides: if the preview is 1000 wide and the 16:9
    // width for the free height is 800, each inset is 100.
    const float inset = (W - ComputeWidthFromHeight16x9(H - PREVIEW_TOP_MARGIN - PREVIEW_BOTTOM_MARGIN)) / 2.0f;
    const Vector2 fromMin = preview->offsetMin(), fromMax = preview->offsetMax();
    // The upper offsets are negative because they pull the right and top edges inward.
    const Vector2 toMin(inset, PREVIEW_BOTTOM_MARGIN), toMax(-inset, -PREVIEW_TOP_MARGIN);
    engine::Ref<RectTransform> ref(preview);
    tw::Tweens::Float(0.0f, 1.0f, FULLSCREEN_TWEEN_TIME, [ref, fromMin, fromMax, toMin, toMax](float t) {
      if (!ref) return;
      // Both offsets move in step from where they were: at t = 0.5 each is halfway to its target.
      ref->SetOffsetMin(fromMin + (toMin - fromMin) * t);
      ref->SetOffsetMax(fromMax + (toMax - fromMax) * t);
    }).SetEase(tw::Ease::InOutSine).OnComplete([self] {
      // Shrunk: the stage is drawn no bigger than it is shown.
      if (self && !self->_leaving) self->SettlePreview(true);
    });
  }
  if (auto* bottom = _bottomCanvasGroup.Get()) {
    if (auto* rect = bottom->sceneObject()->GetComponent<RectTransform>()) {
      // Set before the bar slides in, since the distance it travels is read from its height
      // further down.
      rect->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, BOTTOM_BAR_HEIGHT);
    }
  }
  if (GlobalUI* ui = GlobalUI::Instance()) {
    ui->SetBackButtonCallback(
        engine::WhileAlive(self, &MusicSelectController::OnBack),
        UIUtils::EDirection::Right, GlobalUI::EButtonTypes::BackArrow, UIStyles::EButtonStyles::GlobalNavLight, "");
    ui->SetForwardButtonCallback(
        engine::WhileAlive(self, &MusicSelectController::OnForward),
        UIUtils::EDirection::Left, GlobalUI::EButtonTypes::CheckMark, UIStyles::EButtonStyles::GlobalNavLightContentLight,
        "", GenreButtonLight(), false);
  }
  for (MusicCell* c : VisibleCells()) {
    // Cells bound earlier ran this while the bar was still hidden. Running it again lets the
    // slider's entrance be seen.
    if (c->CellData() && c->CellData()->Selected) c->Select();
  }
  // An item width of zero would be divided by below, so the carousel is moved only once it has
  // one.
  if (auto* carousel = _musicScroller.Get(); carousel && carousel->ItemWidth() > 0.0f) {
    auto* bottomRect = _bottomCanvasGroup ? _bottomCanvasGroup->sceneObject()->GetComponent<RectTransform>() : nullptr;
    const float B = bottomRect ? bottomRect->rect().width : static_cast<float>(engine::Screen::width());
    // With a bar 1000 wide and items of 200, this is 470 / 200 - 0.5 = 1.85. The carousel jumps to
    // -0.15 and glides two items to reach it.
    const float target = (B / 2.0f - 30.0f) / carousel->ItemWidth() - 0.5f;
    carousel->CutToItem(target - 2.0f);
    carousel->GlideToItem(target, 0.5f);
  }
  if (auto* bottom = _bottomCanvasGroup.Get()) {
    StartTask(UIUtils::AnimateOn(bottom, UIUtils::EDirection::Up, Vector2(0.0f),
                                 bottom->sceneObject()->GetComponent<RectTransform>()->rect().height, true, 0.5f));
  }
  if (auto* top = _topCanvasGroup.Get()) {
    top->SetAlpha(1.0f);
    StartTask(UIUtils::AnimateOn(top, UIUtils::EDirection::Down, Vector2(0.0f), 128.0f, false, 0.5f));
  }
  if (auto* bottom = _bottomCanvasGroup.Get()) {
    // Undoes the block that ScreenStart put on the bar.
    bottom->SetInteractable(true);
    bottom->SetBlocksRaycasts(true);
  }
  // Returns as soon as the animations have started, so awaiting this does not wait for them to
  // end.
  co_return;
}

}  // namespace Skitmaster
