/*
 * Keeps a mesh's vertex streams and index lists in CPU memory and mirrors them into one vertex
 * array and two buffers of a GL context. The setters replace a stream and call Changed, which
 * marks the GPU copy stale and raises the version, without touching GL. BindForDraw makes the GL
 * objects on first use, interleaves the streams and uploads them when stale; DrawSubMesh then
 * draws one index range. BindForDraw therefore has to come before DrawSubMesh, with the same
 * context current.
 */
#include "engine/render/mesh.h"

#include <epoxy/gl.h>

#include <cstring>
#include <limits>

#include "engine/render/gl_context.h"

namespace engine::render {

namespace {

// One interleaved vertex as the shaders see it.
struct GpuVertex {
  float position[3];
  float normal[3];
  float uv[2];
  std::uint8_t color[4];
  float tangent[4];
};
// 12 + 12 + 8 + 4 + 16 bytes with no padding, so the stride and offsets that BindForDraw gives to
// GL match the packed data.
static_assert(sizeof(GpuVertex) == 52);

GLenum GlTopology(MeshTopology t) {
  switch (t) {
    case MeshTopology::Triangles: return GL_TRIANGLES;
    case MeshTopology::Lines: return GL_LINES;
    case MeshTopology::LineStrip: return GL_LINE_STRIP;
    case MeshTopology::Points: return GL_POINTS;
  }
  return GL_TRIANGLES;
}

}  // namespace

// The GL names, context and version stay at their defaults, so the copy makes its own buffers at
// its first BindForDraw. With shared names, both destructors would delete the same objects.
Mesh::Mesh(const Mesh& other)
    : Object(other),
      vertices_(other.vertices_),
      normals_(other.normals_),
      uv_(other.uv_),
      colors_(other.colors_),
      tangents_(other.tangents_),
      subMeshes_(other.subMeshes_),
      bounds_(other.bounds_),
      dynamic_(other.dynamic_) {}

Mesh::~Mesh() { ReleaseGl(); }

void Mesh::ReleaseGl() {
  // GL names have a meaning only in the context that made them. With another context current, the
  // same numbers could belong to other objects, so they are just forgotten.
  if (context_ && context_ == GlContext::Current()) {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ebo_) glDeleteBuffers(1, &ebo_);
  }
  vao_ = vbo_ = ebo_ = 0;
  vboBytes_ = eboBytes_ = 0;
  context_ = 0;
  // With the names at 0 and the data stale, a later BindForDraw builds everything anew from the
  // CPU streams.
  dirty_ = true;
}

void Mesh::DestroyNow() {
  ReleaseGl();
  Object::DestroyNow();
}

void Mesh::SetVertices(std::vector<Vector3> v) {
  vertices_ = std::move(v);
  Changed();
}
void Mesh::SetNormals(std::vector<Vector3> n) {
  normals_ = std::move(n);
  Changed();
}
void Mesh::SetUVs(std::vector<Vector2> uv) {
  uv_ = std::move(uv);
  Changed();
}
void Mesh::SetColors(const std::vector<Color>& c) {
  // Each Color is converted to a Color32 here, so colors32() returns the converted values and not
  // the ones passed in.
  colors_.assign(c.begin(), c.end());
  Changed();
}
void Mesh::SetColors32(std::vector<Color32> c) {
  colors_ = std::move(c);
  Changed();
}
void Mesh::SetTangents(std::vector<Vector4> t) {
  tangents_ = std::move(t);
  Changed();
}

void Mesh::SetSubMeshCount(int count) {
  if (count < 1) throw ArgumentException("a mesh has at least one sub-mesh");
  // Shrinking drops the last sub-meshes with their indices; growing adds empty triangle lists.
  subMeshes_.resize(static_cast<std::size_t>(count));
  Changed();
}

void Mesh::CheckIndices(const std::vector<std::uint32_t>& indices) const {
  // With 3 vertices, index 2 passes and 3 throws. Without vertices, just an empty list passes.
  std::uint32_t n = static_cast<std::uint32_t>(vertices_.size());
  for (std::uint32_t i : indices) {
    if (i >= n) {
      throw ArgumentException("mesh '" + name() + "': index " + std::to_string(i) + " is past its " +
                              std::to_string(n) + " vertices");
    }
  }
}

void Mesh::SetTriangles(std::vector<std::uint32_t> indices, int subMesh, bool calculateBounds) {
  if (indices.size() % 3 != 0) {
    throw ArgumentException("mesh '" + name() + "': a triangle list needs a multiple of 3 indices, not " +
                            std::to_string(indices.size()));
  }
  SetIndices(std::move(indices), MeshTopology::Triangles, subMesh, calculateBounds);
}

void Mesh::SetIndices(std::vector<std::uint32_t> indices, MeshTopology topology, int subMesh, bool calculateBounds) {
  if (subMesh < 0 || subMesh >= subMeshCount()) {
    throw ArgumentException("mesh '" + name() + "' has no sub-mesh " + std::to_string(subMesh));
  }
  // Checked before anything is stored, so a refused list leaves the sub-mesh as it was. The
  // vertices have to be set before the indices that name them.
  CheckIndices(indices);
  subMeshes_[subMesh].indices = std::move(indices);
  subMeshes_[subMesh].topology = topology;
  if (calculateBounds) RecalculateBounds();
  Changed();
}

const std::vector<std::uint32_t>& Mesh::GetIndices(int subMesh) const {
  if (subMesh < 0 || subMesh >= subMeshCount()) {
    throw ArgumentException("mesh '" + name() + "' has no sub-mesh " + std::to_string(subMesh));
  }
  return subMeshes_[subMesh].indices;
}

MeshTopology Mesh::GetTopology(int subMesh) const {
  // Called for its range check alone, which throws for a bad sub-mesh.
  GetIndices(subMesh);
  return subMeshes_[subMesh].topology;
}

std::vector<std::uint32_t> Mesh::triangles() const {
  std::vector<std::uint32_t> out;
  for (auto& s : subMeshes_) {
    if (s.topology == MeshTopology::Triangles) out.insert(out.end(), s.indices.begin(), s.indices.end());
  }
  return out;
}

void Mesh::RecalculateNormals() {
  std::vector<Vector3> n(vertices_.size(), Vector3(0.0f));
  for (auto& s : subMeshes_) {
    if (s.topology != MeshTopology::Triangles) continue;
    for (std::size_t i = 0; i + 2 < s.indices.size(); i += 3) {
      // For a (0,0,0), b (0,1,0) and c (1,0,0) the cross product is (0,0,-1), towards a viewer on
      // the -z side.
      const Vector3& a = vertices_[s.indices[i]];
      const Vector3& b = vertices_[s.indices[i + 1]];
      const Vector3& c = vertices_[s.indices[i + 2]];
      // Clockwise triangles face the viewer (left-handed); the cross product
      // is weighted by the triangle's area.
      Vector3 face = glm::cross(b - a, c - a);
      // Each corner collects the faces around it, so a vertex shared by triangles gets a blended,
      // smooth normal, while vertices duplicated along an edge keep it hard.
      n[s.indices[i]] += face;
      n[s.indices[i + 1]] += face;
      n[s.indices[i + 2]] += face;
    }
  }
  for (auto& v : n) {
    float len = glm::length(v);
    // A vertex that no triangle uses has a sum of length 0; it gets a zero normal instead of a
    // division by zero.
    v = len > 0.0f ? v / len : Vector3(0.0f, 0.0f, 0.0f);
  }
  normals_ = std::move(n);
  Changed();
}

// Takes in all vertices, also those no index names. Bounds are not part of the GPU data, so the
// mesh is not marked as changed.
void Mesh::RecalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = Bounds();
    return;
  }
  Vector3 mn = vertices_[0], mx = vertices_[0];
  for (auto& v : vertices_) {
    mn = glm::min(mn, v);
    mx = glm::max(mx, v);
  }
  bounds_.SetMinMax(mn, mx);
}

void Mesh::Clear() {
  vertices_.clear();
  normals_.clear();
  uv_.clear();
  colors_.clear();
  tangents_.clear();
  // The number of sub-meshes and their topologies stay, so the same sub-meshes can be filled
  // again.
  for (auto& s : subMeshes_) s.indices.clear();
  bounds_ = Bounds();
  Changed();
}

void Mesh::CombineMeshes(const std::vector<const Mesh*>& meshes) {
  bool normals = true, uvs = true, colors = true, tangents = true;
  std::size_t vertexCount = 0;
  // This first pass only reads, so both exceptions leave the mesh with its old contents. Meshes
  // without vertices are skipped, so an empty one does not cost the others their normals or
  // colours.
  for (const Mesh* m : meshes) {
    if (m == this) throw ArgumentException("mesh '" + name() + "' cannot take itself in");
    if (m->vertices_.empty()) continue;
    vertexCount += m->vertices_.size();
    normals = normals && !m->normals_.empty();
    uvs = uvs && !m->uv_.empty();
    colors = colors && !m->colors_.empty();
    tangents = tangents && !m->tangents_.empty();
  }
  if (vertexCount > std::numeric_limits<std::uint32_t>::max()) {
    throw ArgumentException("mesh '" + name() + "': " + std::to_string(vertexCount) + " vertices are too many");
  }
  Clear();
  SetSubMeshCount(1);
  std::vector<std::uint32_t> indices;
  for (const Mesh* m : meshes) {
    // Taken before this mesh's vertices are appended, so it is the place its vertex 0 will get:
    // after a mesh of 4 vertices, index 2 of the next becomes 6.
    const auto base = static_cast<std::uint32_t>(vertices_.size());
    for (std::uint32_t i : m->triangles()) indices.push_back(base + i);
    vertices_.insert(vertices_.end(), m->vertices_.begin(), m->vertices_.end());
    if (normals) normals_.insert(normals_.end(), m->normals_.begin(), m->normals_.end());
    if (uvs) uv_.insert(uv_.end(), m->uv_.begin(), m->uv_.end());
    if (colors) colors_.insert(colors_.end(), m->colors_.begin(), m->colors_.end());
    if (tangents) tangents_.insert(tangents_.end(), m->tangents_.begin(), m->tangents_.end());
  }
  Changed();
  // Checks the joined indices against the joined vertices and computes the bounds, so it has to
  // follow the loop.
  SetTriangles(std::move(indices));
}

bool Mesh::BindForDraw() {
  GlContext::Require("Mesh::BindForDraw");
  if (context_ != GlContext::Current()) {
    vao_ = vbo_ = ebo_ = 0;
    vboBytes_ = eboBytes_ = 0;
    dirty_ = true;
  }
  if (!vao_) {
    context_ = GlContext::Current();
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ebo_);
    // The vertex array records the attribute layout and the element buffer, so later draws need
    // just this one bind. glVertexAttribPointer takes whichever buffer is bound to GL_ARRAY_BUFFER
    // when it is called, so vbo_ has to be bound first.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    const GLsizei stride = sizeof(GpuVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, uv)));
    glEnableVertexAttribArray(3);
    // GL_TRUE scales the bytes to 0..1 for the shader: 255 reads as 1.0.
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, color)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, tangent)));
  } else {
    glBindVertexArray(vao_);
  }
  if (!dirty_) return false;
  std::size_t n = vertices_.size();
  std::vector<GpuVertex> data(n);
  for (std::size_t i = 0; i < n; ++i) {
    GpuVertex& g = data[i];
    std::memcpy(g.position, &vertices_[i], sizeof(g.position));
    // Where a stream is missing or shorter than the vertices, defaults fill in: a normal along -z,
    // UV 0, white, and a tangent along +x.
    Vector3 nn = i < normals_.size() ? normals_[i] : Vector3(0.0f, 0.0f, -1.0f);
    std::memcpy(g.normal, &nn, sizeof(g.normal));
    Vector2 t = i < uv_.size() ? uv_[i] : Vector2(0.0f);
    std::memcpy(g.uv, &t, sizeof(g.uv));
    Color32 c = i < colors_.size() ? colors_[i] : Color32(255, 255, 255, 255);
    g.color[0] = c.r, g.color[1] = c.g, g.color[2] = c.b, g.color[3] = c.a;
    Vector4 tg = i < tangents_.size() ? tangents_[i] : Vector4(1.0f, 0.0f, 0.0f, 1.0f);
    std::memcpy(g.tangent, &tg, sizeof(g.tangent));
  }
  std::size_t indexCount = 0;
  for (auto& s : subMeshes_) {
    // Sub-meshes lie end to end in one index buffer: lists of 6 and 12 indices get offsets 0 and
    // 6, and DrawSubMesh turns the 6 into byte 24.
    s.offset = indexCount;
    indexCount += s.indices.size();
  }
  std::vector<std::uint32_t> indices;
  indices.reserve(indexCount);
  for (auto& s : subMeshes_) indices.insert(indices.end(), s.indices.begin(), s.indices.end());
  // Vertices may have shrunk after the indices were set; such a mesh draws nothing.
  indicesValid_ = true;
  for (std::uint32_t i : indices) {
    if (i >= n) {
      indicesValid_ = false;
      break;
    }
  }
  GLenum usage = dynamic_ ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
  // The GL_ARRAY_BUFFER binding is not part of the vertex array, so it is set again; the element
  // buffer came back with glBindVertexArray.
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  std::size_t vb = data.size() * sizeof(GpuVertex);
  // A static mesh gets new storage at each upload. A dynamic one reallocates when it outgrows its
  // buffer: after 100 vertices (5200 bytes), 80 vertices (4160 bytes) are written over the start
  // and vboBytes_ stays 5200.
  if (vb > vboBytes_ || !dynamic_) {
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vb), data.data(), usage);
    vboBytes_ = vb;
  } else if (vb) {
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vb), data.data());
  }
  std::size_t ib = indices.size() * sizeof(std::uint32_t);
  if (ib > eboBytes_ || !dynamic_) {
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ib), indices.data(), usage);
    eboBytes_ = ib;
  } else if (ib) {
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ib), indices.data());
  }
  dirty_ = false;
  return true;
}

void Mesh::DrawSubMesh(int subMesh) const {
  // A bad sub-mesh number is ignored here, whereas GetIndices throws for it.
  if (subMesh < 0 || subMesh >= subMeshCount()) return;
  const SubMesh& s = subMeshes_[subMesh];
  if (s.indices.empty() || !indicesValid_) return;
  glDrawElements(GlTopology(s.topology), static_cast<GLsizei>(s.indices.size()), GL_UNSIGNED_INT,
                 reinterpret_cast<void*>(s.offset * sizeof(std::uint32_t)));
}

}  // namespace engine::render
