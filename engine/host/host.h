#pragma once
// The application shell: parses the command line, sets up folders, screen
// and GL surface, creates the engine and runs frames until the app quits
// (the window closes, Application::Quit, or the headless frame count).
#include <functional>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/host/options.h"

union SDL_Event;

namespace engine::host {

struct AppHooks {
  // Right after the command line was read: the app's own check of what it
  // was given; a non-empty text is reported as a bad command line.
  std::function<std::string(const HostOptions&)> checkOptions;
  // Work that needs neither GL nor the engine (opening the database), run
  // on a thread of its own while the GL surface opens and its driver loads;
  // joined before the engine is made, so that what it made is the main
  // thread's from then on. A failure is logged and left for the step that
  // needs the work to meet again.
  std::function<void(const HostOptions&)> prepare;
  // After the engine and the surface exist, before the first frame:
  // registers scenes and loads the first one.
  std::function<void(const HostOptions&)> start;
  // After the last frame, while the engine still exists.
  std::function<void()> stop;
};

// Returns the process exit code: 0 on a normal end; 1 when the host could
// not start or the app ended with a failure (Application::Quit(1)); 2 for a
// bad command line; kExitAlreadyRunning when another run holds the data
// folder.
constexpr int kExitAlreadyRunning = 3;

// The pace of a window at rest (see RenderSystem::SetRestingPace): a slow
// drift draws a pixel at a time, a steady motion in every third frame at
// most (20 a second). A headless run always draws every change, so that its
// pictures never depend on when they were taken.
constexpr float kRestingMovePixels = 1.0f;
constexpr int kRestingFramesPerMove = 3;
int Run(const std::vector<std::string>& args, const AppHooks& hooks);

// Folders: flags first, then $XDG_DATA_HOME / $XDG_CACHE_HOME, then ~/.local/share and ~/.cache.
std::string DefaultDataDir();
std::string DefaultCacheDir();
// The folder that holds the program's read-only data (resources and assets).
std::string InstallDataDir();

// Window runs: every SDL event, after the host has seen it. The host hands
// them on to the window's input source through this hook.
Event<const SDL_Event&>& SdlEvents();

}  // namespace engine::host
