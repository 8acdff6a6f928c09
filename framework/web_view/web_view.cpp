#include "framework/web_view/web_view.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <thread>

#include "engine/core/application.h"
#include "engine/core/log.h"

extern char** environ;

namespace Skitmaster {

namespace {

WebView::Launcher& CustomLauncher() {
  static WebView::Launcher launcher;
  return launcher;
}

bool SpawnDetached(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  // xdg-open hands the page to the browser and ends; reap it so that it
  // leaves no zombie behind.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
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

bool WebView::Open(const std::string& url) {
  const std::vector<std::string> argv = {"xdg-open", url};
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
