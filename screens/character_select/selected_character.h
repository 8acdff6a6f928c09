#pragma once
// A chosen character on character select's strip: its medallion picture on a
// disc with an edit button. A short tap removes it; a drag lifts it off the
// strip after the finger, shrinking towards the screen edge and greying out
// while outside the strip; dropped outside it is removed, dropped inside it
// slides back to its place. Only the finger that owns it acts; a cancelled
// finger ends its press or drag without removing it.
#include <optional>

#include "engine/core/component.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "platform/tween/tween.h"

namespace Skitmaster {

class CharacterSelectController;

class SelectedCharacter : public engine::Component,
                          public engine::ui::IBeginDragHandler,
                          public engine::ui::IDragHandler,
                          public engine::ui::IEndDragHandler,
                          public engine::ui::IPointerDownHandler,
                          public engine::ui::IPointerUpHandler {
 public:
  static constexpr float PICKUP_SCALE = 1.2f;
  static constexpr float EDGE_SCALE = 0.4f;
  static constexpr float ANIMATION_DURATION = 0.25f;
  static constexpr float MaxClickTime = 0.25f;
  // The picture's side in pixels, cut to a disc.
  static constexpr int PICTURE_PIXELS = 256;

  struct Parts {
    engine::ui::Image* thumbnail = nullptr;
    engine::ui::Graphic* background = nullptr;
    engine::ui::Image* removePogIcon = nullptr;
    engine::SceneObject* editButton = nullptr;
    engine::ui::CanvasGroup* canvasGroup = nullptr;
  };
  void SetParts(const Parts& parts);

  static SelectedCharacter* Create(CharacterSelectController* controller, int characterId,
                                   const engine::SceneObject& characterPogTemplate);

  void Appear(const engine::Vector3& position);
  void Remove();
  void FadeIn();
  void OnEditClicked();
  // Slides to a place relative to the strip (at once for a duration of 0).
  void GlideTo(const engine::Vector2& localPosition, float duration);

  void OnBeginDrag(engine::ui::PointerEventData& e) override;
  void OnDrag(engine::ui::PointerEventData& e) override;
  void OnEndDrag(engine::ui::PointerEventData& e) override;
  void OnPointerDown(engine::ui::PointerEventData& e) override;
  void OnPointerUp(engine::ui::PointerEventData& e) override;

  int CharacterId = 0;
  void SetParent(CharacterSelectController* parent) { _parent = parent; }
  engine::ui::Image* Thumbnail() const { return _thumbnail.Get(); }
  engine::ui::RectTransform* RectTransform() const;
  bool IsRemoved() const { return _isRemoved; }
  bool IsDragging() const { return _isDragging; }
  bool IsOnStrip() const;
  // The scale a drag from `start` to `position` gives, on a `screen` of that size.
  static float DragScale(const engine::Vector2& start, const engine::Vector2& position, const engine::Vector2& screen);

  void RemapReferences(const engine::ReferenceMap& map) override;

 private:
  bool IsOwnedBy(int pointerId) const { return _owningPointerId && *_owningPointerId == pointerId; }
  bool IsPointOverSetting(const engine::Vector2& screenPoint) const;
  void ShowTouchFeedback(bool touching);
  void ShowRemovalFeedback(bool removing);
  engine::Vector2 Position() const;
  void SetPosition(const engine::Vector2& p);

  engine::Ref<engine::ui::Image> _thumbnail;
  engine::Ref<engine::ui::Graphic> _background;
  engine::Ref<engine::ui::Image> _removePogIcon;
  engine::Ref<engine::SceneObject> _editButton;
  engine::Ref<engine::ui::CanvasGroup> _canvasGroup;
  CharacterSelectController* _parent = nullptr;
  engine::Ref<engine::Component> _parentRef;
  engine::Vector2 _dragOffset{0.0f}, _dragStartPosition{0.0f};
  double _pointerDownTime = 0.0;
  std::optional<int> _owningPointerId;
  bool _isDragging = false;
  bool _isRemoved = false;
  bool _removalFeedbackIsOn = false;
  bool _touchFeedbackIsOn = false;
  platform::tween::Tween _scaleTween, _moveTween;
};

}  // namespace Skitmaster
