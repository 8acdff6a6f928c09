#pragma once
// The pieces the story arc is built from: the card of one scene (its
// picture or placeholder icon, title, popover with a music and a start-over
// button, delete button, breadcrumb, and the wobble and drag of edit mode),
// the add card of one scene type, and the horizontal scroller that holds
// the cards. The cards know nothing of the database: they raise events and
// the screen acts on them.
#include <memory>
#include <optional>

#include "data/db/rows.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/render/sprite.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "platform/tween/tween.h"
#include "ui/graphics/drawn_graphics.h"
#include "ui/styles/ui_styles.h"

namespace Skitmaster {

class StoryArcScene : public engine::Component,
                      public engine::ui::IBeginDragHandler,
                      public engine::ui::IDragHandler,
                      public engine::ui::IEndDragHandler {
 public:
  static constexpr float DEFAULT_ANIMATION_DURATION = 0.25f;
  static constexpr float TARGET_SLIDE_DURATION = 0.325f;
  static constexpr float MAX_CARD_ROTATION = 3.0f;

  struct Range {
    float minY = 0.0f, maxY = 1.0f;
  };

  // The parts of the card's layout.
  struct Parts {
    engine::Ref<engine::ui::Button> SceneButton, DeleteButton, EditMusicButton, EditSceneButton;
    engine::Ref<engine::ui::Image> BackgroundImage, IconImage, PillArrowImage;
    engine::Ref<UIFontStyle> Label;
    engine::Ref<engine::ui::RectTransform> DeleteButtonTransform, PopoverTransform, Card, PillTransform;
    engine::Ref<engine::ui::CanvasGroup> RootCanvasGroup;
    engine::Ref<UICircle> PillCircle;
    engine::Ref<engine::AudioSource> ButtonClickAudioSource;
    engine::Ref<engine::SceneObject> BreadCrumb;
  };

  engine::Event<> SceneClicked, DeleteClicked, EditMusicClicked, EditSceneClicked;
  engine::Event<engine::Vector2> Dragged, DragEnded;

  // Wires the layout up, as the card's creation does: the delete button and
  // the icon hidden, the popover closed at once.
  void SetParts(Parts parts);

  void SetText(const std::string& text);
  void SetIcon(std::shared_ptr<engine::render::Sprite> sprite);
  void SetPillColor(const engine::Color& color);

  const engine::Vector2& TargetPosition() const { return _targetPosition; }
  // Slides to `position` unless a reorder drag is under way (then only
  // remembers it, for the drag's end).
  void SetTargetPosition(const engine::Vector2& position);
  bool IsInEditMode() const { return _isInEditMode; }
  void SetIsInEditMode(bool editMode);
  bool IsPopoverActive() const { return _isPopoverActive; }
  void SetIsPopoverActive(bool active);
  bool IsDragging() const { return _isDragging; }
  // Ends a running reorder drag: the card slides to its target.
  void CancelDrag();

  engine::SceneObject* BreadCrumb() const { return _parts.BreadCrumb.Get(); }
  engine::ui::CanvasGroup* RootCanvasGroup() const { return _parts.RootCanvasGroup.Get(); }
  engine::ui::Image* BackgroundImage() const { return _parts.BackgroundImage.Get(); }
  engine::ui::Image* IconImage() const { return _parts.IconImage.Get(); }
  engine::ui::RectTransform* RectTransform() const { return _rectTransform.Get(); }
  engine::ui::RectTransform* Card() const { return _parts.Card.Get(); }
  const Parts& GetParts() const { return _parts; }
  float CardWidth() const;

  void SetVerticalPositionFromIntensity(float intensity);
  // Moves the card so that its inner card lands on `position` (world).
  void SetCardPosition(const engine::Vector3& position);
  void ShowPopover();
  void HidePopover(bool animate);
  void AnimateButtonClick(engine::SceneObject* button);

  void OnSceneClicked();
  void OnDeleteClicked();
  void OnEditSceneClicked();
  void OnEditMusicClicked();

  void OnBeginDrag(engine::ui::PointerEventData& e) override;
  void OnDrag(engine::ui::PointerEventData& e) override;
  void OnEndDrag(engine::ui::PointerEventData& e) override;

  Range CalculateRange() const;
  static engine::Vector3 GetRandomRotation();

 protected:
  void OnDestroy() override;

 private:
  void StopWobble();

  Parts _parts;
  engine::Ref<engine::ui::RectTransform> _rectTransform;
  bool _isInEditMode = false;
  bool _isDragging = false;
  bool _isPopoverActive = false;
  int _owningPointerId = 0;
  engine::Vector2 _dragOffset{0.0f};
  engine::Vector2 _targetPosition{0.0f};
  engine::Vector2 _initialPopoverAnchorPos{0.0f};
  platform::tween::Tween _slide, _popover, _deleteScale, _wobble, _clickPulse;
};

// The add card of one scene type in the add panel: tapped or dragged onto
// the arc, it adds a scene of that type.
class NewSceneCard : public engine::Component,
                     public engine::ui::IBeginDragHandler,
                     public engine::ui::IDragHandler,
                     public engine::ui::IEndDragHandler {
 public:
  struct Parts {
    engine::Ref<engine::ui::CanvasGroup> Root;
    engine::Ref<engine::ui::Image> Icon, BackgroundImage;
    engine::Ref<UIFontStyle> Title;
  };

  engine::Event<NewSceneCard*, engine::ui::PointerEventData&> OnBeginDragEvent, OnDragEvent, OnEndDragEvent;
  engine::Event<NewSceneCard*> OnClick;

  void SetParts(Parts parts) { _parts = std::move(parts); }
  const Cartoons::SceneType& SceneType() const { return _sceneType; }
  // Shows the scene type (its icon arrives later) on a card of `cardColor`;
  // a disabled card is dimmed and takes no input.
  void Setup(const Cartoons::SceneType& sceneType, const engine::Color& cardColor, bool disabled);
  void Enable();
  void OnCardClicked();
  // The card takes no more input (it is on its way out).
  void Disable();
  engine::ui::CanvasGroup* Root() const { return _parts.Root.Get(); }
  engine::ui::Image* Icon() const { return _parts.Icon.Get(); }

  void OnBeginDrag(engine::ui::PointerEventData& e) override;
  void OnDrag(engine::ui::PointerEventData& e) override;
  void OnEndDrag(engine::ui::PointerEventData& e) override;

 private:
  Parts _parts;
  Cartoons::SceneType _sceneType;
};

// The horizontal scroller of the cards.
class StoryArcScroller : public engine::Component {
 public:
  void SetParts(engine::ui::RectTransform* content, engine::ui::ScrollRect* scrollRect) {
    _content = content;
    _scrollRect = scrollRect;
  }
  engine::ui::RectTransform* Content() const { return _content.Get(); }
  engine::ui::ScrollRect* ScrollRect() const { return _scrollRect.Get(); }
  // Widens or narrows the content, keeping the view's left edge on the
  // same content.
  void SetContentWidth(float width);
  void Center();
  // Scrolls so that the content's `x` comes to the middle of the view.
  void ScrollTo(float x);

 private:
  float ViewWidth() const;
  engine::Ref<engine::ui::RectTransform> _content;
  engine::Ref<engine::ui::ScrollRect> _scrollRect;
  platform::tween::Tween _scroll;
};

}  // namespace Skitmaster
