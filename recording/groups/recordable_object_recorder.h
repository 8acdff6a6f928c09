#pragma once
// The property sampler of one recordable object during a take: a complete
// snapshot at time 0, then, each frame, one event for each property that
// has moved past its threshold from the value last written. A still object
// costs one read and one comparison per property and writes nothing.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/material.h"
#include "recording/events/character_events.h"
#include "recording/events/recordable_object.h"

namespace engine::render {
class Light;
class ParticleSystem;
class Renderer;
}  // namespace engine::render

namespace Skitmaster {

class Character;
class ICharacterEventWriter;
class OverrideAmbientLighting;

// The smallest event that carries a sampled value.
class RecordableEventUtil {
 public:
  using EventPtr = std::unique_ptr<CharacterEvents::CharacterEvent>;
  // Position2DEvent when z is approximately 0, else Position3DEvent.
  static EventPtr MakePositionEvent(int id, const engine::Vector3& position, int time);
  // Always a Rotation3DEvent: no rotation counts as two-dimensional.
  static EventPtr MakeRotationEvent(int id, const engine::Quaternion& rotation, int time);
  // Scale2DEvent when z is approximately 1, else Scale3DEvent.
  static EventPtr MakeScaleEvent(int id, const engine::Vector3& scale, int time);
  static CharacterEvents::ActiveEvent MakeActiveEvent(int id, bool active, int time);
  static CharacterEvents::SortingLayerEvent MakeSortingLayerEvent(int id, int sortingLayer, int time);
  static CharacterEvents::ShaderPropertyEvent MakeShaderPropertyEvent(
      int id, int time, int propertyIndex, std::shared_ptr<ShaderPropertyValue> propertyValue);
  static CharacterEvents::LightEvent MakeLightEvent(int id, float intensity, const engine::Color32& color, int time);
  static CharacterEvents::ParticleSystemEvent MakeParticleSystemEvent(int id, float rate, int time);
  static CharacterEvents::OverrideAmbientLightingEvent MakeOverrideAmbientLightingEvent(
      int id, const engine::Color32& sky, const engine::Color32& equator, const engine::Color32& ground,
      float intensity, int time);
};

class RecordableObjectRecorder : public engine::Component {
 public:
  // Squared distance (position, scale, light colour) that counts as a move.
  static constexpr float kMinSquaredChange = 9.9999994e-11f;
  // Largest quaternion dot product that counts as a turn (about 0.163 degrees).
  static constexpr float kMaxRotationDot = 0.99999899f;

  RecordableObjectRecorder() = default;
  RecordableObjectRecorder(const RecordableObjectRecorder& other) : engine::Component(other) {}
  ~RecordableObjectRecorder() override;

  // Finds the sampled components and writes the opening snapshot at time 0.
  void Initialize(ICharacterEventWriter& eventWriter, int id, const std::vector<RecordableShaderProperty>& properties);
  // Writes an event for each changed property (every property when
  // `forceRecord`), in a fixed order, at `time` ms. A writer's error is
  // passed on; the values already stored stay.
  void Record(ICharacterEventWriter& eventWriter, int id, int time,
              const std::vector<RecordableShaderProperty>& properties, bool forceRecord);

 private:
  Character* _character = nullptr;
  engine::render::Renderer* _renderer = nullptr;
  engine::render::Light* _light = nullptr;
  engine::render::ParticleSystem* _particleSystem = nullptr;
  OverrideAmbientLighting* _overrideAmbientLighting = nullptr;

  engine::Vector3 _lastPosition{0.0f};
  engine::Quaternion _lastRotation{0.0f, 0.0f, 0.0f, 0.0f};
  engine::Vector3 _lastScale{0.0f};
  bool _lastActiveSelf = false;
  int _lastSortingLayer = 0;
  std::unique_ptr<engine::render::MaterialPropertyBlock> _propertyBlock;
  std::vector<std::shared_ptr<ShaderPropertyValue>> _lastPropertyValues;
  float _lastLightIntensity = 0.0f;
  engine::Color32 _lastLightColor{0, 0, 0, 0};
  float _lastParticleSystemEmissionRate = 0.0f;
  engine::Color32 _lastOverrideAmbientLightingSkyColor{0, 0, 0, 0};
  engine::Color32 _lastOverrideAmbientLightingEquatorColor{0, 0, 0, 0};
  engine::Color32 _lastOverrideAmbientLightingGroundColor{0, 0, 0, 0};
  float _lastOverrideAmbientLightingIntensity = 0.0f;
};

}  // namespace Skitmaster
