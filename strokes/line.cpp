/*
 * Turns points, curves, rectangles and ellipses into stored polylines, keeps UV, cap and join
 * settings for each shape, and packs the finished ribbon geometry into meshes or UI vertices.
 * Setters check their arguments, store the values and lower the flags of whatever has become
 * stale; a flag that is true means its buffer is up to date. Initialize_Mesh and
 * Initialize_UIVertices join the main, fan and bevel buffers, hand them over with the caps and
 * raise the flags again. Settings live in parallel lists indexed by shape, which grow on demand.
 */
#include "strokes/line.h"

#include "engine/render/mesh.h"
#include "strokes/curves.h"

namespace Brushworks {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr const char* kClassWord = "Line";

// `a` itself when there is nothing to append, else `a` followed by `b`.
template <typename T>
const std::vector<T>& Concat(const std::vector<T>& a, const std::vector<T>& b, std::vector<T>& scratch) {
  // The result may refer to either `a` or `scratch`, so both must outlive its use. A line without
  // extra pieces is passed on without a copy.
  if (b.empty()) return a;
  scratch = a;
  scratch.insert(scratch.end(), b.begin(), b.end());
  return scratch;
}

}  // namespace

void BrushworksExtensions::Change_Joins(Line& line, int shape, const LineJoinArgs& args) {
  line.Change_Joins(shape, args.miter, args.round, args.bevel, args.last, args.limit, args.angle, args.inaccuracy);
}

Line::Line(Mode mode, std::string objectName, const std::string& canvas)
    : CappedStrokeObject(kClassWord, mode, std::move(objectName), canvas, true) {
  Initialize();
}

void Line::Create_Game(std::unique_ptr<Line>& line, const OptionalName& name) {
  Make(line, kClassWord, Mode::Game, name, nullptr, "Create_Game");
}

void Line::Create_Editor(std::unique_ptr<Line>& line, const OptionalName& name) {
  Make(line, kClassWord, Mode::Editor, name, nullptr, "Create_Editor");
}

void Line::Create_Canvas(std::unique_ptr<Line>& line, const OptionalName& name, const OptionalName& canvas) {
  // Only this mode hands on a canvas name; the other two pass null in its place.
  Make(line, kClassWord, Mode::Canvas, name, &canvas, "Create_Canvas");
}

// Empties the settings along with the geometry, so caps, joins and UV steps have to be given again
// afterwards. The flags are raised last, when the empty buffers match the empty line.
void Line::Initialize() {
  InitializeSkeleton();
  InitializeCaps();
  uvOffset.clear();
  step.clear();
  correction.clear();
  startCap.clear();
  endCap.clear();
  miter.clear();
  round.clear();
  bevel.clear();
  last.clear();
  limit.clear();
  angle.clear();
  inaccuracy.clear();
  bevelTriangles.clear();
  roundVertices.clear();
  roundTriangles.clear();
  roundUV.clear();
  roundColors.clear();
  SetCapsAndJoinsFlags();
}

// Marks all cap and join buffers as up to date. The main ribbon's flags are raised separately, by
// SetMainFlags.
void Line::SetCapsAndJoinsFlags() {
  capsVerticesRight = capsUVRight = capsColorsRight = segmentsCapsRight = true;
  segmentsJoinsRight = joinsRight = roundRight = roundTrianglesRight = roundUVRight = roundColorsRight =
      bevelTrianglesRight = true;
}

int Line::Get_Segments(int shape) {
  // The negative case is refused first, so the cast to an unsigned index below cannot wrap round.
  if (!Require(shape >= 0, "Get_Segments", "shape >= 0")) return 0;
  if (!Require(shape < Get_Shapes(), "Get_Segments", "shape < positions.Length")) return 0;
  // Points are joined in sequence, so 5 points make 4 segments.
  return static_cast<int>(real[static_cast<std::size_t>(shape)].size()) - 1;
}

// --- Shapes ----------------------------------------------------------------------

void Line::Positions(int shape, std::vector<Vector3> positions) {
  // Checks come before the store, so a refused call leaves the shape as it was.
  if (!Require(shape >= 0, "Positions", "shape >= 0")) return;
  if (!Require(positions.size() >= 2, "Positions", "positions.Length >= 2")) return;
  StoreShape(shape, std::move(positions));
}

// The flat overloads only convert their points; the checks happen in the Vector3 version they
// call.
void Line::Positions(int shape, const std::vector<Vector2>& positions) { Positions(shape, *ToVector3(&positions)); }

void Line::Positions_CatmullRom(int shape, const std::vector<Vector3>& points, int segments, bool uniformly) {
  const char* op = "Positions_CatmullRom";
  const int n = static_cast<int>(points.size());
  if (!Require(shape >= 0, op, "shape >= 0")) return;
  if (!Require(n >= 3, op, "positions.Length >= 3")) return;
  // One segment per span is the least that keeps every given point; fewer would leave a negative
  // number of samples to insert.
  if (!Require(segments >= n - 1, op, "segments >= positions.Length - 1")) return;
  // An even split has no place for a remainder: 4 points have 3 spans, so 6 segments are accepted
  // and 7 are refused.
  if (uniformly && !Require(segments % (n - 1) == 0, op, "segments % (positions.Length - 1) == 0")) return;
  // `segments` counts pieces here but points in Curves, hence the one more: 6 segments need 7
  // points.
  StoreShape(shape, Curves::Shape_CatmullRom(points, segments + 1, uniformly));
}

void Line::Positions_CatmullRom(int shape, const std::vector<Vector2>& points, int segments, bool uniformly) {
  Positions_CatmullRom(shape, *ToVector3(&points), segments, uniformly);
}

void Line::Positions_QuadraticBezier(int shape, const std::vector<Vector3>& points, int segments, bool uniformly) {
  const char* op = "Positions_QuadraticBezier";
  const int n = static_cast<int>(points.size());
  if (!Require(shape >= 0, op, "shape >= 0")) return;
  if (!Require(n >= 3, op, "positions.Length >= 3")) return;
  // Each curve after the first adds two points and starts at the end of the one before, so 3, 5 or
  // 7 points fit and 4 do not.
  if (!Require((n - 1) % 2 == 0, op, "(positions.Length - 1) % 2 == 0")) return;
  if (!Require(segments >= (n - 1) / 2, op, "segments >= (positions.Length - 1) / 2")) return;
  // 5 points make two curves, so an even split needs an even number of segments; 8 give each curve
  // 4.
  if (uniformly && !Require(segments % ((n - 1) / 2) == 0, op, "segments % ((positions.Length - 1) / 2) == 0")) return;
  StoreShape(shape, Curves::Shape_QuadraticBezier(points, segments + 1, uniformly));
}

void Line::Positions_QuadraticBezier(int shape, const std::vector<Vector2>& points, int segments, bool uniformly) {
  Positions_QuadraticBezier(shape, *ToVector3(&points), segments, uniformly);
}

void Line::Positions_CubicBezier(int shape, const std::vector<Vector3>& points, int segments, bool uniformly) {
  const char* op = "Positions_CubicBezier";
  const int n = static_cast<int>(points.size());
  if (!Require(shape >= 0, op, "shape >= 0")) return;
  if (!Require(n >= 4, op, "positions.Length >= 4")) return;
  // Each further cubic adds three points, so 4, 7 or 10 points fit.
  if (!Require((n - 1) % 3 == 0, op, "(positions.Length - 1) % 3 == 0")) return;
  // Every curve needs at least one segment: 7 points make two curves and so need 2.
  if (!Require(segments >= (n - 1) / 3, op, "segments >= (positions.Length - 1) / 3")) return;
  if (uniformly && !Require(segments % ((n - 1) / 3) == 0, op, "segments % ((positions.Length - 1) / 3) == 0")) return;
  StoreShape(shape, Curves::Shape_CubicBezier(points, segments + 1, uniformly));
}

void Line::Positions_CubicBezier(int shape, const std::vector<Vector2>& points, int segments, bool uniformly) {
  Positions_CubicBezier(shape, *ToVector3(&points), segments, uniformly);
}

std::vector<Vector3> Line::Shape_Rectangle(const Vector3& p, float w, float h) {
  // Starts and ends at `p`, the repeated corner closing the outline: 5 points, 4 segments. The
  // corners run counter-clockwise when y points up.
  return {p, p + Vector3(w, 0.0f, 0.0f), p + Vector3(w, h, 0.0f), p + Vector3(0.0f, h, 0.0f), p};
}

std::vector<Vector3> Line::Shape_Ellipse(const Vector3& p, float w, float h, int segments) {
  auto out = Curves::Shape_Ellipse(p, w, h, segments);
  // Copies the first point rather than computing it at the full turn, where rounding would leave a
  // tiny gap. `segments` must be at least 1 for there to be a first point; the callers demand 3.
  out.push_back(out.front());
  return out;
}

void Line::Positions_Rectangle(int shape, const Vector3& p, float length) {
  if (!Require(shape >= 0, "Positions_Rectangle", "shape >= 0")) return;
  // The negated comparison refuses zero and negative lengths, but a NaN passes it.
  if (!Require(!(length <= 0.0f), "Positions_Rectangle", "length > 0f")) return;
  StoreShape(shape, Shape_Rectangle(p, length, length));
}
void Line::Positions_Rectangle(int shape, const Vector2& p, float length) { Positions_Rectangle(shape, ToVector3(p), length); }
void Line::Positions_Rectangle(int shape, const Vector3& p, float w, float h) {
  if (!Require(shape >= 0, "Positions_Rectangle", "shape >= 0")) return;
  if (!Require(!(w <= 0.0f), "Positions_Rectangle", "width > 0f")) return;
  if (!Require(!(h <= 0.0f), "Positions_Rectangle", "height > 0f")) return;
  StoreShape(shape, Shape_Rectangle(p, w, h));
}
void Line::Positions_Rectangle(int shape, const Vector2& p, float w, float h) {
  Positions_Rectangle(shape, ToVector3(p), w, h);
}

void Line::Positions_Ellipse(int shape, const Vector3& p, float length, int segments) {
  if (!Require(shape >= 0, "Positions_Ellipse", "shape >= 0")) return;
  if (!Require(!(length <= 0.0f), "Positions_Ellipse", "length > 0f")) return;
  if (!Require(segments >= 3, "Positions_Ellipse", "segments >= 3")) return;
  // `length` is the full width and height, so the circle's radius is half of it.
  StoreShape(shape, Shape_Ellipse(p, length, length, segments));
}
void Line::Positions_Ellipse(int shape, const Vector2& p, float length, int segments) {
  Positions_Ellipse(shape, ToVector3(p), length, segments);
}
void Line::Positions_Ellipse(int shape, const Vector3& p, float w, float h, int segments) {
  if (!Require(shape >= 0, "Positions_Ellipse", "shape >= 0")) return;
  if (!Require(!(w <= 0.0f), "Positions_Ellipse", "width > 0f")) return;
  if (!Require(!(h <= 0.0f), "Positions_Ellipse", "height > 0f")) return;
  if (!Require(segments >= 3, "Positions_Ellipse", "segments >= 3")) return;
  StoreShape(shape, Shape_Ellipse(p, w, h, segments));
}
void Line::Positions_Ellipse(int shape, const Vector2& p, float w, float h, int segments) {
  Positions_Ellipse(shape, ToVector3(p), w, h, segments);
}

// --- Settings --------------------------------------------------------------------------

void Line::Change_UV(int shape, float s, bool c) {
  if (!Require(!(s < 0.0f), "Change_UV", "step >= 0f")) return;
  if (!Require(shape >= 0, "Change_UV", "shape >= 0")) return;
  const auto k = static_cast<std::size_t>(shape);
  // Both lists grow together and keep equal lengths, so testing one is enough. Giving shape 3 its
  // settings first fills shapes 0 to 2 with step 0 and no correction.
  if (step.size() < k + 1) {
    step.resize(k + 1, 0.0f);
    correction.resize(k + 1, false);
  }
  step[k] = s;
  correction[k] = c;
  // Only texture coordinates depend on these values, so no vertex or colour flag is lowered.
  Initialize_UV();
}

void Line::Change_Caps(int shape, Cap start, Cap end) {
  if (!Require(shape >= 0, "Change_Caps", "shape >= 0")) return;
  const auto k = static_cast<std::size_t>(shape);
  // Shapes skipped over while growing get no cap at either end.
  if (startCap.size() < k + 1) {
    startCap.resize(k + 1, Cap::None);
    endCap.resize(k + 1, Cap::None);
  }
  startCap[k] = start;
  endCap[k] = end;
  Initialize_Caps();
}

void Line::Change_Joins(int shape, bool m, int r, bool b, bool l, float lim, float a, float inacc) {
  // All checks run before the first write, so a refused call cannot leave the seven lists half
  // changed.
  if (!Require(r >= 0, "Change_Joins", "round >= 0")) return;
  if (!Require(!(lim <= 0.0f), "Change_Joins", "limit > 0f")) return;
  if (!Require(!(a <= 0.0f), "Change_Joins", "angle > 0f")) return;
  if (!Require(!(inacc <= 0.0f), "Change_Joins", "inaccuracy > 0f")) return;
  if (!Require(shape >= 0, "Change_Joins", "shape >= 0")) return;
  const auto k = static_cast<std::size_t>(shape);
  // Skipped shapes get miter, bevel and last off and round 0. Their limit, angle and inaccuracy
  // are 0, values this method refuses from a caller, so they mark a shape whose joins were never
  // set.
  if (miter.size() < k + 1) {
    miter.resize(k + 1, false);
    round.resize(k + 1, 0);
    bevel.resize(k + 1, false);
    last.resize(k + 1, false);
    limit.resize(k + 1, 0.0f);
    angle.resize(k + 1, 0.0f);
    inaccuracy.resize(k + 1, 0.0f);
  }
  miter[k] = m;
  round[k] = r;
  bevel[k] = b;
  last[k] = l;
  limit[k] = lim;
  angle[k] = a;
  inaccuracy[k] = inacc;
  Initialize_Joins();
}

// --- Flag groups ---------------------------------------------------------------------------

void Line::Initialize_Width() {
  // Main and cap colours stay valid, as a new width does not recolour them. structureRight is
  // lowered by every group here alongside its own flags; a new group must do the same.
  mainVerticesRight = mainUVRight = structureRight = capsVerticesRight = capsUVRight = joinsRight = false;
  // The fan and bevel buffers were cut to what the last build used: a
  // wider or narrower ribbon may turn its corners into more pieces.
  roundRight = roundTrianglesRight = roundUVRight = roundColorsRight = bevelTrianglesRight = false;
}

// A colour change moves nothing, so vertices and texture coordinates are kept.
void Line::Initialize_Color() { mainColorsRight = structureRight = capsColorsRight = roundColorsRight = false; }

void Line::Initialize_Offset() {
  // Beyond what a width change lowers, this includes visualRight; the caps' texture coordinates
  // are left valid.
  visualRight = mainVerticesRight = mainUVRight = structureRight = capsVerticesRight = joinsRight = false;
  roundRight = roundTrianglesRight = roundUVRight = roundColorsRight = bevelTrianglesRight = false;
}

void Line::Initialize_PositionChanged() {
  // Leaves visualRight and the texture coordinates of the main ribbon and caps alone. The fan's
  // coordinates are lowered with its vertices, since a moved corner may need another number of
  // pieces.
  mainVerticesRight = structureRight = capsVerticesRight = joinsRight = false;
  roundRight = roundTrianglesRight = roundUVRight = roundColorsRight = bevelTrianglesRight = false;
}

void Line::Initialize_UV() { mainUVRight = structureRight = capsUVRight = roundUVRight = false; }
// Caps and joins lower only their per-segment flag and structureRight here, not the vertex flags
// that a width or position change lowers.
void Line::Initialize_Caps() { segmentsCapsRight = structureRight = false; }
void Line::Initialize_Joins() { segmentsJoinsRight = structureRight = false; }

// --- Geometry helpers -----------------------------------------------------------------------

float Line::Math_Divider(const Vector3& p1, const Vector3& p2, const Vector3& p3, const Vector3& p4) {
  // The cross product of the two lines' directions in the xy plane. It is 0 for parallel lines, so
  // callers must test it before passing it to Math_Intersection as `div`.
  return (p1.x - p2.x) * (p3.y - p4.y) - (p1.y - p2.y) * (p3.x - p4.x);
}

// Crosses the endless lines through p1-p2 and p3-p4, so the result may lie outside both segments;
// z is taken from p2. For (0,0)-(2,0) and (1,-1)-(1,1) the divider is 4 and the result is (1,0).
Vector3 Line::Math_Intersection(const Vector3& p1, const Vector3& p2, const Vector3& p3, const Vector3& p4, float div) {
  const float a = p1.x * p2.y - p1.y * p2.x;
  const float b = p3.x * p4.y - p3.y * p4.x;
  return Vector3((a * (p3.x - p4.x) - (p1.x - p2.x) * b) / div, (a * (p3.y - p4.y) - (p1.y - p2.y) * b) / div, p2.z);
}

float Line::Math_Orientation(const Vector3& p1, const Vector3& p2, const Vector3& p3) {
  // Negative for a left turn at p2 with y up, positive for a right turn, 0 when the points lie on
  // one line: (0,0), (1,0), (1,1) gives -1. This is the opposite sign of the usual cross product.
  return (p2.y - p1.y) * (p3.x - p1.x) - (p2.x - p1.x) * (p3.y - p1.y);
}

// --- Assembly ----------------------------------------------------------------------------------

void Line::Initialize_Mesh() {
  // These hold the joined lists that Concat may return by reference, so they must live until
  // FillMesh is done.
  std::vector<Vector3> v;
  std::vector<Vector2> u;
  std::vector<Color> c;
  // Fan and bevel indices are appended unchanged, so they must already count in the joined vertex
  // list, where the main vertices come first and the fan's follow.
  std::vector<std::uint32_t> extra = roundTriangles, t;
  extra.insert(extra.end(), bevelTriangles.begin(), bevelTriangles.end());
  mesh->Clear();
  mesh->MarkDynamic();
  // Vertices, texture coordinates and colours are joined in the same order, so that one index
  // means the same vertex in all three.
  FillMesh(*mesh, Concat(mainVertices, roundVertices, v), Concat(mainTriangles, extra, t), Concat(mainUV, roundUV, u),
           Concat(mainColors, roundColors, c));
  // Starts afresh from the main mesh on every build and grows by the caps below, so bounds never
  // keep the extent of an older shape.
  bounds = mesh->bounds();
  SetMainFlags();
  renderRight = false;
  // Cleared even when there are no caps now, so that caps taken away since the last build
  // disappear.
  meshCaps->Clear();
  meshCaps->MarkDynamic();
  FillMesh(*meshCaps, capsVertices, capsTriangles, capsUV, capsColors);
  // Without caps the caps mesh has no place to enclose.
  if (meshCaps->vertexCount() > 0) bounds.Encapsulate(meshCaps->bounds());
  SetCapsAndJoinsFlags();
}

void Line::Initialize_UIVertices() {
  std::vector<Vector3> v;
  std::vector<Vector2> u;
  std::vector<Color> c;
  std::vector<std::uint32_t> extra = roundTriangles;
  extra.insert(extra.end(), bevelTriangles.begin(), bevelTriangles.end());
  // Main and extra triangles stay apart here, unlike in Initialize_Mesh, and the last argument
  // tells where the main vertices end in the joined list.
  FillUIVertices(uiVertices, Concat(mainVertices, roundVertices, v), mainTriangles, extra, Concat(mainUV, roundUV, u),
                 Concat(mainColors, roundColors, c), mainVertices.size());
  SetMainFlags();
  // Caps have no extra pieces, so the extra list is empty and the main count covers all their
  // vertices.
  FillUIVertices(uiVerticesCaps, capsVertices, capsTriangles, {}, capsUV, capsColors, capsVertices.size());
  SetCapsAndJoinsFlags();
}

}  // namespace Brushworks
