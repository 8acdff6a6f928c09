#pragma once
// A contact sheet: pictures in rows on one screen, each on a light card with
// its name on a band along its foot, written as one PNG. The settings and
// the stock cast of the stage gallery are shown on sheets like this.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/png.h"

namespace Skitmaster::testing {
class StageHarness;
}

namespace Skitmaster::DevTools {

// One picture of a sheet and its name.
struct Shot {
  std::string title;
  engine::render::Image picture;
};

// Draws the rows of shots on the harness's screen, from its top-left
// corner, each picture stretched to `tile` pixels with `gap` pixels around
// it, and writes the screen to `file`. Nothing else may show on the screen.
void WriteContactSheet(Skitmaster::testing::StageHarness& harness, const std::vector<std::vector<Shot>>& rows,
                       engine::Vector2 tile, float gap, const std::filesystem::path& file);

}  // namespace Skitmaster::DevTools
