// The story arc's edit mode: entering and leaving it, deleting scenes,
// reordering them by dragging their cards, and adding scenes from the add
// panel by a tap or a drag onto the arc. Every edit leaves the scenes'
// Index values 0..n-1 in screen order, written in one transaction.
#include <algorithm>

#include "bridge/analytics/events.h"
#include "data/db/cartoon_methods.h"
#include "data/db/cartoon_tool.h"
#include "data/db/db.h"
#include "data/db/genre_methods.h"
#include "engine/core/scene_object.h"
#include "framework/anim/animation_constants.h"
#include "framework/async/component_extensions.h"
#include "framework/localisation/localized.h"
#include "platform/tween/transform_tweens.h"
#include "platform/tween/ui_tweens.h"
#include "screens/story_arc/story_arc_controller.h"
#include "ui/globalui/global_ui.h"

namespace Skitmaster {

using Vec2 = engine::Vector2;
using Vec3 = engine::Vector3;
namespace tw = platform::tween;

// --- Modes -----------------------------------------------------------------

void StoryArcController::TransitionToEdit() {
  // The popover is closed while the selection still points at its card; the next line drops that
  // reference.
  if (StoryArcScene* selected = _selectedScene.Get()) selected->SetIsPopoverActive(false);
  _selectedScene = engine::Ref<StoryArcScene>();
  // The panel takes input before its fade ends, but the add-card handlers test for State::Edit, so
  // a tap or drag that starts during the transition does nothing.
  if (auto* panel = _layout.AddScenePanel.Get()) {
    panel->SetInteractable(true);
    panel->SetBlocksRaycasts(true);
  }
  UpdateBreadCrumbs(false);
  for (const auto& card : _storyArcScenes) {
    if (card) card->SetIsInEditMode(true);
  }
  if (GlobalUI* ui = GlobalUI::Instance()) ui->RemoveBackButton(UIUtils::EDirection::Left);
  SetPlayButtonEnabled(false);
  engine::Ref<StoryArcController> self(this);
  // The mode may have changed during the wait, so the state is tested again before the check mark
  // appears. TransitionToEdit is accepted too, because the wait and the fades last equally long
  // and either may finish first.
  ComponentExtensions::PerformAfter(this, DEFAULT_ANIMATION_DURATION, [self] {
    StoryArcController* c = self.Get();
    GlobalUI* ui = GlobalUI::Instance();
    if (!c || !ui || (c->CurrentState() != State::Edit && c->CurrentState() != State::TransitionToEdit)) return;
    ui->SetForwardButtonCallback(
        engine::WhileAlive(self, &StoryArcController::OnEditDone),
        UIUtils::EDirection::Left, GlobalUI::EButtonTypes::CheckMark, UIStyles::EButtonStyles::GlobalNavLightContentLight,
        "", c->_genre ? Cartoons::GenreMethods::GetButtonDarkColor(*c->_genre) : engine::Color::Black(), false);
  });
  // At 90 degrees about x a title is edge-on and can't be seen. The edit title starts there and
  // turns flat while the normal title turns away, which looks like a flip.
  if (auto* title = _layout.EditArcTitle.Get()) title->transform()->SetLocalEulerAngles(Vec3(90.0f, 0.0f, 0.0f));
  const float d = DEFAULT_ANIMATION_DURATION;
  tw::Sequence s = tw::Tweens::NewSequence();
  if (auto* g = _layout.EditButton.Get()) s.Join(tw::FadeTo(g, 0.0f, d));
  if (auto* g = _layout.AddScenePanel.Get()) s.Join(tw::FadeTo(g, 1.0f, d));
  if (auto* g = _layout.NormalTitleGroup.Get()) s.Join(tw::FadeTo(g, 0.0f, d));
  if (auto* g = _layout.EditArcTitleGroup.Get()) s.Join(tw::FadeTo(g, 1.0f, d));
  if (auto* t = _layout.NormalTitle.Get()) s.Join(tw::LocalRotateTo(t->transform(), engine::quat::Euler(90.0f, 0.0f, 0.0f), d));
  if (auto* t = _layout.EditArcTitle.Get()) s.Join(tw::LocalRotateTo(t->transform(), engine::quat::Identity(), d));
  s.AppendInterval(0.0f);
  // The edit button is switched off only after it has faded out; TransitionToNormal switches it on
  // again before fading it in.
  s.SetTarget(this).OnComplete([self] {
    StoryArcController* c = self.Get();
    if (!c) return;
    if (auto* edit = c->_layout.EditButton.Get()) edit->sceneObject()->SetActive(false);
    c->_fsm.TriggerEvent(Event::TransitionComplete);
  });
}

void StoryArcController::TransitionToNormal() {
  // A drag still under way holds a loose card and perhaps an open gap, so it is ended before the
  // cards leave edit mode.
  CancelNewSceneDrag();
  // Counted afresh, since editing may have deleted the last recorded scene and left nothing to
  // play.
  SetPlayButtonEnabled(NumRecordedScenes(_scenes) > 0);
  ShowBackButton();
  for (const auto& card : _storyArcScenes) {
    if (card) card->SetIsInEditMode(false);
  }
  BringForwardNextScene();
  if (auto* title = _layout.NormalTitle.Get()) title->transform()->SetLocalEulerAngles(Vec3(90.0f, 0.0f, 0.0f));
  if (auto* edit = _layout.EditButton.Get()) edit->sceneObject()->SetActive(true);
  if (auto* panel = _layout.AddScenePanel.Get()) {
    // Input goes off at once, so the panel can't start a tap or a drag while it fades.
    panel->SetInteractable(false);
    panel->SetBlocksRaycasts(false);
  }
  const float d = DEFAULT_ANIMATION_DURATION;
  tw::Sequence s = tw::Tweens::NewSequence();
  if (auto* g = _layout.EditButton.Get()) s.Join(tw::FadeTo(g, 1.0f, d));
  if (auto* g = _layout.AddScenePanel.Get()) s.Join(tw::FadeTo(g, 0.0f, d));
  if (auto* g = _layout.NormalTitleGroup.Get()) s.Join(tw::FadeTo(g, 1.0f, d));
  if (auto* g = _layout.EditArcTitleGroup.Get()) s.Join(tw::FadeTo(g, 0.0f, d));
  if (auto* t = _layout.NormalTitle.Get()) s.Join(tw::LocalRotateTo(t->transform(), engine::quat::Identity(), d));
  if (auto* t = _layout.EditArcTitle.Get()) s.Join(tw::LocalRotateTo(t->transform(), engine::quat::Euler(90.0f, 0.0f, 0.0f), d));
  s.AppendInterval(0.0f);
  engine::Ref<StoryArcController> self(this);
  s.SetTarget(this).OnComplete([self] {
    if (StoryArcController* c = self.Get()) c->_fsm.TriggerEvent(Event::TransitionComplete);
  });
  UpdateBreadCrumbs(true);
}

void StoryArcController::OnEditDone() {
  // Ignores a tap during either transition, and a second tap once the first has moved the state
  // on.
  if (CurrentState() != State::Edit) return;
  if (GlobalUI* ui = GlobalUI::Instance()) ui->RemoveForwardButton(UIUtils::EDirection::Right);
  _fsm.TriggerEvent(Event::EditDone);
}

// --- Deleting --------------------------------------------------------------

void StoryArcController::OnDeleteScene(int index) {
  if (CurrentState() != State::Edit) return;
  // Tested before anything is looked up: the last scene can't be deleted, recorded or not.
  if (_scenes.size() < 2) {
    Alert::Present("TimedMessageAlert", "", Localized::Str("A story needs at least one scene!"));
    return;
  }
  // A scene without a recording goes at once; only a recorded one asks first.
  if (!Cartoons::CartoonSceneMethods::IsRecorded(_scenes[static_cast<std::size_t>(index)])) {
    DeleteScene(index);
    return;
  }
  // The alert's answer comes later, when positions may have shifted, so the row id is kept. If the
  // scene was at 3 and the one at 1 has gone since, it is found at 2.
  const int id = _scenes[static_cast<std::size_t>(index)].Id;
  engine::Ref<StoryArcController> self(this);
  Alert::Present("DeleteOrCancelAlert", Localized::Str("Delete this scene?"), Localized::Str("You can't undo this"), "",
                 [self, id] {
                   StoryArcController* c = self.Get();
                   const int i = c ? c->FindSceneIndex(id) : -1;
                   // Both conditions are tested again at the time of the answer: the scene must
                   // still exist and must not be the only one left.
                   if (i >= 0 && c->_scenes.size() >= 2) c->DeleteScene(i);
                 });
}

void StoryArcController::DeleteScene(int index) {
  const auto at = static_cast<std::size_t>(index);
  // This call reads the scene at `at`, so it comes before the erase. The card is then erased at
  // the same position, which keeps `_scenes` and `_storyArcScenes` in step.
  Cartoons::CartoonMethods::DeleteScene(_cartoonScript, _scenes[at], &_scenes);
  _scenes.erase(_scenes.begin() + index);
  StoryArcScene* card = _storyArcScenes[at].Get();
  _storyArcScenes.erase(_storyArcScenes.begin() + index);
  if (card) {
    // The shrinking card takes no more taps or drags.
    card->SceneClicked.Clear();
    card->DeleteClicked.Clear();
    card->EditMusicClicked.Clear();
    card->EditSceneClicked.Clear();
    card->Dragged.Clear();
    card->DragEnded.Clear();
    // DragEnded is already cleared, so ending the drag here can't reach OnDragSceneEnded and be
    // logged as a reorder.
    card->CancelDrag();
    if (auto* group = card->RootCanvasGroup()) {
      group->SetInteractable(false);
      group->SetBlocksRaycasts(false);
    }
    engine::Ref<StoryArcScene> ref(card);
    // The card has left the list but lives until it has shrunk. The reference is tested because
    // the object may be gone before the tween completes.
    tw::ScaleTo(card->transform(), Vec3(0.0f), DEFAULT_ANIMATION_DURATION).OnComplete([ref] {
      if (ref) engine::Object::Destroy(ref->sceneObject());
    });
  }
  StartLayoutAnimation();
  LogEvent(QanalyticsEvents::StoryArc::SCENE_DELETED.data());
}

// --- Reordering ------------------------------------------------------------

void StoryArcController::OnDragScene(int index, const Vec2& p) {
  if (CurrentState() != State::Edit) return;
  const int n = static_cast<int>(_storyArcScenes.size());
  // Neighbours are compared by the place they are heading for, not where they are drawn, so a card
  // still gliding after a swap doesn't set off another one.
  auto targetX = [this](int i) {
    const StoryArcScene* card = _storyArcScenes[static_cast<std::size_t>(i)].Get();
    return card ? card->TargetPosition().x : 0.0f;
  };
  // One call moves the card at most one place to the left. With targets 100, 200 and 300, dragging
  // the third card to 190 swaps it with the second; it has to pass 100 in a later event to become
  // the first.
  if (index >= 1 && p.x < targetX(index - 1)) {
    SwapScenes(index, index - 1);
    // The card now sits one place lower, and the test below must look at its new right neighbour.
    // With the old index it would compare, and could swap, the wrong pair.
    --index;
  }
  if (index + 1 < n && p.x > targetX(index + 1)) SwapScenes(index, index + 1);
}

void StoryArcController::SwapScenes(int a, int b) {
  const auto ia = static_cast<std::size_t>(a), ib = static_cast<std::size_t>(b);
  Cartoons::CartoonMethods::SwapScenes(_scenes, a, b);
  std::swap(_storyArcScenes[ia], _storyArcScenes[ib]);
  StoryArcScene* toB = _storyArcScenes[ib].Get();
  StoryArcScene* toA = _storyArcScenes[ia].Get();
  // The cards have already changed slots, so `toB` still carries the x of slot a, and `toA` that
  // of slot b.
  const float xa = toB ? toB->TargetPosition().x : 0.0f, xb = toA ? toA->TargetPosition().x : 0.0f;
  // Only x changes hands, as the height belongs to the scene: cards at (100, 40) and (200, 80) end
  // up at (200, 40) and (100, 80). The next drag event compares against these targets.
  if (toB) toB->SetTargetPosition(Vec2(xb, toB->TargetPosition().y));
  if (toA) toA->SetTargetPosition(Vec2(xa, toA->TargetPosition().y));
  for (StoryArcScene* card : {toA, toB}) {
    if (engine::SceneObject* crumb = card ? card->BreadCrumb() : nullptr) crumb->SetActive(false);
  }
  StartLayoutAnimation();
}

void StoryArcController::OnDragSceneEnded() {
  // Logged once when the drag ends, not for each swap on the way.
  if (CurrentState() == State::Edit) LogEvent(QanalyticsEvents::StoryArc::SCENE_ORDER_MODIFIED.data());
}

// --- Adding ----------------------------------------------------------------

void StoryArcController::SetupAddScenePanel() {
  engine::ui::CanvasGroup* panel = _layout.AddScenePanel.Get();
  if (!panel || !_layout.NewSceneCardPrefab) return;
  const engine::Color color = _genre ? Cartoons::GenreMethods::GetSceneCardLightColor(*_genre) : engine::Color::White();
  const std::vector<Cartoons::SceneType> types =
      _genre ? Cartoons::GenreMethods::GetSceneTypes(*_genre) : std::vector<Cartoons::SceneType>{};
  for (std::size_t i = 0; i < types.size(); ++i) {
    NewSceneCard* card = _layout.NewSceneCardPrefab(panel->sceneObject());
    // Cards take siblings 1, 2, 3 and so on in the order of the types, leaving sibling 0 alone.
    card->transform()->SetSiblingIndex(static_cast<int>(i) + 1);
    card->Setup(types[i], color, false);
    engine::Ref<NewSceneCard> ref(card);
    // The picture may arrive after the card has been dragged off and destroyed, hence the
    // reference. The icon is enabled before the sprite is set because the move empties `s`; a null
    // sprite hides the icon.
    auto showIcon = [ref](std::shared_ptr<engine::render::Sprite> s) {
      if (NewSceneCard* c = ref.Get(); c && c->Icon()) {
        c->Icon()->SetEnabled(s != nullptr);
        c->Icon()->SetSprite(std::move(s));
      }
    };
    StartTask(Cartoons::SceneTypeMethods::LoadStoryArcPlaceholderCoroutine(_content->AssetProvider, types[i], showIcon));
    SetNewSceneCardCallbacks(card);
    _newSceneCards.emplace_back(card);
  }
  panel->SetAlpha(0.0f);
  panel->SetInteractable(false);
  panel->SetBlocksRaycasts(false);
}

void StoryArcController::SetNewSceneCardCallbacks(NewSceneCard* card) {
  engine::Ref<StoryArcController> self(this);
  card->OnClick.Add(engine::WhileAlive(self, &StoryArcController::OnClickNewScene));
  card->OnBeginDragEvent.Add(engine::WhileAlive(self, &StoryArcController::OnBeginDragNewScene));
  card->OnDragEvent.Add(engine::WhileAlive(self, &StoryArcController::OnDragNewScene));
  card->OnEndDragEvent.Add(engine::WhileAlive(self, &StoryArcController::OnEndDragNewScene));
}

void StoryArcController::OnClickNewScene(NewSceneCard* card) {
  // `_newSceneCardPointerId` is set exactly while an add card is being dragged, so a tap with
  // another finger adds nothing meanwhile.
  if (CurrentState() != State::Edit || _newSceneCardPointerId) return;
  if (!CanAddMoreScenes()) {
    PresentSceneLimitDialog();
    return;
  }
  // The new scene goes after the last one of its type, or to the end if there is none. For types
  // A, B, B, C, a tap on B gives 3 and a tap on D gives 4.
  int index = static_cast<int>(_scenes.size());
  for (const Cartoons::CartoonScene& scene : _scenes) {
    if (scene.Type == card->SceneType().Id) index = scene.Index + 1;
  }
  InsertNewScene(card, index);
  // InsertNewScene puts an entry at `index` even when no card could be made, so the position
  // exists but may hold null.
  StoryArcScene* added = _storyArcScenes[static_cast<std::size_t>(index)].Get();
  if (StoryArcScroller* scroller = _layout.Scroller.Get(); scroller && added) scroller->ScrollTo(added->TargetPosition().x);
}

// The touched card itself leaves the panel and follows the finger, while a copy takes over its
// sibling place and its entry in `_newSceneCards`. The copy stays inactive until the drag ends or
// is cancelled.
void StoryArcController::OnBeginDragNewScene(NewSceneCard* card, engine::ui::PointerEventData& e) {
  if (CurrentState() != State::Edit || _newSceneCardPointerId || !_layout.NewSceneCardPrefab) return;
  _newSceneCardPointerId = e.pointerId;
  _newSceneCardType = card->SceneType();
  engine::SceneObject* panel = card->sceneObject()->parent();
  NewSceneCard* copy = _layout.NewSceneCardPrefab(panel);
  copy->transform()->SetSiblingIndex(card->transform()->GetSiblingIndex());
  const engine::Color color = _genre ? Cartoons::GenreMethods::GetSceneCardLightColor(*_genre) : engine::Color::White();
  copy->Setup(card->SceneType(), color, true);
  if (copy->Icon() && card->Icon()) {
    copy->Icon()->SetSprite(card->Icon()->sprite());
    copy->Icon()->SetEnabled(card->Icon()->sprite() != nullptr);
  }
  SetNewSceneCardCallbacks(copy);
  _inactiveNewSceneCard = copy;
  // The dragged card is destroyed at the end of the drag, so the list must point at the copy from
  // now on.
  for (auto& entry : _newSceneCards) {
    if (entry.Get() == card) entry = copy;
  }
  card->sceneObject()->SetParent(_layout.ScenesParent->sceneObject(), true);
  // Letting go must not also count as a tap and add a second scene. The drag callbacks stay, since
  // they still steer this card.
  card->OnClick.Clear();
  _draggedNewSceneCard = card;
}

void StoryArcController::OnDragNewScene(NewSceneCard* card, engine::ui::PointerEventData& e) {
  if (!_newSceneCardPointerId || e.pointerId != *_newSceneCardPointerId || card != _draggedNewSceneCard.Get()) return;
  card->transform()->SetPosition(Vec3(e.position.x, e.position.y, 0.0f));
  const std::optional<int> k = ComputeInsertIndexFromDragPosition(e.position);
  // Layout and curve restart only when the slot changes, not with each movement of the finger. Two
  // positions off the arc compare equal as well, since both give no index.
  if (k == _newSceneCardInsertIndex) return;
  _newSceneCardInsertIndex = k;
  engine::SceneObject* dot = _layout.NewSceneDot.Get();
  if (k) {
    const float y = SceneIntensityToY(_newSceneCardType.StartIntensity);
    const StoryArcLayout layout = StartLayoutAnimationWithExtraScene(*k, y);
    if (dot) {
      // The layout has one slot more than there are cards, so slot k is the gap, and the dot marks
      // it.
      dot->GetComponent<engine::ui::RectTransform>()->SetAnchoredPosition(Vec2(layout.XPositions[static_cast<std::size_t>(*k)], y));
      dot->SetActive(true);
    }
  } else {
    StartLayoutAnimation();
    if (dot) dot->SetActive(false);
  }
}

void StoryArcController::OnEndDragNewScene(NewSceneCard* card, engine::ui::PointerEventData& e) {
  if (!_newSceneCardPointerId || e.pointerId != *_newSceneCardPointerId || card != _draggedNewSceneCard.Get()) return;
  if (e.canceled) {
    CancelNewSceneDrag();
    return;
  }
  // Cleared before the insertion, so the drag counts as over from here on.
  _newSceneCardPointerId.reset();
  if (engine::SceneObject* dot = _layout.NewSceneDot.Get()) dot->SetActive(false);
  // A card dropped off the arc has no index and adds nothing; OnDragNewScene has already closed
  // the gap.
  if (_newSceneCardInsertIndex) {
    if (CanAddMoreScenes()) {
      InsertNewScene(card, *_newSceneCardInsertIndex);
    } else {
      // The gap opens during a drag even when the arc is full, so a refused drop has to close it
      // here.
      StartLayoutAnimation();
      PresentSceneLimitDialog();
    }
  }
  _newSceneCardInsertIndex.reset();
  card->Disable();
  // Destroyed last, because InsertNewScene reads the card's scene type and position.
  engine::Object::Destroy(card->sceneObject());
  _draggedNewSceneCard = engine::Ref<NewSceneCard>();
  if (NewSceneCard* copy = _inactiveNewSceneCard.Get()) copy->Enable();
  _inactiveNewSceneCard = engine::Ref<NewSceneCard>();
}

void StoryArcController::CancelNewSceneDrag() {
  // Does nothing when no drag is running, so callers needn't check first.
  if (!_newSceneCardPointerId) return;
  _newSceneCardPointerId.reset();
  // Read before the reset: the layout is restarted at the end only if a gap was open.
  const bool hadGap = _newSceneCardInsertIndex.has_value();
  _newSceneCardInsertIndex.reset();
  if (engine::SceneObject* dot = _layout.NewSceneDot.Get()) dot->SetActive(false);
  if (NewSceneCard* dragged = _draggedNewSceneCard.Get()) {
    dragged->Disable();
    engine::Object::Destroy(dragged->sceneObject());
  }
  _draggedNewSceneCard = engine::Ref<NewSceneCard>();
  if (NewSceneCard* copy = _inactiveNewSceneCard.Get()) copy->Enable();
  _inactiveNewSceneCard = engine::Ref<NewSceneCard>();
  if (hadGap) StartLayoutAnimation();
}

std::optional<int> StoryArcController::ComputeInsertIndexFromDragPosition(const Vec2& p) const {
  const engine::ui::RectTransform* parent = _layout.ScenesParent.Get();
  if (!parent) return std::nullopt;
  // The height test runs in the parent's own space, against its rectangle; the x test below uses
  // world positions, like the cards'.
  const Vec3 q = parent->transform()->InverseTransformPoint(Vec3(p.x, p.y, 0.0f));
  const engine::Rect r = parent->rect();
  if (q.y < r.yMin() || q.y > r.yMax()) return std::nullopt;
  // k ends as one past the last card to the left of the pointer, from 0 to the number of cards.
  // With cards drawn at 100, 250 and 400, x = 50 gives 0, 300 gives 2 and 500 gives 3.
  int k = 0;
  for (std::size_t i = 0; i < _storyArcScenes.size(); ++i) {
    const StoryArcScene* card = _storyArcScenes[i].Get();
    if (card && p.x > card->transform()->position().x) k = static_cast<int>(i) + 1;
  }
  return k;
}

float StoryArcController::SceneIntensityToY(float intensity) const {
  const engine::ui::RectTransform* parent = _layout.ScenesParent.Get();
  if (!parent) return 0.0f;
  const engine::Rect r = parent->rect();
  // In a rectangle from -200 to 200, an intensity of 0.75 gives 100; 1.5 is clamped to 1 and gives
  // 200.
  return r.yMin() + (r.yMax() - r.yMin()) * std::clamp(intensity, 0.0f, 1.0f);
}

// Shows the arc as if a scene stood at k, without touching `_scenes` or the database, so
// StartLayoutAnimation is enough to undo it.
StoryArcLayout StoryArcController::StartLayoutAnimationWithExtraScene(int k, float y) {
  const int n = static_cast<int>(_storyArcScenes.size());
  const StoryArcLayout layout = StoryArcLayout::Compute(n + 1, ComputeSceneSpacing(n + 1), StoryArcMargin);
  if (StoryArcScroller* scroller = _layout.Scroller.Get()) scroller->SetContentWidth(layout.TotalWidth);
  for (int i = 0; i < n; ++i) {
    if (StoryArcScene* card = _storyArcScenes[static_cast<std::size_t>(i)].Get()) {
      // Cards from k on move up one slot: with 3 cards and k = 1 they take slots 0, 2 and 3, and
      // slot 1 stays free.
      const float x = layout.XPositions[static_cast<std::size_t>(i < k ? i : i + 1)];
      card->SetTargetPosition(Vec2(x, card->TargetPosition().y));
    }
  }
  std::vector<StoryArcCurve::Point> points = CurvePoints();
  // The min keeps the insertion inside the list should there be fewer points than cards.
  points.insert(points.begin() + std::min(k, static_cast<int>(points.size())),
                StoryArcCurve::Point{Vec2(layout.XPositions[static_cast<std::size_t>(k)], y),
                                     Cartoons::SceneTypeMethods::GetCurveColor(_newSceneCardType)});
  if (StoryArcCurve* curve = _layout.Curve.Get()) curve->SetPoints(std::move(points), true);
  return layout;
}

// k must lie between 0 and the number of scenes, and the callers test the scene limit beforehand.
// Scene and card are inserted at the same k, so both lists stay in one order.
void StoryArcController::InsertNewScene(NewSceneCard* originatingCard, int k) {
  Cartoons::CartoonScene scene = Cartoons::CartoonTool::MakeNewScene(_cartoonScript.Id, originatingCard->SceneType(), k);
  Cartoons::CartoonMethods::InsertScene(_scenes, k, scene);
  StoryArcScene* card = MakeStoryArcScene(scene);
  if (card) {
    if (const engine::ui::RectTransform* from = originatingCard->sceneObject()->GetComponent<engine::ui::RectTransform>()) {
      // The new card starts where the add card is, in the panel or under the finger, and not at
      // its slot on the arc.
      card->SetCardPosition(from->transform()->position());
    }
    InitializeStoryArcScene(card, scene, originatingCard->SceneType());
    SetStoryArcSceneCallbacks(card, scene);
    // TransitionToEdit only reached the cards that existed then, so a later one has to be put into
    // edit mode here.
    card->SetIsInEditMode(CurrentState() == State::Edit || CurrentState() == State::TransitionToEdit);
  }
  // Inserted even when null, since a skipped entry would shift the following cards against their
  // scenes.
  _storyArcScenes.insert(_storyArcScenes.begin() + k, engine::Ref<StoryArcScene>(card));
  StartLayoutAnimation();
  PlayClick();
  LogEvent(QanalyticsEvents::StoryArc::SCENE_ADDED.data());
}

void StoryArcController::PresentSceneLimitDialog() {
  // Repeated taps on a full arc show one alert at a time; the flag is released when the alert
  // reports that it is done.
  if (_sceneLimitAlertActive) return;
  _sceneLimitAlertActive = true;
  engine::Ref<StoryArcController> self(this);
  Alert::PresentData data;
  data.Title = Localized::Str("Frankly, my dear");
  data.Message = Localized::Str("Too many scenes");
  data.AlertDoneAction = [self] {
    if (self) self->_sceneLimitAlertActive = false;
  };
  Alert::Present("TimedMessageAlert", data);
}

}  // namespace Skitmaster
