#pragma once
// The program run as a child process for tests and benchmarks: headless or
// in a window, on the folders "data" and "cache" under a root folder, its
// output into a log file there. The including target defines
// SKITMASTER_PROGRAM, the program's path.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <string_view>
#include <vector>

namespace Skitmaster::testing {

// Where the program draws: offscreen, or in a window on the display that
// `env` names (the caller's own DISPLAY is never passed on).
enum class ProgramSurface { Headless, Window };

// Starts the program with `args` after the folder options; its process id.
// `env` holds "NAME=value" entries that replace or add to the environment.
inline pid_t StartProgram(const std::filesystem::path& root, const std::vector<std::string>& args,
                          const std::string& logName = "run.log", const std::vector<std::string>& env = {},
                          ProgramSurface surface = ProgramSurface::Headless) {
  std::vector<std::string> argv = {SKITMASTER_PROGRAM};
  if (surface == ProgramSurface::Headless) argv.push_back("--headless");
  argv.insert(argv.end(), {"--data-dir", (root / "data").string(), "--cache-dir", (root / "cache").string()});
  argv.insert(argv.end(), args.begin(), args.end());
  const std::string log = (root / logName).string();
  // Everything the child needs is made before the fork: between fork and
  // exec it calls only what is safe in a child of a threaded process.
  std::vector<char*> cargs;
  for (auto& a : argv) cargs.push_back(a.data());
  cargs.push_back(nullptr);
  std::vector<std::string> given = env;
  std::vector<char*> cenv;
  for (char** e = environ; *e; ++e) {
    const std::string_view entry(*e);
    if (entry.starts_with("DISPLAY=") || entry.starts_with("WAYLAND_DISPLAY=")) continue;
    bool replaced = false;
    for (const std::string& g : given) {
      replaced = replaced || entry.substr(0, entry.find('=') + 1) == std::string_view(g).substr(0, g.find('=') + 1);
    }
    if (!replaced) cenv.push_back(*e);
  }
  for (std::string& g : given) cenv.push_back(g.data());
  cenv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
    }
    ::execve(cargs[0], cargs.data(), cenv.data());
    ::_exit(127);
  }
  return pid;
}

// Runs the program to its end; its exit code (-1 when it did not exit).
inline int RunProgram(const std::filesystem::path& root, const std::vector<std::string>& args,
                      const std::string& logName = "run.log", const std::vector<std::string>& env = {}) {
  const pid_t pid = StartProgram(root, args, logName, env);
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Whether the log of the run under `root` holds `line` so far.
inline bool LogHolds(const std::filesystem::path& root, const std::string& line) {
  std::ifstream in(root / "run.log", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return all.find(line) != std::string::npos;
}

// Polls `seen` every few milliseconds until it holds or the process `pid`
// has ended; whether it held.
template <typename Seen>
bool AwaitWhileRunning(pid_t pid, Seen seen) {
  for (;;) {
    if (seen()) return true;
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Starts the program with `args`, and kills it (SIGKILL) `delayMs` after
// `seen` first holds; whether the kill is what ended it. The run's log is
// then under `killedLog`.
template <typename Seen>
bool RunAndKillWhen(const std::filesystem::path& root, const std::vector<std::string>& args, Seen seen, int delayMs,
                    const std::string& killedLog = "killed.log") {
  const pid_t pid = StartProgram(root, args);
  bool killed = false;
  if (AwaitWhileRunning(pid, seen)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    killed = ::kill(pid, SIGKILL) == 0;
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  std::error_code ec;
  std::filesystem::rename(root / "run.log", root / killedLog, ec);
  return killed && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace Skitmaster::testing
