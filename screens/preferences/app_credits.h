#pragma once
// The app credits: a roll of credit sections over the darkened studio that
// returns to the preferences screen by itself once it has ended (or at
// once through its X button or the back key).
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene.h"
#include "platform/tween/tween.h"
#include "screens/flow/app_screens.h"

namespace Skitmaster {

// The credits container's layout data: the sections in display order.
class AppCredits : public engine::Component {
 public:
  class SectionData {
   public:
    std::string Header;
    std::vector<std::string> Items;
  };
  static constexpr const char* RESOURCE = "Credits/AppCredits";

  std::vector<SectionData> Sections;
  std::shared_ptr<engine::SceneObject> SectionPrefab;

  // The sections of the YAML text ("Sections: [{Header: ..., Items: [...]}]");
  // throws std::runtime_error for anything else.
  static std::vector<SectionData> ReadSections(const std::string& yaml);
};

class AppCreditsController : public ScreenController {
 public:
  static constexpr EScreens SCREEN_NAME = EScreens::AppCredits;

  AppCreditsController() = default;
  explicit AppCreditsController(engine::Component* eventSystem) { _eventSystem = eventSystem; }

  static bool ProceedToScreen();
  static void BuildScene(engine::Scene& scene);

  EScreens GetScreenName() const override { return SCREEN_NAME; }
  engine::FrameTask OnStateFlowEnterState(std::string previousState, std::string currentState) override;
  engine::FrameTask OnStateFlowExitState(std::string currentState, std::string nextState) override;
  void OnBack();

  void SetAppCredits(AppCredits* credits) { _appCredits = credits; }
  AppCredits* GetAppCredits() const { return _appCredits.Get(); }
  bool IsRolling() const { return _roll.IsActive(); }

 protected:
  void ScreenStart() override;
  void OnDestroy() override;

 private:
  engine::Ref<AppCredits> _appCredits;
  platform::tween::Sequence _roll;
  bool _leaving = false;
};

}  // namespace Skitmaster
