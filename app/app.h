#pragma once
// The app's side of the host: what runs before the first frame and after
// the last.
#include <string>

#include "engine/host/options.h"

namespace Skitmaster {

// The app's check of the command line: empty when it can run with it.
std::string CheckOptions(const engine::host::HostOptions& options);
void StartApp(const engine::host::HostOptions& options);
void StopApp();

}  // namespace Skitmaster
