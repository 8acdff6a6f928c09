#pragma once
// The bold cut of the app's font (Andika Bold), for titles and buttons of
// the host's own overlays; the regular cut when the bold one is missing.
#include <memory>

namespace engine::ui {

class Font;

std::shared_ptr<Font> BoldFont();

}  // namespace engine::ui
