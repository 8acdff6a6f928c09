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

// Lit from both sides: the figure has no back face, and it turns. The
// light is taken relative to what the figure's face receives, so that the
// face shows the drawing's own colours under any light rig and only the
// sides and the back are shaded darker.
constexpr const char* kDrawnVertex = R"(#version 330 core
in vec3 a_position;
in vec3 a_normal;
in vec2 a_uv;
uniform mat4 u_Model;
uniform mat4 u_MVP;
uniform vec3 u_AmbientSky;
uniform vec3 u_AmbientEquator;
uniform vec3 u_AmbientGround;
uniform int u_LightCount;
uniform vec3 u_LightDir[4];
uniform vec3 u_LightColor[4];
out vec2 v_uv;
out float v_shadeFront;
out float v_shadeBack;
vec3 LightFor(vec3 n) {
  vec3 ambient = n.y >= 0.0 ? mix(u_AmbientEquator, u_AmbientSky, n.y) : mix(u_AmbientEquator, u_AmbientGround, -n.y);
  vec3 light = ambient;
  for (int i = 0; i < u_LightCount && i < 4; ++i) light += u_LightColor[i] * max(dot(n, -u_LightDir[i]), 0.0);
  return light;
}
float Brightness(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
vec3 Unit(vec3 v, vec3 fallback) {
  float len = length(v);
  return len > 0.0 ? v / len : fallback;
}
void main() {
  vec3 n = Unit(mat3(u_Model) * a_normal, vec3(0.0, 0.0, -1.0));
  vec3 face = Unit(mat3(u_Model) * vec3(0.0, 0.0, -1.0), vec3(0.0, 0.0, -1.0));
  float faceLight = max(Brightness(LightFor(face)), 1e-4);
  v_shadeFront = clamp(Brightness(LightFor(n)) / faceLight, 0.0, 1.0);
  v_shadeBack = clamp(Brightness(LightFor(-n)) / faceLight, 0.0, 1.0);
  v_uv = a_uv;
  gl_Position = u_MVP * vec4(a_position, 1.0);
}
)";

// The drawing's unpainted pixels (fully transparent) leave no mark.
constexpr const char* kDrawnFragment = R"(#version 330 core
in vec2 v_uv;
in float v_shadeFront;
in float v_shadeBack;
uniform sampler2D _TextureMap;
uniform vec4 _Color;
out vec4 o_color;
void main() {
  vec4 base = texture(_TextureMap, v_uv) * _Color;
  if (base.a < 0.02) discard;
  float shade = gl_FrontFacing ? v_shadeFront : v_shadeBack;
  o_color = vec4(base.rgb * shade, 1.0);
}
)";

void RegisterDrawnCharactersShader() {
  using namespace engine::render;
  if (Shader::Find(DrawnCharacterBuilder::MATERIAL_NAME)) return;
  ShaderSource s;
  s.name = DrawnCharacterBuilder::MATERIAL_NAME;
  s.vertex = kDrawnVertex;
  s.fragment = kDrawnFragment;
  s.properties = {{DrawnCharacterBuilder::TEXTURE_PROPERTY, ShaderPropertyType::Texture, engine::Vector4(0.0f), "white", {}},
                  {"_Color", ShaderPropertyType::Color, engine::Vector4(1.0f), {}, {}},
                  {"_StencilRefForStacking", ShaderPropertyType::Float, engine::Vector4(0.0f), {}, {}}};
  s.state.cull = CullMode::Off;
  // Stacked with the other characters as they are.
  s.state.stencil.enabled = true;
  s.state.stencil.referenceProperty = "_StencilRefForStacking";
  s.state.stencil.compare = CompareFunction::GreaterEqual;
  s.state.stencil.pass = StencilOp::Replace;
  Shader::Register(std::move(s));
}

}  // namespace

std::string DrawnCharacterBuilder::GenDrawnCharacterMeshCacheName(int charid, const std::string& drawing) {
  return MeshCache::NameFor("drawncharacter" + std::to_string(charid), drawing);
}

float DrawnCharacterBuilder::CalcInitialScale(float meshHeight) {
  if (meshHeight < 8.0f) return 1.0f / meshHeight;
  if (meshHeight > 16.0f) return 2.0f / meshHeight;
  return 0.125f;
}

std::shared_ptr<engine::render::Material> DrawnCharacterBuilder::LoadDrawnCharactersMaterial() {
  RegisterDrawnCharactersShader();
  return engine::render::Material::Create(MATERIAL_NAME);
}

SceneObject* DrawnCharacterBuilder::Make3D(const std::string& name, std::shared_ptr<engine::render::Mesh> mesh,
                                             std::shared_ptr<engine::render::Texture2D> texture,
                                             const std::shared_ptr<engine::render::Material>& material) {
  SceneObject* object = SceneObject::Create(name);
  object->AddComponent<engine::render::MeshFilter>()->SetSharedMesh(mesh);
  auto* renderer = object->AddComponent<engine::render::MeshRenderer>();
  auto copy = std::make_shared<engine::render::Material>(*material);
  copy->SetTexture(TEXTURE_PROPERTY, std::move(texture));
  renderer->SetSharedMaterial(std::move(copy));
  auto* collider = object->AddComponent<engine::MeshCollider>();
  collider->SetSharedMesh(std::move(mesh));
  engine::Log::Info("new collider: " + name);
  return object;
}

void DrawnCharacterBuilder::AddMedallion(Character& character, engine::Transform* parent, float yoffset) {
  SceneObject* point = SceneObject::Create(CharacterInspectorUtil::MEDALLION_POINT_NAME);
  point->transform()->SetParent(parent, false);
  point->transform()->SetLocalPosition(Vector3(0.0f, yoffset, 0.0f));
  character.SetMedallionPoint(point->transform());
}

SceneObject* DrawnCharacterBuilder::LoadCustomCharacter(SQLite::SQLiteConnection&, int id,
                                                          std::shared_ptr<engine::render::Mesh> mesh,
                                                          std::shared_ptr<engine::render::Sprite> sprite,
                                                          const Cartoons::DrawnCharacter& drawnCharacter) {
  SceneObject* root = SceneObject::Create("Draw3d");
  try {
    if (!mesh || mesh->vertexCount() == 0) throw engine::ArgumentException("the drawn character's mesh is empty");
    if (!sprite || !sprite->texture()) throw engine::ArgumentException("the drawn character has no drawing");
    mesh->RecalculateBounds();
    const engine::Bounds bounds = mesh->bounds();
    const float h = bounds.size().y;
    if (!(h > 0.0f) || !std::isfinite(h)) throw engine::ArgumentException("the drawn character's mesh has no height");
    SceneObject* meshTransform = Make3D("MeshTransform", mesh, sprite->texture(), LoadDrawnCharactersMaterial());
    SceneObject* turning = SceneObject::Create("TurningTransform");
    SceneObject* scale = SceneObject::Create("Scale");
    scale->transform()->SetParent(root->transform(), false);
    const float s = CalcInitialScale(h);
    scale->transform()->SetLocalScale(Vector3(s, s, s));
    meshTransform->transform()->SetLocalPosition(Vector3(-bounds.center.x, h / 2.0f - bounds.center.y, 0.0f));
    auto* character = root->AddComponent<Character>();
    character->SetCharacterId(id);
    meshTransform->transform()->SetParent(turning->transform(), false);
    turning->transform()->SetParent(scale->transform(), false);
    character->SetTurningTransform(turning->transform());
    meshTransform->transform()->SetLocalScale(Vector3(1.0f, 1.0f, drawnCharacter.ExtrudeAmount));
    const int layer = engine::render::LayerMask::NameToLayer(CharacterInspectorUtil::CHARACTER_LAYER);
    root->SetLayer(layer);
    meshTransform->SetLayer(layer);
    character->SetAnimator(root->AddComponent<engine::Animator>());
    meshTransform->SetTag(CharacterInspectorUtil::TORSO_TAG);
    auto* group = root->AddComponent<RecordableGroup>();
    group->SetType(RecordableGroup::EType::Character);
    AddRecordersIf(*group, [](engine::Transform*) { return true; });
    AddMedallion(*character, scale->transform(), h / 2.0f);
    return root;
  } catch (const std::exception& e) {
    engine::Object::DestroyImmediate(root);
    engine::Log::Error(std::string("rethrowing exception:") + e.what());
    throw;
  }
}

engine::FrameTask DrawnCharacterBuilder::LoadCustomCharacter(SQLite::SQLiteConnection& conn, int id,
                                                               SceneObjectCallback callback) {
  Cartoons::CallbackGuarantee<SceneObject*> done(std::move(callback));
  std::string cacheName;
  std::shared_ptr<engine::render::Mesh> mesh;
  std::shared_ptr<engine::render::Sprite> sprite;
  std::optional<Cartoons::DrawnCharacter> drawn;
  try {
    auto character = conn.Table<Cartoons::Character>().Where(&Cartoons::Character::Id, id).FirstOrDefault();
    if (!character) throw engine::MissingException("there is no character " + std::to_string(id));
    drawn = conn.Table<Cartoons::DrawnCharacter>().Where(&Cartoons::DrawnCharacter::CharacterId, character->Id).FirstOrDefault();
    if (!drawn) throw engine::MissingException("the character " + std::to_string(id) + " has no drawing row");
    const auto path = Cartoons::DrawnCharacterMethods::AbsImagePath(*drawn);
    if (!path) throw engine::MissingException("the drawing's path of character " + std::to_string(id) + " is refused");
    sprite = SpritePNG::Load(path->string(), engine::Vector2(0.5f, 0.5f), 100.0f);
    cacheName = GenDrawnCharacterMeshCacheName(id, path->string());
    mesh = MeshCache::Get(cacheName);
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
    done.Call(nullptr);
    co_return;
  }
  if (!mesh) {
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
    try {
      MeshCache::Put(cacheName, *mesh);
    } catch (const std::exception& e) {
      engine::Log::Exception(e);  // built again next time
    }
  }
  try {
    done.Call(LoadCustomCharacter(conn, id, mesh, sprite, *drawn));
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
    done.Call(nullptr);
  }
}

}  // namespace Skitmaster
