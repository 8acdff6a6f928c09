#pragma once
// Prefabs: object graphs in YAML, loaded into detached templates for
// Instantiate. Each component type registers with ComponentRegistry a loader
// for its fields; references to meshes, textures, materials, sprites, clips,
// controllers and other objects of the same prefab go through the context.
//
//   prefab: 1
//   root:
//     name: Rocket
//     id: rocket                   # optional: a target for {ref: rocket}
//     active: true                 # optional, true
//     layer: 0                     # optional: a number or a layer name
//     tag: Untagged                # optional
//     position: [0, 0, 0]          # optional local transform
//     rotation: [0, 0, 0]          # Euler degrees
//     scale: [1, 1, 1]
//     components:
//       - type: SpriteRenderer     # a registered type name
//         enabled: true            # optional, any component
//         sprite: rocket.png       # fields as the type's loader reads them
//     children: [ ...objects... ]
//
// Asset references are names: an asset of the same bundle, or for built-in
// resources a resource path. A sprite is a texture name (the whole texture,
// centred pivot, 100 pixels per unit) or {texture, rect: [x, y, w, h],
// pivot: [x, y], pixelsPerUnit}. A material is {shader, colors, floats,
// vectors, textures, renderQueue, cull: Off, Front or Back}; a mesh is {vertices, triangles, uv,
// colors, normals} or the name of a binary mesh asset
// (engine/render/mesh_binary.h). The engine's own types: SpriteRenderer,
// MeshFilter, MeshRenderer (materials, sortingLayer, sortingOrder), Camera,
// Light, AudioSource (clip, loop, volume), Animator (controller: a text asset),
// BoxCollider (center, size), SphereCollider (center, radius),
// CapsuleCollider (center, radius, height, direction) and Cloth:
//   - type: Cloth
//     maxDistances: [0, 0, 0.3, ...]      # one per mesh vertex (0: pinned)
//     stretchingStiffness: 1, bendingStiffness: 0.5, damping: 0.1, friction: 0.5,
//     useGravity: true, externalAcceleration: [0, 0, 0], randomAcceleration: [0, 0, 0],
//     worldVelocityScale: 0.5, worldAccelerationScale: 1, solverFrequency: 120
//     capsuleColliders: [{ref: body}]
//     sphereColliders: [[{ref: head}, {ref: head}]]
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include <yaml-cpp/yaml.h>

#include "engine/core/exception.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"

namespace engine {

class AnimatorController;
class AudioClip;
class TextAsset;
namespace render {
class Texture2D;
class Sprite;
class Mesh;
class Material;
}  // namespace render

// A prefab that cannot be read: the message names the place and the reason.
// Prefabs may not use YAML aliases (*name): an alias repeats a whole subtree,
// so a few lines could stand for millions of objects.
class PrefabFormatException : public Exception {
 public:
  using Exception::Exception;
};

// An asset whose references lead back to itself ("a -> b -> a").
class AssetReferenceCycleException : public PrefabFormatException {
 public:
  using PrefabFormatException::PrefabFormatException;
};

// The assets being decoded on this thread, outermost first. Each bundle or
// resource load holds a link while it decodes; a link for an asset that is
// already on the chain throws AssetReferenceCycleException naming the cycle.
class AssetLoadChain {
 public:
  explicit AssetLoadChain(std::string asset);
  ~AssetLoadChain();
  AssetLoadChain(const AssetLoadChain&) = delete;
  AssetLoadChain& operator=(const AssetLoadChain&) = delete;
  // Whether an asset is being decoded on this thread.
  static bool Nested();
};

// Where a prefab's asset names lead: the bundle it came from, or the
// built-in resources. Returns null for a name it does not know.
using AssetResolver = std::function<std::shared_ptr<Object>(std::string_view name)>;

class PrefabContext {
 public:
  explicit PrefabContext(AssetResolver resolver) : resolver_(std::move(resolver)) {}

  // Field readers: `node` is the component's map; a missing key gives the
  // fallback, a value of the wrong shape throws PrefabFormatException.
  std::string String(const YAML::Node& node, const char* key, std::string fallback = {}) const;
  float Float(const YAML::Node& node, const char* key, float fallback = 0.0f) const;
  int Int(const YAML::Node& node, const char* key, int fallback = 0) const;
  bool Bool(const YAML::Node& node, const char* key, bool fallback = false) const;
  Color ColorField(const YAML::Node& node, const char* key, Color fallback = Color(1, 1, 1, 1)) const;
  Vector2 Vec2(const YAML::Node& node, const char* key, Vector2 fallback = Vector2(0.0f)) const;
  Vector3 Vec3(const YAML::Node& node, const char* key, Vector3 fallback = Vector3(0.0f)) const;

  // Value readers for nodes already picked out (sequence items).
  Color ColorValue(const YAML::Node& value) const;
  float FloatValue(const YAML::Node& value) const;
  std::string StringValue(const YAML::Node& value) const;

  // References; an absent key gives null, an unknown name throws.
  std::shared_ptr<render::Texture2D> Texture(const YAML::Node& node, const char* key);
  std::shared_ptr<render::Sprite> Sprite(const YAML::Node& node, const char* key);
  std::shared_ptr<render::Material> Material(const YAML::Node& node, const char* key);
  // A material already picked out (a list item); null gives null, `what`
  // names it in messages.
  std::shared_ptr<render::Material> MaterialValue(const YAML::Node& value, const std::string& what);
  std::shared_ptr<render::Mesh> Mesh(const YAML::Node& node, const char* key);
  std::shared_ptr<AudioClip> Clip(const YAML::Node& node, const char* key);
  std::shared_ptr<TextAsset> Text(const YAML::Node& node, const char* key);
  std::shared_ptr<const AnimatorController> Controller(const YAML::Node& node, const char* key);
  std::shared_ptr<Object> Asset(std::string_view name, const std::type_info& expected, const char* what);

  // {ref: id}: an object of the same prefab. The setter runs once every
  // object exists; an unknown id throws.
  void ObjectRef(const YAML::Node& node, const char* key, std::function<void(SceneObject*)> setter);
  // A list of {ref: id} (absent: nothing): the setter runs for each item
  // with its position in the list (a null item is skipped); a value that is
  // no list throws.
  void ObjectRefs(const YAML::Node& list, const char* what, std::function<void(std::size_t, SceneObject*)> setter);
  // A {ref: id} already picked out; null does nothing, `what` names it in
  // messages.
  void RefValue(const YAML::Node& value, const std::string& what, std::function<void(SceneObject*)> setter);

  // Where the reader is, for messages ("root/Rocket/Flame, component SpriteRenderer").
  std::string where;

 private:
  friend class Prefab;
  [[noreturn]] void Fail(const std::string& what) const;
  AssetResolver resolver_;
  std::map<std::string, std::shared_ptr<render::Sprite>> sprites_;
  // A mesh asset named twice in one prefab (a renderer's and a collider's)
  // is one mesh.
  std::map<std::string, std::shared_ptr<render::Mesh>> meshes_;
  struct PendingRef {
    std::string id;
    std::function<void(SceneObject*)> setter;
    std::string where;
  };
  std::vector<PendingRef> refs_;
};

class ComponentRegistry {
 public:
  using Loader = std::function<void(SceneObject& object, const YAML::Node& fields, PrefabContext& context)>;

  // Registers (or replaces) the loader of a type name.
  static void Register(const std::string& typeName, Loader loader);
  // A component of type T added to the object, then `fill` reads its fields.
  template <typename T>
  static void Register(const std::string& typeName, std::function<void(T&, const YAML::Node&, PrefabContext&)> fill) {
    Register(typeName, [fill = std::move(fill)](SceneObject& o, const YAML::Node& n, PrefabContext& c) {
      T* component = o.AddComponent<T>();
      if (fill) fill(*component, n, c);
    });
  }
  static const Loader* Find(std::string_view typeName);
};

class Prefab {
 public:
  // A detached template from the prefab's YAML text or its binary form
  // (engine/assets/binary_yaml.h); throws PrefabFormatException (or the loader's own
  // Exception) with a message that names the place and the reason.
  static std::shared_ptr<SceneObject> Load(std::string_view yaml, const AssetResolver& resolver,
                                           const std::string& sourceName = "prefab");
};

}  // namespace engine
