#pragma once
// The mesh pipeline as the drawn-character screens and loader call it: the
// drawing turned into an extruded mesh off the main thread, and the mesh
// cache.
#include <functional>
#include <memory>
#include <string>

#include "engine/render/mesh.h"
#include "engine/render/sprite.h"
#include "engine/tasks/frame_task.h"

namespace Skitmaster {

class DrawnCharacterMesh {
 public:
  using MeshCallback = std::function<void(std::shared_ptr<engine::render::Mesh>)>;
  // Calls back once on the main thread: with the mesh, or with null.
  static engine::FrameTask ConvertSpriteToMesh(std::shared_ptr<engine::render::Sprite> sprite, MeshCallback callback);
  // Null when there is no usable file.
  static std::shared_ptr<engine::render::Mesh> CacheGet(const std::string& name);
  static void CachePut(const std::string& name, const std::shared_ptr<engine::render::Mesh>& mesh);
};

}  // namespace Skitmaster
