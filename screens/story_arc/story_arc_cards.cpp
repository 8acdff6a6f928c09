/*
 * Animates and drags the scene cards of a story arc, reports input on the cards for new scenes,
 * and scrolls the strip. A StoryArcScene gets its widgets through SetParts, keeps a handle for
 * each of its animations and kills the old one before starting the next. Clicks and drags go out
 * as events, and the listeners decide what follows, such as giving a card a new slot through
 * SetTargetPosition. The scroller keeps the visible part in place while the content changes width.
 * Widgets are held by checked references, so a missing one is skipped.
 */
#include "screens/story_arc/story_arc_cards.h"

#include <algorithm>
#include <random>
#include <vector>

#include "engine/core/scene_object.h"
#include "framework/anim/animation_constants.h"
#include "platform/tween/transform_tweens.h"
#include "platform/tween/ui_tweens.h"

namespace Skitmaster {

using engine::SceneObject;
using Vec2 = engine::Vector2;
using Vec3 = engine::Vector3;
using engine::ui::PointerEventData;
using RT = engine::ui::RectTransform;
namespace tw = platform::tween;
namespace ev = engine::ui::ExecuteEvents;

namespace {

// The cards' wobble and tilt draw from one seeded source, so that a
// scripted run shows the same frames every time.
std::minstd_rand& Random() {
  static std::minstd_rand random(20261228u);
  return random;
}

// Each call moves the shared source on, so an added or reordered call changes the later wobbles
// and tilts of a scripted run.
float RandomBetween(float a, float b) { return std::uniform_real_distribution<float>(a, b)(Random()); }

// Hands a pointer event on to the first handler above `object`.
template <typename H, typename F>
void PassToParent(SceneObject* object, F&& call) {
  // The search starts at the parent because `object` handles the same event itself: starting there
  // would call it again without end. An object with no parent drops the event.
  if (SceneObject* parent = object->parent()) ev::ExecuteHierarchy<H>(parent, std::function<void(H&)>(call));
}

}  // namespace

// --- StoryArcScene ---------------------------------------------------------

void StoryArcScene::SetParts(Parts parts) {
  // Meant to be called once for a card. A second call would add the click handlers again and take
  // the popover's closed place for its open one.
  _parts = std::move(parts);
  _rectTransform = sceneObject()->GetComponent<RT>();
  // Must be read before HidePopover moves the popover at the end of this method; ShowPopover
  // slides back to this place.
  if (RT* popover = _parts.PopoverTransform.Get()) _initialPopoverAnchorPos = popover->anchoredPosition();
  if (RT* del = _parts.DeleteButtonTransform.Get()) del->sceneObject()->SetActive(false);
  if (engine::ui::Image* icon = _parts.IconImage.Get()) icon->SetEnabled(false);
  engine::Ref<StoryArcScene> self(this);
  auto bind = [self](engine::ui::Button* button, void (StoryArcScene::*handler)()) {
    if (!button) return;
    button->onClick().Add([self, handler] {
      if (StoryArcScene* card = self.Get()) (card->*handler)();
    });
  };
  bind(_parts.SceneButton.Get(), &StoryArcScene::OnSceneClicked);
  bind(_parts.DeleteButton.Get(), &StoryArcScene::OnDeleteClicked);
  bind(_parts.EditMusicButton.Get(), &StoryArcScene::OnEditMusicClicked);
  bind(_parts.EditSceneButton.Get(), &StoryArcScene::OnEditSceneClicked);
  HidePopover(false);
}

void StoryArcScene::SetText(const std::string& text) {
  if (UIFontStyle* label = _parts.Label.Get()) label->SetTextString(text);
}

void StoryArcScene::SetIcon(std::shared_ptr<engine::render::Sprite> sprite) {
  engine::ui::Image* icon = _parts.IconImage.Get();
  if (!icon) return;
  // The null test has to come before the move below, which empties `sprite`. A null sprite hides
  // the icon.
  icon->SetEnabled(sprite != nullptr);
  icon->SetSprite(std::move(sprite));
}

void StoryArcScene::SetPillColor(const engine::Color& color) {
  if (UICircle* pill = _parts.PillCircle.Get()) pill->SetColor(color);
  if (engine::ui::Image* arrow = _parts.PillArrowImage.Get()) arrow->SetColor(color);
}

float StoryArcScene::CardWidth() const {
  const RT* card = _parts.Card.Get();
  return card ? card->rect().width : 0.0f;
}

void StoryArcScene::SetTargetPosition(const Vec2& position) {
  _targetPosition = position;
  // A dragged card stays under the pointer. The new slot is just remembered, and the card slides
  // there when the drag ends or is cancelled.
  if (_isDragging) return;
  _slide.Kill();
  if (RT* rect = _rectTransform.Get()) {
    _slide = tw::AnchorPosTo(rect, position, TARGET_SLIDE_DURATION);
    _slide.SetEase(AnimationConstants::ONSCREEN_TWEEN_EASE());
  }
}

// Entering edit mode closes the popover, grows the delete button and starts the wobble. Leaving it
// shrinks the button, sets the card upright and ends a drag.
void StoryArcScene::SetIsInEditMode(bool editMode) {
  _isInEditMode = editMode;
  RT* del = _parts.DeleteButtonTransform.Get();
  // Switching back quickly can find the opposite scaling still running, and the two would pull the
  // button both ways.
  _deleteScale.Kill();
  if (editMode) {
    if (_isPopoverActive) {
      _isPopoverActive = false;
      HidePopover(true);
    }
    if (del) {
      // Grows from nothing in x and y, while z stays at 1. The scale is set before the button is
      // shown, so it does not flash up at full size.
      del->transform()->SetLocalScale(Vec3(0.0f, 0.0f, 1.0f));
      del->sceneObject()->SetActive(true);
      _deleteScale = tw::ScaleTo(del->transform(), Vec3(1.0f), AnimationConstants::DEFAULT_ANIMATION_DURATION);
      _deleteScale.SetEase(AnimationConstants::ONSCREEN_TWEEN_EASE());
    }
    // Setting edit mode twice would otherwise leave the first endless wobble running beside the
    // new one.
    StopWobble();
    if (RT* card = _parts.Card.Get()) {
      card->transform()->SetLocalEulerAngles(Vec3(0.0f, 0.0f, -1.5f));
      _wobble = tw::LocalRotateTo(card->transform(), engine::quat::Euler(0.0f, 0.0f, 1.5f), 0.1f);
      // Each way takes 0.1 seconds, so a full swing from -1.5 to 1.5 degrees and back takes 0.2.
      // The random delay of up to one full swing keeps the cards out of step.
      _wobble.SetLoops(-1, tw::LoopType::Yoyo).SetDelay(RandomBetween(0.0f, 0.2f));
      _wobble.SetEase(AnimationConstants::ONSCREEN_TWEEN_EASE());
    }
    return;
  }
  if (del) {
    engine::Ref<RT> button(del);
    _deleteScale = tw::ScaleTo(del->transform(), Vec3(0.0f, 0.0f, 1.0f), AnimationConstants::DEFAULT_ANIMATION_DURATION);
    // The button stays active until it has shrunk away. The reference is checked because the
    // button may be destroyed before then.
    _deleteScale.SetEase(AnimationConstants::ONSCREEN_TWEEN_EASE()).OnComplete([button] {
      if (button) button->sceneObject()->SetActive(false);
    });
  }
  StopWobble();
  // A drag that outlives edit mode ends here: the card goes to its slot.
  CancelDrag();
}

void StoryArcScene::StopWobble() {
  _wobble.Kill();
  // The wobble can stop at any angle, so the card is turned upright here. This also clears a tilt
  // that other code gave the card.
  if (RT* card = _parts.Card.Get()) card->transform()->SetLocalRotation(engine::quat::Identity());
}

void StoryArcScene::CancelDrag() {
  if (!_isDragging) return;
  // Cleared first, because SetTargetPosition does not move a card that is being dragged.
  _isDragging = false;
  SetTargetPosition(_targetPosition);
}

void StoryArcScene::SetIsPopoverActive(bool active) {
  // Asking for the present state again must not restart the slide.
  if (active == _isPopoverActive) return;
  _isPopoverActive = active;
  if (active) {
    ShowPopover();
  } else {
    HidePopover(true);
  }
}

void StoryArcScene::ShowPopover() {
  RT* popover = _parts.PopoverTransform.Get();
  if (!popover) return;
  _popover.Kill();
  popover->sceneObject()->SetActive(true);
  // Slides from wherever the popover is now, so opening it during a close turns it round without a
  // jump.
  _popover = tw::AnchorPosTo(popover, _initialPopoverAnchorPos, AnimationConstants::DEFAULT_ANIMATION_DURATION);
  _popover.SetEase(AnimationConstants::ONSCREEN_TWEEN_EASE());
}

void StoryArcScene::HidePopover(bool animate) {
  RT* popover = _parts.PopoverTransform.Get();
  if (!popover) return;
  _popover.Kill();
  // Closed means moved down by its own height with x unchanged: a popover 200 high rests at y =
  // -200.
  const Vec2 closed(popover->anchoredPosition().x, -popover->rect().height);
  if (!animate) {
    popover->SetAnchoredPosition(closed);
    popover->sceneObject()->SetActive(false);
    return;
  }
  engine::Ref<RT> ref(popover);
  _popover = tw::AnchorPosTo(popover, closed, AnimationConstants::DEFAULT_ANIMATION_DURATION);
  // Hidden at the end of the slide and not before, so that the movement can be seen.
  _popover.OnComplete([ref] {
    if (ref) ref->sceneObject()->SetActive(false);
  });
}

void StoryArcScene::AnimateButtonClick(SceneObject* button) {
  if (engine::AudioSource* click = _parts.ButtonClickAudioSource.Get()) click->Play();
  RT* pill = _parts.PillTransform.Get();
  // Ends a pulse still running from an earlier click. Its kill handler puts the scales back to 1,
  // so quick clicks do not add up.
  _clickPulse.Kill();
  engine::Ref<SceneObject> b(button);
  engine::Ref<RT> p(pill);
  auto reset = [b, p] {
    if (b) b->transform()->SetLocalScale(Vec3(1.0f));
    if (p) p->transform()->SetLocalScale(Vec3(1.0f));
  };
  // Out to 1.2 and back, the button and the pill together.
  tw::Sequence pulse = tw::Tweens::NewSequence();
  // Two steps of half the default duration each, so the whole pulse lasts one default duration.
  const float half = AnimationConstants::DEFAULT_ANIMATION_DURATION / 2.0f;
  std::vector<engine::Transform*> pulsed;
  if (button) pulsed.push_back(button->transform());
  if (pill) pulsed.push_back(pill->transform());
  for (const Vec3& to : {Vec3(1.2f, 1.2f, 1.0f), Vec3(1.0f)}) {
    for (std::size_t i = 0; i < pulsed.size(); ++i) {
      tw::Tween step = tw::ScaleTo(pulsed[i], to, half).SetEase(AnimationConstants::ONSCREEN_TWEEN_EASE());
      // The first object's step is appended after what came before, and the second's is joined to
      // run beside it. With a button and a pill, both grow together and then shrink together; with
      // one of them missing, the other still pulses alone.
      if (i == 0) {
        pulse.Append(std::move(step));
      } else {
        pulse.Join(std::move(step));
      }
    }
  }
  // Resetting on kill and not on completion covers a pulse cut short, which would otherwise leave
  // the button or pill enlarged.
  pulse.SetTarget(this).OnKill(reset);
  _clickPulse = pulse;
}

void StoryArcScene::OnSceneClicked() {
  if (!_isInEditMode) SceneClicked.Invoke();
}

void StoryArcScene::OnDeleteClicked() {
  // The delete button is still active while it shrinks after edit mode ends, so a late tap has to
  // be ignored here.
  if (_isInEditMode) DeleteClicked.Invoke();
}

void StoryArcScene::OnEditSceneClicked() {
  if (engine::ui::Button* b = _parts.EditSceneButton.Get()) AnimateButtonClick(b->sceneObject());
  EditSceneClicked.Invoke();
}

void StoryArcScene::OnEditMusicClicked() {
  if (engine::ui::Button* b = _parts.EditMusicButton.Get()) AnimateButtonClick(b->sceneObject());
  EditMusicClicked.Invoke();
}

void StoryArcScene::OnBeginDrag(PointerEventData& e) {
  // Outside edit mode the card is not movable, and the drag belongs to a handler above it, such as
  // a scrolling view.
  if (!_isInEditMode) {
    PassToParent<engine::ui::IBeginDragHandler>(sceneObject(), [&](engine::ui::IBeginDragHandler& h) { h.OnBeginDrag(e); });
    return;
  }
  _isDragging = true;
  _owningPointerId = e.pointerId;
  // A slide still running would pull the card away from the pointer.
  _slide.Kill();
  const Vec3 p = transform()->position();
  // Keeps the card from jumping to the pointer. Grabbed at x 320 with the card at 300, the offset
  // is -20, so a pointer at 400 puts the card at 380.
  _dragOffset = Vec2(p.x, p.y) - e.position;
  transform()->SetAsLastSibling();
}

void StoryArcScene::OnDrag(PointerEventData& e) {
  // Moves of a second pointer, and of a drag that began outside edit mode, are not the card's own
  // and go up the hierarchy.
  if (!_isDragging || e.pointerId != _owningPointerId) {
    PassToParent<engine::ui::IDragHandler>(sceneObject(), [&](engine::ui::IDragHandler& h) { h.OnDrag(e); });
    return;
  }
  if (!_isInEditMode) return;
  Vec3 p = transform()->position();
  // Cards are reordered sideways, so x alone follows the pointer while y and z stay.
  p.x = e.position.x + _dragOffset.x;
  transform()->SetPosition(p);
  // Listeners get the anchored position, the same measure as SetTargetPosition takes. They may set
  // a new slot from here without disturbing the drag.
  if (RT* rect = _rectTransform.Get()) Dragged.Invoke(rect->anchoredPosition());
}

void StoryArcScene::OnEndDrag(PointerEventData& e) {
  if (_isDragging && e.pointerId == _owningPointerId) {
    _isDragging = false;
    if (_isInEditMode) {
      _slide.Kill();
      if (RT* rect = _rectTransform.Get()) {
        // Goes to the latest slot, which may have changed during the drag.
        _slide = tw::AnchorPosTo(rect, _targetPosition, DEFAULT_ANIMATION_DURATION);
      }
      // Reports the slot the card is heading for, not the place where it was let go.
      DragEnded.Invoke(_targetPosition);
    }
  }
  PassToParent<engine::ui::IEndDragHandler>(sceneObject(), [&](engine::ui::IEndDragHandler& h) { h.OnEndDrag(e); });
}

void StoryArcScene::SetVerticalPositionFromIntensity(float intensity) {
  RT* rect = _rectTransform.Get();
  RT* parent = rect ? rect->parentRect() : nullptr;
  if (!rect || !parent) return;
  const engine::Rect r = parent->rect();
  const float t = std::clamp(intensity, 0.0f, 1.0f);
  // Intensity 0 is the parent's bottom edge and 1 its top. With edges at -200 and 200, 0.25 gives
  // -200 + 400 * 0.25 = -100. Values outside 0 to 1 are clamped, and x is kept.
  rect->SetAnchoredPosition(Vec2(rect->anchoredPosition().x, r.yMin() + (r.yMax() - r.yMin()) * t));
}

void StoryArcScene::SetCardPosition(const Vec3& position) {
  const RT* card = _parts.Card.Get();
  const Vec3 inner = card ? card->transform()->position() : transform()->position();
  // Moves the whole object so that the inner card lands on `position`. With the object at x 100,
  // its card at 110 and a target of 200, the object goes to 190 and the card to 200.
  transform()->SetPosition(position + (transform()->position() - inner));
}

// The lowest and highest pivot heights that keep the object inside its parent. For a parent from
// -300 to 300 and a height of 100 with the pivot at 0.5, that is -250 to 250. Without a parent it
// falls back to 0 to 1.
StoryArcScene::Range StoryArcScene::CalculateRange() const {
  const RT* rect = _rectTransform.Get();
  const RT* parent = rect ? rect->parentRect() : nullptr;
  if (!parent) return Range{0.0f, 1.0f};
  const float h = rect->rect().height;
  const float pivotY = rect->pivot().y;
  const engine::Rect r = parent->rect();
  return Range{r.yMin() + h * pivotY, r.yMax() - h * (1.0f - pivotY)};
}

// A tilt about z alone, equally likely to either side. It is returned and not applied here.
Vec3 StoryArcScene::GetRandomRotation() {
  return Vec3(0.0f, 0.0f, RandomBetween(-MAX_CARD_ROTATION, MAX_CARD_ROTATION));
}

void StoryArcScene::OnDestroy() {
  // The tweens act on this card's objects, and the wobble loops without end, so none may outlive
  // the card.
  for (tw::Tween* t : {&_slide, &_popover, &_deleteScale, &_wobble, &_clickPulse}) t->Kill();
}

// --- NewSceneCard ----------------------------------------------------------

void NewSceneCard::Setup(const Cartoons::SceneType& sceneType, const engine::Color& cardColor, bool disabled) {
  _sceneType = sceneType;
  if (UIFontStyle* title = _parts.Title.Get()) title->SetTextString(sceneType.HumanReadableTitle_en.value_or(""));
  if (engine::ui::Image* background = _parts.BackgroundImage.Get()) background->SetColor(cardColor);
  if (engine::ui::Image* icon = _parts.Icon.Get()) icon->SetEnabled(icon->sprite() != nullptr);
  // `disabled` can only lock the card: passing false does not unlock one that was locked earlier,
  // which takes Enable.
  if (disabled) {
    if (engine::ui::CanvasGroup* root = _parts.Root.Get()) {
      root->SetAlpha(0.2f);
      root->SetInteractable(false);
      root->SetBlocksRaycasts(false);
    }
  }
}

void NewSceneCard::Enable() {
  if (engine::ui::CanvasGroup* root = _parts.Root.Get()) {
    root->SetInteractable(true);
    root->SetBlocksRaycasts(true);
    root->SetAlpha(1.0f);
  }
}

// Blocks input but leaves the look alone, unlike Setup, which also fades the card to 0.2. Enable
// undoes both.
void NewSceneCard::Disable() {
  if (engine::ui::CanvasGroup* root = _parts.Root.Get()) {
    root->SetInteractable(false);
    root->SetBlocksRaycasts(false);
  }
}

// The events carry the card itself, so one listener can serve several cards and tell them apart.
void NewSceneCard::OnCardClicked() { OnClick.Invoke(this); }
void NewSceneCard::OnBeginDrag(PointerEventData& e) { OnBeginDragEvent.Invoke(this, e); }
void NewSceneCard::OnDrag(PointerEventData& e) { OnDragEvent.Invoke(this, e); }
void NewSceneCard::OnEndDrag(PointerEventData& e) { OnEndDragEvent.Invoke(this, e); }

// --- StoryArcScroller ------------------------------------------------------

float StoryArcScroller::ViewWidth() const {
  const engine::ui::ScrollRect* scroll = _scrollRect.Get();
  const RT* view = scroll ? scroll->viewport() : nullptr;
  return view ? view->rect().width : 0.0f;
}

void StoryArcScroller::SetContentWidth(float width) {
  RT* content = _content.Get();
  engine::ui::ScrollRect* scroll = _scrollRect.Get();
  if (!content || !scroll) return;
  // Position and width have to be read before the resize, as they give the distance scrolled so
  // far.
  const float p = scroll->horizontalNormalizedPosition();
  const float a = content->rect().width;
  const float v = ViewWidth();
  content->SetSizeWithCurrentAnchors(RT::Axis::Horizontal, width);
  const float b = content->rect().width;
  // Content no wider than the view does not scroll.
  if (b - v <= 0.0f) {
    scroll->SetHorizontalNormalizedPosition(0.0f);
    return;
  }
  // Keeps the distance from the left edge. With a view of 1000, content of 2000 at 0.5 is scrolled
  // by 500; at a width of 3000 that becomes 500 / 2000 = 0.25. Content shrunk to 1400 would give
  // 1.25, which is clamped to 1, the right end. Content that did not scroll before starts at the
  // left.
  scroll->SetHorizontalNormalizedPosition(std::clamp(a - v > 0.0f ? p * (a - v) / (b - v) : 0.0f, 0.0f, 1.0f));
}

void StoryArcScroller::Center() {
  if (engine::ui::ScrollRect* scroll = _scrollRect.Get()) scroll->SetHorizontalNormalizedPosition(0.5f);
}

// Brings the point `x`, measured from the content's left edge, to the middle of the view, or as
// near as the ends allow.
void StoryArcScroller::ScrollTo(float x) {
  engine::ui::ScrollRect* scroll = _scrollRect.Get();
  RT* content = _content.Get();
  if (!scroll || !content) return;
  const float start = scroll->horizontalNormalizedPosition();
  const float half = ViewWidth() / 2.0f;
  const float span = content->rect().width - 2.0f * half;
  // With content of 3000 and a view of 1000, x = 1500 gives (1500 - 500) / 2000 = 0.5, while x =
  // 200 falls below 0 and stops at the left end. Content that fits the view avoids the division
  // and goes to 0.
  const float end = span > 0.0f ? std::clamp((x - half) / span, 0.0f, 1.0f) : 0.0f;
  engine::Ref<engine::ui::ScrollRect> ref(scroll);
  // A scroll still under way would otherwise keep writing its own position against the new one.
  _scroll.Kill();
  _scroll = tw::Tweens::Float(0.0f, 1.0f, AnimationConstants::DEFAULT_ANIMATION_DURATION,
                              [ref, start, end](float t) {
                                if (ref) ref->SetHorizontalNormalizedPosition(start + (end - start) * t);
                              })
                .SetTarget(scroll)
                .SetEase(AnimationConstants::ONSCREEN_TWEEN_EASE());
}

}  // namespace Skitmaster
