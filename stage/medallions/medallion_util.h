#pragma once
// MedallionUtil: where the medallions of off-screen characters sit. Each
// frame a medallion's natural place is the point of the screen's edge
// nearest to its character's marker; EdgeWrap then spreads the medallions
// along the edges, out of the corners and out of the caller's dead zones.
// Medallions are MEDALLION_SIZE pixels at REFERENCE_HEIGHT and scale with
// the screen's height; they pop in, glide and shrink away over
// ANIMATION_DURATION seconds.
#include <memory>
#include <vector>

#include "data/bundles/asset_providers.h"
#include "engine/render/sprite.h"
#include "framework/math/math_utils.h"
#include "stage/medallions/edge_wrap.h"
#include "stage/medallions/medallion.h"

namespace engine {
class SceneObject;
}

namespace Skitmaster {

class Character;
class IScreenCoordinateConverter;
class SkitCanvas;

class MedallionUtil {
 public:
  static constexpr float SPOT_SIZE = 35.0f;
  static constexpr float MEDALLION_SIZE = 85.0f;
  static constexpr float REFERENCE_HEIGHT = 768.0f;
  static constexpr float ANIMATION_DURATION = 0.125f;

  struct MedallionPosition {
    Medallion* medallion = nullptr;
    RectExtensions::PerimeterEdge perimeterEdge;
  };

  // (0, 0, screen width, screen height) in pixels.
  static engine::Rect ScreenRect();
  // The medallion's size in pixels on a screen `screenHeight` pixels high.
  static float ItemSize(float screenHeight) { return MEDALLION_SIZE * screenHeight / REFERENCE_HEIGHT; }

  // The natural place of the medallion of a marker at `screenPoint` (device
  // pixels, off the screen as a rule): the nearest point of the screen's
  // edge, with its side.
  static RectExtensions::PerimeterEdge CalcMedallionEdge(const engine::Vector3& screenPoint,
                                                         const engine::Rect& screen);
  // Spreads the natural places (in place) along the edges of `screen` (the
  // stage's picture on the screen, its medallions ItemSize of its height):
  // no two medallions overlap while there is room, and no centre lies in a
  // corner or a dead zone (raw perimeter places counted from the corner at
  // the rectangle's origin).
  static void SpreadOutMedallions(std::vector<RectExtensions::PerimeterEdge>& positions,
                                  const std::vector<EdgeWrap::DeadZoneInfo>& deadzones,
                                  const engine::Rect& screen = ScreenRect());
  static void SpreadOutMedallions(std::vector<MedallionPosition>& positions,
                                  const std::vector<EdgeWrap::DeadZoneInfo>& deadzones,
                                  const engine::Rect& screen = ScreenRect());

  // Once a frame: every medallion under `parent` whose character is still
  // out of view goes to its spread-out place on the edge of `screen`; the
  // others shrink away and are destroyed ANIMATION_DURATION later.
  static void UpdateMedallionPositions(SkitCanvas& skitCanvas, engine::SceneObject* parent,
                                       const std::vector<EdgeWrap::DeadZoneInfo>& deadzones,
                                       const engine::Rect& screen = ScreenRect());
  // A medallion for each character of the stage that needs one and has none
  // under `medallionParent` (a shrinking one counts).
  static void MakeNewMedallions(engine::SceneObject* medallionParent, SkitCanvas& skitCanvas,
                                const engine::SceneObject& medallionTemplate,
                                const std::shared_ptr<engine::render::Sprite>& tempSprite,
                                const Medallion::PointerDownAction& pointerDownAction);
  // A copy of the template for `character` under `medallionParent`, at
  // scale 0 until its first placement pops it in; its picture shows
  // `tempSprite` (nothing when none) until the character's medallion
  // picture has loaded from `content`.
  static Medallion* MakeMedallion(const Cartoons::ApplicationData& content, const engine::SceneObject& medallionTemplate,
                                  Character* character,
                                  engine::SceneObject* medallionParent,
                                  const std::shared_ptr<engine::render::Sprite>& tempSprite,
                                  const Medallion::PointerDownAction& pointerDownAction);
  static MedallionPosition CalcMedallionPosition(const IScreenCoordinateConverter& camera, Medallion* medallion,
                                                 const engine::Rect& screen = ScreenRect());
  static void SetMedallionPosition(const MedallionPosition& mp);
};

}  // namespace Skitmaster
