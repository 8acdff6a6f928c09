#pragma once
// The app's side of the host: what runs before the first frame and after
// the last.
#include <string>

#include "app/app_context.h"
#include "engine/host/options.h"

namespace Skitmaster {

// The app's check of the command line: empty when it can run with it.
std::string CheckOptions(const engine::host::HostOptions& options);
// What start-up can do before the engine and GL exist, on a thread of its
// own while the GL driver loads: the database is opened (made, the first
// time). The start-up sequence still asks for it in its place, where any
// failure shows.
void PrepareApp(const engine::host::HostOptions& options);
// `context` stays until the run's end.
void StartApp(AppContext& context, const engine::host::HostOptions& options);
void StopApp();

}  // namespace Skitmaster
