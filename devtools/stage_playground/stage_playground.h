#pragma once
// The stage playground: a bare stage with the first stock setting and the
// first three stock characters, to puppeteer with the mouse in a window or
// with scripted touches headless, writing screenshots when asked.
#include <memory>
#include <string>
#include <vector>

#include "engine/host/options.h"
#include "engine/input/scripted_input.h"

namespace Skitmaster::DevTools {

class StagePlayground {
 public:
  struct Shot {
    double seconds = 0.0;  // from the moment the stage is ready
    std::string file;
  };

  // Sets the stage up from the start hook of the host. Once it is ready the
  // input script (if any) starts playing, its times counted from then, and
  // the shots are taken at their times; a headless run with a script ends
  // half a second after the script's last event. Each press of the return
  // key writes "stage-playground-N.png" into the working folder.
  static void Start(const engine::host::HostOptions& options, std::shared_ptr<engine::ScriptedInputSource> script,
                    std::vector<Shot> shots);
  static void Stop();
};

}  // namespace Skitmaster::DevTools
