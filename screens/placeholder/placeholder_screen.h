#pragma once
// The plain screen that stands for every screen of the flow that has no
// screen of its own yet: its name in big friendly letters, and the global
// back and forward buttons along the road of a cartoon. One builder makes
// the scene for any screen value.
#include <functional>
#include <optional>
#include <string>

#include "engine/core/scene.h"
#include "screens/flow/app_screens.h"

namespace Skitmaster {

class PlaceholderScreenController : public ScreenController {
 public:
  // The context of its texts in the locale table.
  static constexpr const char* LOCALE_CONTEXT = "PlaceholderScreen";

  PlaceholderScreenController(EScreens screen, engine::Component* eventSystem);

  EScreens GetScreenName() const override { return _screen; }

  // Where its buttons lead. The back button goes home (by jumping) when
  // there is no screen to go back to.
  static std::optional<EScreens> BackTarget(EScreens screen);
  static std::optional<EScreens> ForwardTarget(EScreens screen);

  virtual void OnBack();
  virtual void OnForward();

  engine::FrameTask OnStateFlowEnterState(std::string previousState, std::string currentState) override;
  engine::FrameTask OnStateFlowExitState(std::string currentState, std::string nextState) override;

  // Builds the screen's scene: a canvas with its backdrop, title and
  // controller.
  static void BuildScene(engine::Scene& scene, EScreens screen);
  // The same look with a controller of its own: `addController` adds it to
  // the canvas, given the screen's event system.
  using ControllerMaker =
      std::function<PlaceholderScreenController*(engine::SceneObject* canvas, engine::Component* eventSystem)>;
  static void BuildScene(engine::Scene& scene, EScreens screen, const ControllerMaker& addController);

 protected:
  void ScreenStart() override;
  // Moves to `target` as that screen expects to be entered.
  static bool Proceed(EScreens target);

 private:

  EScreens _screen;
};

}  // namespace Skitmaster
