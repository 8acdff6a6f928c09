#pragma once
// The draw-character screen: the child paints a new character, or repaints
// a drawn one, on a canvas 2048 pixels high; forward shows the progress
// indicator, saves the drawing as a new drawn character (its pictures, its
// picker and its rows) and hands it to the extrude screen, which turns it
// into a 3D figure and reports to the opener. Back (after asking, when
// something is drawn) reports (-1, CANCELLED).
//
// The class also holds the mesh pipeline of drawn characters (from
// DrawnCharacterMesh) and their builder on the stage
// (drawn_character_loader.cpp).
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
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/shader.h"
#include "engine/render/sprite.h"
#include "screens/flow/app_screens.h"
#include "stage/loading/character_methods.h"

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
  static constexpr const char* PROGRESS_INDICATOR_NAME = "ProgressIndicator";
  static constexpr const char* MATERIAL_NAME = engine::render::shaders::kDrawnCharacter;
  static constexpr const char* TEXTURE_PROPERTY = "_TextureMap";

  enum class EResult { SUCCEEDED = 0, CANCELLED = 1 };
  using Callback = std::function<void(int characterId, EResult result)>;

  class RequiredData : public IRequiredData {
   public:
    using CallbackType = std::function<void(int characterId, EResult result)>;
    explicit RequiredData(CallbackType callback) : Callback(std::move(callback)) {}
    RequiredData(std::optional<std::string> absCompPath, std::optional<std::string> absMatPath, CallbackType callback)
        : Callback(std::move(callback)),
          AbsCompositeImagePath(std::move(absCompPath)),
          AbsMaterialImagePath(std::move(absMatPath)) {}
    bool Verify() const override { return static_cast<bool>(Callback); }
    CallbackType Callback;
    std::optional<std::string> AbsCompositeImagePath;
    std::optional<std::string> AbsMaterialImagePath;
  };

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

  // --- Drawn characters on the stage ------------------------------------------------
  // "drawncharacter", the id, and the hash of the drawing file (see
  // MeshCache::NameFor). Throws when the drawing cannot be read.
  static std::string GenDrawnCharacterMeshCacheName(int charid, const std::string& drawing);
  // Loads the drawn character of the character row: the cached mesh, or one
  // rebuilt from the drawing its row in `rows` names (and cached). `callback`
  // runs once, with the root object or with null.
  static engine::FrameTask LoadCustomCharacter(Cartoons::CharacterQueries rows, Cartoons::Character character,
                                               SceneObjectCallback callback);
  // The root object "Draw3d" of a drawn character from its mesh, drawing
  // and row. Throws (and leaves nothing) when it cannot be built, a mesh
  // without vertices included.
  static engine::SceneObject* LoadCustomCharacter(Cartoons::CharacterQueries rows, int id,
                                                  std::shared_ptr<engine::render::Mesh> mesh,
                                                  std::shared_ptr<engine::render::Sprite> sprite,
                                                  const Cartoons::DrawnCharacter& drawnCharacter);
  static engine::SceneObject* Make3D(const std::string& name, std::shared_ptr<engine::render::Mesh> mesh,
                                     std::shared_ptr<engine::render::Texture2D> texture,
                                     const std::shared_ptr<engine::render::Material>& material);
  static void AddMedallion(Character& character, engine::Transform* parent, float yoffset);
  // 1 / h below 8 units, 2 / h above 16, 0.125 between.
  static float CalcInitialScale(float meshHeight);
  // The material of drawn figures: textured by "_TextureMap", lit, seen from
  // both sides.
  static std::shared_ptr<engine::render::Material> LoadDrawnCharactersMaterial();
  // Makes this class the builder of drawn characters for the stage's loader.
  static void RegisterDrawnCharacterBuilder();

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
