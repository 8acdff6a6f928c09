/*
 * Turns a character recipe in YAML into one asset bundle holding a prefab, an animator controller
 * with its clips, and the meshes. BuildCharacter parses the recipe, returns early when the bundle
 * is still current, and otherwise lets Prefab walk the part tree. During that walk the Builder
 * writes the prefab text and at the same time collects meshes, animation paths, rest poses, bounds
 * and the vertex ranges of the colour regions. MakeClips reads those paths and poses, so it has to
 * run after Prefab. Mistakes found in a recipe are thrown as runtime errors that stop the build
 * before the bundle is written.
 */
#include "tools/content_tool/characters.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "engine/assets/asset_bundle.h"
#include "engine/core/math.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_binary.h"
#include "engine/render/mesh_shapes.h"
#include "tools/content_tool/content_files.h"

namespace tools::content {

namespace fs = std::filesystem;
using engine::Color;
using engine::Matrix4x4;
using engine::Vector2;
using engine::Vector3;
using engine::render::MeshBuilder;

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kCharacterLayer = 8;  // "Character"
// In degrees. Prefab works out the distances of the two camera spots from it, so changing the
// angle on one side alone would change the framing.
constexpr float kCameraFov = 15.0f;  // the photographer's
// Significant digits of the numbers in the prefab and the clips: enough for
// millimetres and hundredths of a degree, and short text to read at load.
constexpr int kFloatDigits = 6;

// --- Recipe ------------------------------------------------------------------------

struct Shape {
  // Decides which of the fields below are read; the others keep their defaults.
  std::string kind;
  Vector3 size{1.0f};  // box size, ellipsoid radii
  float radius = 0.1f, height = 1.0f, tip = 0.0f, depth = 0.1f, bevel = 0.0f;
  std::vector<Vector2> points;  // lathe profile, extruded outline
  Vector3 position{0.0f}, rotation{0.0f}, scale{1.0f};
  std::string region;           // or a fixed colour:
  // When both are given, this colour is painted, but the vertices still count as part of the
  // region.
  std::optional<Color> color;
};

// The tip is in the space of the part that bends. EmitPart turns this into a child object at the
// tip and a capsule reaching back to the joint.
struct LimbSpec {
  Vector3 tip{0.0f};
  float radius = 0.1f;
  float front[2] = {45, 45}, side[2] = {45, 45};
};

// Positions are in the face's own space, whose front is toward -z. Eye spacing is measured between
// the eye centres, and the eye size holds radii.
struct FaceSpec {
  Shape plate;
  Vector3 position{0.0f};
  float eyeSpacing = 0.12f, eyeY = 0.04f;
  Vector2 eyeSize{0.045f, 0.06f};
  Color eyeColor{0.12f, 0.08f, 0.1f};
  float mouthY = -0.06f;
  Vector2 mouthSize{0.08f, 0.04f};
  Color mouthColor{0.55f, 0.16f, 0.22f};
  std::vector<std::pair<std::string, Shape>> features;
};

// A node of the body tree. The name becomes the object's id, which references, clips and cloth
// colliders use, so it must be unique in the whole character.
struct Part {
  std::string name;
  Vector3 position{0.0f}, rotation{0.0f};
  std::vector<Shape> shapes;
  std::optional<std::pair<float, float>> collider;  // capsule radius, height along y
  Vector3 colliderCenter{0.0f};
  std::optional<LimbSpec> limb;
  std::optional<FaceSpec> face;
  // Zero stands for "not given": MakeClips then works out a direction from the part's position.
  Vector3 explode{0.0f};  // where explode throws it (defaults from its place)
  std::vector<Part> children;
};

// Parent and colliders are ids of parts. The parent decides at which point of the tree walk the
// cloth is written.
struct ClothSpec {
  std::string name, parent, region;
  Vector3 position{0.0f};
  Vector2 size{0.6f, 0.7f};
  int columns = 6, rows = 8;
  float swing = 0.3f;
  std::vector<std::string> colliders;
};

// Legs and arms swing in turn by their place in these lists, so left and right should follow each
// other. An empty list simply gives no curves for those limbs in the walk.
struct Moves {
  std::string breathe = "Body";
  float breatheAmount = 0.03f, sway = 3.0f;
  std::vector<std::string> legs, arms;
  float swing = 25.0f, bob = 0.05f, nod = 5.0f;
  std::string head = "Head";
  std::string action = "jump";
  std::string actionPart;
  // The unit of the amount depends on the action: a height for jump, spin and flap, degrees for
  // wave, roar, wiggle and bow. The default of 0.4 is therefore a height, and the turning actions
  // need a value of their own.
  float actionAmount = 0.4f, actionSeconds = 1.0f;
};

// The parsed recipe, not changed after ParseRecipe. `where` is the recipe's path and starts the
// error messages; the order of the regions is kept through to the prefab.
struct Recipe {
  std::string where, id, name, playset;
  float sortKey = 0;
  std::vector<std::pair<std::string, Color>> regions;
  std::vector<Part> parts;
  std::optional<ClothSpec> cloth;
  Moves moves;
};

Vector3 Vec(const YAML::Node& n, const char* key, const std::string& where, Vector3 fallback = Vector3(0.0f)) {
  if (!n[key]) return fallback;
  const auto v = Numbers(n[key], 3, where, key);
  return {v[0], v[1], v[2]};
}

Vector2 Vec2(const YAML::Node& n, const char* key, const std::string& where, Vector2 fallback) {
  if (!n[key]) return fallback;
  const auto v = Numbers(n[key], 2, where, key);
  return {v[0], v[1]};
}

// Accepts # with six or eight hex digits; without the last two the colour is opaque. #FF8000 gives
// 1, 128 / 255 = 0.502 and 0. The digits are checked first, so the conversion below cannot meet
// anything else.
Color HexColor(const std::string& c, const std::string& where) {
  if ((c.size() != 7 && c.size() != 9) || c[0] != '#' || c.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
    throw std::runtime_error(where + ": '" + c + "' is no colour #RRGGBB");
  }
  // Channel i starts at character 1 + 2 * i, after the #: channel 2 is characters 5 and 6.
  auto byte = [&](int i) { return static_cast<float>(std::stoi(c.substr(static_cast<std::size_t>(1 + 2 * i), 2), nullptr, 16)) / 255.0f; };
  return {byte(0), byte(1), byte(2), c.size() == 9 ? byte(3) : 1.0f};
}

// Checks that the node is a list before walking it. An empty list passes and gives an empty
// outline.
std::vector<Vector2> Points(const YAML::Node& v, const std::string& where, const char* key) {
  if (!v || !v.IsSequence()) throw std::runtime_error(where + ": '" + key + "' must be a list of [x, y] points");
  std::vector<Vector2> out;
  for (const auto& p : v) {
    const auto xy = Numbers(p, 2, where, key);
    out.emplace_back(xy[0], xy[1]);
  }
  return out;
}

// An ellipse outline for extruded plates.
std::vector<Vector2> Ellipse(Vector2 radii, int n = 28) {
  std::vector<Vector2> out;
  for (int i = 0; i < n; ++i) {
    // Starts at the rightmost point and runs counter-clockwise. The last point stops one step
    // short of the first, so the outline holds no duplicate.
    const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(n);
    out.emplace_back(radii.x * std::cos(a), radii.y * std::sin(a));
  }
  return out;
}

// Reads the common fields first and then just those of the kind. An unknown kind is refused here,
// so the chain of kinds in AddShape needs no final else; a new kind has to be added in both
// places.
Shape ParseShape(const YAML::Node& s, const std::string& where) {
  Shape out;
  out.kind = Required(s, "kind", where);
  const std::string w = where + " (" + out.kind + ")";
  out.position = Vec(s, "position", w);
  out.rotation = Vec(s, "rotation", w);
  out.scale = Vec(s, "scale", w, Vector3(1.0f));
  if (s["region"]) out.region = s["region"].Scalar();
  if (s["color"]) out.color = HexColor(s["color"].Scalar(), w);
  // Without either, ColourOf would have nothing to look up.
  if (out.region.empty() && !out.color) throw std::runtime_error(w + ": a shape needs a region or a colour");
  if (out.kind == "roundedBox") {
    out.size = Vec(s, "size", w, Vector3(1.0f));
    out.radius = Number(s, "radius", w, 0.05f);
  } else if (out.kind == "ellipsoid") {
    // The radii share the field that holds a box's full size, so code that reads size has to look
    // at the kind first, as EmitFace does for the plate.
    out.size = Vec(s, "radii", w, Vector3(0.5f));
  } else if (out.kind == "capsule") {
    out.radius = Number(s, "radius", w);
    out.height = Number(s, "height", w);
  } else if (out.kind == "cone") {
    out.radius = Number(s, "radius", w);
    out.height = Number(s, "height", w);
    out.tip = Number(s, "tip", w, 0.0f);
  } else if (out.kind == "lathe") {
    out.points = Points(s["profile"], w, "profile");
  } else if (out.kind == "extrude") {
    // An ellipse takes precedence when an outline is given as well.
    if (s["ellipse"]) {
      out.points = Ellipse(Vec2(s, "ellipse", w, Vector2(0.1f)));
    } else {
      out.points = Points(s["outline"], w, "outline");
    }
    out.depth = Number(s, "depth", w, 0.05f);
    out.bevel = Number(s, "bevel", w, 0.0f);
  } else {
    throw std::runtime_error(w + ": unknown shape kind");
  }
  return out;
}

// Reads a part and, by calling itself, its children. The location text grows with the depth, for
// example "<recipe>/Body/Arm", so an error names the exact part.
Part ParsePart(const YAML::Node& n, const std::string& where) {
  Part p;
  p.name = Required(n, "name", where);
  const std::string w = where + "/" + p.name;
  p.position = Vec(n, "position", w);
  p.rotation = Vec(n, "rotation", w);
  if (const YAML::Node shapes = n["shapes"]) {
    for (const auto& s : shapes) p.shapes.push_back(ParseShape(s, w));
  }
  if (const YAML::Node c = n["collider"]) {
    p.collider = std::make_pair(Number(c, "radius", w), Number(c, "height", w));
    p.colliderCenter = Vec(c, "center", w);
  }
  if (const YAML::Node l = n["limb"]) {
    LimbSpec limb;
    limb.tip = Vec(l, "tip", w);
    limb.radius = Number(l, "radius", w, 0.1f);
    if (l["front"]) {
      const auto f = Numbers(l["front"], 2, w, "front");
      limb.front[0] = f[0];
      limb.front[1] = f[1];
    }
    if (l["side"]) {
      const auto f = Numbers(l["side"], 2, w, "side");
      limb.side[0] = f[0];
      limb.side[1] = f[1];
    }
    p.limb = limb;
  }
  if (const YAML::Node f = n["face"]) {
    FaceSpec face;
    face.position = Vec(f, "position", w);
    if (!f["plate"]) throw std::runtime_error(w + ": a face needs its plate");
    face.plate = ParseShape(f["plate"], w + "/Face");
    if (const YAML::Node e = f["eyes"]) {
      // The defaults already in the struct are passed as fallbacks, so a recipe may give just one
      // of the values.
      face.eyeSpacing = Number(e, "spacing", w, face.eyeSpacing);
      face.eyeY = Number(e, "y", w, face.eyeY);
      face.eyeSize = Vec2(e, "size", w, face.eyeSize);
      if (e["color"]) face.eyeColor = HexColor(e["color"].Scalar(), w);
    }
    if (const YAML::Node m = f["mouth"]) {
      face.mouthY = Number(m, "y", w, face.mouthY);
      face.mouthSize = Vec2(m, "size", w, face.mouthSize);
      if (m["color"]) face.mouthColor = HexColor(m["color"].Scalar(), w);
    }
    if (const YAML::Node fs = f["features"]) {
      for (const auto& x : fs) face.features.emplace_back(Required(x, "name", w), ParseShape(x, w + "/Face"));
    }
    p.face = face;
  }
  // Writing [0, 0, 0] here has the same effect as leaving the key out.
  if (n["explode"]) p.explode = Vec(n, "explode", w);
  if (const YAML::Node kids = n["children"]) {
    for (const auto& k : kids) p.children.push_back(ParsePart(k, w));
  }
  return p;
}

// Checks what can be judged from the text alone. Whether the names in the moves, the cloth and the
// shapes exist shows only later, when Builder and MakeClips look them up.
Recipe ParseRecipe(const fs::path& path) {
  const YAML::Node r = LoadYaml(path);
  Recipe out;
  out.where = path.string();
  const std::string& w = out.where;
  out.id = Required(r, "id", w);
  // The id goes into the bundle paths: "robot" gives characters/robot/robot for the character
  // itself, beside a thumbnail and a medallion.
  if (out.id.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789") != std::string::npos) {
    throw std::runtime_error(w + ": an id is lower-case letters and digits");
  }
  out.name = Required(r, "name", w);
  out.playset = Required(r, "playset", w);
  out.sortKey = Number(r, "sortKey", w);
  const YAML::Node regions = r["regions"];
  if (!regions || !regions.IsSequence() || regions.size() < 3) throw std::runtime_error(w + ": a character needs three colour regions or more");
  // The position in this list becomes the region's index in the RegionTable and its place in the
  // prefab.
  for (const auto& reg : regions) out.regions.emplace_back(Required(reg, "name", w), HexColor(Required(reg, "color", w), w));
  const YAML::Node parts = r["parts"];
  if (!parts || !parts.IsSequence()) throw std::runtime_error(w + ": no parts");
  for (const auto& p : parts) out.parts.push_back(ParsePart(p, w));
  if (const YAML::Node c = r["cloth"]) {
    ClothSpec cloth;
    cloth.name = Required(c, "name", w);
    cloth.parent = Required(c, "parent", w);
    cloth.region = Required(c, "region", w);
    cloth.position = Vec(c, "position", w);
    cloth.size = Vec2(c, "size", w, cloth.size);
    if (c["cells"]) {
      const auto cells = Numbers(c["cells"], 2, w, "cells");
      // Fractions are cut off, so 6.9 columns become 6. The limit below is checked on the whole
      // numbers, whether they come from the recipe or are the default 6 * 8 = 48.
      cloth.columns = static_cast<int>(cells[0]);
      cloth.rows = static_cast<int>(cells[1]);
    }
    if (cloth.columns < 1 || cloth.rows < 1 || cloth.columns * cloth.rows > 200) {
      throw std::runtime_error(w + ": a cloth has 1 to 200 cells");
    }
    cloth.swing = Number(c, "swing", w, cloth.swing);
    if (c["colliders"]) {
      for (const auto& x : c["colliders"]) cloth.colliders.push_back(x.Scalar());
    }
    out.cloth = cloth;
  }
  // A missing key keeps the default set in Moves, so a recipe without this block still gets a full
  // set of clips.
  if (const YAML::Node m = r["moves"]) {
    Moves& mv = out.moves;
    if (m["breathe"]) mv.breathe = m["breathe"].Scalar();
    mv.breatheAmount = Number(m, "breatheAmount", w, mv.breatheAmount);
    mv.sway = Number(m, "sway", w, mv.sway);
    if (m["legs"]) for (const auto& x : m["legs"]) mv.legs.push_back(x.Scalar());
    if (m["arms"]) for (const auto& x : m["arms"]) mv.arms.push_back(x.Scalar());
    mv.swing = Number(m, "swing", w, mv.swing);
    mv.bob = Number(m, "bob", w, mv.bob);
    mv.nod = Number(m, "nod", w, mv.nod);
    if (m["head"]) mv.head = m["head"].Scalar();
    if (const YAML::Node a = m["action"]) {
      mv.action = Required(a, "kind", w);
      if (a["part"]) mv.actionPart = a["part"].Scalar();
      mv.actionAmount = Number(a, "amount", w, mv.actionAmount);
      mv.actionSeconds = Number(a, "seconds", w, mv.actionSeconds);
    }
  }
  return out;
}

// --- Building ------------------------------------------------------------------------

// Vertex ranges of the regions, per object id.
struct RegionTable {
  // The three lists run in parallel by region index. BuildCharacter fills them before the first
  // Add, which would otherwise find no region.
  std::vector<std::string> names;
  std::vector<std::map<std::string, std::vector<std::pair<int, int>>>> objects;  // per region: object id -> ranges
  std::vector<std::vector<std::string>> order;                                     // per region: object ids in order
  // Records the vertices first to last, both included, and joins them to the previous range when
  // they touch. After 0 to 23, a shape at 24 to 47 in the same region gives one range 0 to 47;
  // with another region in between there would be two. Only the last range is compared, so an
  // object's shapes must be added in rising vertex order.
  void Add(const std::string& region, const std::string& object, int first, int last) {
    const auto it = std::find(names.begin(), names.end(), region);
    if (it == names.end()) throw std::runtime_error("no colour region named '" + region + "'");
    const auto r = static_cast<std::size_t>(it - names.begin());
    auto& ranges = objects[r][object];
    // An object joins the order with its first range, so an id listed there has at least one. The
    // map alone would sort the objects by name.
    if (ranges.empty()) order[r].push_back(object);
    if (!ranges.empty() && ranges.back().second + 1 >= first) {
      ranges.back().second = std::max(ranges.back().second, last);
    } else {
      ranges.emplace_back(first, last);
    }
  }
};

// Writes the objects and keeps the books about them in a single walk. An object must be entered
// before its mesh is made and before its children are entered, since both look up its pose. The
// recipe is held by reference and has to outlive the builder.
struct Builder {
  explicit Builder(const Recipe& recipe) : r(recipe) {}
  const Recipe& r;
  RegionTable regions;
  std::vector<engine::AssetBundle::Entry> meshes;
  std::set<std::string> ids;
  std::map<std::string, Matrix4x4> world;     // object id -> rest pose in character space
  std::map<std::string, std::string> paths;   // object id -> animation path from the root
  std::map<std::string, Vector3> restPositions, restRotations;
  std::vector<std::string> limbs;             // part ids with a limb
  std::vector<std::string> hidables;
  std::string facePlate;
  // The limits start the wrong way round, so the first vertex sets both.
  Vector3 lo{1e9f}, hi{-1e9f};                // bounds of every vertex
  std::map<std::string, Vector3> objectSizes; // object id -> size of its mesh in character space
  // These defaults stay in force when no part bears the name of the head.
  Vector3 headCentre{0.0f};
  float headSize = 0.5f;

  Color RegionColour(const std::string& region) const {
    for (const auto& [name, c] : r.regions) {
      if (name == region) return c;
    }
    throw std::runtime_error(r.where + ": no colour region named '" + region + "'");
  }
  Color ColourOf(const Shape& s) const { return s.color ? *s.color : RegionColour(s.region); }

  // Bakes the shape's pose and colour into the vertices, so a part with many shapes is still one
  // object with one mesh. The vertex count before and after the call tells which vertices the
  // shape added.
  void AddShape(MeshBuilder& b, const Shape& s, const std::string& object) {
    const int before = b.vertexCount();
    b.SetPose({s.position, engine::quat::Euler(s.rotation), s.scale});
    b.SetColor(ColourOf(s));
    if (s.kind == "roundedBox") b.RoundedBox(s.size, s.radius, 3);
    else if (s.kind == "ellipsoid") b.Ellipsoid(s.size, 10, 16);
    else if (s.kind == "capsule") b.Capsule(s.radius, s.height, 4, 12);
    else if (s.kind == "cone") b.Cone(s.radius, s.height, s.tip, 14);
    else if (s.kind == "lathe") b.Lathe(s.points, 16);
    else if (s.kind == "extrude") b.Extrude(s.points, s.depth, s.bevel);
    // The range includes its last vertex, hence the minus one. Shapes with a fixed colour and no
    // region are not recorded and so cannot be recoloured through the mapper.
    if (!s.region.empty()) regions.Add(s.region, object, before, b.vertexCount() - 1);
  }

  // Writes the mesh asset of an object and notes its bounds.
  std::string Mesh(const MeshBuilder& b, const std::string& object) {
    const std::string name = object + ".mesh";
    auto mesh = b.ToMesh(object);
    meshes.push_back({name, engine::AssetKind::Binary, engine::render::mesh_binary::Encode(*mesh)});
    // Fails with an out_of_range exception if Enter has not run for this object.
    const Matrix4x4& m = world.at(object);
    Vector3 objectLo{1e9f}, objectHi{-1e9f};
    // Moves each vertex by the rest pose instead of just the corners of a box, so the bounds stay
    // tight around turned parts. The camera distances depend on them.
    for (const auto& v : mesh->vertices()) {
      const Vector3 p = Vector3(m * engine::Vector4(v, 1.0f));
      objectLo = glm::min(objectLo, p);
      objectHi = glm::max(objectHi, p);
    }
    lo = glm::min(lo, objectLo);
    hi = glm::max(hi, objectHi);
    objectSizes[object] = objectHi - objectLo;
    return name;
  }

  // Ids are the keys of the pose, path and region maps and the targets of references. The fixed
  // names count too: a part called Face, Mouth, Rig or root collides with the object written under
  // that name.
  void Id(const std::string& id) {
    if (!ids.insert(id).second) throw std::runtime_error(r.where + ": two objects are named '" + id + "'");
  }

  static void Material(YAML::Emitter& y) {
    y << YAML::BeginSeq << YAML::BeginMap << YAML::Key << "shader" << YAML::Value << "Skitmaster/CharacterVertexColor"
      << YAML::EndMap << YAML::EndSeq;
  }

  // Writes into a component list the caller has already opened. EmitPart leaves the flag off and
  // adds the region collider itself, because its capsule has to come first.
  void Renderer(YAML::Emitter& y, const std::string& mesh, bool regionCollider = false) {
    y << YAML::BeginMap << YAML::Key << "type" << YAML::Value << "MeshFilter" << YAML::Key << "mesh" << YAML::Value << mesh
      << YAML::EndMap;
    y << YAML::BeginMap << YAML::Key << "type" << YAML::Value << "MeshRenderer" << YAML::Key << "materials" << YAML::Value;
    Material(y);
    y << YAML::EndMap;
    if (regionCollider) RegionCollider(y, mesh);
  }
  // An object whose mesh holds colour regions also gets a mesh collider,
  // switched off and after the object's other colliders: the stage is
  // touched through the parts' capsules, and the customise screen switches
  // these on to find the region under a finger.
  static void RegionCollider(YAML::Emitter& y, const std::string& mesh) {
    y << YAML::Flow << YAML::BeginMap << YAML::Key << "type" << YAML::Value << "MeshCollider" << YAML::Key << "mesh"
      << YAML::Value << mesh << YAML::Key << "enabled" << YAML::Value << false << YAML::EndMap;
  }
  static bool HasRegion(const std::vector<Shape>& shapes) {
    return std::any_of(shapes.begin(), shapes.end(), [](const Shape& s) { return !s.region.empty(); });
  }

  static void Seq3(YAML::Emitter& y, const Vector3& v) { y << YAML::Flow << YAML::BeginSeq << v.x << v.y << v.z << YAML::EndSeq; }

  // `tag` tells the stage's touch routing what a finger on the object
  // moves: "Torso" the whole character, "Limb" a limb.
  void ObjectHead(YAML::Emitter& y, const std::string& id, const Vector3& position, const Vector3& rotation,
                  const char* tag = nullptr) {
    y << YAML::Key << "name" << YAML::Value << id << YAML::Key << "id" << YAML::Value << id << YAML::Key << "layer"
      << YAML::Value << kCharacterLayer;
    if (tag) y << YAML::Key << "tag" << YAML::Value << tag;
    // Zero positions and rotations are left out, which keeps the prefab short; whoever reads it
    // has to take a missing one as zero.
    if (position != Vector3(0.0f)) {
      y << YAML::Key << "position" << YAML::Value;
      Seq3(y, position);
    }
    if (rotation != Vector3(0.0f)) {
      y << YAML::Key << "rotation" << YAML::Value;
      Seq3(y, rotation);
    }
  }

  // Registers an object under its parent without writing anything. The parent must have been
  // entered before, or the lookup of its pose throws; this is why the walk goes from the root
  // down.
  void Enter(const std::string& id, const std::string& parent, const Vector3& position, const Vector3& rotation) {
    Id(id);
    const Matrix4x4 parentM = parent.empty() ? Matrix4x4(1.0f) : world.at(parent);
    world[id] = parentM * glm::translate(Matrix4x4(1.0f), position) * glm::mat4_cast(engine::quat::Euler(rotation));
    // The root's own path is empty, so its children start without a slash: "Turn", then
    // "Turn/Rig", then "Turn/Rig/Body".
    const std::string up = parent.empty() ? std::string() : paths.at(parent);
    paths[id] = up.empty() ? id : up + "/" + id;
    restPositions[id] = position;
    restRotations[id] = rotation;
  }

  // An object without shapes of its own.
  void Empty(YAML::Emitter& y, const std::string& id, const std::string& parent, const Vector3& position) {
    Enter(id, parent, position, Vector3(0.0f));
    y << YAML::BeginMap;
    ObjectHead(y, id, position, Vector3(0.0f));
    y << YAML::EndMap;
  }

  // Writes the plate with the eyes, the mouth and the extra features as its children. The ids are
  // fixed, so a second face in the same character is refused as a duplicate name.
  void EmitFace(YAML::Emitter& y, const FaceSpec& f, const std::string& parent) {
    const std::string id = "Face";
    Enter(id, parent, f.position, Vector3(0.0f));
    facePlate = id;
    MeshBuilder plate;
    AddShape(plate, f.plate, id);
    y << YAML::BeginMap;
    ObjectHead(y, id, f.position, Vector3(0.0f));
    y << YAML::Key << "components" << YAML::Value << YAML::BeginSeq;
    Renderer(y, Mesh(plate, id), !f.plate.region.empty());
    y << YAML::EndSeq << YAML::Key << "children" << YAML::Value << YAML::BeginSeq;
    // Just in front of the plate's front face.
    const float halfDepth = f.plate.kind == "extrude" ? f.plate.depth * 0.5f
                            : f.plate.kind == "roundedBox" ? f.plate.size.z * 0.5f
                                                           : f.plate.size.z;
    // Toward -z is the front. A flat plate 0.05 deep at z = 0 has its front face at -0.025, which
    // puts the eyes and the mouth at -0.03.
    const float front = f.plate.position.z - halfDepth - 0.005f;
    for (const float side : {-1.0f, 1.0f}) {
      const std::string eye = side < 0 ? "EyeL" : "EyeR";
      const Vector3 at(side * f.eyeSpacing * 0.5f, f.eyeY, front);
      // The offset goes on the object and the mesh stays centred on it, so that the blink, which
      // scales the object, closes the eye about its own middle.
      Enter(eye, id, at, Vector3(0.0f));
      hidables.push_back(eye);
      MeshBuilder b;
      b.SetColor(f.eyeColor);
      b.SetPose({Vector3(0.0f), engine::quat::Identity(), Vector3(1.0f)});
      b.Ellipsoid({f.eyeSize.x, f.eyeSize.y, f.eyeSize.x * 0.6f}, 8, 12);
      // A sparkle: eyes that look alive.
      b.SetColor(Color(1, 1, 1));
      // Up, to one side and forward, far enough to show: with an eye radius of 0.045 the sparkle
      // reaches z = -0.0347, while the eye itself ends at -0.027.
      b.SetPose({Vector3(f.eyeSize.x * 0.3f, f.eyeSize.y * 0.35f, -f.eyeSize.x * 0.45f), engine::quat::Identity(), Vector3(1.0f)});
      b.Ellipsoid(Vector3(f.eyeSize.x * 0.32f), 6, 8);
      y << YAML::BeginMap;
      ObjectHead(y, eye, at, Vector3(0.0f));
      y << YAML::Key << "components" << YAML::Value << YAML::BeginSeq;
      Renderer(y, Mesh(b, eye));
      y << YAML::EndSeq << YAML::EndMap;
    }
    {
      const std::string mouth = "Mouth";
      const Vector3 at(0.0f, f.mouthY, front);
      Enter(mouth, id, at, Vector3(0.0f));
      hidables.push_back(mouth);
      // A happy "D": flat on top, round below.
      std::vector<Vector2> smile;
      for (int i = 0; i <= 14; ++i) {
        const float a = kPi + kPi * static_cast<float>(i) / 14.0f;
        // The angles run through the lower half of an ellipse, which is then lifted by 0.3 of its
        // height. A size of (0.08, 0.04) puts the corners at y = 0.012 and the lowest point at
        // -0.028.
        smile.emplace_back(f.mouthSize.x * std::cos(a), f.mouthSize.y * std::sin(a) + f.mouthSize.y * 0.3f);
      }
      smile.pop_back();
      std::reverse(smile.begin(), smile.end());
      MeshBuilder b;
      b.SetColor(f.mouthColor);
      b.Extrude(smile, 0.02f, 0.006f);
      y << YAML::BeginMap;
      ObjectHead(y, mouth, at, Vector3(0.0f));
      y << YAML::Key << "components" << YAML::Value << YAML::BeginSeq;
      Renderer(y, Mesh(b, mouth));
      y << YAML::EndSeq << YAML::EndMap;
    }
    for (const auto& [name, shape] : f.features) {
      // The object sits at the face's origin and the shape's own position is baked into its mesh,
      // unlike the eyes and the mouth, which are never scaled from there.
      Enter(name, id, Vector3(0.0f), Vector3(0.0f));
      hidables.push_back(name);
      MeshBuilder b;
      AddShape(b, shape, name);
      y << YAML::BeginMap;
      ObjectHead(y, name, Vector3(0.0f), Vector3(0.0f));
      y << YAML::Key << "components" << YAML::Value << YAML::BeginSeq;
      Renderer(y, Mesh(b, name), !shape.region.empty());
      y << YAML::EndSeq << YAML::EndMap;
    }
    y << YAML::EndSeq << YAML::EndMap;
  }

  // The cloth is a single grid in one colour region, so its range covers the whole mesh. The
  // simulated component reads one distance per vertex, in the order of the mesh's positions.
  void EmitCloth(YAML::Emitter& y, const ClothSpec& c) {
    Enter(c.name, c.parent, c.position, Vector3(0.0f));
    MeshBuilder b;
    b.SetColor(RegionColour(c.region));
    b.Grid(c.size, c.columns, c.rows, true);
    const int n = b.vertexCount();
    regions.Add(c.region, c.name, 0, n - 1);
    y << YAML::BeginMap;
    ObjectHead(y, c.name, c.position, Vector3(0.0f));
    y << YAML::Key << "components" << YAML::Value << YAML::BeginSeq;
    Renderer(y, Mesh(b, c.name), true);
    y << YAML::BeginMap << YAML::Key << "type" << YAML::Value << "Cloth";
    y << YAML::Key << "stretchingStiffness" << YAML::Value << 1.0f << YAML::Key << "bendingStiffness" << YAML::Value << 0.4f;
    y << YAML::Key << "damping" << YAML::Value << 0.08f << YAML::Key << "worldVelocityScale" << YAML::Value << 0.6f;
    y << YAML::Key << "solverFrequency" << YAML::Value << 60;
    y << YAML::Key << "maxDistances" << YAML::Value << YAML::Flow << YAML::BeginSeq;
    // Pinned along the top; each row lower may swing further.
    for (const auto& p : b.positions()) {
      // 0 at the top edge, where y is 0, and 1 at the bottom edge.
      const float t = std::clamp(-p.y / c.size.y, 0.0f, 1.0f);
      // With a swing of 0.3, a vertex halfway down may move 0.15. The top row is written as an
      // exact 0 so that rounding error in the grid cannot loosen it.
      y << (t < 1e-4f ? 0.0f : std::round(c.swing * t * 1000.0f) / 1000.0f);
    }
    y << YAML::EndSeq;
    if (!c.colliders.empty()) {
      y << YAML::Key << "capsuleColliders" << YAML::Value << YAML::BeginSeq;
      for (const auto& id : c.colliders) {
        // Only objects entered so far are known. A collider must therefore come earlier in the
        // walk than the cloth: an ancestor, a child of the cloth's parent, or a part written
        // before it.
        if (!ids.count(id)) throw std::runtime_error(r.where + ": the cloth's collider '" + id + "' is no part");
        y << YAML::Flow << YAML::BeginMap << YAML::Key << "ref" << YAML::Value << id << YAML::EndMap;
      }
      y << YAML::EndSeq;
    }
    y << YAML::EndMap << YAML::EndSeq << YAML::EndMap;
  }

  // Writes one part: its components first, then the children, the face, the cloth and last the
  // limb's end. The cloth comes after the children so that it can name them as colliders.
  void EmitPart(YAML::Emitter& y, const Part& p, const std::string& parent) {
    Enter(p.name, parent, p.position, p.rotation);
    y << YAML::BeginMap;
    // Only a part with a capsule can be touched, so only such a part gets the tag.
    ObjectHead(y, p.name, p.position, p.rotation, p.collider ? "Torso" : nullptr);
    y << YAML::Key << "components" << YAML::Value << YAML::BeginSeq;
    std::string mesh;
    if (!p.shapes.empty()) {
      MeshBuilder b;
      for (const auto& s : p.shapes) AddShape(b, s, p.name);
      mesh = Mesh(b, p.name);
      Renderer(y, mesh);
    }
    if (p.collider) {
      y << YAML::BeginMap << YAML::Key << "type" << YAML::Value << "CapsuleCollider" << YAML::Key << "radius" << YAML::Value
        << p.collider->first << YAML::Key << "height" << YAML::Value << p.collider->second << YAML::Key << "center"
        << YAML::Value;
      Seq3(y, p.colliderCenter);
      y << YAML::EndMap;
    }
    // Written after the capsule, the order described at RegionCollider.
    if (!mesh.empty() && HasRegion(p.shapes)) RegionCollider(y, mesh);
    y << YAML::EndSeq;
    if (p.name == r.moves.head) {
      // The fourth column of the pose is the object's origin in character space.
      headCentre = Vector3(world.at(p.name)[3]);
      // Takes the larger of width and height of the head's own mesh; the face and child parts are
      // not counted. Without a mesh the default size stays.
      if (const auto it = objectSizes.find(p.name); it != objectSizes.end()) headSize = std::max(it->second.x, it->second.y);
    }
    const bool hasChildren = !p.children.empty() || p.limb || p.face || (r.cloth && r.cloth->parent == p.name);
    if (hasChildren) {
      y << YAML::Key << "children" << YAML::Value << YAML::BeginSeq;
      for (const auto& c : p.children) EmitPart(y, c, p.name);
      if (p.face) EmitFace(y, *p.face, p.name);
      if (r.cloth && r.cloth->parent == p.name) EmitCloth(y, *r.cloth);
      if (p.limb) {
        // The limb's end: it carries the Limb and the collider a finger
        // touches; its parent, this part, is the joint that bends.
        const std::string tip = p.name + "Tip";
        // The name is built from the part's, so no other part may be called, for example, "ArmTip"
        // when "Arm" has a limb.
        Enter(tip, p.name, p.limb->tip, Vector3(0.0f));
        limbs.push_back(tip);
        const float len = glm::length(p.limb->tip);
        // A tip on the joint itself has no direction. Pointing down avoids a division by zero and
        // still gives a valid axis.
        const Vector3 dir = len > 0 ? p.limb->tip / len : Vector3(0, -1, 0);
        // A capsule can lie along x, y or z only, so a slanted limb gets the axis it is closest
        // to: (0.1, -0.5, 0) gives 1, which is y.
        const int axis = std::abs(dir.x) > std::abs(dir.y) ? (std::abs(dir.x) > std::abs(dir.z) ? 0 : 2) : (std::abs(dir.y) > std::abs(dir.z) ? 1 : 2);
        y << YAML::BeginMap;
        ObjectHead(y, tip, p.limb->tip, Vector3(0.0f), "Limb");
        y << YAML::Key << "components" << YAML::Value << YAML::BeginSeq;
        y << YAML::BeginMap << YAML::Key << "type" << YAML::Value << "Limb" << YAML::Key << "frontLimits" << YAML::Value
          << YAML::Flow << YAML::BeginSeq << false << p.limb->front[0] << p.limb->front[1] << YAML::EndSeq << YAML::Key
          << "sideLimits" << YAML::Value << YAML::Flow << YAML::BeginSeq << false << p.limb->side[0] << p.limb->side[1]
          << YAML::EndSeq << YAML::EndMap;
        // The capsule belongs to the tip but covers the whole limb. For a tip at (0, -0.5, 0) and
        // radius 0.1 it is 0.5 + 0.2 = 0.7 high, with its centre at (0, 0.25, 0), halfway back to
        // the joint.
        y << YAML::BeginMap << YAML::Key << "type" << YAML::Value << "CapsuleCollider" << YAML::Key << "radius" << YAML::Value
          << p.limb->radius << YAML::Key << "height" << YAML::Value << len + 2.0f * p.limb->radius << YAML::Key
          << "direction" << YAML::Value << axis << YAML::Key << "center" << YAML::Value;
        Seq3(y, -p.limb->tip * 0.5f);
        y << YAML::EndMap << YAML::EndSeq << YAML::EndMap;
      }
      y << YAML::EndSeq;
    }
    y << YAML::EndMap;
  }
};

// --- Clips -----------------------------------------------------------------------------

struct Curve {
  // The path is the one Enter recorded, relative to the root that carries the Animator. Keys are
  // pairs of seconds and value, in rising time.
  std::string path, property;
  std::vector<std::pair<float, float>> keys;
};

// Writes one clip as a YAML document of its own. ControllerYaml later indents it into its list,
// and the states find it by this name.
std::string ClipYaml(const std::string& name, bool loop, float length, const std::vector<Curve>& curves) {
  YAML::Emitter y;
  y.SetFloatPrecision(kFloatDigits);
  y << YAML::BeginMap << YAML::Key << "name" << YAML::Value << name << YAML::Key << "loop" << YAML::Value << loop
    << YAML::Key << "length" << YAML::Value << length << YAML::Key << "curves" << YAML::Value << YAML::BeginSeq;
  for (const auto& c : curves) {
    y << YAML::BeginMap << YAML::Key << "path" << YAML::Value << c.path << YAML::Key << "property" << YAML::Value
      << c.property << YAML::Key << "keys" << YAML::Value << YAML::Flow << YAML::BeginSeq;
    // Values are rounded to four decimals, so results of sines and cosines that should be 0 come
    // out as 0 instead of a tiny number in long notation.
    for (const auto& [t, v] : c.keys) y << YAML::Flow << YAML::BeginSeq << t << (std::round(v * 10000.0f) / 10000.0f) << YAML::EndSeq;
    y << YAML::EndSeq << YAML::EndMap;
  }
  y << YAML::EndSeq << YAML::EndMap;
  return y.c_str();
}

// A smooth loop: `samples` keys of f(phase in [0, 1]) over `length` seconds.
std::vector<std::pair<float, float>> Loop(float length, int samples, const std::function<float(float)>& f) {
  std::vector<std::pair<float, float>> keys;
  // One key more than samples, so both ends are included. For a function that repeats after 1 the
  // last key equals the first, and the loop closes without a jump: 8 samples over 2.4 seconds put
  // a key every 0.3.
  for (int i = 0; i <= samples; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(samples);
    keys.emplace_back(t * length, f(t));
  }
  return keys;
}

struct Clips {
  std::vector<std::string> yaml;
};

// Makes the eight clips that the states in ControllerYaml name as their motions. The paths and
// rest poses come from the builder, which Prefab must have filled.
Clips MakeClips(const Recipe& r, const Builder& b) {
  const Moves& m = r.moves;
  // A name in the moves that matches no object stops the build here instead of giving a curve that
  // moves nothing.
  auto path = [&](const std::string& id) {
    const auto it = b.paths.find(id);
    if (it == b.paths.end()) throw std::runtime_error(r.where + ": the moves name '" + id + "', which is no part");
    return it->second;
  };
  auto rest = [&](const std::string& id) { return b.restPositions.at(id); };
  // Arms raise outward: a turn about z toward their own side.
  auto outward = [&](const std::string& id) { return rest(id).x < 0.0f ? -1.0f : 1.0f; };
  const std::string rig = path("Rig");
  Clips out;
  const float tau = 2.0f * kPi;

  // Idle: breathing and a little sway.
  {
    std::vector<Curve> c;
    // 1 - cos runs from 0 to 2, so the scale goes from 1 to 1 plus the full amount: with 0.03 it
    // peaks at 1.03 after 1.2 seconds. The next curve narrows the body by half as much, to 0.985.
    c.push_back({path(m.breathe), "localScale.y", Loop(2.4f, 8, [&](float t) { return 1.0f + m.breatheAmount * 0.5f * (1 - std::cos(tau * t)); })});
    c.push_back({path(m.breathe), "localScale.x", Loop(2.4f, 8, [&](float t) { return 1.0f - m.breatheAmount * 0.25f * (1 - std::cos(tau * t)); })});
    c.push_back({rig, "localEulerAngles.z", Loop(2.4f, 8, [&](float t) { return m.sway * std::sin(tau * t); })});
    // Turns against the sway at 0.8 of its size and slightly shifted in time, so the head stays
    // roughly upright. A character without a part of that name just has no head curve.
    if (b.paths.count(m.head)) c.push_back({path(m.head), "localEulerAngles.z", Loop(2.4f, 8, [&](float t) { return -m.sway * 0.8f * std::sin(tau * t + 0.6f); })});
    out.yaml.push_back(ClipYaml("Idle", true, 2.4f, c));
  }
  // Walk: legs and arms swing in turn, the body bobs.
  {
    std::vector<Curve> c;
    const float len = 0.7f;
    for (std::size_t i = 0; i < m.legs.size(); ++i) {
      // Every second leg is half a cycle apart. The phase may be captured by reference because
      // Loop calls the function before it returns.
      const float phase = i % 2 ? 0.5f : 0.0f;
      c.push_back({path(m.legs[i]), "localEulerAngles.x", Loop(len, 8, [&](float t) { return m.swing * std::sin(tau * (t + phase)); })});
    }
    for (std::size_t i = 0; i < m.arms.size(); ++i) {
      // The other way round from the legs, so the first arm swings against the first leg.
      const float phase = i % 2 ? 0.0f : 0.5f;
      c.push_back({path(m.arms[i]), "localEulerAngles.x", Loop(len, 8, [&](float t) { return m.swing * 0.8f * std::sin(tau * (t + phase)); })});
    }
    // The absolute value gives two rises per cycle, one for each step, and keeps the body from
    // sinking below its rest height.
    c.push_back({rig, "localPosition.y", Loop(len, 8, [&](float t) { return m.bob * std::abs(std::sin(tau * t)); })});
    c.push_back({rig, "localEulerAngles.z", Loop(len, 8, [&](float t) { return m.sway * 0.7f * std::sin(tau * t); })});
    out.yaml.push_back(ClipYaml("Walk", true, len, c));
  }
  // Quiet: the mouth at rest.
  // Talk: the mouth opens and closes, the head nods along.
  {
    // The first and last scale are both 0.7, so the loop has no visible seam.
    std::vector<Curve> c{{path("Mouth"), "localScale.y", {{0, 0.7f}, {0.09f, 1.45f}, {0.18f, 0.8f}, {0.27f, 1.3f}, {0.36f, 0.7f}}}};
    if (b.paths.count(m.head)) c.push_back({path(m.head), "localEulerAngles.x", {{0, 0}, {0.09f, -m.nod}, {0.18f, 0}, {0.27f, -m.nod * 0.6f}, {0.36f, 0}}});
    out.yaml.push_back(ClipYaml("Talk", true, 0.36f, c));
  }
  // A constant curve, needed because it writes the same property as Talk: entering this state
  // brings the mouth back to scale 1.
  out.yaml.push_back(ClipYaml("Quiet", true, 1.0f, {{path("Mouth"), "localScale.y", {{0, 1}, {1, 1}}}}));
  // Blink and open eyes.
  {
    std::vector<Curve> blink, open;
    for (const char* eye : {"EyeL", "EyeR"}) {
      // Closes to a tenth of the height in 0.06 seconds, holds until 0.1 and is open again at
      // 0.18. Open holds the same property at 1 for the time between blinks.
      blink.push_back({path(eye), "localScale.y", {{0, 1}, {0.06f, 0.1f}, {0.1f, 0.1f}, {0.18f, 1}}});
      open.push_back({path(eye), "localScale.y", {{0, 1}, {1, 1}}});
    }
    out.yaml.push_back(ClipYaml("Blink", false, 0.18f, blink));
    out.yaml.push_back(ClipYaml("Open", true, 1.0f, open));
  }
  // The character's own action.
  {
    std::vector<Curve> c;
    // The key times below are fractions of s, so a longer action keeps its rhythm.
    const float s = m.actionSeconds, a = m.actionAmount;
    if (m.action == "jump") {
      // A crouch, the leap, the landing and a small dip. With the defaults the body is at -0.06
      // after 0.15 seconds, at 0.4 after 0.45 and back on the ground after 0.75.
      c.push_back({rig, "localPosition.y", {{0, 0}, {0.15f * s, -0.06f}, {0.45f * s, a}, {0.75f * s, 0}, {0.85f * s, -0.04f}, {s, 0}}});
      c.push_back({path(m.breathe), "localScale.y", {{0, 1}, {0.15f * s, 0.85f}, {0.3f * s, 1.12f}, {0.75f * s, 1}, {0.85f * s, 0.9f}, {s, 1}}});
      for (std::size_t i = 0; i < m.arms.size(); ++i) {
        // Arms turn from their rest angle, not from zero, so an arm built hanging at a slant
        // returns to where it was.
        const float z0 = b.restRotations.at(m.arms[i]).z, up = z0 + outward(m.arms[i]) * 140.0f;
        c.push_back({path(m.arms[i]), "localEulerAngles.z", {{0, z0}, {0.2f * s, z0}, {0.45f * s, up}, {0.8f * s, z0}, {s, z0}}});
      }
    } else if (m.action == "spin") {
      // Winds up by 15 degrees against the turn first. It ends at 360, the same pose as 0, and the
      // last fifth holds it there while the arms come down.
      c.push_back({rig, "localEulerAngles.y", {{0, 0}, {0.1f * s, -15}, {0.8f * s, 360}, {s, 360}}});
      c.push_back({rig, "localPosition.y", {{0, 0}, {0.2f * s, a * 0.4f}, {0.6f * s, a * 0.4f}, {0.85f * s, 0}, {s, 0}}});
      for (std::size_t i = 0; i < m.arms.size(); ++i) {
        const float z0 = b.restRotations.at(m.arms[i]).z, out90 = z0 + outward(m.arms[i]) * 80.0f;
        c.push_back({path(m.arms[i]), "localEulerAngles.z", {{0, z0}, {0.2f * s, out90}, {0.7f * s, out90}, {s, z0}}});
      }
    } else if (m.action == "wave") {
      // The recipe may name the part that waves; otherwise it is the first arm, and with no arms
      // either, at() throws.
      const std::string id = m.actionPart.empty() ? m.arms.at(0) : m.actionPart;
      const float k = outward(id), z0 = b.restRotations.at(id).z;
      // With an amount of 120, a rest angle of 0 and the positive side, the arm goes to 120, 95,
      // 130, 95, 120 and back to 0.
      c.push_back({path(id), "localEulerAngles.z", {{0, z0}, {0.2f * s, z0 + k * a}, {0.35f * s, z0 + k * (a - 25)}, {0.5f * s, z0 + k * (a + 10)}, {0.65f * s, z0 + k * (a - 25)}, {0.8f * s, z0 + k * a}, {s, z0}}});
      if (b.paths.count(m.head)) c.push_back({path(m.head), "localEulerAngles.z", {{0, 0}, {0.3f * s, 8}, {0.8f * s, 8}, {s, 0}}});
    } else if (m.action == "roar") {
      // The head is required here, unlike in the other actions, because the roar consists mostly
      // of its movement.
      c.push_back({path(m.head), "localScale.x", {{0, 1}, {0.3f * s, 1.18f}, {0.7f * s, 1.18f}, {s, 1}}});
      c.push_back({path(m.head), "localScale.y", {{0, 1}, {0.3f * s, 1.18f}, {0.7f * s, 1.18f}, {s, 1}}});
      c.push_back({path(m.head), "localEulerAngles.x", {{0, 0}, {0.3f * s, -a}, {0.7f * s, -a}, {s, 0}}});
      c.push_back({rig, "localEulerAngles.x", {{0, 0}, {0.3f * s, -8}, {0.7f * s, -8}, {s, 0}}});
      // The talk layer holds the mouth's height; a roar makes it wide.
      c.push_back({path("Mouth"), "localScale.x", {{0, 1}, {0.3f * s, 1.7f}, {0.7f * s, 1.7f}, {s, 1}}});
    } else if (m.action == "flap") {
      // Arms beat like wings three times while the body lifts off a little.
      c.push_back({rig, "localPosition.y", {{0, 0}, {0.2f * s, a * 0.6f}, {0.5f * s, a}, {0.8f * s, a * 0.4f}, {s, 0}}});
      for (std::size_t i = 0; i < m.arms.size(); ++i) {
        const float z0 = b.restRotations.at(m.arms[i]).z, k = outward(m.arms[i]);
        std::vector<std::pair<float, float>> keys{{0, z0}};
        for (int beat = 0; beat < 3; ++beat) {
          // The beats start at 0.1, 0.35 and 0.6 of the action. The last key of the third falls at
          // 0.6 + 0.19 = 0.79, before the closing key at s, so the times keep rising.
          const float t0 = (0.1f + 0.25f * static_cast<float>(beat)) * s;
          keys.emplace_back(t0 + 0.06f * s, z0 + k * 95.0f);
          keys.emplace_back(t0 + 0.19f * s, z0 + k * 10.0f);
        }
        keys.emplace_back(s, z0);
        c.push_back({path(m.arms[i]), "localEulerAngles.z", keys});
      }
    } else if (m.action == "wiggle") {
      // Every arm and leg waggles in turn and the body squashes and stretches.
      c.push_back({path(m.breathe), "localScale.y", {{0, 1}, {0.2f * s, 0.86f}, {0.4f * s, 1.1f}, {0.6f * s, 0.88f}, {0.8f * s, 1.06f}, {s, 1}}});
      c.push_back({rig, "localEulerAngles.z", {{0, 0}, {0.2f * s, 10}, {0.4f * s, -10}, {0.6f * s, 10}, {0.8f * s, -6}, {s, 0}}});
      std::vector<std::string> limbs = m.arms;
      limbs.insert(limbs.end(), m.legs.begin(), m.legs.end());
      for (std::size_t i = 0; i < limbs.size(); ++i) {
        // The sign alternates along the list and outward differs by side, so two neighbours in the
        // list on opposite sides turn the same way about z.
        const float z0 = b.restRotations.at(limbs[i]).z, k = outward(limbs[i]) * (i % 2 ? 1.0f : -1.0f);
        c.push_back({path(limbs[i]), "localEulerAngles.z", {{0, z0}, {0.2f * s, z0 + k * a}, {0.4f * s, z0 - k * a}, {0.6f * s, z0 + k * a}, {0.8f * s, z0 - k * a * 0.5f}, {s, z0}}});
      }
    } else if (m.action == "bow") {
      // A deep bow with one arm swept across, held, then up again.
      const std::string id = m.actionPart.empty() ? m.arms.at(0) : m.actionPart;
      // The arm is swept about x from its own rest angle, while the whole rig leans.
      const float x0 = b.restRotations.at(id).x;
      // A negative turn about x leans the top toward -z, the front.
      c.push_back({rig, "localEulerAngles.x", {{0, 0}, {0.3f * s, -a}, {0.65f * s, -a}, {s, 0}}});
      c.push_back({path(id), "localEulerAngles.x", {{0, x0}, {0.3f * s, x0 + 70}, {0.65f * s, x0 + 70}, {s, x0}}});
      if (b.paths.count(m.head)) c.push_back({path(m.head), "localEulerAngles.x", {{0, 0}, {0.3f * s, -a * 0.3f}, {0.65f * s, -a * 0.3f}, {s, 0}}});
    } else {
      // The list in the message is what a recipe's author gets to see, so a new action belongs
      // there too.
      throw std::runtime_error(r.where + ": unknown action '" + m.action + "' (jump, spin, wave, roar, flap, wiggle, bow)");
    }
    out.yaml.push_back(ClipYaml("Action", false, s, c));
  }
  // Explode: every part flies out, tumbles and comes back together.
  {
    std::vector<Curve> c;
    // A lambda cannot name itself, so it is handed to itself as the first argument to go down the
    // tree. Faces, cloths and limb ends are no parts in this tree and simply travel with their
    // parent.
    auto visit = [&](auto& self, const Part& p, int depth) -> void {
      const Vector3 at = rest(p.name);
      Vector3 away = p.explode;
      if (away == Vector3(0.0f)) {
        const float len = glm::length(at);
        // Out from the parent's origin by 0.45 and up by 0.5 for a top part, 0.15 for a nested
        // one: a child at (0.3, 0, 0) flies by (0.45, 0.15, 0). A part at the origin has no
        // direction and just rises.
        away = (len > 1e-4f ? at / len * 0.45f : Vector3(0.0f)) + Vector3(0.0f, depth == 0 ? 0.5f : 0.15f, 0.0f);
      }
      const char* axes[3] = {"localPosition.x", "localPosition.y", "localPosition.z"};
      for (int k = 0; k < 3; ++k) {
        // An axis without movement gets no curve, which keeps the clip short.
        if (away[k] == 0.0f) continue;
        // Out within 0.3 seconds, held until 0.8, and home at 1.25, the length given to the clip.
        c.push_back({path(p.name), axes[k], {{0, at[k]}, {0.3f, at[k] + away[k]}, {0.8f, at[k] + away[k]}, {1.25f, at[k]}}});
      }
      // Direction and size change with the depth: 60 degrees for a top part, -85 for its children,
      // 110 for theirs.
      const float spin = (depth % 2 ? -1.0f : 1.0f) * (60.0f + 25.0f * static_cast<float>(depth));
      c.push_back({path(p.name), "localEulerAngles.z", {{0, p.rotation.z}, {0.3f, p.rotation.z + spin}, {0.8f, p.rotation.z + spin}, {1.25f, p.rotation.z}}});
      for (const auto& k : p.children) self(self, k, depth + 1);
    };
    for (const auto& p : r.parts) visit(visit, p, 0);
    out.yaml.push_back(ClipYaml("Explode", false, 1.25f, c));
  }
  return out;
}

// The animator contract the stage drives: "Blend Tree" in layer 0 and the
// parameters Action, IsTalking, Speed, Direction, CharacterAction, EyeBlink.
std::string ControllerYaml(const std::string& name, const Clips& clips) {
  std::ostringstream o;
  o << "name: " << name << "\n";
  o << "parameters:\n"
       "  - {name: Action, type: int, default: 0}\n"
       "  - {name: IsTalking, type: bool, default: false}\n"
       "  - {name: Speed, type: float, default: 0}\n"
       "  - {name: Direction, type: int, default: 1}\n"
       "  - {name: CharacterAction, type: trigger}\n"
       "  - {name: EyeBlink, type: trigger}\n";
  o << "clips:\n";
  for (const auto& c : clips.yaml) {
    std::istringstream lines(c);
    std::string line;
    bool first = true;
    while (std::getline(lines, line)) {
      // The dash on the first line and four spaces on the rest make the whole clip document a
      // single item of the list.
      o << (first ? "  - " : "    ") << line << "\n";
      first = false;
    }
  }
  // The motions must match the names passed to ClipYaml. Mouth and eyes have layers of their own,
  // so a character can talk and blink while it walks or acts. Action and Explode go back to the
  // Blend Tree by themselves when their clip ends.
  o << "layers:\n"
       "  - name: Base Layer\n"
       "    default: Blend Tree\n"
       "    states:\n"
       "      - name: Blend Tree\n"
       "        blendTree: {type: 1D, parameter: Speed, children: [{motion: Idle, threshold: 0}, {motion: Walk, threshold: 1}]}\n"
       "        transitions:\n"
       "          - {to: Explode, conditions: [{parameter: Action, mode: equals, threshold: 4}], duration: 0.05}\n"
       "          - {to: Action, conditions: [{parameter: CharacterAction, mode: if}], duration: 0.1}\n"
       "          - {to: Action, conditions: [{parameter: Action, mode: equals, threshold: 3}], duration: 0.1}\n"
       "      - name: Action\n"
       "        motion: Action\n"
       "        transitions: [{to: Blend Tree, exitTime: 1, duration: 0.15}]\n"
       "      - name: Explode\n"
       "        motion: Explode\n"
       "        transitions: [{to: Blend Tree, exitTime: 1, duration: 0.1}]\n"
       "  - name: Talk\n"
       "    weight: 1\n"
       "    states:\n"
       "      - name: Quiet\n"
       "        motion: Quiet\n"
       "        transitions: [{to: Talking, conditions: [{parameter: IsTalking, mode: if}], duration: 0.08}]\n"
       "      - name: Talking\n"
       "        motion: Talk\n"
       "        transitions: [{to: Quiet, conditions: [{parameter: IsTalking, mode: ifNot}], duration: 0.08}]\n"
       "  - name: Blink\n"
       "    weight: 1\n"
       "    states:\n"
       "      - name: Open\n"
       "        motion: Open\n"
       "        transitions: [{to: Blink, conditions: [{parameter: EyeBlink, mode: if}], duration: 0}]\n"
       "      - name: Blink\n"
       "        motion: Blink\n"
       "        transitions: [{to: Open, exitTime: 1, duration: 0}]\n";
  return o.str();
}

// Writes the object tree and, as a side effect, fills the builder that MakeClips and the bundle
// need afterwards. The order of the steps counts: the bounds, the limbs and the region ranges are
// complete only once the parts are written.
std::string Prefab(const Recipe& r, Builder& b) {
  YAML::Emitter y;
  y.SetFloatPrecision(kFloatDigits);
  y << YAML::BeginMap << YAML::Key << "prefab" << YAML::Value << 1 << YAML::Key << "root" << YAML::Value << YAML::BeginMap;
  // The root is registered by hand because Enter would give it a path of "root", and the clips'
  // paths are relative to it, without its name.
  b.Id("root");
  b.world["root"] = Matrix4x4(1.0f);
  b.paths["root"] = "";
  b.restPositions["root"] = Vector3(0.0f);
  y << YAML::Key << "name" << YAML::Value << r.name << YAML::Key << "id" << YAML::Value << "root" << YAML::Key << "layer"
    << YAML::Value << kCharacterLayer;
  // The children first: the root's components name what they hold.
  y << YAML::Key << "children" << YAML::Value << YAML::BeginSeq;
  // Two nested objects, so that turning the character and animating it do not write to the same
  // transform: Turn is the one the Character component refers to, and the clips move Rig.
  b.Enter("Turn", "root", Vector3(0.0f), Vector3(0.0f));
  y << YAML::BeginMap;
  b.ObjectHead(y, "Turn", Vector3(0.0f), Vector3(0.0f));
  y << YAML::Key << "children" << YAML::Value << YAML::BeginSeq;
  b.Enter("Rig", "Turn", Vector3(0.0f), Vector3(0.0f));
  y << YAML::BeginMap;
  b.ObjectHead(y, "Rig", Vector3(0.0f), Vector3(0.0f));
  y << YAML::Key << "children" << YAML::Value << YAML::BeginSeq;
  for (const auto& p : r.parts) b.EmitPart(y, p, "Rig");
  y << YAML::EndSeq << YAML::EndMap << YAML::EndSeq << YAML::EndMap;
  // Can be asked only after the walk, which sets both. MakeClips also relies on the face, since
  // its clips move the eyes and the mouth.
  if (b.facePlate.empty()) throw std::runtime_error(r.where + ": a character needs a face");
  if (b.limbs.empty()) throw std::runtime_error(r.where + ": a character needs posable limbs");
  // Marker points and the photographer's camera spots, in the character's
  // own space: the cameras look along +z at its front.
  const float height = b.hi.y;
  const float tanHalf = std::tan(kCameraFov * 0.5f * kPi / 180.0f);
  // The frame's height with 12 percent to spare. The width is divided by 0.75, the frame's width
  // relative to its height, so a wide character fits as well. A character 2 high and 1 wide gives
  // the larger of 2.24 and 1.49.
  const float fullFrame = std::max(height * 1.12f, (b.hi.x - b.lo.x) * 1.12f / 0.75f);
  // Half the frame's height over the tangent of half the angle: 1.12 / 0.1317 is a distance of
  // about 8.5.
  const float dThumb = fullFrame * 0.5f / tanHalf;
  const float headFrame = b.headSize * 1.9f;
  const float dMedal = headFrame * 0.5f / tanHalf;
  // These three hang on the root and not on Rig, so the clips do not move them. The head's centre
  // is the one of the rest pose.
  b.Empty(y, "MedallionPoint", "root", b.headCentre);
  b.Empty(y, "ThumbnailCamera", "root", Vector3(0.0f, height * 0.5f, -dThumb));
  b.Empty(y, "MedallionCamera", "root", Vector3(0.0f, b.headCentre.y, b.headCentre.z - dMedal));
  y << YAML::EndSeq;

  y << YAML::Key << "components" << YAML::Value << YAML::BeginSeq;
  y << YAML::BeginMap << YAML::Key << "type" << YAML::Value << "Animator" << YAML::Key << "controller" << YAML::Value
    << "controller" << YAML::EndMap;
  // Writes a key whose value points to another object by id. The id is not checked here, so it has
  // to be one that was entered above.
  auto ref = [&y](const char* key, const std::string& id) {
    y << YAML::Key << key << YAML::Value << YAML::Flow << YAML::BeginMap << YAML::Key << "ref" << YAML::Value << id << YAML::EndMap;
  };
  y << YAML::BeginMap << YAML::Key << "type" << YAML::Value << "Character" << YAML::Key << "name" << YAML::Value << r.name
    << YAML::Key << "playset" << YAML::Value << r.playset;
  ref("animator", "root");
  ref("medallionPoint", "MedallionPoint");
  ref("thumbnailCameraPoint", "ThumbnailCamera");
  ref("medallionCameraPoint", "MedallionCamera");
  ref("turningTransform", "Turn");
  ref("facePlate", b.facePlate);
  y << YAML::Key << "facePlateHidables" << YAML::Value << YAML::Flow << YAML::BeginSeq;
  // The eyes, the mouth and the extra features, in the order they were written; the plate is named
  // separately.
  for (const auto& h : b.hidables) y << YAML::Flow << YAML::BeginMap << YAML::Key << "ref" << YAML::Value << h << YAML::EndMap;
  y << YAML::EndSeq << YAML::EndMap;
  y << YAML::BeginMap << YAML::Key << "type" << YAML::Value << "MaterialToVertexMapper" << YAML::Key << "regions" << YAML::Value
    << YAML::BeginSeq;
  for (std::size_t i = 0; i < b.regions.names.size(); ++i) {
    // A region that no shape uses would be a colour the player can choose without seeing any
    // change, so the build stops.
    if (b.regions.order[i].empty()) throw std::runtime_error(r.where + ": the colour region '" + b.regions.names[i] + "' covers nothing");
    y << YAML::BeginMap << YAML::Key << "name" << YAML::Value << b.regions.names[i] << YAML::Key << "objects" << YAML::Value
      << YAML::BeginSeq;
    for (const auto& id : b.regions.order[i]) {
      y << YAML::BeginMap;
      ref("object", id);
      y << YAML::Key << "ranges" << YAML::Value << YAML::Flow << YAML::BeginSeq;
      // Both numbers of a range are inclusive, as RegionTable::Add stored them.
      for (const auto& [first, last] : b.regions.objects[i].at(id)) y << YAML::Flow << YAML::BeginSeq << first << last << YAML::EndSeq;
      y << YAML::EndSeq << YAML::EndMap;
    }
    y << YAML::EndSeq << YAML::EndMap;
  }
  y << YAML::EndSeq << YAML::EndMap;
  // Keeps the character standing on the ground behind its feet (the root)
  // while the camera moves.
  y << YAML::BeginMap << YAML::Key << "type" << YAML::Value << "ScreenSpacePinObject" << YAML::Key << "pinToLayers"
    << YAML::Value << YAML::Flow << YAML::BeginSeq << "Ground" << YAML::EndSeq;
  ref("pinPoint", "root");
  y << YAML::EndMap;
  y << YAML::BeginMap << YAML::Key << "type" << YAML::Value << "EyeBlink";
  ref("animator", "root");
  y << YAML::EndMap;
  if (r.cloth) y << YAML::BeginMap << YAML::Key << "type" << YAML::Value << "CharacterCloth" << YAML::EndMap;
  y << YAML::EndSeq << YAML::EndMap << YAML::EndMap;
  return std::string(y.c_str()) + "\n";
}

}  // namespace

// Builds one character's bundle if needed and returns its entry either way. The entry depends on
// the recipe alone, so the recipe is parsed even when nothing has to be written.
CharacterEntry BuildCharacter(const fs::path& recipePath, const fs::path& bundles, const fs::path& stamps,
                              const std::string& toolIdentity) {
  const Recipe r = ParseRecipe(recipePath);
  const std::string base = "characters/" + r.id + "/";
  CharacterEntry entry{base + r.id, base + "thumbnail", base + "medallion", r.name, r.playset, r.sortKey};

  const RecipeStamp stamp(stamps, entry.bundleName, recipePath, toolIdentity);
  std::error_code ec;
  // Both are needed: a current stamp is no use if the bundle has been deleted. With an error code
  // instead of an exception, a path that cannot be read counts as missing and leads to a rebuild.
  if (fs::exists(bundles / entry.bundleName, ec) && stamp.Current()) return entry;

  Builder b(r);
  // The region table needs its three lists at full length before the first shape is added. Going
  // by the recipe also shows regions that no shape uses, which Prefab then refuses.
  for (const auto& [name, colour] : r.regions) {
    b.regions.names.push_back(name);
    b.regions.objects.emplace_back();
    b.regions.order.emplace_back();
  }
  // Has to come before MakeClips, which reads the paths and rest poses collected here.
  const std::string prefab = Prefab(r, b);
  const Clips clips = MakeClips(r, b);
  std::vector<engine::AssetBundle::Entry> entries;
  entries.push_back({"character", engine::AssetKind::Prefab, BinaryYamlOf(prefab)});
  // The prefab's Animator refers to this entry by the name "controller", and its MeshFilters refer
  // to the meshes by theirs.
  entries.push_back({"controller", engine::AssetKind::Binary, BinaryYamlOf(ControllerYaml(r.name, clips))});
  for (auto& m : b.meshes) entries.push_back(std::move(m));
  WriteBytes(bundles / entry.bundleName, engine::AssetBundle::Write(entries));
  // Written last, so a build that throws on the way does not mark its bundle as current.
  stamp.Write();
  return entry;
}

}  // namespace tools::content
