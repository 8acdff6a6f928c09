/*
 * Samples one object's transform, active flag and optional components and turns changes into
 * events. Initialize looks up the components and forces a first Record, and later calls to Record
 * compare each property with a stored baseline. A baseline is replaced just before its event is
 * written, so after a writer's error the same value is not offered again unless it changes or the
 * record is forced.
 */
#include "recording/groups/recordable_object_recorder.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/lighting.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "recording/events/event_files.h"
#include "stage/characters/character.h"
#include "stage/settings/override_ambient_lighting.h"

namespace Skitmaster {

using namespace CharacterEvents;

namespace {

// Staying with the square avoids a root; the threshold of about 1e-10 it is compared with stands
// for a distance of about 0.00001.
float SquaredDistance(const engine::Vector3& a, const engine::Vector3& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

// For unit quaternions this is the cosine of half the angle between them: 1 for the same rotation,
// -1 for the same rotation with all signs flipped.
float Dot(const engine::Quaternion& a, const engine::Quaternion& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

float SquaredDistance(const engine::Color& a, const engine::Color& b) {
  const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
  return dr * dr + dg * dg + db * db + da * da;
}

// For events that are built empty and then filled field by field; the other events take the piece
// and time in their constructors.
template <typename E>
void Stamp(E& e, int id, int time) {
  e.SetPiece(id);
  e.SetAbsoluteTime(time);
}

}  // namespace

// RecordableEventUtil

RecordableEventUtil::EventPtr RecordableEventUtil::MakePositionEvent(int id, const engine::Vector3& position,
                                                                     int time) {
  // The short form carries x and y alone, so z is lost here. Record avoids this call when an
  // object returns to the plane from another depth.
  if (Position2DEvent::Is2DPosition(position)) return std::make_unique<Position2DEvent>(id, time, position.x, position.y);
  return std::make_unique<Position3DEvent>(id, time, position);
}

RecordableEventUtil::EventPtr RecordableEventUtil::MakeRotationEvent(int id, const engine::Quaternion& rotation,
                                                                     int time) {
  if (RotationEvent::IsRotation2D(rotation)) return std::make_unique<RotationEvent>(RotationEvent::Make(id, time, rotation));
  return std::make_unique<Rotation3DEvent>(id, time, rotation);
}

RecordableEventUtil::EventPtr RecordableEventUtil::MakeScaleEvent(int id, const engine::Vector3& scale, int time) {
  if (Scale2DEvent::IsScale2D(scale)) return std::make_unique<Scale2DEvent>(id, time, scale.x, scale.y);
  return std::make_unique<Scale3DEvent>(id, time, scale);
}

ActiveEvent RecordableEventUtil::MakeActiveEvent(int id, bool active, int time) {
  return ActiveEvent(id, time, active ? 1 : 0);
}

SortingLayerEvent RecordableEventUtil::MakeSortingLayerEvent(int id, int sortingLayer, int time) {
  return SortingLayerEvent(id, time, sortingLayer);
}

ShaderPropertyEvent RecordableEventUtil::MakeShaderPropertyEvent(int id, int time, int propertyIndex,
                                                                 std::shared_ptr<ShaderPropertyValue> propertyValue) {
  return ShaderPropertyEvent(id, time, propertyIndex, std::move(propertyValue));
}

LightEvent RecordableEventUtil::MakeLightEvent(int id, float intensity, const engine::Color32& color, int time) {
  LightEvent e;
  Stamp(e, id, time);
  e.Intensity = intensity;
  e.Color = color;
  return e;
}

ParticleSystemEvent RecordableEventUtil::MakeParticleSystemEvent(int id, float rate, int time) {
  ParticleSystemEvent e;
  Stamp(e, id, time);
  e.Rate = rate;
  return e;
}

OverrideAmbientLightingEvent RecordableEventUtil::MakeOverrideAmbientLightingEvent(
    int id, const engine::Color32& sky, const engine::Color32& equator, const engine::Color32& ground, float intensity,
    int time) {
  OverrideAmbientLightingEvent e;
  Stamp(e, id, time);
  e.Sky = sky;
  e.Equator = equator;
  e.Ground = ground;
  e.Intensity = intensity;
  return e;
}

// RecordableObjectRecorder

RecordableObjectRecorder::~RecordableObjectRecorder() = default;

// The component lookups happen once per take, and a pointer left null makes Record skip that
// component's section. A component added after this call is therefore not sampled.
void RecordableObjectRecorder::Initialize(ICharacterEventWriter& eventWriter, int id,
                                          const std::vector<RecordableShaderProperty>& properties) {
  _character = GetComponent<Character>();
  _light = GetComponent<engine::render::Light>();
  _particleSystem = GetComponent<engine::render::ParticleSystem>();
  _overrideAmbientLighting = GetComponent<OverrideAmbientLighting>();
  _renderer = GetComponent<engine::render::Renderer>();
  // The block is created only when there is a renderer, which lets Record use _renderer after
  // testing _propertyBlock alone.
  if (_renderer && !properties.empty()) {
    _propertyBlock = std::make_unique<engine::render::MaterialPropertyBlock>();
    _lastPropertyValues.clear();
    for (const RecordableShaderProperty& p : properties) _lastPropertyValues.push_back(ShaderPropertyValue::Create(p.ValueType()));
  }
  // Forced because the baselines still hold their initial values: an object at the origin would
  // otherwise look unmoved, and its position would be absent from the snapshot.
  Record(eventWriter, id, 0, properties, true);
}

void RecordableObjectRecorder::Record(ICharacterEventWriter& eventWriter, int id, int time,
                                      const std::vector<RecordableShaderProperty>& properties, bool forceRecord) {
  const engine::Transform& t = *transform();

  const engine::Vector3& position = t.localPosition();
  // The comparison is with the position last written, not last seen, so slow drift adds up. An
  // object creeping 0.000004 per frame is at 0.000008 after two frames (square 6.4e-11, nothing
  // written) and at 0.000012 after three (1.44e-10, written).
  if (forceRecord || SquaredDistance(position, _lastPosition) >= kMinSquaredChange) {
    // A 2-D event keeps the z it finds; after a position off z = 0 the way
    // back to z = 0 must be written in full, or playback stays off the plane.
    const bool leavesDepth = !Position2DEvent::Is2DPosition(_lastPosition) && Position2DEvent::Is2DPosition(position);
    // leavesDepth needs the old position, so the baseline may be replaced only after it is worked
    // out. Going from (1, 2, 5) to (1, 2, 0) sets it and writes the full position; a later move to
    // (3, 2, 0) uses the short form.
    _lastPosition = position;
    if (leavesDepth) {
      eventWriter.Write(Position3DEvent(id, time, position));
    } else {
      eventWriter.Write(*RecordableEventUtil::MakePositionEvent(id, position, time));
    }
  }

  // A flipped sign gives a negative dot product: a change, as it should be
  // for the stored angles to follow.
  const engine::Quaternion& rotation = t.localRotation();
  // The dot product shrinks as the turn grows, so this test runs the opposite way to the distance
  // tests: an unchanged rotation gives about 1 and is skipped, a quarter turn gives about 0.707
  // and is written.
  if (forceRecord || Dot(rotation, _lastRotation) <= kMaxRotationDot) {
    _lastRotation = rotation;
    eventWriter.Write(*RecordableEventUtil::MakeRotationEvent(id, rotation, time));
  }

  const engine::Vector3& scale = t.localScale();
  if (forceRecord || SquaredDistance(scale, _lastScale) >= kMinSquaredChange) {
    _lastScale = scale;
    eventWriter.Write(*RecordableEventUtil::MakeScaleEvent(id, scale, time));
  }

  const bool active = sceneObject()->activeSelf();
  if (forceRecord || active != _lastActiveSelf) {
    _lastActiveSelf = active;
    eventWriter.Write(RecordableEventUtil::MakeActiveEvent(id, active, time));
  }

  // The sorting layer is a whole number read from the character, so any difference counts and no
  // threshold is needed.
  if (_character && (forceRecord || _character->SortingLayer() != _lastSortingLayer)) {
    _lastSortingLayer = _character->SortingLayer();
    eventWriter.Write(RecordableEventUtil::MakeSortingLayerEvent(id, _lastSortingLayer, time));
  }

  if (_propertyBlock && !properties.empty()) {
    // One block is reused for the whole take, and it must be refilled from the renderer before the
    // values are compared below.
    _renderer->GetPropertyBlock(*_propertyBlock);
    // The stored values were sized from the list given to Initialize. If this call's list has
    // another length, only the common part is sampled: with 3 properties now and 2 stored values,
    // the third is passed over.
    const std::size_t n = std::min(properties.size(), _lastPropertyValues.size());
    for (std::size_t i = 0; i < n; ++i) {
      // Called before forceRecord is looked at, because the event is built from the stored value
      // that this call brings up to date. Testing forceRecord first would skip the read and put
      // the initial values into the opening snapshot. The index i becomes the property's number in
      // the event, so the list order must stay the same during a take.
      const bool changed = _lastPropertyValues[i]->ReadAndCompare(*_propertyBlock, properties[i].Id());
      if (changed || forceRecord) {
        eventWriter.Write(
            RecordableEventUtil::MakeShaderPropertyEvent(id, time, static_cast<int>(i), _lastPropertyValues[i]));
      }
    }
  }

  if (_light) {
    const float intensity = _light->intensity();
    const bool changed = intensity != _lastLightIntensity ||
                         SquaredDistance(engine::Color(_lastLightColor), _light->color()) >= kMinSquaredChange;
    if (changed || forceRecord) {
      _lastLightIntensity = intensity;
      _lastLightColor = TruncateToColor32(_light->color());
      eventWriter.Write(RecordableEventUtil::MakeLightEvent(id, _lastLightIntensity, _lastLightColor, time));
    }
  }

  if (_particleSystem) {
    // Only the constant of the emission rate is sampled, and it is compared exactly, so even the
    // smallest difference writes an event.
    const float rate = _particleSystem->emission().rateOverTime.constant;
    if (forceRecord || rate != _lastParticleSystemEmissionRate) {
      _lastParticleSystemEmissionRate = rate;
      eventWriter.Write(RecordableEventUtil::MakeParticleSystemEvent(id, rate, time));
    }
  }

  if (_overrideAmbientLighting) {
    const OverrideAmbientLighting& a = *_overrideAmbientLighting;
    const engine::Color32 sky = a.Sky(), equator = a.Equator(), ground = a.Ground();
    // All four values travel in one event, so a change in one of them writes the other three
    // again. The colours are compared as Color32, exactly and without a threshold.
    const bool same = sky == _lastOverrideAmbientLightingSkyColor && equator == _lastOverrideAmbientLightingEquatorColor &&
                      ground == _lastOverrideAmbientLightingGroundColor &&
                      a.Intensity() == _lastOverrideAmbientLightingIntensity;
    if (!same || forceRecord) {
      _lastOverrideAmbientLightingSkyColor = sky;
      _lastOverrideAmbientLightingEquatorColor = equator;
      _lastOverrideAmbientLightingGroundColor = ground;
      _lastOverrideAmbientLightingIntensity = a.Intensity();
      eventWriter.Write(RecordableEventUtil::MakeOverrideAmbientLightingEvent(id, sky, equator, ground,
                                                                             a.Intensity(), time));
    }
  }
}

}  // namespace Skitmaster
