#pragma once
// Segment sets: the positions of every shape taken in pairs (0 and 1, 2 and
// 3, ...), each pair one straight quad whose width may differ at its two
// ends, with square caps beyond either end in a second mesh (or canvas
// renderer) named after the object with " Caps", so that the caps can have a
// material of their own; a Left cap shows the left half of that material's
// texture, a Right cap the right half. Shapes come as raw pairs or from the
// cross, parallel-sides and grid generators. Widths, colours and offsets are
// set per shape, per position or per segment; the texture step, the texture
// correction of tapered segments and the caps per shape or per segment.
#include <memory>
#include <vector>

#include "strokes/stroke_object.h"

namespace Brushworks {

class Lines : public CappedStrokeObject {
 public:
  static void Create_Game(std::unique_ptr<Lines>& lines, const OptionalName& name);
  static void Create_Editor(std::unique_ptr<Lines>& lines, const OptionalName& name);
  static void Create_Canvas(std::unique_ptr<Lines>& lines, const OptionalName& name, const OptionalName& canvas);
  static void Destroy(std::unique_ptr<Lines>& lines) { lines.reset(); }

  // Segments of the shape: its positions / 2.
  int Get_Segments(int shape) override;

  // At least 2 positions, and an even number; the shape takes the array.
  void Positions(int shape, std::vector<Vector3> positions);
  void Positions(int shape, const std::vector<Vector2>& positions);
  // The two diagonals of the rectangle with its corner at `position`.
  void Positions_Cross(int shape, const Vector3& position, float length);
  void Positions_Cross(int shape, const Vector2& position, float length);
  void Positions_Cross(int shape, const Vector3& position, float width, float height);
  void Positions_Cross(int shape, const Vector2& position, float width, float height);
  // Its left and right sides.
  void Positions_Parallel(int shape, const Vector3& position, float length);
  void Positions_Parallel(int shape, const Vector2& position, float length);
  void Positions_Parallel(int shape, const Vector3& position, float width, float height);
  void Positions_Parallel(int shape, const Vector2& position, float width, float height);
  // The inner lines of a grid of rows x columns cells over it (no outline).
  void Positions_Grid(int shape, const Vector3& position, float length, int counts);
  void Positions_Grid(int shape, const Vector2& position, float length, int counts);
  void Positions_Grid(int shape, const Vector3& position, float width, float height, int counts);
  void Positions_Grid(int shape, const Vector2& position, float width, float height, int counts);
  void Positions_Grid(int shape, const Vector3& position, float length, int rows, int columns);
  void Positions_Grid(int shape, const Vector2& position, float length, int rows, int columns);
  void Positions_Grid(int shape, const Vector3& position, float width, float height, int rows, int columns);
  void Positions_Grid(int shape, const Vector2& position, float width, float height, int rows, int columns);

  void Change_Width_Segments(int shape, int segment, float width);
  void Change_Color_Segments(int shape, int segment, const Color& color);
  void Change_Offset_Segments(int shape, int segment, const Vector3& offset);
  void Change_Offset_Segments(int shape, int segment, const Vector2& offset) {
    Change_Offset_Segments(shape, segment, ToVector3(offset));
  }
  // Step 0 spans the texture once along each segment, otherwise the
  // segment's length over the step; `correction` keeps the texture's
  // proportions along a tapered segment.
  void Change_UV(int shape, float step, bool correction);
  void Change_UV_Segments(int shape, int segment, float step, bool correction);
  void Change_Caps(int shape, Cap startCap, Cap endCap);
  void Change_Caps_Segments(int shape, int segment, Cap startCap, Cap endCap);

 private:
  friend class StrokeObject;  // its factories make objects
  Lines(Mode mode, std::string name, const std::string& canvas);
  static std::vector<Vector3> Shape_Cross(const Vector3& p, float w, float h);
  static std::vector<Vector3> Shape_Parallel(const Vector3& p, float w, float h);
  static std::vector<Vector3> Shape_Grid(const Vector3& p, float w, float h, int rows, int columns);
  bool CheckRectangle(const char* operation, int shape, float w, float h, bool square);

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
  Cap StartCap(std::size_t shape, std::size_t segment) const { return Lookup(startCaps, startCap, shape, segment); }
  Cap EndCap(std::size_t shape, std::size_t segment) const { return Lookup(endCaps, endCap, shape, segment); }

  std::vector<float> step;
  std::vector<std::vector<float>> steps;
  std::vector<bool> correction;
  std::vector<std::vector<bool>> corrections;
  std::vector<Cap> startCap, endCap;
  std::vector<std::vector<Cap>> startCaps, endCaps;
  std::vector<std::vector<float>> uvOffsetY;
};

}  // namespace Brushworks
