/*
 * Builds the stage object of a drawn character and hands it to a callback. The coroutine looks up
 * the drawing's row, loads the sprite, takes the mesh from the cache or converts the sprite and
 * caches the result, then calls the synchronous overload of the same name. That overload checks
 * the mesh, nests it as root, Scale, TurningTransform, MeshTransform, and adds the character,
 * animator and recording components. Failures throw in the synchronous part and become a logged
 * error and a null result in the coroutine.
 */
#include "drawing/character/drawn_character_builder.h"

#include <cmath>

#include "data/db/rows.h"
#include "data/images/image_files.h"
#include "drawing/mesh/drawn_character_mesh.h"
#include "drawing/mesh/mesh_cache.h"
#include "engine/animation/animator.h"
#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/render/layers.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "recording/events/event_files.h"
#include "recording/groups/recordable_group.h"
#include "stage/characters/character.h"
#include "stage/characters/character_state.h"

namespace Skitmaster {

using engine::SceneObject;
using engine::Vector3;

namespace {


}  // namespace

std::string DrawnCharacterBuilder::GenDrawnCharacterMeshCacheName(int charid, const std::string& drawing) {
  return MeshCache::NameFor("drawncharacter" + std::to_string(charid), drawing);
}

// The figure ends up between 1 and 2 units tall: heights of 4, 12 and 20 give scales of 0.25,
// 0.125 and 0.1, so 1, 1.5 and 2 units. The branches meet at 8 and 16, where both sides give
// 0.125, so there is no jump. The height must not be zero; LoadCustomCharacter checks that first.
float DrawnCharacterBuilder::CalcInitialScale(float meshHeight) {
  if (meshHeight < 8.0f) return 1.0f / meshHeight;
  if (meshHeight > 16.0f) return 2.0f / meshHeight;
  return 0.125f;
}

std::shared_ptr<engine::render::Material> DrawnCharacterBuilder::LoadDrawnCharactersMaterial() {
  return engine::render::Material::Create(MATERIAL_NAME);
}

SceneObject* DrawnCharacterBuilder::Make3D(const std::string& name, std::shared_ptr<engine::render::Mesh> mesh,
                                             std::shared_ptr<engine::render::Texture2D> texture,
                                             const std::shared_ptr<engine::render::Material>& material) {
  SceneObject* object = SceneObject::Create(name);
  object->AddComponent<engine::render::MeshFilter>()->SetSharedMesh(mesh);
  auto* renderer = object->AddComponent<engine::render::MeshRenderer>();
  // The texture goes on a copy, so the material passed in stays unchanged and can serve several
  // figures with different drawings.
  auto copy = std::make_shared<engine::render::Material>(*material);
  copy->SetTexture(TEXTURE_PROPERTY, std::move(texture));
  renderer->SetSharedMaterial(std::move(copy));
  auto* collider = object->AddComponent<engine::MeshCollider>();
  collider->SetSharedMesh(std::move(mesh));
  engine::Log::Info("new collider: " + name);
  return object;
}

// The offset is in the parent's units, so the parent's scale applies to it as well.
void DrawnCharacterBuilder::AddMedallion(Character& character, engine::Transform* parent, float yoffset) {
  SceneObject* point = SceneObject::Create(CharacterInspectorUtil::MEDALLION_POINT_NAME);
  point->transform()->SetParent(parent, false);
  point->transform()->SetLocalPosition(Vector3(0.0f, yoffset, 0.0f));
  character.SetMedallionPoint(point->transform());
}

SceneObject* DrawnCharacterBuilder::LoadCustomCharacter(Cartoons::CharacterQueries, int id,
                                                          std::shared_ptr<engine::render::Mesh> mesh,
                                                          std::shared_ptr<engine::render::Sprite> sprite,
                                                          const Cartoons::DrawnCharacter& drawnCharacter) {
  SceneObject* root = SceneObject::Create("Draw3d");
  try {
    if (!mesh || mesh->vertexCount() == 0) throw engine::ArgumentException("the drawn character's mesh is empty");
    if (!sprite || !sprite->texture()) throw engine::ArgumentException("the drawn character has no drawing");
    // The height read next drives the scale, the offset and the medallion, so the bounds are
    // brought up to date with the vertices first.
    mesh->RecalculateBounds();
    const engine::Bounds bounds = mesh->bounds();
    const float h = bounds.size().y;
    // Written as a negated comparison so that NaN fails too, along with zero and negative heights;
    // infinity needs the second test.
    if (!(h > 0.0f) || !std::isfinite(h)) throw engine::ArgumentException("the drawn character's mesh has no height");
    SceneObject* meshTransform = Make3D("MeshTransform", mesh, sprite->texture(), LoadDrawnCharactersMaterial());
    SceneObject* turning = SceneObject::Create("TurningTransform");
    SceneObject* scale = SceneObject::Create("Scale");
    scale->transform()->SetParent(root->transform(), false);
    const float s = CalcInitialScale(h);
    scale->transform()->SetLocalScale(Vector3(s, s, s));
    // Centres the figure on x and puts its lowest point at y = 0. A mesh from y = -3 to 5 has
    // height 8 and centre 1, so it moves up by 4 - 1 = 3 and spans 0 to 8. The offset is in mesh
    // units because the Scale object sits above it.
    meshTransform->transform()->SetLocalPosition(Vector3(-bounds.center.x, h / 2.0f - bounds.center.y, 0.0f));
    auto* character = root->AddComponent<Character>();
    character->SetCharacterId(id);
    meshTransform->transform()->SetParent(turning->transform(), false);
    turning->transform()->SetParent(scale->transform(), false);
    character->SetTurningTransform(turning->transform());
    // Depth comes from the row and stretches z alone, so the same cached mesh serves any extrude
    // amount.
    meshTransform->transform()->SetLocalScale(Vector3(1.0f, 1.0f, drawnCharacter.ExtrudeAmount));
    const int layer = engine::render::LayerMask::NameToLayer(CharacterInspectorUtil::CHARACTER_LAYER);
    root->SetLayer(layer);
    meshTransform->SetLayer(layer);
    character->SetAnimator(root->AddComponent<engine::Animator>());
    meshTransform->SetTag(CharacterInspectorUtil::TORSO_TAG);
    auto* group = root->AddComponent<RecordableGroup>();
    group->SetType(RecordableGroup::EType::Character);
    // The predicate accepts whatever transform it is given. The medallion point is made after this
    // call, so it does not exist yet when the recorders are added.
    AddRecordersIf(*group, [](engine::Transform*) { return true; });
    // Halfway up the figure: for a height of 12 the local offset is 6, which the scale of 0.125
    // turns into 0.75 of a figure 1.5 units tall.
    AddMedallion(*character, scale->transform(), h / 2.0f);
    return root;
  } catch (const std::exception& e) {
    engine::Object::DestroyImmediate(root);
    engine::Log::Error(std::string("rethrowing exception:") + e.what());
    throw;
  }
}

// The arguments are taken by value because the coroutine may suspend at the conversion and go on
// after the caller has returned.
engine::FrameTask DrawnCharacterBuilder::LoadCustomCharacter(Cartoons::CharacterQueries rows,
                                                             Cartoons::Character character,
                                                               SceneObjectCallback callback) {
  const int id = character.Id;
  Cartoons::CallbackGuarantee<SceneObject*> done(std::move(callback));
  std::string cacheName;
  std::shared_ptr<engine::render::Mesh> mesh;
  std::shared_ptr<engine::render::Sprite> sprite;
  std::optional<Cartoons::DrawnCharacter> drawn;
  try {
    drawn = rows.DrawingOf(id);
    if (!drawn) throw engine::MissingException("the character " + std::to_string(id) + " has no drawing row");
    const auto path = Cartoons::DrawnCharacterMethods::AbsImagePath(*drawn);
    if (!path) throw engine::MissingException("the drawing's path of character " + std::to_string(id) + " is refused");
    // Needed even when the mesh is cached, since the sprite also supplies the figure's texture.
    sprite = SpritePNG::Load(path->string(), engine::Vector2(0.5f, 0.5f), 100.0f);
    cacheName = GenDrawnCharacterMeshCacheName(id, path->string());
    mesh = MeshCache::Get(cacheName);
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
    done.Call(nullptr);
    co_return;
  }
  if (!mesh) {
    // Lives in the coroutine's frame, so the reference the lambda captures stays valid while the
    // conversion is awaited.
    std::shared_ptr<engine::render::Mesh> built;
    auto convert = DrawnCharacterMesh::ConvertSpriteToMesh(sprite, [&built](std::shared_ptr<engine::render::Mesh> m) {
      built = std::move(m);
    });
    co_await std::move(convert);
    if (!built || built->vertexCount() == 0) {
      engine::Log::Error("the drawn character " + std::to_string(id) + " gives no figure");
      done.Call(nullptr);
      co_return;
    }
    mesh = std::move(built);
    // The mesh in hand is good whether or not it can be stored, so a cache failure is logged and
    // the character is still built.
    try {
      MeshCache::Put(cacheName, *mesh);
    } catch (const std::exception& e) {
      engine::Log::Exception(e);  // built again next time
    }
  }
  try {
    done.Call(LoadCustomCharacter(rows, id, mesh, sprite, *drawn));
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
    done.Call(nullptr);
  }
}

}  // namespace Skitmaster
