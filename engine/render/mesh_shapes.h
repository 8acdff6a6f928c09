#pragma once
// Procedural meshes from a few shape kinds (rounded boxes, ellipsoids,
// capsules, cones, lathed and extruded outlines, grids), with smooth normals
// one vertex colour per shape and texture coordinates (a flat outline's caps
// map the picture onto the outline's bounds, so a photo face fits its plate). A MeshBuilder gathers shapes, each placed
// by its own pose, into one mesh. The same calls give the same mesh, vertex
// for vertex, so content built from them is deterministic.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine::render {

class Mesh;

class MeshBuilder {
 public:
  // Where the next shapes go, relative to the mesh: scaled, then rotated,
  // then moved. Normals follow.
  struct Pose {
    Vector3 position{0.0f};
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 scale{1.0f};
  };

  void SetPose(const Pose& pose) { pose_ = pose; }
  void SetColor(const Color& color) { color_ = color; }

  // A box of `size` whose edges are rounded with `radius` (at most half the
  // smallest side), `segments` steps per quarter circle.
  void RoundedBox(const Vector3& size, float radius, int segments = 4);
  // An ellipsoid with these radii, `rings` from pole to pole and `sectors`
  // around y.
  void Ellipsoid(const Vector3& radii, int rings = 12, int sectors = 20);
  // A capsule along y: `height` includes both caps.
  void Capsule(float radius, float height, int rings = 6, int sectors = 16);
  // A cone along y from a base of `radius` at y = 0 to its tip at `height`,
  // with the tip rounded by `tipRadius` (0: sharp).
  void Cone(float radius, float height, float tipRadius = 0.0f, int sectors = 18);
  // A surface of revolution about y through the profile points (radius, y),
  // bottom to top. A first or last point of radius 0 closes the end.
  void Lathe(const std::vector<Vector2>& profile, int sectors = 18);
  // A flat outline (x, y; counter-clockwise, simple) extruded along z by
  // `depth` around z = 0, with its side edges rounded by `bevel`.
  void Extrude(const std::vector<Vector2>& outline, float depth, float bevel = 0.0f);
  // A flat grid in x/y of `size`, `columns` by `rows` cells, facing -z, its
  // top edge at y = 0 (for cloth: a cape hangs from its top row). Double
  // sided, it has a second layer of vertices facing +z at the same places.
  void Grid(const Vector2& size, int columns, int rows, bool doubleSided = false);

  int vertexCount() const { return static_cast<int>(positions_.size()); }
  const std::vector<Vector3>& positions() const { return positions_; }

  // The gathered shapes as a mesh.
  std::shared_ptr<Mesh> ToMesh(const std::string& name) const;

 private:
  std::uint32_t Add(const Vector3& p, const Vector3& n, const Vector2& uv);
  void Tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) { indices_.insert(indices_.end(), {a, b, c}); }
  // A rows x columns lattice of vertices already added from `first`; the
  // last column is joined to the first when `wrap`.
  void Lattice(std::uint32_t first, int rows, int columns, bool wrap);

  Pose pose_;
  Color color_ = Color::White();
  std::vector<Vector3> positions_, normals_;
  std::vector<Vector2> uvs_;
  std::vector<Color> colors_;
  std::vector<std::uint32_t> indices_;
};

}  // namespace engine::render
