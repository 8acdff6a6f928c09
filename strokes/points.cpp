/*
 * Turns each position of each shape into one square quad and keeps the vertices, texture
 * coordinates and colours of all quads in flat arrays shared by the whole object. The shape
 * setters check their arguments and end in StoreShape, the curve and ellipse ones after sampling
 * through Curves. Draw_Structure then rewrites the arrays whose "Right" flag is false, and
 * Initialize_Mesh or Initialize_UIVertices passes them on and calls SetMainFlags. A setter that
 * changes what a stream depends on must therefore clear that stream's flag and structureRight as
 * well, or the next draw returns early with the old data.
 */
#include "strokes/points.h"

#include <cmath>
#include <limits>

#include "engine/render/mesh.h"
#include "strokes/curves.h"

namespace Brushworks {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

namespace {
constexpr const char* kClassWord = "Points";
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Half the quad's diagonal per unit of width, times two: w / 2.828427 is
// half a diagonal of w / 1.4142135.
constexpr float kDiagonal = 2.828427f;
}  // namespace

Points::Points(Mode mode, std::string objectName, const std::string& canvas)
    : StrokeObject(kClassWord, mode, std::move(objectName), canvas, false) {
  // While this constructor runs, the virtual call resolves to Points::Initialize; a call from the
  // base constructor could not reach this override.
  Initialize();
}

void Points::Create_Game(std::unique_ptr<Points>& points, const OptionalName& name) {
  Make(points, kClassWord, Mode::Game, name, nullptr, "Create_Game");
}

void Points::Create_Editor(std::unique_ptr<Points>& points, const OptionalName& name) {
  Make(points, kClassWord, Mode::Editor, name, nullptr, "Create_Editor");
}

void Points::Create_Canvas(std::unique_ptr<Points>& points, const OptionalName& name, const OptionalName& canvas) {
  Make(points, kClassWord, Mode::Canvas, name, &canvas, "Create_Canvas");
}

void Points::Initialize() {
  InitializeSkeleton();
  step.clear();
  steps.clear();
  mainColors32.clear();
}

// One quad is drawn per position, so the segment count is the position count. A refused index
// yields 0, and the sign test comes first so that the cast to size_t below never sees a negative
// number.
int Points::Get_Segments(int shape) {
  if (!Require(shape >= 0, "Get_Segments", "shape >= 0")) return 0;
  if (!Require(shape < Get_Shapes(), "Get_Segments", "shape < positions.Length")) return 0;
  return static_cast<int>(real[static_cast<std::size_t>(shape)].size());
}

// --- Shapes --------------------------------------------------------------------

void Points::Positions(int shape, std::vector<Vector3> positions) {
  if (!Require(shape >= 0, "Positions", "shape >= 0")) return;
  if (!Require(!positions.empty(), "Positions", "positions.Length >= 1")) return;
  StoreShape(shape, std::move(positions));
}

void Points::Positions(int shape, const std::vector<Vector2>& positions) { Positions(shape, *ToVector3(&positions)); }

// `segments` is the number of points to produce, not of intervals. Uniform sampling needs the
// segments - 1 intervals to divide evenly over the n - 1 spans: 4 points accept 10 (9 % 3 == 0)
// but refuse 11. The test for n >= 3 must stay ahead of the modulo, which would otherwise divide
// by zero for a single point.
void Points::Positions_CatmullRom(int shape, const std::vector<Vector3>& points, int segments, bool uniformly) {
  const char* op = "Positions_CatmullRom";
  const int n = static_cast<int>(points.size());
  if (!Require(shape >= 0, op, "shape >= 0")) return;
  if (!Require(n >= 3, op, "positions.Length >= 3")) return;
  if (!Require(segments >= n, op, "segments >= positions.Length")) return;
  if (uniformly && !Require((segments - 1) % (n - 1) == 0, op, "(segments - 1) % (positions.Length - 1) == 0")) return;
  StoreShape(shape, Curves::Shape_CatmullRom(points, segments, uniformly));
}

void Points::Positions_CatmullRom(int shape, const std::vector<Vector2>& points, int segments, bool uniformly) {
  Positions_CatmullRom(shape, *ToVector3(&points), segments, uniformly);
}

// Neighbouring curves share an end point, so n points hold (n - 1) / 2 curves: 5 points make 2
// curves, need at least 3 segments, and in uniform mode accept 3, 5, 7 and so on.
void Points::Positions_QuadraticBezier(int shape, const std::vector<Vector3>& points, int segments, bool uniformly) {
  const char* op = "Positions_QuadraticBezier";
  const int n = static_cast<int>(points.size());
  if (!Require(shape >= 0, op, "shape >= 0")) return;
  if (!Require(n >= 3, op, "positions.Length >= 3")) return;
  if (!Require((n - 1) % 2 == 0, op, "(positions.Length - 1) % 2 == 0")) return;
  if (!Require(segments >= (n - 1) / 2 + 1, op, "segments >= (positions.Length - 1) / 2 + 1")) return;
  if (uniformly && !Require((segments - 1) % ((n - 1) / 2) == 0, op, "(segments - 1) % ((positions.Length - 1) / 2) == 0"))
    return;
  StoreShape(shape, Curves::Shape_QuadraticBezier(points, segments, uniformly));
}

void Points::Positions_QuadraticBezier(int shape, const std::vector<Vector2>& points, int segments, bool uniformly) {
  Positions_QuadraticBezier(shape, *ToVector3(&points), segments, uniformly);
}

// Same scheme with three new points per curve: 7 points make 2 curves and need at least 3
// segments, while 6 points are refused because 5 % 3 is not 0.
void Points::Positions_CubicBezier(int shape, const std::vector<Vector3>& points, int segments, bool uniformly) {
  const char* op = "Positions_CubicBezier";
  const int n = static_cast<int>(points.size());
  if (!Require(shape >= 0, op, "shape >= 0")) return;
  if (!Require(n >= 4, op, "positions.Length >= 4")) return;
  if (!Require((n - 1) % 3 == 0, op, "(positions.Length - 1) % 3 == 0")) return;
  if (!Require(segments >= (n - 1) / 3 + 1, op, "segments >= (positions.Length - 1) / 3 + 1")) return;
  if (uniformly && !Require((segments - 1) % ((n - 1) / 3) == 0, op, "(segments - 1) % ((positions.Length - 1) / 3) == 0"))
    return;
  StoreShape(shape, Curves::Shape_CubicBezier(points, segments, uniformly));
}

void Points::Positions_CubicBezier(int shape, const std::vector<Vector2>& points, int segments, bool uniformly) {
  Positions_CubicBezier(shape, *ToVector3(&points), segments, uniformly);
}

void Points::Positions_Ellipse(int shape, const Vector3& p, float length, int segments) {
  const char* op = "Positions_Ellipse";
  if (!Require(shape >= 0, op, "shape >= 0")) return;
  // The negated comparison refuses zero and negative lengths but lets NaN through; rewriting it as
  // length > 0 would change that.
  if (!Require(!(length <= 0.0f), op, "length > 0f")) return;
  if (!Require(segments >= 3, op, "segments >= 3")) return;
  StoreShape(shape, Curves::Shape_Ellipse(p, length, length, segments));
}

void Points::Positions_Ellipse(int shape, const Vector2& p, float length, int segments) {
  Positions_Ellipse(shape, ToVector3(p), length, segments);
}

void Points::Positions_Ellipse(int shape, const Vector3& p, float w, float h, int segments) {
  const char* op = "Positions_Ellipse";
  if (!Require(shape >= 0, op, "shape >= 0")) return;
  if (!Require(!(w <= 0.0f), op, "width > 0f")) return;
  if (!Require(!(h <= 0.0f), op, "height > 0f")) return;
  if (!Require(segments >= 3, op, "segments >= 3")) return;
  StoreShape(shape, Curves::Shape_Ellipse(p, w, h, segments));
}

void Points::Positions_Ellipse(int shape, const Vector2& p, float w, float h, int segments) {
  Positions_Ellipse(shape, ToVector3(p), w, h, segments);
}

// --- Texture steps -------------------------------------------------------------

void Points::Initialize_UV() { mainUVRight = structureRight = false; }

void Points::Change_UV(int shape, float s) {
  if (!Require(!(s < 0.0f), "Change_UV", "step >= 0f")) return;
  if (!Require(s != kInfinity, "Change_UV", "step < Infinity")) return;
  if (!Require(shape >= 0, "Change_UV", "shape >= 0")) return;
  SetPerShape(steps, step, shape, s, 0.0f);
  // Only the texture stream is marked stale, so a new step alone leaves vertices and colours as
  // they are.
  Initialize_UV();
}

void Points::Change_UV_Segments(int shape, int segment, float s) {
  if (!Require(!(s < 0.0f), "Change_UV_Segments", "step >= 0f")) return;
  if (!Require(s != kInfinity, "Change_UV_Segments", "step < Infinity")) return;
  if (!Require(shape >= 0, "Change_UV_Segments", "shape >= 0")) return;
  if (!Require(segment >= 0, "Change_UV_Segments", "segment >= 0")) return;
  SetPerPosition(steps, step, shape, segment, s, 0.0f);
  Initialize_UV();
}

// --- Building ------------------------------------------------------------------

bool Points::Draw_Structure(const char* method, const Vector3* viewer) {
  // Has to precede the early return, so that any flag this call clears counts in the same draw.
  if (viewer) Initialize_Position(*viewer);
  if (structureRight) return false;
  const std::size_t shapes = real.size();
  if (!segmentsMainRight) {
    std::size_t count = 0;
    for (const auto& s : real) count += s.size();
    const auto old = static_cast<std::size_t>(segmentsMain);
    ResizeQuads(old, count, mainVertices, mainTriangles, mainUV, mainColors);
    // The byte colours are sized here, apart from the ResizeQuads arrays. The zeros are
    // placeholders, overwritten below because mainColorsRight is cleared.
    if (count != old) mainColors32.assign(4 * count, engine::Color32(0, 0, 0, 0));
    segmentsMain = static_cast<int>(count);
    // Shapes may have traded positions with the total unchanged: every
    // stream is written again.
    mainUVRight = mainColorsRight = false;
    ResetVisual();
    // Shapes without a step of their own get 0, which spans the texture once.
    Grow(step, shapes, 0.0f);
    visualRight = mainVerticesRight = false;
  }
  if (!visualRight) BuildVisual();
  // Running quad index across all shapes. With shapes of 3 and 2 positions, the second shape
  // starts at k = 3 and writes vertices 12 to 15.
  std::size_t k = 0;
  for (std::size_t i = 0; i < shapes; ++i) {
    for (std::size_t j = 0; j < visual[i].size(); ++j, ++k) {
      // Read outside the flag tests because corners and texture both use it: with a non-zero step,
      // a new width makes both streams stale.
      const float w = Lookup(widths, width, i, j);
      if (!mainVerticesRight) {
        const Vector3& p = visual[i][j];
        Vector3 a, b;
        if (viewer) {
          const Vector3& v = *viewer;
          a = engine::NormalizeOrZero(Vector3(v.z, v.z, -v.x - v.y)) * w / kDiagonal;
          b = engine::NormalizeOrZero(glm::cross(v - p, a)) * w / kDiagonal;
        } else {
          // Without a viewer the quad lies flat in x and y. A width of 2 puts the corners 0.7071
          // from the centre on each axis, giving sides of 1.4142 and a diagonal of 2.
          a = Vector3(-1.0f, 1.0f, 0.0f) * w / kDiagonal;
          b = Vector3(1.0f, 1.0f, 0.0f) * w / kDiagonal;
        }
        // Corners run top left, top right, bottom right, bottom left in the flat case; the texture
        // coordinates below rely on this order.
        mainVertices[4 * k] = p + a;
        mainVertices[4 * k + 1] = p + b;
        mainVertices[4 * k + 2] = p - a;
        mainVertices[4 * k + 3] = p - b;
      }
      if (!mainUVRight) {
        const float s = Lookup(steps, step, i, j);
        // Width 10 with step 4 gives u = 2.5. The test for 0 also avoids the division.
        const float u = s != 0.0f ? w / s : 1.0f;
        mainUV[4 * k] = Vector2(0.0f, 1.0f);
        mainUV[4 * k + 1] = Vector2(u, 1.0f);
        mainUV[4 * k + 2] = Vector2(u, 0.0f);
        mainUV[4 * k + 3] = Vector2(0.0f, 0.0f);
      }
      if (!mainColorsRight) {
        const Color c = Lookup(colors, color, i, j);
        // Both forms are kept because the mesh takes the bytes and the canvas vertices take the
        // float colours.
        const engine::Color32 bytes(c);
        for (std::size_t v = 0; v < 4; ++v) {
          mainColors[4 * k + v] = c;
          mainColors32[4 * k + v] = bytes;
        }
      }
    }
  }
  if (viewer) StorePosition(*viewer);
  (void)method;
  return true;
}

void Points::Initialize_Mesh() {
  mesh->Clear();
  mesh->MarkDynamic();
  // Exactly 65000 vertices still pass. The throw comes after Clear and before SetMainFlags, so the
  // mesh stays empty and the streams are not marked as done.
  if (mainVertices.size() > static_cast<std::size_t>(MAX_VERTICES)) throw TooManyVerticesException();
  FillMesh(*mesh, mainVertices, mainTriangles, mainUV, mainColors32);
  // Read after FillMesh, so that the bounds belong to the new vertices.
  bounds = mesh->bounds();
  SetMainFlags();
  renderRight = false;
}

void Points::Initialize_UIVertices() {
  // Takes the float colours, and applies no vertex limit here, unlike the mesh path.
  FillUIVertices(uiVertices, mainVertices, mainTriangles, {}, mainUV, mainColors, mainVertices.size());
  SetMainFlags();
}

}  // namespace Brushworks
