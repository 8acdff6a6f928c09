/*
 * Turns a mesh into a flat little-endian byte buffer and back, and carries that buffer to and from
 * disk. Write encodes the whole mesh before it touches the disk, then goes by way of a partial
 * file and a rename; Read loads the file and hands the bytes to Decode. Decode checks header,
 * counts, length, vertex values and indices in that order and creates the mesh only after the last
 * check, so a refused file gives an exception and no half-filled mesh. Both directions apply the
 * same CheckCounts limits, but Encode reports a breach as ArgumentException and Decode as
 * MeshFormatException.
 */
#include "drawing/mesh/bobj.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>

#include "engine/core/exception.h"
#include "engine/core/readable_file.h"
#include "engine/media/write_faults.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_binary.h"

namespace fs = std::filesystem;

namespace Skitmaster {

namespace {

// PutFloat and GetFloat copy a float's bits through a 32-bit integer, which gives the file's
// format only where this holds; elsewhere the build stops here.
static_assert(std::numeric_limits<float>::is_iec559 && sizeof(float) == 4, "bobj floats are IEEE singles");

// Sizes in the file, not of C++ structs: records are written field by field, so no padding enters.
// A single triangle with 3 vertices takes 4 + 4 + 3 * 32 + 4 + 3 * 4 = 120 bytes.
constexpr std::size_t kHeaderBytes = 4;
constexpr std::size_t kCountBytes = 4;
constexpr std::size_t kVertexBytes = 8 * 4;
constexpr std::size_t kIndexBytes = 4;

// Shifts instead of a memory copy put the low byte first on a host of either byte order:
// 0x01020304 gives 04 03 02 01.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutFloat(std::vector<std::uint8_t>& out, float f) {
  std::uint32_t v;
  std::memcpy(&v, &f, 4);
  PutU32(out, v);
}
// Each byte is widened before its shift, since a top byte of 128 or more would not fit a signed
// int. Reads four bytes unchecked: the caller must have tested the length.
std::uint32_t GetU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
// Bytes ff ff ff ff give -1, so counts and indices above 2^31 - 1 end up in Decode's tests for
// negative values.
std::int32_t GetI32(const std::uint8_t* p) { return static_cast<std::int32_t>(GetU32(p)); }
float GetFloat(const std::uint8_t* p) {
  std::uint32_t v = GetU32(p);
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

[[noreturn]] void Refuse(const std::string& name, const std::string& why) {
  throw engine::render::MeshFormatException("bobj file " + name + ": " + why);
}

// Takes the error number as an argument, so that Write can report a code it saved before later
// calls changed errno.
std::string SystemError(const std::string& what, const std::string& path, int error) {
  return what + " " + path + ": " + std::strerror(error);
}

}  // namespace

std::vector<std::uint8_t> Bobj::Encode(const engine::render::Mesh& mesh) {
  const auto& vertices = mesh.vertices();
  const auto& uvs = mesh.uv();
  const auto& normals = mesh.normals();
  const std::size_t n = vertices.size();
  // The record loop uses one index for all three arrays, so unequal lengths would read past the
  // end of the shorter one.
  if (uvs.size() != n || normals.size() != n) {
    throw engine::ArgumentException("Bobj: the mesh \"" + mesh.name() + "\" needs a UV and a normal for each of its " +
                                    std::to_string(n) + " vertices");
  }
  const auto indices = mesh.triangles();
  // An empty answer means the counts are within the limits. Asked before memory is reserved and
  // the counts are narrowed to 32 bits.
  if (const std::string why = engine::render::mesh_binary::CheckCounts(n, indices.size(), mesh.name()); !why.empty()) {
    throw engine::ArgumentException("Bobj: " + why);
  }
  std::vector<std::uint8_t> out;
  // The exact final size, so the appends below never reallocate.
  out.reserve(kHeaderBytes + 2 * kCountBytes + kVertexBytes * n + kIndexBytes * indices.size());
  for (char c : HEADER) out.push_back(static_cast<std::uint8_t>(c));
  PutU32(out, static_cast<std::uint32_t>(n));
  for (std::size_t i = 0; i < n; ++i) {
    PutFloat(out, vertices[i].x);
    PutFloat(out, vertices[i].y);
    PutFloat(out, vertices[i].z);
    PutFloat(out, uvs[i].x);
    PutFloat(out, uvs[i].y);
    PutFloat(out, normals[i].x);
    PutFloat(out, normals[i].y);
    PutFloat(out, normals[i].z);
  }
  PutU32(out, static_cast<std::uint32_t>(indices.size()));
  for (std::uint32_t index : indices) PutU32(out, index);
  return out;
}

std::shared_ptr<engine::render::Mesh> Bobj::Decode(const std::uint8_t* data, std::size_t size,
                                                   const std::string& name) {
  // The size is tested first, so that memcmp never reads past a short buffer or through the null
  // pointer an empty vector may give.
  if (size < kHeaderBytes || std::memcmp(data, HEADER, kHeaderBytes) != 0) {
    throw engine::render::MeshFormatException(NOT_VALID);
  }
  if (size < kHeaderBytes + kCountBytes) Refuse(name, "cut short before its vertex count");
  const std::int32_t n = GetI32(data + kHeaderBytes);
  if (n < 0) Refuse(name, "negative vertex count " + std::to_string(n));
  // 64-bit sizes: no count of 32 bits can overflow them.
  const std::uint64_t indexCountAt = kHeaderBytes + kCountBytes + kVertexBytes * static_cast<std::uint64_t>(n);
  // Must come before M is read: with n = 2 the index count sits at byte 72, so at least 76 bytes
  // are needed.
  if (size < indexCountAt + kCountBytes) {
    Refuse(name, std::to_string(n) + " vertices need more than its " + std::to_string(size) + " bytes");
  }
  const std::int32_t m = GetI32(data + indexCountAt);
  if (m < 0) Refuse(name, "negative index count " + std::to_string(m));
  if (m % 3 != 0) Refuse(name, "index count " + std::to_string(m) + " is not a multiple of 3");
  // The same limits as every other mesh, before anything is made of it.
  if (const std::string why = engine::render::mesh_binary::CheckCounts(static_cast<std::size_t>(n),
                                                                      static_cast<std::size_t>(m), name);
      !why.empty()) {
    Refuse(name, why);
  }
  if (n == 0 || m == 0) Refuse(name, "it holds no triangle");
  const std::uint64_t expected = indexCountAt + kCountBytes + kIndexBytes * static_cast<std::uint64_t>(m);
  // Equality, so trailing bytes are refused as well as a cut file. Once this holds, the reads
  // below need no bounds tests of their own.
  if (size != expected) {
    Refuse(name, std::to_string(n) + " vertices and " + std::to_string(m) + " indices make " +
                     std::to_string(expected) + " bytes, not " + std::to_string(size));
  }

  // Allocated only after the length has matched, so a tiny file that claims a huge count cannot
  // ask for the memory.
  std::vector<engine::Vector3> positions(static_cast<std::size_t>(n));
  std::vector<engine::Vector3> normals(static_cast<std::size_t>(n));
  std::vector<engine::Vector2> uvs(static_cast<std::size_t>(n));
  const std::uint8_t* p = data + kHeaderBytes + kCountBytes;
  // The bounds start reversed, so the first vertex replaces both on each axis.
  engine::Vector3 low(std::numeric_limits<float>::max()), high(std::numeric_limits<float>::lowest());
  for (std::size_t i = 0; i < positions.size(); ++i, p += kVertexBytes) {
    for (std::size_t k = 0; k < kVertexBytes; k += 4) {
      // Infinities are refused as well as NaN, so the extents below come from finite positions.
      if (!std::isfinite(GetFloat(p + k))) Refuse(name, "vertex " + std::to_string(i) + " holds a value that is not a number");
    }
    positions[i] = {GetFloat(p), GetFloat(p + 4), GetFloat(p + 8)};
    uvs[i] = {GetFloat(p + 12), GetFloat(p + 16)};
    normals[i] = {GetFloat(p + 20), GetFloat(p + 24), GetFloat(p + 28)};
    low = engine::Vector3(std::min(low.x, positions[i].x), std::min(low.y, positions[i].y), std::min(low.z, positions[i].z));
    high = engine::Vector3(std::max(high.x, positions[i].x), std::max(high.y, positions[i].y), std::max(high.z, positions[i].z));
  }
  // A figure is scaled by its height and seen from the front: one without
  // width or height is no figure.
  if (!(high.x - low.x > 0.0f) || !(high.y - low.y > 0.0f)) Refuse(name, "it is flat");
  p = data + indexCountAt + kCountBytes;
  std::vector<std::uint32_t> indices(static_cast<std::size_t>(m));
  for (std::size_t i = 0; i < indices.size(); ++i, p += kIndexBytes) {
    const std::int32_t index = GetI32(p);
    if (index < 0 || index >= n) {
      Refuse(name, "index " + std::to_string(index) + " at " + std::to_string(i) + " is outside its " +
                       std::to_string(n) + " vertices");
    }
    indices[i] = static_cast<std::uint32_t>(index);
  }

  auto mesh = engine::render::Mesh::Create(name);
  mesh->SetVertices(std::move(positions));
  mesh->SetNormals(std::move(normals));
  mesh->SetUVs(std::move(uvs));
  mesh->SetTriangles(std::move(indices));
  return mesh;
}

// Encoding comes first: a mesh it rejects throws before a file is created, and a file already at
// the path stays as it was.
void Bobj::Write(const engine::render::Mesh& mesh, const std::string& path) {
  const auto bytes = Encode(mesh);
  // Written under a partial name and renamed once whole: a full disk or a
  // kill never leaves a part under the mesh's name.
  const std::string partial = path + PARTIAL_SUFFIX;
  // Opening for writing truncates a partial file left by an interrupted run.
  std::FILE* file = std::fopen(partial.c_str(), "wb");
  if (!file) throw engine::IOException(SystemError("cannot create", path, errno));
  bool written;
  int writeError;
  // A simulated fault writes nothing and then takes the same cleanup path as a real full disk.
  if (engine::media::WriteFaults::ShouldFail(partial)) {
    written = false;
    writeError = ENOSPC;
  } else {
    written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Saved before fclose can overwrite errno; it is used only when the write failed.
    writeError = errno;
  }
  // Closing flushes the stream's buffer, so a full disk may show only here. It also runs after a
  // failed write, to release the handle.
  const bool closed = std::fclose(file) == 0;
  const int closeError = errno;
  std::error_code ec;
  if (!written || !closed) {
    fs::remove(partial, ec);
    throw engine::IOException(SystemError("cannot write", path, written ? closeError : writeError));
  }
  fs::rename(partial, path, ec);
  if (ec) {
    // A separate code, so that removing the partial file does not overwrite the rename's error
    // before it is reported.
    std::error_code ignored;
    fs::remove(partial, ignored);
    throw engine::IOException("cannot write " + path + ": " + ec.message());
  }
}

std::shared_ptr<engine::render::Mesh> Bobj::Read(const std::string& path) {
  // Only a regular file, and never more than the largest mesh takes: a FIFO
  // or a device in the cache holds nothing up.
  const std::vector<std::uint8_t> bytes = engine::ReadWholeFile(path, MAX_FILE_BYTES);
  // The mesh and the error texts get the file name without its directories: "a/b/x.bobj" gives
  // "x.bobj".
  return Decode(bytes.data(), bytes.size(), fs::path(path).filename().string());
}

}  // namespace Skitmaster
