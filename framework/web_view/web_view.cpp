#include "framework/web_view/web_view.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "engine/core/application.h"
#include "engine/core/log.h"

extern char** environ;

namespace Skitmaster {

namespace {

WebView::Launcher& CustomLauncher() {
  static WebView::Launcher launcher;
  return launcher;
}

// `name` as found on $PATH (or as given when it holds a slash); empty when
// no executable file of that name is there.
std::string FindProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : std::string();
  const char* path = std::getenv("PATH");
  std::string_view dirs = path && *path ? path : "/bin:/usr/bin";
  while (true) {
    const std::size_t colon = dirs.find(':');
    std::string dir(dirs.substr(0, colon));
    std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) return {};
    dirs.remove_prefix(colon + 1);
  }
}

// Starts the program of `args` as a grandchild that the system adopts: the
// child between them forks it and ends at once, and is waited for here, so
// that the page's opener (xdg-open, or the browser it runs in the
// foreground) is never this process's own child, leaves no zombie behind
// and needs no thread to wait for it. True when the program was started.
bool SpawnDetached(const std::vector<std::string>& args) {
  const std::string program = FindProgram(args[0]);
  if (program.empty()) return false;
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The grandchild writes its exec error here; the pipe closes on a
  // successful exec.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return false;
  const pid_t child = fork();
  if (child < 0) {
    close(report[0]);
    close(report[1]);
    return false;
  }
  if (child == 0) {
    // Only async-signal-safe calls from here on.
    close(report[0]);
    const pid_t grandchild = fork();
    if (grandchild == 0) {
      execve(program.c_str(), argv.data(), environ);
      const int error = errno;
      (void)!write(report[1], &error, sizeof error);
      _exit(127);
    }
    _exit(grandchild < 0 ? 1 : 0);
  }
  close(report[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int execError = 0;
  ssize_t n;
  while ((n = read(report[0], &execError, sizeof execError)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && n == 0;
}

bool HasControlOrSpace(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
}

}  // namespace

bool WebView::IsWebUrl(std::string_view url) {
  auto starts = [&](std::string_view prefix) {
    if (url.size() <= prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    }
    return true;
  };
  return (starts("http://") || starts("https://")) && !HasControlOrSpace(url);
}

bool WebView::IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos) return false;
  return !std::any_of(name.begin(), name.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

std::string WebView::FileUrl(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += hex[c >> 4];
      url += hex[c & 15];
    }
  }
  return url;
}

void WebView::SetLauncher(Launcher launcher) { CustomLauncher() = std::move(launcher); }

bool WebView::HasDesktop() {
  if (engine::Application::isHeadless()) return false;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

bool WebView::Open(const std::string& url) {
  const std::vector<std::string> argv = {"xdg-open", url};
  if (!CustomLauncher() && !HasDesktop()) {
    // xdg-open would start and then fail out of sight.
    engine::Log::Error("WebView: there is no desktop to show the page on");
    return false;
  }
  const bool started = CustomLauncher() ? CustomLauncher()(argv) : SpawnDetached(argv);
  if (!started) engine::Log::Error("WebView: the browser could not be started");
  return started;
}

bool WebView::ShowWebPage(const std::string& url) {
  if (!IsWebUrl(url)) {
    engine::Log::Error("ShowWebPage(): refused a page that is not an http or https URL");
    return false;
  }
  engine::Log::Info("ShowWebPage(): " + url);
  return Open(url);
}

std::string WebView::EnsureFileNotInJar(const std::string& filePath) { return filePath; }

bool WebView::ShowLocalWebPage(const std::string& fileName) {
  if (!IsPlainFileName(fileName)) {
    engine::Log::Error("ShowLocalWebPage(): refused a page name that is not a plain file name");
    return false;
  }
  const std::string filePath =
      (std::filesystem::path(engine::Application::streamingAssetsPath()) / fileName).string();
  const std::string extracted = EnsureFileNotInJar(filePath);
  const std::string url = FileUrl(extracted);
  engine::Log::Info("filePath = " + filePath);
  engine::Log::Info("extractedPath = " + extracted);
  engine::Log::Info("url = " + url);
  std::error_code ec;
  if (engine::Application::streamingAssetsPath().empty() || !std::filesystem::is_regular_file(extracted, ec)) {
    engine::Log::Error("ShowLocalWebPage(): the page '" + fileName + "' is not there");
    return false;
  }
  return Open(url);
}

}  // namespace Skitmaster
