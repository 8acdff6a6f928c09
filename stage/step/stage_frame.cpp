/*
 * Handles stage work around touches and medallions. CalcStageTouches collects presses and releases
 * that the UI does not cover, UpdateMedallions places the existing medallions and makes new ones,
 * and WalkOnFromMedallion replaces a medallion with a walk-on action for its character.
 * MakeMedallionTemplate builds an object of the kind UpdateMedallions takes as its template.
 */
#include "stage/step/stage_frame.h"

#include "engine/core/application.h"
#include "engine/input/input.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "framework/objects/scene_object_extensions.h"
#include "framework/objects/transform_extensions.h"
#include "stage/medallions/edge_wrap.h"
#include "stage/medallions/medallion_util.h"
#include "stage/touch/animation_touch_action_manager.h"
#include "stage/touch/walk_screen.h"

namespace Skitmaster {

using engine::Vector2;
using engine::Vector3;

namespace {

// Both anchors sit on the parent's lower-left corner, so the size delta is the absolute size and
// positions are measured from that corner to the box's centre.
engine::ui::RectTransform* Box(engine::SceneObject* o, float size) {
  auto* rt = o->AddComponent<engine::ui::RectTransform>();
  rt->SetAnchors(Vector2(0.0f), Vector2(0.0f));
  rt->SetPivot(Vector2(0.5f));
  rt->SetSizeDelta(Vector2(size));
  return rt;
}

}  // namespace

void StageFrame::CalcStageTouches(engine::ui::EventSystem* events, std::vector<Touches::MyTouch>& downs,
                                  std::vector<Touches::MyTouch>& ups) {
  // Without an event system nothing counts as covered, so every touch passes the test.
  Touches::CalcFrameTouchUpDowns(
      downs, ups, [events](int finger) { return !events || !events->IsPointerOverGameObject(finger); },
      [events] { return !events || !events->IsPointerOverGameObject(Touches::MOUSE_FINGER_ID); });
}

void StageFrame::UpdateMedallions(SkitCanvas& stage, engine::SceneObject* layer,
                                  const engine::SceneObject& medallionTemplate,
                                  const std::shared_ptr<engine::render::Sprite>& tempSprite, float deadZoneShare,
                                  const Medallion::PointerDownAction& onPointerDown) {
  if (!layer) return;
  // At 1920 by 1080 the dead zone lies at 1.5 * 1920 + 1080 = 3960, and a share of 0.25 gives 0.25
  // * 1920 = 480.
  const float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
  // On the edge-wrap perimeter 1.5 W + H is the middle of the top edge.
  const std::vector<EdgeWrap::DeadZoneInfo> deadZones = {EdgeWrap::DeadZoneInfo(1.5f * w + h, deadZoneShare * w)};
  MedallionUtil::UpdateMedallionPositions(stage, layer, deadZones);
  MedallionUtil::MakeNewMedallions(layer, stage, medallionTemplate, tempSprite, onPointerDown);
}

// False means nothing was changed: the refusals come before any action is cancelled, so the
// medallion stays as it was.
bool StageFrame::WalkOnFromMedallion(std::vector<AnimationTouchActionPtr>& touchActions, SkitCanvas& stage,
                                     const engine::ui::PointerEventData& e, Medallion* medallion,
                                     Drag3D::Scheme scheme) {
  Skitmaster::Character* character = medallion ? medallion->Character() : nullptr;
  if (!character) return false;
  const int finger = Touches::GetFingerIndex(e.position);
  // With touch support the mouse is no finger: a walk-on led by it would
  // follow the pointer and never end.
  if (finger == Touches::MOUSE_FINGER_ID && engine::Input::touchSupported()) return false;
  engine::Transform* tr = character->transform();
  // The side comes from where the character stands now, so it must be read before the character is
  // moved below.
  const QuadSide side =
      RectExtensions::PerimeterClosestPoint(MedallionUtil::ScreenRect(), stage.WorldToScreenPoint(tr->position())).quadSide;
  // Actions for this character or this finger are cancelled first, so the new walk-on does not
  // compete with an older one for either.
  AnimationTouchActionManager::CancelCharacterActions(touchActions, character);
  AnimationTouchActionManager::CancelActionsForFinger(touchActions, finger);
  AnimationTouchActionManager::MoveToTop(character->sceneObject(), stage.Characters());

  const engine::Bounds bounds = Vorlo::Core::Extensions::SceneObjectExtensions::GetBounds(character->sceneObject());
  const Vector3 at = stage.ScreenToWorldPoint(Vector2(medallion->transform()->position()));
  Vector3 spot(at.x, at.y, tr->position().z), startOffset(0.0f);
  // The spot shifts inward from the edge by the character's full height or width: at the top, a
  // spot at y 5 and a height of 2 give y 3. The start offset points the same way as the shift.
  switch (side) {
    case QuadSide::TOP:
      spot.y -= bounds.size().y;
      startOffset = Vector3(0.0f, -10.0f, 0.0f);
      break;
    case QuadSide::BOTTOM:
      spot.y += bounds.size().y;
      startOffset = Vector3(0.0f, 10.0f, 0.0f);
      break;
    case QuadSide::LEFT:
      spot.x -= bounds.size().x;
      startOffset = Vector3(-5.0f, 0.0f, 0.0f);
      break;
    case QuadSide::RIGHT:
      spot.x += bounds.size().x;
      startOffset = Vector3(5.0f, 0.0f, 0.0f);
      break;
  }
  if (engine::Transform* marker = character->MedallionPoint()) {
    TransformExtensions::SetPositionRelative(tr, marker, spot);
  } else {
    tr->SetPosition(spot);
  }
  touchActions.push_back(std::make_shared<WalkOnScreen>(startOffset, finger, character, &stage, scheme));
  // Comes last because the medallion's position was needed for the spot above.
  engine::Object::Destroy(medallion->sceneObject());
  return true;
}

// The object is created detached and is held through the returned pointer. The thumbnail's box and
// image must exist before the Medallion component is given them; at size 100 the thumbnail is 82.
std::shared_ptr<engine::SceneObject> StageFrame::MakeMedallionTemplate(float size) {
  auto object = engine::SceneObject::CreateDetached("Medallion");
  Box(object.get(), size);
  object->AddComponent<engine::ui::Image>()->SetColor(engine::Color(1.0f, 0.83f, 0.3f, 1.0f));
  auto* thumbnailObject = engine::SceneObject::Create("Thumbnail", object.get());
  auto* thumbnail = Box(thumbnailObject, size * 0.82f);
  auto* image = thumbnailObject->AddComponent<engine::ui::Image>();
  image->SetColor(engine::Color(0.62f, 0.86f, 1.0f, 1.0f));
  object->AddComponent<Medallion>()->SetThumbnail(thumbnail, image);
  return object;
}

}  // namespace Skitmaster
