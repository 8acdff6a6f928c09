/*
 * Answers two start-up questions about the device, whether a screen reader is on and where the
 * content folder lies. The first goes to a replaceable probe, or to an environment variable when
 * no probe is set, and ends as a logged yes or no. The second ends as an optional path.
 */
#include "framework/device/device_services.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <system_error>

#include "engine/core/application.h"
#include "engine/core/log.h"

namespace Skitmaster {

namespace {

// A function-local static is built on first use, so a probe can be set from any point of start-up.
std::function<bool()>& Probe() {
  static std::function<bool()> probe;
  return probe;
}

}  // namespace

bool Accessibility::ReadScreenReaderSetting() {
  const char* value = std::getenv(SCREEN_READER_SETTING);
  if (!value) return false;
  std::string v(value);
  // std::tolower needs an unsigned char value; a negative plain char would be undefined behaviour.
  std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return v == "1" || v == "true" || v == "on" || v == "yes";
}

bool Accessibility::ScreenReaderIsOn() {
  bool enabled = false;
  try {
    enabled = Probe() ? Probe()() : ReadScreenReaderSetting();
  } catch (const std::exception& e) {
    engine::Log::Info(std::string("Caught exception in ScreenReaderIsOn(): ") + e.what());
    enabled = false;
  } catch (...) {
    engine::Log::Info("Caught exception in ScreenReaderIsOn(): unknown error");
    enabled = false;
  }
  engine::Log::Info(std::string("accessibilityEnabled = ") + (enabled ? "True" : "False"));
  return enabled;
}

void Accessibility::SetProbeForTesting(std::function<bool()> probe) { Probe() = std::move(probe); }

std::optional<std::string> ExpansionFiles::GetExpansionFilePath() {
  const std::string& folder = engine::Application::streamingAssetsPath();
  if (folder.empty()) return std::nullopt;
  return folder;
}

std::optional<std::string> ExpansionFiles::GetMainExpansionFile(const std::string& folder) {
  std::error_code ec;
  // The error_code overload returns false on a failed lookup instead of throwing.
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return std::nullopt;
  return folder;
}

}  // namespace Skitmaster
