#pragma once
// MeshCache: the finished meshes of drawn characters, one bobj file per name
// in the app's own cache folder "mesh-cache", at most MAX_NUM_CACHES files.
// Main thread only.
//
//   const std::string name = MeshCache::NameFor("drawncharacter" + std::to_string(id), drawing);
//   auto mesh = MeshCache::Get(name);
//   if (!mesh) { /* rebuild it, then */ MeshCache::Put(name, *rebuilt); }
#include <memory>
#include <string>

namespace engine::render {
class Mesh;
}

namespace Skitmaster {

class MeshCache {
 public:
  // The most files the folder holds after a store.
  static constexpr int MAX_NUM_CACHES = 35;

  // The mesh stored under `name`, read afresh from its file; null when there
  // is none, and null (with the reason logged as an error) when the file is
  // damaged: the caller rebuilds and stores it again. Never throws.
  static std::shared_ptr<engine::render::Mesh> Get(const std::string& name);

  // Stores `mesh` under `name`: first deletes every file of the folder but
  // the MAX_NUM_CACHES - 1 newest (by last write time, then by name), then
  // replaces the file of `name`. Throws what the write throws (a full disk),
  // and engine::ArgumentException for an empty name or one holding a path
  // separator or "..".
  static void Put(const std::string& name, const engine::render::Mesh& mesh);

  // The folder: "mesh-cache" in FileUtils::TemporaryCachePath().
  static std::string GetMeshCachePath();
  // name + ".bobj".
  static std::string MakeFilename(const std::string& name);
  // `name` + "-" + 16 hexadecimal digits of a 64-bit FNV-1a hash of the
  // bytes of `source`, the picture a mesh is built from: a mesh stored for
  // one picture is never taken for another under the same name. Throws what
  // reading the file throws (a missing or unreadable picture).
  static std::string NameFor(const std::string& name, const std::string& source);
  // Deletes what an interrupted store left (files with Bobj's partial
  // suffix) in the folder; failures are logged.
  static void SweepPartials();
};

}  // namespace Skitmaster
