/*
 * Runs a stage's touches, mouse wheel and edge medallions for one frame at a time. Step passes the
 * frame's fingers to the touch manager, which works on _touchActions, and then brings the
 * medallions on the layer up to date. The press handler given to new medallions leads back into
 * WalkOnFromMedallion, which puts a WalkOnScreen action into that same list for later frames.
 * Stage and layer are held as references that are looked up again at each use, because either can
 * go before the step does.
 */
#include "stage/step/stage_step.h"

#include "engine/core/application.h"
#include "engine/input/input.h"
#include "framework/objects/scene_object_extensions.h"
#include "framework/objects/transform_extensions.h"
#include "stage/touch/animation_touch_action_manager.h"
#include "stage/medallions/edge_wrap.h"
#include "stage/medallions/medallion_util.h"
#include "stage/touch/walk_screen.h"

namespace Skitmaster {

using engine::Vector2;
using engine::Vector3;

// _visibleRect starts as the whole screen. The template is made in the body because its size comes
// from _visibleRect, which is declared, and so initialised, after it.
StageStep::StageStep(SkitCanvas* stage, engine::SceneObject* medallionLayer, int pickMask, Drag3D::Scheme scheme)
    : _stage(stage),
      _medallionLayer(medallionLayer),
      _picker(stage, pickMask),
      _scheme(scheme),
      _visibleRect(MedallionUtil::ScreenRect()),
      _handle(std::make_shared<StageStep*>(this)) {
  _medallionTemplate = Medallion::MakeTemplate(MedallionUtil::ItemSize(_visibleRect.height));
}

// The handle is nulled before anything is torn down: a press handler that still manages to lock it
// finds null and does nothing. Once _handle itself is gone, the lock fails.
StageStep::~StageStep() {
  *_handle = nullptr;
  DropTouchActions();
  DropMedallions();
}

void StageStep::SetVisibleRect(const engine::Rect& rect) {
  // An empty or negative rect is ignored and the last good one stays in force.
  if (rect.width <= 0.0f || rect.height <= 0.0f) return;
  // Medallion size depends on the height alone, so a change of width or position keeps the
  // template.
  const bool resized = rect.height != _visibleRect.height;
  _visibleRect = rect;
  if (resized) _medallionTemplate = Medallion::MakeTemplate(MedallionUtil::ItemSize(rect.height));
}

void StageStep::CalcStageTouches(engine::ui::EventSystem* events, TouchList& downs, TouchList& ups) {
  Touches::CalcFrameTouchUpDowns(
      downs, ups, [events](int finger) { return !events || !events->IsPointerOverGameObject(finger); },
      [events] { return !events || !events->IsPointerOverGameObject(Touches::MOUSE_FINGER_ID); });
}

// Takes the ups before the downs, the reverse of CalcStageTouches. Both lists have the same type,
// so the compiler won't notice a swap.
void StageStep::Step(const TouchList& touchUps, const TouchList& touchDowns, float deadZoneShare) {
  SkitCanvas* stage = _stage.Get();
  // Without a stage or its background the whole frame is skipped, mouse wheel included.
  if (!stage || !stage->Background()) return;
  AnimationTouchActionManager::Update(_touchActions, _picker, *stage, *this, touchUps, touchDowns);
  MouseWheelStep();
  engine::SceneObject* layer = _medallionLayer.Get();
  // A step without a layer still handles touches and the wheel.
  if (!layer) return;
  // On the edge-wrap perimeter 1.5 W + H is the middle of the top edge and
  // 0.5 W the middle of the bottom edge, where the take's buttons stand.
  const float w = _visibleRect.width, h = _visibleRect.height;
  // The share is taken of the visible rect's width. For 1280 by 720 and a share of 0.25, the zones
  // sit at 1.5 * 1280 + 720 = 2640 and at 640, with a width value of 320.
  const std::vector<EdgeWrap::DeadZoneInfo> deadZones = {EdgeWrap::DeadZoneInfo(1.5f * w + h, deadZoneShare * w),
                                                         EdgeWrap::DeadZoneInfo(0.5f * w, deadZoneShare * w)};
  MedallionUtil::UpdateMedallionPositions(*stage, layer, deadZones, _visibleRect);
  // The handler captures a weak pointer and not this, since a medallion may be pressed after the
  // step has gone.
  std::weak_ptr<StageStep*> handle = _handle;
  MedallionUtil::MakeNewMedallions(layer, *stage, *_medallionTemplate, nullptr,
                                   [handle](engine::ui::PointerEventData& e, Medallion* medallion) {
                                     if (auto step = handle.lock(); step && *step) (*step)->WalkOnFromMedallion(e, medallion);
                                   });
}

void StageStep::MouseWheelStep() {
  SkitCanvas* stage = _stage.Get();
  const float axis = engine::Input::mouseScrollDelta().y;
  if (!stage || axis == 0.0f) return;
  const Vector3 mouse = engine::Input::mousePosition();
  const engine::Ray ray = stage->ScreenPointToRay(Vector2(mouse.x, mouse.y));
  if (engine::SceneObject* container = stage->Characters()) {
    // The first child in container order whose bounds meet the ray takes the scroll, whatever its
    // depth, and the return keeps the camera still.
    for (const auto& child : container->children()) {
      auto* character = child->IsDestroyed() ? nullptr : child->GetComponent<Character>();
      if (character && character->DoesIntersectBounds(ray)) {
        // The scroll is added, not multiplied: scale 1 and a delta of 0.5 give 1.5.
        character->SetCurrentScale(character->CurrentScale() + axis);
        return;
      }
    }
  }
  // Tests the whole screen, not _visibleRect, so scrolling over letterbox bars moves the camera
  // too.
  if (MedallionUtil::ScreenRect().Contains(Vector2(mouse.x, mouse.y))) {
    Vector3 p = stage->CameraPosition();
    p.z += axis;
    stage->SetCameraPosition(p);
  }
}

// Every check that can return false comes before the first change, so a refused press leaves the
// actions, the character and the medallion as they were.
bool StageStep::WalkOnFromMedallion(const engine::ui::PointerEventData& e, Medallion* medallion) {
  SkitCanvas* stage = _stage.Get();
  Skitmaster::Character* character = medallion ? medallion->Character() : nullptr;
  if (!stage || !character) return false;
  const int finger = Touches::GetFingerIndex(e.position);
  // With touch support the mouse is no finger: a walk-on led by it would
  // follow the pointer and never end.
  if (finger == Touches::MOUSE_FINGER_ID && engine::Input::touchSupported()) return false;
  engine::Transform* tr = character->transform();
  // The side is the edge of the visible rect nearest to where the character stands now, so it has
  // to be read before the character is moved below.
  const QuadSide side =
      RectExtensions::PerimeterClosestPoint(_visibleRect, stage->WorldToScreenPoint(tr->position())).quadSide;
  // Both cancels are needed: another finger may be moving this character, and this finger may be
  // leading some other action. Either would compete with the walk added below.
  AnimationTouchActionManager::CancelCharacterActions(_touchActions, character);
  AnimationTouchActionManager::CancelActionsForFinger(_touchActions, finger);
  AnimationTouchActionManager::MoveToTop(character->sceneObject(), stage->Characters());

  const engine::Bounds bounds = Vorlo::Core::Extensions::SceneObjectExtensions::GetBounds(character->sceneObject());
  const Vector3 at = stage->ScreenToWorldPoint(Vector2(medallion->transform()->position()));
  // Only x and y come from the medallion; the character keeps its own depth.
  Vector3 spot(at.x, at.y, tr->position().z), startOffset(0.0f);
  switch (side) {
    case QuadSide::TOP:
      spot.y -= bounds.size().y;
      startOffset = Vector3(0.0f, -10.0f, 0.0f);
      break;
    case QuadSide::BOTTOM:
      spot.y += bounds.size().y;
      startOffset = Vector3(0.0f, 10.0f, 0.0f);
      break;
    // With the medallion at world x -4 and a body 2 wide, the spot is x -6, and the start offset
    // of -5 points the same way.
    case QuadSide::LEFT:
      spot.x -= bounds.size().x;
      startOffset = Vector3(-5.0f, 0.0f, 0.0f);
      break;
    case QuadSide::RIGHT:
      spot.x += bounds.size().x;
      startOffset = Vector3(5.0f, 0.0f, 0.0f);
      break;
  }
  // A character with a medallion point is placed by that marker, one without by its own origin.
  if (engine::Transform* marker = character->MedallionPoint()) {
    TransformExtensions::SetPositionRelative(tr, marker, spot);
  } else {
    tr->SetPosition(spot);
  }
  auto walkOn = std::make_shared<WalkOnScreen>(startOffset, finger, character, stage, _scheme);
  walkOn->SetArrivalArea(_visibleRect);
  _touchActions.push_back(std::move(walkOn));
  // The medallion goes last because its character and position are read above.
  engine::Object::Destroy(medallion->sceneObject());
  return true;
}

void StageStep::DropTouchActions() {
  // Stopping an action may not change the list under the loop.
  std::vector<AnimationTouchActionPtr> running;
  // The swap empties _touchActions before the first Stop, and the local list keeps the actions
  // alive until the loop ends.
  running.swap(_touchActions);
  for (const auto& action : running) action->Stop();
}

void StageStep::DropMedallions() {
  // Medallions() returns a list of its own, so destroying objects can't disturb this loop.
  for (Medallion* m : Medallions()) engine::Object::Destroy(m->sceneObject());
}

std::vector<Medallion*> StageStep::Medallions() const {
  std::vector<Medallion*> out;
  if (engine::SceneObject* layer = _medallionLayer.Get()) {
    for (const auto& child : layer->children()) {
      // A destroyed object may still be listed among the children, hence the test before its
      // component is asked for.
      if (auto* m = child->IsDestroyed() ? nullptr : child->GetComponent<Medallion>()) out.push_back(m);
    }
  }
  return out;
}

// Step passes this object to the touch manager as its delegate. Having no handler set is fine.
void StageStep::OnCharacterWalkedOffScreen(Character* character) {
  if (_onWalkedOff) _onWalkedOff(character);
}

}  // namespace Skitmaster
