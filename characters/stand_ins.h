#pragma once
// The draw-character screen as character select opens it, until that
// screen is built: it opens the plain screen of
// its name, whose back (and forward) button reports the visit as cancelled
// through the callback it was opened with, exactly once.
#include <functional>
#include <memory>

#include "data/db/rows.h"
#include "drawing/setting/draw_background_controller.h"
#include "engine/core/scene.h"
#include "screens/placeholder/placeholder_screen.h"

namespace Skitmaster {

class DrawCharacterController {
 public:
  enum class EResult { SUCCEEDED = 0, CANCELLED = 1 };
  using Callback = std::function<void(int characterId, EResult result)>;
  static bool ProceedToScreen(Callback callback);
  static bool ProceedToScreen(const Cartoons::DrawnCharacter& drawnCharacter, Callback callback);
};

// The plain screen of a stand-in, with the visit's "cancelled" report.
class StandInScreenController : public PlaceholderScreenController {
 public:
  class RequiredData : public IRequiredData {
   public:
    explicit RequiredData(std::function<void()> cancel) : Cancel(std::move(cancel)) {}
    bool Verify() const override { return static_cast<bool>(Cancel); }
    std::function<void()> Cancel;
  };

  using PlaceholderScreenController::PlaceholderScreenController;
  void OnBack() override;
  void OnForward() override { OnBack(); }
  static void BuildScene(engine::Scene& scene, EScreens screen);

 protected:
  void ScreenStart() override;

 private:
  std::function<void()> _cancel;
};

}  // namespace Skitmaster
