/*
 * Runs the screen that lays a cartoon's scenes out as a row of cards joined by a curve.
 * ScreenStart settles which cartoon is shown and starts the state machine. OnStateFlowEnterState
 * then loads or creates the scenes, builds a card for each and animates the screen in. _scenes and
 * _storyArcScenes run in parallel, so one index names both a scene row and its card. Taps on cards
 * and global buttons end in a request for another screen, and _proceeded records whether that
 * request was accepted.
 */
#include "screens/story_arc/story_arc_controller.h"

#include <algorithm>
#include <utility>

#include "bridge/analytics/events.h"
#include "bridge/analytics/log.h"
#include "data/db/app_queries.h"
#include "data/db/cartoon_methods.h"
#include "data/db/cartoon_tool.h"
#include "data/db/genre_methods.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "framework/anim/animation_constants.h"
#include "framework/async/component_extensions.h"
#include "framework/localisation/localized.h"
#include "platform/tween/transform_tweens.h"
#include "platform/tween/ui_tweens.h"
#include "screens/clapboard/clapboard_controller.h"
#include "screens/handover/hand_over_records.h"
#include "screens/interstitial/interstitial_controller.h"
#include "screens/menu/main_menu_controller.h"
#include "screens/record/animation_controller.h"
#include "stage/canvas/skit_canvas_scene_controller.h"
#include "ui/globalui/global_ui.h"
#include "ui/motion/ui_utils.h"

namespace Skitmaster {

using Vec2 = engine::Vector2;
using Vec3 = engine::Vector3;
namespace tw = platform::tween;

// --- Entry points ----------------------------------------------------------

bool StoryArcController::ProceedToScreen(const Cartoons::Cartoon& cartoon) {
  // The cartoon travels in a record that ScreenStart pops from the RequiredDataManager. The
  // returned bool tells the caller whether the request was accepted.
  return AppScreensManager::ProceedToScreen(SCREEN_NAME, std::make_shared<StoryArcRequiredData>(cartoon));
}

// Opens the screen for a cartoon that does not exist yet. ScreenStart makes and stores it when it
// finds a genre in the record, so a refused request leaves no empty cartoon behind.
bool StoryArcController::ProceedToScreen(const Cartoons::Genre& genre) {
  return AppScreensManager::ProceedToScreen(SCREEN_NAME, std::make_shared<StoryArcRequiredData>(genre));
}

// Supplies a record when the store holds none: the newest cartoon, else the first genre, which
// leads to a new cartoon. With neither in the database it returns null, and ScreenStart logs an
// error.
std::shared_ptr<StoryArcRequiredData> StoryArcController::MockRequiredData() {
  const std::vector<Cartoons::Cartoon> cartoons = Cartoons::AppDatabase().cartoons.All();
  if (!cartoons.empty()) {
    // Equal creation dates are settled by the higher Id, so the choice does not depend on row
    // order. Of two cartoons made at the same time with Ids 4 and 7, 7 is taken.
    auto newest = std::max_element(cartoons.begin(), cartoons.end(), [](const auto& a, const auto& b) {
      return a.CreationDate != b.CreationDate ? a.CreationDate < b.CreationDate : a.Id < b.Id;
    });
    return std::make_shared<StoryArcRequiredData>(*newest);
  }
  const std::vector<Cartoons::Genre> genres = Cartoons::GenreMethods::Genres();
  if (genres.empty()) return nullptr;
  return std::make_shared<StoryArcRequiredData>(genres.front());
}

// Callers compare the count with zero: one recorded scene is enough for the play button, the Home
// icon and a return to the main menu instead of genre select.
int StoryArcController::NumRecordedScenes(const std::vector<Cartoons::CartoonScene>& scenes) {
  return static_cast<int>(std::count_if(scenes.begin(), scenes.end(), &Cartoons::CartoonSceneMethods::IsRecorded));
}

// Returns the cartoon's stored scenes and, on a first visit, creates them from the genre's scene
// types. Existing scenes are returned untouched, so a second call adds nothing. Without a genre,
// or with a genre that has no types, the result can be empty, which the caller must handle.
std::vector<Cartoons::CartoonScene> StoryArcController::CalcScenes(const Cartoons::Cartoon& cartoon,
                                                                   const std::optional<Cartoons::Genre>& genre) {
  std::vector<Cartoons::CartoonScene> scenes = Cartoons::CartoonMethods::Scenes(cartoon);
  if (!scenes.empty() || !genre) return scenes;
  const std::vector<Cartoons::SceneType> types = Cartoons::GenreMethods::GetSceneTypes(*genre);
  // All of the new arc or none of it.
  std::vector<Cartoons::CartoonScene> arc;
  // Each scene is given its type's place in the genre's list: three types yield scenes numbered 0,
  // 1 and 2.
  for (std::size_t i = 0; i < types.size(); ++i) {
    arc.push_back(Cartoons::CartoonTool::MakeNewScene(cartoon.Id, types[i], static_cast<int>(i)));
  }
  Cartoons::AppDatabase().cartoons.AddScenes(arc);
  // The rows are read back instead of returning arc, so the caller works with what the database
  // holds, including the ids that the card callbacks search for.
  return Cartoons::CartoonMethods::Scenes(cartoon);
}

// --- Life cycle ------------------------------------------------------------

void StoryArcController::SetLayout(Layout layout) {
  _layout = std::move(layout);
  // The groups start invisible because the layout exists before there is anything to show; the
  // enter flow brings them in once the cards are built.
  for (auto* group : {_layout.RootCanvasGroup.Get(), _layout.BottomCanvasGroup.Get(), _layout.ShadowsCanvasGroup.Get()}) {
    if (group) group->SetAlpha(0.0f);
  }
  // The add panel must neither react nor catch touches meant for the cards while the screen is in
  // its normal state.
  if (auto* panel = _layout.AddScenePanel.Get()) {
    panel->SetInteractable(false);
    panel->SetBlocksRaycasts(false);
  }
}

// Picks the cartoon before the state machine starts. A genre in the record takes precedence and
// makes a new cartoon; otherwise the record's cartoon is copied.
void StoryArcController::ScreenStart() {
  RequiredDataManager* store = RequiredDataManager::Instance();
  std::shared_ptr<StoryArcRequiredData> record = store ? store->Pop<StoryArcRequiredData>() : nullptr;
  if (!record) record = MockRequiredData();
  if (record && record->Genre) {
    _cartoonScript = Cartoons::CartoonTool::MakeNewCartoon(*record->Genre);
    // The cartoon row has to be stored before entry, since CalcScenes adds scenes that refer to it
    // by Id.
    Cartoons::AppDatabase().cartoons.Add(_cartoonScript);
  } else if (record && record->Cartoon) {
    _cartoonScript = *record->Cartoon;
  } else {
    engine::Log::Error("StoryArcController: no cartoon to show and no genre to make one of");
  }
  CreateFSM(State::TransitionFromMusic);
  LogEvent(QanalyticsEvents::StoryArc::ENTER.data());
}

// Tweens registered on this object are stopped before the base class tears down, so none goes on
// to touch a destroyed controller.
void StoryArcController::OnDestroy() {
  tw::Tweens::Kill(this);
  ScreenController::OnDestroy();
}

// Defines the normal and edit states with a transition state on each side of edit. A transition
// state is left by TransitionComplete, so whatever runs the transition has to raise that event or
// the screen stays in it.
void StoryArcController::CreateFSM(State initialState) {
  auto trigger = [this](Event e) { return [this, e] { _fsm.TriggerEvent(e); }; };
  // This state completes itself: entering it raises TransitionComplete at once, which leads to
  // Normal. TransitionFromMainMenu has no such action and waits for the event to come from
  // elsewhere.
  _fsm.DefineState(State::TransitionFromMusic).OnEnter(trigger(Event::TransitionComplete))
      .OnEvent(Event::TransitionComplete).Goto(State::Normal);
  _fsm.DefineState(State::TransitionFromMainMenu).OnEvent(Event::TransitionComplete).Goto(State::Normal);
  // Home is handled in Normal alone and leads back to Normal, so the machine stays in a usable
  // state if OnBack's request is refused.
  _fsm.DefineState(State::Normal)
      .OnEvent(Event::Edit).Goto(State::TransitionToEdit)
      .OnEvent(Event::Home).Goto(State::Normal).Do([this] { OnBack(); });
  _fsm.DefineState(State::TransitionToEdit).OnEnter([this] { TransitionToEdit(); })
      .OnEvent(Event::TransitionComplete).Goto(State::Edit);
  _fsm.DefineState(State::Edit).OnEvent(Event::EditDone).Goto(State::TransitionToNormal);
  _fsm.DefineState(State::TransitionToNormal).OnEnter([this] { TransitionToNormal(); })
      .OnEvent(Event::TransitionComplete).Goto(State::Normal);
  _fsm.Start(initialState);
}

// Brings the screen in. The order matters: the genre comes first because colours and new scenes
// depend on it, then scenes, then cards, then layout, and input is handed back through
// PostScreenEnter at the very end.
engine::FrameTask StoryArcController::OnStateFlowEnterState(std::string, std::string) {
  co_await AppScreensManager::PreScreenEnterCoroutine(this);
  _genre = Cartoons::GenreMethods::GetGenre(_cartoonScript.GenreId);
  if (!_genre) engine::Log::Error("StoryArcController: cartoon " + std::to_string(_cartoonScript.Id) + " has no genre row");
  if (UIFontStyle* title = _layout.NormalTitleFontStyle.Get()) {
    title->SetTextString(_genre ? _genre->HumanReadableTitle_en.value_or("") : "");
  }
  if (DrawSystem::UIQuad* backdrop = _layout.Backdrop.Get()) {
    // A cartoon whose genre row is gone still opens, with an empty title and a black backdrop.
    backdrop->SetTopColor(_genre ? Cartoons::GenreMethods::GetBackgroundLightColor(*_genre) : engine::Color::Black());
    backdrop->SetBottomColor(_genre ? Cartoons::GenreMethods::GetBackgroundDarkColor(*_genre) : engine::Color::Black());
  }
  _scenes = CalcScenes(_cartoonScript, _genre);
  if (_scenes.empty()) {
    // A genre without scene types gives nothing to show: the main menu
    // removes the empty cartoon.
    engine::Log::Error("StoryArcController: cartoon " + std::to_string(_cartoonScript.Id) + " has no scenes");
    // The flow ends here, so _entered is not set and PostScreenEnter is not called for a screen
    // that is already being left.
    MainMenuController::ProceedToScreen(false, std::nullopt, nullptr);
    co_return;
  }
  for (const Cartoons::CartoonScene& scene : _scenes) {
    StoryArcScene* card = MakeStoryArcScene(scene);
    // A null card is stored too. Skipping it would shift the later cards against _scenes, and a
    // tap would then open the wrong scene.
    _storyArcScenes.emplace_back(card);
    if (!card) continue;
    card->SetIsInEditMode(false);
    InitializeStoryArcScene(card, scene, Cartoons::CartoonSceneMethods::SceneType(scene));
    SetStoryArcSceneCallbacks(card, scene);
  }
  // Needs the full list of cards, as both the content width and the spacing depend on their
  // number. The scroller is centred further down, after this has set the width.
  StartLayoutAnimation();
  BringForwardNextScene();
  SetupAddScenePanel();
  if (StoryArcScroller* scroller = _layout.Scroller.Get()) scroller->Center();

  if (SkitCanvasSceneController* stage = SkitCanvasSceneController::Instance()) {
    engine::FrameTask fade = stage->UnsetAndFadeOutCoroutine(EnterLook());
    co_await std::move(fade);
  }
  const float screenHeight = static_cast<float>(engine::Screen::height());
  if (auto* root = _layout.RootCanvasGroup.Get()) {
    // The root and bottom groups slide in as separate tasks, side by side with the shadows' fade.
    // The fade is the one awaited, so the steps after it wait for its duration, provided there is
    // a shadows group.
    StartTask(UIUtils::AnimateOn(root, UIUtils::EDirection::Down, Vec2(0.0f), screenHeight, false, 0.5f));
  }
  if (auto* bottom = _layout.BottomCanvasGroup.Get()) {
    const float height = bottom->sceneObject()->GetComponent<engine::ui::RectTransform>()->rect().height;
    StartTask(UIUtils::AnimateOn(bottom, UIUtils::EDirection::Up, Vec2(0.0f), height, false, 0.5f));
  }
  if (auto* shadows = _layout.ShadowsCanvasGroup.Get()) {
    // The shadows fade in where they stand: the direction is None and their present position is
    // passed as the target.
    const Vec2 at = shadows->sceneObject()->GetComponent<engine::ui::RectTransform>()->anchoredPosition();
    engine::FrameTask on = UIUtils::AnimateOn(shadows, UIUtils::EDirection::None, at, 128.0f, true,
                                              AnimationConstants::DEFAULT_CAMERA_PAN_DURATION);
    co_await std::move(on);
  }
  // During entry the blob shadow belongs to the shadows group and fades in with it. Afterwards it
  // becomes the root group's first child; the exit flow moves it back.
  if (engine::SceneObject* shadow = _layout.BlobShadow.Get(); shadow && _layout.RootCanvasGroup) {
    shadow->SetParent(_layout.RootCanvasGroup->sceneObject(), true);
    shadow->SetSiblingIndex(0);
  }
  // Enabling the button also refreshes the breadcrumbs, but disabling returns before that. The
  // separate call below covers a cartoon with no recorded scene.
  SetPlayButtonEnabled(NumRecordedScenes(_scenes) > 0);
  UpdateBreadCrumbs(true);
  ShowBackButton();
  _entered = true;
  AppScreensManager::PostScreenEnter(_eventSystem.Get(), true);
}

// Takes the screen out. Input is shut off first, then running drags are ended, so no card is still
// following a pointer while its group slides away.
engine::FrameTask StoryArcController::OnStateFlowExitState(std::string, std::string nextState) {
  AppScreensManager::PreScreenExit(_eventSystem.Get());
  _entered = false;
  CancelNewSceneDrag();
  for (const auto& card : _storyArcScenes) {
    if (card) card->CancelDrag();
  }
  // The blob shadow returns to the shadows group before that group fades, so that it disappears
  // along with the other shadows.
  if (engine::SceneObject* shadow = _layout.BlobShadow.Get(); shadow && _layout.ShadowsCanvasGroup) {
    shadow->SetParent(_layout.ShadowsCanvasGroup->sceneObject(), true);
  }
  const float screenHeight = static_cast<float>(engine::Screen::height());
  if (auto* root = _layout.RootCanvasGroup.Get()) {
    StartTask(UIUtils::AnimateOff(root, UIUtils::EDirection::Up, screenHeight, false, 0.5f));
  }
  if (auto* bottom = _layout.BottomCanvasGroup.Get()) {
    StartTask(UIUtils::AnimateOff(bottom, UIUtils::EDirection::Down,
                                  UIUtils::GetDistanceToOffscreen(bottom, UIUtils::EDirection::Down), false, 0.5f));
  }
  if (auto* shadows = _layout.ShadowsCanvasGroup.Get()) {
    StartTask(UIUtils::AnimateOff(shadows, UIUtils::EDirection::None, 128.0f, true, 0.5f));
  }
  // The slides above run as their own tasks; the exit waits for the stage fade, whose look depends
  // on whether the interstitial comes next.
  if (SkitCanvasSceneController* stage = SkitCanvasSceneController::Instance()) {
    const bool toInterstitial = nextState == AppScreensEnum::Name(EScreens::StoryArcInterstitial);
    engine::FrameTask fade = stage->UnsetAndFadeOutCoroutine(LeaveLook(toInterstitial));
    co_await std::move(fade);
  }
}

// The stage look for this screen takes the genre's light and dark background colours, the same
// pair as the backdrop, with black for both when there is no genre.
SkitCanvasVisualTarget StoryArcController::EnterLook() const {
  const engine::Color light = _genre ? Cartoons::GenreMethods::GetBackgroundLightColor(*_genre) : engine::Color::Black();
  const engine::Color dark = _genre ? Cartoons::GenreMethods::GetBackgroundDarkColor(*_genre) : engine::Color::Black();
  return SkitCanvasVisualTarget(SkitCanvasVisualTarget::EType::None, engine::Color(0.0f, 0.0f, 0.0f, 0.0f),
                                std::nullopt, std::nullopt, 0.0f, 0.0f, 0.768f, 2.5f,
                                engine::Vector4(0.5f, 0.3f, -0.5f, -1.0f), std::nullopt, light, dark, false, 25);
}

// The interstitial gets white in both optional colour slots; for other screens they stay empty.
SkitCanvasVisualTarget StoryArcController::LeaveLook(bool toInterstitial) {
  std::optional<engine::Color> vignette;
  if (toInterstitial) vignette = engine::Color::White();
  return SkitCanvasVisualTarget(SkitCanvasVisualTarget::EType::None, engine::Color::Black(), engine::Color::Black(),
                                std::nullopt, 0.0f, 0.0f, 0.0f, 1.75f, std::nullopt, std::nullopt, vignette, vignette,
                                true, 25);
}

// --- Cards -----------------------------------------------------------------

StoryArcScene* StoryArcController::MakeStoryArcScene(const Cartoons::CartoonScene& scene) {
  // Null means the layout has no prefab or no parent for the cards. The enter flow keeps the empty
  // slot and passes over it.
  if (!_layout.StoryArcScenePrefab || !_layout.ScenesParent) return nullptr;
  StoryArcScene* card = _layout.StoryArcScenePrefab(_layout.ScenesParent->sceneObject());
  // The height has to be set first: the next line takes the card's position as its target, and
  // StartLayoutAnimation later replaces x but keeps that y.
  card->SetVerticalPositionFromIntensity(scene.Intensity);
  card->SetTargetPosition(card->RectTransform()->anchoredPosition());
  return card;
}

// Fills a card from its scene. A recorded scene shows its first thumbnail in the background and no
// icon; an unrecorded one shows its type's placeholder icon on the genre's card colour. Pictures
// arrive later through tasks, so the card is briefly shown without them.
void StoryArcController::InitializeStoryArcScene(StoryArcScene* card, const Cartoons::CartoonScene& scene,
                                                 const std::optional<Cartoons::SceneType>& sceneType) {
  card->SetText(sceneType ? sceneType->HumanReadableTitle_en.value_or("") : "");
  if (Cartoons::CartoonSceneMethods::IsRecorded(scene)) {
    if (auto thumbnail = Cartoons::CartoonSceneMethods::Thumbnail(scene, 0)) {
      // The load may finish after the card has been deleted, so the callback holds a Ref and
      // checks it instead of keeping a bare pointer. A failed load that delivers no sprite leaves
      // the background as it was.
      engine::Ref<StoryArcScene> ref(card);
      StartTask(Cartoons::ThumbnailMethods::LoadCoroutine(*thumbnail, [ref](std::shared_ptr<engine::render::Sprite> s) {
        StoryArcScene* c = ref.Get();
        if (!c || !s) return;
        if (engine::ui::Image* image = c->BackgroundImage()) {
          image->SetSprite(std::move(s));
          // White replaces any colour set on the image earlier, so that the picture is not tinted.
          image->SetColor(engine::Color::White());
        }
      }));
      card->SetIcon(nullptr);
    }
  } else {
    if (sceneType) {
      engine::Ref<StoryArcScene> ref(card);
      StartTask(Cartoons::SceneTypeMethods::LoadStoryArcPlaceholderCoroutine(
          _content->AssetProvider, *sceneType, [ref](std::shared_ptr<engine::render::Sprite> s) {
            if (StoryArcScene* c = ref.Get()) c->SetIcon(std::move(s));
          }));
    }
    if (engine::ui::Image* image = card->BackgroundImage(); image && _genre) {
      image->SetColor(Cartoons::GenreMethods::GetSceneCardLightColor(*_genre));
    }
  }
  card->SetPillColor(_genre ? Cartoons::GenreMethods::GetButtonDarkColor(*_genre) : engine::Color::Black());
}

void StoryArcController::SetStoryArcSceneCallbacks(StoryArcScene* card, const Cartoons::CartoonScene& scene) {
  // Each event finds its scene by id when it comes: positions move.
  const int id = scene.Id;
  engine::Ref<StoryArcController> self(this);
  // Wraps an index-taking handler into an event callback. The event is dropped if the controller
  // is gone or the scene has been deleted, so handlers reached this way receive a valid index into
  // _scenes.
  auto with = [self, id](void (StoryArcController::*handler)(int)) {
    return [self, id, handler] {
      StoryArcController* c = self.Get();
      if (!c) return;
      const int index = c->FindSceneIndex(id);
      if (index >= 0) (c->*handler)(index);
    };
  };
  card->DeleteClicked.Add(with(&StoryArcController::OnDeleteScene));
  card->SceneClicked.Add(with(&StoryArcController::OnClickScene));
  card->EditMusicClicked.Add(with(&StoryArcController::OnClickEditMusicButton));
  card->EditSceneClicked.Add(with(&StoryArcController::OnClickEditSceneButton));
  card->Dragged.Add([self, id](Vec2 position) {
    StoryArcController* c = self.Get();
    const int index = c ? c->FindSceneIndex(id) : -1;
    if (index >= 0) c->OnDragScene(index, position);
  });
  // The end of a drag is passed on without looking up the scene, so the drag is finished even if
  // its scene is no longer in the list.
  card->DragEnded.Add([self](Vec2) {
    if (StoryArcController* c = self.Get()) c->OnDragSceneEnded();
  });
}

// Returns -1 for a scene that is no longer in the list; callers holding an id from earlier must
// test for it.
int StoryArcController::FindSceneIndex(int sceneId) const {
  for (std::size_t i = 0; i < _scenes.size(); ++i) {
    if (_scenes[i].Id == sceneId) return static_cast<int>(i);
  }
  return -1;
}

// The first gap counts, not the end of the recorded run: recorded, unrecorded, recorded gives 1.
// When nothing is left to record, or the list is empty, the result is -1.
int StoryArcController::GetFirstUnrecordedSceneIndex() const {
  for (std::size_t i = 0; i < _scenes.size(); ++i) {
    if (!Cartoons::CartoonSceneMethods::IsRecorded(_scenes[i])) return static_cast<int>(i);
  }
  return -1;
}

// Divides the scroller's width among the scenes, but among no more than
// MAX_NUMBER_OF_INITIAL_SCENES. Up to that number the cards share one view: 1200 wide with three
// scenes gives 400, if the limit is at least three. Beyond it the spacing stops shrinking. The
// lower bound of 1 prevents a division by zero for an empty list.
float StoryArcController::ComputeSceneSpacing(std::optional<int> sceneCount) const {
  const int count = std::max(1, std::min(sceneCount.value_or(static_cast<int>(_scenes.size())), MAX_NUMBER_OF_INITIAL_SCENES));
  const StoryArcScroller* scroller = _layout.Scroller.Get();
  const auto* rect = scroller ? scroller->sceneObject()->GetComponent<engine::ui::RectTransform>() : nullptr;
  return (rect ? rect->rect().width : 0.0f) / static_cast<float>(count);
}

// Builds the curve from the cards' target positions, not their current ones, so it describes where
// the cards will rest while they are still sliding. Empty card slots are left out, and a scene
// without a type is drawn in white.
std::vector<StoryArcCurve::Point> StoryArcController::CurvePoints() const {
  std::vector<StoryArcCurve::Point> points;
  for (std::size_t i = 0; i < _storyArcScenes.size() && i < _scenes.size(); ++i) {
    const StoryArcScene* card = _storyArcScenes[i].Get();
    if (!card) continue;
    const auto type = Cartoons::CartoonSceneMethods::SceneType(_scenes[i]);
    points.push_back({card->TargetPosition(), type ? Cartoons::SceneTypeMethods::GetCurveColor(*type) : engine::Color::White()});
  }
  return points;
}

// Spreads the cards evenly and redraws the curve. Empty slots are counted as well, so XPositions
// has an entry for each index used below.
void StoryArcController::StartLayoutAnimation() {
  const StoryArcLayout layout =
      StoryArcLayout::Compute(static_cast<int>(_storyArcScenes.size()), ComputeSceneSpacing(std::nullopt), StoryArcMargin);
  if (StoryArcScroller* scroller = _layout.Scroller.Get()) scroller->SetContentWidth(layout.TotalWidth);
  for (std::size_t i = 0; i < _storyArcScenes.size(); ++i) {
    if (StoryArcScene* card = _storyArcScenes[i].Get()) {
      // Only x comes from the layout; y carries the scene's intensity and is kept.
      card->SetTargetPosition(Vec2(layout.XPositions[i], card->TargetPosition().y));
    }
  }
  // The curve comes last because CurvePoints reads the targets set just above.
  if (StoryArcCurve* curve = _layout.Curve.Get()) curve->SetPoints(CurvePoints(), true);
}

// --- Global buttons --------------------------------------------------------

void StoryArcController::ShowBackButton() {
  GlobalUI* ui = GlobalUI::Instance();
  if (!ui) return;
  engine::Ref<StoryArcController> self(this);
  // The icon mirrors what OnBack will do: Home when there is a recording and the main menu
  // follows, the back arrow when genre select follows. It is chosen at this moment, so a later
  // change in the recordings needs another call.
  const bool recorded = NumRecordedScenes(_scenes) > 0;
  ui->SetBackButtonCallback(
      engine::WhileAlive(self, &StoryArcController::OnBack),
      UIUtils::EDirection::Right, recorded ? GlobalUI::EButtonTypes::Home : GlobalUI::EButtonTypes::BackArrow,
      UIStyles::EButtonStyles::GlobalNavLight, "");
}

// Shows or removes the global play button. OnPlay relies on this in both directions, removing the
// button during its request and restoring it after a refusal.
void StoryArcController::SetPlayButtonEnabled(bool state) {
  GlobalUI* ui = GlobalUI::Instance();
  if (!ui) return;
  if (!state) {
    ui->RemoveForwardButton(UIUtils::EDirection::Right);
    return;
  }
  engine::Ref<StoryArcController> self(this);
  ui->SetForwardButtonCallback(
      engine::WhileAlive(self, &StoryArcController::OnPlay),
      UIUtils::EDirection::Left, GlobalUI::EButtonTypes::Play, UIStyles::EButtonStyles::GlobalNavLightContentLight,
      Localized::Str("FINISH"), _genre ? Cartoons::GenreMethods::GetButtonDarkColor(*_genre) : engine::Color::Black(),
      false);
  UpdateBreadCrumbs(true);
}

// Marks the next thing to do: the first unrecorded scene's card or, when all are recorded, the
// forward button. With scenes 0 and 1 recorded out of three, card 2 gets the crumb. When next is
// -1 no card index can match, so the cards' crumbs go out. Passing false hides the crumbs it
// handles.
void StoryArcController::UpdateBreadCrumbs(bool allowBreadCrumbs) {
  const int next = GetFirstUnrecordedSceneIndex();
  for (std::size_t i = 0; i < _storyArcScenes.size(); ++i) {
    StoryArcScene* card = _storyArcScenes[i].Get();
    if (engine::SceneObject* crumb = card ? card->BreadCrumb() : nullptr) {
      crumb->SetActive(allowBreadCrumbs && static_cast<int>(i) == next);
    }
  }
  if (next < 0) {
    if (GlobalUI* ui = GlobalUI::Instance()) ui->SetForwardBreadCrumbEnabled(allowBreadCrumbs);
  }
}

void StoryArcController::BringForwardNextScene() {
  const int next = GetFirstUnrecordedSceneIndex();
  if (next < 0) return;
  // The index comes from _scenes but is used on the cards, which is valid because the two lists
  // are parallel.
  if (StoryArcScene* card = _storyArcScenes[static_cast<std::size_t>(next)].Get()) card->transform()->SetAsLastSibling();
}

// Leaves for genre select while nothing is recorded, otherwise for the main menu, handing over the
// cartoon.
void StoryArcController::OnBack() {
  if (!MayProceed()) return;
  bool accepted = false;
  if (NumRecordedScenes(_scenes) == 0) {
    accepted = AppScreensManager::ProceedToScreen(EScreens::GenreSelect);
  } else {
    accepted = MainMenuController::ProceedToScreen(false, _cartoonScript, nullptr);
  }
  // Stores the answer, not simply true, so that a refused request does not count as having left.
  _proceeded = accepted;
}

// The button is removed before the request so it cannot be pressed again meanwhile, and it comes
// back if the clapboard screen is refused.
void StoryArcController::OnPlay() {
  if (!MayProceed()) return;
  SetPlayButtonEnabled(false);
  _proceeded = ClapboardController::ProceedToScreen(_cartoonScript);
  if (!_proceeded) SetPlayButtonEnabled(true);
}

// --- Opening a scene -------------------------------------------------------

void StoryArcController::PlayClick() {
  if (engine::AudioSource* click = _layout.ButtonClickAudioSource.Get()) click->Play();
}

void StoryArcController::LogEvent(const char* action) const {
  Qanalytics::Extensions::ILogMethods::LogEvent(Qanalytics::Log::Instance(), QanalyticsEvents::StoryArc::CATEGORY, action);
}

// In the normal state a tap on an unrecorded scene leads to its interstitial, and a tap on a
// recorded one opens its popover. Taps in edit mode or during its transitions do nothing.
void StoryArcController::OnClickScene(int index) {
  if (CurrentState() != State::Normal || !MayProceed()) return;
  PlayClick();
  const bool inList = index >= 0 && index < static_cast<int>(_scenes.size());
  // The range test must come first, as it guards the access to _scenes.
  if (!inList || !Cartoons::CartoonSceneMethods::IsRecorded(_scenes[static_cast<std::size_t>(index)])) {
    // The scene is fetched from the database by its position, and the tap is dropped if there is
    // none.
    std::optional<Cartoons::CartoonScene> scene = Cartoons::CartoonMethods::Scene(_cartoonScript, index);
    if (!scene) return;
    if (InterstitialController::ProceedToStoryArcInterstitialScreen(_cartoonScript, _genre, *scene)) {
      _proceeded = true;
      LogEvent(QanalyticsEvents::StoryArc::SCENE_STARTED.data());
    }
    return;
  }
  StoryArcScene* card = _storyArcScenes[static_cast<std::size_t>(index)].Get();
  // A second tap on the selected card leaves its popover as it is.
  if (!card || card == _selectedScene.Get()) return;
  // The previous popover is closed before the new one opens, so this path keeps one open at a
  // time. _selectedScene is a Ref, so a deleted card simply reads as null here.
  if (StoryArcScene* old = _selectedScene.Get()) old->SetIsPopoverActive(false);
  card->SetIsPopoverActive(true);
  _selectedScene = card;
}

void StoryArcController::OnClickEditMusicButton(int sceneIndex) {
  if (!MayProceed()) return;
  if (sceneIndex < 0 || sceneIndex >= static_cast<int>(_scenes.size())) return;
  _proceeded = AppScreensManager::ProceedToScreen(
      EScreens::MusicSelect,
      std::make_shared<MusicSceneRequiredData>(_cartoonScript, _scenes[static_cast<std::size_t>(sceneIndex)]));
  // Logged after acceptance, so refused requests are not counted as edits.
  if (_proceeded) LogEvent(QanalyticsEvents::StoryArc::SCENE_EDITED_MUSIC.data());
}

// Asks before a take is discarded. Nothing changes here; the work is done in OnStartOver if the
// user confirms.
void StoryArcController::OnClickEditSceneButton(int sceneIndex) {
  if (!MayProceed()) return;
  // The alert is answered later, when scenes may have moved or gone. It therefore keeps the id and
  // looks the index up again on confirmation.
  const int id = _scenes[static_cast<std::size_t>(sceneIndex)].Id;
  engine::Ref<StoryArcController> self(this);
  Alert::PresentData data;
  data.Title = Localized::Str("Start over?");
  data.Message = Localized::Str("You'll lose your work");
  data.Buttons.push_back(Alert::ButtonData{Localized::Str("START OVER"),
                                           [self, id] {
                                             StoryArcController* c = self.Get();
                                             const int i = c ? c->FindSceneIndex(id) : -1;
                                             if (i >= 0) c->OnStartOver(i);
                                           },
                                           _layout.StartOverIcon, std::nullopt});
  Alert::Present("DeleteOrCancelAlert", data);
}

void StoryArcController::OnStartOver(int sceneIndex) {
  // Checked again because the screen may have begun to leave while the alert was open.
  if (!MayProceed()) return;
  // As from the music screen: the record screen sets the stage as the take
  // began (its cast where they stood, its framing) and only then erases the
  // take, so a refused request loses nothing.
  const Cartoons::CartoonScene& scene = _scenes[static_cast<std::size_t>(sceneIndex)];
  if (!AnimationController::ProceedToScreenRerecord(_cartoonScript, scene, true)) return;
  _proceeded = true;
  LogEvent(QanalyticsEvents::StoryArc::SCENE_EDITED_SCENE.data());
}

}  // namespace Skitmaster
