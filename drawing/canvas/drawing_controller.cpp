/*
 * Turns touches into strokes and fills on a canvas, bakes them into one texture and keeps the undo
 * history. Live strokes and fills are objects under _lines, drawn in front of the composite; a
 * snapshot, a flood fill or finishing rasterizes them into _composite, and Reset then removes
 * them. _dirty bounds the changes not yet baked and _redraw what else must be drawn again;
 * together they become the camera's scissor. With a material camera, a second texture, the picker,
 * holds each pixel's pen in its alpha. Setup must run before any drawing, and once _done is set,
 * drawing and undo are ignored.
 */
#include "drawing/canvas/drawing_controller.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "data/images/image_files.h"
#include "drawing/fill/fill_tool.h"
#include "engine/core/application.h"
#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "framework/async/component_extensions.h"
#include "framework/files/file_utils.h"
#include "stage/fingers/touches.h"

namespace DrawSystem {

namespace fs = std::filesystem;
using engine::Color;
using engine::Color32;
using engine::Vector3;
using engine::render::Camera;
using engine::render::RenderTexture;
using engine::render::Texture2D;
using Skitmaster::Touches;

namespace {

// A canvas that nobody set up: the screen's size, and a log line at the end.
class LogCustomization : public DrawingRequiredData::Customization {
 public:
  void OnDone(std::shared_ptr<Texture2D> texture, TrashTexture*) override {
    engine::Log::Info("finished drawing:" + (texture ? texture->name() : std::string("null")));
  }
};

// What LoadSnapShot hands to Apply through a shared_ptr<void>. It shares the snapshot's pixels; a
// null `picker` makes Apply leave the picker alone.
struct LoadedSnapShot {
  std::shared_ptr<const Pixels> color;
  std::shared_ptr<const Pixels> picker;
};

}  // namespace

// --- Life -----------------------------------------------------------------------

void DrawingController::Awake() {
  // The folder is wiped when the canvas is made, before any owner can set
  // it up and take a start snapshot.
  TrashSnapshots();
}

void DrawingController::Start() { FitPaperToFrame(); }

void DrawingController::FitPaperToFrame() {
  // The paper takes the size of the rectangle it sits in.
  // (A paper stretched over its frame has that size already, whatever the
  // window does.)
  if (auto* paper = _imageAndPaper.Get(); paper && paper->anchorMin() == paper->anchorMax()) {
    // With both anchors in one point, sizeDelta is the size itself. With stretched anchors it is
    // added to the parent's size, so 800 on a frame 800 wide would make the paper 1600.
    if (auto* parent = paper->parentRect()) paper->SetSizeDelta(parent->size());
  }
}

void DrawingController::OnDisable() {
  // The pool exists only after Setup, and an object can be disabled before that.
  if (_texPool) _texPool->Dispose();
}

void DrawingController::OnDestroy() { TrashSnapshots(); }

std::string DrawingController::SnapshotCachePath() {
  // The same path for every controller, so the folder serves one canvas at a time.
  return (fs::path(Vorlo::Core::FileUtils::FileUtils::TemporaryCachePath()) / "DrawingSnapShots").string();
}

// Failures are logged and go no further, because this runs from Awake and OnDestroy, where a
// folder that can't be removed should not stop the canvas from being made or taken down.
void DrawingController::TrashSnapshots() {
  try {
    const std::string path = SnapshotCachePath();
    if (fs::exists(path)) fs::remove_all(path);
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
  }
}

// --- Set-up -----------------------------------------------------------------------

void DrawingController::Setup(const DrawingRequiredData* requiredData) {
  // The order below matters: the targets and the texture pool must exist before the start picture
  // is loaded, and the composite and picker must be filled before the first snapshot is taken.
  CanvasShaders::Register();
  _undoStack = std::make_unique<UndoStack>(this);
  if (requiredData) {
    _requiredData = *requiredData;
  } else {
    // Without data the canvas takes the screen's size, and finishing it merely writes a log line.
    _requiredData = DrawingRequiredData(std::make_shared<LogCustomization>(), engine::Screen::width(),
                                        engine::Screen::height());
  }
  _width = _requiredData.Width;
  _height = _requiredData.Height;
  if (_width <= 0 || _height <= 0) throw engine::ArgumentException("DrawingController: a canvas of no size");

  _renderTexture = std::make_shared<RenderTexture>(_width, _height, 0, engine::render::RenderTextureFormat::ARGB32,
                                                   "DrawingRenderTexture");
  _renderTexture->SetFilterMode(engine::render::FilterMode::Point);
  Camera* materialCamera = _materialCamera.Get();
  if (_hasMaterial && materialCamera) {
    _materialRenderTexture = std::make_shared<RenderTexture>(_width, _height, 0,
                                                             engine::render::RenderTextureFormat::ARGB32,
                                                             "MaterialRenderTexture");
    // Point filtering keeps pixels unmixed. The alpha here stands for a pen, and a blend of 255
    // and 253 would name the pen at 254, which painted neither.
    _materialRenderTexture->SetFilterMode(engine::render::FilterMode::Point);
    materialCamera->SetTargetTexture(_materialRenderTexture);
    if (auto* mc = materialCamera->GetComponent<MaterialCamera>()) {
      mc->Setup(_lines.Get());
      mc->HideWhileDrawing(_compositePlane.Get());
    }
  } else {
    // From here on _hasMaterial means that both the material camera and its texture exist, so
    // later code checks the flag and then uses them directly.
    _hasMaterial = false;
    if (materialCamera) materialCamera->SetEnabled(false);
  }

  _drawCamera = GetComponent<Camera>();
  if (!_drawCamera) throw engine::InvalidOperationException("DrawingController: its object has no camera");
  _drawCamera->SetTargetTexture(_renderTexture);
  _drawCamera->SetEnabled(true);
  // Makes the view as wide in proportion as the canvas: 1000 x 500 gives an aspect of 2, and a
  // view 40 units wide when it is 20 high.
  _drawCamera->SetAspect(static_cast<float>(_width) / static_cast<float>(_height));
  if (auto* image = _image.Get()) image->SetTexture(_renderTexture);
  FitImageToScreen();

  _positions.clear();
  if (auto* plane = _compositePlane.Get()) {
    if (auto* filter = plane->GetComponent<engine::render::MeshFilter>()) filter->SetMesh(CreatePlaneMesh());
    ScaleSceneObjectToCamera(plane->sceneObject(), *_drawCamera);
  }
  // The width is widened to size_t first, so the product is not computed in int.
  _tempBuffer.assign(static_cast<std::size_t>(_width) * _height, Color32(0, 0, 0, 0));
  _texPool = std::make_unique<TexturePool>(Vector2<int>(_width, _height), engine::render::TextureFormat::RGBA32);

  bool started = false;
  // A picture that can't be read is logged and leaves `started` false, so the canvas opens blank
  // and takes no start snapshot.
  if (_requiredData.AbsCompositeImagePath) {
    try {
      LoadStartImage(*_requiredData.AbsCompositeImagePath);
      started = true;
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("the start picture could not be read; starting blank: ") + e.what());
    }
  }
  // Still null if there was no start picture or it failed to load; the code after this counts on a
  // composite.
  if (!_composite) SetComposite(MakeClearTexture());

  if (_hasMaterial) {
    // The material camera clears nothing by itself, so its new target is wiped here before
    // anything is read from it.
    Clear(*materialCamera);
    bool pickerLoaded = false;
    if (_requiredData.AbsMaterialImagePath) {
      try {
        auto picker = Skitmaster::TexturePNG::Load(*_requiredData.AbsMaterialImagePath);
        engine::render::RenderSystem::Blit(*picker, _materialRenderTexture.get());
        engine::Object::DestroyImmediate(picker.get());
        pickerLoaded = true;
      } catch (const std::exception& e) {
        engine::Log::Error(std::string("the picker picture could not be read: ") + e.what());
      }
    }
    // A start picture of another size is still a live object at this point, so it is baked into
    // the composite before the seed is taken from there. For a picture of the canvas's size
    // nothing is dirty, and the bake reads nothing back.
    if (started && !pickerLoaded) {
      RasterizeSync(*_drawCamera, *_composite);
      SeedPickerFromComposite();
    }
  }
  // Comes last so that the snapshot holds the start picture together with its picker.
  if (started) _undoStack->ForceSnapshot();
}

void DrawingController::LoadStartImage(const std::string& path) {
  std::shared_ptr<Texture2D> image = Skitmaster::TexturePNG::Load(path);
  image->SetFilterMode(engine::render::FilterMode::Point);
  if (image->width() == _width && image->height() == _height) {
    // The composite has to be a texture of the pool: Clear pushes it back there, and OnDone asks
    // the pool to give up its ownership.
    auto composite = _texPool->Pop();
    // Same size, so the bytes are copied as they are, with no render that could change a pixel.
    composite->rawData() = image->GetRawTextureData();
    composite->Apply(false);
    engine::Object::DestroyImmediate(image.get());
    SetComposite(std::move(composite));
    return;
  }
  // Another size: shown covering the canvas, aspect kept, baked by the
  // start snapshot. The object owns the picture.
  SetComposite(MakeClearTexture());
  engine::SceneObject* start = engine::SceneObject::Create("Start Image");
  start->AddComponent<engine::render::MeshFilter>()->SetMesh(MakeQuadMesh(Color(1, 1, 1, 1)));
  auto material = engine::render::Material::Create(CanvasShaders::Transparent);
  material->SetTexture("_MainTex", image);
  start->AddComponent<engine::render::MeshRenderer>()->SetSharedMaterial(material);
  int layer = GrabAnyVisibleLayer(_drawCamera.Get());
  if (layer >= 0) start->SetLayer(layer);
  // The picture's pixel size gives the scale its proportions; the fit that follows then brings it
  // to the size of the view.
  start->transform()->SetLocalScale(Vector3(static_cast<float>(image->width()), static_cast<float>(image->height()), 1));
  FitSceneObjectToCamera(start, *_drawCamera);
  start->AddComponent<TextureDestroyer>()->Texture = image;
  start->transform()->SetPosition(Vector3(0, 0, -0.001f));
  // As a child of _lines it is treated like a stroke: Reset removes it once the snapshot has baked
  // it.
  start->SetParent(_lines.Get(), true);
  // The picture may cover any part of the canvas, and RasterizeSync reads back just what is
  // marked.
  MarkAllDirty();
}

void DrawingController::SeedPickerFromComposite() {
  // Without a saved picker every painted start pixel counts as the solid pen
  // in its own colour, so that a fill on the start picture stops at its paint.
  auto seed = _texPool->Pop();
  const auto& src = _composite->GetRawTextureData();
  auto& dst = seed->rawData();
  for (std::size_t i = 0; i + 3 < src.size(); i += 4) {
    // Any alpha above zero counts as painted. (200, 40, 10, 90) becomes (200, 40, 10, 255 -
    // SOLID_INDEX), while a clear pixel becomes four zeros, whatever colour it carried.
    const bool painted = src[i + 3] > 0;
    dst[i] = painted ? src[i] : 0;
    dst[i + 1] = painted ? src[i + 1] : 0;
    dst[i + 2] = painted ? src[i + 2] : 0;
    dst[i + 3] = painted ? static_cast<std::uint8_t>(255 - SOLID_INDEX) : 0;
  }
  seed->Apply(false);
  engine::render::RenderSystem::Blit(*seed, _materialRenderTexture.get());
  _texPool->Push(std::move(seed));
}

void DrawingController::FitImageToScreen() {
  // _screenW is still 0 on the first call, made by Setup; the first fit of the paper is left to
  // Start.
  if (_screenW != 0) FitPaperToFrame();  // the window was resized: the frame moved with it
  _screenW = engine::Screen::width();
  _screenH = engine::Screen::height();
  if (auto* image = _image.Get(); image && _screenW > 0 && _screenH > 0 && _width > 0) {
    const float screenAspect = static_cast<float>(_screenW) / static_cast<float>(_screenH);
    const float canvasAspect = static_cast<float>(_width) / static_cast<float>(_height);
    // Undoes the stretch of an image spread over a rectangle of the screen's shape. A 1280 x 800
    // screen (1.6) and a 1024 x 768 canvas (1.333) give a y scale of 1.2, so the image shows as
    // 1280 x 960, again 1.333.
    image->transform()->SetLocalScale(Vector3(1.0f, screenAspect / canvasAspect, 1.0f));
  }
}

// Accepts null, which OnDone uses to take the texture off the plane. The former composite is not
// given back to the pool here; Clear does that before it calls.
void DrawingController::SetComposite(std::shared_ptr<Texture2D> texture) {
  _composite = std::move(texture);
  // Every pixel behind the strokes may have changed, so the next frame draws the whole canvas.
  _redraw = {0, 0, _width, _height};
  if (auto* plane = _compositePlane.Get()) {
    if (auto material = plane->sharedMaterial()) material->SetTexture("_MainTex", _composite);
  }
}

std::shared_ptr<Texture2D> DrawingController::MakeClearTexture() {
  auto t = _texPool->Pop();
  // The buffer is shared scratch space and a pooled texture may hold an older picture, so both are
  // overwritten in full.
  std::fill(_tempBuffer.begin(), _tempBuffer.end(), Color32(0, 0, 0, 0));
  t->SetPixels32(_tempBuffer);
  t->SetFilterMode(engine::render::FilterMode::Point);
  t->Apply(false);
  return t;
}

// --- Tools and pens ---------------------------------------------------------------

void DrawingController::SetCurrentTool(Tool tool) {
  // The eraser borrows the pen index and gives it back. From pen 0, choosing ERASER stores 0 and
  // sets ERASER_INDEX; choosing ERASER again changes nothing, so the stored pen is not lost;
  // choosing PAINT restores 0.
  if (_currentTool == Tool::ERASER && tool != Tool::ERASER) _currentPenMaterialIndex = _materialBeforeErase;
  if (tool == Tool::ERASER && _currentTool != Tool::ERASER) {
    _materialBeforeErase = _currentPenMaterialIndex;
    _currentPenMaterialIndex = ERASER_INDEX;
  }
  _currentTool = tool;
}

void DrawingController::SetCurrentPenMaterialIndex(int index) {
  // An index outside the list is logged and the current pen stays.
  if (index < 0 || index >= static_cast<int>(_penMaterials.size())) {
    engine::Log::Warning("attempting to set pen material index to " + std::to_string(index));
    return;
  }
  _currentPenMaterialIndex = index;
}

std::shared_ptr<engine::render::Material> DrawingController::CurrentPenMaterial() const {
  if (_currentPenMaterialIndex < 0 || _currentPenMaterialIndex >= static_cast<int>(_penMaterials.size())) return nullptr;
  return _penMaterials[static_cast<std::size_t>(_currentPenMaterialIndex)].material;
}

PenSettings DrawingController::CurrentPenSettings() const {
  PenSettings s;
  s.LineJoinArgs = {_miter, _round, _bevel, _last, _limit, _angle, _inaccuracy};
  s.Material = CurrentPenMaterial();
  if (_currentTool == Tool::ERASER) {
    s.Width = _eraserLineWidth;
    // Alpha 0 is what an unpainted pixel has.
    s.Color = Color(1, 1, 1, 0);
  } else {
    s.Width = _lineWidth;
    s.Color = _currentColor;
  }
  return s;
}

// The form that goes into the history. It names the material instead of pointing to it, and Stroke
// and Fill look the name up again. Width and colour must be chosen as in CurrentPenSettings, or a
// repeated stroke would differ from the live one.
Pen DrawingController::CurrentDrawSystemPen() const {
  const std::string name = _currentPenMaterialIndex >= 0 && _currentPenMaterialIndex < static_cast<int>(_penMaterials.size())
                               ? _penMaterials[static_cast<std::size_t>(_currentPenMaterialIndex)].name
                               : std::string();
  if (_currentTool == Tool::ERASER) return Pen(_eraserLineWidth, Color(1, 1, 1, 0), name);
  return Pen(_lineWidth, _currentColor, name);
}

float DrawingController::ImageAspectRatio() const {
  if (_width > 0 && _height > 0) return static_cast<float>(_width) / static_cast<float>(_height);
  // Before Setup there is no canvas size, so the screen's shape stands in; the 1 prevents a
  // division by zero.
  return static_cast<float>(engine::Screen::width()) / static_cast<float>(std::max(1, engine::Screen::height()));
}

// Throws on an unknown name instead of returning a marker, so callers can use the result as an
// index at once. If a name occurs twice, the first pen wins.
int DrawingController::PenIndexByName(const std::string& name) const {
  for (std::size_t i = 0; i < _penMaterials.size(); ++i) {
    if (_penMaterials[i].name == name) return static_cast<int>(i);
  }
  throw engine::ArgumentException("no pen named " + name);
}

// --- Strokes ------------------------------------------------------------------------

PointLineDrawer& DrawingController::AddLineDrawer(int depth, int penIndex) {
  auto drawer = std::make_unique<PointLineDrawer>();
  engine::SceneObject* o = drawer->Setup("Line Joins", _drawCamera.Get());
  if (o) {
    o->SetParent(_lines.Get(), true);
    Vector3 p = o->transform()->position();
    // Each step of depth comes 0.01 nearer to the camera, so later strokes cover earlier ones:
    // depth 3 lies at z = -0.03.
    o->transform()->SetPosition(Vector3(p.x, p.y, static_cast<float>(depth) * -0.01f));
    // Tags the stroke with its pen's index, by which the picker can tell who painted what.
    o->AddComponent<MaterialDraw>()->SetMaterial(penIndex);
  }
  // Moving the unique_ptr into the list does not move the drawer, so this reference stays good
  // when the list grows.
  PointLineDrawer& ref = *drawer;
  _lineDrawers.push_back(std::move(drawer));
  return ref;
}

void DrawingController::OnAddPosition(const Vector3& point) {
  if (_done || !IsSetUp()) return;
  // The first point opens the stroke: it starts the clock that OnFinishShape reads and adds the
  // drawer that the following points use.
  if (_positions.empty()) {
    _dragStartTime = engine::Time::realtimeSinceStartup();
    AddLineDrawer(_zorder++, _currentPenMaterialIndex);
  }
  _positions.emplace_back(point.x, point.y);
  ILineDrawer& drawer = *_lineDrawers.back();
  const PenSettings settings = CurrentPenSettings();
  MarkDirty(_positions.back(), settings.Width);
  try {
    // Draws the stroke anew from all its points so far. If that throws, the new point is dropped
    // and the rest drawn again, so the stroke is back as it was before the exception goes on to
    // the caller.
    drawer.Draw(_shape, &_positions, settings);
  } catch (...) {
    _positions.pop_back();
    drawer.Draw(_shape, &_positions, settings);
    throw;
  }
}

void DrawingController::OnFinishShape(FinishShapeCondition condition) {
  if (_done || !IsSetUp()) return;
  if (!_positions.empty()) {
    const double elapsed = engine::Time::realtimeSinceStartup() - _dragStartTime;
    // A drag that quickly turns into another gesture, as when a second finger lands, was not meant
    // as a stroke. It is removed without a history entry; its dirty area stays marked, so the
    // camera draws the spot again without it.
    if (condition == FinishShapeCondition::TRANSITION && elapsed < DISCARD_DRAG_THRESHOLD) {
      _lineDrawers.back()->Clear();
      _lineDrawers.pop_back();
      _positions = {};
      ActivateMaterialCamera();
      return;
    }
    // The pen is read now, at the end of the stroke, and the points are moved into the operation.
    Record(std::make_shared<Drag>(CurrentDrawSystemPen(), std::move(_positions)));
  }
  // A moved-from vector has no guaranteed content, so it is emptied explicitly; OnAddPosition
  // takes an empty list as the sign of a new stroke.
  _positions = {};
  ActivateMaterialCamera();
}

void DrawingController::Record(std::shared_ptr<IOp> op) {
  // Makes room before the snapshot that Add is about to take, rather than after it, to stay within
  // MAX_UNDO_SNAPSHOTS.
  if (_undoStack->WillTakeSnapshotNextExecution()) _undoStack->DumpHistory(MAX_UNDO_SNAPSHOTS - 1);
  _undoStack->Add(std::move(op));
}

void DrawingController::ActivateMaterialCamera() {
  if (_hasMaterial) {
    // Rendering the picker puts this object to sleep, so whatever adds or removes live strokes
    // wakes it here.
    if (Camera* c = _materialCamera.Get()) c->sceneObject()->SetActive(true);
  }
}

// --- Rasterising ----------------------------------------------------------------------

void DrawingController::MarkDirty(const engine::Vector2& world, float width) {
  Camera* camera = _drawCamera.Get();
  if (!camera || _width <= 0 || _height <= 0) return MarkAllDirty();
  const float h = camera->orthographicSize(), a = camera->aspect();
  // From world units to pixels, the reverse of ScreenToWorldPoint. With h = 10, an aspect of 2 and
  // a 1000 x 500 canvas, (10, -5) lands on pixel (750, 125).
  const float px = (world.x / (h * a) + 1.0f) * 0.5f * static_cast<float>(_width);
  const float py = (world.y / h + 1.0f) * 0.5f * static_cast<float>(_height);
  // The pen's reach (its square's diagonal, and the curve's swing between
  // points) in pixels, and a pixel or two for the soft rim.
  const float reach = std::abs(width) * 1.5f * static_cast<float>(_height) / (2.0f * h) + 4.0f;
  // The rectangle is half open, x1 and y1 lying just outside, and clamped to the canvas. On that
  // canvas a width of 0.4 reaches 0.4 * 1.5 * 500 / 20 + 4 = 19 pixels, so x runs from 731 to 770.
  const int x0 = std::clamp(static_cast<int>(std::floor(px - reach)), 0, _width);
  const int y0 = std::clamp(static_cast<int>(std::floor(py - reach)), 0, _height);
  const int x1 = std::clamp(static_cast<int>(std::ceil(px + reach)) + 1, 0, _width);
  const int y1 = std::clamp(static_cast<int>(std::ceil(py + reach)) + 1, 0, _height);
  // The point and its reach lie wholly off the canvas: nothing to draw or read back.
  if (x1 <= x0 || y1 <= y0) return;
  if (_dirty.Empty()) {
    _dirty = {x0, y0, x1, y1};
  } else {
    _dirty = {std::min(_dirty.x0, x0), std::min(_dirty.y0, y0), std::max(_dirty.x1, x1), std::max(_dirty.y1, y1)};
  }
}

void DrawingController::MarkAllDirty() { _dirty = {0, 0, _width, _height}; }

DrawingController::DirtyRect DrawingController::DirtyRect::Union(const DirtyRect& o) const {
  // An empty rectangle has to stay out of the min and max, or the zeros of a cleared one would
  // stretch the result to the canvas's corner.
  if (Empty()) return o;
  if (o.Empty()) return *this;
  return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

void DrawingController::ScissorToChanges() {
  // Outside the live strokes' rectangle and what was replaced since, the
  // target holds the composite as it stands: the camera draws only inside.
  Camera* camera = _drawCamera.Get();
  if (!camera) return;
  const DirtyRect d = _dirty.Union(_redraw);
  // With nothing changed the size is zero, and the camera leaves the target as it stands.
  camera->SetScissorRect(engine::Rect(static_cast<float>(d.x0), static_cast<float>(d.y0),
                                      static_cast<float>(std::max(0, d.x1 - d.x0)),
                                      static_cast<float>(std::max(0, d.y1 - d.y0))));
}

void DrawingController::LateUpdate() {
  if (!IsSetUp()) return;
  ScissorToChanges();
  // _redraw is spent after one frame. _dirty stays until Reset, because the strokes it bounds are
  // still live.
  _redraw = {};
}

void DrawingController::RasterizeSync(Camera& camera, Texture2D& texture) {
  engine::Log::Info("rasterize");
  texture.SetFilterMode(engine::render::FilterMode::Point);
  if (&camera == _drawCamera.Get()) {
    // Only what the live strokes and fills changed is read back; the rest
    // of the composite is what it was. The target holds pre-multiplied
    // colour; the composite keeps it straight.
    if (!_dirty.Empty()) {
      // _dirty is not cleared here; Reset does that when the live objects go.
      const DirtyRect d = _dirty;
      // Strokes may have been added since the last LateUpdate, so the scissor is set again before
      // this extra render.
      ScissorToChanges();
      camera.Render();
      RenderTexture::SetActive(camera.targetTexture().get());
      texture.ReadPixels(engine::Rect(static_cast<float>(d.x0), static_cast<float>(d.y0), static_cast<float>(d.x1 - d.x0),
                                      static_cast<float>(d.y1 - d.y0)),
                         d.x0, d.y0);
      RenderTexture::SetActive(nullptr);
      // Works on the bytes just read, before they are uploaded. A red of 64 at alpha 128 becomes
      // about 128, its full strength; without this, edges would darken with each bake.
      Unpremultiply(texture.rawData(), _width, d.x0, d.y0, d.x1, d.y1);
      texture.ApplyRegion(d.x0, d.y0, d.x1 - d.x0, d.y1 - d.y0);
    }
    engine::Log::Info("captured");
    return;
  }
  // The picker is read whole and keeps its bytes as they are: its alpha is a pen's number, not an
  // opacity, so dividing the colours by it would spoil them.
  camera.Render();
  RenderTexture::SetActive(camera.targetTexture().get());
  texture.ReadPixels(engine::Rect(0, 0, static_cast<float>(_width), static_cast<float>(_height)), 0, 0);
  RenderTexture::SetActive(nullptr);
  texture.Apply(false);
  engine::Log::Info("captured");
}

// Call it only while _hasMaterial holds, since the camera is used without a check.
void DrawingController::RenderMaterialInto(Texture2D& picker) {
  Camera* camera = _materialCamera.Get();
  auto* mc = camera->GetComponent<MaterialCamera>();
  const bool wasActive = camera->sceneObject()->activeSelf();
  if (mc) mc->BeforeRender();
  RasterizeSync(*camera, picker);
  if (mc) mc->AfterRender();  // deactivates the camera's object
  // Gives the object back the state it had before this extra render.
  if (wasActive) camera->sceneObject()->SetActive(true);
}

// Bakes the strokes, copies the colours, renders the picker and only then resets. The picker is
// drawn from the live objects, so an earlier Reset would lose the newest strokes from it.
std::shared_ptr<ISnapShot> DrawingController::TakeSnapShot() {
  RasterizeSync(*_drawCamera, *_composite);
  Pixels colors = _snapshotSpares->Take(static_cast<std::size_t>(_width) * _height);
  _composite->GetPixels32(colors);
  std::shared_ptr<SnapShot> snap;
  if (!_hasMaterial) {
    snap = std::make_shared<SnapShot>(SnapshotCachePath(), _width, _height, std::move(colors), nullptr, _snapshotSpares);
  } else {
    auto picker = std::make_shared<Texture2D>(_width, _height, engine::render::TextureFormat::RGBA32, false, "Picker");
    RenderMaterialInto(*picker);
    snap = std::make_shared<SnapShot>(SnapshotCachePath(), _width, _height, std::move(colors), picker.get(),
                                      _snapshotSpares);
    // Destroyed right after the snapshot is made, so the SnapShot constructor must be finished
    // with the plain pointer when it returns.
    engine::Object::DestroyImmediate(picker.get());
  }
  Reset();
  return snap;
}

void DrawingController::RasterizeAll(const std::function<void(Texture2D&, TrashTexture*)>& callback) {
  RasterizeSync(*_drawCamera, *_composite);
  if (!_hasMaterial) {
    // Reset comes before the callback, here and below, because the callback may add live objects:
    // the fill that OnFloodFill adds there would otherwise be removed again.
    Reset();
    callback(*_composite, nullptr);
    return;
  }
  // The picker is drawn before the strokes are cleared away.
  auto picker = std::make_shared<Texture2D>(_width, _height, engine::render::TextureFormat::RGBA32, false, "Picker");
  RenderMaterialInto(*picker);
  Reset();
  // `trash` takes over the picker and the local reference is dropped. It lives until this function
  // returns, so a callback must not keep the pointer it is given.
  TrashTexture trash(picker);
  picker.reset();
  callback(*_composite, &trash);
}

void DrawingController::Reset() {
  // Joined before _dirty is emptied: where the strokes were, the target must be drawn again from
  // the composite.
  _redraw = _redraw.Union(_dirty);  // the live strokes go
  _dirty = {};
  _positions = {};
  for (auto& d : _lineDrawers) d->Clear();
  _lineDrawers.clear();
  _shape = 1;
  // With the strokes gone, stacking starts again at the composite's side.
  _zorder = 0;
  if (auto* lines = _lines.Get()) {
    // Hidden at once (a camera rendered later in this frame has drawn them
    // already), destroyed at the end of the frame.
    for (const auto& child : lines->children()) {
      child->SetActive(false);
      engine::Object::Destroy(child.get());
    }
  }
}

// --- History target --------------------------------------------------------------------

void DrawingController::Clear() {
  Reset();
  // Pushed back first, so that the pool can hand this very texture out again for the blank one.
  if (_composite) _texPool->Push(std::move(_composite));
  SetComposite(MakeClearTexture());
  if (_hasMaterial) Clear(*_materialCamera);
}

// Checks the kind and the size and gathers the pixels without touching the canvas, so an exception
// leaves the drawing as it was. Apply does the actual change.
std::shared_ptr<void> DrawingController::LoadSnapShot(const ISnapShot& snapshot) {
  const auto* snap = dynamic_cast<const SnapShot*>(&snapshot);
  if (!snap) throw engine::ArgumentException("not a canvas snapshot");
  if (snap->width() != _width || snap->height() != _height) throw engine::ArgumentException("a snapshot of another size");
  auto loaded = std::make_shared<LoadedSnapShot>();
  loaded->color = snap->ColorPixels();
  loaded->picker = snap->PickerPixels();
  return loaded;
}

void DrawingController::Apply(const std::shared_ptr<void>& data) {
  const auto& loaded = *static_cast<const LoadedSnapShot*>(data.get());
  // Overwrites the composite in place; the texture on the plane stays the same object, so no
  // SetComposite is needed, just a full redraw.
  _composite->SetPixels32(*loaded.color);
  _composite->Apply(false);
  _redraw = {0, 0, _width, _height};
  Reset();
  if (loaded.picker && _hasMaterial) {
    auto t = _texPool->Pop();
    t->SetPixels32(*loaded.picker);
    t->Apply(false);
    // The picker lives in a render target, so its pixels go through a borrowed pooled texture and
    // a blit.
    engine::render::RenderSystem::Blit(*t, _materialRenderTexture.get());
    _texPool->Push(std::move(t));
  }
}

// Draws a finished stroke in one go and records nothing, so calling it does not lengthen the
// history. Colour, width and material come from `pen`; the line join settings are the controller's
// current ones.
void DrawingController::Stroke(const Pen& pen, const std::vector<engine::Vector2>& positions) {
  if (!IsSetUp()) throw engine::InvalidOperationException("DrawingController: Stroke before Setup");
  PenSettings settings = CurrentPenSettings();
  settings.Color = pen.Color;
  settings.Width = pen.PenWidth;
  // Throws on an unknown pen before any object has been made.
  const int index = PenIndexByName(pen.Material);
  settings.Material = _penMaterials[static_cast<std::size_t>(index)].material;
  PointLineDrawer& drawer = AddLineDrawer(_zorder++, index);
  for (const auto& p : positions) MarkDirty(p, settings.Width);
  drawer.Draw(_shape, &positions, settings);
  ActivateMaterialCamera();
}

void DrawingController::Fill(const Pen& pen, const Mask& mask, const std::function<void()>& onDone) {
  if (!IsSetUp()) throw engine::InvalidOperationException("DrawingController: Fill before Setup");
  auto maskTexture = std::make_shared<Texture2D>(_width, _height, engine::render::TextureFormat::Alpha8, false, "FillMask");
  // One byte per pixel, so the mask must hold width * height bytes in the canvas's own layout.
  maskTexture->LoadRawTextureData(mask);
  maskTexture->SetFilterMode(engine::render::FilterMode::Point);
  maskTexture->Apply(false);
  const int index = PenIndexByName(pen.Material);
  engine::SceneObject* fill = engine::SceneObject::Create("fill");
  fill->AddComponent<engine::render::MeshFilter>()->SetMesh(MakeQuadMesh(pen.Color));
  // A copy, because the mask becomes its texture; set on the pen's own material, it would show in
  // everything else drawn with that pen.
  auto material = std::make_shared<engine::render::Material>(*_penMaterials[static_cast<std::size_t>(index)].material);
  material->SetTexture("_MainTex", maskTexture);
  fill->AddComponent<engine::render::MeshRenderer>()->SetSharedMaterial(material);
  int layer = GrabAnyVisibleLayer(_drawCamera.Get());
  if (layer >= 0) fill->SetLayer(layer);
  ScaleSceneObjectToCamera(fill, *_drawCamera);
  fill->SetParent(_lines.Get(), true);
  auto* tag = fill->AddComponent<MaterialDraw>();
  tag->SetMaterial(index);
  tag->SetIsFill(true);
  ActivateMaterialCamera();
  // Takes the next place in the same stack as the strokes, so it covers what was drawn before and
  // is covered by what follows.
  fill->transform()->SetPosition(Vector3(0, 0, -0.01f * static_cast<float>(_zorder)));
  ++_zorder;
  fill->AddComponent<TextureDestroyer>()->Texture = maskTexture;
  // The extent of the mask is not worked out, so the whole canvas counts as changed.
  MarkAllDirty();
  if (onDone) onDone();
}

void DrawingController::Undo() {
  if (_done || !IsSetUp()) return;
  _undoStack->Undo([this] { ActivateMaterialCamera(); });
  // The replaced textures and stroke meshes are let go at the next frame.
  engine::SceneManager::UnloadUnusedAssets();
}

bool DrawingController::DrawingExists() const { return _undoStack && _undoStack->OpCount() > 0; }

void DrawingController::DebugUndoStack() const {
  if (_undoStack) engine::Log::Info(_undoStack->ToString());
}

// --- Input ----------------------------------------------------------------------------

void DrawingController::Update() {
  if (_done || !IsSetUp()) return;
  // The window's size is compared on each update; no event reports a change.
  if (engine::Screen::width() != _screenW || engine::Screen::height() != _screenH) FitImageToScreen();
  engine::SceneObject* image = _image ? _image->sceneObject() : nullptr;
  auto overImageOnly = [image](int fingerId) { return IsPointerOnlyOnSceneObject(fingerId, image); };
  std::vector<Skitmaster::MyTouch> downs = Touches::CalcTouchDowns(overImageOnly).ToList();
  // Lifted fingers are not filtered by place as the landing ones are: a stroke begun on the image
  // must end even when the finger leaves it over a button.
  std::vector<Skitmaster::MyTouch> ups = Touches::CalcTouchUps().ToList();
  // The mouse is asked only when there is no touch at all, so that one press is not counted twice.
  if (downs.empty() && ups.empty() && Touches::CalcActiveTouches().ToList().empty()) {
    Touches::AddMouseTouchUpDowns(downs, ups, [&] { return overImageOnly(Touches::MOUSE_FINGER_ID); });
  }
  DrawingTouchActionManager::Update(_currentTool, _touchActions, this, ups, downs);
  const float wheel = engine::Input::mouseScrollDelta().y;
  if (wheel != 0.0f) {
    if (auto* paper = _imageAndPaper.Get()) {
      Vector3 s = paper->localScale();
      // The wheel adds to the scale and stays between 1 and 2, the same range as the pinch: 1.8
      // and a step of 1 give 2.
      const float z = std::clamp(s.x + wheel, 1.0f, 2.0f);
      paper->SetLocalScale(Vector3(z, z, s.z));
    }
  }
}

bool DrawingController::IsPointerOnlyOnSceneObject(int fingerId, const engine::SceneObject* object) {
  auto* events = engine::ui::EventSystem::current();
  if (!events) return false;
  const Vector3 p = Touches::GetInputPosition(fingerId);
  std::vector<engine::ui::RaycastResult> hits;
  engine::ui::EventSystem::RaycastAllCanvases(engine::Vector2(p.x, p.y), hits);
  // A button lying over the image makes a second hit, so the touch goes to the button alone and
  // does not draw.
  const bool result = hits.size() == 1 && hits[0].gameObject == object;
  engine::Log::Info(std::string("result:") + (result ? "True" : "False"));
  return result;
}

void DrawingController::DisableEventSystemForFrame() {
  auto* events = engine::ui::EventSystem::current();
  if (!events) return;
  events->SetEnabled(false);
  // The reference is tested when the frame has passed, since the event system may be gone by then.
  engine::Ref<engine::ui::EventSystem> ref(events);
  Skitmaster::ComponentExtensions::PerformAfterFrames(this, 1, [ref] {
    if (ref) ref->SetEnabled(true);
  });
}

std::optional<Vector2<int>> DrawingController::ScreenToTexturePosition(const engine::Vector2& screen) const {
  auto* image = _image.Get();
  if (!image) return std::nullopt;
  const auto corners = image->rectTransform()->GetWorldCorners();
  // Two opposite corners, sorted so that a flipped rectangle still gives a lower and an upper
  // bound.
  const engine::Vector2 lo(std::min(corners[0].x, corners[2].x), std::min(corners[0].y, corners[2].y));
  const engine::Vector2 hi(std::max(corners[0].x, corners[2].x), std::max(corners[0].y, corners[2].y));
  if (hi.x <= lo.x || hi.y <= lo.y) return std::nullopt;
  const float nx = (screen.x - lo.x) / (hi.x - lo.x), ny = (screen.y - lo.y) / (hi.y - lo.y);
  const int x = static_cast<int>(std::floor(nx * static_cast<float>(_width)));
  const int y = static_cast<int>(std::floor(ny * static_cast<float>(_height)));
  // The far edge is outside. For an image from x = 100 to 900 and a canvas 400 wide, 300 gives
  // pixel 100, while 900 gives 400 and so no position.
  if (x < 0 || y < 0 || x >= _width || y >= _height) return std::nullopt;
  return Vector2<int>(x, y);
}

Vector3 DrawingController::ScreenToWorldPoint(const engine::Vector2& screenPosition) {
  // Through the image's rectangle on the screen (which carries the paper's
  // pan and zoom) into the drawing camera's view.
  auto* image = _image.Get();
  Camera* camera = _drawCamera.Get();
  if (!image || !camera) return Vector3(0.0f);
  const auto corners = image->rectTransform()->GetWorldCorners();
  const engine::Vector2 lo(std::min(corners[0].x, corners[2].x), std::min(corners[0].y, corners[2].y));
  const engine::Vector2 hi(std::max(corners[0].x, corners[2].x), std::max(corners[0].y, corners[2].y));
  if (hi.x <= lo.x || hi.y <= lo.y) return Vector3(0.0f);
  const float nx = (screenPosition.x - lo.x) / (hi.x - lo.x), ny = (screenPosition.y - lo.y) / (hi.y - lo.y);
  const float h = camera->orthographicSize(), a = camera->aspect();
  // Not clamped, so a finger past the image's edge gives a point outside the view and the stroke
  // runs on over the border. With h = 10 and an aspect of 2, three quarters of the way across
  // gives x = 0.5 * 20 = 10.
  return Vector3((nx * 2.0f - 1.0f) * h * a, (ny * 2.0f - 1.0f) * h, 0.0f);
}

void DrawingController::OnStartNavigate() {
  if (auto* paper = _imageAndPaper.Get()) {
    _navPos = paper->position();
    _scale = paper->localScale().x;
  }
  // Points gathered so far must not become part of the next stroke.
  _positions = {};
}

void DrawingController::OnNavigateCanvas(const engine::Vector2& pan, float factor) {
  auto* paper = _imageAndPaper.Get();
  if (!paper) return;
  // The factor multiplies the scale kept from the previous call, so it is the change since then:
  // 1.6 times 1.5 is held at 2.
  _scale = std::clamp(_scale * factor, 1.0f, 2.0f);
  const Vector3 s = paper->localScale();
  paper->SetLocalScale(Vector3(_scale, _scale, s.z));
  // Screen-space UI: a screen pixel is a world unit.
  paper->SetPosition(_navPos + Vector3(pan.x, pan.y, 0.0f));
  if (auto* parent = paper->parentRect()) {
    const auto pc = paper->GetWorldCorners(), fc = parent->GetWorldCorners();
    // Measured after scaling and moving. A positive dMin or a negative dMax is a gap between the
    // paper's edge and the frame's, and the paper is pushed back by just that much: a dMin.x of 30
    // moves it 30 to the left.
    const Vector3 dMin = pc[0] - fc[0], dMax = pc[2] - fc[2];
    Vector3 p = paper->position();
    if (dMin.x > 0) p.x -= dMin.x;
    if (dMax.x < 0) p.x -= dMax.x;
    if (dMax.y < 0) p.y -= dMax.y;
    if (dMin.y > 0) p.y -= dMin.y;
    paper->SetPosition(p);
  }
  // The next pan starts from the corrected position, so pushing against an edge does not add up.
  _navPos = paper->position();
}

void DrawingController::OnFloodFill(const Vector3& screenPoint) {
  if (_done || !IsSetUp()) return;
  const std::optional<Vector2<int>> position = ScreenToTexturePosition(engine::Vector2(screenPoint.x, screenPoint.y));
  DisableEventSystemForFrame();
  // The live strokes are baked first, so that the fill sees them as paint. A tap outside the image
  // changes no pixel, but the bake and the return to the paint tool still happen.
  RasterizeAll([&](Texture2D& texture, TrashTexture* picker) {
    if (!position) {
      if (picker) picker->Trash();
      return;
    }
    Mask mask = picker && picker->Texture() ? FillTool::CalcFill(texture, *picker->Texture(), *position)
                                            : FillTool::CalcFill(texture, *position);
    if (picker) picker->Trash();
    const Pen pen = CurrentDrawSystemPen();
    // Fill shows the result at once; the history entry follows in a task at the end of the frame,
    // which takes the mask over once Fill is finished with it.
    Fill(pen, mask, {});
    StartTask(AddFillToUndoStack(pen, std::move(mask)));
  });
  SetCurrentTool(Tool::PAINT);
}

// Pen and mask come by value because the coroutine goes on after the caller's variables are gone.
engine::FrameTask DrawingController::AddFillToUndoStack(Pen pen, Mask mask) {
  co_await engine::EndOfFrame();
  auto op = std::make_shared<DrawSystem::Fill>(std::move(pen), std::move(mask));
  // Recording may take a snapshot, which bakes and resets the live objects; by now RasterizeAll
  // has long returned.
  Record(std::move(op));
}

void DrawingController::OnPickColor(const Vector3& point) {
  if (!IsSetUp()) return;
  const Vector2<int> position = FillTool::CalcTexturePosition(_width, _height, point, _drawCamera.Get());
  const bool inside = position.x >= 0 && position.y >= 0 && position.x < _width && position.y < _height;
  if (!inside || !_hasMaterial) {
    // Without a picker no pixel names a pen: nothing changes but the tool.
    SetCurrentTool(Tool::PAINT);
    return;
  }
  Texture2D pixel(1, 1);
  RenderTexture::SetActive(_materialRenderTexture.get());
  pixel.ReadPixels(engine::Rect(static_cast<float>(position.x), static_cast<float>(position.y), 1, 1), 0, 0);
  RenderTexture::SetActive(nullptr);
  const Color32 c = pixel.GetPixel32(0, 0);
  // Turns the alpha back into the pen's index: 255 gives 0 and 254 gives 1. An unpainted pixel
  // with alpha 0 gives 255 and is refused below unless the list is that long. Rounding matters,
  // since the division can end just under a whole number.
  const int index = static_cast<int>(std::lround((1.0f - static_cast<float>(c.a) / 255.0f) * 255.0f));
  // Must come before the index is set: on leaving the eraser, SetCurrentTool puts the earlier pen
  // back and would overwrite the picked one.
  SetCurrentTool(Tool::PAINT);
  if (index >= static_cast<int>(_penMaterials.size()) || index == ERASER_INDEX) {
    engine::Log::Warning("attempting to set pen material index to " + std::to_string(index));
    return;
  }
  _currentColor = Color(static_cast<float>(c.r) / 255.0f, static_cast<float>(c.g) / 255.0f,
                        static_cast<float>(c.b) / 255.0f, 1.0f);
  _currentPenMaterialIndex = index;
}

// --- Finishing -------------------------------------------------------------------------

void DrawingController::OnDone() {
  if (_done || !IsSetUp()) return;
  // Set first, so the canvas takes no more input and a second call does nothing.
  _done = true;
  _touchActions.clear();
  DisableEventSystemForFrame();
  RasterizeAll([&](Texture2D&, TrashTexture* picker) {
    std::shared_ptr<Texture2D> texture = std::move(_composite);
    // Takes the texture off the plane, since it is about to belong to the caller.
    SetComposite(nullptr);
    // Has to precede Dispose, which would otherwise take the finished picture along with the
    // pool's other textures.
    _texPool->RemoveOwnership(texture.get());
    _texPool->Dispose();
    WhiteOutAlpha(*texture);
    // The picture is handed over for good. The picker is null without a material camera and lasts
    // only for this call.
    _requiredData.customization->OnDone(std::move(texture), picker);
  });
}

// --- Pixels ------------------------------------------------------------------------------

void DrawingController::AlphaBlend(const std::vector<Color32>& src, std::vector<Color32>& dst) {
  Skitmaster::AlphaBlend(src, dst);
}

// Works on copies of the pixels and writes them back to `dst`; calling Apply is left to the
// caller.
void DrawingController::AlphaBlend(const Texture2D& src, Texture2D& dst) {
  std::vector<Color32> d = dst.GetPixels32();
  AlphaBlend(src.GetPixels32(), d);
  dst.SetPixels32(d);
}

void DrawingController::WhiteOutAlpha(Texture2D& texture) {
  auto& bytes = texture.rawData();
  for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
    // Only fully clear pixels change, and they stay clear: (0, 0, 0, 0) becomes (255, 255, 255,
    // 0). Where the picture is later smoothed or its alpha dropped, they give white instead of
    // black.
    if (bytes[i + 3] == 0) bytes[i] = bytes[i + 1] = bytes[i + 2] = 255;
  }
  texture.Apply(false);
}

void DrawingController::ScaleSceneObjectToCamera(engine::SceneObject* object, const Camera& camera) {
  const float h = camera.orthographicSize(), a = camera.aspect();
  // The scale is half the view's size, right for a mesh that reaches from -1 to 1.
  object->transform()->SetLocalScale(Vector3(h * a, h, h));
}

void DrawingController::FitSceneObjectToCamera(engine::SceneObject* object, const Camera& camera) {
  const float h = camera.orthographicSize(), a = camera.aspect();
  const Vector3 s = object->transform()->localScale();
  // The larger factor wins, so the object covers the view and may stick out on one axis. A 400 x
  // 300 picture in a view with h = 10 and an aspect of 2 gets max(0.05, 0.033) = 0.05 and becomes
  // 20 x 15, filling the width and overlapping in height.
  const float f = std::max(h * a / s.x, h / s.y);
  object->transform()->SetLocalScale(Vector3(s.x * f, s.y * f, s.z));
}

void DrawingController::Clear(Camera& camera) {
  RenderTexture::SetActive(camera.targetTexture().get());
  engine::render::RenderSystem::ClearActive(true, true, Color(0, 0, 0, 0));
  // No target is left active, so later drawing does not land in this texture.
  RenderTexture::SetActive(nullptr);
}

}  // namespace DrawSystem
