#pragma once
// Ribbon lines: each shape, a polyline of at least two positions, drawn as
// one continuous ribbon: a quad along every segment, joins at the inner
// points (mitred corners, rounded fans or bevel triangles, on the outer side
// of each turn, with the inner corners meeting), and optional caps beyond
// the two ends in a second drawable named after the line with " Caps", which
// has a material of its own. Texture coordinates run per segment, by a
// step, or once along the whole shape (step +infinity), and may be corrected
// for what the joins and a changing width did to the quads.
#include <memory>
#include <vector>

#include "strokes/stroke_object.h"

namespace Brushworks {

class Line;

// The join settings of one shape, as the pen's settings carry them.
class BrushworksExtensions {
 public:
  struct LineJoinArgs {
    bool miter = false;
    std::int32_t round = 0;
    bool bevel = false;
    bool last = false;
    float limit = 0.0f;
    float angle = 0.0f;
    float inaccuracy = 0.0f;
  };
  static void Change_Joins(Line& line, int shape, const LineJoinArgs& args);
};

class Line : public CappedStrokeObject {
 public:
  static void Create_Game(std::unique_ptr<Line>& line, const OptionalName& name);
  static void Create_Editor(std::unique_ptr<Line>& line, const OptionalName& name);
  static void Create_Canvas(std::unique_ptr<Line>& line, const OptionalName& name, const OptionalName& canvas);
  static void Destroy(std::unique_ptr<Line>& line) { line.reset(); }

  // Segments of the shape: its positions - 1 (-1 for an emptied shape).
  int Get_Segments(int shape) override;

  // Shapes. `segments` counts segments: a shape gets segments + 1 positions.
  void Positions(int shape, std::vector<Vector3> positions);
  void Positions(int shape, const std::vector<Vector2>& positions);
  void Positions_CatmullRom(int shape, const std::vector<Vector3>& points, int segments, bool uniformly);
  void Positions_CatmullRom(int shape, const std::vector<Vector2>& points, int segments, bool uniformly);
  void Positions_QuadraticBezier(int shape, const std::vector<Vector3>& points, int segments, bool uniformly);
  void Positions_QuadraticBezier(int shape, const std::vector<Vector2>& points, int segments, bool uniformly);
  void Positions_CubicBezier(int shape, const std::vector<Vector3>& points, int segments, bool uniformly);
  void Positions_CubicBezier(int shape, const std::vector<Vector2>& points, int segments, bool uniformly);
  // A rectangle with its corner at `position`, closing on its first point.
  void Positions_Rectangle(int shape, const Vector3& position, float length);
  void Positions_Rectangle(int shape, const Vector2& position, float length);
  void Positions_Rectangle(int shape, const Vector3& position, float width, float height);
  void Positions_Rectangle(int shape, const Vector2& position, float width, float height);
  // An ellipse closing on its first point.
  void Positions_Ellipse(int shape, const Vector3& position, float length, int segments);
  void Positions_Ellipse(int shape, const Vector2& position, float length, int segments);
  void Positions_Ellipse(int shape, const Vector3& position, float width, float height, int segments);
  void Positions_Ellipse(int shape, const Vector2& position, float width, float height, int segments);

  // Step 0: the texture once along each segment; +infinity: once along the
  // whole shape; otherwise the segment's length over the step.
  void Change_UV(int shape, float step, bool correction);
  void Change_Caps(int shape, Cap startCap, Cap endCap);
  // `round` is the shape's budget of rounded-join pieces (0: none), `limit`
  // the farthest a moved corner may go, `angle` the angle between a fan's
  // pieces and `inaccuracy` the tolerance of the turn test; `last` also
  // joins the last segment to the first.
  void Change_Joins(int shape, bool miter, int round, bool bevel, bool last, float limit, float angle, float inaccuracy);

  // What the last build made at each joint of a shape (entry j: the joint
  // at position j + 1; entry n - 2 the closing joint): its side, and -1
  // mitred, -2 bevelled or the number of fan vertices.
  const std::vector<Orientation>& Get_JoinsOrientation(int shape) const { return joinsOrientation.at(shape); }
  const std::vector<int>& Get_JoinsType(int shape) const { return joinsType.at(shape); }
  const std::vector<Vector2>& Get_UVOffset(int shape) const { return uvOffset.at(shape); }

  static float Math_Divider(const Vector3& p1, const Vector3& p2, const Vector3& p3, const Vector3& p4);
  static Vector3 Math_Intersection(const Vector3& p1, const Vector3& p2, const Vector3& p3, const Vector3& p4, float div);
  // Positive for a clockwise turn (y up), negative counter-clockwise, 0 straight.
  static float Math_Orientation(const Vector3& p1, const Vector3& p2, const Vector3& p3);
  static std::vector<Vector3> Shape_Rectangle(const Vector3& position, float width, float height);
  static std::vector<Vector3> Shape_Ellipse(const Vector3& position, float width, float height, int segments);

 private:
  friend class StrokeObject;  // its factories make objects
  Line(Mode mode, std::string name, const std::string& canvas);

  void Initialize() override;
  bool Draw_Structure(const char* method, const Vector3* position) override;
  void Initialize_Mesh() override;
  void Initialize_UIVertices() override;
  void Initialize_Width() override;
  void Initialize_Color() override;
  void Initialize_Offset() override;
  void Initialize_PositionChanged() override;
  void Initialize_UV();
  void Initialize_Caps();
  void Initialize_Joins();
  void SetCapsAndJoinsFlags();

  // The build's steps (line_geometry.cpp).
  struct Pass;
  void BuildSegments(Pass& pass, std::size_t k, const Vector3* viewer);
  enum class Joint { None, Abandoned, Mitred, Rounded, Bevelled };
  void BuildJoints(Pass& pass, std::size_t k);
  Joint BuildJoint(Pass& pass, std::size_t k, const Vector3& J, std::uint32_t ai, std::uint32_t bi, bool right, float r,
                   int& budget, bool closing, Vector2* offsets);
  int BuildFan(Pass& pass, std::size_t k, const Vector3& J, std::uint32_t ai, std::uint32_t bi, bool right, float r,
               int& budget, bool charge);
  void BuildUV(std::size_t k, std::size_t g0);
  void BuildJoinUVAndColors(Pass& pass, std::size_t k, std::size_t g0);

  std::vector<float> step;
  std::vector<bool> correction;
  std::vector<Cap> startCap, endCap;
  int segmentsRound = 0;
  int segmentsBevel = 0;
  std::vector<bool> miter;
  std::vector<int> round;
  std::vector<bool> bevel;
  std::vector<bool> last;
  std::vector<float> limit;
  std::vector<float> angle;
  std::vector<float> inaccuracy;
  std::vector<std::uint32_t> bevelTriangles;
  std::vector<Vector3> roundVertices;
  std::vector<std::uint32_t> roundTriangles;
  std::vector<Vector2> roundUV;
  std::vector<Color> roundColors;
  std::vector<std::vector<Orientation>> joinsOrientation;
  std::vector<std::vector<int>> joinsType;
  std::vector<std::vector<Vector2>> uvOffset;
  bool segmentsJoinsRight = true;
  bool joinsRight = true;
  bool roundRight = true;
  bool roundTrianglesRight = true;
  bool roundUVRight = true;
  bool roundColorsRight = true;
  bool bevelTrianglesRight = true;
  // Whether the last join recount found any join setting (so that switching
  // them all off drops what they built).
  bool joinsBuilt = false;
};

}  // namespace Brushworks
