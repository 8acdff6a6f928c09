#pragma once
// The flood fill of the drawing canvas: the mask of the region connected to
// a pixel (eight-way), reaching one pixel over its rim, and the mapping of
// canvas world points to texture pixels.
#include <cstdint>
#include <vector>

#include "drawing/ops/operations.h"
#include "drawing/ops/vector2.h"
#include "engine/core/math.h"

namespace engine::render {
class Camera;
class Texture2D;
}  // namespace engine::render

namespace DrawSystem {

class BitField;

class FillTool {
 public:
  // The largest squared difference per channel at which two pixels count as
  // the same colour.
  static constexpr int FILL_COLOR_THRESHOLD = 4;
  static constexpr std::uint8_t FILLED = 255;
  static constexpr std::uint8_t HALF = 127;

  // Colour source the picker, alpha source the texture.
  static Mask CalcFill(const engine::render::Texture2D& texture, const engine::render::Texture2D& picker,
                       Vector2<int> position);
  // The texture is both sources.
  static Mask CalcFill(const engine::render::Texture2D& texture, Vector2<int> position);
  // The fill itself. `colors` and `alphas` hold size.x x size.y pixels, row 0
  // at the bottom; the position must lie inside (engine::ArgumentException
  // otherwise).
  static Mask CalcFill(Vector2<int> size, const engine::Color32* colors, const engine::Color32* alphas,
                       Vector2<int> texPos);
  static Mask CalcFill(Vector2<int> size, const std::vector<engine::Color32>& colors,
                       const std::vector<engine::Color32>& alphas, Vector2<int> texPos);
  // The same mask pixel by pixel from a first-in-first-out queue, each
  // pixel's eight neighbours in turn: the slow form CalcFill's span fill is
  // checked against.
  static Mask CalcFillQueued(Vector2<int> size, const engine::Color32* colors, const engine::Color32* alphas,
                             Vector2<int> texPos);

  static int Enumerate(int width, int x, int y) { return x + width * y; }
  static bool AddNeighbor(int x, int y, int width, int height, BitField& visited, std::vector<int>& queue);

  // The pixel under a world point of the canvas, through `camera` (by
  // default the main camera); not clamped to the texture.
  static Vector2<int> CalcTexturePosition(int width, int height, const engine::Vector3& point,
                                          const engine::render::Camera* camera = nullptr);
  static Vector2<int> CalcTexturePosition(const engine::render::Texture2D& texture, const engine::Vector3& point);
};

}  // namespace DrawSystem
