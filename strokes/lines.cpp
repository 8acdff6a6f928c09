/*
 * Draws separate line segments: positions 0 and 1 of a shape make one quad, 2 and 3 the next, with
 * an optional square cap beyond either end kept in arrays of its own. The setting calls check
 * their arguments, store values per shape or per segment, and lower the flags of what depends on
 * them. Draw_Structure recounts and rewrites the arrays whose flags are down; Initialize_Mesh or
 * Initialize_UIVertices then hands the arrays over and raises the flags. A new setting must lower
 * the right flags, or the build skips its change.
 */
#include "strokes/lines.h"

#include <cmath>
#include <limits>

#include "engine/render/mesh.h"

namespace Brushworks {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr const char* kClassWord = "Lines";
constexpr float kInfinity = std::numeric_limits<float>::infinity();

float Distance(const Vector3& a, const Vector3& b) {
  const Vector3 d = b - a;
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// Grows a pair of per-shape arrays and their per-segment overrides to the
// shape, fills the shape's overrides below `index` with its own values, and
// stores the pair at `index` (size: the override length needed).
template <typename A, typename B>
void SetPerSegment(std::vector<std::vector<A>>& overridesA, std::vector<std::vector<B>>& overridesB,
                   std::vector<A>& perShapeA, std::vector<B>& perShapeB, int shape, std::size_t first,
                   std::size_t size, const A& a, const B& b, const A& fillA, const B& fillB) {
  // The per-shape arrays must grow before the overrides do, because new override entries are
  // filled from perShapeA[s] and perShapeB[s]. Entries that already exist keep their values. For a
  // shape of step 2 without overrides, setting segment 3 to step 5 gives the list 2, 2, 2, 5.
  const auto s = static_cast<std::size_t>(shape);
  if (overridesA.size() < s + 1) overridesA.resize(s + 1);
  if (overridesB.size() < s + 1) overridesB.resize(s + 1);
  if (perShapeA.size() < s + 1) perShapeA.resize(s + 1, fillA);
  if (perShapeB.size() < s + 1) perShapeB.resize(s + 1, fillB);
  if (overridesA[s].size() < size) overridesA[s].resize(size, perShapeA[s]);
  if (overridesB[s].size() < size) overridesB[s].resize(size, perShapeB[s]);
  for (std::size_t i = first; i < size; ++i) {
    overridesA[s][i] = a;
    overridesB[s][i] = b;
  }
}

}  // namespace

Lines::Lines(Mode mode, std::string objectName, const std::string& canvas)
    : CappedStrokeObject(kClassWord, mode, std::move(objectName), canvas, true) {
  // Called from this constructor because a virtual call made while the base constructor runs would
  // not reach this class's override.
  Initialize();
}

void Lines::Create_Game(std::unique_ptr<Lines>& lines, const OptionalName& name) {
  Make(lines, kClassWord, Mode::Game, name, nullptr, "Create_Game");
}

void Lines::Create_Editor(std::unique_ptr<Lines>& lines, const OptionalName& name) {
  Make(lines, kClassWord, Mode::Editor, name, nullptr, "Create_Editor");
}

void Lines::Create_Canvas(std::unique_ptr<Lines>& lines, const OptionalName& name, const OptionalName& canvas) {
  // Passes the address of the canvas argument, where the game and editor factories pass null
  // because they take no canvas name.
  Make(lines, kClassWord, Mode::Canvas, name, &canvas, "Create_Canvas");
}

void Lines::Initialize() {
  InitializeSkeleton();
  step.clear();
  steps.clear();
  correction.clear();
  corrections.clear();
  uvOffsetY.clear();
  startCap.clear();
  endCap.clear();
  startCaps.clear();
  endCaps.clear();
  // Not to be confused with Initialize_Caps further down, which merely lowers flags. The per-shape
  // arrays emptied above grow again, with defaults, at the next segment recount in Draw_Structure.
  InitializeCaps();
}

int Lines::Get_Segments(int shape) {
  if (!Require(shape >= 0, "Get_Segments", "shape >= 0")) return 0;
  if (!Require(shape < Get_Shapes(), "Get_Segments", "shape < positions.Length")) return 0;
  // Two positions per segment, so a shape of 6 positions has 3 segments. A shape index out of
  // range gives 0, the same answer as an emptied shape.
  return static_cast<int>(real[static_cast<std::size_t>(shape)].size() / 2);
}

// --- Shapes ----------------------------------------------------------------------

void Lines::Positions(int shape, std::vector<Vector3> positions) {
  if (!Require(shape >= 0, "Positions", "shape >= 0")) return;
  if (!Require(positions.size() >= 2, "Positions", "positions.Length >= 2")) return;
  // An odd position would be half a segment. Draw_Structure halves the sum over all shapes but
  // walks each shape by its own half, so two shapes of 3 positions would count 3 quads and fill 2.
  if (!Require(positions.size() % 2 == 0, "Positions", "positions.Length % 2 == 0")) return;
  StoreShape(shape, std::move(positions));
}

void Lines::Positions(int shape, const std::vector<Vector2>& positions) { Positions(shape, *ToVector3(&positions)); }

// `square` merely selects the wording: a square has one length to report, a rectangle a width and
// a height. Checking stops at the first failure, so one bad call reports one condition.
bool Lines::CheckRectangle(const char* op, int shape, float w, float h, bool square) {
  if (!Require(shape >= 0, op, "shape >= 0")) return false;
  if (square) return Require(!(w <= 0.0f), op, "length > 0f");
  return Require(!(w <= 0.0f), op, "width > 0f") && Require(!(h <= 0.0f), op, "height > 0f");
}

std::vector<Vector3> Lines::Shape_Cross(const Vector3& p, float w, float h) {
  // Two diagonals. With p at the origin, w = 4 and h = 2 they run (0,0) to (4,2) and (4,0) to
  // (0,2); z stays that of p.
  return {p, p + Vector3(w, h, 0.0f), p + Vector3(w, 0.0f, 0.0f), p + Vector3(0.0f, h, 0.0f)};
}

std::vector<Vector3> Lines::Shape_Parallel(const Vector3& p, float w, float h) {
  // The two upright sides, at x = 0 and x = w from p, both running in the direction of h so that
  // their textures point the same way.
  return {p, p + Vector3(0.0f, h, 0.0f), p + Vector3(w, 0.0f, 0.0f), p + Vector3(w, h, 0.0f)};
}

// Makes the inner dividing lines alone, without the outline: columns - 1 upright ones first, then
// rows - 1 level ones. With w = 6, h = 4, 2 rows and 3 columns, segments 0 and 1 stand at x = 2
// and 4 and segment 2 lies at y = 2. Per-segment settings depend on this order.
std::vector<Vector3> Lines::Shape_Grid(const Vector3& p, float w, float h, int rows, int columns) {
  std::vector<Vector3> out;
  out.reserve(static_cast<std::size_t>(2 * (rows - 1 + columns - 1)));
  float x = 0.0f;
  for (int k = 1; k < columns; ++k) {
    x += w / static_cast<float>(columns);
    out.push_back(p + Vector3(x, 0.0f, 0.0f));
    out.push_back(p + Vector3(x, h, 0.0f));
  }
  float y = 0.0f;
  for (int k = 1; k < rows; ++k) {
    y += h / static_cast<float>(rows);
    out.push_back(p + Vector3(0.0f, y, 0.0f));
    out.push_back(p + Vector3(w, y, 0.0f));
  }
  return out;
}

void Lines::Positions_Cross(int shape, const Vector3& p, float length) {
  // Goes straight to StoreShape: the generated list has four positions, so the count checks of
  // Positions hold by construction.
  if (CheckRectangle("Positions_Cross", shape, length, length, true)) StoreShape(shape, Shape_Cross(p, length, length));
}
void Lines::Positions_Cross(int shape, const Vector2& p, float length) { Positions_Cross(shape, ToVector3(p), length); }
void Lines::Positions_Cross(int shape, const Vector3& p, float w, float h) {
  if (CheckRectangle("Positions_Cross", shape, w, h, false)) StoreShape(shape, Shape_Cross(p, w, h));
}
void Lines::Positions_Cross(int shape, const Vector2& p, float w, float h) { Positions_Cross(shape, ToVector3(p), w, h); }

void Lines::Positions_Parallel(int shape, const Vector3& p, float length) {
  if (CheckRectangle("Positions_Parallel", shape, length, length, true))
    StoreShape(shape, Shape_Parallel(p, length, length));
}
void Lines::Positions_Parallel(int shape, const Vector2& p, float length) { Positions_Parallel(shape, ToVector3(p), length); }
void Lines::Positions_Parallel(int shape, const Vector3& p, float w, float h) {
  if (CheckRectangle("Positions_Parallel", shape, w, h, false)) StoreShape(shape, Shape_Parallel(p, w, h));
}
void Lines::Positions_Parallel(int shape, const Vector2& p, float w, float h) {
  Positions_Parallel(shape, ToVector3(p), w, h);
}

void Lines::Positions_Grid(int shape, const Vector3& p, float length, int counts) {
  if (!CheckRectangle("Positions_Grid", shape, length, length, true)) return;
  // At least 2, since a single row and column has no inner line and would leave an empty shape. A
  // count of 3 gives 3 by 3 cells from 4 segments.
  if (!Require(counts >= 2, "Positions_Grid", "counts >= 2")) return;
  StoreShape(shape, Shape_Grid(p, length, length, counts, counts));
}
void Lines::Positions_Grid(int shape, const Vector2& p, float length, int counts) {
  Positions_Grid(shape, ToVector3(p), length, counts);
}
void Lines::Positions_Grid(int shape, const Vector3& p, float w, float h, int counts) {
  if (!CheckRectangle("Positions_Grid", shape, w, h, false)) return;
  if (!Require(counts >= 2, "Positions_Grid", "counts >= 2")) return;
  StoreShape(shape, Shape_Grid(p, w, h, counts, counts));
}
void Lines::Positions_Grid(int shape, const Vector2& p, float w, float h, int counts) {
  Positions_Grid(shape, ToVector3(p), w, h, counts);
}
// The type of the fourth argument separates this overload from the one with width, height and
// counts: after a length of 4.0f, the arguments 3, 2 mean 3 rows and 2 columns, while 3.0f, 2 mean
// a height of 3 and 2 cells each way.
void Lines::Positions_Grid(int shape, const Vector3& p, float length, int rows, int columns) {
  if (!CheckRectangle("Positions_Grid", shape, length, length, true)) return;
  if (!Require(rows >= 2, "Positions_Grid", "rows >= 2")) return;
  if (!Require(columns >= 2, "Positions_Grid", "columns >= 2")) return;
  StoreShape(shape, Shape_Grid(p, length, length, rows, columns));
}
void Lines::Positions_Grid(int shape, const Vector2& p, float length, int rows, int columns) {
  Positions_Grid(shape, ToVector3(p), length, rows, columns);
}
void Lines::Positions_Grid(int shape, const Vector3& p, float w, float h, int rows, int columns) {
  if (!CheckRectangle("Positions_Grid", shape, w, h, false)) return;
  if (!Require(rows >= 2, "Positions_Grid", "rows >= 2")) return;
  if (!Require(columns >= 2, "Positions_Grid", "columns >= 2")) return;
  StoreShape(shape, Shape_Grid(p, w, h, rows, columns));
}
void Lines::Positions_Grid(int shape, const Vector2& p, float w, float h, int rows, int columns) {
  Positions_Grid(shape, ToVector3(p), w, h, rows, columns);
}

// --- Settings ----------------------------------------------------------------------

void Lines::Change_Width_Segments(int shape, int segment, float w) {
  if (!Require(!(w <= 0.0f), "Change_Width_Segments", "width > 0f")) return;
  if (!Require(shape >= 0, "Change_Width_Segments", "shape >= 0")) return;
  if (!Require(segment >= 0, "Change_Width_Segments", "segment >= 0")) return;
  const auto s = static_cast<std::size_t>(segment);
  // A segment owns positions 2 * segment and 2 * segment + 1, so segment 3 sets entries 6 and 7.
  // The higher index goes first because the direct write below relies on the list already reaching
  // that far.
  SetPerPosition(widths, width, shape, 2 * segment + 1, w, 1.0f);
  widths[static_cast<std::size_t>(shape)][2 * s] = w;
  Initialize_Width();
}

void Lines::Change_Color_Segments(int shape, int segment, const Color& c) {
  if (!Require(shape >= 0, "Change_Color_Segments", "shape >= 0")) return;
  if (!Require(segment >= 0, "Change_Color_Segments", "segment >= 0")) return;
  // Same order as for widths: the later end first, then the earlier one by direct index. Both ends
  // get one colour, so the segment shows no gradient.
  SetPerPosition(colors, color, shape, 2 * segment + 1, c, Color(0, 0, 0, 0));
  colors[static_cast<std::size_t>(shape)][2 * static_cast<std::size_t>(segment)] = c;
  Initialize_Color();
}

void Lines::Change_Offset_Segments(int shape, int segment, const Vector3& o) {
  if (!Require(shape >= 0, "Change_Offset_Segments", "shape >= 0")) return;
  if (!Require(segment >= 0, "Change_Offset_Segments", "segment >= 0")) return;
  SetPerPosition(offsets, offset, shape, 2 * segment + 1, o, Vector3(0.0f));
  offsets[static_cast<std::size_t>(shape)][2 * static_cast<std::size_t>(segment)] = o;
  Initialize_Offset();
}

void Lines::Change_UV(int shape, float s, bool c) {
  if (!Require(!(s < 0.0f), "Change_UV", "step >= 0f")) return;
  // Infinity is refused because these segments are not connected: texture coordinates start at 0
  // on each of them, and there is no run along the whole shape to spread the texture over.
  if (!Require(s != kInfinity, "Change_UV", "step < Mathf.Infinity")) return;
  if (!Require(shape >= 0, "Change_UV", "shape >= 0")) return;
  SetPerShape(steps, step, shape, s, 0.0f);
  SetPerShape(corrections, correction, shape, c, false);
  Initialize_UV();
}

void Lines::Change_UV_Segments(int shape, int segment, float s, bool c) {
  if (!Require(!(s < 0.0f), "Change_UV_Segments", "step >= 0f")) return;
  if (!Require(s != kInfinity, "Change_UV_Segments", "step < Mathf.Infinity")) return;
  if (!Require(shape >= 0, "Change_UV_Segments", "shape >= 0")) return;
  if (!Require(segment >= 0, "Change_UV_Segments", "segment >= 0")) return;
  const auto i = static_cast<std::size_t>(segment);
  // The range i to i + 1 covers exactly one entry. The segment may lie beyond the shape's present
  // ones, as the lists grow to hold it.
  SetPerSegment(steps, corrections, step, correction, shape, i, i + 1, s, c, 0.0f, false);
  Initialize_UV();
}

void Lines::Change_Caps(int shape, Cap start, Cap end) {
  if (!Require(shape >= 0, "Change_Caps", "shape >= 0")) return;
  SetPerShape(startCaps, startCap, shape, start, Cap::None);
  SetPerShape(endCaps, endCap, shape, end, Cap::None);
  Initialize_Caps();
}

void Lines::Change_Caps_Segments(int shape, int segment, Cap start, Cap end) {
  if (!Require(shape >= 0, "Change_Caps_Segments", "shape >= 0")) return;
  if (!Require(segment >= 0, "Change_Caps_Segments", "segment >= 0")) return;
  const auto i = static_cast<std::size_t>(segment);
  SetPerSegment(startCaps, endCaps, startCap, endCap, shape, i, i + 1, start, end, Cap::None, Cap::None);
  Initialize_Caps();
}

// --- Flag groups ----------------------------------------------------------------------

void Lines::Initialize_Width() {
  // Width sets the corners and the length of the caps, and through the taper offsets it reaches
  // both sets of texture coordinates. Whichever group lowers capsVerticesRight must lower
  // mainVerticesRight too, because Draw_Structure writes cap corners inside the branch for main
  // corners.
  mainVerticesRight = mainUVRight = structureRight = capsVerticesRight = capsUVRight = false;
}
// The caps copy their colours from the main quads, so both flags fall together.
void Lines::Initialize_Color() { mainColorsRight = structureRight = capsColorsRight = false; }
void Lines::Initialize_Offset() {
  // Offsets can change a segment's length, which the main texture coordinates divide by the step.
  // Cap coordinates depend on the widths and stay valid.
  visualRight = mainVerticesRight = mainUVRight = structureRight = capsVerticesRight = false;
}
// A new viewer position turns the quads about their segments but leaves lengths and widths alone,
// so texture coordinates and colours stand.
void Lines::Initialize_PositionChanged() { mainVerticesRight = structureRight = capsVerticesRight = false; }
void Lines::Initialize_UV() { mainUVRight = capsUVRight = structureRight = false; }
// Lowering the count flag is enough: the recount in Draw_Structure lowers the flags of the cap
// arrays itself.
void Lines::Initialize_Caps() { segmentsCapsRight = structureRight = false; }

// --- Building ------------------------------------------------------------------------------

bool Lines::Draw_Structure(const char* method, const Vector3* viewer) {
  // Stands before the early return because the quads face the viewer, so a new position must be
  // taken in before the build may be skipped.
  if (viewer) Initialize_Position(*viewer);
  if (structureRight) return false;
  const std::size_t shapes = real.size();

  // Segments.
  if (!segmentsMainRight) {
    std::size_t total = 0;
    for (const auto& s : real) total += s.size();
    const std::size_t count = total / 2;
    // ResizeQuads receives the old count, so segmentsMain may be updated only after this call.
    ResizeQuads(static_cast<std::size_t>(segmentsMain), count, mainVertices, mainTriangles, mainUV, mainColors);
    segmentsMain = static_cast<int>(count);
    // Segments may have moved between shapes with the count unchanged: the
    // colours and the caps (counted again, their coordinates and colours
    // written again) follow them.
    mainColorsRight = false;
    segmentsCapsRight = false;
    ResetVisual();
    if (step.size() < shapes) {
      step.resize(shapes, 0.0f);
      correction.resize(shapes, false);
    }
    if (startCap.size() < shapes) {
      startCap.resize(shapes, Cap::None);
      endCap.resize(shapes, Cap::None);
    }
    Grow(uvOffsetY, shapes, std::vector<float>());
    // One taper offset per position. They outlive the build, because a change of texture settings
    // alone skips the corner branch and reads the offsets left by the last corner build.
    for (std::size_t i = 0; i < shapes; ++i) Grow(uvOffsetY[i], real[i].size(), 0.0f);
    visualRight = mainVerticesRight = mainUVRight = capsVerticesRight = false;
  }

  // Visual positions.
  if (!visualRight) BuildVisual();

  // Cap count.
  if (!segmentsCapsRight) {
    std::size_t caps = 0;
    for (std::size_t i = 0; i < shapes; ++i) {
      for (std::size_t s = 0; s < real[i].size() / 2; ++s) {
        // Each comparison adds 0 or 1, so a segment contributes up to two cap quads.
        caps += (StartCap(i, s) != Cap::None) + (EndCap(i, s) != Cap::None);
      }
    }
    ResizeQuads(static_cast<std::size_t>(segmentsCaps), caps, capsVertices, capsTriangles, capsUV, capsColors);
    segmentsCaps = static_cast<int>(caps);
    if (caps > 0) {
      // The main corners are built again as well, since cap corners are written in that branch and
      // share two points with the main quad.
      capsVerticesRight = capsUVRight = capsColorsRight = mainVerticesRight = false;
    } else {
      // With no caps there is nothing to write, and the main corners need not be rebuilt.
      capsVerticesRight = capsUVRight = capsColorsRight = true;
    }
  }

  // Per segment.
  std::size_t quad = 0, capV = 0, capUV = 0, capC = 0;
  for (std::size_t i = 0; i < shapes; ++i) {
    const auto& pts = visual[i];
    for (std::size_t s = 0; s < pts.size() / 2; ++s, ++quad) {
      const Cap sc = StartCap(i, s), ec = EndCap(i, s);
      const bool corrected = Lookup(corrections, correction, i, s);
      const Vector3& a = pts[2 * s];
      const Vector3& b = pts[2 * s + 1];
      Vector3* v = &mainVertices[4 * quad];
      if (!mainVerticesRight) {
        uvOffsetY[i][2 * s] = uvOffsetY[i][2 * s + 1] = 0.0f;
        const float w0 = Lookup(widths, width, i, 2 * s), w1 = Lookup(widths, width, i, 2 * s + 1);
        // The side direction: at right angles to the segment and to the line of sight, or, without
        // a viewer, the segment turned a quarter to the left in the xy plane. For a = (0,0), b =
        // (4,0) and width 2 the corners are (0,1), (4,1), (4,-1), (0,-1). A segment of zero length
        // gets a zero side, so its corners fall together.
        const Vector3 n = viewer ? engine::NormalizeOrZero(glm::cross(b - a, *viewer - a))
                                 : engine::NormalizeOrZero(Vector3(a.y - b.y, b.x - a.x, 0.0f));
        const Vector3 h0 = n * (w0 * 0.5f), h1 = n * w1 / 2.0f;
        v[0] = a + h0, v[1] = b + h1, v[2] = b - h1, v[3] = a - h0;
        if (!capsVerticesRight) {
          const Vector3 d = engine::NormalizeOrZero(b - a);
          if (sc != Cap::None) {
            // The cap reaches back by the full width, making a square. In the example above it
            // spans x = -2 to 0. Reusing v[0] and v[3] leaves no gap between cap and line.
            const Vector3 t = a - d * w0;
            Vector3* c = &capsVertices[capV];
            c[0] = t + h0, c[1] = v[0], c[2] = v[3], c[3] = t - h0;
            capV += 4;
          }
          if (ec != Cap::None) {
            // The end cap uses the width at b, so on a tapered segment the two caps differ in
            // size. Its corners keep the order of the main quad.
            const Vector3 e = b + d * w1;
            Vector3* c = &capsVertices[capV];
            c[0] = v[1], c[1] = e + h1, c[2] = e - h1, c[3] = v[2];
            capV += 4;
          }
        }
        // The narrower end gets an offset so that the texture is cropped there and not squeezed.
        // Widths 4 and 2 give (4 - 2) / 8 = 0.25, so the far end shows 0.25 to 0.75 of the
        // texture's height, half of it for half the width. Equal widths leave both offsets at 0.
        if (w0 > w1) uvOffsetY[i][2 * s + 1] = (w0 - w1) / (w0 * 2.0f);
        if (w1 > w0) uvOffsetY[i][2 * s] = (w1 - w0) / (w1 * 2.0f);
      }
      const float y0 = corrected ? uvOffsetY[i][2 * s] : 0.0f;
      const float y1 = corrected ? uvOffsetY[i][2 * s + 1] : 0.0f;
      if (!mainUVRight) {
        const float st = Lookup(steps, step, i, s);
        // Step 0 is tested first, which also avoids dividing by it, and lays the texture once
        // along the segment. Otherwise a length of 6 with step 2 gives u = 3, three repeats.
        const float u = st == 0.0f ? 1.0f : Distance(a, b) / st;
        Vector2* uv = &mainUV[4 * quad];
        uv[0] = {0.0f, 1.0f - y0}, uv[1] = {u, 1.0f - y1}, uv[2] = {u, y1}, uv[3] = {0.0f, y0};
      }
      if (!capsUVRight) {
        // The expression advances the write position by one quad and hands over the place before
        // the advance. Start comes before end, as with the corners, so that entries of all cap
        // arrays match.
        if (sc != Cap::None) CapUV(&capsUV[(capUV += 4) - 4], true, sc, y0);
        if (ec != Cap::None) CapUV(&capsUV[(capUV += 4) - 4], false, ec, y1);
      }
      if (!mainColorsRight) {
        const Color c0 = Lookup(colors, color, i, 2 * s), c1 = Lookup(colors, color, i, 2 * s + 1);
        Color* c = &mainColors[4 * quad];
        c[0] = c0, c[1] = c1, c[2] = c1, c[3] = c0;
      }
      if (!capsColorsRight) {
        // Read after the main colours are written, so the caps get this build's values, or the
        // standing ones when the main colours were still right. Each cap takes the colour of the
        // end it touches.
        const Color* m = &mainColors[4 * quad];
        if (sc != Cap::None) {
          Color* c = &capsColors[capC];
          c[0] = m[0], c[1] = m[0], c[2] = m[3], c[3] = m[3];
          capC += 4;
        }
        if (ec != Cap::None) {
          Color* c = &capsColors[capC];
          c[0] = m[1], c[1] = m[1], c[2] = m[2], c[3] = m[2];
          capC += 4;
        }
      }
    }
  }
  // Stored only after a rebuild, so the kept position is the one the present corners were made
  // for.
  if (viewer) StorePosition(*viewer);
  (void)method;
  return true;
}

void Lines::Initialize_Mesh() {
  mesh->Clear();
  mesh->MarkDynamic();
  FillMesh(*mesh, mainVertices, mainTriangles, mainUV, mainColors);
  // Taken once the main mesh is filled, and before the caps' bounds are added to it below.
  bounds = mesh->bounds();
  SetMainFlags();
  renderRight = false;
  meshCaps->Clear();
  meshCaps->MarkDynamic();
  FillMesh(*meshCaps, capsVertices, capsTriangles, capsUV, capsColors);
  // Without caps the caps mesh has no place to enclose.
  if (meshCaps->vertexCount() > 0) bounds.Encapsulate(meshCaps->bounds());
  // Raised after the caps mesh has its data, so the next Draw_Structure leaves these arrays alone
  // until a setting lowers a flag.
  capsVerticesRight = capsUVRight = capsColorsRight = segmentsCapsRight = true;
}

// The counterpart of Initialize_Mesh for vertex lists: it raises the same cap flags after filling,
// but has no mesh to take bounds from.
void Lines::Initialize_UIVertices() {
  FillUIVertices(uiVertices, mainVertices, mainTriangles, {}, mainUV, mainColors, mainVertices.size());
  SetMainFlags();
  FillUIVertices(uiVerticesCaps, capsVertices, capsTriangles, {}, capsUV, capsColors, capsVertices.size());
  capsVerticesRight = capsUVRight = capsColorsRight = segmentsCapsRight = true;
}

}  // namespace Brushworks
