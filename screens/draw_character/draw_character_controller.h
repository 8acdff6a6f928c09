#pragma once
// The draw-character screen: the child paints a new character, or repaints
// a drawn one, on a canvas 2048 pixels high; forward shows the progress
// indicator, saves the drawing as a new drawn character (its pictures, its
// picker and its rows) and hands it to the extrude screen, which turns it
// into a 3D figure and reports to the opener. Back (after asking, when
// something is drawn) reports (-1, CANCELLED).
//
// The class also holds the mesh pipeline of drawn characters (from
// DrawnCharacterMesh).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "data/db/character_queries.h"
#include "data/db/rows.h"
#include "drawing/canvas/canvas_scene.h"
#include "drawing/mesh/drawn_character_mesh.h"
#include "drawing/tools/drawing_tools.h"
#include "engine/core/scene.h"
#include "engine/render/sprite.h"
#include "screens/flow/app_screens.h"
#include "screens/handover/hand_over_records.h"

namespace engine::ui {
class CanvasGroup;
class RectTransform;
}  // namespace engine::ui

namespace Skitmaster {

class DrawCharacterController : public ScreenController, public DrawnCharacterMesh {
 public:
  static constexpr EScreens SCREEN_NAME = EScreens::DrawCharacter;
  // The outliner walks pixel positions in 16 bits.
  static constexpr int MAX_DRAWING_WIDTH = 32767;
  static constexpr const char* PROGRESS_INDICATOR_NAME = DrawCharacterRequiredData::PROGRESS_INDICATOR_NAME;

  using EResult = DrawCharacterRequiredData::EResult;
  using Callback = DrawCharacterRequiredData::CallbackType;
  using RequiredData = DrawCharacterRequiredData;

  DrawCharacterController(engine::Component* eventSystem, DrawSystem::DrawingController* canvas,
                          DrawSystem::ToolsPanel tools, engine::SceneObject* progressIndicator);

  // A new, empty drawing.
  static bool ProceedToScreen(Callback callback);
  // The drawing of a drawn character (and its picker) to repaint.
  static bool ProceedToScreen(const Cartoons::DrawnCharacter& drawnCharacter, Callback callback);
  // The drawing and picker at these paths to start from (no picker: null).
  static bool ProceedToScreen(std::optional<std::string> absImagePath, std::optional<std::string> absPickerPath,
                              Callback callback);
  static void BuildScene(engine::Scene& scene);
  // The canvas width for the screen: floor(2048 x width / height), at most
  // the largest texture and MAX_DRAWING_WIDTH.
  static int CanvasWidth();

  EScreens GetScreenName() const override { return SCREEN_NAME; }
  engine::FrameTask OnStateFlowEnterState(std::string previousState, std::string currentState) override;
  engine::FrameTask OnStateFlowExitState(std::string currentState, std::string nextState) override;

  // Bound to the global buttons.
  void OnForwardButton();
  void OnBack();
  // The canvas's finished drawing: saved, then handed to the extrude screen.
  void OnDone(std::shared_ptr<engine::render::Texture2D> texture, DrawSystem::TrashTexture* pickerTexture);

  DrawSystem::DrawingController* Canvas() const { return _drawingController.Get(); }
  DrawSystem::DrawingToolsController* Tools() const { return _drawingToolsController.Get(); }
  const RequiredData* Record() const { return _requiredData.get(); }
  // The forward arrow was pressed and its save has neither failed nor been
  // left.
  bool IsSaving() const { return _forwarded; }
  // A save failed: the finished drawing waits here for forward to try again.
  bool HasKeptDrawing() const { return _keptDrawing != nullptr; }

 protected:
  void ScreenStart() override;
  void OnDestroy() override;

 private:
  void SetGlobalUIButtons();
  void CancelDrawing();
  void Save(std::shared_ptr<engine::render::Texture2D> texture, std::shared_ptr<engine::render::Texture2D> picker);
  void SaveFailed(std::shared_ptr<engine::render::Texture2D> texture, std::shared_ptr<engine::render::Texture2D> picker);
  void DropKeptDrawing();

  engine::Ref<DrawSystem::DrawingController> _drawingController;
  engine::Ref<DrawSystem::DrawingToolsController> _drawingToolsController;
  engine::Ref<engine::ui::RectTransform> _drawingTools;
  engine::Ref<engine::ui::CanvasGroup> _paletteGroup;
  engine::Ref<engine::ui::CanvasGroup> _progressIndicator;
  engine::Ref<engine::SceneObject> _progressIndicatorGO;
  std::shared_ptr<RequiredData> _requiredData;
  std::shared_ptr<engine::render::Texture2D> _keptDrawing, _keptPicker;
  bool _forwarded = false;  // forward runs once (until a failed save)
  bool _handedOver = false;
  bool _cancelled = false;
};

}  // namespace Skitmaster
