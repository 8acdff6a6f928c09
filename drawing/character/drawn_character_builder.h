#pragma once
// Drawn characters as stage objects: the extruded figure with the drawing
// as its texture, wrapped in the transforms, components and recordable
// objects of every stage character. The stage's loader hands a drawn row
// to the builder it was given; the extrude screen builds its figure from
// the mesh it has just made.
#include <memory>
#include <string>

#include "data/db/character_queries.h"
#include "data/db/rows.h"
#include "engine/core/scene_object.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/shader.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "stage/loading/character_methods.h"

namespace Skitmaster {

class DrawnCharacterBuilder : public IDrawnCharacterBuilder {
 public:
  static constexpr const char* MATERIAL_NAME = engine::render::shaders::kDrawnCharacter;
  static constexpr const char* TEXTURE_PROPERTY = "_TextureMap";

  // Loads the drawn character of the row `character`: the cached mesh, or
  // one rebuilt from the drawing its row in `rows` names (and cached).
  // `callback` runs once, with the root object or with null.
  engine::FrameTask LoadCustomCharacter(Cartoons::CharacterQueries rows, Cartoons::Character character,
                                        SceneObjectCallback callback) override;

  // "drawncharacter", the id, and the hash of the drawing file (see
  // MeshCache::NameFor). Throws when the drawing cannot be read.
  static std::string GenDrawnCharacterMeshCacheName(int charid, const std::string& drawing);
  // The root object "Draw3d" of a drawn character from its mesh, drawing
  // and row. Throws (and leaves nothing) when it cannot be built, a mesh
  // without vertices included.
  static engine::SceneObject* LoadCustomCharacter(Cartoons::CharacterQueries rows, int id,
                                                  std::shared_ptr<engine::render::Mesh> mesh,
                                                  std::shared_ptr<engine::render::Sprite> sprite,
                                                  const Cartoons::DrawnCharacter& drawnCharacter);
  static engine::SceneObject* Make3D(const std::string& name, std::shared_ptr<engine::render::Mesh> mesh,
                                     std::shared_ptr<engine::render::Texture2D> texture,
                                     const std::shared_ptr<engine::render::Material>& material);
  static void AddMedallion(Character& character, engine::Transform* parent, float yoffset);
  // 1 / h below 8 units, 2 / h above 16, 0.125 between.
  static float CalcInitialScale(float meshHeight);
  // The material of drawn figures: textured by "_TextureMap", lit, seen from
  // both sides.
  static std::shared_ptr<engine::render::Material> LoadDrawnCharactersMaterial();
};

}  // namespace Skitmaster
