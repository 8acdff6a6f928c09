#pragma once
// Switches fixed when the app is built: which optional features exist. No
// setting, file or command changes them at run time.

namespace Skitmaster {

class DevOptions {
 public:
  // A development build (configured with SKIT_DEVELOPMENT_BUILD): the
  // developer aids, such as the debug settings panel, are offered.
  static constexpr bool IsDevelopmentBuild() {
#if defined(SKIT_DEVELOPMENT_BUILD) && SKIT_DEVELOPMENT_BUILD
    return true;
#else
    return false;
#endif
  }
  // The shared gallery is offered (its buttons and switches are shown).
  static constexpr bool ShouldShowVorlo() { return true; }
  // Setting select and character select offer drawing a setting and a
  // character of one's own.
  static constexpr bool IsBackgroundDrawingEnabled = true;
  static constexpr bool IsCharacterDrawingEnabled = true;
};

}  // namespace Skitmaster
