/*
 * Runs one medallion of the cast from its creation, through taps and drags, to its destruction.
 * Create clones the template and loads the picture, whose arrival fades the medallion in. One
 * pointer at a time owns it: a short press removes it, while a drag lifts it to the drag root and
 * either returns it to the strip or removes it. Changes of the cast are reported to the
 * controller, which then lays out the rest. Once marked removed, a medallion ignores new presses
 * and drags and shrinks until it is destroyed.
 */
#include "screens/character_select/selected_character.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/db/app_queries.h"
#include "data/db/character_methods.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "platform/tween/transform_tweens.h"
#include "platform/tween/ui_tweens.h"
#include "screens/character_select/character_select_controller.h"
#include "stage/medallions/medallion.h"
#include "ui/buttons/button_prefabber.h"

namespace Skitmaster {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

void SelectedCharacter::SetParts(const Parts& parts) {
  _thumbnail = parts.thumbnail;
  _background = parts.background;
  _removePogIcon = parts.removePogIcon;
  _editButton = parts.editButton;
  _canvasGroup = parts.canvasGroup;
}

// Cloning copies references that still point into the template; this redirects them to the clone's
// own objects. A new part must be added here as well as in SetParts, or clones would change the
// template's object. The controller is not listed because Create sets it on each clone.
void SelectedCharacter::RemapReferences(const engine::ReferenceMap& map) {
  map.Remap(_thumbnail);
  map.Remap(_background);
  map.Remap(_removePogIcon);
  map.Remap(_editButton);
  map.Remap(_canvasGroup);
}

engine::ui::RectTransform* SelectedCharacter::RectTransform() const {
  return dynamic_cast<engine::ui::RectTransform*>(transform());
}

// Needs a live controller and throws if the template lacks this component. The returned medallion
// is still transparent; callers need not wait for the picture.
SelectedCharacter* SelectedCharacter::Create(CharacterSelectController* controller, int characterId,
                                             const engine::SceneObject& characterPogTemplate) {
  engine::SceneObject* parent = controller->CharacterRoot() ? controller->CharacterRoot()->sceneObject() : nullptr;
  engine::SceneObject* o = engine::SceneObject::Instantiate(characterPogTemplate, parent, false);
  o->SetActive(true);
  auto* pog = o->GetComponent<SelectedCharacter>();
  if (!pog) throw std::runtime_error("SelectedCharacter: the medallion template has no SelectedCharacter");
  pog->SetParent(controller);
  // The raw parent pointer is used only after this reference has been tested, because a medallion
  // can outlive the controller's use of it.
  pog->_parentRef = controller;
  pog->CharacterId = characterId;
  if (auto* button = o->GetComponentInChildren<ButtonPrefabber>(true)) {
    // Repeats the button's present style, icon and text so that only the colour changes, to that
    // of the scene's genre.
    button->UpdateButtonStyle(button->ButtonStyleType(), button->Icon(), button->Text(), controller->GenreButtonColor());
    engine::Ref<SelectedCharacter> ref(pog);
    button->OnClick().AddPersistentListener([ref] {
      if (ref) ref->OnEditClicked();
    });
  }
  engine::Ref<SelectedCharacter> self(pog);
  // The load can finish after the medallion is gone, hence the test of self. A null sprite still
  // fades the medallion in, showing the bare disc, so that it can be seen and removed.
  auto fadeIn = [self](std::shared_ptr<engine::render::Sprite> sprite) {
    if (!self) return;
    if (auto* thumb = self->_thumbnail.Get()) {
      thumb->SetSprite(sprite ? Medallion::CutToDisc(*sprite, PICTURE_PIXELS) : nullptr);
    }
    self->FadeIn();
  };
  const std::optional<Cartoons::Character> row = Cartoons::AppDatabase().characters.Find(characterId);
  if (row) {
    controller->StartTask(Cartoons::CharacterMethods::LoadMedallionSprite(controller->Content(), *row, fadeIn));
  } else {
    engine::Log::Error("SelectedCharacter: no character row with id " + std::to_string(characterId));
    fadeIn(nullptr);
  }
  return pog;
}

void SelectedCharacter::FadeIn() {
  if (auto* group = _canvasGroup.Get()) {
    platform::tween::Tweens::Kill(group);
    platform::tween::FadeTo(group, 1.0f, ANIMATION_DURATION);
  }
}

void SelectedCharacter::Appear(const Vector3& position) {
  transform()->SetPosition(Vector3(position.x, position.y, 0.0f));
  transform()->SetLocalScale(Vector3(0.0f));
  _scaleTween.Kill();
  _scaleTween = platform::tween::ScaleTo(transform(), Vector3(1.0f), ANIMATION_DURATION);
}

Vector2 SelectedCharacter::Position() const { return Vector2(transform()->position()); }

void SelectedCharacter::SetPosition(const Vector2& p) { transform()->SetPosition(Vector3(p.x, p.y, 0.0f)); }

// False during a drag, when the parent is the drag root. Remove relies on this to tell whether the
// cast still has to be updated.
bool SelectedCharacter::IsOnStrip() const {
  auto* root = _parent && _parentRef ? _parent->CharacterRoot() : nullptr;
  return root && transform()->parent() == root;
}

bool SelectedCharacter::IsPointOverSetting(const Vector2& screenPoint) const {
  auto* root = _parent && _parentRef ? _parent->CharacterRoot() : nullptr;
  return root && root->ContainsWorldPoint(screenPoint);
}

void SelectedCharacter::ShowTouchFeedback(bool touching) {
  if (_touchFeedbackIsOn == touching) return;
  // A removed medallion only has its flag updated. Starting a scale tween here would kill the
  // shrinking one that ends in its destruction, and OnPointerUp calls this right after Remove.
  if (!_isRemoved) {
    _scaleTween.Kill();
    _scaleTween = platform::tween::ScaleTo(transform(), Vector3(touching ? PICKUP_SCALE : 1.0f), ANIMATION_DURATION);
    if (auto* edit = _editButton.Get()) {
      platform::tween::Tweens::Kill(edit->transform());
      platform::tween::ScaleTo(edit->transform(), Vector3(touching ? 0.0f : 1.0f), ANIMATION_DURATION);
    }
  }
  _touchFeedbackIsOn = touching;
}

void SelectedCharacter::ShowRemovalFeedback(bool removing) {
  if (_removalFeedbackIsOn == removing) return;
  const Color tint = removing ? Color(0.5f, 0.5f, 0.5f, 1.0f) : Color::White();
  for (engine::ui::Graphic* g : {static_cast<engine::ui::Graphic*>(_thumbnail.Get()), _background.Get()}) {
    if (!g) continue;
    platform::tween::Tweens::Kill(g);
    platform::tween::ColorTo(g, tint, ANIMATION_DURATION);
  }
  if (auto* icon = _removePogIcon.Get()) {
    platform::tween::Tweens::Kill(icon);
    platform::tween::FadeTo(icon, removing ? 1.0f : 0.0f, ANIMATION_DURATION);
  }
  _removalFeedbackIsOn = removing;
}

void SelectedCharacter::OnPointerDown(engine::ui::PointerEventData& e) {
  // A second finger is ignored while another one holds the medallion.
  if (_owningPointerId || _isRemoved) return;
  _owningPointerId = e.pointerId;
  _pointerDownTime = engine::Time::realtimeSinceStartup();
  ShowTouchFeedback(true);
}

void SelectedCharacter::OnPointerUp(engine::ui::PointerEventData& e) {
  if (!IsOwnedBy(e.pointerId)) return;
  // During a drag the release leaves ownership alone, since OnEndDrag still has to recognise the
  // pointer. Otherwise a press shorter than MaxClickTime counts as a tap; a longer or cancelled
  // one just drops the feedback.
  if (!_isDragging) {
    _owningPointerId.reset();
    if (!e.canceled && engine::Time::realtimeSinceStartup() - _pointerDownTime < MaxClickTime) Remove();
  }
  ShowTouchFeedback(false);
}

void SelectedCharacter::OnBeginDrag(engine::ui::PointerEventData& e) {
  if (_isDragging || _isRemoved) return;
  _isDragging = true;
  _owningPointerId = e.pointerId;
  // Keeps the grabbed point under the finger. A medallion at (400, 300) grabbed at (420, 310) gets
  // the offset (-20, -10), which OnDrag adds to each new pointer position.
  _dragOffset = Position() - e.position;
  _dragStartPosition = Position();
  if (_parent && _parentRef && _parent->DragRoot()) sceneObject()->SetParent(_parent->DragRoot()->sceneObject(), true);
  // A glide still under way would pull the medallion away from the finger.
  _moveTween.Kill();
  ShowTouchFeedback(true);
}

// Blends from PICKUP_SCALE to EDGE_SCALE by how far the drag has come towards the screen edge it
// is heading for. With a start at x = 200, a position at x = 600 and a width of 1000, k is 800 /
// 400 = 2, so the scale is halfway. Beyond the edge 1 / k exceeds 1 and is clamped.
float SelectedCharacter::DragScale(const Vector2& start, const Vector2& position, const Vector2& screen) {
  const Vector2 d = position - start;
  if (std::sqrt(d.x * d.x + d.y * d.y) <= 0.1f) return PICKUP_SCALE;
  auto fits = [](float s, float dd, float size) {
    // An axis without movement never reaches an edge, so infinity leaves the choice to the other
    // axis. Both cannot be infinite, as tiny moves have returned above.
    if (std::abs(dd) <= std::numeric_limits<float>::min()) return std::numeric_limits<float>::infinity();
    return dd < 0.0f ? s / -dd : (size - s) / dd;
  };
  const float k = std::min(fits(start.x, d.x, screen.x), fits(start.y, d.y, screen.y));
  return PICKUP_SCALE + (EDGE_SCALE - PICKUP_SCALE) * std::clamp(1.0f / k, 0.0f, 1.0f);
}

void SelectedCharacter::OnDrag(engine::ui::PointerEventData& e) {
  if (!_isDragging || !IsOwnedBy(e.pointerId)) return;
  SetPosition(e.position + _dragOffset);
  // The finger decides, not the medallion's centre, and OnEndDrag applies the same test, so the
  // grey tint matches what a drop would do.
  ShowRemovalFeedback(!IsPointOverSetting(e.position));
  const float scale = DragScale(_dragStartPosition, Position(),
                                Vector2(static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height())));
  _scaleTween.Kill();
  _scaleTween = platform::tween::ScaleTo(transform(), Vector3(scale, scale, 1.0f), 0.1f);
}

void SelectedCharacter::OnEndDrag(engine::ui::PointerEventData& e) {
  if (!_isDragging || !IsOwnedBy(e.pointerId)) return;
  _isDragging = false;
  _owningPointerId.reset();
  ShowRemovalFeedback(false);
  ShowTouchFeedback(false);
  if (_isRemoved) return;
  CharacterSelectController* parent = _parentRef ? _parent : nullptr;
  if (e.canceled || IsPointOverSetting(e.position)) {
    if (parent && parent->CharacterRoot()) sceneObject()->SetParent(parent->CharacterRoot()->sceneObject(), true);
  } else {
    // The cast is updated here because Remove skips that step for a medallion under the drag root.
    // The layout call below then closes the gap.
    if (parent) parent->RemoveCharacterFromSelection(this);
    Remove();
  }
  if (parent) parent->LayoutSelection(ANIMATION_DURATION);
}

// Safe to call twice, as the second call returns at once. A tapped medallion leaves the cast
// immediately, while its object lives on until the shrinking ends.
void SelectedCharacter::Remove() {
  if (_isRemoved) return;
  CharacterSelectController* parent = _parentRef ? _parent : nullptr;
  if (parent && IsOnStrip()) {
    parent->RemoveCharacterFromSelection(this);
    parent->LayoutSelection(ANIMATION_DURATION);
  }
  _isRemoved = true;
  _scaleTween.Kill();
  _moveTween.Kill();
  engine::Ref<engine::SceneObject> self(sceneObject());
  _scaleTween = platform::tween::ScaleTo(transform(), Vector3(0.0f), ANIMATION_DURATION).OnComplete([self] {
    if (self) engine::Object::Destroy(self.Get());
  });
}

// The position is local to the parent, so the medallion must be back on the strip first. A
// duration of zero or less places it at once.
void SelectedCharacter::GlideTo(const Vector2& localPosition, float duration) {
  _moveTween.Kill();
  const Vector3 target(localPosition.x, localPosition.y, 0.0f);
  if (duration <= 0.0f) {
    transform()->SetLocalPosition(target);
    return;
  }
  _moveTween = platform::tween::LocalMoveTo(transform(), target, duration);
}

void SelectedCharacter::OnEditClicked() {
  if (_parent && _parentRef && !_isRemoved) _parent->EditCharacter(CharacterId);
}

}  // namespace Skitmaster
