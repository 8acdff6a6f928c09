#pragma once
// The canvas's pen strokes: the settings a stroke is drawn with, the line
// drawers that turn pen positions into a stroke mesh, the tag that carries a
// stroke's pen material, and the canvas's materials and shaders (pens,
// eraser, composite plane, start image, and the picker's material override).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "strokes/line.h"
#include "strokes/points.h"

namespace engine {
class SceneObject;
namespace render {
class Camera;
class Material;
class Mesh;
class Texture2D;
}  // namespace render
}  // namespace engine

namespace DrawSystem {

struct PenSettings {
  Brushworks::BrushworksExtensions::LineJoinArgs LineJoinArgs;
  float Width = 1.0f;
  std::shared_ptr<engine::render::Material> Material;
  engine::Color Color{0, 0, 0, 1};
};

class ILineDrawer {
 public:
  virtual ~ILineDrawer() = default;
  virtual engine::SceneObject* Setup(const std::string& objectName, const engine::render::Camera* camera) = 0;
  virtual void Draw(int shape, const std::vector<engine::Vector2>* positions, const PenSettings& penSettings) = 0;
  virtual void Clear() = 0;
};

// One point-quad stroke mesh per stroke.
class PointLineDrawer : public ILineDrawer {
 public:
  static std::unique_ptr<Brushworks::Points> MakePoints(const std::string& objectName,
                                                         const engine::render::Camera* drawingCamera);
  // Samples per position for a width: floor(clamp(2.45 - 1.5 w, 0.95, 2.45) x 20), in single precision.
  static int SegmentFactor(float width);

  engine::SceneObject* Setup(const std::string& objectName, const engine::render::Camera* camera) override;
  // Draws the whole stroke again: nothing for no positions, a dot at the
  // first position for one or two. Throws what the stroke engine throws for
  // a mesh over its vertex limit.
  void Draw(int shape, const std::vector<engine::Vector2>* positions, const PenSettings& penSettings) override;
  void Clear() override;
  Brushworks::Points* line() const { return _line.get(); }

 private:
  std::unique_ptr<Brushworks::Points> _line;
};

// A ribbon line with a pen tip at each end (the canvas draws with point
// strokes; this drawer is kept for a ribbon look).
class ConnectedLineDrawer : public ILineDrawer {
 public:
  ConnectedLineDrawer(engine::SceneObject* penTips, std::shared_ptr<engine::render::Material> penTipMaterial);
  static std::unique_ptr<Brushworks::Line> MakePoints(const std::string& objectName,
                                                       const engine::render::Camera* drawingCamera);
  engine::SceneObject* Setup(const std::string& objectName, const engine::render::Camera* camera) override;
  void Draw(int shape, const std::vector<engine::Vector2>* positions, const PenSettings& penSettings) override;
  void Clear() override;
  engine::SceneObject* MakePenTip(const engine::Vector2& position, const PenSettings& penSettings);
  std::size_t tipCount() const { return _starts.size() + _ends.size(); }

 private:
  std::unique_ptr<Brushworks::Line> _line;
  engine::SceneObject* _penTips;
  std::shared_ptr<engine::render::Material> _penTipMaterial;
  std::vector<engine::SceneObject*> _starts;
  std::vector<engine::SceneObject*> _ends;
};

// The first named layer the camera renders, or -1.
int GrabAnyVisibleLayer(const engine::render::Camera* camera);

// On each stroke and fill object: its pen material index.
class MaterialDraw : public engine::Component {
 public:
  int Material() const { return _material; }
  void SetMaterial(int m) { _material = m; }
  bool IsFill() const { return _isFill; }
  void SetIsFill(bool f) { _isFill = f; }

 private:
  int _material = 0;
  bool _isFill = false;
};

// The canvas's shaders, registered on first use.
namespace CanvasShaders {
// Vertex colour times the main texture, blended over the canvas.
constexpr const char* Pen = "DrawSystem/Pen";
// Clears the canvas to transparent wherever its main texture covers half or more.
constexpr const char* Eraser = "DrawSystem/Eraser";
// The composite texture copied, alpha included, its colour multiplied by
// its alpha: the canvas's target holds pre-multiplied colour (strokes
// blend over it as straight colour, which gives exactly that).
constexpr const char* Composite = "DrawSystem/Composite";
// A start picture over the canvas.
constexpr const char* Transparent = "DrawSystem/Transparent";
// The picker: the vertex colour with "_AlphaOverride" as alpha, where the
// main texture covers half or more.
constexpr const char* MaterialOverride = "DrawSystem/MaterialOverride";
// The canvas's target on the screen (a UI material for pre-multiplied colour).
constexpr const char* Image = "DrawSystem/Image";
void Register();
}  // namespace CanvasShaders

// Turns the pre-multiplied RGBA bytes of the pixels [x0, x1) x [y0, y1) of
// a picture `width` pixels wide back into straight colour, in place.
void Unpremultiply(std::vector<std::uint8_t>& rgba, int width, int x0, int y0, int x1, int y1);

// The canvas's unit meshes: the composite plane (white vertex colours) and
// the quad of fills and start pictures in one colour; both span -1..1.
std::shared_ptr<engine::render::Mesh> CreatePlaneMesh();
std::shared_ptr<engine::render::Mesh> MakeQuadMesh(const engine::Color& color);

// A soft round dot, the tip of every point stroke (made once).
std::shared_ptr<engine::render::Texture2D> BrushTip();
// A material of `shader` with the brush tip as main texture.
std::shared_ptr<engine::render::Material> MakeCanvasMaterial(const char* shader, const std::string& name);

}  // namespace DrawSystem
