#pragma once
// Contact sheets of the stock cast, for looking at the whole cast at once:
// every character's shipped thumbnail side by side, and every character
// photographed in the middle of its own action, one row per playset in the
// catalog's order, each with its name.
#include <string>

namespace Skitmaster::DevTools {

class CastSheets {
 public:
  // Writes cast_thumbnails.png and cast_actions.png into `folder`, on a
  // headless stage of their own. False (with `error`) when no GL context can
  // be made, or a character, its thumbnail or its photograph cannot be had.
  static bool Render(const std::string& folder, const std::string& contentDir, std::string& error);
};

}  // namespace Skitmaster::DevTools
