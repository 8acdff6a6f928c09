#pragma once
// A mesh as bytes, for content bundles: far smaller and faster to read than
// the same mesh spelled out in a prefab's YAML.
//
// Layout (little-endian): "SKMESH" u16 version (1), u32 vertexCount,
// u32 indexCount, u8 streams (bit 0 normals, 1 uvs, 2 colours), then the
// positions (3 floats each), normals (3 floats), uvs (2 floats), colours
// (4 bytes RGBA) of every vertex, then the triangle indices (u32).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/exception.h"

namespace engine::render {

class Mesh;

class MeshFormatException : public Exception {
 public:
  using Exception::Exception;
};

namespace mesh_binary {
// The largest mesh content may hold, far above what a character needs (a
// stock body has under 3000 vertices): a larger one is refused from its
// counts, before anything is read.
constexpr std::uint32_t kMaxVertices = 65536;
constexpr std::uint32_t kMaxIndices = 6 * kMaxVertices;
// The reason to refuse a mesh with these counts, or empty.
std::string CheckCounts(std::size_t vertices, std::size_t indices, const std::string& name);

std::vector<std::uint8_t> Encode(const Mesh& mesh);
// Throws MeshFormatException for bytes of another layout, counts that do
// not fit the bytes or pass the limits, or an index past the vertices.
std::shared_ptr<Mesh> Decode(const std::vector<std::uint8_t>& bytes, const std::string& name);
}  // namespace mesh_binary

}  // namespace engine::render
