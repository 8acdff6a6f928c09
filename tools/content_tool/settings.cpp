/*
 * Turns the YAML recipe of a setting into an asset bundle and, unless it is a template, a second
 * bundle with its thumbnail. BuildSetting parses and checks the recipe first, and the later steps
 * only read the result. It stops early when the stamp and the outputs are current; otherwise it
 * writes the prefab as YAML, paints the pictures, adds animation controllers and sound, and packs
 * them. The prefab refers to the other entries by name, so the names written in SettingPrefab and
 * those stored in BuildSetting must agree. The stamp comes last, after the bundles are written.
 */
#include "tools/content_tool/settings.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "engine/animation/animation_yaml.h"
#include "engine/assets/asset_bundle.h"
#include "engine/render/png.h"
#include "tools/content_tool/content_files.h"
#include "tools/content_tool/setting_pictures.h"
#include "tools/music_synth/music_synth.h"

namespace tools::content {

namespace fs = std::filesystem;
using engine::render::Image;

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kThumbnailWidth = 480, kThumbnailHeight = 270;
// The synthesizer and the WAV encoder are both given this rate. If they differed, the sound would
// play at the wrong speed and pitch.
constexpr int kAmbienceRate = 22050;
// The error text in ParseRecipe spells this limit out as 4096, so change both together.
constexpr int kMaxPictureSide = 4096;
// The colour the stage camera clears to, behind everything.
constexpr float kSkyClear[3] = {0.62f, 0.86f, 1.0f};

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

// One painted card of the setting. Its name is also the object's id in the prefab and the stem of
// its controller's entry name, which is why ParseRecipe refuses duplicates. An empty driftAxis
// means no drift and an empty tapMotion means no answer to taps; at most one of the two is set.
struct Layer {
  std::string name, kind, picture;
  int pixelsW = 0, pixelsH = 0;
  float width = 0, height = 0;  // for the ground: width and depth
  Vec3 position;
  bool mirror = false;
  // An ambient animation, restarted with every take: along x or y, a turn
  // about the card's foot (degrees) or a vertical stretch (a fraction).
  std::string driftAxis;
  // The unit of the distance follows the axis. For a grow, 0.1 means a tenth taller at the peak;
  // for a turn, 5 means five degrees to either side.
  float driftDistance = 0, driftSeconds = 0;
  // What a tap plays: a hop (world units), a wiggle (degrees) or a pulse (a
  // fraction of the size).
  std::string tapMotion;
  float tapAmount = 0, tapSeconds = 0;
};

// Holds what ParseRecipe read and checked. An optional without a value leaves that part out of the
// setting, except cameraController, whose absence selects the built-in camera loop. For a template
// the thumbnail, title and playset stay empty and the sort key stays 0.
struct Recipe {
  // The recipe's path as text, put in front of the error messages.
  std::string where;
  std::string bundle, thumbnail, title, playset;
  float sortKey = 0;
  bool isTemplate = false;
  std::string locationId, locationTitle;
  Vec3 camera, studioCamera;
  // ParseRecipe passes the same -17 as its fallback, so a new default has to be set in both
  // places.
  float cameraStartZ = -17;
  std::string fovType = "Horizontal";
  float fovDegrees = 25;
  Vec3 boundsCenter;
  // The two z values place the zoom cameras. Views look towards larger z, so wideZ is the smaller
  // number.
  float boundsW = 0, boundsH = 0, wideZ = 0, tightZ = 0;
  std::string sky = "#FFFFFF", equator = "#FFFFFF", ground = "#FFFFFF";
  float intensity = 1;
  // Decides whether there is a light at all; the intensity and rotation below are used only when
  // it has a value.
  std::optional<std::string> lightColor;
  float lightIntensity = 1;
  Vec3 lightRotation;
  std::optional<std::string> soundKind;
  float soundSeconds = 12, soundVolume = 1;
  std::vector<Layer> layers;
  // A setting the catalog lists hidden: no setting select shows it.
  bool hidden = false;
  // The menus' camera rig: an animator on the render-camera marker (its
  // controller as YAML text) and a driver under it that the stage camera
  // follows.
  std::optional<std::string> cameraController;
};

// The count given to Numbers is what the three indexes below rely on.
Vec3 Vector(const YAML::Node& n, const char* key, const std::string& where) {
  const auto v = Numbers(n[key], 3, where, key);
  return {v[0], v[1], v[2]};
}

// Returns the text as written, without changing its letter case or adding an alpha part.
std::string Colour(const YAML::Node& n, const char* key, const std::string& where) {
  const std::string c = Required(n, key, where);
  // The length is tested before the first character is read, so an empty value is refused without
  // an index into it. The digit search starts at 1 to skip the hash sign. A short form such as
  // #FFF has length 4 and fails.
  if ((c.size() != 7 && c.size() != 9) || c[0] != '#' ||
      c.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
    throw std::runtime_error(where + ": '" + key + "' must be a colour #RRGGBB or #RRGGBBAA");
  }
  return c;
}

// Reads the recipe from top to bottom and throws at the first problem, with the path and, for
// layers, the layer's name in the message. Relations between fields are checked here too, because
// the prefab and thumbnail code further down relies on them and does not check again.
Recipe ParseRecipe(const fs::path& path) {
  const YAML::Node r = LoadYaml(path);
  Recipe out;
  out.where = path.string();
  const std::string& w = out.where;
  out.bundle = Required(r, "bundle", w);
  CheckBundleName(out.bundle);
  // The key is tested first because as<bool>() throws on a key that is not there.
  out.isTemplate = r["template"] && r["template"].as<bool>();
  if (!out.isTemplate) {
    out.thumbnail = Required(r, "thumbnail", w);
    CheckBundleName(out.thumbnail);
    out.title = Required(r, "title", w);
    out.playset = Required(r, "playset", w);
    out.sortKey = Number(r, "sortKey", w);
  }
  const YAML::Node loc = r["location"];
  if (!loc) throw std::runtime_error(w + ": a setting needs a location");
  out.locationId = Required(loc, "id", w);
  out.locationTitle = Required(loc, "title", w);
  out.camera = Vector(loc, "camera", w);
  out.cameraStartZ = Number(loc, "cameraStartZ", w, -17.0f);
  if (const YAML::Node fov = r["fov"]) {
    out.fovType = Required(fov, "type", w);
    if (out.fovType != "Horizontal" && out.fovType != "Vertical") throw std::runtime_error(w + ": fov type is Horizontal or Vertical");
    out.fovDegrees = Number(fov, "degrees", w);
    // Both limits are excluded. Writing the test as the negation of a valid range also refuses
    // NaN, for which each comparison is false; the checks on bounds and sizes use the same form.
    if (!(out.fovDegrees > 1.0f && out.fovDegrees < 120.0f)) throw std::runtime_error(w + ": the field of view must lie in 1..120 degrees");
  }
  const YAML::Node b = r["bounds"];
  if (!b) throw std::runtime_error(w + ": a setting needs camera bounds");
  out.boundsCenter = Vector(b, "center", w);
  const auto size = Numbers(b["size"], 2, w, "size");
  out.boundsW = size[0], out.boundsH = size[1];
  out.wideZ = Number(b, "wide", w);
  out.tightZ = Number(b, "tight", w);
  if (!(out.boundsW > 0 && out.boundsH > 0)) throw std::runtime_error(w + ": the bounds need a positive size");
  // A wide camera at -20 with a tight one at -8 passes; equal values do not.
  if (!(out.wideZ < out.tightZ)) throw std::runtime_error(w + ": the wide camera must stand behind the tight one");
  // Without a studio camera of its own, the setting is viewed from the location's camera.
  out.studioCamera = r["studioCamera"] ? Vector(r, "studioCamera", w) : out.camera;
  out.hidden = r["hidden"] && r["hidden"].as<bool>();
  if (const YAML::Node rig = r["cameraRig"]) {
    const YAML::Node controller = rig["controller"];
    if (!controller || !controller.IsMap()) throw std::runtime_error(w + ": a camera rig needs its controller, a mapping");
    YAML::Emitter e;
    e << controller;
    // The controller is a mapping inside the recipe, but it ships as an entry of its own, so it is
    // turned back into YAML text here.
    out.cameraController = std::string(e.c_str()) + "\n";
    try {
      // The loaded controller is thrown away. The call only proves that the text can be loaded, so
      // a mistake is reported with the recipe's path before anything is built.
      engine::AnimationYaml::LoadController(*out.cameraController);
    } catch (const std::exception& ex) {
      throw std::runtime_error(w + ": the camera rig's controller: " + ex.what());
    }
  }
  const YAML::Node a = r["ambient"];
  if (!a) throw std::runtime_error(w + ": a setting needs its ambient light");
  out.sky = Colour(a, "sky", w), out.equator = Colour(a, "equator", w), out.ground = Colour(a, "ground", w);
  out.intensity = Number(a, "intensity", w, 1.0f);
  if (const YAML::Node l = r["light"]) {
    // Storing the colour is what switches the light on in the prefab.
    out.lightColor = Colour(l, "color", w);
    out.lightIntensity = Number(l, "intensity", w, 1.0f);
    out.lightRotation = Vector(l, "rotation", w);
  }
  if (const YAML::Node s = r["sound"]) {
    out.soundKind = Required(s, "kind", w);
    out.soundSeconds = Number(s, "seconds", w, 12.0f);
    // A volume outside the range is pulled in rather than refused: 1.5 becomes 1 and -0.2 becomes
    // 0.
    out.soundVolume = std::clamp(Number(s, "volume", w, 1.0f), 0.0f, 1.0f);
  }
  const YAML::Node layers = r["layers"];
  if (!layers || !layers.IsSequence() || layers.size() == 0) throw std::runtime_error(w + ": a setting needs layers");
  std::map<std::string, int> names;
  for (const auto& n : layers) {
    Layer l;
    l.name = Required(n, "name", w);
    const std::string lw = w + ", layer " + l.name;
    // The postfix increment yields the old count, so the first use of a name gives 0 and passes,
    // and the second gives 1 and throws.
    if (names[l.name]++) throw std::runtime_error(lw + ": two layers have this name");
    l.kind = Required(n, "kind", lw);
    static const char* kinds[] = {"backdrop", "ground", "prop", "foreground", "drawing"};
    if (std::find(std::begin(kinds), std::end(kinds), l.kind) == std::end(kinds)) {
      throw std::runtime_error(lw + ": the kind is backdrop, ground, prop, foreground or drawing");
    }
    l.picture = Required(n, "picture", lw);
    const auto px = Numbers(n["pixels"], 2, lw, "pixels");
    // The cast drops any fraction before the range check, so 512.9 counts as 512 and 7.9 is
    // refused as 7.
    l.pixelsW = static_cast<int>(px[0]), l.pixelsH = static_cast<int>(px[1]);
    if (l.pixelsW < 8 || l.pixelsH < 8 || l.pixelsW > kMaxPictureSide || l.pixelsH > kMaxPictureSide) {
      throw std::runtime_error(lw + ": pictures are 8 to 4096 pixels a side");
    }
    const auto sz = Numbers(n["size"], 2, lw, "size");
    l.width = sz[0], l.height = sz[1];
    if (!(l.width > 0 && l.height > 0)) throw std::runtime_error(lw + ": the size must be positive");
    l.position = Vector(n, "position", lw);
    l.mirror = n["mirror"] && n["mirror"].as<bool>();
    if (const YAML::Node d = n["drift"]) {
      l.driftAxis = Required(d, "axis", lw);
      if (l.driftAxis != "x" && l.driftAxis != "y" && l.driftAxis != "turn" && l.driftAxis != "grow") {
        throw std::runtime_error(lw + ": a drift runs along x or y, or is a turn or a grow");
      }
      l.driftDistance = Number(d, "distance", lw);
      l.driftSeconds = Number(d, "seconds", lw);
      if (!(l.driftSeconds > 0)) throw std::runtime_error(lw + ": a drift needs a positive time");
    }
    if (const YAML::Node t = n["tap"]) {
      l.tapMotion = Required(t, "motion", lw);
      if (l.tapMotion != "hop" && l.tapMotion != "wiggle" && l.tapMotion != "pulse") {
        throw std::runtime_error(lw + ": a tap plays a hop, a wiggle or a pulse");
      }
      // The amount has no default because its unit depends on the motion; the time falls back to
      // 0.8 seconds.
      l.tapAmount = Number(t, "amount", lw);
      l.tapSeconds = Number(t, "seconds", lw, 0.8f);
      if (!(l.tapSeconds > 0.05f)) throw std::runtime_error(lw + ": a tap needs a positive time");
      // Props and foregrounds use the quad that stands on its bottom edge, and the tap's collider
      // in SettingPrefab is placed to fit that shape.
      if (l.kind != "prop" && l.kind != "foreground") throw std::runtime_error(lw + ": only props and foregrounds answer taps");
      // Drift and tap each need an animator on the layer, and both would store their controller
      // under the same entry name.
      if (!l.driftAxis.empty()) throw std::runtime_error(lw + ": a layer either drifts or answers taps");
    }
    out.layers.push_back(l);
  }
  // The size is compared first, so the kind is read only when there is exactly one layer.
  if (out.isTemplate && (out.layers.size() != 1 || out.layers[0].kind != "drawing")) {
    throw std::runtime_error(w + ": the template setting has exactly one layer, the drawing");
  }
  return out;
}

// The name is the key of the picture cache, the entry in the bundle and the texture reference in
// the prefab. Layers with the same picture and size share one entry: a picture called hill at 512
// by 256 becomes hill-512x256.png. A different size gives a different name, and the picture is
// painted again.
std::string PictureName(const Layer& l) {
  return l.picture + "-" + std::to_string(l.pixelsW) + "x" + std::to_string(l.pixelsH) + ".png";
}

// --- The prefab -------------------------------------------------------------------

void EmitVec(YAML::Emitter& y, std::initializer_list<float> v) {
  y << YAML::Flow << YAML::BeginSeq;
  for (float f : v) y << f;
  y << YAML::EndSeq;
}

// A unit quad: a card standing on its bottom edge, centred on its middle, or
// lying flat (the ground). UV (0, 0) is the picture's bottom left; on the
// ground the picture's top is the far side.
void EmitQuad(YAML::Emitter& y, const std::string& shape) {
  y << YAML::Key << "mesh" << YAML::Value << YAML::BeginMap;
  y << YAML::Key << "name" << YAML::Value << shape;
  y << YAML::Key << "vertices" << YAML::Value;
  // In each shape the corners go bottom left, top left, top right, bottom right. The uv list below
  // depends on this order, and for the ground the far side counts as the top.
  if (shape == "ground") EmitVec(y, {-0.5f, 0, -0.5f, -0.5f, 0, 0.5f, 0.5f, 0, 0.5f, 0.5f, 0, -0.5f});
  else if (shape == "centred") EmitVec(y, {-0.5f, -0.5f, 0, -0.5f, 0.5f, 0, 0.5f, 0.5f, 0, 0.5f, -0.5f, 0});
  else EmitVec(y, {-0.5f, 0, 0, -0.5f, 1, 0, 0.5f, 1, 0, 0.5f, 0, 0});
  y << YAML::Key << "uv" << YAML::Value;
  EmitVec(y, {0, 0, 0, 1, 1, 1, 1, 0});
  y << YAML::Key << "triangles" << YAML::Value;
  // Both triangles share the diagonal from corner 0 to corner 2 and turn clockwise as seen from
  // the camera's side, or from above for the ground. Reversing one would make it face away.
  EmitVec(y, {0, 1, 2, 0, 2, 3});
  y << YAML::EndMap;
}

// The last return serves the kind drawing, the only one left after the checks in ParseRecipe. A
// new kind needs a case of its own here, or it gets the template's shader.
const char* ShaderOf(const std::string& kind) {
  if (kind == "backdrop" || kind == "ground") return "Skitmaster/Environment";
  if (kind == "prop") return "Skitmaster/EnvironmentTransparent";
  if (kind == "foreground") return "Skitmaster/EnvironmentForeground";
  return "Skitmaster/TemplateBackdrop";
}

// Keys of one property as YAML: [[t, v], ...].
std::string Keys(const std::vector<std::pair<float, float>>& keys) {
  // The stream keeps its default of six significant digits, so 12.3456789 is written as 12.3457.
  std::ostringstream k;
  k << "[";
  for (std::size_t i = 0; i < keys.size(); ++i) k << (i ? ", " : "") << "[" << keys[i].first << ", " << keys[i].second << "]";
  k << "]";
  return k.str();
}

// The leading spaces are part of the YAML: they place the entry under a curves key indented by
// four spaces, as the controller texts below write it.
std::string Curve(const std::string& property, const std::vector<std::pair<float, float>>& keys) {
  return "      - property: " + property + "\n        tangents: smooth\n        keys: " + Keys(keys) + "\n";
}

// The quads are centred on x = 0, so a negative width flips the picture in place. Controllers that
// animate the x scale must start from this value too, or a mirrored layer would flip back.
float ScaleX(const Layer& l) { return l.mirror ? -l.width : l.width; }

// Builds a looping clip with one curve. Its keys hold final local values and not offsets, so they
// start from the layer's own position or height, and the first and last keys are equal so that the
// loop closes without a jump.
std::string DriftController(const Layer& l) {
  std::string property;
  float start = 0;
  if (l.driftAxis == "x") property = "localPosition.x", start = l.position.x;
  else if (l.driftAxis == "y") property = "localPosition.y", start = l.position.y;
  else if (l.driftAxis == "turn") property = "localEulerAngles.z", start = 0;
  else property = "localScale.y", start = l.height;
  // A grow multiplies and the others add. A height of 2 with a distance of 0.1 peaks at 2.2, while
  // a drift along x from 3 with a distance of 0.5 peaks at 3.5.
  const float peak = l.driftAxis == "grow" ? l.height * (1 + l.driftDistance) : start + l.driftDistance;
  std::ostringstream c;
  c << "name: " << l.name << "\n"
    << "clips:\n"
    << "  - name: Drift\n"
    << "    loop: true\n"
    << "    curves:\n";
  // With 8 seconds and 5 degrees the card stands at 5 after 2 seconds, at -5 after 6 and upright
  // again at 8. The other axes go out to the peak and back on one side only.
  if (l.driftAxis == "turn") {
    // A sway to either side and back.
    c << Curve(property, {{0, 0}, {l.driftSeconds / 4, l.driftDistance}, {l.driftSeconds * 3 / 4, -l.driftDistance}, {l.driftSeconds, 0}});
  } else {
    c << Curve(property, {{0, start}, {l.driftSeconds / 2, peak}, {l.driftSeconds, start}});
  }
  c << "layers:\n"
    << "  - name: Base Layer\n"
    << "    states:\n"
    << "      - {name: Drift, motion: Drift}\n";
  return c.str();
}

// The studio view's loop: a slow sway from side to side while the camera
// leans in and back, starting and ending where the marker stands.
std::string CameraLoopController(const Recipe& r) {
  // The marker is one unit to the right at 6 seconds and one to the left at 18, and 1.6 units
  // further in at 12. There is no curve for y, so the clip does not touch the height.
  constexpr float kSeconds = 24.0f, kSway = 1.0f, kLean = 1.6f;
  const float x = r.studioCamera.x, z = r.studioCamera.z;
  std::ostringstream c;
  c << "name: RenderCameraMarker\n"
    << "clips:\n"
    << "  - name: Loop\n"
    << "    loop: true\n"
    << "    curves:\n"
    << Curve("localPosition.x", {{0, x}, {kSeconds / 4, x + kSway}, {kSeconds * 3 / 4, x - kSway}, {kSeconds, x}})
    << Curve("localPosition.z", {{0, z}, {kSeconds / 2, z + kLean}, {kSeconds, z}})
    << "layers:\n"
    << "  - name: Base Layer\n"
    << "    states:\n"
    << "      - {name: Loop, motion: Loop}\n";
  return c.str();
}

// Resting, then on the trigger "Tap" the tap's motion once, then resting.
std::string TapController(const Layer& l) {
  // Both clips write the same properties, and the tapped clip starts and ends on the resting
  // values. The changes between states take no time, so a differing value would show as a jump.
  const float T = l.tapSeconds, sx = ScaleX(l), sy = l.height, y = l.position.y, a = l.tapAmount;
  std::string rest, tapped;
  if (l.tapMotion == "hop") {
    // Two equal keys hold the value still for the whole resting clip.
    rest = Curve("localPosition.y", {{0, y}, {1, y}}) + Curve("localScale.y", {{0, sy}, {1, sy}});
    // With T = 0.8, y = 0 and a = 0.5 the card waits until 0.12 seconds, is at the top at 0.36,
    // lands at 0.6, bounces to 0.06 at about 0.7 and rests at 0.8. The height curve squashes it to
    // 0.85 before the jump and to 0.9 on landing.
    tapped = Curve("localPosition.y", {{0, y}, {T * 0.15f, y}, {T * 0.45f, y + a}, {T * 0.75f, y}, {T * 0.88f, y + a * 0.12f}, {T, y}}) +
             Curve("localScale.y", {{0, sy}, {T * 0.15f, sy * 0.85f}, {T * 0.3f, sy * 1.1f}, {T * 0.75f, sy * 0.9f}, {T, sy}});
  } else if (l.tapMotion == "wiggle") {
    rest = Curve("localEulerAngles.z", {{0, 0}, {1, 0}});
    // The swings die away: an amount of 10 gives 10, -8, 4.5, -1.5 and then 0 degrees.
    tapped = Curve("localEulerAngles.z", {{0, 0}, {T * 0.2f, a}, {T * 0.45f, -a * 0.8f}, {T * 0.7f, a * 0.45f}, {T * 0.88f, -a * 0.15f}, {T, 0}});
  } else {
    // Width and height are scaled by the same factors, so the picture keeps its proportions: an
    // amount of 0.2 swells to 1.2 and dips to 0.94. The sign of sx keeps a mirrored layer
    // mirrored.
    rest = Curve("localScale.x", {{0, sx}, {1, sx}}) + Curve("localScale.y", {{0, sy}, {1, sy}});
    tapped = Curve("localScale.x", {{0, sx}, {T * 0.3f, sx * (1 + a)}, {T * 0.6f, sx * (1 - a * 0.3f)}, {T, sx}}) +
             Curve("localScale.y", {{0, sy}, {T * 0.3f, sy * (1 + a)}, {T * 0.6f, sy * (1 - a * 0.3f)}, {T, sy}});
  }
  std::ostringstream c;
  // The parameter Tap is the trigger that InteractivePiece names in SettingPrefab, so the two
  // spellings must match. The Tapped clip is not marked as looping, and its way back has an exit
  // time instead of a condition.
  c << "name: " << l.name << "\n"
    << "parameters:\n"
    << "  - {name: Tap, type: trigger}\n"
    << "clips:\n"
    << "  - name: Rest\n"
    << "    loop: true\n"
    << "    curves:\n"
    << rest << "  - name: Tapped\n"
    << "    curves:\n"
    << tapped << "layers:\n"
    << "  - name: Base Layer\n"
    << "    states:\n"
    << "      - name: Rest\n"
    << "        motion: Rest\n"
    << "        transitions: [{to: Tapped, conditions: [{parameter: Tap, mode: if}], duration: 0}]\n"
    << "      - name: Tapped\n"
    << "        motion: Tapped\n"
    << "        transitions: [{to: Rest, exitTime: 1, duration: 0}]\n";
  return c.str();
}

// An empty id leaves the key out, which suits a camera that no ref points to.
void EmitCamera(YAML::Emitter& y, const std::string& name, const std::string& id, const Vec3& at) {
  y << YAML::BeginMap << YAML::Key << "name" << YAML::Value << name;
  if (!id.empty()) y << YAML::Key << "id" << YAML::Value << id;
  y << YAML::Key << "position" << YAML::Value;
  EmitVec(y, {at.x, at.y, at.z});
  y << YAML::Key << "components" << YAML::Value << YAML::BeginSeq;
  // Cameras in a setting mark places; none of them renders.
  y << YAML::Flow << YAML::BeginMap << YAML::Key << "type" << YAML::Value << "Camera" << YAML::Key << "enabled" << YAML::Value
    << false << YAML::EndMap;
  y << YAML::EndSeq << YAML::EndMap;
}

// Writes the root's components first and then its children. Several refs name objects that appear
// further down, so each ref must have a matching id: bounds, studio, far, the zoom cameras,
// ambience and the layer names. The hasSound flag must be the same one that decides whether
// BuildSetting adds ambience.wav, or the audio source would name an entry that is not there.
std::string SettingPrefab(const Recipe& r, bool hasSound) {
  YAML::Emitter y;
  // The maps and sequences opened here are closed only at the end of the function. The compiler
  // does not check the pairing, so count the Begin and End marks when adding a block.
  y << YAML::BeginMap << YAML::Key << "prefab" << YAML::Value << 1 << YAML::Key << "root" << YAML::Value << YAML::BeginMap;
  y << YAML::Key << "name" << YAML::Value << (r.isTemplate ? "TemplateBackground" : r.title);
  y << YAML::Key << "components" << YAML::Value << YAML::BeginSeq;
  y << YAML::BeginMap << YAML::Key << "type" << YAML::Value << "Background";
  y << YAML::Key << "cameraFovType" << YAML::Value << r.fovType << YAML::Key << "cameraFov" << YAML::Value << r.fovDegrees;
  y << YAML::Key << "bounds" << YAML::Value << YAML::Flow << YAML::BeginMap << YAML::Key << "ref" << YAML::Value << "bounds" << YAML::EndMap;
  y << YAML::Key << "renderCameraMarker" << YAML::Value << YAML::Flow << YAML::BeginMap << YAML::Key << "ref" << YAML::Value
    << "studio" << YAML::EndMap;
  y << YAML::Key << "ambientAnimators" << YAML::Value << YAML::Flow << YAML::BeginSeq;
  // Only drifting layers are listed. A layer that answers taps has an animator as well, but its
  // InteractivePiece refers to that one.
  for (const auto& l : r.layers) {
    if (!l.driftAxis.empty()) y << YAML::BeginMap << YAML::Key << "ref" << YAML::Value << l.name << YAML::EndMap;
  }
  y << YAML::EndSeq << YAML::EndMap;
  y << YAML::Flow << YAML::BeginMap << YAML::Key << "type" << YAML::Value << "CharacterEventContext" << YAML::EndMap;
  y << YAML::Flow << YAML::BeginMap << YAML::Key << "type" << YAML::Value << "OverrideAmbientLighting" << YAML::Key << "sky"
    << YAML::Value << r.sky << YAML::Key << "equator" << YAML::Value << r.equator << YAML::Key << "ground" << YAML::Value
    << r.ground << YAML::Key << "intensity" << YAML::Value << r.intensity << YAML::EndMap;
  y << YAML::Flow << YAML::BeginMap << YAML::Key << "type" << YAML::Value << "OverrideShadowClippingPlanes" << YAML::Key
    << "farZMarker" << YAML::Value << YAML::BeginMap << YAML::Key << "ref" << YAML::Value << "far" << YAML::EndMap << YAML::EndMap;
  // The reference and the Ambience object it points to are written under the same flag, so neither
  // appears without the other.
  if (hasSound) {
    y << YAML::Flow << YAML::BeginMap << YAML::Key << "type" << YAML::Value << "SkitCanvasAmbientAudio" << YAML::Key
      << "audioSource" << YAML::Value << YAML::BeginMap << YAML::Key << "ref" << YAML::Value << "ambience" << YAML::EndMap
      << YAML::EndMap;
  }
  y << YAML::EndSeq;

  y << YAML::Key << "children" << YAML::Value << YAML::BeginSeq;
  if (hasSound) {
    y << YAML::BeginMap << YAML::Key << "name" << YAML::Value << "Ambience" << YAML::Key << "id" << YAML::Value << "ambience";
    y << YAML::Key << "components" << YAML::Value << YAML::BeginSeq << YAML::Flow << YAML::BeginMap << YAML::Key << "type"
      << YAML::Value << "AudioSource" << YAML::Key << "clip" << YAML::Value << "ambience.wav" << YAML::Key << "loop"
      << YAML::Value << true << YAML::EndMap << YAML::EndSeq << YAML::EndMap;
  }
  if (r.lightColor) {
    y << YAML::BeginMap << YAML::Key << "name" << YAML::Value << "Sunlight" << YAML::Key << "rotation" << YAML::Value;
    EmitVec(y, {r.lightRotation.x, r.lightRotation.y, r.lightRotation.z});
    y << YAML::Key << "components" << YAML::Value << YAML::BeginSeq << YAML::Flow << YAML::BeginMap << YAML::Key << "type"
      << YAML::Value << "Light" << YAML::Key << "color" << YAML::Value << *r.lightColor << YAML::Key << "intensity"
      << YAML::Value << r.lightIntensity << YAML::EndMap << YAML::EndSeq << YAML::EndMap;
  }
  // Camera limits and their zoom cameras.
  y << YAML::BeginMap << YAML::Key << "name" << YAML::Value << "CameraBounds" << YAML::Key << "id" << YAML::Value << "bounds";
  y << YAML::Key << "components" << YAML::Value << YAML::BeginSeq << YAML::BeginMap << YAML::Key << "type" << YAML::Value
    << "BackgroundBounds" << YAML::Key << "size" << YAML::Value;
  EmitVec(y, {r.boundsW, r.boundsH});
  y << YAML::Key << "center" << YAML::Value;
  EmitVec(y, {r.boundsCenter.x, r.boundsCenter.y, r.boundsCenter.z});
  y << YAML::Key << "wide" << YAML::Value << YAML::Flow << YAML::BeginMap << YAML::Key << "ref" << YAML::Value << "zoomWide" << YAML::EndMap;
  y << YAML::Key << "tight" << YAML::Value << YAML::Flow << YAML::BeginMap << YAML::Key << "ref" << YAML::Value << "zoomTight" << YAML::EndMap;
  y << YAML::EndMap << YAML::EndSeq;
  y << YAML::Key << "children" << YAML::Value << YAML::BeginSeq;
  // The zoom cameras share the centre's x and y and differ only in z. Their parent is written
  // without a position of its own, so these are the setting's coordinates.
  EmitCamera(y, "ZoomWide", "zoomWide", {r.boundsCenter.x, r.boundsCenter.y, r.wideZ});
  EmitCamera(y, "ZoomTight", "zoomTight", {r.boundsCenter.x, r.boundsCenter.y, r.tightZ});
  y << YAML::EndSeq << YAML::EndMap;
  // The camera spot.
  y << YAML::BeginMap << YAML::Key << "name" << YAML::Value << "Locations" << YAML::Key << "children" << YAML::Value
    << YAML::BeginSeq;
  y << YAML::BeginMap << YAML::Key << "name" << YAML::Value << r.locationTitle;
  y << YAML::Key << "components" << YAML::Value << YAML::BeginSeq << YAML::Flow << YAML::BeginMap << YAML::Key << "type"
    << YAML::Value << "BackgroundLocation" << YAML::Key << "id" << YAML::Value << r.locationId << YAML::Key << "title"
    << YAML::Value << r.locationTitle << YAML::Key << "playsetName" << YAML::Value << r.playset << YAML::Key
    << "cameraStartZ" << YAML::Value << r.cameraStartZ << YAML::EndMap << YAML::EndSeq;
  y << YAML::Key << "children" << YAML::Value << YAML::BeginSeq;
  EmitCamera(y, "LocationCamera", "", r.camera);
  y << YAML::EndSeq << YAML::EndMap << YAML::EndSeq << YAML::EndMap;
  // Markers: the studio view, and the far end of the setting. In the studio
  // the view's camera rig drives the menus' camera; in a stock setting it is a
  // slow looping camera move, off until a live preview switches it on.
  y << YAML::BeginMap << YAML::Key << "name" << YAML::Value << "RenderCameraMarker" << YAML::Key << "id" << YAML::Value
    << "studio" << YAML::Key << "active" << YAML::Value << r.cameraController.has_value() << YAML::Key << "position" << YAML::Value;
  EmitVec(y, {r.studioCamera.x, r.studioCamera.y, r.studioCamera.z});
  // The controller name here and the one in the other branch must match the entry that
  // BuildSetting stores on the same condition.
  if (r.cameraController) {
    y << YAML::Key << "components" << YAML::Value << YAML::BeginSeq << YAML::Flow << YAML::BeginMap << YAML::Key << "type"
      << YAML::Value << "Animator" << YAML::Key << "controller" << YAML::Value << "camera-rig.controller" << YAML::EndMap
      << YAML::EndSeq;
    y << YAML::Key << "children" << YAML::Value << YAML::BeginSeq << YAML::BeginMap << YAML::Key << "name" << YAML::Value
      << "CameraDriver" << YAML::Key << "components" << YAML::Value << YAML::BeginSeq << YAML::Flow << YAML::BeginMap
      << YAML::Key << "type" << YAML::Value << "DriveTransform" << YAML::EndMap << YAML::EndSeq << YAML::EndMap
      << YAML::EndSeq;
  } else {
    y << YAML::Key << "components" << YAML::Value << YAML::BeginSeq << YAML::Flow << YAML::BeginMap << YAML::Key << "type"
      << YAML::Value << "Animator" << YAML::Key << "controller" << YAML::Value << "RenderCameraMarker.controller"
      << YAML::EndMap << YAML::EndSeq;
  }
  y << YAML::EndMap;
  // The marker goes to the largest z among the bounds' centre and the layers' positions. With the
  // centre at 0 and layers at 4 and 12 it stands at 12. For the ground the middle counts, not its
  // far edge.
  float farZ = r.boundsCenter.z;
  for (const auto& l : r.layers) farZ = std::max(farZ, l.position.z);
  y << YAML::BeginMap << YAML::Key << "name" << YAML::Value << "FarZMarker" << YAML::Key << "id" << YAML::Value << "far"
    << YAML::Key << "position" << YAML::Value;
  EmitVec(y, {0, 0, farZ});
  y << YAML::EndMap;
  // The painted layers.
  for (const auto& l : r.layers) {
    y << YAML::BeginMap << YAML::Key << "name" << YAML::Value << l.name << YAML::Key << "id" << YAML::Value << l.name;
    if (l.kind == "foreground") y << YAML::Key << "layer" << YAML::Value << "EnvironmentForeground";
    if (l.kind == "ground") y << YAML::Key << "layer" << YAML::Value << "Ground";
    if (!l.tapMotion.empty()) y << YAML::Key << "tag" << YAML::Value << "Interactive";
    y << YAML::Key << "position" << YAML::Value;
    EmitVec(y, {l.position.x, l.position.y, l.position.z});
    y << YAML::Key << "scale" << YAML::Value;
    const float sx = ScaleX(l);
    // The unit quad gets its real size through the scale. The ground lies flat, so its second size
    // is a depth and goes to z.
    if (l.kind == "ground") EmitVec(y, {sx, 1.0f, l.height});
    else EmitVec(y, {sx, l.height, 1.0f});
    y << YAML::Key << "components" << YAML::Value << YAML::BeginSeq;
    y << YAML::BeginMap << YAML::Key << "type" << YAML::Value << "MeshFilter";
    // Backdrops and drawings hang around their position while props and foregrounds stand on it.
    // Thumbnail makes the same distinction, and the two have to stay in step.
    EmitQuad(y, l.kind == "ground" ? "ground" : (l.kind == "backdrop" || l.kind == "drawing") ? "centred" : "card");
    y << YAML::EndMap;
    y << YAML::BeginMap << YAML::Key << "type" << YAML::Value << "MeshRenderer" << YAML::Key << "materials" << YAML::Value
      << YAML::BeginSeq << YAML::BeginMap << YAML::Key << "shader" << YAML::Value << ShaderOf(l.kind) << YAML::Key
      << "textures" << YAML::Value << YAML::Flow << YAML::BeginMap << YAML::Key
      << (l.kind == "drawing" ? "_TextureMap" : "_OTex") << YAML::Value << PictureName(l) << YAML::EndMap << YAML::EndMap
      << YAML::EndSeq << YAML::EndMap;
    if (l.kind == "ground") {
      // What the characters' pins hold on to: a slab under the whole ground,
      // its top face the ground itself.
      y << YAML::Flow << YAML::BeginMap << YAML::Key << "type" << YAML::Value << "BoxCollider" << YAML::Key << "center"
        << YAML::Value;
      // A box of height 1 centred half a unit down has its top at 0, level with the quad. The y
      // scale of the ground is 1, so the slab is one unit thick.
      EmitVec(y, {0, -0.5f, 0});
      y << YAML::Key << "size" << YAML::Value;
      EmitVec(y, {1, 1, 1});
      y << YAML::EndMap;
    }
    if (!l.driftAxis.empty()) {
      y << YAML::Flow << YAML::BeginMap << YAML::Key << "type" << YAML::Value << "Animator" << YAML::Key << "controller"
        << YAML::Value << l.name + ".controller" << YAML::EndMap;
    }
    if (!l.tapMotion.empty()) {
      // The finger finds the card by its collider; a tap fires the trigger.
      y << YAML::Flow << YAML::BeginMap << YAML::Key << "type" << YAML::Value << "BoxCollider" << YAML::Key << "center"
        << YAML::Value;
      // The card reaches from 0 to 1 above its foot, so the box is centred at 0.5. The layer's
      // scale stretches it to the card's width and height, and it stays 0.05 thick.
      EmitVec(y, {0, 0.5f, 0});
      y << YAML::Key << "size" << YAML::Value;
      EmitVec(y, {1, 1, 0.05f});
      y << YAML::EndMap;
      y << YAML::Flow << YAML::BeginMap << YAML::Key << "type" << YAML::Value << "Animator" << YAML::Key << "controller"
        << YAML::Value << l.name + ".controller" << YAML::EndMap;
      y << YAML::Flow << YAML::BeginMap << YAML::Key << "type" << YAML::Value << "InteractivePiece" << YAML::Key << "animator"
        << YAML::Value << YAML::BeginMap << YAML::Key << "ref" << YAML::Value << l.name << YAML::EndMap << YAML::Key << "trigger"
        << YAML::Value << "Tap" << YAML::EndMap;
    }
    y << YAML::EndSeq << YAML::EndMap;
  }
  y << YAML::EndSeq << YAML::EndMap << YAML::EndMap;
  return std::string(y.c_str()) + "\n";
}

// --- The thumbnail: the layers seen from the camera spot ----------------------------

struct Sample {
  // Channels run from 0 to 1, and the colour is not yet multiplied by the alpha; Thumbnail does
  // that when it blends.
  float r, g, b, a;
};

// Mixes the four pixels around the point. The index steps by 4 channels, so the picture must still
// be RGBA and not the reduced RGB copy.
Sample Bilinear(const Image& img, float u, float v) {
  // The ends of the range map to the centres of the first and last columns. With a width of 5, u =
  // 0.6 gives x = 2.4, a mix of 60 percent of column 2 and 40 percent of column 3.
  const float x = std::clamp(u, 0.0f, 1.0f) * static_cast<float>(img.width - 1);
  const float y = std::clamp(v, 0.0f, 1.0f) * static_cast<float>(img.height - 1);
  const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
  // On the last row or column the neighbour is the pixel itself, which keeps the reads inside the
  // image.
  const int x1 = std::min(x0 + 1, img.width - 1), y1 = std::min(y0 + 1, img.height - 1);
  const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  auto at = [&](int px, int py, int ch) {
    const std::size_t i = (static_cast<std::size_t>(py) * static_cast<std::size_t>(img.width) + static_cast<std::size_t>(px)) * 4;
    return static_cast<float>(img.pixels[i + static_cast<std::size_t>(ch)]) / 255.0f;
  };
  Sample s{};
  float* out[4] = {&s.r, &s.g, &s.b, &s.a};
  for (int ch = 0; ch < 4; ++ch) {
    const float top = at(x0, y0, ch) * (1 - fx) + at(x1, y0, ch) * fx;
    const float bottom = at(x0, y1, ch) * (1 - fx) + at(x1, y1, ch) * fx;
    *out[ch] = top * (1 - fy) + bottom * fy;
  }
  return s;
}

// Sends nine rays per pixel from the location's camera straight into the setting, collects the
// layers each one meets and blends them from far to near. Light, drift and shaders play no part.
// The pictures map must hold an entry for each layer, as at() throws on a missing name.
Image Thumbnail(const Recipe& r, const std::map<std::string, Image>& pictures) {
  // This is the tangent of half the angle along whichever axis fovType names; the two lines after
  // the aspect sort it into height and width.
  const float tanH = std::tan(r.fovDegrees * 0.5f * kPi / 180.0f);
  const float aspect = static_cast<float>(kThumbnailWidth) / static_cast<float>(kThumbnailHeight);
  // For 25 degrees horizontal the half width is about 0.222 at distance 1, and dividing by the
  // aspect of 16:9 gives a half height of about 0.125.
  const float tanV = r.fovType == "Vertical" ? tanH : tanH / aspect;
  const float tanX = r.fovType == "Vertical" ? tanH * aspect : tanH;
  const Vec3 eye = r.camera;
  constexpr int kSub = 3;  // samples per pixel side
  Image out;
  out.width = kThumbnailWidth, out.height = kThumbnailHeight, out.channels = 3;
  out.pixels.resize(static_cast<std::size_t>(kThumbnailWidth) * kThumbnailHeight * 3);
  struct Hit {
    float t;
    Sample s;
  };
  // Declared outside the loops so that its memory is reused from sample to sample.
  std::vector<Hit> hits;
  for (int py = 0; py < kThumbnailHeight; ++py) {
    for (int px = 0; px < kThumbnailWidth; ++px) {
      float acc[3] = {0, 0, 0};
      for (int sy = 0; sy < kSub; ++sy) {
        for (int sx = 0; sx < kSub; ++sx) {
          // Samples sit in the middles of a 3 by 3 grid within the pixel, and the result runs from
          // -1 to 1. The first sample of the first column is at about -0.9993.
          const float nx = (2.0f * (static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / kSub) / kThumbnailWidth) - 1.0f;
          const float ny = (2.0f * (static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / kSub) / kThumbnailHeight) - 1.0f;
          // The z part is 1, so t is the depth in front of the eye for cards and ground alike, and
          // hits on both can be sorted together.
          const Vec3 d{nx * tanX, ny * tanV, 1.0f};
          hits.clear();
          for (const auto& l : r.layers) {
            float t = 0, u = 0, v = 0;
            if (l.kind == "ground") {
              // A level or rising ray cannot reach the ground below the eye, and skipping it also
              // avoids a division by zero. With the eye 2 above the ground and d.y = -0.1, t comes
              // to 20.
              if (d.y >= 0.0f) continue;
              t = (l.position.y - eye.y) / d.y;
              const float x = eye.x + d.x * t, z = eye.z + t;
              u = (x - (l.position.x - l.width / 2)) / l.width;
              v = (z - (l.position.z - l.height / 2)) / l.height;
            } else {
              t = l.position.z - eye.z;
              // A card level with the eye or behind it is not seen.
              if (t <= 0.0f) continue;
              const float x = eye.x + d.x * t, y = eye.y + d.y * t;
              const float bottom = (l.kind == "backdrop" || l.kind == "drawing") ? l.position.y - l.height / 2 : l.position.y;
              u = (x - (l.position.x - l.width / 2)) / l.width;
              v = (y - bottom) / l.height;
            }
            if (u < 0 || u > 1 || v < 0 || v > 1) continue;
            // The mirror is applied after the range check and matches the negative x scale in the
            // prefab.
            if (l.mirror) u = 1 - u;
            const Sample s = Bilinear(pictures.at(PictureName(l)), u, v);
            // Fully transparent samples would not change the blend, so they are left out of the
            // sort.
            if (s.a > 0.0f) hits.push_back({t, s});
          }
          // The farthest hit comes first because the blend below lays each layer over what is
          // already there.
          std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.t > b.t; });
          float c[3] = {kSkyClear[0], kSkyClear[1], kSkyClear[2]};
          // Red 1.0 with alpha 0.25 over the clear colour's 0.62 gives 0.25 + 0.465 = 0.715. An
          // opaque layer replaces everything behind it.
          for (const auto& h : hits) {
            c[0] = h.s.r * h.s.a + c[0] * (1 - h.s.a);
            c[1] = h.s.g * h.s.a + c[1] * (1 - h.s.a);
            c[2] = h.s.b * h.s.a + c[2] * (1 - h.s.a);
          }
          for (int k = 0; k < 3; ++k) acc[k] += c[k];
        }
      }
      // Images hold their bottom row first; ny runs up from the bottom.
      const std::size_t i = (static_cast<std::size_t>(py) * kThumbnailWidth + static_cast<std::size_t>(px)) * 3;
      // The average of the nine samples is clamped before it is scaled and rounded, so the value
      // fits a byte; 0.5 becomes 128.
      for (int k = 0; k < 3; ++k) {
        out.pixels[i + static_cast<std::size_t>(k)] =
            static_cast<std::uint8_t>(std::lround(std::clamp(acc[k] / (kSub * kSub), 0.0f, 1.0f) * 255.0f));
      }
    }
  }
  return out;
}

// An opaque picture ships as RGB: a quarter fewer bytes to unpack.
Image WithoutNeedlessAlpha(const Image& img) {
  // Walks the alpha bytes of an RGBA image, and a single one below 255 returns the picture
  // unchanged with its alpha.
  for (std::size_t i = 3; i < img.pixels.size(); i += 4) {
    if (img.pixels[i] != 255) return img;
  }
  Image rgb;
  rgb.width = img.width, rgb.height = img.height, rgb.channels = 3;
  rgb.pixels.reserve(img.pixels.size() / 4 * 3);
  for (std::size_t i = 0; i < img.pixels.size(); i += 4) rgb.pixels.insert(rgb.pixels.end(), {img.pixels[i], img.pixels[i + 1], img.pixels[i + 2]});
  return rgb;
}

// The sprite name must match the thumbnail.png entry that BuildSetting stores beside this prefab.
std::string ThumbnailPrefab() {
  return "prefab: 1\nroot:\n  name: Thumbnail\n  components:\n    - {type: AssetInfo, sprite: thumbnail.png}\n";
}

// Reads soundKind without a check, so call it only when the recipe has a sound.
std::vector<std::uint8_t> AmbienceWav(const Recipe& r) {
  std::vector<float> samples = tools::music::SynthesizeAmbience(*r.soundKind, r.soundSeconds, kAmbienceRate);
  // The volume is worked into the samples, as the prefab's audio source carries no volume of its
  // own.
  for (auto& s : samples) s *= r.soundVolume;
  return tools::music::EncodeWav(samples, kAmbienceRate, 1);
}

}  // namespace

SettingEntry BuildSetting(const fs::path& recipePath, const fs::path& bundles, const fs::path& stamps,
                          const std::string& toolIdentity) {
  // Parsing comes before the stamp check because the returned entry is needed either way. A recipe
  // with a mistake therefore throws even when its old outputs are still in place.
  const Recipe r = ParseRecipe(recipePath);
  // The values are matched to the fields by position, so the order here must follow SettingEntry's
  // declaration.
  SettingEntry entry{r.bundle, r.thumbnail, r.title, r.playset, r.locationId, r.sortKey, r.hidden};

  // Unchanged recipe, unchanged tool, outputs in place: nothing to do.
  const RecipeStamp stamp(stamps, r.bundle, recipePath, toolIdentity);
  std::error_code ec;
  // With an error code, exists returns false on a failure instead of throwing, so an output that
  // cannot be examined counts as missing and is built again. A template has no thumbnail to look
  // for.
  const bool outputsThere = fs::exists(bundles / r.bundle, ec) && (r.isTemplate || fs::exists(bundles / r.thumbnail, ec));
  if (outputsThere && stamp.Current()) return entry;

  std::map<std::string, Image> pictures;
  std::vector<engine::AssetBundle::Entry> entries;
  const bool hasSound = r.soundKind.has_value();
  entries.push_back({"setting", engine::AssetKind::Prefab, BinaryYamlOf(SettingPrefab(r, hasSound))});
  for (const auto& l : r.layers) {
    const std::string name = PictureName(l);
    // A picture shared by several layers is painted and stored once; without this test the bundle
    // would get two entries with one name.
    if (pictures.count(name)) continue;
    pictures[name] = SettingPicture(l.picture, l.pixelsW, l.pixelsH);
    // Only the encoded copy loses its alpha channel. The map keeps the RGBA picture, which
    // Thumbnail reads later.
    entries.push_back({name, engine::AssetKind::Texture, engine::render::png::Encode(WithoutNeedlessAlpha(pictures[name]))});
  }
  // A layer adds at most one controller here, since ParseRecipe refuses one that both drifts and
  // answers taps.
  for (const auto& l : r.layers) {
    if (!l.driftAxis.empty()) entries.push_back({l.name + ".controller", engine::AssetKind::Binary, BinaryYamlOf(DriftController(l))});
    if (!l.tapMotion.empty()) entries.push_back({l.name + ".controller", engine::AssetKind::Binary, BinaryYamlOf(TapController(l))});
  }
  if (r.cameraController) {
    entries.push_back({"camera-rig.controller", engine::AssetKind::Binary, BinaryYamlOf(*r.cameraController)});
  } else {
    entries.push_back({"RenderCameraMarker.controller", engine::AssetKind::Binary, BinaryYamlOf(CameraLoopController(r))});
  }
  if (hasSound) entries.push_back({"ambience.wav", engine::AssetKind::Audio, AmbienceWav(r)});
  WriteBytes(bundles / r.bundle, engine::AssetBundle::Write(entries));
  if (!r.isTemplate) {
    // The thumbnail is rendered from the pictures already painted above, so it has to come after
    // that loop.
    const std::vector<engine::AssetBundle::Entry> thumb = {
        {"thumbnail", engine::AssetKind::Prefab, Bytes(ThumbnailPrefab())},
        {"thumbnail.png", engine::AssetKind::Texture, engine::render::png::Encode(Thumbnail(r, pictures))}};
    WriteBytes(bundles / r.thumbnail, engine::AssetBundle::Write(thumb));
  }
  // Written only once the bundles are on disk. If an earlier step throws, no new stamp is left
  // behind to vouch for outputs that were not finished.
  stamp.Write();
  return entry;
}

}  // namespace tools::content
