#include "drawing/character/drawn_character_mesh.h"

#include "engine/core/log.h"

namespace Skitmaster {

// Until the mesh pipeline is merged: no mesh is built and nothing cached.
engine::FrameTask DrawnCharacterMesh::ConvertSpriteToMesh(std::shared_ptr<engine::render::Sprite>, MeshCallback callback) {
  engine::Log::Error("the mesh pipeline is not built in");
  if (callback) callback(nullptr);
  co_return;
}

std::shared_ptr<engine::render::Mesh> DrawnCharacterMesh::CacheGet(const std::string&) { return nullptr; }

void DrawnCharacterMesh::CachePut(const std::string&, const std::shared_ptr<engine::render::Mesh>&) {}

}  // namespace Skitmaster
