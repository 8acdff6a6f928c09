#pragma once
// Skitmaster::Character: the component on the root of every stage
// character, the one handle through which the rest of the app reaches it:
// its database row id, its stacking level among the characters on the stage
// (level 0 in front, 6 at the back: sorting layers and a stencil reference
// in its materials), its uniform scale within height limits, the way it
// faces, its animator, the marker points that photograph it and place its
// off-screen medallion, and its colour regions. After each frame's
// animation it applies the poses that fingers gave its limbs.
//
// When it is created it gives the character private copies of its
// materials (one per shader and colour texture), so that a stencil value
// set on one character never shows on another.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/renderer.h"
#include "stage/characters/material_to_vertex_mapper.h"

namespace engine::render {
class Camera;
}

namespace Skitmaster {

class IScreenCoordinateConverter;
class ScreenSpacePinObject;

class Character : public engine::Component {
 public:
  enum class Direction { Left = 0, Forward = 1, Right = 2 };

  static constexpr int kLevelCount = 7;
  // Sorting-layer names by level: the front level draws in "Character7".
  static constexpr std::array<std::string_view, kLevelCount> CharacterLayers = {
      "Character7", "Character6", "Character5", "Character4", "Character3", "Character2", "Character1"};
  static constexpr std::string_view kStencilRefProperty = "_StencilRefForStacking";
  static constexpr std::string_view kReverseOrderProperty = "_ReverseCharacterRenderingOrder";
  static constexpr float FORCE_CHARACTER_PICK_MIN_FINGER_SIZE_PERCENTAGE = 0.3f;
  static constexpr float LEFT_Y_ANGLE = 60.0f;
  static constexpr float RIGHT_Y_ANGLE = -60.0f;
  static constexpr float DRAWN_LEFT_Y_ANGLE = 30.0f;
  static constexpr float DRAWN_RIGHT_Y_ANGLE = -30.0f;
  static constexpr float THUMBNAIL_CAMERA_FOV = 15.0f;
  static inline const engine::Vector2Int THUMBNAIL_SIZE{330, 440};
  static inline const engine::Vector2Int MEDALLION_SIZE{512, 512};

  Character() = default;
  Character(const Character& other);

  // Authored in the template.
  std::string CharacterName;
  std::string PlaysetName;

  engine::Animator* Animator() const { return _animator.Get(); }
  void SetAnimator(engine::Animator* animator) { _animator = animator; }
  void SetHeightLimits(float minHeightWorldSpace, float maxHeightWorldSpace) {
    _minHeightWorldSpace = minHeightWorldSpace;
    _maxHeightWorldSpace = maxHeightWorldSpace;
  }

  engine::Transform* MedallionPoint() const { return _medallionPoint.Get(); }
  void SetMedallionPoint(engine::Transform* t) { _medallionPoint = t; }
  engine::Transform* ThumbnailCameraPoint() const { return _thumbnailCameraPoint.Get(); }
  void SetThumbnailCameraPoint(engine::Transform* t) { _thumbnailCameraPoint = t; }
  engine::Transform* MedallionCameraPoint() const { return _medallionCameraPoint.Get(); }
  void SetMedallionCameraPoint(engine::Transform* t) { _medallionCameraPoint = t; }
  engine::Transform* TurningTransform() const { return _turningTransform.Get(); }
  void SetTurningTransform(engine::Transform* t) { _turningTransform = t; }
  engine::SceneObject* FacePlate() const { return _facePlate.Get(); }
  void SetFacePlate(engine::SceneObject* o) { _facePlate = o; }
  // The hidables that still exist, in order.
  std::vector<engine::SceneObject*> FacePlateHidables() const;
  bool HasFacePlateHidables() const { return !_facePlateHidables.empty(); }
  void SetFacePlateHidables(std::vector<engine::SceneObject*> objects);
  bool IsDrawnCharacter() const { return _isDrawnCharacter; }
  int CharacterId() const { return _characterId; }
  void SetCharacterId(int id) { _characterId = id; }
  // The key of this character's own random draws for `use` ("idle",
  // "blink"): its row id and its place in the cast, which do not depend on
  // the order in which the cast's loads finish.
  std::string RandomKey(std::string_view use) const;
  MaterialToVertexMapper* Mapper() const;

  // The x of the local scale; setting writes the value, clamped to
  // [MinScale, MaxScale], to all three axes.
  float CurrentScale() const;
  void SetCurrentScale(float scale);
  float MinScale() const { return _minHeightWorldSpace / _unscaledWorldHeight; }
  float MaxScale() const { return _maxHeightWorldSpace / _unscaledWorldHeight; }
  float UnscaledWorldHeight() const { return _unscaledWorldHeight; }

  int SortingLayer() const { return _sortingLayer; }
  // Stores the level (clamped to 0..6, with an error logged for any other
  // value), marks it as set and re-applies it to every renderer at once.
  void SetSortingLayer(int level);
  bool HasSortingLayerBeenInitialized() const { return _sortingLayerInitialized; }

  // For every renderer under `characterObject`, inactive ones included:
  // materials with "_StencilRefForStacking" get 7 - level; a renderer with a
  // "_ReverseCharacterRenderingOrder" material draws in "Character{level+1}",
  // any other in "Character{7-level}". `level` must lie in 0..6.
  static void SetRenderersBySortingLayer(engine::SceneObject& characterObject, int level);
  // Sets the engine layer of every renderer's object (nothing before the
  // first frame).
  void SetRenderersLayer(int layer);
  // The shader's name followed by the name of the colour texture ("_OTex",
  // else "_TextureMap"; "" without one).
  static std::string MaterialHash(const engine::render::Material& material);
  // Whether the ray meets the world bounds of the character's renderers.
  bool DoesIntersectBounds(const engine::Ray& ray) const;

  // The height at scale 1 becomes twice the y extent of the renderers'
  // bounds over the current scale. A zero height or scale changes nothing
  // and is logged.
  void Initialize();
  // What the player does for every character it places: hands the pin the
  // stage camera, then measures as above. The setting's camera bounds are
  // not needed.
  void Initialize(const engine::Rect& cameraBounds, engine::render::Camera* camera);

  // The screen-space pin on the character's root, or null; the four
  // operations below do nothing without one.
  ScreenSpacePinObject* ScreenSpacePin() const;
  void PreRender();
  void Pin();
  void Unpin();
  void SetCamera(engine::render::Camera* camera);

  // Whether a touch on any of the character's limbs must drag the whole
  // character: always in easy mode, and otherwise when one active limb's
  // collider covers less than 30 percent of a fingertip on the screen.
  bool ShouldForceCharacterPick(const IScreenCoordinateConverter& environment, bool isEasyMode) const;
  // Moves the character along the ray so that its pin point rests on the
  // ground of the pin's layers (a capsule cast from 10 units back, 20 long);
  // without a pin or a hit it stays where it is.
  void SnapPositionToZ(const engine::Ray& pickRay);

  static float GetYAngleForDirection(bool isDrawnCharacter, Direction direction);
  static float GetXScaleForDirection(const Character& character, Direction direction);
  // Recolours one colour region; throws engine::ArgumentException for a
  // region the character lacks.
  void OverrideMaterialColor(const std::string& materialName, const engine::Color& col);

  void RemapReferences(const engine::ReferenceMap& map) override;

 protected:
  void Awake() override;
  void Start() override;
  void LateUpdate() override;

 private:
  engine::Ref<engine::Animator> _animator;
  float _minHeightWorldSpace = 0.75f;
  float _maxHeightWorldSpace = 5.0f;
  engine::Ref<engine::Transform> _medallionPoint;
  engine::Ref<engine::Transform> _thumbnailCameraPoint;
  engine::Ref<engine::Transform> _medallionCameraPoint;
  engine::Ref<engine::Transform> _turningTransform;
  engine::Ref<engine::SceneObject> _facePlate;
  std::vector<engine::Ref<engine::SceneObject>> _facePlateHidables;
  std::vector<engine::Ref<engine::render::Renderer>> _childRenderers;
  int _characterId = 0;
  bool _isDrawnCharacter = false;
  float _unscaledWorldHeight = 1.0f;
  engine::Ref<MaterialToVertexMapper> _materialToVertexMapper;
  bool _sortingLayerInitialized = false;
  std::map<std::string, std::shared_ptr<engine::render::Material>> _materialCache;
  int _sortingLayer = 0;
};

}  // namespace Skitmaster
