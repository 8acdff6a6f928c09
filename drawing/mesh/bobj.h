#pragma once
// Bobj: the mesh file of a drawn character. Little-endian, no version and no
// checksum:
//
//   "bobj"            4 bytes
//   N                 int32, the vertex count
//   N vertex records  8 floats each: position x y z, uv u v, normal x y z
//   M                 int32, the index count (three per triangle)
//   M indices         int32 each, in the mesh's triangle order
//
// so a file is exactly 12 + 32 N + 4 M bytes. A reader trusts nothing of it:
// the counts, the length and every index are checked before a mesh is made.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/mesh_binary.h"

namespace engine::render {
class Mesh;
}

namespace Skitmaster {

class Bobj {
 public:
  static constexpr char HEADER[4] = {'b', 'o', 'b', 'j'};
  // The error of a file that does not begin with HEADER (an empty file too).
  static constexpr const char* NOT_VALID = "not a valid bobj file";
  // What Write adds to the name while the file is written.
  static constexpr const char* PARTIAL_SUFFIX = ".part";
  // The largest file a mesh within the mesh limits gives.
  static constexpr std::uint64_t MAX_FILE_BYTES = 12 + 32 * std::uint64_t{engine::render::mesh_binary::kMaxVertices} +
                                                  4 * std::uint64_t{engine::render::mesh_binary::kMaxIndices};

  // Writes the mesh's vertices, UVs, normals and triangles (of every
  // sub-mesh, in order) to a new file at `path`, replacing an old one, by way
  // of `path` + PARTIAL_SUFFIX and a rename. Throws engine::ArgumentException
  // for a mesh without a UV and a normal for every vertex or beyond the mesh
  // limits (engine/render/mesh_binary.h), engine::IOException when the file
  // cannot be written whole (a full disk), leaving nothing.
  static void Write(const engine::render::Mesh& mesh, const std::string& path);

  // Reads a regular file back into a new mesh (one sub-mesh). Throws
  // engine::FileNotFoundException / engine::IOException when the file cannot
  // be read or is not a regular file, and engine::render::MeshFormatException
  // with NOT_VALID for a wrong or cut magic, or with the fault for negative
  // counts, counts beyond the mesh limits, no triangle, an index count that
  // is not a multiple of 3, a length that is not 12 + 32 N + 4 M, an index
  // outside [0, N), a value that is not finite, or a figure without width or
  // height.
  static std::shared_ptr<engine::render::Mesh> Read(const std::string& path);

  // The same format in memory.
  static std::vector<std::uint8_t> Encode(const engine::render::Mesh& mesh);
  static std::shared_ptr<engine::render::Mesh> Decode(const std::uint8_t* data, std::size_t size,
                                                      const std::string& name = "bobj");
};

}  // namespace Skitmaster
