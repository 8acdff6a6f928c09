#pragma once
// What start-up asks of the device: whether a screen reader is on and whether
// the app's content was installed in full (the audio session is the
// capture's: platform/capture/av_audio_session.h). On this
// platform a screen reader counts as on only when the user's setting says
// so (the environment variable SKITMASTER_SCREEN_READER set to 1, true, on
// or yes); the content is the read-only assets folder shipped with the
// program.
#include <functional>
#include <optional>
#include <string>

namespace Skitmaster {

class Accessibility {
 public:
  static constexpr const char* SCREEN_READER_SETTING = "SKITMASTER_SCREEN_READER";

  // Never fails: a probe that throws counts as no screen reader. Logs
  // "accessibilityEnabled = True" or "... = False" in every case.
  static bool ScreenReaderIsOn();
  // The probe of the user's setting; may throw.
  static bool ReadScreenReaderSetting();

  // Tests: replaces the probe (empty: the setting).
  static void SetProbeForTesting(std::function<bool()> probe);
};

// The app's content beyond the program itself (an expansion file on some
// platforms; here the read-only assets folder).
class ExpansionFiles {
 public:
  // The folder that holds the content; none when there is none.
  static std::optional<std::string> GetExpansionFilePath();
  // The main content inside `folder`; none when it is missing.
  static std::optional<std::string> GetMainExpansionFile(const std::string& folder);
};

}  // namespace Skitmaster
