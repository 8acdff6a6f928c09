#pragma once
// Character select, for now a plain screen that carries its hand-over
// record along the road of a scene: NEXT opens the record screen for the
// scene with the preselected cast, or three stock characters; back returns
// to setting select for the scene.
#include <optional>
#include <vector>

#include "data/db/rows.h"
#include "engine/core/scene.h"
#include "screens/handover/hand_over_records.h"
#include "screens/placeholder/placeholder_screen.h"

namespace Skitmaster {

class CharacterSelectController : public PlaceholderScreenController {
 public:
  static constexpr int STOCK_CAST_SIZE = 3;

  using RequiredData = CharacterSelectRequiredData;

  explicit CharacterSelectController(engine::Component* eventSystem)
      : PlaceholderScreenController(EScreens::CharacterSelect, eventSystem) {}

  static bool ProceedToScreen(const Cartoons::Cartoon& cartoon, const Cartoons::CartoonScene& scene,
                              std::vector<int> characters, std::optional<int> glideToCharId);
  // The first `count` stock characters that are neither hidden nor made by
  // the child.
  static std::vector<int> StockCast(int count);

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
