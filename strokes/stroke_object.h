#pragma once
// What every stroke object shares: its mode and the drawables of that mode,
// its shapes with their per-shape and per-position widths, colours and
// offsets, the up-to-date flags (names ending in Right) that make a draw
// rebuild only what a change marked, the refusal messages, the material,
// and the three drawing paths (a scene object's mesh, an off-screen preview
// texture, a UI canvas's vertex list).
//
// Refused calls never throw: they log one line through Log::Error and leave
// the object as it was. Accessors then return null (0 for counts).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/canvas_renderer.h"
#include "strokes/brushworks.h"

namespace engine {
class SceneObject;
}
namespace engine::render {
class Light;
class Material;
class Mesh;
class MeshFilter;
class MeshRenderer;
class Texture;
}  // namespace engine::render

namespace Brushworks {

class EditorPreview;

// A name that may be missing, as the factories and Recreate take it.
using OptionalName = std::optional<std::string>;

class StrokeObject {
 public:
  using Vector2 = engine::Vector2;
  using Vector3 = engine::Vector3;
  using Color = engine::Color;
  using UIVertex = engine::ui::CanvasVertex;

  StrokeObject(const StrokeObject&) = delete;
  StrokeObject& operator=(const StrokeObject&) = delete;
  // Destroys the object's scene objects with their components.
  virtual ~StrokeObject();

  Mode mode() const { return mode_; }

  // Renames the object and returns it to the freshly made state: no shapes,
  // default materials, everything to rebuild.
  void Recreate(const OptionalName& name);

  // --- Accessors -----------------------------------------------------------
  int Get_Positions(int shape);
  // Primitives of the shape: positions (Points), segments (Line, Lines).
  virtual int Get_Segments(int shape) = 0;
  int Get_Shapes() const { return static_cast<int>(real.size()); }
  const std::vector<Vector3>* Get_Visual(int shape);
  const std::vector<std::vector<Vector3>>& Get_Visual() const { return visual; }
  const std::vector<Vector3>* Get_Real(int shape);
  const std::vector<std::vector<Vector3>>& Get_Real() const { return real; }
  const std::string& Get_Name() const { return name; }
  engine::SceneObject* Get_SceneObject_Game_Canvas();
  engine::render::MeshFilter* Get_MeshFilter_Game();
  std::shared_ptr<engine::render::Mesh> Get_Mesh_Game_Editor();
  engine::render::Light* Get_Light_Editor(int number);
  engine::SceneObject* Get_SceneObject_Canvas_Canvas();
  engine::ui::CanvasRenderer* Get_CanvasRenderer_Canvas();
  const std::vector<UIVertex>* Get_UIVertices_Canvas();
  // Editor: the last off-screen picture (null before the first).
  const std::shared_ptr<engine::render::Texture>& Get_Texture_Editor() const;
  const engine::Bounds& Get_Bounds() const { return bounds; }

  // --- Settings ------------------------------------------------------------
  // Normals (and tangents, which need normals) computed on rebuild.
  void Change_Calculations(bool normals, bool tangents);
  void Change_AmbientLight_Editor(const Color& ambientLight);
  void Apply_Material(std::shared_ptr<engine::render::Material> material);

  void Change_Width(int shape, float width);
  void Change_Width_Positions(int shape, int position, float width);
  void Change_Color(int shape, const Color& color);
  void Change_Color_Positions(int shape, int position, const Color& color);
  void Change_Offset(int shape, const Vector3& offset);
  void Change_Offset(int shape, const Vector2& offset) { Change_Offset(shape, ToVector3(offset)); }
  void Change_Offset_Positions(int shape, int position, const Vector3& offset);
  void Change_Offset_Positions(int shape, int position, const Vector2& offset) {
    Change_Offset_Positions(shape, position, ToVector3(offset));
  }

  // --- Shapes --------------------------------------------------------------
  // Drops every shape (their per-shape settings stay for the indices).
  void Positions_Clear();
  void Positions_Clear(int shape);

  // --- Drawing -------------------------------------------------------------
  // Game: rebuilds what changed and hands the meshes to the mesh filters.
  void Draw_Game();
  void Draw_Game(const Vector3& position);
  void Draw_Game(const Vector2& position) { Draw_Game(ToVector3(position)); }
  // Canvas: rebuilds what changed and hands the vertex lists to the canvas
  // renderers.
  void Draw_Canvas();
  void Draw_Canvas(const Vector3& position);
  void Draw_Canvas(const Vector2& position) { Draw_Canvas(ToVector3(position)); }
  // Editor: rebuilds what changed, renders the preview texture when it is
  // out of date or `time` seconds old (+infinity: only after a rebuild), and
  // draws it into the bound target at the bounds' place, scaled down by
  // `scale` and moved by `offset`.
  void Draw_Editor(float time, const Vector2& scale, const Vector2& offset);
  void Draw_Editor(const Vector3& position, float time, const Vector2& scale, const Vector2& offset);
  void Draw_Editor();
  void Draw_Editor(float time);
  void Draw_Editor(const Vector2& scale, const Vector2& offset);
  void Draw_Editor(const Vector2& position);
  void Draw_Editor(const Vector3& position);
  void Draw_Editor(const Vector2& position, float time);
  void Draw_Editor(const Vector3& position, float time);
  void Draw_Editor(const Vector2& position, const Vector2& scale, const Vector2& offset);
  void Draw_Editor(const Vector3& position, const Vector2& scale, const Vector2& offset);

  // --- Helpers -------------------------------------------------------------
  static Vector3 ToVector3(const Vector2& v) { return Vector3(v.x, v.y, 0.0f); }
  // Null for a null array.
  static std::optional<std::vector<Vector3>> ToVector3(const std::vector<Vector2>* points);
  // One normal per vertex: the sum of its triangles' unnormalised faces.
  static std::vector<Vector3> Math_Normals(const std::vector<Vector3>& vertices,
                                           const std::vector<std::uint32_t>& triangles);
  // One tangent per vertex from the texture coordinates' directions; a
  // triangle whose texture edges are parallel adds nothing.
  static std::vector<engine::Vector4> Math_Tangents(const std::vector<Vector3>& vertices,
                                                    const std::vector<std::uint32_t>& triangles,
                                                    const std::vector<Vector2>& uv, const std::vector<Vector3>& normals);

 protected:
  // `classWord` names the class in messages ("Points", "Line", "Lines");
  // `caps` gives the object a second drawable for its caps.
  StrokeObject(const char* classWord, Mode mode, std::string name, const std::string& canvas, bool caps);

  // Factories' shared part: refuses a null name (and a null canvas name in
  // Canvas mode) with the factory's message and reports whether to build.
  static bool CheckFactory(const char* classWord, Mode mode, const OptionalName& name, const OptionalName* canvas,
                           const char* operation);
  static std::string Header(const char* classWord, Mode mode);
  // A factory: the object, or the refusal and `out` as it was.
  template <typename T>
  static void Make(std::unique_ptr<T>& out, const char* classWord, Mode mode, const OptionalName& name,
                   const OptionalName* canvas, const char* operation) {
    if (!CheckFactory(classWord, mode, name, canvas, operation)) return;
    out.reset(new T(mode, *name, canvas ? **canvas : std::string()));
  }

  // Logs `operation: must be "condition"` for this object.
  void Refuse(const char* operation, const char* condition) const;
  // The mode check of the accessors and drawing operations.
  bool Require(bool ok, const char* operation, const char* condition) const {
    if (!ok) Refuse(operation, condition);
    return ok;
  }

  // What the classes differ in.
  virtual void Initialize() = 0;
  // Brings the buffers up to date; true when it rebuilt anything. With a
  // viewer position the quads face it.
  virtual bool Draw_Structure(const char* method, const Vector3* position) = 0;
  virtual void Initialize_Mesh() = 0;
  virtual void Initialize_UIVertices() = 0;
  // The flag groups that a change clears.
  virtual void Initialize_Positions();
  virtual void Initialize_Width();
  virtual void Initialize_Color();
  virtual void Initialize_Offset();
  // Marks the vertices out of date unless `p` is the stored viewer position.
  void Initialize_Position(const Vector3& p);
  virtual void Initialize_PositionChanged();

  // The skeleton's part of Initialize: empties the shapes, the per-shape
  // values and the main buffers, loads the default material, resets the
  // Editor preview and sets the flags of a fresh object.
  void InitializeSkeleton();
  // Stores the viewer position after a positioned build.
  void StorePosition(const Vector3& p);
  // Fills `target` from the given streams: vertices, triangles, texture
  // coordinates, colours, then normals and tangents as asked, bounds.
  void FillMesh(engine::render::Mesh& target, const std::vector<Vector3>& vertices,
                const std::vector<std::uint32_t>& triangles, const std::vector<Vector2>& uv,
                const std::vector<Color>& colors) const;
  // The same with the colours already in 8 bits.
  void FillMesh(engine::render::Mesh& target, const std::vector<Vector3>& vertices,
                const std::vector<std::uint32_t>& triangles, const std::vector<Vector2>& uv,
                const std::vector<engine::Color32>& colors) const;
  // The canvas form of a vertex list: one canvas vertex per vertex
  // (colours truncated to 8 bits), then four per extra triangle, its first
  // corner twice.
  void FillUIVertices(std::vector<UIVertex>& out, const std::vector<Vector3>& vertices,
                      const std::vector<std::uint32_t>& quadTriangles, const std::vector<std::uint32_t>& extraTriangles,
                      const std::vector<Vector2>& uv, const std::vector<Color>& colors, std::size_t quadVertices) const;
  void SetMainFlags();

  // Per-shape growth, and the per-position lookups with their fallback.
  template <typename T>
  static void Grow(std::vector<T>& values, std::size_t size, const T& fill) {
    if (values.size() < size) values.resize(size, fill);
  }
  template <typename T>
  static T Lookup(const std::vector<std::vector<T>>& perPosition, const std::vector<T>& perShape, std::size_t shape,
                  std::size_t i) {
    if (shape < perPosition.size() && i < perPosition[shape].size()) return perPosition[shape][i];
    return perShape[shape];
  }
  // The per-position setters' rule: grow the lists to the shape, fill the
  // shape's overrides below `position` with its per-shape value, store.
  template <typename T>
  static void SetPerPosition(std::vector<std::vector<T>>& perPosition, std::vector<T>& perShape, int shape,
                             int position, const T& value, const T& fill) {
    const auto s = static_cast<std::size_t>(shape);
    Grow(perPosition, s + 1, std::vector<T>());
    Grow(perShape, s + 1, fill);
    auto& list = perPosition[s];
    if (list.size() < static_cast<std::size_t>(position) + 1) list.resize(static_cast<std::size_t>(position) + 1, perShape[s]);
    list[static_cast<std::size_t>(position)] = value;
  }
  template <typename T>
  static void SetPerShape(std::vector<std::vector<T>>& perPosition, std::vector<T>& perShape, int shape,
                          const T& value, const T& fill) {
    const auto s = static_cast<std::size_t>(shape);
    Grow(perShape, s + 1, fill);
    perShape[s] = value;
    if (s < perPosition.size()) perPosition[s].clear();
  }
  // Makes quad buffers of `count` quads anew (when the count changed from
  // `old`), the triangles kept for the quads that stay.
  static void ResizeQuads(std::size_t old, std::size_t count, std::vector<Vector3>& vertices,
                          std::vector<std::uint32_t>& triangles, std::vector<Vector2>& uv, std::vector<Color>& colors);
  // One visual array per shape, as long as its positions, and the per-shape
  // offsets, colours and widths grown to every shape.
  void ResetVisual();
  // visual = real + offset (y turned upside down in Editor mode).
  void BuildVisual();
  // Resizes a triangle list to `to` quads, keeping its entries, and writes
  // the pattern of quads `from` to `to` - 1: (4k, 4k + 1, 4k + 3) and
  // (4k + 3, 4k + 1, 4k + 2).
  static void QuadTriangles(std::vector<std::uint32_t>& triangles, std::size_t from, std::size_t to);
  // The texture coordinates of a cap quad in its vertex order: the edge on
  // the stroke at u 0.5, the outer edge at 0 (Left) or 1 (Right), inset by
  // `y` from the top and the bottom.
  static void CapUV(Vector2* uv, bool start, Cap cap, float y);
  // Stores a shape's positions, growing the list of shapes with empty ones.
  void StoreShape(int shape, std::vector<Vector3> positions);

  static constexpr const char* kDrawGame = "\" Draw_Game: ";
  static constexpr const char* kDrawEditor = "\" Draw_Editor: ";
  static constexpr const char* kDrawCanvas = "\" Draw_Canvas: ";

  // --- Fields --------------------------------------------------------------
  Mode mode_;
  std::string header;
  std::string name;
  engine::Ref<engine::SceneObject> sceneObject;
  engine::Ref<engine::render::MeshFilter> meshFilter;
  engine::Ref<engine::render::MeshRenderer> meshRenderer;
  std::shared_ptr<engine::render::Mesh> mesh;
  engine::Bounds bounds;
  std::vector<std::vector<Vector3>> real;
  std::vector<std::vector<Vector3>> visual;
  int segmentsMain = 0;
  std::vector<Color> color;
  std::vector<std::vector<Color>> colors;
  std::vector<float> width;
  std::vector<std::vector<float>> widths;
  std::vector<Vector3> mainVertices;
  std::vector<std::uint32_t> mainTriangles;
  std::vector<Vector2> mainUV;
  std::vector<Color> mainColors;
  bool segmentsMainRight = false;
  bool visualRight = false;
  bool mainVerticesRight = false;
  bool mainUVRight = false;
  bool mainColorsRight = false;
  bool structureRight = false;
  bool positionRight = false;
  bool renderRight = false;
  bool normals = false;
  bool tangents = false;
  std::vector<Vector3> offset;
  std::vector<std::vector<Vector3>> offsets;
  Vector3 position{0.0f};
  std::shared_ptr<engine::render::Material> material;  // Editor
  std::unique_ptr<EditorPreview> preview;               // Editor: camera, lights
  std::shared_ptr<engine::render::Texture> previewTexture;  // Editor: the last picture
  Color ambientLight;
  float renderTime = 0.0f;
  float cameraOffset = 0.5f;
  // Caps drawable (Line, Lines).
  bool hasCaps = false;
  std::string nameCaps;
  engine::Ref<engine::SceneObject> sceneObjectCaps;
  engine::Ref<engine::render::MeshFilter> meshFilterCaps;
  engine::Ref<engine::render::MeshRenderer> meshRendererCaps;
  std::shared_ptr<engine::render::Mesh> meshCaps;
  std::shared_ptr<engine::render::Material> materialCaps;  // Editor
  int segmentsCaps = 0;
  std::vector<Vector3> capsVertices;
  std::vector<std::uint32_t> capsTriangles;
  std::vector<Vector2> capsUV;
  std::vector<Color> capsColors;
  bool capsVerticesRight = true;
  bool capsUVRight = true;
  bool capsColorsRight = true;
  bool segmentsCapsRight = true;
  // Canvas.
  engine::Ref<engine::SceneObject> sceneObjectCanvas;
  engine::Ref<engine::ui::CanvasRenderer> canvasRenderer;
  std::vector<UIVertex> uiVertices;
  engine::Ref<engine::ui::CanvasRenderer> canvasRendererCaps;
  std::vector<UIVertex> uiVerticesCaps;

 private:
  void Draw_Editor_Checked(const Vector3* position, float time, const Vector2& scale, const Vector2& offset);
  void Draw_Render(float time);
  void Draw_GUI(const Vector2& scale, const Vector2& offset);
  void HandOverMeshes();
  void HandOverUIVertices();
  const char* classWord_;
};

// Caps accessors and the caps material, for the classes with caps.
class CappedStrokeObject : public StrokeObject {
 public:
  const std::string& Get_Name_Caps() const { return nameCaps; }
  engine::SceneObject* Get_SceneObject_Caps_Game_Canvas();
  engine::render::MeshFilter* Get_MeshFilter_Caps_Game();
  std::shared_ptr<engine::render::Mesh> Get_Mesh_Caps_Game_Editor();
  engine::ui::CanvasRenderer* Get_CanvasRenderer_Caps_Canvas();
  const std::vector<UIVertex>* Get_UIVertices_Caps_Canvas();
  // No check: without a material the caps draw nothing.
  void Apply_Material_Caps(std::shared_ptr<engine::render::Material> material);

 protected:
  using StrokeObject::StrokeObject;
  // Resets the caps drawable's material and buffers and sets its flags.
  void InitializeCaps();
};

}  // namespace Brushworks
