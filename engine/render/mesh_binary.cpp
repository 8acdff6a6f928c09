/*
 * Writes a mesh to a flat block of bytes and reads it back. Encode appends a header and then the
 * streams as raw memory; Decode walks the block in the same order with a Reader, whose position
 * moves on with each read, and refuses it when a count, a length or an index does not fit. The two
 * have to change together, as the bytes hold no offsets or field names.
 */
#include "engine/render/mesh_binary.h"

#include <cstring>

#include "engine/render/mesh.h"

namespace engine::render::mesh_binary {

namespace {

constexpr char kMagic[6] = {'S', 'K', 'M', 'E', 'S', 'H'};
constexpr std::uint16_t kVersion = 1;

template <typename T>
void Put(std::vector<std::uint8_t>& out, const T& v) {
  // Copies the value's memory as it stands, so T has to be trivially copyable, and the byte order
  // is the machine's.
  const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
  out.insert(out.end(), p, p + sizeof(T));
}

template <typename T>
void PutAll(std::vector<std::uint8_t>& out, const std::vector<T>& v) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(v.data());
  out.insert(out.end(), p, p + v.size() * sizeof(T));
}

struct Reader {
  const std::vector<std::uint8_t>& bytes;
  std::size_t at = 0;
  const std::string& name;
  void Read(void* dst, std::size_t n) {
    // The position stays at or below the size, so this subtraction cannot wrap around.
    if (n > bytes.size() - at) throw MeshFormatException("mesh '" + name + "' is cut short");
    std::memcpy(dst, bytes.data() + at, n);
    at += n;
  }
  template <typename T>
  T Get() {
    T v;
    Read(&v, sizeof(T));
    return v;
  }
  template <typename T>
  std::vector<T> GetAll(std::size_t count) {
    // Dividing instead of multiplying keeps a huge count from overflowing, and the check comes
    // before the vector is allocated.
    if (count > (bytes.size() - at) / sizeof(T)) throw MeshFormatException("mesh '" + name + "' is cut short");
    std::vector<T> v(count);
    Read(v.data(), count * sizeof(T));
    return v;
  }
};

}  // namespace

std::string CheckCounts(std::size_t vertices, std::size_t indices, const std::string& name) {
  if (vertices > kMaxVertices) {
    return "mesh '" + name + "' has " + std::to_string(vertices) + " vertices, more than the " +
           std::to_string(kMaxVertices) + " a mesh may have";
  }
  if (indices > kMaxIndices) {
    return "mesh '" + name + "' has " + std::to_string(indices) + " triangle indices, more than the " +
           std::to_string(kMaxIndices) + " a mesh may have";
  }
  return {};
}

std::vector<std::uint8_t> Encode(const Mesh& mesh) {
  std::vector<std::uint8_t> out(kMagic, kMagic + sizeof(kMagic));
  // Sub-meshes are joined into one list; lines, points and tangents are not kept.
  const auto indices = mesh.triangles();
  const auto n = static_cast<std::uint32_t>(mesh.vertexCount());
  Put(out, kVersion);
  Put(out, n);
  Put(out, static_cast<std::uint32_t>(indices.size()));
  // A stream whose length differs from the vertex count is left out, because Decode reads exactly
  // n entries for each flagged one. Three vertices with normals alone take 17 + 36 + 36 bytes
  // before the indices.
  const bool normals = mesh.normals().size() == n, uvs = mesh.uv().size() == n, colors = mesh.colors32().size() == n;
  Put(out, static_cast<std::uint8_t>((normals ? 1 : 0) | (uvs ? 2 : 0) | (colors ? 4 : 0)));
  PutAll(out, mesh.vertices());
  if (normals) PutAll(out, mesh.normals());
  if (uvs) PutAll(out, mesh.uv());
  if (colors) PutAll(out, mesh.colors32());
  PutAll(out, indices);
  return out;
}

std::shared_ptr<Mesh> Decode(const std::vector<std::uint8_t>& bytes, const std::string& name) {
  if (bytes.size() < sizeof(kMagic) || std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0) {
    throw MeshFormatException("'" + name + "' is not a mesh");
  }
  Reader r{bytes, sizeof(kMagic), name};
  if (r.Get<std::uint16_t>() != kVersion) throw MeshFormatException("mesh '" + name + "' has an unknown version");
  const auto n = r.Get<std::uint32_t>();
  const auto indexCount = r.Get<std::uint32_t>();
  const auto streams = r.Get<std::uint8_t>();
  if (std::string why = CheckCounts(n, indexCount, name); !why.empty()) throw MeshFormatException(why);
  if (indexCount % 3 != 0) throw MeshFormatException("mesh '" + name + "' has impossible counts");
  auto mesh = Mesh::Create(name);
  mesh->SetVertices(r.GetAll<Vector3>(n));
  if (streams & 1) mesh->SetNormals(r.GetAll<Vector3>(n));
  if (streams & 2) mesh->SetUVs(r.GetAll<Vector2>(n));
  if (streams & 4) mesh->SetColors32(r.GetAll<Color32>(n));
  auto indices = r.GetAll<std::uint32_t>(indexCount);
  if (r.at != bytes.size()) throw MeshFormatException("mesh '" + name + "' has bytes after its end");
  // SetTriangles checks this too, but throws ArgumentException, while Decode promises
  // MeshFormatException.
  for (std::uint32_t i : indices) {
    if (i >= n) throw MeshFormatException("mesh '" + name + "' names a vertex it does not have");
  }
  mesh->SetTriangles(std::move(indices));
  // Works from the triangles, so it has to come after SetTriangles.
  if (!(streams & 1)) mesh->RecalculateNormals();
  return mesh;
}

}  // namespace engine::render::mesh_binary
