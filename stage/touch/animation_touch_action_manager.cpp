/*
 * Decides what a touch on the stage does, such as dragging a character, manipulating a limb or
 * dragging the background, and drives the running actions. A picker first turns the touch into a
 * scene object, trying 3D colliders, then 2D ones under the point, then 2D ones within reach of a
 * finger. Update hands functions that make, extend and update actions to TouchActionManagerTool,
 * which works on the caller's list. A new action with a character also brings it to the front, and
 * picking sorts by those same layers.
 */
#include "stage/touch/animation_touch_action_manager.h"

#include <algorithm>
#include <array>
#include <string>

#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics2d.h"
#include "engine/render/layers.h"
#include "framework/math/math_utils.h"
#include "stage/characters/character.h"
#include "stage/characters/character_state.h"
#include "stage/characters/limb.h"
#include "stage/fingers/touch_action_manager_tool.h"
#include "stage/touch/camera_touch_actions.h"
#include "stage/touch/pinch.h"

namespace Skitmaster {

using engine::Vector2;
using engine::Vector3;
using MyTouch = Touches::MyTouch;

namespace {

Skitmaster::Character* CharacterOf(const engine::SceneObject* o) {
  return o ? o->GetComponentInParent<Skitmaster::Character>() : nullptr;
}

std::unique_ptr<PickResult> PickOf(engine::SceneObject* o) {
  return o ? std::make_unique<PickResult>(o) : nullptr;
}

// Stops, in list order, the actions that match, then removes them.
template <class Predicate>
void CancelWhere(std::vector<AnimationTouchActionPtr>& touchActions, Predicate&& matches) {
  // Holds shared pointers, so a stopped action stays alive until the function ends. Stop must not
  // alter touchActions, since that would break the loop over it.
  std::vector<AnimationTouchActionPtr> stopped;
  for (const auto& action : touchActions) {
    if (matches(*action)) {
      action->Stop();
      stopped.push_back(action);
    }
  }
  // Removes by identity instead of asking the predicate again, because Stop may have changed the
  // answer.
  std::erase_if(touchActions, [&](const AnimationTouchActionPtr& a) {
    return std::find(stopped.begin(), stopped.end(), a) != stopped.end();
  });
}

}  // namespace

// --- Picking -----------------------------------------------------------------------

int DefaultPicker::StageTouchMask() { return ~engine::render::LayerMask::GetMask({"UI", "Ground"}); }

std::unique_ptr<PickResult> DefaultPicker::Pick(const Vector3& screenPos) {
  const engine::Ray ray = _camera->ScreenPointToRay(Vector2(screenPos.x, screenPos.y));
  std::vector<engine::RaycastHit> hits = engine::Physics::RaycastAll(ray, MAX_RAYCAST_DISTANCE, _touchOverlapMask);
  // A lower level is picked first. Hits without a character get kLevelCount, which puts them
  // behind characters on layers below it.
  auto level = [](const engine::RaycastHit& h) {
    const Skitmaster::Character* c = h.collider ? CharacterOf(h.collider->sceneObject()) : nullptr;
    return c ? c->SortingLayer() : Skitmaster::Character::kLevelCount;
  };
  // The character's layer outranks depth: a hit at layer 0 and distance 9 beats one at layer 1 and
  // distance 2. Distance decides only within one level.
  std::stable_sort(hits.begin(), hits.end(), [&](const engine::RaycastHit& a, const engine::RaycastHit& b) {
    const int la = level(a), lb = level(b);
    return la != lb ? la < lb : a.distance < b.distance;
  });
  if (!hits.empty() && hits.front().collider) return PickOf(hits.front().collider->sceneObject());
  return Pick2D(*_camera, screenPos, _touchOverlapMask);
}

std::unique_ptr<PickResult> DefaultPicker::Pick2D(const IScreenCoordinateConverter& converter, const Vector3& screenPos,
                                                  int mask) {
  const Vector2 screen(screenPos.x, screenPos.y);
  const Vector3 w = converter.ScreenToWorldPoint(screen);
  const Vector2 p(w.x, w.y);
  std::vector<engine::Collider2D*> under = engine::Physics2D::OverlapPointAll(p, mask);
  // A collider right under the point wins over nearby ones, even if a neighbour would sort ahead
  // of it.
  if (!under.empty()) {
    SortColliders(under);
    return PickOf(under.front()->sceneObject());
  }
  // Half a finger's width in pixels: 200 dpi and a width of 0.5 inch would give 50. Converting a
  // second point that far to the right turns it into a world length at the current view.
  const float radiusPixels = ScreenUtils::ScreenDPI() * ScreenUtils::FINGER_WIDTH_INCHES * 0.5f;
  const Vector3 edge = converter.ScreenToWorldPoint(screen + Vector2(radiusPixels, 0.0f));
  const float radius = glm::length(Vector2(edge.x - w.x, edge.y - w.y));
  std::vector<engine::Collider2D*> near = engine::Physics2D::OverlapCircleAll(p, radius, mask);
  if (near.empty()) return nullptr;
  SortColliders(near);
  return PickOf(near.front()->sceneObject());
}

void DefaultPicker::SortColliders(std::vector<engine::Collider2D*>& colliders) {
  std::sort(colliders.begin(), colliders.end(), [](const engine::Collider2D* a, const engine::Collider2D* b) {
    return CalcColliderSortOrder(a) < CalcColliderSortOrder(b);
  });
}

// Smaller values are picked first. Steps of three keep the layers apart, and the torso precedes
// other parts: layer 0 gives 1 for a torso and 2 for a limb, layer 1 gives 4 and 5. Objects
// without a character sort behind layers up to kLevelCount.
int DefaultPicker::CalcColliderSortOrder(const engine::Collider2D* collider) {
  const Skitmaster::Character* c = CharacterOf(collider->sceneObject());
  const int level = c ? c->SortingLayer() : Skitmaster::Character::kLevelCount + 1;
  const int torso = collider->sceneObject()->CompareTag(AnimationTouchActionManager::TORSO_TAG) ? 0 : 1;
  return 3 * level + 1 + torso;
}

// --- Routing -----------------------------------------------------------------------

void AnimationTouchActionManager::Update(std::vector<AnimationTouchActionPtr>& touchActions, IPicker& picker,
                                         IAnimationTouchActionEnvironment& stage, IAnimationTouchActionDelegate& del,
                                         const std::vector<MyTouch>& touchUps,
                                         const std::vector<MyTouch>& touchDowns) {
  // Each finger is picked at most once this frame; a pick that found nothing
  // is asked again. Fingers past the memo are picked without it.
  std::array<std::unique_ptr<PickResult>, MAX_NUMBER_FINGERS> memo;
  // Overwritten by the next pick outside the memo, so a pointer into it lasts only until then.
  // Memoised picks die when Update returns, so no action may keep the pointer.
  std::unique_ptr<PickResult> unmemoised;
  auto pickOf = [&](const MyTouch& touch) -> const PickResult* {
    // Shifted by one so that finger id -1 fits in slot 0 and finger 0 in slot 1.
    const int slot = touch.fingerId + 1;
    const Vector3 at(touch.position, 0.0f);
    if (slot < 0 || slot >= MAX_NUMBER_FINGERS) {
      unmemoised = picker.Pick(at);
      return unmemoised.get();
    }
    if (!memo[slot]) memo[slot] = picker.Pick(at);
    return memo[slot].get();
  };
  auto transform = [&](const AnimationTouchActionPtr& action, const MyTouch& touch) {
    return action->AddTouch(touch.position, touch.fingerId, pickOf(touch));
  };
  auto generator = [&](const MyTouch& touch) -> AnimationTouchActionPtr {
    const PickResult* pick = pickOf(touch);
    const Cartoons::AppMomentos momentos = Cartoons::AppMomentos::CurrentOrDefaults();
    AnimationTouchActionPtr made = CreateNewTouchAction(stage, pick, touch.position, touch.fingerId, momentos);
    if (made && made->Character()) MoveToTop(made->Character(), stage.Characters());
    return made;
  };
  auto updater = [&](const AnimationTouchActionPtr& action) { return action->Update(del); };
  // The tool takes downs before ups, the reverse of this method's parameters. Both are vectors of
  // the same type, so a swap would compile.
  DrawSystem::TouchActionManagerTool::Update(touchActions, touchDowns, touchUps, transform, generator, updater);
}

AnimationTouchActionPtr AnimationTouchActionManager::CreateNewTouchAction(IAnimationTouchActionEnvironment& stage,
                                                                          const PickResult* pick, const Vector2&,
                                                                          int fingerID,
                                                                          const Cartoons::AppMomentos& momentos) {
  engine::SceneObject* picked = pick ? pick->sceneObject.Get() : nullptr;
  if (!picked) return MakeBackgroundDrag(stage, fingerID, nullptr);
  const Skitmaster::Character* c = CharacterOf(picked);
  const bool force = c && c->ShouldForceCharacterPick(stage, momentos.EasyModeEnabled);
  // The order of these tests decides: an interactive piece wins even where the character pick is
  // forced, and a forced pick turns a touch on a limb into a drag of the whole character. Without
  // force, the same limb leads to MakeLimbManipulation.
  if (picked->CompareTag(INTERACTIVE_TAG)) return MakeBackgroundDrag(stage, fingerID, pick);
  if (force || picked->CompareTag(TORSO_TAG)) return MakeCharacterDrag(*pick, fingerID, stage, momentos.CharacterDragScheme);
  if (picked->CompareTag(LIMB_TAG)) return MakeLimbManipulation(stage, *pick, fingerID);
  engine::Log::Warning("no approriate touch action created");
  return nullptr;
}

AnimationTouchActionPtr AnimationTouchActionManager::MakeCharacterDrag(const PickResult& pick, int fingerID,
                                                                       IAnimationTouchActionEnvironment& stage,
                                                                       Drag3D::Scheme scheme) {
  Skitmaster::Character* c = CharacterOf(pick.sceneObject.Get());
  // A torso tag does not guarantee a character above it, so a missing one means no action.
  if (!c) return nullptr;
  if (auto* animator = c->Animator()) animator->SetInteger(CharacterState::ACTION_PARAMETER, CharacterState::TALK);
  for (auto* limb : c->sceneObject()->GetComponentsInChildren<Limb>(true)) limb->StopOverriding();
  return std::make_shared<Drag3D>(fingerID, c, &stage, scheme);
}

AnimationTouchActionPtr AnimationTouchActionManager::MakeLimbManipulation(IAnimationTouchActionEnvironment& stage,
                                                                          const PickResult& pick, int fingerID) {
  engine::SceneObject* picked = pick.sceneObject.Get();
  engine::Animator* animator = picked ? picked->GetComponentInParent<engine::Animator>() : nullptr;
  // With no picked object the animator is null too, so the first test keeps the second from
  // dereferencing null.
  if (!animator || !picked->GetComponentInParent<Limb>()) return nullptr;
  return std::make_shared<LimbManipulation>(&stage, fingerID, animator, picked);
}

AnimationTouchActionPtr AnimationTouchActionManager::MakeBackgroundDrag(IAnimationTouchActionEnvironment& stage,
                                                                        int fingerID, const PickResult* pick) {
  engine::SceneObject* picked = pick ? pick->sceneObject.Get() : nullptr;
  // Looks at the picked object itself, not at its parents. Without a piece the result is still a
  // background drag, not null.
  InteractivePiece* piece = picked ? picked->GetComponent<InteractivePiece>() : nullptr;
  return std::make_shared<BackgroundDrag>(fingerID, &stage, piece);
}

bool AnimationTouchActionManager::IsCharacterOnTop(const Skitmaster::Character& character) {
  return character.SortingLayer() == HIGHEST_CHARACTER_Z_LEVEL;
}

void AnimationTouchActionManager::MoveToTop(engine::SceneObject* characterObject, engine::SceneObject* characters) {
  Skitmaster::Character* c = CharacterOf(characterObject);
  if (!c || IsCharacterOnTop(*c)) return;
  // Entered one step ahead of the front layer to sort before the others; positions in the sorted
  // list then become the layers. If the front layer is 0, with C picked at 2, A at 0 and B at 1,
  // the result is C 0, A 1, B 2.
  std::vector<CharacterZorder> order{{c, HIGHEST_CHARACTER_Z_LEVEL - 1}};
  if (characters) {
    for (const auto& child : characters->children()) {
      if (child->IsDestroyed()) continue;
      auto* other = child->GetComponent<Skitmaster::Character>();
      // The character is already in the list; adding it again would give it two levels.
      if (other && other != c) order.push_back({other, other->SortingLayer()});
    }
  }
  // Stable, so characters that share a layer keep their order among the children.
  std::stable_sort(order.begin(), order.end(),
                   [](const CharacterZorder& a, const CharacterZorder& b) { return a.sortingLayer < b.sortingLayer; });
  for (std::size_t i = 0; i < order.size(); ++i) {
    const int level = static_cast<int>(i);
    engine::Log::Info(order[i].character->sceneObject()->name() + " " + std::to_string(level));
    order[i].character->SetSortingLayer(level);
  }
}

void AnimationTouchActionManager::CancelCharacterActions(std::vector<AnimationTouchActionPtr>& touchActions,
                                                         const Skitmaster::Character* character) {
  engine::SceneObject* object = character ? character->sceneObject() : nullptr;
  // Without this check, a null object would match actions whose Character() is null and cancel
  // those.
  if (object) CancelWhere(touchActions, [&](const IAnimationTouchAction& a) { return a.Character() == object; });
}

// Ends the whole action even if it holds other fingers: cancelling finger 0 of a pinch on 0 and 1
// also drops finger 1.
void AnimationTouchActionManager::CancelActionsForFinger(std::vector<AnimationTouchActionPtr>& touchActions,
                                                         int fingerId) {
  CancelWhere(touchActions, [&](const IAnimationTouchAction& a) { return a.DoesIncorporateFinger(fingerId); });
}

}  // namespace Skitmaster
