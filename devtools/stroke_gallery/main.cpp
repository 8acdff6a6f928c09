// stroke_gallery FOLDER [RESOURCES]: renders the stroke engine's sheet of
// every shape, cap and join headless into FOLDER/stroke_gallery.png.
#include <cstdio>
#include <string>

#include "devtools/stroke_gallery/stroke_gallery.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: stroke_gallery FOLDER [RESOURCES]\n");
    return 2;
  }
  const std::string resources = argc > 2 ? argv[2] : SKIT_RESOURCES_DIR;
  std::string error;
  if (!Skitmaster::DevTools::StrokeGallery::Render(argv[1], resources, error)) {
    std::fprintf(stderr, "stroke_gallery: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
