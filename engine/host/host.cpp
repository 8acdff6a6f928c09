#include "engine/host/host.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/quality_settings.h"
#include "engine/host/instance_lock.h"
#include "engine/render/gl_surface.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/input/sdl_input.h"
#include "engine/render/graphics.h"
#include "engine/tasks/thread_pool.h"
#include "engine/tasks/worker_jobs.h"

namespace engine::host {

namespace fs = std::filesystem;

namespace {

std::string EnvOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : fallback;
}

// $HOME, else the user's home folder in the account database, else the
// working folder.
std::string Home() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir && *user->pw_dir) return user->pw_dir;
  return ".";
}

bool EnsureDir(const std::string& dir, std::string& error) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir)) {
    error = "could not make the folder '" + dir + "': " + ec.message();
    return false;
  }
  return true;
}

bool WriteScreenshot(const std::string& path) {
  try {
    render::png::WriteFile(path, render::RenderSystem::ReadScreen());
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "skitmaster: could not write the screenshot: %s\n", e.what());
    return false;
  }
}

}  // namespace

std::string DefaultDataDir() { return EnvOr("XDG_DATA_HOME", Home() + "/.local/share") + "/skitmaster"; }
std::string DefaultCacheDir() { return EnvOr("XDG_CACHE_HOME", Home() + "/.cache") + "/skitmaster"; }

std::string InstallDataDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "share/skitmaster";
  return (exe.parent_path() / "share" / "skitmaster").string();
}

Event<const SDL_Event&>& SdlEvents() {
  static Event<const SDL_Event&> events;
  return events;
}

namespace {

// Each step of a run below either lets the run go on (an empty outcome) or
// ends it with the process exit code it returns.
using Outcome = std::optional<int>;
using Clock = std::chrono::steady_clock;

// While a finger or a key is at work, and for a moment after, a window
// draws every change at once; at rest it keeps the resting pace (host.h).
constexpr std::chrono::milliseconds kRestAfterInput{500};

// How long the end of a run waits for the thread pool's work.
constexpr std::chrono::seconds kShutdownWait{30};

// The command line, read and checked: the options, or the end of the run
// (help shown, or a bad command line reported).
Outcome ReadOptions(const std::vector<std::string>& args, const AppHooks& hooks, HostOptions& options) {
  ParseResult parsed = ParseOptions(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "skitmaster: %s\n", parsed.error.c_str());
    return 2;
  }
  options = parsed.options;
  if (options.help) {
    std::fputs(HelpText().c_str(), stdout);
    return 0;
  }
  if (hooks.checkOptions) {
    if (std::string problem = hooks.checkOptions(options); !problem.empty()) {
      std::fprintf(stderr, "skitmaster: %s\n", problem.c_str());
      return 2;
    }
  }
  if (options.frames && !options.headless) {
    std::fprintf(stderr, "skitmaster: --frames needs --headless\n");
    return 2;
  }
  if (!options.screenshot.empty() && !options.headless) {
    std::fprintf(stderr, "skitmaster: --screenshot needs --headless\n");
    return 2;
  }
  return std::nullopt;
}

// The application's folders and files from the options, the folders made,
// and the scripted input read when the options name one.
Outcome PrepareFolders(const HostOptions& options, Application::Config& config,
                       std::shared_ptr<InputSource>& inputSource) {
  config.dataPath = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
  config.cachePath = options.cacheDir.empty() ? DefaultCacheDir() : options.cacheDir;
  std::string share = InstallDataDir();
  config.resourcesPath = share + "/Resources";
  config.streamingAssetsPath = share + "/StreamingAssets";
  config.headless = options.headless;
  if (!options.micFile.empty()) {
    std::error_code micEc;
    if (!fs::is_regular_file(options.micFile, micEc)) {
      std::fprintf(stderr, "skitmaster: --mic: there is no file '%s'\n", options.micFile.c_str());
      return 2;
    }
    config.microphoneFile = fs::absolute(options.micFile).lexically_normal().string();
  }
  if (options.cameraFile == Application::kNoCamera) {
    config.cameraFile = Application::kNoCamera;
  } else if (!options.cameraFile.empty()) {
    std::error_code cameraEc;
    if (!fs::is_regular_file(options.cameraFile, cameraEc)) {
      std::fprintf(stderr, "skitmaster: --camera: there is no file '%s'\n", options.cameraFile.c_str());
      return 2;
    }
    config.cameraFile = fs::absolute(options.cameraFile).lexically_normal().string();
  }
  if (!options.inputFile.empty()) {
    try {
      inputSource = ScriptedInputSource::FromFile(options.inputFile);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "skitmaster: --input: %s\n", e.what());
      return 2;
    }
  }
  std::string error;
  if (!EnsureDir(config.dataPath, error) || !EnsureDir(config.cachePath, error)) {
    std::fprintf(stderr, "skitmaster: %s\n", error.c_str());
    return 1;
  }
  // Relative folders would move with the working directory.
  config.dataPath = fs::absolute(config.dataPath).lexically_normal().string();
  config.cachePath = fs::absolute(config.cachePath).lexically_normal().string();
  return std::nullopt;
}

// The data folder's instance lock, which the caller holds to the end of the
// run: two runs on one data folder would fight over its database.
Outcome HoldInstance(const HostOptions& options, const std::string& dataPath, InstanceLock::Result& instance) {
  instance = InstanceLock::Acquire(dataPath);
  if (instance.heldElsewhere) {
    std::string holder = instance.holder ? " (process " + std::to_string(instance.holder) + ")" : "";
    std::fprintf(stderr, "skitmaster: Skitmaster is already running with the data folder '%s'%s\n",
                 dataPath.c_str(), holder.c_str());
    if (!options.headless) {
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Skitmaster", "Skitmaster is already running.", nullptr);
    }
    return kExitAlreadyRunning;
  }
  if (!instance.refusal.empty()) {
    std::fprintf(stderr, "skitmaster: %s\n", instance.refusal.c_str());
    return 1;
  }
  if (!instance.warning.empty()) Log::Warning(instance.warning);
  return std::nullopt;
}

// The app's work that needs no GL, on the thread that runs it.
void Prepare(const AppHooks& hooks, const HostOptions& options) {
  try {
    hooks.prepare(options);
  } catch (const std::exception& e) {
    Log::Warning(std::string("the start-up's preparation failed (it is done again where it is needed): ") + e.what());
  } catch (...) {
    Log::Warning("the start-up's preparation failed (it is done again where it is needed)");
  }
}

// The window's or the headless context's GL surface, made current and
// setting the screen's size; null, with the reason printed, when there is
// none.
std::unique_ptr<render::GlSurface> OpenSurface(const HostOptions& options) {
  std::string error;
  std::unique_ptr<render::GlSurface> surface =
      options.headless ? render::CreateHeadlessSurface(options.width, options.height, error)
                       : render::CreateWindowSurface(options.width, options.height, "Skitmaster", error);
  if (!surface) {
    std::fprintf(stderr, "skitmaster: %s\n", error.c_str());
    return nullptr;
  }
  render::SetCurrentSurface(surface.get());
  Screen::SetSize(surface->width(), surface->height());
  if (const GLubyte* renderer = glGetString(GL_RENDERER)) {
    SystemInfo::SetGraphicsDeviceName(reinterpret_cast<const char*>(renderer));
  }
  return surface;
}

// A window's events since the last frame: closing, resizing, showing,
// minimising and focus reach the engine; every event then goes to the
// SdlEvents hook.
void PumpWindowEvents(Engine& engine, render::GlSurface& surface, Clock::time_point& lastInput) {
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    if (ev.type == SDL_QUIT) engine.RequestQuit();
    switch (ev.type) {
      case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: case SDL_MOUSEWHEEL:
      case SDL_FINGERDOWN: case SDL_FINGERUP: case SDL_FINGERMOTION:
      case SDL_KEYDOWN: case SDL_KEYUP: case SDL_TEXTINPUT:
        lastInput = Clock::now();
        break;
      case SDL_MOUSEMOTION:
        if (ev.motion.state) lastInput = Clock::now();
        break;
      default: break;
    }
    if (ev.type == SDL_WINDOWEVENT) {
      if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        surface.Resize(ev.window.data1, ev.window.data2);
        Screen::SetSize(ev.window.data1, ev.window.data2);
      } else if (ev.window.event == SDL_WINDOWEVENT_EXPOSED || ev.window.event == SDL_WINDOWEVENT_SHOWN) {
        render::RenderSystem::RequestRedraw();
      } else if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED) {
        engine.SetApplicationPaused(true);
      } else if (ev.window.event == SDL_WINDOWEVENT_RESTORED) {
        render::RenderSystem::RequestRedraw();
        engine.SetApplicationPaused(false);
      } else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        engine.SetApplicationFocus(true);
      } else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        engine.SetApplicationFocus(false);
      }
    }
    SdlEvents().Invoke(ev);
  }
}

// Waits for the worker jobs (a video being joined, voices being
// compressed) however long they take, saying so now and then; gives up
// only on a job that seems stuck for good.
void AwaitWorkerJobs() {
  constexpr auto kSlice = std::chrono::seconds(30);
  constexpr int kSlices = 20;
  for (int i = 0; i < kSlices; ++i) {
    if (WorkerJobs::WaitIdle(kSlice)) return;
    std::string names;
    for (const std::string& name : WorkerJobs::Names()) names += (names.empty() ? "" : ", ") + name;
    Log::Warning("a headless frame is still waiting for " + names);
  }
  Log::Error("a headless frame stopped waiting for its worker jobs after 10 minutes");
}

// Whether the user is at work: a button, finger or key down now, or input
// a moment ago.
bool InputAtWork(Clock::time_point lastInput) {
  if (Input::touchCount() > 0 || SDL_GetMouseState(nullptr, nullptr) != 0) return true;
  for (int d = 0, devices = SDL_GetNumTouchDevices(); d < devices; ++d) {
    if (SDL_GetNumTouchFingers(SDL_GetTouchDevice(d)) > 0) return true;
  }
  return Clock::now() - lastInput < kRestAfterInput;
}

// The end of a frame that began at `frameStart`. Headless frames take no
// real time: the work the frame handed to the thread pool (a setting or a
// picture being read) and the worker jobs (an export's joining) finish
// before the next, as they would between the frames of a screen, so that a
// scripted run sees the same frames every time. A window keeps the app's
// frame rate where vsync does not, except after a frame that drew nothing
// new while the app asks for no pace then: the next frame begins at once.
void PaceFrame(const HostOptions& options, Clock::time_point frameStart) {
  if (options.headless) {
    ThreadPool::Shared().WaitIdle(std::chrono::seconds(5));
    AwaitWorkerJobs();
    return;
  }
  if (!Application::paceUndrawnFrames() && !render::RenderSystem::frameDrawn()) {
    std::this_thread::yield();
    return;
  }
  int fps = Application::targetFrameRate() > 0 ? Application::targetFrameRate() : 60;
  auto next = frameStart + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
  if (Clock::now() < next) std::this_thread::sleep_until(next);
}

// Frames until the app quits, the window closes or the headless frame count
// is reached.
void RunFrames(const HostOptions& options, Engine& engine, render::GlSurface& surface) {
  auto last = Clock::now();
  auto lastInput = last;
  long frame = 0;
  while (!engine.quitRequested()) {
    if (options.headless && options.frames && frame >= *options.frames) break;
    if (!options.headless) {
      PumpWindowEvents(engine, surface, lastInput);
      if (engine.quitRequested()) break;
      if (InputAtWork(lastInput)) {
        render::RenderSystem::SetRestingPace(0.0f, 1);
      } else {
        render::RenderSystem::SetRestingPace(kRestingMovePixels, kRestingFramesPerMove);
      }
    }
    auto now = Clock::now();
    engine.Tick(std::chrono::duration<double>(now - last).count());
    last = now;
    // An undrawn frame keeps the picture on the screen: nothing to swap.
    if (render::RenderSystem::frameDrawn()) surface.Present();
    ++frame;
    PaceFrame(options, now);
  }
}

// The engine on `surface`, from the app's start to its stop: the exit code
// of the run.
int RunEngine(const HostOptions& options, const AppHooks& hooks, render::GlSurface& surface,
              std::shared_ptr<InputSource> inputSource) {
  int exitCode = 0;
  EngineConfig engineConfig;
  engineConfig.headless = options.headless;
  Engine engine(engineConfig);
  // The render phase owns the screen: cameras draw, or it shows sky blue.
  render::RenderSystem::Install(engine);
  render::RenderSystem::SetRestingPace(0.0f, 1);
  Connection sdlInput = 0;
  if (!inputSource && !options.headless) {
    auto sdl = std::make_shared<SdlInputSource>();
    sdlInput = SdlEvents().Add([sdl](const SDL_Event& e) { sdl->Handle(e); });
    inputSource = sdl;
  }
  Input::SetSource(inputSource);
  try {
    if (hooks.start) hooks.start(options);
  } catch (const std::exception& e) {
    Log::Exception(e);
    std::fprintf(stderr, "skitmaster: the app could not start: %s\n", e.what());
    exitCode = 1;
  }
  if (exitCode == 0) RunFrames(options, engine, surface);
  if (exitCode == 0 && !options.screenshot.empty() && !WriteScreenshot(options.screenshot)) exitCode = 1;
  // The app's own failure (a start-up that could not finish).
  if (exitCode == 0) exitCode = engine.exitCode();
  try {
    if (hooks.stop) hooks.stop();
  } catch (const std::exception& e) {
    Log::Exception(e);
  }
  // What the app handed to the thread pool (a voice being saved) finishes
  // while the engine still exists: no work of the run outlives it.
  if (!ThreadPool::Shared().WaitIdle(kShutdownWait)) {
    Log::Warning("the thread pool's work did not finish at shutdown");
  }
  if (sdlInput) SdlEvents().Remove(sdlInput);
  return exitCode;
}

}  // namespace

int Run(const std::vector<std::string>& args, const AppHooks& hooks) {
  // A write past the process's file-size limit fails with EFBIG, which the
  // writer reports, instead of ending the app.
  std::signal(SIGXFSZ, SIG_IGN);
  HostOptions options;
  if (Outcome end = ReadOptions(args, hooks, options)) return *end;
  Application::Config config;
  std::shared_ptr<InputSource> inputSource;
  if (Outcome end = PrepareFolders(options, config, inputSource)) return *end;
  InstanceLock::Result instance;  // held to the end of the run
  if (Outcome end = HoldInstance(options, config.dataPath, instance)) return *end;
  Application::Configure(config);
  Screen::SetSize(options.width, options.height);
  Screen::SetDpi(static_cast<float>(options.dpi));

  std::unique_ptr<render::GlSurface> surface;
  {
    std::thread preparing;
    if (hooks.prepare) preparing = std::thread([&hooks, &options] { Prepare(hooks, options); });
    surface = OpenSurface(options);
    if (preparing.joinable()) preparing.join();
  }
  if (!surface) return 1;
  int exitCode = RunEngine(options, hooks, *surface, std::move(inputSource));
  surface.reset();
  if (!options.headless) SDL_Quit();
  return exitCode;
}

}  // namespace engine::host
