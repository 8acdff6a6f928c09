// The mesh file reader: any bytes as a drawn character's bobj file, in
// memory or from a file, must give a mesh whose every index names one of
// its vertices and that writes back to the same bytes, or be refused with
// one of the reader's own errors; never crash or read past the data.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "drawing/mesh/bobj.h"
#include "engine/core/exception.h"
#include "engine/render/mesh.h"
#include "fuzz/fuzz_support.h"

namespace {

// A quad: 4 vertices, 2 triangles.
std::vector<std::uint8_t> Quad() {
  engine::render::Mesh mesh;
  mesh.SetVertices({{0, 0, -0.5f}, {1, 0, -0.5f}, {0, 1, -0.5f}, {1, 1, -0.5f}});
  mesh.SetUVs({{0, 0}, {1, 0}, {0, 1}, {1, 1}});
  mesh.SetNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
  mesh.SetTriangles({0, 2, 1, 1, 2, 3});
  return Skitmaster::Bobj::Encode(mesh);
}

void Check(const engine::render::Mesh& mesh, const std::uint8_t* data, std::size_t size) {
  const auto n = static_cast<std::uint32_t>(mesh.vertexCount());
  for (std::uint32_t i : mesh.triangles()) {
    if (i >= n) std::abort();
  }
  const auto again = Skitmaster::Bobj::Encode(mesh);
  if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WriteSeeds({{"quad.bobj", Quad()}, {"empty.bobj", fuzz::Bytes(std::string("bobj") + std::string(8, '\0'))}});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  bool decoded = false;
  try {
    Check(*Skitmaster::Bobj::Decode(data, size), data, size);
    decoded = true;
  } catch (const engine::Exception&) {
  }
  try {
    Check(*Skitmaster::Bobj::Read(fuzz::InputFile(data, size)), data, size);
    if (!decoded) std::abort();  // the file and the bytes agree
  } catch (const engine::Exception&) {
    if (decoded) std::abort();
  }
  return 0;
}
