// stage_gallery [--cast] FOLDER [CONTENT_DIR]: renders every setting on the
// stage and every look of the stage display headless into FOLDER as PNG
// files; with --cast, the contact sheets of the stock cast instead (a
// process makes its headless screen once, at the size of its pictures).
#include <cstdio>
#include <cstring>
#include <string>

#include "devtools/stage_gallery/cast_sheets.h"
#include "devtools/stage_gallery/stage_gallery.h"

int main(int argc, char** argv) {
  const bool cast = argc > 1 && std::strcmp(argv[1], "--cast") == 0;
  const int first = cast ? 2 : 1;
  if (argc < first + 1) {
    std::fprintf(stderr, "usage: stage_gallery [--cast] FOLDER [CONTENT_DIR]\n");
    return 2;
  }
  const std::string folder = argv[first];
  const std::string content = argc > first + 1 ? argv[first + 1] : SKIT_CONTENT_DIR;
  std::string error;
  const bool done = cast ? Skitmaster::DevTools::CastSheets::Render(folder, content, error)
                         : Skitmaster::DevTools::StageGallery::RenderAll(folder, content, error);
  if (!done) {
    std::fprintf(stderr, "stage_gallery: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
