// skitmaster: the cartoon-making app.
#include <string>
#include <vector>

#include "app/app.h"
#include "engine/host/host.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // What the app makes once and hands down; it outlives the engine.
  Skitmaster::AppContext context;
  engine::host::AppHooks hooks;
  hooks.checkOptions = [](const engine::host::HostOptions& options) { return Skitmaster::CheckOptions(options); };
  hooks.prepare = [](const engine::host::HostOptions& options) { Skitmaster::PrepareApp(options); };
  hooks.start = [&context](const engine::host::HostOptions& options) { Skitmaster::StartApp(context, options); };
  hooks.stop = [] { Skitmaster::StopApp(); };
  return engine::host::Run(args, hooks);
}
