/*
 * Runs a stage character from creation to each frame. Awake gives it its own materials and finds
 * its colour mapper; Start then settles the stacking level, lists the renderers and starts the
 * idle animation. On each LateUpdate the pin is served first and the limbs' angles after it.
 * Initialize measures the height at scale 1, on which the limits used by SetCurrentScale depend,
 * so it should run before a scale is set. The picking and snapping methods work from the limbs'
 * colliders and the pin point, and the stacking methods write to renderers and materials directly.
 */
#include "stage/characters/character.h"

#include "framework/devtools/debug_draw.h"

#include <random>

#include "data/db/character_methods.h"
#include "engine/animation/animator.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/shapes.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "framework/math/math_utils.h"
#include "framework/objects/scene_object_extensions.h"
#include "stage/characters/limb.h"
#include "stage/characters/material_to_vertex_mapper.h"
#include "stage/characters/screen_space_pin_object.h"
#include "stage/fingers/touch_environment.h"

namespace Skitmaster {

using Vorlo::Core::Extensions::SceneObjectExtensions;


// Leaves out the renderer list, the mapper and the material cache, which Start and Awake build
// from the copy's own objects. With a copied cache, try_emplace in Awake would find the old
// entries and hand this character the other one's materials.
Character::Character(const Character& other)
    : engine::Component(other),
      CharacterName(other.CharacterName),
      PlaysetName(other.PlaysetName),
      _animator(other._animator),
      _minHeightWorldSpace(other._minHeightWorldSpace),
      _maxHeightWorldSpace(other._maxHeightWorldSpace),
      _medallionPoint(other._medallionPoint),
      _thumbnailCameraPoint(other._thumbnailCameraPoint),
      _medallionCameraPoint(other._medallionCameraPoint),
      _turningTransform(other._turningTransform),
      _facePlate(other._facePlate),
      _facePlateHidables(other._facePlateHidables),
      _characterId(other._characterId),
      _isDrawnCharacter(other._isDrawnCharacter),
      _unscaledWorldHeight(other._unscaledWorldHeight),
      _sortingLayerInitialized(other._sortingLayerInitialized),
      _sortingLayer(other._sortingLayer) {}

// Covers the references that the copy constructor carries over. A new reference field that is
// copied there needs a line here too, or the copy goes on pointing at the original's object.
void Character::RemapReferences(const engine::ReferenceMap& map) {
  map.Remap(_animator);
  map.Remap(_medallionPoint);
  map.Remap(_thumbnailCameraPoint);
  map.Remap(_medallionCameraPoint);
  map.Remap(_turningTransform);
  map.Remap(_facePlate);
  for (auto& h : _facePlateHidables) map.Remap(h);
}

std::vector<engine::SceneObject*> Character::FacePlateHidables() const {
  std::vector<engine::SceneObject*> out;
  for (const auto& h : _facePlateHidables) {
    // Objects that are gone are skipped, so the result can be empty while HasFacePlateHidables
    // still says true.
    if (auto* o = h.Get()) out.push_back(o);
  }
  return out;
}

void Character::SetFacePlateHidables(std::vector<engine::SceneObject*> objects) {
  _facePlateHidables.assign(objects.begin(), objects.end());
}

MaterialToVertexMapper* Character::Mapper() const { return _materialToVertexMapper.Get(); }

// --- Creation and frames -------------------------------------------------------

void Character::Awake() {
  engine::SceneObject* self = sceneObject();
  _materialToVertexMapper = self->GetComponentInChildren<MaterialToVertexMapper>();
  // Cameras of the template (the photographer's) draw only when asked.
  for (auto* camera : self->GetComponentsInChildren<engine::render::Camera>()) {
    camera->SetEnabled(false);
    if (auto* look = camera->GetComponent<LookAt>()) look->SetEnabled(false);
  }
  // Private material copies, one per shader and colour texture.
  for (auto* renderer : self->GetComponentsInChildren<engine::render::Renderer>()) {
    const auto& materials = renderer->sharedMaterials();
    if (materials.size() != 1 || !materials[0]) continue;
    const std::string key = MaterialHash(*materials[0]);
    // The first material with a given key is the one copied. Later renderers with that key get the
    // same copy, so they also share its stencil value.
    auto [it, added] = _materialCache.try_emplace(key);
    if (added) it->second = std::make_shared<engine::render::Material>(*materials[0]);
    renderer->SetSharedMaterial(it->second);
  }
}

std::string Character::RandomKey(std::string_view use) const {
  // For use "idle", row 12 and level 3 this gives "idle:12:3". The key changes with the level, so
  // a draw made after restacking comes from another stream.
  return std::string(use) + ":" + std::to_string(_characterId) + ":" + std::to_string(_sortingLayer);
}

void Character::Start() {
  if (!_sortingLayerInitialized) SetSortingLayer(0);
  if (auto* face = _facePlate.Get()) {
    if (auto* r = face->GetComponent<engine::render::Renderer>()) r->SetSortingOrder(-1);
  }
  // The list is a snapshot, inactive renderers included: one added to the character later is not
  // reached by SetRenderersLayer.
  _childRenderers.clear();
  for (auto* r : sceneObject()->GetComponentsInChildren<engine::render::Renderer>(true)) _childRenderers.emplace_back(r);
  if (auto* animator = _animator.Get()) {
    if (animator->HasState(0, "Blend Tree")) {
      std::mt19937 idle = engine::Random::Stream(RandomKey("idle"));
      // The draw lies in [0, 1) and comes from the character's own stream, so the cast does not
      // idle in step, yet the same row and level give the same start.
      animator->Play("Blend Tree", 0, std::uniform_real_distribution<float>(0.0f, 1.0f)(idle));
    } else {
      engine::Log::Warning("Unable to find Blend Tree state in layer0 of character animator");
    }
  }
  // Ids start at 1: a character that no row stands for asks nothing.
  if (_characterId > 0) {
    // Asked once, here: an id set after Start does not update the flag, and with id 0 the flag
    // keeps the value it already had.
    _isDrawnCharacter = Cartoons::CharacterMethods::HasDrawing(_characterId);
  }
}

void Character::LateUpdate() {
  PreRender();
  for (auto* limb : sceneObject()->GetComponentsInChildren<Limb>()) {
    // A limb that is inactive or disabled is left as the animation posed it.
    if (limb->isActiveAndEnabled()) limb->OverrideAngle();
  }
}

// --- Scale, facing, bounds -------------------------------------------------------

float Character::CurrentScale() const { return transform()->localScale().x; }

void Character::SetCurrentScale(float scale) {
  // With limits 0.75 and 5 and an unscaled height of 2, the scale stays within 0.375 to 2.5.
  // std::clamp needs the lower bound not to exceed the upper, so the height limits must be given
  // in that order.
  const float s = std::clamp(scale, MinScale(), MaxScale());
  transform()->SetLocalScale(engine::Vector3(s));
}

void Character::Initialize() {
  const engine::Bounds bounds = SceneObjectExtensions::GetBounds(sceneObject());
  const float height = 2.0f * bounds.extents.y;
  const float scale = CurrentScale();
  // Written as negated comparisons so that NaN is refused as well. The result is a divisor in
  // MinScale and MaxScale and must never be zero.
  if (!(height > 0.0f) || !(scale > 0.0f)) {
    engine::Log::Error("Character " + CharacterName + ": cannot measure a height of " + std::to_string(height) +
                       " at scale " + std::to_string(scale) + "; its height limits stay as they were");
    return;
  }
  // Dividing by the current scale makes the result independent of the size at which it is
  // measured: extents.y 1.5 at scale 2 is a height of 3, stored as 1.5.
  _unscaledWorldHeight = height / scale;
}

void Character::Initialize(const engine::Rect& /*cameraBounds*/, engine::render::Camera* camera) {
  SetCamera(camera);
  Initialize();
}

// --- The pin, picking and depth --------------------------------------------------

ScreenSpacePinObject* Character::ScreenSpacePin() const { return GetComponent<ScreenSpacePinObject>(); }

void Character::PreRender() {
  if (auto* pin = ScreenSpacePin()) pin->PreRender();
}

void Character::Pin() {
  if (auto* pin = ScreenSpacePin()) pin->Pin();
}

void Character::Unpin() {
  if (auto* pin = ScreenSpacePin()) pin->Unpin();
}

void Character::SetCamera(engine::render::Camera* camera) {
  if (auto* pin = ScreenSpacePin()) pin->SetCamera(camera);
}

bool Character::ShouldForceCharacterPick(const IScreenCoordinateConverter& environment, bool isEasyMode) const {
  if (isEasyMode) return true;
  const float dpi = ScreenUtils::ScreenDPI();
  const float fingerArea = ScreenUtils::FINGER_WIDTH_INCHES * ScreenUtils::FINGER_WIDTH_INCHES;
  const float screenHeight = static_cast<float>(engine::Screen::height());
  for (auto* limb : sceneObject()->GetComponentsInChildren<Limb>()) {
    if (!limb->isActiveAndEnabled()) continue;
    auto* collider = limb->GetComponent<engine::Collider>();
    if (!collider) continue;
    const engine::Bounds b = collider->bounds();
    // The depth is taken as 0, whatever the bounds' depth.
    const engine::Vector2 a = environment.WorldToScreenPoint({b.min().x, b.max().y, 0.0f});
    const engine::Vector2 c = environment.WorldToScreenPoint({b.max().x, b.min().y, 0.0f});
    const engine::Rect onScreen(a.x, screenHeight - a.y, c.x - a.x, a.y - c.y);
    // Pixels become inches, then a share of a square fingertip: at 200 dpi, 40 by 60 pixels is 0.2
    // by 0.3 inch, or 0.06 square inch, before dividing by the finger's area.
    const float share = (onScreen.width / dpi) * (onScreen.height / dpi) / fingerArea;
    // One limb that is too small decides for the whole character. A character without active limbs
    // that have colliders falls through to false.
    if (share < FORCE_CHARACTER_PICK_MIN_FINGER_SIZE_PERCENTAGE) return true;
  }
  return false;
}

void Character::SnapPositionToZ(const engine::Ray& pickRay) {
  auto* pin = ScreenSpacePin();
  if (!pin) return;
  const engine::Vector3 p = pin->PinPointPosition();
  const engine::Vector3 d = pickRay.direction;
  // Starting 10 units before the pin point and reaching 20 finds ground up to 10 units on either
  // side of it.
  const auto capsule = Capsule::CreateOver(p - 10.0f * d, transform()->up(), 0.4f, 1.5f);
  DebugUtils::DrawCapsule(capsule, engine::Color(1.0f, 0.0f, 0.0f, 1.0f));
  engine::RaycastHit hit;
  if (!engine::Physics::CapsuleCast(capsule.point1, capsule.point2, capsule.radius, d, hit, 20.0f, pin->PinToLayer())) return;
  // The 10 units of run-up are taken off again: a hit at 12 moves the point 2 forward along the
  // ray, a hit at 7 moves it 3 back. This relies on a direction of length 1.
  const engine::Vector3 snapped = p + (hit.distance - 10.0f) * d;
  // The root keeps its offset from the pin point, so it is the pin point, not the root, that lands
  // on the ground.
  transform()->SetPosition(snapped + (transform()->position() - p));
}

// Only yields the angle. For a drawn character facing left it belongs with the mirroring from
// GetXScaleForDirection: 30 degrees and an x scale of -1.
float Character::GetYAngleForDirection(bool isDrawnCharacter, Direction direction) {
  switch (direction) {
    case Direction::Left:
      return isDrawnCharacter ? DRAWN_LEFT_Y_ANGLE : LEFT_Y_ANGLE;
    case Direction::Right:
      return isDrawnCharacter ? DRAWN_RIGHT_Y_ANGLE : RIGHT_Y_ANGLE;
    case Direction::Forward:
      break;
  }
  return 0.0f;
}

float Character::GetXScaleForDirection(const Character& character, Direction direction) {
  const engine::Transform* turning = character.TurningTransform();
  const float current = turning ? turning->localScale().x : 1.0f;
  if (!character.IsDrawnCharacter()) return current;  // stock characters are never mirrored
  switch (direction) {
    case Direction::Left:
      return -1.0f;
    case Direction::Right:
      return 1.0f;
    case Direction::Forward:
      break;
  }
  // Forward keeps the present mirroring, so a drawn character that last faced left stays mirrored
  // when it turns to the front.
  return current;
}

// Tests one box around all the renderers, so a ray through an empty corner of it also counts as a
// hit.
bool Character::DoesIntersectBounds(const engine::Ray& ray) const {
  const engine::Bounds b = SceneObjectExtensions::GetBounds(sceneObject());
  const engine::Vector3 d = ray.direction;
  // A zero component gets a value near the largest float instead of infinity: multiplied by a
  // distance of zero it gives 0, where infinity would give NaN.
  const engine::Vector3 inv(d.x != 0 ? 1.0f / d.x : 3.4e38f, d.y != 0 ? 1.0f / d.y : 3.4e38f,
                            d.z != 0 ? 1.0f / d.z : 3.4e38f);
  return engine::physics::RayHitsAabb(ray.origin, inv, b.center - b.extents, b.center + b.extents, 3.4e38f);
}

void Character::OverrideMaterialColor(const std::string& materialName, const engine::Color& col) {
  MaterialToVertexMapper* mapper = _materialToVertexMapper.Get();
  // Awake finds the mapper, so a call before that throws just as for a character without one.
  if (!mapper) throw engine::ArgumentException("character " + CharacterName + " has no colour regions");
  mapper->SetVertexColor(materialName, col);
}

// --- Stacking -------------------------------------------------------------------

void Character::SetSortingLayer(int level) {
  if (level < 0 || level >= kLevelCount) {
    engine::Log::Error("Character sorting layer " + std::to_string(level) + " is outside 0.." +
                       std::to_string(kLevelCount - 1) + "; clamped");
    // The level is used as an unchecked array index further on, so it has to be in range before it
    // is stored: 9 becomes 6, -1 becomes 0.
    level = level < 0 ? 0 : kLevelCount - 1;
  }
  _sortingLayer = level;
  _sortingLayerInitialized = true;
  if (sceneObject()) SetRenderersBySortingLayer(*sceneObject(), level);
}

// At level 2 the stencil reference is 5, a normal renderer draws in "Character5" and a reversed
// one, at index 7 - 2 - 1 = 4, in "Character3".
void Character::SetRenderersBySortingLayer(engine::SceneObject& characterObject, int level) {
  const int n = kLevelCount;
  for (auto* renderer : characterObject.GetComponentsInChildren<engine::render::Renderer>(true)) {
    bool anyReverse = false;
    bool anyNormal = false;
    for (const auto& material : renderer->sharedMaterials()) {
      if (!material) continue;
      if (material->HasProperty(kReverseOrderProperty)) {
        anyReverse = true;
      } else {
        anyNormal = true;
      }
      if (material->HasProperty(kStencilRefProperty)) {
        // Changes the shared material in place, which is why Awake swaps in the character's own
        // copies first.
        material->SetFloat(kStencilRefProperty, static_cast<float>(n - level));
      }
    }
    if (anyReverse) {
      // A mixed renderer is only reported; the reversed layer wins, since a renderer has a single
      // sorting layer.
      if (anyNormal) {
        engine::Log::Error("A single renderer must not contain both _ReverseCharacterRenderingOrder and normal materials.");
      }
      renderer->SetSortingLayerName(std::string(CharacterLayers[n - level - 1]));
    } else {
      renderer->SetSortingLayerName(std::string(CharacterLayers[level]));
    }
  }
}

void Character::SetRenderersLayer(int layer) {
  for (const auto& r : _childRenderers) {
    // Renderers destroyed since Start are skipped.
    if (auto* renderer = r.Get()) renderer->sceneObject()->SetLayer(layer);
  }
}

std::string Character::MaterialHash(const engine::render::Material& material) {
  std::string hash = material.shader() ? material.shader()->name() : std::string();
  for (const char* property : {"_OTex", "_TextureMap"}) {
    if (!material.HasProperty(property)) continue;
    if (auto texture = material.GetTexture(property)) hash += texture->name();
    // The first property the shader has decides, even if its texture is unset: with an empty
    // "_OTex", "_TextureMap" is not looked at and the key is the shader name alone.
    break;
  }
  return hash;
}

}  // namespace Skitmaster
