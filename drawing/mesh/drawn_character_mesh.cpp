#include "drawing/mesh/drawn_character_mesh.h"

#include "engine/render/mesh.h"
#include "engine/render/sprite.h"

namespace Skitmaster {

engine::FrameTask DrawnCharacterMesh::ConvertSpriteToMesh(std::shared_ptr<engine::render::Sprite> sprite,
                                                          MeshCallback callback) {
  co_await engine::NextFrame();
  if (callback) callback(nullptr);
}

}  // namespace Skitmaster
