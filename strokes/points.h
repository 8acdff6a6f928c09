#pragma once
// Point strokes: every position of every shape drawn as one small square
// quad, all in one dynamic mesh. The drawing canvas's pen draws each stroke
// this way, re-sampling the finger's points along a Catmull-Rom curve.
//
// At most 16,250 positions (65,000 vertices) draw in Game and Editor mode:
// past that the draw throws TooManyVerticesException and leaves the mesh
// empty, and every later draw does the same until shapes are removed.
#include <memory>
#include <vector>

#include "strokes/stroke_object.h"

namespace Brushworks {

class Points : public StrokeObject {
 public:
  static constexpr int MAX_VERTICES = 65000;

  // The factories leave `points` as it was when they refuse.
  static void Create_Game(std::unique_ptr<Points>& points, const OptionalName& name);
  static void Create_Editor(std::unique_ptr<Points>& points, const OptionalName& name);
  static void Create_Canvas(std::unique_ptr<Points>& points, const OptionalName& name, const OptionalName& canvas);
  static void Destroy(std::unique_ptr<Points>& points) { points.reset(); }

  int Get_Segments(int shape) override;

  // Shapes. A shape takes the given array itself; the samplers and the
  // ellipse make arrays of their own.
  void Positions(int shape, std::vector<Vector3> positions);
  void Positions(int shape, const std::vector<Vector2>& positions);
  void Positions_CatmullRom(int shape, const std::vector<Vector3>& points, int segments, bool uniformly);
  void Positions_CatmullRom(int shape, const std::vector<Vector2>& points, int segments, bool uniformly);
  void Positions_QuadraticBezier(int shape, const std::vector<Vector3>& points, int segments, bool uniformly);
  void Positions_QuadraticBezier(int shape, const std::vector<Vector2>& points, int segments, bool uniformly);
  void Positions_CubicBezier(int shape, const std::vector<Vector3>& points, int segments, bool uniformly);
  void Positions_CubicBezier(int shape, const std::vector<Vector2>& points, int segments, bool uniformly);
  void Positions_Ellipse(int shape, const Vector3& position, float length, int segments);
  void Positions_Ellipse(int shape, const Vector2& position, float length, int segments);
  void Positions_Ellipse(int shape, const Vector3& position, float width, float height, int segments);
  void Positions_Ellipse(int shape, const Vector2& position, float width, float height, int segments);

  // Texture step: 0 spans the texture once over each quad, otherwise the
  // quad's width over the step.
  void Change_UV(int shape, float step);
  void Change_UV_Segments(int shape, int segment, float step);

 private:
  friend class StrokeObject;  // its factories make objects
  Points(Mode mode, std::string name, const std::string& canvas);
  template <typename Sampler>
  void Sampled(const char* operation, int shape, const std::vector<Vector3>* points, int segments, bool uniformly,
               Sampler sampler);

  void Initialize() override;
  bool Draw_Structure(const char* method, const Vector3* position) override;
  void Initialize_Mesh() override;
  void Initialize_UIVertices() override;
  void Initialize_UV();

  std::vector<float> step;
  std::vector<std::vector<float>> steps;
  // The vertex colours as the mesh takes them, converted once per quad.
  std::vector<engine::Color32> mainColors32;
};

}  // namespace Brushworks
