#pragma once
// The raster paint canvas of the drawing screens. A drawing is a composite
// texture holding everything baked, and live stroke and fill objects under
// the lines container drawn on top of it by the drawing camera into the
// render texture that the canvas image shows. Rasterising renders that
// camera once and reads the picture back into the composite. The canvas
// takes the gestures through its delegate, keeps the undo history with its
// snapshots, and hands the finished picture (and, with a material camera,
// the picker of pen materials) to its owner.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "drawing/canvas/touch_actions.h"
#include "drawing/ops/texture_pool.h"
#include "drawing/ops/undo_stack.h"
#include "drawing/pens/material_camera.h"
#include "drawing/pens/pens.h"
#include "engine/core/component.h"
#include "engine/tasks/frame_task.h"

namespace engine {
class SceneObject;
namespace render {
class Camera;
class MeshRenderer;
class RenderTexture;
}  // namespace render
namespace ui {
class RawImage;
class RectTransform;
}  // namespace ui
}  // namespace engine

namespace DrawSystem {

class DrawingController;

class IRequiredData {
 public:
  virtual ~IRequiredData() = default;
  virtual bool Verify() const = 0;
};

struct DrawingRequiredData : IRequiredData {
  class Customization {
   public:
    virtual ~Customization() = default;
    // The finished composite (the receiver owns it) and the picker handle,
    // or null without a material camera.
    virtual void OnDone(std::shared_ptr<engine::render::Texture2D> texture, TrashTexture* pickerTexture) = 0;
  };
  DrawingRequiredData() = default;
  DrawingRequiredData(std::shared_ptr<Customization> customization, int width, int height)
      : customization(std::move(customization)), Width(width), Height(height) {}
  DrawingRequiredData(std::optional<std::string> absCompPath, std::optional<std::string> absMatPath, int width,
                      int height, std::shared_ptr<Customization> customization)
      : customization(std::move(customization)),
        Width(width),
        Height(height),
        AbsCompositeImagePath(std::move(absCompPath)),
        AbsMaterialImagePath(std::move(absMatPath)) {}
  bool Verify() const override { return customization != nullptr; }

  std::shared_ptr<Customization> customization;
  int Width = 0;
  int Height = 0;
  std::optional<std::string> AbsCompositeImagePath;
  std::optional<std::string> AbsMaterialImagePath;
};

class DrawingController : public engine::Component, public IDrawingTouchActionDelegate, public ITarget {
 public:
  using Tool = DrawingTouchActionManager::Tool;
  static constexpr int SOLID_INDEX = 0;
  static constexpr int ERASER_INDEX = 1;
  static constexpr int MAX_UNDO_SNAPSHOTS = 2;
  static constexpr float DISCARD_DRAG_THRESHOLD = 0.333f;

  struct NamedMaterial {
    std::string name;
    std::shared_ptr<engine::render::Material> material;
  };
  using IDrawingControllerCustomization = DrawingRequiredData::Customization;
  class CallbackCustomization : public IDrawingControllerCustomization {
   public:
    using Callback = std::function<void(std::shared_ptr<engine::render::Texture2D>, TrashTexture*)>;
    explicit CallbackCustomization(Callback callback) : _callback(std::move(callback)) {}
    void OnDone(std::shared_ptr<engine::render::Texture2D> texture, TrashTexture* picker) override {
      if (_callback) _callback(std::move(texture), picker);
    }

   private:
    Callback _callback;
  };

  // --- What the scene sets -----------------------------------------------------
  engine::Ref<engine::render::Camera> _materialCamera;
  engine::Ref<engine::SceneObject> _lines;
  engine::Ref<engine::render::MeshRenderer> _compositePlane;
  std::vector<NamedMaterial> _penMaterials;
  engine::Ref<engine::ui::RectTransform> _imageAndPaper;
  engine::Ref<engine::ui::RawImage> _image;
  bool _hasMaterial = false;
  bool _miter = true, _bevel = false, _last = false;
  float _angle = 0.2f, _inaccuracy = 0.0001f, _limit = 1.0f;
  int _round = 0;
  float _lineDist = 0.1f;
  float _lineWidth = 1.0f;
  float _eraserLineWidth = 1.0f;

  // --- Set-up and state ---------------------------------------------------------
  // Once, after the component was made; null sets up a screen-sized canvas
  // that only logs its result.
  void Setup(const DrawingRequiredData* requiredData);
  bool IsSetUp() const { return _undoStack != nullptr; }
  int width() const { return _width; }
  int height() const { return _height; }

  Tool CurrentTool() const { return _currentTool; }
  void SetCurrentTool(Tool tool);
  int CurrentPenMaterialIndex() const { return _currentPenMaterialIndex; }
  void SetCurrentPenMaterialIndex(int index);
  std::shared_ptr<engine::render::Material> CurrentPenMaterial() const;
  engine::Color CurrentColor() const { return _currentColor; }
  void SetCurrentColor(const engine::Color& c) { _currentColor = engine::Color(c.r, c.g, c.b, 1.0f); }
  void OnSetColor(const engine::Color& c) { SetCurrentColor(c); }
  void OnSetLineWidth(float w) { _lineWidth = w; }
  void OnSetEraserLineWidth(float w) { _eraserLineWidth = w; }
  PenSettings CurrentPenSettings() const;
  Pen CurrentDrawSystemPen() const;
  bool CanUndo() const { return _undoStack && _undoStack->CanUndo(); }
  float ImageAspectRatio() const;
  void Undo();
  bool DrawingExists() const;
  // Finishes the drawing once; later calls do nothing.
  void OnDone();
  bool IsDone() const { return _done; }
  void DebugUndoStack() const;
  const UndoStack* undoStack() const { return _undoStack.get(); }
  const std::shared_ptr<engine::render::Texture2D>& compositeTexture() const { return _composite; }
  const std::shared_ptr<engine::render::RenderTexture>& renderTexture() const { return _renderTexture; }
  const std::shared_ptr<engine::render::RenderTexture>& materialRenderTexture() const { return _materialRenderTexture; }

  // --- IDrawingTouchActionDelegate ----------------------------------------------
  float LineDist() const override { return _lineDist; }
  engine::Vector3 ScreenToWorldPoint(const engine::Vector2& screenPosition) override;
  void OnAddPosition(const engine::Vector3& pos) override;
  void OnFinishShape(FinishShapeCondition condition) override;
  void OnNavigateCanvas(const engine::Vector2& pan, float scale) override;
  void OnStartNavigate() override;
  void OnFloodFill(const engine::Vector3& screenPos) override;
  void OnPickColor(const engine::Vector3& pos) override;

  // --- ITarget -----------------------------------------------------------------------
  void Stroke(const Pen& pen, const std::vector<engine::Vector2>& positions) override;
  void Fill(const Pen& pen, const Mask& mask, const std::function<void()>& onDone) override;
  void Clear() override;
  std::shared_ptr<ISnapShot> TakeSnapShot() override;
  std::shared_ptr<void> LoadSnapShot(const ISnapShot& snapshot) override;
  void Apply(const std::shared_ptr<void>& loaded) override;

  // --- Static helpers ----------------------------------------------------------------
  static std::string SnapshotCachePath();
  static void TrashSnapshots();
  // Blends src over dst pixel by pixel (dst is not applied).
  static void AlphaBlend(const std::vector<engine::Color32>& src, std::vector<engine::Color32>& dst);
  static void AlphaBlend(const engine::render::Texture2D& src, engine::render::Texture2D& dst);
  // Every fully transparent pixel becomes transparent white; applies.
  static void WhiteOutAlpha(engine::render::Texture2D& texture);
  static void ScaleSceneObjectToCamera(engine::SceneObject* object, const engine::render::Camera& camera);
  static void FitSceneObjectToCamera(engine::SceneObject* object, const engine::render::Camera& camera);
  static void Clear(engine::render::Camera& camera);
  static bool IsPointerOnlyOnSceneObject(int fingerId, const engine::SceneObject* object);
  // The UI event system takes no input until the next frame.
  void DisableEventSystemForFrame();

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void RasterizeSync(engine::render::Camera& camera, engine::render::Texture2D& texture);
  // The pixels that the live strokes and fills may have changed since the
  // last bake: a stroke's points widened by its pen, or everything.
  void MarkDirty(const engine::Vector2& world, float width);
  void MarkAllDirty();
  void RenderMaterialInto(engine::render::Texture2D& picker);
  void RasterizeAll(const std::function<void(engine::render::Texture2D&, TrashTexture*)>& callback);
  void Reset();
  void Record(std::shared_ptr<IOp> op);
  void ActivateMaterialCamera();
  int PenIndexByName(const std::string& name) const;
  PointLineDrawer& AddLineDrawer(int depth, int penIndex);
  std::shared_ptr<engine::render::Texture2D> MakeClearTexture();
  void SetComposite(std::shared_ptr<engine::render::Texture2D> texture);
  void LoadStartImage(const std::string& path);
  void SeedPickerFromComposite();
  void FitImageToScreen();
  void FitPaperToFrame();
  engine::FrameTask AddFillToUndoStack(Pen pen, Mask mask);
  // The pixel of the canvas under a screen point (through the image's
  // rectangle); nullopt off the canvas.
  std::optional<Vector2<int>> ScreenToTexturePosition(const engine::Vector2& screen) const;

  DrawingRequiredData _requiredData;
  Tool _currentTool = Tool::PAINT;
  std::unique_ptr<UndoStack> _undoStack;
  Pixels _tempBuffer;
  DrawingTouchActions _touchActions;
  std::vector<std::unique_ptr<ILineDrawer>> _lineDrawers;
  std::vector<engine::Vector2> _positions;
  std::shared_ptr<engine::render::RenderTexture> _materialRenderTexture;
  std::shared_ptr<engine::render::RenderTexture> _renderTexture;
  std::unique_ptr<TexturePool> _texPool;
  // The buffers of snapshots written already, which the next ones copy into.
  std::shared_ptr<PixelSpares> _snapshotSpares = std::make_shared<PixelSpares>();
  std::shared_ptr<engine::render::Texture2D> _composite;
  engine::Vector3 _navPos{0.0f};
  double _dragStartTime = 0.0;
  float _scale = 1.0f;
  int _materialBeforeErase = 0;
  int _shape = 1;
  int _zorder = 0;
  engine::Ref<engine::render::Camera> _drawCamera;
  engine::Color _currentColor{0, 0, 0, 1};
  int _currentPenMaterialIndex = 0;
  int _width = 0, _height = 0;
  int _screenW = 0, _screenH = 0;
  bool _done = false;
  struct DirtyRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // [x0, x1) x [y0, y1)
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    DirtyRect Union(const DirtyRect& o) const;
  };
  // What the live strokes and fills may have changed since the last bake.
  DirtyRect _dirty;
  // What else the drawing camera must draw again at its next rendering:
  // the composite replaced, live strokes taken away.
  DirtyRect _redraw;
  // Limits the drawing camera to what changed since its last rendering.
  void ScissorToChanges();
};

}  // namespace DrawSystem
