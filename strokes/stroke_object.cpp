/*
 * Holds the state and drawing steps shared by stroke objects in three modes: a scene object with a
 * mesh, meshes drawn into an editor preview, or vertex lists given to a canvas. Setters store
 * values and clear the up-to-date flags that depend on them. A draw call then checks the mode,
 * lets the derived class rebuild stale buffers through Draw_Structure, and, if that reports a
 * change, has it fill its mesh or canvas vertices from those buffers. Game and Canvas draws then
 * hand the result to the scene components, while Editor draws go on to the preview picture even
 * when nothing was rebuilt. Derived classes supply Initialize, which has to set up the fresh state
 * before the object is used, because the constructor only creates the drawables.
 */
#include "strokes/stroke_object.h"

#include <cmath>
#include <limits>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/lighting.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "strokes/editor_preview.h"

namespace Brushworks {

using engine::Color;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;
namespace render = engine::render;

namespace {

// Passed as the time of an Editor draw, it switches off re-rendering by age; the overloads without
// a time use it.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

const char* ModeWord(Mode mode) {
  switch (mode) {
    case Mode::Game: return "Game";
    case Mode::Editor: return "Editor";
    case Mode::Canvas: return "Canvas";
  }
  // Reached only by a value outside the three modes above.
  return "";
}

}  // namespace

// --- Construction ------------------------------------------------------------

std::string StrokeObject::Header(const char* classWord, Mode mode) {
  // The quote opened here is closed by whoever appends the name, so this string is not a complete
  // message by itself.
  return std::string("Brushworks ") + ModeWord(mode) + " " + classWord + " \"";
}

// Static because it runs before any object exists, so it builds the message from the class word
// and mode instead of the header field. A null canvas pointer means the factory takes no canvas
// name; a pointer to an empty optional means the caller left the name out, which is refused.
bool StrokeObject::CheckFactory(const char* classWord, Mode mode, const OptionalName& name, const OptionalName* canvas,
                                const char* operation) {
  const std::string start = Header(classWord, mode) + "null\" " + operation + ": must be \"";
  if (!name) {
    Log::Error(start + "name != null");
    return false;
  }
  if (canvas && !*canvas) {
    Log::Error(start + "canvas != null");
    return false;
  }
  return true;
}

// Creates the drawables for one mode and leaves the references of the other modes empty, which is
// why later code tests each reference before using it. Initialize is not called here, since a
// virtual call in a constructor does not reach the derived class's override.
StrokeObject::StrokeObject(const char* classWord, Mode mode, std::string objectName, const std::string& canvas,
                           bool caps)
    : mode_(mode), header(Header(classWord, mode)), name(std::move(objectName)), hasCaps(caps), classWord_(classWord) {
  if (hasCaps) nameCaps = name + " Caps";
  switch (mode_) {
    case Mode::Canvas: {
      // The canvas is looked up by name, so strokes given the same canvas name share one holder.
      // An existing holder is used as it stands; the two components are added only to a new one.
      SceneObject* holder = SceneObject::Find(canvas);
      if (!holder) {
        holder = SceneObject::Create(canvas);
        holder->AddComponent<engine::ui::RectTransform>();
        holder->AddComponent<engine::ui::Canvas>();
      }
      sceneObjectCanvas = holder;
      SceneObject* own = SceneObject::Create(name, holder);
      sceneObject = own;
      canvasRenderer = own->AddComponent<engine::ui::CanvasRenderer>();
      if (hasCaps) {
        // Made a child of the stroke's own object, so destroying that object removes the caps too.
        SceneObject* capsObject = SceneObject::Create(nameCaps, own);
        sceneObjectCaps = capsObject;
        canvasRendererCaps = capsObject->AddComponent<engine::ui::CanvasRenderer>();
      }
      break;
    }
    case Mode::Game: {
      SceneObject* own = SceneObject::Create(name);
      sceneObject = own;
      meshRenderer = own->AddComponent<render::MeshRenderer>();
      meshFilter = own->AddComponent<render::MeshFilter>();
      mesh = render::Mesh::Create(name);
      if (hasCaps) {
        SceneObject* capsObject = SceneObject::Create(nameCaps, own);
        sceneObjectCaps = capsObject;
        meshRendererCaps = capsObject->AddComponent<render::MeshRenderer>();
        meshFilterCaps = capsObject->AddComponent<render::MeshFilter>();
        meshCaps = render::Mesh::Create(nameCaps);
      }
      break;
    }
    case Mode::Editor:
      // Editor mode has no scene object; its meshes are drawn straight into the preview by
      // Draw_Render.
      mesh = render::Mesh::Create(name);
      if (hasCaps) meshCaps = render::Mesh::Create(nameCaps);
      break;
  }
}

// Leaves the canvas holder alive, as other strokes may sit under it. In Editor mode the reference
// is empty and nothing is destroyed here.
StrokeObject::~StrokeObject() {
  // The caps object goes with the main one, its parent.
  if (SceneObject* o = sceneObject.Get()) engine::Object::DestroyImmediate(o);
}

// Works for a new object and for one being recreated: the lists are emptied, while the scene
// objects and meshes from the constructor are kept.
void StrokeObject::InitializeSkeleton() {
  segmentsMain = 0;
  real.clear();
  visual.clear();
  mainVertices.clear();
  mainTriangles.clear();
  mainUV.clear();
  mainColors.clear();
  color.clear();
  colors.clear();
  width.clear();
  widths.clear();
  offset.clear();
  offsets.clear();
  normals = tangents = false;
  switch (mode_) {
    case Mode::Canvas:
      uiVertices.clear();
      if (auto* r = canvasRenderer.Get()) {
        r->Clear();
        // The default material gives the stroke something to draw with before Apply_Material is
        // called.
        r->SetMaterial(SolidBlackMaterial::Load());
      }
      break;
    case Mode::Editor:
      cameraOffset = 0.5f;
      // Replaces any earlier preview, so a light obtained from Get_Light_Editor has to be fetched
      // again after Recreate.
      preview = std::make_unique<EditorPreview>(cameraOffset);
      // Takes a copy of the global ambient light as it is now; afterwards only
      // Change_AmbientLight_Editor or another reset alters it.
      ambientLight = render::RenderSettings::ambientLight();
      material = SolidBlackMaterial::Load();
      break;
    case Mode::Game:
      if (auto* r = meshRenderer.Get()) r->SetSharedMaterial(SolidBlackMaterial::Load());
      break;
  }
  renderTime = 0.0f;
  position = Vector3(0.0f);
  // Cleared flags make the first draw build its buffers. positionRight is among them because the
  // zero position stored above is a placeholder, not a viewer the quads were built for.
  structureRight = visualRight = mainVerticesRight = mainUVRight = mainColorsRight = positionRight = false;
  renderRight = true;
}

// Leaves the caps without a material, so they stay undrawn until Apply_Material_Caps gives them
// one.
void CappedStrokeObject::InitializeCaps() {
  switch (mode_) {
    case Mode::Canvas:
      uiVerticesCaps.clear();
      if (auto* r = canvasRendererCaps.Get()) {
        r->Clear();
        r->SetMaterial(nullptr);
      }
      break;
    case Mode::Editor: materialCaps.reset(); break;
    case Mode::Game:
      if (auto* r = meshRendererCaps.Get()) r->SetSharedMaterial(nullptr);
      break;
  }
  segmentsCaps = 0;
  capsVertices.clear();
  capsTriangles.clear();
  capsUV.clear();
  capsColors.clear();
  // Set to true, unlike the main flags: the caps buffers are empty and there are no caps yet, so
  // empty is their correct state.
  capsVerticesRight = capsUVRight = capsColorsRight = segmentsCapsRight = true;
}

// Renames the existing scene objects and meshes in place instead of creating new ones, so
// components and callers holding them keep valid references. Initialize comes last and discards
// the shapes and settings; a null name returns before anything is touched.
void StrokeObject::Recreate(const OptionalName& newName) {
  if (!newName) {
    Log::Error(header + "\" Recreate: must be \"name != null");
    return;
  }
  name = *newName;
  if (hasCaps) nameCaps = name + " Caps";
  if (SceneObject* o = sceneObject.Get()) o->SetName(name);
  if (SceneObject* o = sceneObjectCaps.Get()) o->SetName(nameCaps);
  if (mesh) {
    mesh->Clear();
    mesh->SetName(name);
  }
  if (meshCaps) {
    meshCaps->Clear();
    meshCaps->SetName(nameCaps);
  }
  Initialize();
}

// --- Messages ------------------------------------------------------------------

void StrokeObject::Refuse(const char* operation, const char* condition) const {
  // Closes the quote that Header opened. A Game mode Line named Path refusing a width logs:
  // Brushworks Game Line "Path" Change_Width: must be "width > 0f".
  Log::Error(header + name + "\" " + operation + ": must be \"" + condition + "\"");
}

// --- Accessors -------------------------------------------------------------------

int StrokeObject::Get_Positions(int shape) {
  if (!Require(shape >= 0, "Get_Positions", "shape >= 0")) return 0;
  if (!Require(shape < Get_Shapes(), "Get_Positions", "shape < positions.Length")) return 0;
  return static_cast<int>(real[static_cast<std::size_t>(shape)].size());
}

// Checked against the visual list, not Get_Shapes, because the two can differ: a shape just stored
// in real has no visual entry until ResetVisual runs. The pointer leads into the object's own
// storage, so it should not be kept across a draw that rebuilds the visual list.
const std::vector<Vector3>* StrokeObject::Get_Visual(int shape) {
  if (!Require(shape >= 0, "Get_Visual", "shape >= 0")) return nullptr;
  if (!Require(shape < static_cast<int>(visual.size()), "Get_Visual", "shape < positions.Length")) return nullptr;
  return &visual[static_cast<std::size_t>(shape)];
}

// Returns a pointer into the shape list; storing a shape with a higher index can reallocate that
// list and leave the pointer dangling.
const std::vector<Vector3>* StrokeObject::Get_Real(int shape) {
  if (!Require(shape >= 0, "Get_Real", "shape >= 0")) return nullptr;
  if (!Require(shape < Get_Shapes(), "Get_Real", "shape < positions.Length")) return nullptr;
  return &real[static_cast<std::size_t>(shape)];
}

SceneObject* StrokeObject::Get_SceneObject_Game_Canvas() {
  if (!Require(mode_ != Mode::Editor, "Get_SceneObject_Game_Canvas", "!Editor")) return nullptr;
  return sceneObject.Get();
}

render::MeshFilter* StrokeObject::Get_MeshFilter_Game() {
  if (!Require(mode_ == Mode::Game, "Get_MeshFilter_Game", "Game")) return nullptr;
  return meshFilter.Get();
}

std::shared_ptr<render::Mesh> StrokeObject::Get_Mesh_Game_Editor() {
  if (!Require(mode_ != Mode::Canvas, "Get_Mesh_Game_Editor", "!Canvas")) return nullptr;
  return mesh;
}

// Accepts 0 and 1 only. The result is also null, without a log line, while no preview exists.
render::Light* StrokeObject::Get_Light_Editor(int number) {
  if (!Require(mode_ == Mode::Editor, "Get_Light_Editor", "Editor")) return nullptr;
  if (!Require(number >= 0, "Get_Light_Editor", "number >= 0")) return nullptr;
  if (!Require(number < 2, "Get_Light_Editor", "number < 2")) return nullptr;
  return preview ? preview->light(number) : nullptr;
}

SceneObject* StrokeObject::Get_SceneObject_Canvas_Canvas() {
  if (!Require(mode_ == Mode::Canvas, "Get_SceneObject_Canvas_Canvas", "Canvas")) return nullptr;
  return sceneObjectCanvas.Get();
}

engine::ui::CanvasRenderer* StrokeObject::Get_CanvasRenderer_Canvas() {
  if (!Require(mode_ == Mode::Canvas, "Get_CanvasRenderer_Canvas", "Canvas")) return nullptr;
  return canvasRenderer.Get();
}

const std::vector<StrokeObject::UIVertex>* StrokeObject::Get_UIVertices_Canvas() {
  if (!Require(mode_ == Mode::Canvas, "Get_UIVertices_Canvas", "Canvas")) return nullptr;
  return &uiVertices;
}

// Has no mode check: outside Editor mode the picture is never rendered, so the result is null and
// nothing is logged.
const std::shared_ptr<render::Texture>& StrokeObject::Get_Texture_Editor() const {
  static const std::shared_ptr<render::Texture> none;
  return previewTexture ? previewTexture : none;
}

SceneObject* CappedStrokeObject::Get_SceneObject_Caps_Game_Canvas() {
  if (!Require(mode_ != Mode::Editor, "Get_SceneObject_Caps_Game_Canvas", "!Editor")) return nullptr;
  return sceneObjectCaps.Get();
}

render::MeshFilter* CappedStrokeObject::Get_MeshFilter_Caps_Game() {
  if (!Require(mode_ == Mode::Game, "Get_MeshFilter_Caps_Game", "Game")) return nullptr;
  return meshFilterCaps.Get();
}

std::shared_ptr<render::Mesh> CappedStrokeObject::Get_Mesh_Caps_Game_Editor() {
  if (!Require(mode_ != Mode::Canvas, "Get_Mesh_Caps_Game_Editor", "!Canvas")) return nullptr;
  return meshCaps;
}

engine::ui::CanvasRenderer* CappedStrokeObject::Get_CanvasRenderer_Caps_Canvas() {
  if (!Require(mode_ == Mode::Canvas, "Get_CanvasRenderer_Caps_Canvas", "Canvas")) return nullptr;
  return canvasRendererCaps.Get();
}

const std::vector<StrokeObject::UIVertex>* CappedStrokeObject::Get_UIVertices_Caps_Canvas() {
  if (!Require(mode_ == Mode::Canvas, "Get_UIVertices_Caps_Canvas", "Canvas")) return nullptr;
  return &uiVerticesCaps;
}

// --- Settings --------------------------------------------------------------------

void StrokeObject::Change_Calculations(bool newNormals, bool newTangents) {
  if (newTangents && !newNormals) {
    Log::Error(header + name + "\" Change_Calculations: must be \"normals == true\", when \"tangents == true\"");
    return;
  }
  if (mesh) {
    if (normals && !newNormals) mesh->SetNormals({});
    if (tangents && !newTangents) mesh->SetTangents({});
  }
  normals = newNormals;
  tangents = newTangents;
}

void StrokeObject::Change_AmbientLight_Editor(const Color& light) {
  if (!Require(mode_ == Mode::Editor, "Change_AmbientLight_Editor", "Editor")) return;
  ambientLight = light;
}

// The material goes to wherever the mode draws from: the renderer component in Game and Canvas,
// the material field read by Draw_Render in Editor. Null is refused here, while the caps version
// accepts it as a way to hide the caps.
void StrokeObject::Apply_Material(std::shared_ptr<render::Material> m) {
  if (!Require(m != nullptr, "Apply_Material", "material != null")) return;
  switch (mode_) {
    case Mode::Game:
      if (auto* r = meshRenderer.Get()) r->SetSharedMaterial(std::move(m));
      break;
    case Mode::Editor: material = std::move(m); break;
    case Mode::Canvas:
      if (auto* r = canvasRenderer.Get()) r->SetMaterial(std::move(m));
      break;
  }
}

void CappedStrokeObject::Apply_Material_Caps(std::shared_ptr<render::Material> m) {
  switch (mode_) {
    case Mode::Game:
      if (auto* r = meshRendererCaps.Get()) r->SetSharedMaterial(std::move(m));
      break;
    case Mode::Editor: materialCaps = std::move(m); break;
    case Mode::Canvas:
      if (auto* r = canvasRendererCaps.Get()) r->SetMaterial(std::move(m));
      break;
  }
}

// Sets the width of a whole shape and drops its per-position widths, which would otherwise still
// win in Lookup. The shape need not exist yet: on an object with no widths, setting shape 3 to 2
// gives the list 1, 1, 1, 2. Zero and negative widths are refused, but NaN is let through.
void StrokeObject::Change_Width(int shape, float w) {
  if (!Require(w > 0.0f || std::isnan(w), "Change_Width", "width > 0f")) return;
  if (!Require(shape >= 0, "Change_Width", "shape >= 0")) return;
  SetPerShape(widths, width, shape, w, 1.0f);
  Initialize_Width();
}

// Overrides one position. With a shape width of 2 and no overrides, setting position 3 to 5 stores
// 2, 2, 2, 5, and positions from 4 on still fall back to the shape width. The filled-in 2s are now
// overrides themselves; a later Change_Width clears them along with the 5.
void StrokeObject::Change_Width_Positions(int shape, int pos, float w) {
  if (!Require(w > 0.0f || std::isnan(w), "Change_Width_Positions", "width > 0f")) return;
  if (!Require(shape >= 0, "Change_Width_Positions", "shape >= 0")) return;
  if (!Require(pos >= 0, "Change_Width_Positions", "position >= 0")) return;
  SetPerPosition(widths, width, shape, pos, w, 1.0f);
  Initialize_Width();
}

// Follows the same rule as Change_Width, with all-zero colours filling the shapes skipped below
// the index. Only the colour buffer is marked stale, so the geometry can be kept.
void StrokeObject::Change_Color(int shape, const Color& c) {
  if (!Require(shape >= 0, "Change_Color", "shape >= 0")) return;
  SetPerShape(colors, color, shape, c, Color(0, 0, 0, 0));
  Initialize_Color();
}

void StrokeObject::Change_Color_Positions(int shape, int pos, const Color& c) {
  if (!Require(shape >= 0, "Change_Color_Positions", "shape >= 0")) return;
  if (!Require(pos >= 0, "Change_Color_Positions", "position >= 0")) return;
  SetPerPosition(colors, color, shape, pos, c, Color(0, 0, 0, 0));
  Initialize_Color();
}

// Offsets are kept apart from the real positions and added in BuildVisual, so Get_Real still
// returns what was stored.
void StrokeObject::Change_Offset(int shape, const Vector3& o) {
  if (!Require(shape >= 0, "Change_Offset", "shape >= 0")) return;
  SetPerShape(offsets, offset, shape, o, Vector3(0.0f));
  Initialize_Offset();
}

void StrokeObject::Change_Offset_Positions(int shape, int pos, const Vector3& o) {
  if (!Require(shape >= 0, "Change_Offset_Positions", "shape >= 0")) return;
  if (!Require(pos >= 0, "Change_Offset_Positions", "position >= 0")) return;
  SetPerPosition(offsets, offset, shape, pos, o, Vector3(0.0f));
  Initialize_Offset();
}

// --- Shared geometry ---------------------------------------------------------------

void StrokeObject::QuadTriangles(std::vector<std::uint32_t>& triangles, std::size_t from, std::size_t to) {
  triangles.resize(6 * to);
  for (std::size_t j = from; j < to; ++j) {
    const auto q = static_cast<std::uint32_t>(4 * j);
    std::uint32_t* t = &triangles[6 * j];
    t[0] = q, t[1] = q + 1, t[2] = q + 3, t[3] = q + 3, t[4] = q + 1, t[5] = q + 2;
  }
}

void StrokeObject::ResizeQuads(std::size_t old, std::size_t count, std::vector<Vector3>& vertices,
                               std::vector<std::uint32_t>& triangles, std::vector<Vector2>& uv,
                               std::vector<Color>& vertexColors) {
  // An unchanged count keeps the old contents, so callers still have to overwrite whatever is
  // stale.
  if (count == old) return;
  // Vertices are zeroed for the quads that stay as well, as are texture coordinates and colours
  // below, so all three need rewriting after a resize.
  vertices.assign(4 * count, Vector3(0.0f));
  // Indices depend only on a quad's number, so existing ones remain valid. Growing from 3 to 5
  // writes quads 3 and 4; shrinking from 5 to 3 starts at 3, writes nothing and just cuts the
  // list.
  QuadTriangles(triangles, count > old ? old : count, count);
  uv.assign(4 * count, Vector2(0.0f));
  vertexColors.assign(4 * count, Color(0, 0, 0, 0));
}

// Has to run after the number of shapes or positions changes and before BuildVisual, which indexes
// the visual lists without checking. The settings lists only grow, so that Lookup finds a
// per-shape value for each shape while settings of dropped shapes survive.
void StrokeObject::ResetVisual() {
  const std::size_t shapes = real.size();
  visual.assign(shapes, {});
  for (std::size_t i = 0; i < shapes; ++i) visual[i].resize(real[i].size());
  Grow(offset, shapes, Vector3(0.0f));
  Grow(color, shapes, Color(0, 0, 0, 0));
  Grow(width, shapes, 1.0f);
}

void StrokeObject::BuildVisual() {
  for (std::size_t k = 0; k < real.size(); ++k) {
    for (std::size_t i = 0; i < real[k].size(); ++i) {
      Vector3 v = real[k][i] + Lookup(offsets, offset, k, i);
      // The flip comes after the offset is added, so offsets follow the same upward y as the
      // positions: y 2 with offset 1 becomes -3 in Editor mode and 3 elsewhere.
      if (mode_ == Mode::Editor) v.y = -v.y;
      visual[k][i] = v;
    }
  }
}

// Writes four entries, so uv must point to at least that many. The outer edge is vertices 0 and 3
// on a start cap but 1 and 2 on an end cap. For a Left start cap with y 0.1 the result is (0,
// 0.9), (0.5, 0.9), (0.5, 0.1), (0, 0.1).
void StrokeObject::CapUV(Vector2* uv, bool start, Cap cap, float y) {
  const float outer = start ? (cap == Cap::Left ? 0.0f : 1.0f) : (cap == Cap::Right ? 1.0f : 0.0f);
  if (start) {
    uv[0] = {outer, 1.0f - y}, uv[1] = {0.5f, 1.0f - y}, uv[2] = {0.5f, y}, uv[3] = {outer, y};
  } else {
    uv[0] = {0.5f, 1.0f - y}, uv[1] = {outer, 1.0f - y}, uv[2] = {outer, y}, uv[3] = {0.5f, y};
  }
}

// --- Shapes ------------------------------------------------------------------------

void StrokeObject::StoreShape(int shape, std::vector<Vector3> positions) {
  Grow(real, static_cast<std::size_t>(shape) + 1, std::vector<Vector3>());
  real[static_cast<std::size_t>(shape)] = std::move(positions);
  Initialize_Positions();
}

void StrokeObject::Positions_Clear() {
  // Nothing to drop means nothing is marked stale, so the next draw is spared a rebuild.
  if (real.empty()) return;
  real.clear();
  Initialize_Positions();
}

void StrokeObject::Positions_Clear(int shape) {
  if (!Require(shape >= 0, "Positions_Clear", "shape >= 0")) return;
  if (!Require(shape < Get_Shapes(), "Positions_Clear", "shape < positions.Length")) return;
  auto& list = real[static_cast<std::size_t>(shape)];
  if (list.empty()) return;
  // The emptied shape keeps its slot, so the shapes after it keep their indices and settings.
  list.clear();
  Initialize_Positions();
}

std::optional<std::vector<Vector3>> StrokeObject::ToVector3(const std::vector<Vector2>* points) {
  // A missing array stays distinguishable from an empty one, which converts to an empty list.
  if (!points) return std::nullopt;
  std::vector<Vector3> out;
  out.reserve(points->size());
  for (const Vector2& p : *points) out.push_back(ToVector3(p));
  return out;
}

// --- Flag groups ---------------------------------------------------------------------

void StrokeObject::Initialize_Positions() { segmentsMainRight = structureRight = false; }
void StrokeObject::Initialize_Width() { mainVerticesRight = mainUVRight = structureRight = false; }
void StrokeObject::Initialize_Color() { mainColorsRight = structureRight = false; }
void StrokeObject::Initialize_Offset() { visualRight = mainVerticesRight = structureRight = false; }
void StrokeObject::Initialize_PositionChanged() { mainVerticesRight = structureRight = false; }

void StrokeObject::Initialize_Position(const Vector3& p) {
  const Vector3 d = p - position;
  // Compares squared distance, so the limit is a move of about 0.00001 units. A step of 0.0001
  // gives 1e-8 and marks the vertices; one of 0.000005 gives 2.5e-11 and does not.
  const bool same = d.x * d.x + d.y * d.y + d.z * d.z < 1e-10f;
  // Closeness alone is not enough: until a positioned build has set positionRight, the stored
  // position says nothing about how the quads are turned.
  if (same && positionRight) return;
  Initialize_PositionChanged();
}

void StrokeObject::StorePosition(const Vector3& p) {
  position = p;
  // With no segments no quad was turned toward the viewer, so on a fresh object the flag stays
  // false and the next positioned draw marks the vertices again.
  if (segmentsMain != 0) positionRight = true;
}

// Declares the main buffers current, so it belongs after all of them have been rebuilt. The viewer
// position, preview picture and caps flags are not included.
void StrokeObject::SetMainFlags() {
  segmentsMainRight = visualRight = mainVerticesRight = mainUVRight = mainColorsRight = structureRight = true;
}

// --- Meshes and canvas vertices ----------------------------------------------------------

namespace {

// Everything of a mesh but its colours.
void FillGeometry(render::Mesh& target, const std::vector<Vector3>& vertices, const std::vector<std::uint32_t>& triangles,
                  const std::vector<Vector2>& uv) {
  // Vertices go in before the triangles, whose entries index them.
  target.SetVertices(vertices);
  target.SetTriangles(triangles, 0, false);
  target.SetUVs(uv);
}

}  // namespace

void StrokeObject::FillMesh(render::Mesh& target, const std::vector<Vector3>& vertices,
                            const std::vector<std::uint32_t>& triangles, const std::vector<Vector2>& uv,
                            const std::vector<Color>& vertexColors) const {
  // Uses Color32's own conversion from Color, whereas the canvas path calls TruncateToColor32
  // explicitly.
  std::vector<engine::Color32> bytes(vertexColors.begin(), vertexColors.end());
  FillMesh(target, vertices, triangles, uv, bytes);
}

void StrokeObject::FillMesh(render::Mesh& target, const std::vector<Vector3>& vertices,
                            const std::vector<std::uint32_t>& triangles, const std::vector<Vector2>& uv,
                            const std::vector<engine::Color32>& vertexColors) const {
  FillGeometry(target, vertices, triangles, uv);
  target.SetColors32(vertexColors);
  // Normals come before tangents, because the tangents are made perpendicular to the normals read
  // back from the mesh.
  if (normals) target.RecalculateNormals();
  if (tangents) target.SetTangents(Math_Tangents(target.vertices(), triangles, target.uv(), target.normals()));
  // Bounds last; nothing reorders the vertices, so vertex k stays buffer entry k.
  target.RecalculateBounds();
}

void StrokeObject::FillUIVertices(std::vector<UIVertex>& out, const std::vector<Vector3>& vertices,
                                  const std::vector<std::uint32_t>& quadTriangles,
                                  const std::vector<std::uint32_t>& extraTriangles, const std::vector<Vector2>& uv,
                                  const std::vector<Color>& vertexColors, std::size_t quadVertices) const {
  std::vector<Vector3> n;
  std::vector<Vector4> t;
  if (normals) {
    // Both triangle lists are joined so that a vertex used by quads and extra triangles gets one
    // normal from all its faces.
    std::vector<std::uint32_t> all = quadTriangles;
    all.insert(all.end(), extraTriangles.begin(), extraTriangles.end());
    n = Math_Normals(vertices, all);
    if (tangents) t = Math_Tangents(vertices, all, uv, n);
  }
  // For 8 quad vertices and 6 extra indices, that is two triangles, the size is 8 + 2 * 4 = 16.
  // The loops below overwrite each entry, so a list already of this size is reused without
  // clearing.
  const std::size_t size = quadVertices + extraTriangles.size() / 3 * 4;
  if (out.size() != size) {
    out.clear();
    out.resize(size);
  }
  auto make = [&](std::size_t i) {
    UIVertex v;
    v.position = vertices[i];
    if (normals) v.normal = n[i];
    v.color = engine::TruncateToColor32(vertexColors[i]);
    v.uv0 = uv[i];
    v.uv1 = Vector2(0.0f);
    if (tangents) v.tangent = t[i];
    return v;
  };
  for (std::size_t i = 0; i < quadVertices; ++i) out[i] = make(i);
  std::size_t k = quadVertices;
  for (std::size_t i = 0; i + 2 < extraTriangles.size(); i += 3) {
    const std::uint32_t a = extraTriangles[i], b = extraTriangles[i + 1], c = extraTriangles[i + 2];
    // Canvas vertices are laid out in groups of four, so a triangle becomes a quad with two
    // corners in the same place. The copies take the normal and tangent computed from the original
    // indices, so the doubling does not affect them.
    out[k++] = make(a);
    out[k++] = make(a);
    out[k++] = make(b);
    out[k++] = make(c);
  }
}

std::vector<Vector3> StrokeObject::Math_Normals(const std::vector<Vector3>& vertices,
                                                const std::vector<std::uint32_t>& triangles) {
  std::vector<Vector3> out(vertices.size(), Vector3(0.0f));
  for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
    const std::uint32_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
    // The cross product's length is twice the triangle's area, so larger faces pull a shared
    // normal further. The corners (0, 0, 0), (1, 0, 0), (0, 1, 0) give (0, 0, 1); reversing their
    // order flips the sign.
    const Vector3 face = glm::cross(vertices[c] - vertices[b], vertices[a] - vertices[b]);
    out[a] += face;
    out[b] += face;
    out[c] += face;
  }
  for (Vector3& v : out) v = engine::NormalizeOrZero(v);
  return out;
}

// Solves each triangle for the directions in which u and v grow, sums them per vertex, then makes
// the u direction perpendicular to the normal. Corners (0, 0, 0), (2, 0, 0), (0, 2, 0) with uv (0,
// 0), (1, 0), (0, 1) give u direction (2, 0, 0) and v direction (0, 2, 0), so with normal (0, 0,
// 1) the tangent is (1, 0, 0, 1).
std::vector<Vector4> StrokeObject::Math_Tangents(const std::vector<Vector3>& vertices,
                                                 const std::vector<std::uint32_t>& triangles,
                                                 const std::vector<Vector2>& uv, const std::vector<Vector3>& n) {
  std::vector<Vector3> sDir(vertices.size(), Vector3(0.0f)), tDir(vertices.size(), Vector3(0.0f));
  for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
    const std::uint32_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
    const Vector3 x1 = vertices[b] - vertices[a], x2 = vertices[c] - vertices[a];
    const double s1 = uv[b].x - uv[a].x, s2 = uv[c].x - uv[a].x;
    const double t1 = uv[b].y - uv[a].y, t2 = uv[c].y - uv[a].y;
    const double det = s1 * t2 - s2 * t1;
    // Parallel texture edges give no direction (and would spread NaN).
    if (det == 0.0 || !std::isfinite(det)) continue;
    const double r = 1.0 / det;
    const Vector3 s(static_cast<float>((t2 * x1.x - t1 * x2.x) * r), static_cast<float>((t2 * x1.y - t1 * x2.y) * r),
                    static_cast<float>((t2 * x1.z - t1 * x2.z) * r));
    const Vector3 t(static_cast<float>((s1 * x2.x - s2 * x1.x) * r), static_cast<float>((s1 * x2.y - s2 * x1.y) * r),
                    static_cast<float>((s1 * x2.z - s2 * x1.z) * r));
    for (std::uint32_t v : {a, b, c}) {
      sDir[v] += s;
      tDir[v] += t;
    }
  }
  std::vector<Vector4> out(vertices.size(), Vector4(0.0f));
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    // A list of normals shorter than the vertices is tolerated: the missing ones count as zero,
    // which leaves the tangent unprojected and w at 1.
    const Vector3 normal = i < n.size() ? n[i] : Vector3(0.0f);
    const Vector3& t = sDir[i];
    const Vector3 xyz = engine::NormalizeOrZero(t - normal * glm::dot(normal, t));
    // Records whether the texture is mirrored. With u running backwards in the example above, the
    // u direction becomes (-2, 0, 0), the dot product is -4 and w is -1.
    const float w = glm::dot(glm::cross(normal, t), tDir[i]) < 0.0f ? -1.0f : 1.0f;
    out[i] = Vector4(xyz, w);
  }
  return out;
}

// --- Drawing -------------------------------------------------------------------------------

void StrokeObject::HandOverMeshes() {
  if (auto* f = meshFilter.Get()) f->SetSharedMesh(mesh);
  if (auto* f = meshFilterCaps.Get()) f->SetSharedMesh(meshCaps);
}

void StrokeObject::HandOverUIVertices() {
  if (auto* r = canvasRenderer.Get()) r->SetVertices(uiVertices, static_cast<int>(uiVertices.size()));
  if (auto* r = canvasRendererCaps.Get()) r->SetVertices(uiVerticesCaps, static_cast<int>(uiVerticesCaps.size()));
}

void StrokeObject::Draw_Game() {
  if (!Require(mode_ == Mode::Game, "Draw_Game", "Game")) return;
  // A null position asks for quads that do not turn toward a viewer. When nothing was rebuilt the
  // filters already hold the current meshes, so the rest is skipped.
  if (!Draw_Structure(kDrawGame, nullptr)) return;
  Initialize_Mesh();
  HandOverMeshes();
}

void StrokeObject::Draw_Game(const Vector3& p) {
  if (!Require(mode_ == Mode::Game, "Draw_Game", "Game")) return;
  if (!Draw_Structure(kDrawGame, &p)) return;
  Initialize_Mesh();
  HandOverMeshes();
}

void StrokeObject::Draw_Canvas() {
  if (!Require(mode_ == Mode::Canvas, "Draw_Canvas", "Canvas")) return;
  // As in Draw_Game, an unchanged structure ends the call and the canvas renderers keep the
  // vertices they were last given.
  if (!Draw_Structure(kDrawCanvas, nullptr)) return;
  Initialize_UIVertices();
  HandOverUIVertices();
}

void StrokeObject::Draw_Canvas(const Vector3& p) {
  if (!Require(mode_ == Mode::Canvas, "Draw_Canvas", "Canvas")) return;
  if (!Draw_Structure(kDrawCanvas, &p)) return;
  Initialize_UIVertices();
  HandOverUIVertices();
}

// All Draw_Editor overloads end here. The comparisons also refuse a NaN time or scale, and
// positive scales keep the divisions in Draw_GUI defined.
void StrokeObject::Draw_Editor_Checked(const Vector3* p, float time, const Vector2& scale, const Vector2& guiOffset) {
  if (!Require(mode_ == Mode::Editor, "Draw_Editor", "Editor")) return;
  if (!Require(time >= 0.0f, "Draw_Editor", "time >= 0f")) return;
  if (!Require(scale.x > 0.0f, "Draw_Editor", "scale.x > 0f")) return;
  if (!Require(scale.y > 0.0f, "Draw_Editor", "scale.y > 0f")) return;
  // Rebuilding comes first because the preview draws the mesh. The two calls after it run even
  // without a rebuild, since the picture may have aged and must be drawn into the target on each
  // call.
  if (Draw_Structure(kDrawEditor, p)) Initialize_Mesh();
  Draw_Render(time);
  Draw_GUI(scale, guiOffset);
}

void StrokeObject::Draw_Render(float time) {
  // With time 0.5 and a picture made at 10.0, a draw at 10.4 reuses it and one at 10.5 renders
  // again. Time 0 renders on each call.
  if (time != kInfinity && engine::Time::realtimeSinceStartup() - renderTime >= time) renderRight = false;
  if (renderRight || !preview) return;
  const Vector3 size = bounds.size();
  preview->BeginPreview(engine::Rect(0.0f, 0.0f, size.x, size.y), ambientLight);
  render::Camera* camera = preview->camera();
  // Together with the translation below, this keeps the whole depth in front of the far plane. For
  // a depth of 4 and a cameraOffset of 0.5, the mesh is moved to z 1 through 5 and the far
  // distance is 5.5.
  camera->SetFarClipPlane(size.z + 3.0f * cameraOffset);
  // An orthographic size is half the visible height, so the view is exactly as tall as the bounds.
  camera->SetOrthographicSize(size.y * 0.5f);
  camera->ResetAspect();
  const Vector3 translation(-bounds.center.x, -bounds.center.y,
                            bounds.extents.z - bounds.center.z + 2.0f * cameraOffset);
  // Main mesh and caps share one translation, which keeps them aligned; either is skipped when it
  // has no material.
  if (material) preview->DrawMesh(*mesh, translation, *material);
  if (meshCaps && materialCaps) preview->DrawMesh(*meshCaps, translation, *materialCaps);
  previewTexture = preview->EndPreview();
  renderTime = static_cast<float>(engine::Time::realtimeSinceStartup());
  renderRight = true;
}

void StrokeObject::Draw_GUI(const Vector2& scale, const Vector2& guiOffset) {
  if (!previewTexture) return;
  const Vector3 mn = bounds.min(), mx = bounds.max(), size = bounds.size();
  EditorPreview::DrawGUI(previewTexture,
                         engine::Rect(guiOffset.x + mn.x, guiOffset.y - mx.y, size.x / scale.x, size.y / scale.y));
}

// This overload and the next carry the full argument lists; the others fill in an infinite time,
// scale 1 and offset 0 where those are left out.
void StrokeObject::Draw_Editor(float time, const Vector2& scale, const Vector2& o) { Draw_Editor_Checked(nullptr, time, scale, o); }
void StrokeObject::Draw_Editor(const Vector3& p, float time, const Vector2& scale, const Vector2& o) {
  Draw_Editor_Checked(&p, time, scale, o);
}
void StrokeObject::Draw_Editor() { Draw_Editor(kInfinity, Vector2(1.0f), Vector2(0.0f)); }
void StrokeObject::Draw_Editor(float time) { Draw_Editor(time, Vector2(1.0f), Vector2(0.0f)); }
void StrokeObject::Draw_Editor(const Vector2& scale, const Vector2& o) { Draw_Editor(kInfinity, scale, o); }
// A two-dimensional viewer position is placed at z 0.
void StrokeObject::Draw_Editor(const Vector2& p) { Draw_Editor(ToVector3(p), kInfinity, Vector2(1.0f), Vector2(0.0f)); }
void StrokeObject::Draw_Editor(const Vector3& p) { Draw_Editor(p, kInfinity, Vector2(1.0f), Vector2(0.0f)); }
void StrokeObject::Draw_Editor(const Vector2& p, float time) { Draw_Editor(ToVector3(p), time, Vector2(1.0f), Vector2(0.0f)); }
void StrokeObject::Draw_Editor(const Vector3& p, float time) { Draw_Editor(p, time, Vector2(1.0f), Vector2(0.0f)); }
void StrokeObject::Draw_Editor(const Vector2& p, const Vector2& scale, const Vector2& o) {
  Draw_Editor(ToVector3(p), kInfinity, scale, o);
}
void StrokeObject::Draw_Editor(const Vector3& p, const Vector2& scale, const Vector2& o) { Draw_Editor(p, kInfinity, scale, o); }

}  // namespace Brushworks
