#pragma once
// Switches fixed when the app is built: which optional features exist. No
// setting, file or command changes them at run time.

namespace Skitmaster {

class DevOptions {
 public:
  // The shared gallery is offered (its buttons and switches are shown).
  static constexpr bool ShouldShowVorlo() { return true; }
};

}  // namespace Skitmaster
