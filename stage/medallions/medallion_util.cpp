/*
 * Creates, places and retires the medallions of characters that are out of view. MakeNewMedallions
 * adds a copy of the template at scale 0, and UpdateMedallionPositions later finds it among the
 * parent's children. That pass gathers the natural places of the medallions still needed, spreads
 * them together and hands them to SetMedallionPosition, which pops in a new medallion and glides
 * an old one. The all-zero scale is the signal between creation and first placement, so other code
 * must not set or clear it in between.
 */
#include "stage/medallions/medallion_util.h"

#include "data/db/app_queries.h"
#include "data/db/character_methods.h"
#include "engine/core/application.h"
#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "platform/tween/transform_tweens.h"
#include "stage/canvas/skit_canvas.h"
#include "stage/characters/character.h"

namespace Skitmaster {

// Read anew on each call, so the default arguments built from it follow a change of the screen's
// size.
engine::Rect MedallionUtil::ScreenRect() {
  return engine::Rect(0.0f, 0.0f, static_cast<float>(engine::Screen::width()),
                      static_cast<float>(engine::Screen::height()));
}

RectExtensions::PerimeterEdge MedallionUtil::CalcMedallionEdge(const engine::Vector3& screenPoint,
                                                               const engine::Rect& screen) {
  return RectExtensions::PerimeterClosestPoint(screen, engine::Vector2(screenPoint.x, screenPoint.y));
}

void MedallionUtil::SpreadOutMedallions(std::vector<RectExtensions::PerimeterEdge>& positions,
                                        const std::vector<EdgeWrap::DeadZoneInfo>& deadzones,
                                        const engine::Rect& screen) {
  const float itemSize = ItemSize(screen.height);
  // Lengths scale with the height: at 768 an item is 85 and the third value 127.5, at 1536 they
  // are 170 and 255.
  EdgeWrap::Size space(screen.width, screen.height, 1.5f * itemSize);
  space.AddDeadZones(deadzones);
  // The edge layout counts from the area's corner at its origin.
  const engine::Vector3 origin(screen.x, screen.y, 0.0f);
  // With the area's corner at (100, 50), the point (100, 300) is laid out as (0, 250) and shifted
  // back afterwards. The dead zones already count from that corner and are not shifted.
  for (auto& p : positions) p.point -= origin;
  EdgeWrap::CalcEdgeWrap(space, itemSize, positions);
  for (auto& p : positions) p.point += origin;
}

// Results are matched to medallions by index, so the edge layout has to keep the order and the
// length of the vector.
void MedallionUtil::SpreadOutMedallions(std::vector<MedallionPosition>& positions,
                                        const std::vector<EdgeWrap::DeadZoneInfo>& deadzones,
                                        const engine::Rect& screen) {
  std::vector<RectExtensions::PerimeterEdge> edges;
  edges.reserve(positions.size());
  for (const auto& p : positions) edges.push_back(p.perimeterEdge);
  SpreadOutMedallions(edges, deadzones, screen);
  for (std::size_t i = 0; i < positions.size(); ++i) positions[i].perimeterEdge = edges[i];
}

// Places are gathered first and set last, because where one medallion ends up depends on its
// neighbours. Shrinking medallions whose character is in view are left out, so the others may
// close up at once.
void MedallionUtil::UpdateMedallionPositions(SkitCanvas& skitCanvas, engine::SceneObject* parent,
                                             const std::vector<EdgeWrap::DeadZoneInfo>& deadzones,
                                             const engine::Rect& screen) {
  if (!parent) return;
  std::vector<MedallionPosition> positions;
  for (const auto& child : parent->children()) {
    if (child->IsDestroyed()) continue;
    Medallion* m = child->GetComponent<Medallion>();
    if (!m) {
      engine::Log::Error("The medallion parent holds \"" + child->name() + "\", which is no medallion");
      continue;
    }
    if (skitCanvas.DoesCharacterNeedMedallion(m->Character())) {
      // A medallion that is already shrinking is still placed here if its character leaves the
      // view again, but the shrink goes on to its end. MakeNewMedallions can then supply a fresh
      // one.
      positions.push_back(CalcMedallionPosition(skitCanvas, m, screen));
    } else {
      m->StartDying(ANIMATION_DURATION);
    }
  }
  SpreadOutMedallions(positions, deadzones, screen);
  for (const auto& p : positions) SetMedallionPosition(p);
}

void MedallionUtil::MakeNewMedallions(engine::SceneObject* medallionParent, SkitCanvas& skitCanvas,
                                      const engine::SceneObject& medallionTemplate,
                                      const std::shared_ptr<engine::render::Sprite>& tempSprite,
                                      const Medallion::PointerDownAction& pointerDownAction) {
  engine::SceneObject* characters = skitCanvas.Characters();
  if (!characters || !medallionParent) return;
  for (const auto& child : characters->children()) {
    if (child->IsDestroyed()) continue;
    Character* c = child->GetComponent<Character>();
    if (!c || !skitCanvas.DoesCharacterNeedMedallion(c)) continue;
    bool present = false;
    for (const auto& m : medallionParent->children()) {
      // A destroyed child no longer counts, even while it is still listed, so its character can
      // get a new medallion in this pass.
      const Medallion* medallion = m->IsDestroyed() ? nullptr : m->GetComponent<Medallion>();
      if (medallion && medallion->Character() == c) {
        present = true;
        break;
      }
    }
    if (!present) MakeMedallion(skitCanvas.Content(), medallionTemplate, c, medallionParent, tempSprite, pointerDownAction);
  }
}

// `character` must not be null: its id is read and the picture's loading runs as its task.
Medallion* MedallionUtil::MakeMedallion(const Cartoons::ApplicationData& content, const engine::SceneObject& medallionTemplate,
                                        Character* character,
                                        engine::SceneObject* medallionParent,
                                        const std::shared_ptr<engine::render::Sprite>& tempSprite,
                                        const Medallion::PointerDownAction& pointerDownAction) {
  engine::SceneObject* copy = engine::SceneObject::Instantiate(medallionTemplate, medallionParent, false);
  Medallion* medallion = copy->GetComponentInChildren<Medallion>(true);
  if (!medallion) {
    // The copy already hangs under the parent; left there, it would be reported as no medallion on
    // each update.
    engine::Object::Destroy(copy);
    throw engine::ArgumentException("The medallion template carries no Medallion");
  }
  medallion->SetCharacter(character);
  medallion->SetPicture(tempSprite);
  if (auto row = Cartoons::AppDatabase().characters.Find(character->CharacterId())) {
    // Loading may finish after the medallion has been destroyed. The reference is tested then, and
    // the late picture is dropped.
    engine::Ref<Medallion> made(medallion);
    character->StartTask(Cartoons::CharacterMethods::LoadMedallionSprite(
        content, *row, [made](std::shared_ptr<engine::render::Sprite> sprite) {
          if (made) made->SetPicture(sprite);
        }));
  } else {
    // Without a row the medallion still works and keeps the temporary picture.
    engine::Log::Error("The medallion of character " + std::to_string(character->CharacterId()) +
                       " has no character row to take its picture from");
  }
  // The copy constructor leaves the action out, so it has to be set on each new medallion.
  medallion->SetPointerDownAction(pointerDownAction);
  // Hides the medallion and marks it as new for SetMedallionPosition.
  copy->transform()->SetLocalScale(engine::Vector3(0.0f));
  return medallion;
}

MedallionUtil::MedallionPosition MedallionUtil::CalcMedallionPosition(const IScreenCoordinateConverter& camera,
                                                                      Medallion* medallion, const engine::Rect& screen) {
  const Character* c = medallion->Character();
  // The character's own transform stands in when it has no medallion point. With no character at
  // all the screen point is (0, 0).
  const engine::Transform* marker = c ? (c->MedallionPoint() ? c->MedallionPoint() : c->transform()) : nullptr;
  const engine::Vector2 p = marker ? camera.WorldToScreenPoint(marker->position()) : engine::Vector2(0.0f);
  return {medallion, CalcMedallionEdge(engine::Vector3(p, 0.0f), screen)};
}

void MedallionUtil::SetMedallionPosition(const MedallionPosition& mp) {
  float goRotZ = 0.0f, thumbRotZ = 0.0f;
  Medallion::CalcRotations(mp.perimeterEdge.quadSide, goRotZ, thumbRotZ);
  engine::Transform* t = mp.medallion->transform();
  // This holds until the pop-in tween has moved the scale off zero; later passes take the glide
  // below.
  if (t->localScale() == engine::Vector3(0.0f)) {
    platform::tween::ScaleTo(t, engine::Vector3(1.0f), ANIMATION_DURATION);
    // Position and turns are set outright, so a new medallion grows in its place instead of
    // sliding in from where the copy was made.
    t->SetPosition(mp.perimeterEdge.point);
    t->SetLocalRotation(engine::Quaternion(glm::radians(engine::Vector3(0.0f, 0.0f, goRotZ))));
    if (engine::Transform* thumbnail = mp.medallion->Thumbnail()) {
      thumbnail->SetLocalRotation(engine::Quaternion(glm::radians(engine::Vector3(0.0f, 0.0f, thumbRotZ))));
    }
    return;
  }
  mp.medallion->GlideTo(mp.perimeterEdge.point, goRotZ, thumbRotZ, ANIMATION_DURATION);
}

}  // namespace Skitmaster
