#pragma once
// Switches fixed when the app is built: whether this is a development build
// and which optional features exist. No setting, file or command changes
// them at run time.
#include <optional>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"

namespace Skitmaster {

// Whether the running build is a development build: the CMake switch
// SKIT_DEVELOPMENT_BUILD, on by default for Debug builds and off for every
// other build type. Development builds offer the developer aids (the debug
// console, the tunable values, the debug drawing overlay, the developer
// scenes, the debug settings panel, the catalog's development entries).
class DebugBuild {
 public:
  static constexpr bool kBuiltAsDevelopment =
#if defined(SKIT_DEVELOPMENT_BUILD) && SKIT_DEVELOPMENT_BUILD
      true;
#else
      false;
#endif

  static bool isDebugBuild() { return s_override.value_or(kBuiltAsDevelopment); }

  // For tests, so that one build covers both kinds: while it lives, the
  // process runs as a development build (true) or as a release build
  // (false). Nothing but tests makes one.
  class ScopedOverride {
   public:
    explicit ScopedOverride(bool isDevelopment) : previous_(s_override) { s_override = isDevelopment; }
    ~ScopedOverride() { s_override = previous_; }
    ScopedOverride(const ScopedOverride&) = delete;
    ScopedOverride& operator=(const ScopedOverride&) = delete;

   private:
    std::optional<bool> previous_;
  };

 private:
  static inline std::optional<bool> s_override;
};

class DevOptions {
 public:
  // A development build (DebugBuild::isDebugBuild).
  static bool IsDevelopmentBuild() { return DebugBuild::isDebugBuild(); }
  // The shared gallery is offered (its buttons and switches are shown).
  static constexpr bool ShouldShowVorlo() { return true; }
  // Setting select and character select offer drawing a setting and a
  // character of one's own.
  static constexpr bool IsBackgroundDrawingEnabled = true;
  static constexpr bool IsCharacterDrawingEnabled = true;
  // The catalog's empty setting ("background/empty") is listed; while false
  // its row is merged hidden.
  static constexpr bool IsEmptyBackgroundEnabled = false;
  // Read by nothing; kept with the build's other switches.
  static constexpr bool IsInterstitialAnimationEnabled = true;
  static constexpr bool IsConferenceBuild = false;
};

// Marks a scene object as a developer aid: outside a development build it is
// inactive from its creation and stays so.
class DevelopmentBuildOnly : public engine::Component {
 public:
  void Awake() override {
    if (!DebugBuild::isDebugBuild()) sceneObject()->SetActive(false);
  }
  void SetActive(bool isActive) { sceneObject()->SetActive(DebugBuild::isDebugBuild() && isActive); }
};

}  // namespace Skitmaster
