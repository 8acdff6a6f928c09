/*
 * Shares one bold font for as long as a caller holds it, trying the app's resources first, then
 * the system's fonts, then the default font.
 */
#include "engine/ui/bold_font.h"

#include <filesystem>
#include <string>

#include "engine/core/application.h"
#include "engine/ui/text.h"

namespace engine::ui {

std::shared_ptr<Font> BoldFont() {
  static std::weak_ptr<Font> cached;
  // The cache is weak: it does not keep the font alive by itself.
  if (auto f = cached.lock()) return f;
  for (std::string c : {Application::resourcesPath() + "/Fonts/Andika-Bold.ttf",
                        std::string("/usr/share/fonts/truetype/andika/Andika-Bold.ttf")}) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(c, ec)) {
      auto f = Font::Load(c);
      cached = f;
      return f;
    }
  }
  return Font::Default();
}

}  // namespace engine::ui
