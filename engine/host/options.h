#pragma once
// The command line of the skitmaster program.
#include <optional>
#include <string>
#include <vector>

namespace engine::host {

struct HostOptions {
  bool headless = false;
  std::optional<long> frames;  // headless: frames to run (none: until the app quits)
  std::string dataDir;         // empty: $XDG_DATA_HOME/skitmaster
  std::string cacheDir;        // empty: $XDG_CACHE_HOME/skitmaster
  std::string screenshot;      // headless: PNG file of the screen after the last frame
  int width = 1280;
  int height = 800;
  int dpi = 160;
  std::string micFile;         // a WAV file played as the microphone's voice
  std::string cameraFile;      // a picture or video shown as the camera, or "none"
  std::string inputFile;       // an input script played as touches, mouse and keys
  std::string scene;           // a screen scene to open on its own (empty: the normal boot)
  std::string galleryDir;      // a folder of shared items served as the gallery (empty: no gallery)
  bool help = false;
};

struct ParseResult {
  HostOptions options;
  std::string error;  // empty when the command line was understood
};

ParseResult ParseOptions(const std::vector<std::string>& args);
std::string HelpText();
// The options' lines of HelpText alone, for a program that adds its own.
std::string OptionLines();

}  // namespace engine::host
