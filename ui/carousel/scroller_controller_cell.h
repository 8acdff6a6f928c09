#pragma once
// The cell side of a carousel's hit test.
#include "engine/core/math.h"

namespace ScrollingMachine {

class IScrollerControllerCell {
 public:
  virtual ~IScrollerControllerCell() = default;
  // Whether a world point lies on the cell.
  virtual bool ContainsPoint(const engine::Vector3& worldPoint) const = 0;
};

}  // namespace ScrollingMachine
