#pragma once
// The extrude screen: the drawing just saved as a character becomes a 3D
// figure that spins on a turntable; the slider sets its depth; FINISH
// photographs it for the thumbnail and the medallion, asks for a name and
// reports the character to the opener of the drawing. Back throws the new
// character away and reopens the drawing for more work.
#include <functional>
#include <memory>
#include <string>

#include "engine/render/mesh.h"
#include "engine/render/sprite.h"
#include "screens/flow/app_screens.h"
#include "screens/handover/hand_over_records.h"

namespace engine {
class AudioSource;
namespace ui {
class CanvasGroup;
class Slider;
}  // namespace ui
}  // namespace engine

namespace Skitmaster {

class TitlingDialog;

class ExtrudeDrawnCharacterController : public ScreenController {
 public:
  static constexpr EScreens SCREEN_NAME = EScreens::ExtrudeDrawnCharacter;
  static constexpr float ADD_SCALE = 2.0f;
  // One whole turn: the figure ends facing the child, as it was drawn.
  static constexpr float SPIN_DEGREES = 360.0f;
  // Degrees the figure turns for a screen pixel of a finger's drag.
  static constexpr float DRAG_DEGREES_PER_PIXEL = 0.4f;
  static constexpr float SPIN_DURATION = 2.0f;

  class RequiredData : public IRequiredData {
   public:
    bool Verify() const override { return true; }
    int CharacterId = -1;
    std::shared_ptr<engine::render::Sprite> Sprite;
    DrawCharacterRequiredData::CallbackType Callback;
  };

  struct Parts {
    engine::Ref<engine::ui::Slider> extrudeSlider;
    engine::Ref<engine::ui::CanvasGroup> extrudeSliderGroup;
    engine::Ref<engine::Transform> resultParent;
    engine::Ref<engine::AudioSource> revealSound;
  };

  ExtrudeDrawnCharacterController(engine::Component* eventSystem, Parts parts);

  static bool ProceedToScreen(RequiredDataManager* dataManager, int charId,
                              std::shared_ptr<engine::render::Sprite> sprite, DrawCharacterRequiredData::CallbackType callback);
  static void BuildScene(engine::Scene& scene);
  // Puts the transform where the main camera sees the screen point
  // (width x xval, height x yval) at a distance of 10.
  static void SetRelativeScreenPosition(engine::Transform* transform, float xval, float yval);
  // Moves a file into a folder keeping its name; the new path.
  static std::string Move(const std::string& absPath, const std::string& dstDir);

  EScreens GetScreenName() const override { return SCREEN_NAME; }
  engine::FrameTask OnStateFlowEnterState(std::string previousState, std::string currentState) override;
  engine::FrameTask OnStateFlowExitState(std::string currentState, std::string nextState) override;

  void OnExtrudeSliderValueChanged(float value);
  // A finger dragged across the view by `pixels` turns the figure.
  void OnTurnDrag(float pixels);
  void OnDoneExtruding();
  void OnBack();
  void DestroyProgressIndicator();
  void OnThumbnailingDone();

  engine::SceneObject* FinishedCharacter() const { return _finishedCharacter.Get(); }
  engine::ui::Slider* ExtrudeSlider() const { return _parts.extrudeSlider.Get(); }
  const RequiredData* Record() const { return _requiredData.get(); }
  bool IsNaming() const;
  // The build gave no figure: the child can only go back to the drawing.
  bool BuildFailed() const { return _buildFailed; }

 protected:
  void ScreenStart() override;

 private:
  void OnMesh(std::shared_ptr<engine::render::Mesh> mesh);
  // Scales the turntable so that the whole figure stays in view, however
  // deep and whichever way it faces.
  void FitFigureInView();
  void OnBuildFailed();
  void OnNamed(const std::string& text);
  void SetGlobalUIButtons();

  Parts _parts;
  std::shared_ptr<RequiredData> _requiredData;
  std::function<void()> _finishedAction;
  engine::Ref<engine::SceneObject> _finishedCharacter;
  engine::Ref<TitlingDialog> _dialog;
  engine::Ref<engine::SceneObject> _fadingIndicator;
  // FINISH and back each run once, and whichever starts first excludes the
  // other (back while the name is asked only closes the question).
  bool _finishing = false;
  bool _backing = false;
  bool _named = false;
  bool _buildFailed = false;
};

}  // namespace Skitmaster
