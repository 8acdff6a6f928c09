// stage_playground [--cast ID,ID,...] [--shot SECONDS FILE]... [skitmaster's
// options]: a bare stage with the first stock setting and a cast of stock
// characters (the first three unless --cast names them). In a window the
// mouse drags, poses and pans (the return key writes a screenshot);
// headless, an input script (--input, its times counted from the moment the
// stage is ready) drives every gesture, --shot writes what the screen shows
// at SECONDS from that moment, and the run ends half a second after the
// script's last event. Without --data-dir it works in a fresh folder under
// the system's temporary folder.
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "devtools/stage_playground/stage_playground.h"
#include "engine/host/host.h"
#include "engine/host/options.h"
#include "engine/input/scripted_input.h"

namespace {

constexpr const char* kUsage =
    "usage: stage_playground [options]\n\n"
    "A bare stage with the first stock setting and a cast of stock characters, to puppeteer with the mouse\n"
    "in a window or with an input script headless.\n\n"
    "  --cast ID,ID,...     the stock characters to set out, in order (default: the first three)\n"
    "  --shot SECONDS FILE  with --headless: writes the screen as a PNG at SECONDS after the stage is ready\n"
    "                       (as often as given)\n"
    "  --input FILE         plays the input script FILE, its times counted from the moment the stage is ready;\n"
    "                       headless, the run ends half a second after its last event\n"
    "\nand the options of skitmaster:\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args;
  std::vector<Skitmaster::DevTools::StagePlayground::Shot> shots;
  std::shared_ptr<engine::ScriptedInputSource> script;
  bool hasDataDir = false;
  std::vector<std::string> cast;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help") {
      std::fputs(kUsage, stdout);
      std::fputs(engine::host::OptionLines().c_str(), stdout);
      return 0;
    }
    if (a == "--cast") {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "stage_playground: --cast needs character ids, such as pip,bolt,nell\n");
        return 2;
      }
      std::stringstream ids(argv[++i]);
      for (std::string id; std::getline(ids, id, ',');) {
        if (!id.empty()) cast.push_back(id);
      }
      if (cast.empty()) {
        std::fprintf(stderr, "stage_playground: --cast names no character\n");
        return 2;
      }
      continue;
    }
    if (a == "--shot") {
      if (i + 2 >= argc) {
        std::fprintf(stderr, "stage_playground: --shot needs SECONDS and FILE\n");
        return 2;
      }
      char* end = nullptr;
      const double seconds = std::strtod(argv[i + 1], &end);
      if (!end || *end != '\0' || !(seconds >= 0.0)) {
        std::fprintf(stderr, "stage_playground: --shot: \"%s\" is no time in seconds\n", argv[i + 1]);
        return 2;
      }
      shots.push_back({seconds, argv[i + 2]});
      i += 2;
      continue;
    }
    if (a == "--input") {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "stage_playground: --input needs a FILE\n");
        return 2;
      }
      try {
        script = engine::ScriptedInputSource::FromFile(argv[++i]);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "stage_playground: %s\n", e.what());
        return 2;
      }
      continue;
    }
    hasDataDir = hasDataDir || a == "--data-dir";
    args.push_back(a);
  }
  std::sort(shots.begin(), shots.end(), [](const auto& x, const auto& y) { return x.seconds < y.seconds; });
  // Without a data folder of its own the playground works in a fresh one,
  // removed when it ends.
  std::string scratch;
  if (!hasDataDir) {
    scratch = (std::filesystem::temp_directory_path() / "stage-playground-XXXXXX").string();
    if (!mkdtemp(scratch.data())) {
      std::fprintf(stderr, "stage_playground: cannot make a data folder under %s\n", scratch.c_str());
      return 1;
    }
    args.insert(args.end(), {"--data-dir", scratch + "/data", "--cache-dir", scratch + "/cache"});
  }
  // Where the stage loads its content from; it outlives the engine.
  Cartoons::ApplicationData content;
  engine::host::AppHooks hooks;
  hooks.start = [&content, script, shots, cast](const engine::host::HostOptions& options) {
    Skitmaster::DevTools::StagePlayground::Start(options, content, script, shots, cast);
  };
  hooks.stop = [&content] { Skitmaster::DevTools::StagePlayground::Stop(content); };
  const int code = engine::host::Run(args, hooks);
  if (!scratch.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
  }
  return code;
}
