#pragma once
// The app's scenes: "Global", which holds the process-wide components and
// stays for the whole run, and one scene per screen of the flow, each named
// like its screen and built by its screen's own builder.
#include <string>

#include "app/app_context.h"
#include "engine/core/scene.h"
#include "screens/flow/app_screens.h"

namespace Skitmaster {

class AppScenes {
 public:
  static constexpr const char* GLOBAL = "Global";

  // Registers "Global" and the scene of every screen of the flow table,
  // built with what `context` holds (it outlives the engine's scenes).
  static void RegisterAll(AppContext& context);
  static void BuildGlobal(engine::Scene& scene, AppContext& context);
  // The scene of a screen: its own builder, or the plain screen.
  static void BuildScreen(engine::Scene& scene, Skitmaster::EScreens screen, AppContext& context);

  // Whether `name` can be opened with --scene; a readable complaint when
  // it cannot (empty when it can).
  static std::string CheckSceneName(const std::string& name);
  // The scene to load first for --scene `name` (empty: the normal boot).
  static std::string FirstScene(const std::string& name);
};

}  // namespace Skitmaster
