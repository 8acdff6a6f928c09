/*
 * Connects the medallions to the screen: finds the edge point nearest to a character, ignoring the
 * screen point's depth, then spaces such points out in place through EdgeWrap.
 */
#include "stage/medallion_util.h"

#include "engine/core/application.h"

namespace Skitmaster {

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
  // Items of 100 pixels give corner zones of 150, which reach 75 along each side, so a medallion's
  // end stays 25 from the corner.
  EdgeWrap::Size space(screen.width, screen.height, 1.5f * itemSize);
  space.AddDeadZones(deadzones);
  EdgeWrap::CalcEdgeWrap(space, itemSize, positions);
}

}  // namespace Skitmaster
