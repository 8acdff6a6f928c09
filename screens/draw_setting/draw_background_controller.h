#pragma once
// The draw-setting screen: the child paints a new setting on a 16:9 canvas,
// or repaints a copy of one drawn before; forward asks for a name and saves
// the picture as a new setting, reported through the opener's callback with
// its id (-1 when the child gives up). Editing never changes the setting it
// started from.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "data/db/rows.h"
#include "drawing/canvas/canvas_scene.h"
#include "drawing/tools/drawing_tools.h"
#include "engine/core/scene.h"
#include "screens/flow/app_screens.h"

namespace engine::ui {
class CanvasGroup;
}

namespace Skitmaster {

class TitlingDialog;

class DrawBackgroundController : public ScreenController {
 public:
  static constexpr EScreens SCREEN_NAME = EScreens::DrawBackground;
  using Callback = std::function<void(int newBgId)>;

  class RequiredData : public IRequiredData {
   public:
    bool Verify() const override { return true; }
    Callback callback;
    std::optional<std::string> AbsCompositeImagePath;
  };

  DrawBackgroundController(engine::Component* eventSystem, DrawSystem::DrawingController* canvas,
                           DrawSystem::ToolsPanel tools);

  // A blank canvas.
  static bool ProceedToScreen(Callback callback);
  // A copy of a drawn setting's picture to start from.
  static bool ProceedToScreen(const Cartoons::Background& background, Callback callback);
  static bool ProceedToScreen(std::shared_ptr<RequiredData> requiredData);
  // floor(width x 9 / 16), in single precision.
  static int Calc16x9Height(int width);
  static void BuildScene(engine::Scene& scene);

  EScreens GetScreenName() const override { return SCREEN_NAME; }
  engine::FrameTask OnStateFlowEnterState(std::string previousState, std::string currentState) override;
  engine::FrameTask OnStateFlowExitState(std::string currentState, std::string nextState) override;

  // Bound to the global buttons and the tools.
  void OnDone();
  void OnBack();
  void OnPaint();
  void OnFill();
  void OnEyedropper();
  void OnErase();

  DrawSystem::DrawingController* Canvas() const { return _drawingController.Get(); }
  DrawSystem::DrawingToolsController* Tools() const { return _drawingToolsController.Get(); }
  bool IsNaming() const;
  const std::string& Title() const { return _title; }

 protected:
  void ScreenStart() override;

 private:
  void SetGlobalUIButtons();
  void CancelDrawing();
  void Finish(int id);
  void OnDoneDrawing(std::shared_ptr<engine::render::Texture2D> texture, DrawSystem::TrashTexture* pickerTexture);

  engine::Ref<DrawSystem::DrawingController> _drawingController;
  engine::Ref<DrawSystem::DrawingToolsController> _drawingToolsController;
  engine::Ref<engine::ui::CanvasGroup> _paletteGroup;
  std::shared_ptr<RequiredData> _requiredData;
  engine::Ref<TitlingDialog> _dialog;
  std::string _title;
  bool _confirmed = false;  // the name was given: the drawing is being saved
  bool _finished = false;   // the callback has run
};

}  // namespace Skitmaster
