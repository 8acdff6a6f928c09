/*
 * Builds a tree of scene objects from a prefab document. Prefab::Load reads the text or binary
 * form into YAML nodes, then Fill walks them recursively, creating objects and handing each
 * component entry to the loader registered under its type name. Loaders read their fields through
 * a PrefabContext, which puts the current place into error messages and gets textures, meshes,
 * clips and controllers through the caller's resolver. References between objects are only
 * recorded during the walk and are set after it, since an id may belong to an object not created
 * yet. Separately, AssetLoadChain tracks the assets being loaded on a thread and refuses a cycle.
 */
#include "engine/assets/prefab.h"

#include <algorithm>
#include <mutex>
#include <sstream>

#include <yaml-cpp/anchor.h>
#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/parser.h>

#include "engine/animation/animation_yaml.h"
#include "engine/assets/binary_yaml.h"
#include "engine/assets/text_asset.h"
#include "engine/animation/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/cloth.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/layers.h"
#include "engine/render/lighting.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_binary.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

namespace engine {

namespace {

// The mutex and the map are function-local statics, built on first use, so Register also works
// when called from another file's static initialiser.
std::mutex& RegistryMutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, ComponentRegistry::Loader, std::less<>>& Registry() {
  static std::map<std::string, ComponentRegistry::Loader, std::less<>> r;
  return r;
}

void RegisterEngineComponents();

}  // namespace

// Registering a name again replaces its loader. The engine's own types are registered by the first
// Find, so they also replace a loader given earlier under the same name.
void ComponentRegistry::Register(const std::string& typeName, Loader loader) {
  std::lock_guard lock(RegistryMutex());
  Registry()[typeName] = std::move(loader);
}

const ComponentRegistry::Loader* ComponentRegistry::Find(std::string_view typeName) {
  static std::once_flag once;
  // This must run before the lock below is taken: RegisterEngineComponents goes through Register,
  // which locks the same non-recursive mutex.
  std::call_once(once, RegisterEngineComponents);
  std::lock_guard lock(RegistryMutex());
  auto it = Registry().find(typeName);
  // A std::map leaves its nodes in place when others are added, so the pointer stays usable after
  // the lock is released.
  return it == Registry().end() ? nullptr : &it->second;
}

// --- Load chain ------------------------------------------------------------

namespace {
// One chain per thread: two threads loading the same asset at the same time do not look like a
// cycle to each other.
std::vector<std::string>& Chain() {
  thread_local std::vector<std::string> chain;
  return chain;
}
}  // namespace

// Enters an asset into this thread's chain for the lifetime of the object. If the chain holds a,
// b, c and b is asked for again, the message lists the loop alone, from the first b on: "b -> c ->
// b".
AssetLoadChain::AssetLoadChain(std::string asset) {
  auto& chain = Chain();
  if (auto it = std::find(chain.begin(), chain.end(), asset); it != chain.end()) {
    std::string cycle;
    for (; it != chain.end(); ++it) cycle += *it + " -> ";
    throw AssetReferenceCycleException("asset reference cycle: " + cycle + asset);
  }
  // Reached only when no cycle was found. A constructor that throws gets no destructor call, so a
  // refused asset is neither pushed nor popped and the chain stays balanced.
  chain.push_back(std::move(asset));
}

// Removes the last name whatever it is, so chain objects must end in the reverse order of their
// creation, as local variables do.
AssetLoadChain::~AssetLoadChain() { Chain().pop_back(); }

bool AssetLoadChain::Nested() { return !Chain().empty(); }

// --- Context ---------------------------------------------------------------

void PrefabContext::Fail(const std::string& what) const {
  throw PrefabFormatException(where.empty() ? what : where + ": " + what);
}

namespace {
// A missing key gives an undefined node and a parent that is not a map gives a null one, which is
// why callers test for both. The node is const here, so looking up a missing key does not add it.
YAML::Node Child(const YAML::Node& node, const char* key) {
  if (!node.IsMap()) return YAML::Node();
  return node[key];
}
}  // namespace

// The methods ending in Value read a node already in hand, such as a list item, and the text and
// number ones treat null as an error. The methods that take a key treat a missing or null field as
// "use the fallback".
std::string PrefabContext::StringValue(const YAML::Node& v) const {
  if (!v.IsScalar()) Fail("expected a text value");
  return v.Scalar();
}

float PrefabContext::FloatValue(const YAML::Node& v) const {
  float f = 0.0f;
  if (!v.IsScalar() || !YAML::convert<float>::decode(v, f)) Fail("expected a number, found '" + (v.IsScalar() ? v.Scalar() : std::string("a list or map")) + "'");
  return f;
}

// The fallback covers a missing or null field only. A list or map under the key is an error, so a
// wrongly written field does not silently turn into its default.
std::string PrefabContext::String(const YAML::Node& node, const char* key, std::string fallback) const {
  YAML::Node v = Child(node, key);
  if (!v || v.IsNull()) return fallback;
  if (!v.IsScalar()) Fail(std::string("field '") + key + "' must be text");
  return v.Scalar();
}

float PrefabContext::Float(const YAML::Node& node, const char* key, float fallback) const {
  YAML::Node v = Child(node, key);
  if (!v || v.IsNull()) return fallback;
  float f = 0.0f;
  if (!v.IsScalar() || !YAML::convert<float>::decode(v, f)) Fail(std::string("field '") + key + "' must be a number");
  return f;
}

int PrefabContext::Int(const YAML::Node& node, const char* key, int fallback) const {
  YAML::Node v = Child(node, key);
  if (!v || v.IsNull()) return fallback;
  int i = 0;
  if (!v.IsScalar() || !YAML::convert<int>::decode(v, i)) Fail(std::string("field '") + key + "' must be a whole number");
  return i;
}

// yaml-cpp's conversion also accepts words such as yes, no, on and off.
bool PrefabContext::Bool(const YAML::Node& node, const char* key, bool fallback) const {
  YAML::Node v = Child(node, key);
  if (!v || v.IsNull()) return fallback;
  bool b = false;
  if (!v.IsScalar() || !YAML::convert<bool>::decode(v, b)) Fail(std::string("field '") + key + "' must be true or false");
  return b;
}

Color PrefabContext::ColorValue(const YAML::Node& v) const {
  // "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] in 0..1.
  if (v.IsScalar()) {
    const std::string s = v.Scalar();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      // Reads the two digits at i and i + 1 as one channel. "#FF8000" gives 255/255 = 1 for red,
      // 128/255, about 0.502, for green and 0 for blue; with 7 characters there is no alpha pair,
      // so alpha is 1.
      auto hex = [&](int i) -> float {
        int value = 0;
        for (int k = 0; k < 2; ++k) {
          const char c = s[i + k];
          int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
          if (d < 0) Fail("bad colour '" + s + "'");
          value = value * 16 + d;
        }
        return static_cast<float>(value) / 255.0f;
      };
      return Color(hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f);
    }
    Fail("bad colour '" + s + "': expected #RRGGBB, #RRGGBBAA or [r, g, b, a]");
  }
  if (!v.IsSequence() || (v.size() != 3 && v.size() != 4)) Fail("a colour needs 3 or 4 channels");
  // List channels are taken as written and are not limited to 0..1.
  return Color(FloatValue(v[0]), FloatValue(v[1]), FloatValue(v[2]), v.size() == 4 ? FloatValue(v[3]) : 1.0f);
}

// In YAML text a # after a space starts a comment, so an unquoted #RRGGBB leaves the field null
// and the fallback is used; the colour must be in quotes.
Color PrefabContext::ColorField(const YAML::Node& node, const char* key, Color fallback) const {
  YAML::Node v = Child(node, key);
  if (!v || v.IsNull()) return fallback;
  return ColorValue(v);
}

Vector2 PrefabContext::Vec2(const YAML::Node& node, const char* key, Vector2 fallback) const {
  YAML::Node v = Child(node, key);
  if (!v || v.IsNull()) return fallback;
  if (!v.IsSequence() || v.size() != 2) Fail(std::string("field '") + key + "' must be [x, y]");
  return Vector2(FloatValue(v[0]), FloatValue(v[1]));
}

Vector3 PrefabContext::Vec3(const YAML::Node& node, const char* key, Vector3 fallback) const {
  YAML::Node v = Child(node, key);
  if (!v || v.IsNull()) return fallback;
  if (!v.IsSequence() || v.size() != 3) Fail(std::string("field '") + key + "' must be [x, y, z]");
  return Vector3(FloatValue(v[0]), FloatValue(v[1]), FloatValue(v[2]));
}

// Turns a missing resolver or a null result into an error naming the asset. The object's type is
// not checked here: callers do that with their own dynamic cast and report a mismatch themselves.
std::shared_ptr<Object> PrefabContext::Asset(std::string_view name, const std::type_info& expected, const char* what) {
  std::shared_ptr<Object> asset = resolver_ ? resolver_(name) : nullptr;
  (void)expected;
  if (!asset) Fail(std::string("no ") + what + " named '" + std::string(name) + "'");
  return asset;
}

// An empty name means "no texture" and gives null, while a name that cannot be resolved, or that
// belongs to another kind of asset, is an error. Clip and Text follow the same rule.
std::shared_ptr<render::Texture2D> PrefabContext::Texture(const YAML::Node& node, const char* key) {
  const std::string name = String(node, key);
  if (name.empty()) return nullptr;
  auto tex = std::dynamic_pointer_cast<render::Texture2D>(Asset(name, typeid(render::Texture2D), "texture"));
  if (!tex) Fail("'" + name + "' is not a texture");
  return tex;
}

// A plain name makes a sprite of the whole texture; a map may choose the rect, pivot and scale.
std::shared_ptr<render::Sprite> PrefabContext::Sprite(const YAML::Node& node, const char* key) {
  YAML::Node v = Child(node, key);
  if (!v || v.IsNull()) return nullptr;
  if (v.IsScalar()) {
    const std::string name = v.Scalar();
    // Sprites given by name are kept in the context, so renderers naming the same texture share
    // one sprite. Sprites written as maps are created anew for each use.
    if (auto it = sprites_.find(name); it != sprites_.end()) return it->second;
    auto tex = std::dynamic_pointer_cast<render::Texture2D>(Asset(name, typeid(render::Texture2D), "texture"));
    if (!tex) Fail("'" + name + "' is not a texture");
    // The same pivot and scale a sprite map gets when it leaves those fields out: centred, with
    // 100 pixels to a unit.
    auto sprite = render::Sprite::Create(tex, Rect(0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())),
                                         Vector2(0.5f, 0.5f), 100.0f);
    sprite->SetName(name);
    sprites_[name] = sprite;
    return sprite;
  }
  if (!v.IsMap()) Fail(std::string("field '") + key + "' must be a texture name or a sprite map");
  auto tex = Texture(v, "texture");
  if (!tex) Fail(std::string("sprite '") + key + "' has no texture");
  Rect rect(0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height()));
  if (YAML::Node r = v["rect"]) {
    if (!r.IsSequence() || r.size() != 4) Fail("a sprite rect is [x, y, width, height]");
    rect = Rect(FloatValue(r[0]), FloatValue(r[1]), FloatValue(r[2]), FloatValue(r[3]));
  }
  try {
    return render::Sprite::Create(tex, rect, Vec2(v, "pivot", Vector2(0.5f, 0.5f)), Float(v, "pixelsPerUnit", 100.0f));
  } catch (const ArgumentException& e) {
    // Create's own message does not know the place in the prefab; Fail adds it.
    Fail(std::string("bad sprite: ") + e.what());
  }
}

std::shared_ptr<render::Material> PrefabContext::Material(const YAML::Node& node, const char* key) {
  return MaterialValue(Child(node, key), std::string("field '") + key + "'");
}

// Split from Material so that items of a list, which have no key, can be read too; `what` names
// the item in the error. Unlike sprites and named meshes, materials are not kept for reuse: two
// equal maps give two materials.
std::shared_ptr<render::Material> PrefabContext::MaterialValue(const YAML::Node& v, const std::string& what) {
  if (!v || v.IsNull()) return nullptr;
  if (!v.IsMap()) Fail(what + " must be a material map");
  const std::string shader = String(v, "shader");
  auto shaderObj = render::Shader::Find(shader);
  if (!shaderObj) Fail("unknown shader '" + shader + "'");
  auto m = render::Material::Create(shaderObj);
  if (YAML::Node c = v["colors"]) {
    for (auto it = c.begin(); it != c.end(); ++it) m->SetColor(it->first.Scalar(), ColorValue(it->second));
  }
  if (YAML::Node f = v["floats"]) {
    for (auto it = f.begin(); it != f.end(); ++it) m->SetFloat(it->first.Scalar(), FloatValue(it->second));
  }
  if (YAML::Node vs = v["vectors"]) {
    for (auto it = vs.begin(); it != vs.end(); ++it) {
      const YAML::Node& x = it->second;
      if (!x.IsSequence() || x.size() != 4) Fail("a material vector is [x, y, z, w]");
      m->SetVector(it->first.Scalar(), Vector4(FloatValue(x[0]), FloatValue(x[1]), FloatValue(x[2]), FloatValue(x[3])));
    }
  }
  // Set only when the key is present, so that the material otherwise keeps the queue it was
  // created with. A key written without a value counts as present and sets -1.
  if (v["renderQueue"]) m->SetRenderQueue(Int(v, "renderQueue", -1));
  if (v["cull"]) {
    const std::string cull = String(v, "cull");
    if (cull == "Off") {
      m->renderState().cull = render::CullMode::Off;
    } else if (cull == "Front") {
      m->renderState().cull = render::CullMode::Front;
    } else if (cull == "Back") {
      m->renderState().cull = render::CullMode::Back;
    } else {
      Fail("cull is Off, Front or Back, not '" + cull + "'");
    }
  }
  if (YAML::Node t = v["textures"]) {
    for (auto it = t.begin(); it != t.end(); ++it) {
      auto tex = std::dynamic_pointer_cast<render::Texture2D>(Asset(StringValue(it->second), typeid(render::Texture2D), "texture"));
      if (!tex) Fail("'" + StringValue(it->second) + "' is not a texture");
      m->SetTexture(it->first.Scalar(), tex);
    }
  }
  return m;
}

// Takes either the name of a binary mesh asset or a map with flat number lists. Named meshes are
// kept in the context and shared by the components that name them; a mesh map builds a new mesh at
// each use.
std::shared_ptr<render::Mesh> PrefabContext::Mesh(const YAML::Node& node, const char* key) {
  YAML::Node v = Child(node, key);
  if (!v || v.IsNull()) return nullptr;
  if (v.IsScalar()) {
    // A mesh asset of the bundle, in its binary form.
    const std::string name = v.Scalar();
    if (auto it = meshes_.find(name); it != meshes_.end()) return it->second;
    // Binary meshes arrive from the resolver as text assets, whose raw bytes are decoded here.
    auto blob = std::dynamic_pointer_cast<TextAsset>(Asset(name, typeid(TextAsset), "mesh"));
    if (!blob) Fail("'" + name + "' is not a mesh");
    try {
      // The right side of an assignment is evaluated first, so if Decode throws, no empty entry is
      // left in meshes_ for a later lookup to find.
      return meshes_[name] = render::mesh_binary::Decode(blob->bytes(), name);
    } catch (const render::MeshFormatException& e) {
      Fail(e.what());
    }
  }
  if (!v.IsMap()) Fail(std::string("field '") + key + "' must be a mesh map or the name of a mesh asset");
  const std::string meshName = String(v, "name", "Mesh");
  {
    // The counts first: a huge list is refused before it is read.
    const YAML::Node vertices = v["vertices"], triangles = v["triangles"];
    // The division rounds down, which is enough for a size check: 10 numbers count as 3 vertices
    // here, and the list is then refused below because 10 is not a multiple of 3.
    const std::size_t n = vertices && vertices.IsSequence() ? vertices.size() / 3 : 0;
    const std::size_t indices = triangles && triangles.IsSequence() ? triangles.size() : 0;
    if (std::string why = render::mesh_binary::CheckCounts(n, indices, meshName); !why.empty()) Fail(why);
  }
  auto mesh = render::Mesh::Create(meshName);
  // Reads an optional flat list whose length must be a multiple of `group`. A missing key gives an
  // empty result, which the callers below take as "not authored"; a key written without a value is
  // not a list and fails.
  auto floats = [&](const char* k, std::size_t group) {
    std::vector<float> out;
    YAML::Node s = v[k];
    if (!s) return out;
    if (!s.IsSequence() || s.size() % group != 0) Fail(std::string("mesh ") + k + " must be a flat list of " + std::to_string(group) + "s");
    for (const auto& x : s) out.push_back(FloatValue(x));
    return out;
  };
  const auto pos = floats("vertices", 3);
  std::vector<Vector3> verts;
  // Each three numbers make one vertex, so 12 numbers give 4. The multiple-of-3 check in floats
  // keeps pos[i + 2] within the list.
  for (std::size_t i = 0; i < pos.size(); i += 3) verts.emplace_back(pos[i], pos[i + 1], pos[i + 2]);
  const std::size_t n = verts.size();
  mesh->SetVertices(std::move(verts));
  if (auto uv = floats("uv", 2); !uv.empty()) {
    // Texture coordinates and colours are matched to vertices by position, so their counts must
    // agree: 4 vertices need 8 uv numbers and 16 colour numbers.
    if (uv.size() / 2 != n) Fail("mesh uv count differs from its vertex count");
    std::vector<Vector2> u;
    for (std::size_t i = 0; i < uv.size(); i += 2) u.emplace_back(uv[i], uv[i + 1]);
    mesh->SetUVs(std::move(u));
  }
  if (auto c = floats("colors", 4); !c.empty()) {
    if (c.size() / 4 != n) Fail("mesh colour count differs from its vertex count");
    std::vector<Color> cs;
    for (std::size_t i = 0; i < c.size(); i += 4) cs.emplace_back(c[i], c[i + 1], c[i + 2], c[i + 3]);
    mesh->SetColors(cs);
  }
  std::vector<std::uint32_t> tris;
  if (YAML::Node t = v["triangles"]) {
    if (!t.IsSequence() || t.size() % 3 != 0) Fail("mesh triangles must be a flat list of index triples");
    for (const auto& x : t) {
      // Decoded as a wide signed number so that a negative or very large index is seen as such
      // instead of wrapping into range. With 4 vertices, 3 is accepted while -1 and 4 are refused.
      // A mesh without vertices therefore accepts no triangles.
      long long i = -1;
      if (!x.IsScalar() || !YAML::convert<long long>::decode(x, i) || i < 0 || static_cast<std::size_t>(i) >= n) Fail("mesh index out of range");
      tris.push_back(static_cast<std::uint32_t>(i));
    }
  }
  mesh->SetTriangles(std::move(tris));
  if (!v["normals"]) mesh->RecalculateNormals();
  return mesh;
}

std::shared_ptr<AudioClip> PrefabContext::Clip(const YAML::Node& node, const char* key) {
  const std::string name = String(node, key);
  if (name.empty()) return nullptr;
  auto clip = std::dynamic_pointer_cast<AudioClip>(Asset(name, typeid(AudioClip), "audio clip"));
  if (!clip) Fail("'" + name + "' is not an audio clip");
  return clip;
}

std::shared_ptr<TextAsset> PrefabContext::Text(const YAML::Node& node, const char* key) {
  const std::string name = String(node, key);
  if (name.empty()) return nullptr;
  auto text = std::dynamic_pointer_cast<TextAsset>(Asset(name, typeid(TextAsset), "text"));
  if (!text) Fail("'" + name + "' is not a text asset");
  return text;
}

// Accepts a controller as YAML text or in binary form, told apart by its first bytes. It is read
// again at each call, so two Animators naming the same asset get separately read controllers.
std::shared_ptr<const AnimatorController> PrefabContext::Controller(const YAML::Node& node, const char* key) {
  auto text = Text(node, key);
  if (!text) return nullptr;
  try {
    // A view into the asset's own bytes; `text` keeps the asset alive while they are read.
    const std::string_view bytes(reinterpret_cast<const char*>(text->bytes().data()), text->bytes().size());
    if (BinaryYaml::Is(bytes)) return AnimationYaml::ReadController(BinaryYaml::Decode(bytes, text->name()));
    return AnimationYaml::LoadController(bytes);
  } catch (const std::exception& e) {
    // Reading can fail with different exception types; all those derived from std::exception end
    // up as one prefab error that names both the place and the controller.
    Fail(std::string("controller '") + text->name() + "': " + e.what());
  }
}

// Asks for `setter` to be called with the object whose id the field names. The call comes from
// Prefab::Load after the whole tree is built, so whatever the setter captures must still be alive
// then. It is not called for a missing or null field.
void PrefabContext::ObjectRef(const YAML::Node& node, const char* key, std::function<void(SceneObject*)> setter) {
  RefValue(Child(node, key), std::string("field '") + key + "'", std::move(setter));
}

void PrefabContext::RefValue(const YAML::Node& v, const std::string& what, std::function<void(SceneObject*)> setter) {
  if (!v || v.IsNull()) return;
  if (!v.IsMap() || !v["ref"] || !v["ref"].IsScalar()) Fail(what + " must be {ref: id}");
  // `where` is stored with the reference because it will have moved on by the time the id is
  // looked up; an unknown id is then reported at the object that named it.
  refs_.push_back({v["ref"].Scalar(), std::move(setter), where});
}

// Null items are skipped but still count: for [{ref: a}, null, {ref: c}] the setter is called with
// 0 and 2, so positions match the authored list.
void PrefabContext::ObjectRefs(const YAML::Node& list, const char* what,
                               std::function<void(std::size_t, SceneObject*)> setter) {
  if (!list || list.IsNull()) return;
  if (!list.IsSequence()) Fail(std::string(what) + " must be a list of {ref: id}");
  // The recorded references run after this method has returned, so they share ownership of the one
  // setter; each adds only its own index.
  auto set = std::make_shared<std::function<void(std::size_t, SceneObject*)>>(std::move(setter));
  for (std::size_t i = 0; i < list.size(); ++i) {
    RefValue(list[i], std::string("an item of ") + what, [set, i](SceneObject* o) { (*set)(i, o); });
  }
}

// --- Loading -----------------------------------------------------------------

namespace {

// The state of one prefab's walk. Ids are collected here across the whole tree, so they must be
// unique within a prefab, while another load starts with an empty set.
struct Loader {
  PrefabContext& ctx;

  // A layer is its number or its name.
  int LayerOf(const YAML::Node& n, const std::string& path) const {
    YAML::Node v = n["layer"];
    if (!v || v.IsNull()) return 0;
    int number = 0;
    // The number is tried first, so a layer whose name reads as a whole number cannot be chosen by
    // that name. NameToLayer's negative result marks an unknown name.
    if (v.IsScalar() && YAML::convert<int>::decode(v, number)) return number;
    const int named = v.IsScalar() ? render::LayerMask::NameToLayer(v.Scalar()) : -1;
    if (named < 0) throw PrefabFormatException(path + ": no layer named '" + (v.IsScalar() ? v.Scalar() : "?") + "'");
    return named;
  }
  // Plain pointers into the tree under construction. They are used only inside Prefab::Load, which
  // holds the root for as long as the loader exists.
  std::map<std::string, SceneObject*> ids{};
  int depth = 0;

  // Applies one node to an object that already exists: first its own settings, then its components
  // in document order, then its children, each through a recursive call.
  void Fill(SceneObject& obj, const YAML::Node& n, const std::string& path) {
    // Bounds the recursion. The root is level 1, so 64 levels are accepted and the 65th is
    // refused. A throw leaves the count raised, which does no harm because the loader is dropped
    // with the failed load.
    if (++depth > 64) throw PrefabFormatException(path + ": objects nested too deeply");
    ctx.where = path;
    if (!n.IsMap()) throw PrefabFormatException(path + ": an object must be a map");
    if (YAML::Node id = n["id"]) {
      const std::string key = ctx.StringValue(id);
      // emplace keeps an existing entry, so a second object with the same id is caught here
      // instead of quietly taking over references to the first.
      if (!ids.emplace(key, &obj).second) throw PrefabFormatException(path + ": duplicate id '" + key + "'");
    }
    obj.SetActive(ctx.Bool(n, "active", true));
    obj.SetLayer(LayerOf(n, path));
    obj.SetTag(ctx.String(n, "tag", "Untagged"));
    auto* t = obj.transform();
    t->SetLocalPosition(ctx.Vec3(n, "position"));
    t->SetLocalEulerAngles(ctx.Vec3(n, "rotation"));
    // The default is 1 on each axis, so an object that leaves scale out keeps its natural size.
    t->SetLocalScale(ctx.Vec3(n, "scale", Vector3(1.0f)));
    if (YAML::Node comps = n["components"]) {
      if (!comps.IsSequence()) throw PrefabFormatException(path + ": components must be a list");
      for (const auto& c : comps) {
        if (!c.IsMap() || !c["type"] || !c["type"].IsScalar()) throw PrefabFormatException(path + ": a component needs a type");
        const std::string type = c["type"].Scalar();
        const auto* loader = ComponentRegistry::Find(type);
        if (!loader) throw PrefabFormatException(path + ": unknown component type '" + type + "'");
        // While the loader runs, errors raised through the context name the component as well as
        // the object.
        ctx.where = path + ", component " + type;
        // The count tells whether the loader added anything. Without it, "enabled: false" on an
        // entry that added nothing would switch off the component of the entry before it. The
        // component switched off is the last one added.
        const std::size_t before = obj.components().size();
        (*loader)(obj, c, ctx);
        // Any component may be authored switched off.
        if (!ctx.Bool(c, "enabled", true) && obj.components().size() > before) obj.components().back()->SetEnabled(false);
        ctx.where = path;
      }
    }
    if (YAML::Node kids = n["children"]) {
      if (!kids.IsSequence()) throw PrefabFormatException(path + ": children must be a list");
      for (const auto& k : kids) {
        // A child without a usable name gets a stock one instead of an error; names need not be
        // unique, since references go by id.
        const std::string name = k.IsMap() && k["name"] && k["name"].IsScalar() ? k["name"].Scalar() : "New Object";
        SceneObject* child = SceneObject::Create(name, &obj);
        // The path grows with each level, for example "pip:Body/Arm" for the child Arm of the root
        // Body in the source pip.
        Fill(*child, k, path + "/" + name);
      }
    }
    --depth;
  }
};

}  // namespace

namespace {

// Refuses the first alias of a document, before it is built.
class AliasRefusal : public YAML::EventHandler {
 public:
  explicit AliasRefusal(const std::string& sourceName) : sourceName_(sourceName) {}
  void OnDocumentStart(const YAML::Mark&) override {}
  void OnDocumentEnd() override {}
  void OnNull(const YAML::Mark&, YAML::anchor_t) override {}
  // An alias puts one node in several places, so a few lines can stand for a huge tree, or for one
  // that contains itself, and Fill would walk each copy. An anchor that no alias uses is accepted,
  // as the other events are ignored.
  void OnAlias(const YAML::Mark& mark, YAML::anchor_t) override {
    // yaml-cpp counts lines from zero.
    throw PrefabFormatException(sourceName_ + ": line " + std::to_string(mark.line + 1) +
                                ": YAML aliases are not allowed in prefabs");
  }
  void OnScalar(const YAML::Mark&, const std::string&, YAML::anchor_t, const std::string&) override {}
  void OnSequenceStart(const YAML::Mark&, const std::string&, YAML::anchor_t, YAML::EmitterStyle::value) override {}
  void OnSequenceEnd() override {}
  void OnMapStart(const YAML::Mark&, const std::string&, YAML::anchor_t, YAML::EmitterStyle::value) override {}
  void OnMapEnd() override {}

 private:
  const std::string& sourceName_;
};

// A prefab's document from its YAML text or its binary form.
YAML::Node ReadDocument(std::string_view bytes, const std::string& sourceName) {
  if (BinaryYaml::Is(bytes)) {
    try {
      // The binary form has no way to write an alias, so it needs no such check.
      return BinaryYaml::Decode(bytes, sourceName);
    } catch (const BinaryYamlFormatException& e) {
      // Callers see one exception type for a bad prefab, whichever form it came in.
      throw PrefabFormatException(e.what());
    }
  }
  try {
    const std::string text(bytes);
    {
      // The first document only, as YAML::Load reads it (and the parser can
      // report later documents without end after a stray directive).
      std::istringstream in(text);
      YAML::Parser parser(in);
      AliasRefusal refusal(sourceName);
      // The text is parsed twice. This pass only produces events and builds no nodes, so an alias
      // is refused before YAML::Load below creates the tree.
      parser.HandleNextDocument(refusal);
    }
    return YAML::Load(text);
  } catch (const YAML::Exception& e) {
    throw PrefabFormatException(sourceName + ": not valid YAML (line " + std::to_string(e.mark.line + 1) + "): " + e.msg);
  }
}

}  // namespace

// Gives the finished tree or throws; a partly built one is not returned. The root is created
// detached, and the order matters: Fill must have seen the whole document before any reference is
// looked up.
std::shared_ptr<SceneObject> Prefab::Load(std::string_view yaml, const AssetResolver& resolver, const std::string& sourceName) {
  const YAML::Node doc = ReadDocument(yaml, sourceName);
  if (!doc.IsMap() || !doc["prefab"]) throw PrefabFormatException(sourceName + ": not a prefab (no 'prefab' version key)");
  // The version is compared as text, so "1.0" is refused as well.
  if (!doc["prefab"].IsScalar() || doc["prefab"].Scalar() != "1")
    throw PrefabFormatException(sourceName + ": unsupported prefab version '" + (doc["prefab"].IsScalar() ? doc["prefab"].Scalar() : "?") + "'");
  YAML::Node root = doc["root"];
  if (!root || !root.IsMap()) throw PrefabFormatException(sourceName + ": no root object");
  PrefabContext ctx(resolver);
  const std::string name = root["name"] && root["name"].IsScalar() ? root["name"].Scalar() : sourceName;
  auto obj = SceneObject::CreateDetached(name);
  Loader loader{ctx, {}};
  try {
    loader.Fill(*obj, root, sourceName + ":" + name);
    // Ids are complete now, so a reference may point up, down or sideways in the tree. For
    // example, a cloth on the root can name a capsule on a child that was created after it.
    for (auto& r : ctx.refs_) {
      auto it = loader.ids.find(r.id);
      if (it == loader.ids.end()) throw PrefabFormatException(r.where + ": no object with id '" + r.id + "'");
      r.setter(it->second);
    }
  } catch (const PrefabFormatException&) {
    // These messages already name their place. Without this clause the std::exception one below
    // would catch them and put a second place in front.
    throw;
  } catch (const YAML::Exception& e) {
    throw PrefabFormatException(ctx.where + ": " + e.msg);
  } catch (const std::exception& e) {
    // Covers errors from engine setters and the resolver, which do not know the prefab; the
    // context supplies the last place it was reading.
    throw PrefabFormatException(ctx.where + ": " + e.what());
  }
  return obj;
}

namespace {

// The colliders are set once every object of the prefab exists.
void LoadCloth(Cloth& cloth, const YAML::Node& n, PrefabContext& c) {
  Cloth::Settings s;
  // Each field falls back to the value a fresh Settings starts with, so the defaults are kept in
  // that type and not repeated here.
  s.stretchingStiffness = c.Float(n, "stretchingStiffness", s.stretchingStiffness);
  s.bendingStiffness = c.Float(n, "bendingStiffness", s.bendingStiffness);
  s.damping = c.Float(n, "damping", s.damping);
  s.friction = c.Float(n, "friction", s.friction);
  s.useGravity = c.Bool(n, "useGravity", s.useGravity);
  s.externalAcceleration = c.Vec3(n, "externalAcceleration", s.externalAcceleration);
  s.randomAcceleration = c.Vec3(n, "randomAcceleration", s.randomAcceleration);
  s.worldVelocityScale = c.Float(n, "worldVelocityScale", s.worldVelocityScale);
  s.worldAccelerationScale = c.Float(n, "worldAccelerationScale", s.worldAccelerationScale);
  s.clothSolverFrequency = c.Float(n, "solverFrequency", s.clothSolverFrequency);
  if (YAML::Node d = n["maxDistances"]) {
    if (!d.IsSequence()) throw PrefabFormatException(c.where + ": maxDistances must be a list");
    // Each listed number becomes the first value of one coefficient, in list order; the second is
    // 0.
    for (const auto& v : d) s.coefficients.push_back({c.FloatValue(v), 0.0f});
  }
  const YAML::Node capsules = n["capsuleColliders"], spheres = n["sphereColliders"];
  // Makes one empty slot for each authored collider, to be filled by index later. A value that is
  // not a list gives no slots here and is refused further down.
  s.capsuleColliders.resize(capsules && capsules.IsSequence() ? capsules.size() : 0);
  s.sphereColliders.resize(spheres && spheres.IsSequence() ? spheres.size() : 0);
  // Must come before the references are recorded: their setters read the settings back from the
  // cloth and index into these slots.
  cloth.SetSettings(s);
  Cloth* p = &cloth;
  c.ObjectRefs(capsules, "capsuleColliders", [p](std::size_t i, SceneObject* o) {
    // Settings are replaced as a whole, so each setter copies the current ones, fills its slot and
    // stores them again. Slots filled by earlier setters are kept, because the copy is taken when
    // the setter runs, not when it is recorded.
    auto settings = p->settings();
    settings.capsuleColliders[i] = o->GetComponent<CapsuleCollider>();
    p->SetSettings(std::move(settings));
  });
  if (!spheres) return;
  if (!spheres.IsSequence()) throw PrefabFormatException(c.where + ": sphereColliders must be a list of pairs");
  for (std::size_t i = 0; i < spheres.size(); ++i) {
    if (!spheres[i].IsSequence() || spheres[i].size() < 1 || spheres[i].size() > 2) {
      throw PrefabFormatException(c.where + ": a sphere pair is one or two {ref: id}");
    }
    // The outer index picks the pair and the inner one its side. [[{ref: hip}, {ref: knee}],
    // [{ref: head}]] fills both sides of pair 0 and only the first side of pair 1, whose second
    // stays as it was created.
    c.ObjectRefs(spheres[i], "a sphere pair", [p, i](std::size_t k, SceneObject* o) {
      auto settings = p->settings();
      auto& pair = settings.sphereColliders[i];
      (k == 0 ? pair.first : pair.second) = o->GetComponent<SphereCollider>();
      p->SetSettings(std::move(settings));
    });
  }
}

// Called once, by the first ComponentRegistry::Find. A new engine component needs an entry here
// before prefabs can use its name. Values given as fallbacks below are what a prefab gets when it
// leaves the field out.
void RegisterEngineComponents() {
  ComponentRegistry::Register<render::SpriteRenderer>(
      "SpriteRenderer", [](render::SpriteRenderer& r, const YAML::Node& n, PrefabContext& c) {
        r.SetSprite(c.Sprite(n, "sprite"));
        r.SetColor(c.ColorField(n, "color"));
        r.SetSortingOrder(c.Int(n, "sortingOrder", 0));
      });
  ComponentRegistry::Register<render::MeshFilter>(
      "MeshFilter", [](render::MeshFilter& f, const YAML::Node& n, PrefabContext& c) { f.SetSharedMesh(c.Mesh(n, "mesh")); });
  ComponentRegistry::Register<render::MeshRenderer>(
      "MeshRenderer", [](render::MeshRenderer& r, const YAML::Node& n, PrefabContext& c) {
        if (YAML::Node ms = n["materials"]) {
          if (!ms.IsSequence()) throw PrefabFormatException(c.where + ": materials must be a list");
          std::vector<std::shared_ptr<render::Material>> mats;
          // A null item becomes a null material and still takes its place, so the materials after
          // it keep their positions.
          for (std::size_t i = 0; i < ms.size(); ++i) mats.push_back(c.MaterialValue(ms[i], "a material of the list"));
          r.SetSharedMaterials(std::move(mats));
        }
        // Set only when authored, so the renderer otherwise stays in the layer it starts with.
        if (n["sortingLayer"]) r.SetSortingLayerName(c.String(n, "sortingLayer"));
        r.SetSortingOrder(c.Int(n, "sortingOrder", 0));
      });
  ComponentRegistry::Register<render::Camera>("Camera", [](render::Camera& cam, const YAML::Node& n, PrefabContext& c) {
    cam.SetOrthographic(c.Bool(n, "orthographic", false));
    cam.SetOrthographicSize(c.Float(n, "orthographicSize", 5.0f));
    cam.SetFieldOfView(c.Float(n, "fieldOfView", 60.0f));
    cam.SetNearClipPlane(c.Float(n, "near", 0.3f));
    cam.SetFarClipPlane(c.Float(n, "far", 1000.0f));
    cam.SetDepth(c.Float(n, "depth", 0.0f));
    // -1 has all bits set, so by default no layer is masked out.
    cam.SetCullingMask(c.Int(n, "cullingMask", -1));
    // The fallback is the camera's present colour, which leaves it unchanged when the field is
    // missing.
    cam.SetBackgroundColor(c.ColorField(n, "backgroundColor", cam.backgroundColor()));
  });
  ComponentRegistry::Register<render::Light>("Light", [](render::Light& l, const YAML::Node& n, PrefabContext& c) {
    l.SetColor(c.ColorField(n, "color"));
    l.SetIntensity(c.Float(n, "intensity", 1.0f));
  });
  ComponentRegistry::Register<AudioSource>("AudioSource", [](AudioSource& a, const YAML::Node& n, PrefabContext& c) {
    a.SetClip(c.Clip(n, "clip"));
    a.SetLoop(c.Bool(n, "loop", false));
    a.SetVolume(c.Float(n, "volume", 1.0f));
  });
  ComponentRegistry::Register("Animator", [](SceneObject& o, const YAML::Node& n, PrefabContext& c) {
    // This loader is given the object instead of a ready component, because the controller is
    // passed at the moment the Animator is added.
    o.AddComponent<Animator>(c.Controller(n, "controller"));
  });
  ComponentRegistry::Register<BoxCollider>("BoxCollider", [](BoxCollider& b, const YAML::Node& n, PrefabContext& c) {
    b.SetCenter(c.Vec3(n, "center"));
    b.SetSize(c.Vec3(n, "size", Vector3(1.0f)));
  });
  ComponentRegistry::Register<SphereCollider>("SphereCollider", [](SphereCollider& s, const YAML::Node& n, PrefabContext& c) {
    s.SetCenter(c.Vec3(n, "center"));
    s.SetRadius(c.Float(n, "radius", 0.5f));
  });
  ComponentRegistry::Register<CapsuleCollider>("CapsuleCollider", [](CapsuleCollider& s, const YAML::Node& n, PrefabContext& c) {
    s.SetCenter(c.Vec3(n, "center"));
    s.SetRadius(c.Float(n, "radius", 0.5f));
    s.SetHeight(c.Float(n, "height", 2.0f));
    s.SetDirection(c.Int(n, "direction", 1));
  });
  ComponentRegistry::Register<MeshCollider>("MeshCollider", [](MeshCollider& m, const YAML::Node& n, PrefabContext& c) {
    m.SetSharedMesh(c.Mesh(n, "mesh"));
    m.SetConvex(c.Bool(n, "convex", false));
  });
  ComponentRegistry::Register<Cloth>("Cloth", LoadCloth);
}

}  // namespace

}  // namespace engine
