// skit_intro OUT.mp4 FONT.ttf: writes the intro video of the start screen.
#include <cstdio>
#include <exception>

#include "tools/intro/intro_video.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: skit_intro OUT.mp4 FONT.ttf\n");
    return 2;
  }
  try {
    tools::intro::IntroVideo::Write(argv[1], argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "skit_intro: %s\n", e.what());
    return 1;
  }
  return 0;
}
