/*
 * Stores built meshes as files in a cache folder and looks them up by name. NameFor ties a name to
 * the bytes of its picture, so a changed drawing misses and gets rebuilt. The folder is the only
 * state: nothing is kept in memory between calls. Get turns a failure into null, while NameFor and
 * Put let exceptions through to the caller.
 */
#include "drawing/mesh/mesh_cache.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "drawing/mesh/bobj.h"
#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "engine/core/readable_file.h"
#include "engine/render/mesh.h"
#include "engine/render/png.h"
#include "framework/files/file_utils.h"

namespace fs = std::filesystem;

namespace Skitmaster {

namespace {

constexpr const char* kFolder = "mesh-cache";

// The name becomes part of a path, so a separator or ".." could lead out of the cache folder. The
// test is for a substring: "a..b" is refused too.
bool IsPlainName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name.find("..") == std::string::npos;
}

// Deletes every file of `folder` but the `keep` newest, by last write time
// and then by name.
void Evict(const fs::path& folder, std::size_t keep) {
  struct Entry {
    fs::path path;
    fs::file_time_type written;
  };
  std::vector<Entry> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::error_code ec;
    if (entry.is_directory(ec)) continue;
    auto written = entry.last_write_time(ec);
    // A file whose time cannot be read counts as the oldest and so is among the first to go.
    if (ec) written = fs::file_time_type::min();
    files.push_back({entry.path(), written});
  }
  if (files.size() <= keep) return;
  std::sort(files.begin(), files.end(), [](const Entry& a, const Entry& b) {
    if (a.written != b.written) return a.written > b.written;
    return a.path.filename() < b.path.filename();
  });
  for (std::size_t i = keep; i < files.size(); ++i) {
    engine::Log::Info("clearing mesh cache: " + files[i].path.string());
    fs::remove(files[i].path);
  }
}

}  // namespace

std::string MeshCache::GetMeshCachePath() {
  return (fs::path(Vorlo::Core::FileUtils::FileUtils::TemporaryCachePath()) / kFolder).string();
}

std::string MeshCache::MakeFilename(const std::string& name) { return name + ".bobj"; }

std::string MeshCache::NameFor(const std::string& name, const std::string& source) {
  // A drawing is at most a PNG file the decoder reads.
  const std::vector<std::uint8_t> bytes = engine::ReadWholeFile(source, engine::render::png::kMaxFileBytes);
  std::uint64_t hash = 14695981039346656037ull;
  for (std::uint8_t b : bytes) {
    // The order, xor and then multiply, decides the digits; changing it would orphan each file
    // already stored. The product wraps modulo 2^64, as the hash intends.
    hash ^= b;
    hash *= 1099511628211ull;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return name + "-" + hex;
}

void MeshCache::SweepPartials() {
  try {
    const fs::path folder = GetMeshCachePath();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
      const std::string file = entry.path().filename().string();
      if (!entry.is_regular_file(ec) || !file.ends_with(std::string(".bobj") + Bobj::PARTIAL_SUFFIX)) continue;
      engine::Log::Warning("deleting the interrupted mesh file " + entry.path().string());
      // A separate error code keeps one failed deletion from ending the sweep.
      std::error_code removed;
      fs::remove(entry.path(), removed);
      if (removed) engine::Log::Warning("cannot delete " + entry.path().string() + ": " + removed.message());
    }
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
  }
}

std::shared_ptr<engine::render::Mesh> MeshCache::Get(const std::string& name) {
  try {
    if (!IsPlainName(name)) {
      engine::Log::Error("MeshCache: refusing the name \"" + name + "\"");
      return nullptr;
    }
    const fs::path folder = GetMeshCachePath();
    const fs::path path = folder / MakeFilename(name);
    std::error_code ec;
    // A missing folder or file is an ordinary miss and is not logged.
    if (!fs::is_directory(folder, ec) || !fs::exists(path, ec)) return nullptr;
    auto mesh = Bobj::Read(path.string());
    engine::Log::Info("read mesh: " + path.string());
    return mesh;
  } catch (const std::exception& e) {
    engine::Log::Error(e.what());
    return nullptr;
  }
}

void MeshCache::Put(const std::string& name, const engine::render::Mesh& mesh) {
  if (!IsPlainName(name)) throw engine::ArgumentException("MeshCache: refusing the name \"" + name + "\"");
  const fs::path folder = GetMeshCachePath();
  // Must come before Evict, whose directory iterator throws on a missing folder.
  fs::create_directories(folder);
  // Leaves room for the file about to be written: 34 kept plus 1 new makes 35. An existing file of
  // this name counts among the 34, so a replacement can leave fewer.
  Evict(folder, static_cast<std::size_t>(MAX_NUM_CACHES - 1));
  const fs::path path = folder / MakeFilename(name);
  engine::Log::Info("save mesh: " + path.string());
  fs::remove(path);
  Bobj::Write(mesh, path.string());
}

}  // namespace Skitmaster
