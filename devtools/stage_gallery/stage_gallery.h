#pragma once
// A gallery of the stage: every setting that the content holds, put on the
// stage and shown through the stage display, one PNG each and all of them
// together on a contact sheet; the stock characters on the first of them,
// together and one by one, with the thumbnail and medallion picture of each
// photographed there; and the first setting under each look the app uses,
// one PNG each. The contact sheets of the cast are drawn by CastSheets.
#include <string>

namespace Skitmaster::DevTools {

class StageGallery {
 public:
  // Renders headless at 1280 x 720 into `folder`: stage_gallery_<setting>.png,
  // stage_gallery_settings.png (every setting with its name),
  // stage_gallery_cast.png, stage_gallery_character_<character>[_thumbnail,
  // _medallion].png and stage_gallery_look_<look>.png. False (with `error`)
  // when no GL context can be made, or a setting or character does not
  // reach the screen.
  static bool RenderAll(const std::string& folder, const std::string& contentDir, std::string& error);
};

}  // namespace Skitmaster::DevTools
