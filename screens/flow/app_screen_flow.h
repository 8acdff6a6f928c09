#pragma once
// The app's screen flow as one table: a state per screen with its backing
// scene (named like the screen), the entry state AppStart, and every move
// between two screens that some screen asks for. The animator graph of the
// "Global" scene is built from it, and the tests check the same table.
#include <memory>
#include <string>

#include "engine/animation/animator_controller.h"
#include "screens/flow/app_screens.h"
#include "framework/flow/state_flow.h"

namespace Skitmaster {

class AppScreenFlow {
 public:
  static const Vorlo::StateFlow::StateFlowTable& Table();
  static std::shared_ptr<const engine::AnimatorController> BuildController();
  // The scene that backs a screen's state.
  static std::string BackingSceneName(EScreens screen);
  static bool IsRequested(EScreens from, EScreens to);
};

}  // namespace Skitmaster
