#pragma once
// Mesh: vertex streams (positions, normals, UVs, colours, tangents) and one
// index list per sub-mesh (32-bit indices). The GPU copy is refreshed on the
// next draw after any change.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine::render {

enum class MeshTopology { Triangles, Lines, LineStrip, Points };

class Mesh : public Object {
 public:
  explicit Mesh(std::string name = "Mesh") : Object(std::move(name)) {}
  // A copy is a new mesh with the same data (a per-instance copy).
  Mesh(const Mesh& other);
  ~Mesh() override;
  static std::shared_ptr<Mesh> Create(std::string name = "Mesh") { return std::make_shared<Mesh>(std::move(name)); }

  // Frequently rewritten meshes keep a streaming GPU buffer.
  void MarkDynamic() { dynamic_ = true; }
  bool isDynamic() const { return dynamic_; }

  const std::vector<Vector3>& vertices() const { return vertices_; }
  const std::vector<Vector3>& normals() const { return normals_; }
  const std::vector<Vector2>& uv() const { return uv_; }
  const std::vector<Color32>& colors32() const { return colors_; }
  const std::vector<Vector4>& tangents() const { return tangents_; }
  int vertexCount() const { return static_cast<int>(vertices_.size()); }

  // Setting fewer vertices than the indices name throws at the next
  // SetTriangles/validation; the other streams must be empty or match.
  void SetVertices(std::vector<Vector3> v);
  void SetNormals(std::vector<Vector3> n);
  void SetUVs(std::vector<Vector2> uv);
  void SetColors(const std::vector<Color>& c);
  void SetColors32(std::vector<Color32> c);
  void SetTangents(std::vector<Vector4> t);

  int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
  void SetSubMeshCount(int count);
  // Throws ArgumentException for an index past the vertices or a triangle
  // list whose length is not a multiple of 3.
  void SetTriangles(std::vector<std::uint32_t> indices, int subMesh = 0, bool calculateBounds = true);
  void SetIndices(std::vector<std::uint32_t> indices, MeshTopology topology, int subMesh = 0,
                  bool calculateBounds = true);
  const std::vector<std::uint32_t>& GetIndices(int subMesh = 0) const;
  MeshTopology GetTopology(int subMesh = 0) const;
  // Every sub-mesh's triangles, in order.
  std::vector<std::uint32_t> triangles() const;

  void RecalculateNormals();
  void RecalculateBounds();
  const Bounds& bounds() const { return bounds_; }
  void SetBounds(const Bounds& b) { bounds_ = b; }

  // Empties every stream and sub-mesh (keeps the GPU buffers for reuse).
  void Clear();

  // Replaces this mesh's contents by all of `meshes` one after another, in
  // one sub-mesh of their triangles (their transforms play no part). A
  // stream (normals, UVs, colours, tangents) is kept when every mesh with
  // vertices has it. `meshes` must not hold this mesh.
  void CombineMeshes(const std::vector<const Mesh*>& meshes);

  // Binds the vertex array for drawing, uploading what changed (needs a
  // context); whether it uploaded.
  bool BindForDraw();
  // Draws one sub-mesh of the bound vertex array.
  void DrawSubMesh(int subMesh) const;

  std::uint64_t version() const { return version_; }

 protected:
  void DestroyNow() override;

 private:
  struct SubMesh {
    std::vector<std::uint32_t> indices;
    MeshTopology topology = MeshTopology::Triangles;
    std::size_t offset = 0;  // in the index buffer, in indices
  };
  void Changed() {
    dirty_ = true;
    ++version_;
  }
  void CheckIndices(const std::vector<std::uint32_t>& indices) const;
  void ReleaseGl();

  std::vector<Vector3> vertices_;
  std::vector<Vector3> normals_;
  std::vector<Vector2> uv_;
  std::vector<Color32> colors_;
  std::vector<Vector4> tangents_;
  std::vector<SubMesh> subMeshes_{1};
  Bounds bounds_;
  bool dynamic_ = false;
  bool dirty_ = true;
  bool indicesValid_ = true;  // every index names a vertex (checked at upload)
  std::uint64_t version_ = 0;

  unsigned vao_ = 0, vbo_ = 0, ebo_ = 0;
  std::size_t vboBytes_ = 0, eboBytes_ = 0;
  std::uintptr_t context_ = 0;
};

}  // namespace engine::render
