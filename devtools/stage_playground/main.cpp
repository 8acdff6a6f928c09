// stage_playground [--shot SECONDS FILE]... [skitmaster's options]: a bare
// stage with the first stock setting and three stock characters. In a
// window the mouse drags, poses and pans (the return key writes a
// screenshot); headless, an input script (--input, its times counted from
// the moment the stage is ready) drives every gesture, --shot writes what
// the screen shows at SECONDS from that moment, and the run ends half a
// second after the script's last event. Without --data-dir it works in a
// fresh folder under /tmp.
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "devtools/stage_playground/stage_playground.h"
#include "engine/host/host.h"
#include "engine/input/scripted_input.h"

int main(int argc, char** argv) {
  std::vector<std::string> args;
  std::vector<Skitmaster::DevTools::StagePlayground::Shot> shots;
  std::shared_ptr<engine::ScriptedInputSource> script;
  bool hasDataDir = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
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
  if (!hasDataDir) {
    std::string folder = (std::filesystem::temp_directory_path() / "stage-playground-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
      std::fprintf(stderr, "stage_playground: cannot make a data folder under %s\n", folder.c_str());
      return 1;
    }
    args.insert(args.end(), {"--data-dir", folder + "/data", "--cache-dir", folder + "/cache"});
  }
  engine::host::AppHooks hooks;
  hooks.start = [script, shots](const engine::host::HostOptions& options) {
    Skitmaster::DevTools::StagePlayground::Start(options, script, shots);
  };
  hooks.stop = [] { Skitmaster::DevTools::StagePlayground::Stop(); };
  return engine::host::Run(args, hooks);
}
