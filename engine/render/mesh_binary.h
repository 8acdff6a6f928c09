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
std::vector<std::uint8_t> Encode(const Mesh& mesh);
// Throws MeshFormatException for bytes of another layout, counts that do
// not fit the bytes, or an index past the vertices.
std::shared_ptr<Mesh> Decode(const std::vector<std::uint8_t>& bytes, const std::string& name);
}  // namespace mesh_binary

}  // namespace engine::render
