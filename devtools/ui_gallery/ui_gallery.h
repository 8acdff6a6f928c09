#pragma once
// A gallery of the UI toolkit: every colour, font and button style, the
// drawn graphics and the global navigation, each alert template, and the
// carousel with the paint box and the naming dialog.
#include <string>

#include "engine/core/scene_object.h"

namespace Skitmaster::DevTools {

class UIGallery {
 public:
  enum class EPage { Styles, StandardAlert, DeleteOrCancelAlert, TimedMessageAlert, NativeDialog, NativeAlert, Carousel };
  // Builds the page into the active scene (the style table must be loaded);
  // returns the page's canvas.
  static engine::SceneObject* Build(EPage page);
  // Renders each page headless at 1280 x 800 into `folder`/ui_gallery_<page>.png
  // (the carousel page played by scripted fingers, in two pictures); the
  // resources are the folder that holds the style table's "UI" folder.
  // Returns false (with `error`) when no GL context can be made.
  static bool RenderAll(const std::string& folder, const std::string& styleTablePath, std::string& error);
};

}  // namespace Skitmaster::DevTools
