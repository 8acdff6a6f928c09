#pragma once
// Web pages in the system's browser: pages on the web (http and https
// only) and pages shipped in the read-only assets folder (by a plain file
// name). The browser is started with an argument vector, never through a
// shell.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Skitmaster {

class WebView {
 public:
  static constexpr bool SHOW_IOS_CONTROLS = false;

  // Starts a program with its arguments; true when it started.
  using Launcher = std::function<bool(const std::vector<std::string>& argv)>;

  // False (logged) for anything but an http or https URL.
  static bool ShowWebPage(const std::string& url);
  // `fileName` must be one path component of the assets folder; false
  // (logged) otherwise, or when the page is not there.
  static bool ShowLocalWebPage(const std::string& fileName);
  // The path of a file that can be opened directly (assets are plain files
  // here, so every path comes back unchanged).
  static std::string EnsureFileNotInJar(const std::string& filePath);

  static bool IsWebUrl(std::string_view url);
  static bool IsPlainFileName(std::string_view fileName);
  // A file path as a "file://" URL, with reserved characters escaped.
  static std::string FileUrl(const std::string& path);

  // Whether a browser can show a page here: a window run on a desktop (an
  // X11 or Wayland display). The real launcher starts nothing without one,
  // and the Show calls return false.
  static bool HasDesktop();

  // Tests: replaces the browser launcher (empty: the real one).
  static void SetLauncher(Launcher launcher);

 private:
  static bool Open(const std::string& url);
};

}  // namespace Skitmaster
