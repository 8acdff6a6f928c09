// ui_gallery FOLDER [STYLE_TABLE]: renders the UI toolkit's gallery pages
// headless into FOLDER as PNG files.
#include <cstdio>
#include <string>

#include "devtools/ui_gallery/ui_gallery.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: ui_gallery FOLDER [STYLE_TABLE]\n");
    return 2;
  }
  const std::string table = argc > 2 ? argv[2] : SKIT_STYLE_TABLE;
  std::string error;
  if (!Skitmaster::DevTools::UIGallery::RenderAll(argv[1], table, error)) {
    std::fprintf(stderr, "ui_gallery: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
