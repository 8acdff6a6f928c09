// The program itself, as a parent meets it: in a window on a virtual X
// display (Xvfb, software GL), pinned to 4 cores, from a cold start.
//
// BM_IdleWindow/menu, BM_IdleWindow/record: the processor time that the
// resting main menu, and the record screen resting in Setup (opened on its
// own), take: "cores" is the program's user and system time from
// /proc/PID/stat over SKIT_IDLE_MEASURE_S seconds (10 by default) after
// SKIT_IDLE_SETTLE_S seconds (15) of settling, divided by that time.
// BM_ColdStart/window, BM_ColdStart/headless, each with existing data or
// new: "start_s" is the wall time from the program's start until its
// start-up trace holds "mainmenu enter state" (the existing data is that
// of a first run to the main menu in the same folders). The last run's
// trace is printed when SKIT_PRINT_TRACE is set.
//
// Skipped when Xvfb is not installed (the window runs only).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/testing/program_run.h"
#include "engine/testing/test_files.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kXvfb = "/usr/bin/Xvfb";

double EnvSeconds(const char* name, double fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atof(v) : fallback;
}

// The virtual display's server, its output thrown away.
pid_t StartXvfb(const std::string& display) {
  std::vector<std::string> argv = {kXvfb, display, "-screen", "0", "1280x800x24", "-nolisten", "tcp"};
  std::vector<char*> cargs;
  for (auto& a : argv) cargs.push_back(a.data());
  cargs.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open("/dev/null", O_WRONLY);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
    }
    ::execv(cargs[0], cargs.data());
    ::_exit(127);
  }
  return pid;
}

// The program on the folders of `dir` (in a window on the display `env`
// names, or headless), pinned to the first four cores from its first
// instructions on.
pid_t StartPinned(const engine::testing::TempDir& dir, const std::vector<std::string>& args,
                  const std::vector<std::string>& env, Skitmaster::testing::ProgramSurface surface) {
  const pid_t pid = Skitmaster::testing::StartProgram(dir.File(""), args, "run.log", env, surface);
  cpu_set_t cores;
  CPU_ZERO(&cores);
  for (int i = 0; i < 4; ++i) CPU_SET(i, &cores);
  if (pid > 0) ::sched_setaffinity(pid, sizeof cores, &cores);
  return pid;
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 200 && ::waitpid(pid, &status, WNOHANG) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (::waitpid(pid, &status, WNOHANG) == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
}

// User plus system time of `pid` so far, in seconds.
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The fields after the command's closing parenthesis; utime and stime are
  // the 14th and 15th of the line.
  std::istringstream rest(text.substr(text.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i >= 14) ticks += std::atof(field.c_str());
  }
  return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// A virtual X display of its own for the length of a run.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    display_ = ":" + std::to_string(90 + ::getpid() % 400);
    pid_ = StartXvfb(display_);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
  }
  ~VirtualDisplay() { Stop(pid_); }
  std::string env() const { return "DISPLAY=" + display_; }

 private:
  std::string display_;
  pid_t pid_ = -1;
};

void BM_IdleWindow(benchmark::State& state, const char* scene) {
  if (!fs::exists(kXvfb)) {
    state.SkipWithError("Xvfb is not installed");
    return;
  }
  const double settle = EnvSeconds("SKIT_IDLE_SETTLE_S", 15), measure = EnvSeconds("SKIT_IDLE_MEASURE_S", 10);
  double cores = 0;
  for (auto _ : state) {
    engine::testing::TempDir dir;
    VirtualDisplay display;
    std::vector<std::string> args;
    if (*scene) args = {"--scene", scene};
    const pid_t pid = StartPinned(dir, args, {display.env()}, Skitmaster::testing::ProgramSurface::Window);
    std::this_thread::sleep_for(std::chrono::duration<double>(settle));
    const double before = CpuSeconds(pid);
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(measure));
    const double used = CpuSeconds(pid) - before;
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    Stop(pid);
    cores = used / wall;
    state.SetIterationTime(wall);
  }
  state.counters["cores"] = cores;
}

// Seconds from the start until the trace names the main menu's entry.
double StartUp(const engine::testing::TempDir& dir, bool headless, const std::string& displayEnv) {
  const fs::path trace = fs::path(dir.File("cache")) / "startup.trace";
  fs::remove(trace);
  std::vector<std::string> args;
  if (headless) args = {"--frames", "100000"};
  const auto start = Clock::now();
  const pid_t pid = StartPinned(dir, args,
                                displayEnv.empty() ? std::vector<std::string>{} : std::vector<std::string>{displayEnv},
                                headless ? Skitmaster::testing::ProgramSurface::Headless
                                         : Skitmaster::testing::ProgramSurface::Window);
  double seconds = -1;
  while (Clock::now() - start < std::chrono::seconds(30)) {
    std::ifstream in(trace);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.find("mainmenu enter state") != std::string::npos) {
      seconds = std::chrono::duration<double>(Clock::now() - start).count();
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  Stop(pid);
  return seconds;
}

void BM_ColdStart(benchmark::State& state, bool headless, bool existingData) {
  if (!headless && !fs::exists(kXvfb)) {
    state.SkipWithError("Xvfb is not installed");
    return;
  }
  std::unique_ptr<VirtualDisplay> display;
  if (!headless) display = std::make_unique<VirtualDisplay>();
  const std::string env = display ? display->env() : std::string();
  double total = 0;
  std::string lastTrace;
  for (auto _ : state) {
    engine::testing::TempDir dir;
    if (existingData && StartUp(dir, headless, env) < 0) {
      state.SkipWithError("the first run did not reach the main menu");
      return;
    }
    const double seconds = StartUp(dir, headless, env);
    if (seconds < 0) {
      state.SkipWithError("the program did not reach the main menu");
      return;
    }
    total += seconds;
    state.SetIterationTime(seconds);
    std::ifstream in(fs::path(dir.File("cache")) / "startup.trace");
    lastTrace.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  state.counters["start_s"] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
  if (std::getenv("SKIT_PRINT_TRACE")) std::fprintf(stderr, "%s", lastTrace.c_str());
}

BENCHMARK_CAPTURE(BM_IdleWindow, menu, "")->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_IdleWindow, record, "Animation")->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_ColdStart, window_existing, false, true)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ColdStart, window_new, false, false)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ColdStart, headless_existing, true, true)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ColdStart, headless_new, true, false)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
