/*
 * Carries event records between memory and the binary stream, renders them as text, and sets their
 * values on scene objects during playback. The record work is generic: EventOf walks a class's
 * field list and lets the codec of each field supply the bytes and the text, so the event classes
 * themselves add mainly their Apply. Records made only of fixed groups of bytes move in one stream
 * call, while others move header first and then field by field; writer and reader choose by the
 * same test, so the two stay in step. Apply methods that need a component look it up on the object
 * and change nothing when it is absent.
 */
#include "recording/events/character_events.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/lighting.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "recording/events/binary_stream.h"
#include "recording/events/event_angles.h"
#include "recording/events/recordable_object.h"
#include "stage/characters/character.h"
#include "stage/settings/character_event_context.h"
#include "stage/settings/override_ambient_lighting.h"

namespace Skitmaster::CharacterEvents {

using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;

namespace {

// Gives the shortest digits that read back as the same float, whatever the locale: 0.1f becomes
// "0.1". Such a text takes about 15 characters at most, so 32 leave ample room and the error code
// needs no test.
std::string Num(float v) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

std::string Num(std::int32_t v) { return std::to_string(v); }

}  // namespace

// --- Field kinds ---

namespace fields {

std::string Int32::Text(Value v) { return Num(v); }

std::string Float::Text(Value v) { return Num(v); }

std::string Byte::Text(Value v) { return Num(static_cast<std::int32_t>(v)); }

std::string Vector3::Text(const Value& v) { return "(" + Num(v.x) + ", " + Num(v.y) + ", " + Num(v.z) + ")"; }

std::string Xyz::Text(const Value& v) { return "X:" + Num(v.x) + " Y:" + Num(v.y) + " Z:" + Num(v.z); }

Euler::Raw Euler::Parts(const Value& rotation) {
  // The plain name Vector3 means the field kind inside this namespace, hence the engine::
  // qualifier.
  const engine::Vector3 angles = EventAngles::FromRotation(rotation);
  return {angles.x, angles.y, angles.z};
}

void Euler::FromRaw(const Raw& angles, Value& rotation) {
  rotation = EventAngles::ToRotation(engine::Vector3(std::get<0>(angles), std::get<1>(angles), std::get<2>(angles)));
}

// Shows the four quaternion components held in memory, not the three angles that go into the
// record.
std::string Euler::Text(const Value& q) {
  return "(" + Num(q.x) + ", " + Num(q.y) + ", " + Num(q.z) + ", " + Num(q.w) + ")";
}

void Rgb::Write(BinaryWriter& w, const Value& c) {
  w.WriteByte(c.r);
  w.WriteByte(c.g);
  w.WriteByte(c.b);
}

void Rgb::Read(BinaryReader& r, Value& c) {
  c.r = r.ReadByte();
  c.g = r.ReadByte();
  c.b = r.ReadByte();
  // Alpha is not in the stream. It is set here because the reader refills events in place, and the
  // old alpha would otherwise remain.
  c.a = 255;
}

std::string Rgb::Text(const Value& c) {
  return "RGBA(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
         std::to_string(c.a) + ")";
}

// Runs before the header is written, so that a missing value is reported before Write has stored
// any part of the piece, time and fields.
void ShaderValue::Check(const Value& v) {
  if (!v) throw engine::ArgumentException("a shader property event without a value cannot be written");
}

void ShaderValue::Read(BinaryReader& reader, Value& v) {
  auto kind = ShaderPropertyValue::ReadValueType(reader);
  // The value object is reused only when this event is its sole owner and the kind matches. If
  // another event shared it, reading in place would change that event's value as well.
  if (!v || v.use_count() != 1 || v->Type() != kind) v = ShaderPropertyValue::Create(kind);
  v->ReadValueFromStream(reader);
}

}  // namespace fields

// --- CharacterEvent ---

void CharacterEvent::WriteHeader(BinaryWriter& writer) const {
  writer.WriteInt32(piece_);
  writer.WriteInt32(absoluteTime_);
}

void CharacterEvent::ReadHeader(BinaryReader& reader) {
  piece_ = reader.ReadInt32();
  absoluteTime_ = reader.ReadInt32();
}

// --- EventOf ---

namespace {

template <typename F>
using CodecOf = typename std::remove_cvref_t<F>::Codec;

// Whether every field of `E` is a fixed group of bytes, so that its record
// goes to and from the stream in one go.
template <typename E>
constexpr bool kGroupedRecord =
    std::apply([](auto... f) { return (fields::Grouped<CodecOf<decltype(f)>> && ...); }, E::Fields());

}  // namespace

template <typename E>
void EventOf<E>::Write(BinaryWriter& writer) const {
  // The cast is valid because an event class derives from EventOf of itself.
  const E& e = static_cast<const E&>(*this);
  if constexpr (kGroupedRecord<E>) {
    // Field objects serve only as types here: each codec splits its member into parts, and the
    // joined parts go out in one call. RotationEvent gives Y and Z, so 4 + 4 + 4 + 4 = 16 bytes
    // follow the tag.
    std::apply(
        [&](auto... f) {
          std::apply([&](auto... parts) { e.WriteRecord(writer, parts...); },
                     std::tuple_cat(CodecOf<decltype(f)>::Parts(e.*decltype(f)::member)...));
        },
        E::Fields());
  } else {
    std::apply(
        [&](auto... f) {
          // The lambda is a template so that the call to Check is dropped at compile time for
          // codecs that have none. All checks finish before WriteHeader, and the comma folds keep
          // the fields in list order.
          auto check = [&]<typename F>(F) {
            if constexpr (fields::Checked<CodecOf<F>>) CodecOf<F>::Check(e.*F::member);
          };
          (check(f), ...);
          WriteHeader(writer);
          (fields::WriteField<CodecOf<decltype(f)>>(writer, e.*decltype(f)::member), ...);
        },
        E::Fields());
  }
}

template <typename E>
void EventOf<E>::WriteTagged(BinaryWriter& writer) const {
  if constexpr (kGroupedRecord<E>) {
    // One store of the whole record.
    const E& e = static_cast<const E&>(*this);
    std::apply(
        [&](auto... f) {
          // With the tag included there is a single check for room, so a flush can fall before the
          // record but not inside it.
          std::apply([&](auto... parts) { e.WriteTaggedRecord(writer, E::STypeTag, parts...); },
                     std::tuple_cat(CodecOf<decltype(f)>::Parts(e.*decltype(f)::member)...));
        },
        E::Fields());
  } else {
    // The qualified name runs the base body; a plain call would come back to this override without
    // end.
    ICharacterEvent::WriteTagged(writer);
  }
}

template <typename E>
void EventOf<E>::ReadInto(BinaryReader& reader, E& e) {
  if constexpr (kGroupedRecord<E>) {
    std::apply(
        [&](auto... f) {
          // Stages hold what is read until it can be turned into the member's own form. Tie hands
          // out references for ReadRecord to fill, so Finish must come after it. When the stream
          // ends too early, ReadRecord throws before any value is loaded.
          std::tuple<fields::ReadStage<CodecOf<decltype(f)>>...> stages;
          std::apply(
              [&](auto&... stage) {
                std::apply([&](auto&... parts) { e.ReadRecord(reader, parts...); },
                           std::tuple_cat(stage.Tie(e.*decltype(f)::member)...));
                (stage.Finish(e.*decltype(f)::member), ...);
              },
              stages);
        },
        E::Fields());
  } else {
    // Here values arrive one at a time, so an exception midway leaves the event partly refilled,
    // and its contents should not be used.
    e.ReadHeader(reader);
    std::apply([&](auto... f) { (fields::ReadField<CodecOf<decltype(f)>>(reader, e.*decltype(f)::member), ...); },
               E::Fields());
  }
}

template <typename E>
E EventOf<E>::Read(BinaryReader& reader) {
  E e;
  ReadInto(reader, e);
  return e;
}

template <typename E>
std::string EventOf<E>::ToString() const {
  if constexpr (E::kTextLead == nullptr) {
    return std::string("CharacterEvents.") + kEventTypeName<E>;
  } else {
    const E& e = static_cast<const E&>(*this);
    std::string text = std::string(E::kTextLead) + Num(Piece()) + " AbsoluteTime:" + Num(AbsoluteTime());
    // Labels bring their own spacing, as nothing is added between fields. An ActiveEvent for piece
    // 3 at 1500 with Active 1 reads "Piece:3 AbsoluteTime:1500 active:1".
    std::apply([&](auto... f) { ((text += f.label, text += CodecOf<decltype(f)>::Text(e.*decltype(f)::member)), ...); },
               E::Fields());
    return text;
  }
}

// The member templates are defined only in this source file, and the header declares the instances
// extern. An event class left out of the list would therefore fail to link.
#define SKIT_EVENT_TYPE_INSTANCE(Class) template class EventOf<Class>;
SKIT_CHARACTER_EVENT_TYPES(SKIT_EVENT_TYPE_INSTANCE)
#undef SKIT_EVENT_TYPE_INSTANCE

// --- ShaderPropertyEvent ---

void ShaderPropertyEvent::Apply(SceneObject& sceneObject, const CharacterEventContext*) const {
  auto* recordable = sceneObject.GetComponent<RecordableObject>();
  auto* renderer = sceneObject.GetComponent<engine::render::Renderer>();
  if (!recordable || !renderer || !PropertyValue) return;
  const auto& properties = recordable->RecordShaderProperties();
  // The index comes from the recording and may not fit this object's list. The negative test must
  // precede the cast, which would turn -1 into a huge number.
  if (PropertyIndex < 0 || static_cast<std::size_t>(PropertyIndex) >= properties.size()) return;
  engine::render::MaterialPropertyBlock block;
  // Starts from the renderer's current block so that properties set by earlier events are kept
  // when the block is set again.
  renderer->GetPropertyBlock(block);
  PropertyValue->Write(block, properties[static_cast<std::size_t>(PropertyIndex)].Id());
  renderer->SetPropertyBlock(block);
}

// --- ActiveEvent ---

void ActiveEvent::Apply(SceneObject& sceneObject, const CharacterEventContext*) const {
  // Any nonzero number counts as active, not just 1.
  sceneObject.SetActive(Active != 0);
}

// --- SortingLayerEvent ---

void SortingLayerEvent::Apply(SceneObject& sceneObject, const CharacterEventContext*) const {
  if (auto* character = sceneObject.GetComponent<Skitmaster::Character>()) character->SetSortingLayer(SortingLayer);
}

// --- Position2DEvent ---

void Position2DEvent::Apply(SceneObject& sceneObject, const CharacterEventContext*) const {
  auto* t = sceneObject.transform();
  t->SetLocalPosition({X, Y, t->localPosition().z});
}

bool Position2DEvent::Is2DPosition(const Vector3& position) { return Approximately(position.z, 0.0f); }

// --- Scale2DEvent ---

void Scale2DEvent::Apply(SceneObject& sceneObject, const CharacterEventContext*) const {
  // Depth is forced to 1, so a scale that fails IsScale2D would lose its z in this form.
  sceneObject.transform()->SetLocalScale({X, Y, 1.0f});
}

bool Scale2DEvent::IsScale2D(const Vector3& scale) { return Approximately(scale.z, 1.0f); }

// --- RotationEvent ---

void RotationEvent::Apply(SceneObject& sceneObject, const CharacterEventContext*) const {
  // Only a Y of exactly 1 turns the object; other numbers face it forward.
  sceneObject.transform()->SetLocalRotation(engine::quat::Euler(0.0f, Y == 1 ? 180.0f : 0.0f, Z));
}

RotationEvent RotationEvent::Make(std::int32_t piece, std::int32_t time, const Quaternion& rotation) {
  Vector3 angles = engine::quat::EulerAngles(rotation);
  // Keeps just the half turn and the roll: angles (0, 180, 30) give Y = 1 and Z = 30, whereas a y
  // of 90 becomes 0 and the x angle is dropped.
  return RotationEvent(piece, time, Approximately(angles.y, 180.0f) ? 1 : 0, angles.z);
}

bool RotationEvent::IsRotation2D(const Quaternion&) { return false; }

// --- SpriteEvent ---

void SpriteEvent::Apply(SceneObject& sceneObject, const CharacterEventContext* context) const {
  // The event holds only an id, so without the context's table there is nothing to look up and the
  // current sprite stays.
  if (!context) return;
  auto* renderer = sceneObject.GetComponent<engine::render::SpriteRenderer>();
  if (!renderer) return;
  renderer->SetSprite(context->GetResource<engine::render::Sprite>(SpriteId));
}

SpriteEvent SpriteEvent::Make(std::int32_t piece, std::int32_t time, std::int32_t spriteId) {
  SpriteEvent e;
  e.SetPiece(piece);
  e.SetAbsoluteTime(time);
  e.SpriteId = spriteId;
  return e;
}

// --- Rotation3DEvent ---

void Rotation3DEvent::Apply(SceneObject& sceneObject, const CharacterEventContext*) const {
  sceneObject.transform()->SetLocalRotation(Rotation);
}

// --- Scale3DEvent ---

void Scale3DEvent::Apply(SceneObject& sceneObject, const CharacterEventContext*) const {
  sceneObject.transform()->SetLocalScale(Scale);
}

// --- Position3DEvent ---

void Position3DEvent::Apply(SceneObject& sceneObject, const CharacterEventContext*) const {
  sceneObject.transform()->SetLocalPosition(Position);
}

// --- LightEvent ---

void LightEvent::Apply(SceneObject& sceneObject, const CharacterEventContext*) const {
  auto* light = sceneObject.GetComponent<engine::render::Light>();
  if (!light) return;
  light->SetIntensity(Intensity);
  // The member Color hides the type of that name here, so the conversion from byte channels needs
  // the qualifier.
  light->SetColor(engine::Color(Color));
}

// --- ParticleSystemEvent ---

void ParticleSystemEvent::Apply(SceneObject& sceneObject, const CharacterEventContext*) const {
  auto* particles = sceneObject.GetComponent<engine::render::ParticleSystem>();
  if (!particles) return;
  // Assigns the constant alone and leaves the other emission settings as they are.
  particles->emission().rateOverTime.constant = Rate;
}

// --- OverrideAmbientLightingEvent ---

void OverrideAmbientLightingEvent::Apply(SceneObject& sceneObject, const CharacterEventContext*) const {
  auto* lighting = sceneObject.GetComponent<OverrideAmbientLighting>();
  if (!lighting) return;
  lighting->SetSky(Sky);
  lighting->SetEquator(Equator);
  lighting->SetGround(Ground);
  lighting->SetIntensity(Intensity);
}

}  // namespace Skitmaster::CharacterEvents
