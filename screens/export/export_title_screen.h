#pragma once
// "ExportTitle" opened as a screen of its own (to look at the title clip
// without exporting): the app starts first, as for every screen opened on
// its own, and then the clip's title card of the newest cartoon fades in and
// out on the screen itself. Loaded by the scene exporter, the same scene is
// the clip and draws only into the capture.
#include <string>

#include "engine/core/scene.h"
#include "screens/flow/app_screens.h"

namespace Skitmaster {

class ExportTitleScreenController : public ScreenController {
 public:
  EScreens GetScreenName() const override { return EScreens::ExportTitle; }

  engine::FrameTask OnStateFlowEnterState(std::string previousState, std::string currentState) override;
  engine::FrameTask OnStateFlowExitState(std::string currentState, std::string nextState) override;

  // Whether "ExportTitle" is being opened as a screen now (before start-up,
  // or as the flow's current state) rather than filmed as a clip.
  static bool OpensAsScreen();
  // The builder of "ExportTitle": the screen or the clip, as above.
  static void BuildScene(engine::Scene& scene);
};

}  // namespace Skitmaster
