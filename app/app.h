#pragma once
// The app's side of the host: what runs before the first frame and after
// the last.
#include "engine/host/options.h"

namespace skitmaster {

void StartApp(const engine::host::HostOptions& options);
void StopApp();

}  // namespace skitmaster
