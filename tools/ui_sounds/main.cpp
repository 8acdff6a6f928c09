// skit_ui_sounds OUT_DIR: writes the interface sounds (WAV) into OUT_DIR.
#include <cstdio>
#include <exception>

#include "tools/ui_sounds/ui_sounds.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: skit_ui_sounds OUT_DIR\n");
    return 2;
  }
  try {
    tools::ui_sounds::WriteAll(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "skit_ui_sounds: %s\n", e.what());
    return 1;
  }
  return 0;
}
