#pragma once
// Setting select, for now a plain screen that carries its hand-over record
// along the road of a scene: NEXT keeps the scene's setting, or gives the
// scene the first stock setting, and opens character select; back returns
// to the story arc of the cartoon.
#include "data/db/rows.h"
#include "engine/core/scene.h"
#include "screens/placeholder/placeholder_screen.h"

namespace Skitmaster {

class BackgroundSelectController : public PlaceholderScreenController {
 public:
  class RequiredData : public IRequiredData {
   public:
    RequiredData(Cartoons::Cartoon cartoon, Cartoons::CartoonScene scene)
        : Cartoon(std::move(cartoon)), Scene(std::move(scene)) {}
    bool Verify() const override { return true; }
    Cartoons::Cartoon Cartoon;
    Cartoons::CartoonScene Scene;
  };

  explicit BackgroundSelectController(engine::Component* eventSystem)
      : PlaceholderScreenController(EScreens::BackgroundSelect, eventSystem) {}

  static bool ProceedToScreen(const Cartoons::Cartoon& cartoon, const Cartoons::CartoonScene& scene);

  void OnBack() override;
  void OnForward() override;
  const std::shared_ptr<RequiredData>& Record() const { return _requiredData; }

  static void BuildScene(engine::Scene& scene);

 protected:
  void ScreenStart() override;

 private:
  std::shared_ptr<RequiredData> _requiredData;
  bool _proceeded = false;
};

}  // namespace Skitmaster
