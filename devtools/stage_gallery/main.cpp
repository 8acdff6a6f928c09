// stage_gallery FOLDER [CONTENT_DIR]: renders every setting on the stage and
// every look of the stage display headless into FOLDER as PNG files.
#include <cstdio>
#include <string>

#include "devtools/stage_gallery/stage_gallery.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: stage_gallery FOLDER [CONTENT_DIR]\n");
    return 2;
  }
  const std::string content = argc > 2 ? argv[2] : SKIT_CONTENT_DIR;
  std::string error;
  if (!Skitmaster::DevTools::StageGallery::RenderAll(argv[1], content, error)) {
    std::fprintf(stderr, "stage_gallery: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
