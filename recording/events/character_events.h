#pragma once
// Character events: one recorded change of one property of one object (its
// piece) of a recordable group, at a time in milliseconds from the start of
// the take. Events carry data only; Apply sets the property on a scene
// object during playback.
//
// Each event class states its type tag, the lead of its text and its fields
// in record order (`Fields()`); EventOf writes, reads and shows the record
// from them. SKIT_CHARACTER_EVENT_TYPES at the end lists every class once:
// the event files' tag dispatch and their reader's slots come from it, as do
// the messages of the protocol-buffer form. A new event type is a class
// here, with its Apply, and a line in that list.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>

#include "engine/core/math.h"
#include "framework/math/math_utils.h"
#include "recording/events/binary_stream.h"
#include "recording/events/event_fields.h"
#include "recording/events/shader_property_value.h"

namespace engine {
class SceneObject;
}

namespace Skitmaster {

class CharacterEventContext;

class ICharacterEvent {
 public:
  virtual ~ICharacterEvent() = default;
  // Index of the object in its group's object list.
  virtual std::int32_t Piece() const = 0;
  // Milliseconds from the start of the take; 0 for the opening snapshot.
  virtual std::int32_t AbsoluteTime() const = 0;
  // Sets the property on `sceneObject`. `context` is the setting's resource
  // table, or null. Does nothing when the object lacks what the event needs.
  virtual void Apply(engine::SceneObject& sceneObject, const CharacterEventContext* context) const = 0;
  virtual std::int32_t TypeTag() const = 0;
  // Piece, time and payload, in the event file layout (the tag is written
  // in front by the file writer).
  virtual void Write(BinaryWriter& writer) const = 0;
  // The whole record: the type tag, then what Write writes.
  virtual void WriteTagged(BinaryWriter& writer) const {
    writer.WriteInt32(TypeTag());
    Write(writer);
  }
  // One line for logs.
  virtual std::string ToString() const = 0;
  // False when a number of the event is NaN or infinite, which only a
  // damaged file holds: such an event is left out of playback.
  virtual bool IsFinite() const { return true; }
};

namespace CharacterEvents {

using Vorlo::Core::MathUtils::Approximately;

class CharacterEvent : public ICharacterEvent {
 public:
  std::int32_t Piece() const final { return piece_; }
  std::int32_t AbsoluteTime() const final { return absoluteTime_; }
  void SetPiece(std::int32_t piece) { piece_ = piece; }
  void SetAbsoluteTime(std::int32_t time) { absoluteTime_ = time; }

 protected:
  CharacterEvent() = default;
  CharacterEvent(std::int32_t piece, std::int32_t time) : piece_(piece), absoluteTime_(time) {}
  void WriteHeader(BinaryWriter& writer) const;
  void ReadHeader(BinaryReader& reader);
  // The piece, the time and `payload`, in one go: the whole record but its
  // tag.
  template <typename... T>
  void WriteRecord(BinaryWriter& writer, T... payload) const {
    writer.WriteFields(piece_, absoluteTime_, payload...);
  }
  // The same behind the type tag `tag`.
  template <typename... T>
  void WriteTaggedRecord(BinaryWriter& writer, std::int32_t tag, T... payload) const {
    writer.WriteFields(tag, piece_, absoluteTime_, payload...);
  }
  template <typename... T>
  void ReadRecord(BinaryReader& reader, T&... payload) {
    reader.ReadFields(piece_, absoluteTime_, payload...);
  }

 private:
  std::int32_t piece_ = 0;
  std::int32_t absoluteTime_ = 0;
};

// The record of an event class `E` from its list of fields: its tag, its
// bytes after the tag (piece, time, then the fields), its text (the class's
// lead, the piece, the time, then each field's label and value) and whether
// its numbers are finite. `E` gives STypeTag, kTextLead (null for a text
// that is the class's name alone) and Fields().
template <typename E>
class EventOf : public CharacterEvent {
 public:
  std::int32_t TypeTag() const final { return E::STypeTag; }
  void Write(BinaryWriter& writer) const final;
  void WriteTagged(BinaryWriter& writer) const final;
  std::string ToString() const final;
  // Here, not with the rest, so that a reader checking each record it reads
  // has it inlined.
  bool IsFinite() const final {
    const E& e = static_cast<const E&>(*this);
    return std::apply(
        [&](auto... f) {
          return (std::remove_cvref_t<decltype(f)>::Codec::Finite(e.*decltype(f)::member) && ...);
        },
        E::Fields());
  }
  static E Read(BinaryReader& reader);
  // Reads a record's piece, time and fields into `event`, which the file
  // reader refills in place.
  static void ReadInto(BinaryReader& reader, E& event);

 protected:
  using CharacterEvent::CharacterEvent;
};

// Sets one material property of the object's renderer.
class ShaderPropertyEvent final : public EventOf<ShaderPropertyEvent> {
 public:
  static constexpr std::int32_t STypeTag = 1;
  // Its text is its name alone.
  static constexpr const char* kTextLead = nullptr;
  ShaderPropertyEvent() = default;
  ShaderPropertyEvent(std::int32_t piece, std::int32_t time, int propertyIndex,
                      std::shared_ptr<ShaderPropertyValue> value)
      : EventOf(piece, time), PropertyIndex(propertyIndex), PropertyValue(std::move(value)) {}
  void Apply(engine::SceneObject& sceneObject, const CharacterEventContext* context) const override;
  // Writing throws ArgumentException, writing nothing, when the event has no
  // value.
  static constexpr auto Fields() {
    return std::tuple{Field<fields::Byte, &ShaderPropertyEvent::PropertyIndex>{" PropertyIndex:"},
                      Field<fields::ShaderValue, &ShaderPropertyEvent::PropertyValue>{" PropertyValue:"}};
  }

  // Index into the object's recorded shader properties; stored as one byte.
  int PropertyIndex = 0;
  std::shared_ptr<ShaderPropertyValue> PropertyValue;
};

// Sets the object's active flag.
class ActiveEvent final : public EventOf<ActiveEvent> {
 public:
  static constexpr std::int32_t STypeTag = 2;
  static constexpr const char* kTextLead = "Piece:";
  ActiveEvent() = default;
  ActiveEvent(std::int32_t piece, std::int32_t time, std::int32_t active) : EventOf(piece, time), Active(active) {}
  void Apply(engine::SceneObject& sceneObject, const CharacterEventContext* context) const override;
  static constexpr auto Fields() { return std::tuple{Field<fields::Int32, &ActiveEvent::Active>{" active:"}}; }

  std::int32_t Active = 0;  // 1 active, 0 inactive
};

// Sets the stacking level of the object's stage character.
class SortingLayerEvent final : public EventOf<SortingLayerEvent> {
 public:
  static constexpr std::int32_t STypeTag = 3;
  static constexpr const char* kTextLead = "Piece:";
  SortingLayerEvent() = default;
  SortingLayerEvent(std::int32_t piece, std::int32_t time, std::int32_t layer)
      : EventOf(piece, time), SortingLayer(layer) {}
  void Apply(engine::SceneObject& sceneObject, const CharacterEventContext* context) const override;
  static constexpr auto Fields() {
    return std::tuple{Field<fields::Int32, &SortingLayerEvent::SortingLayer>{" sorting layer:"}};
  }

  std::int32_t SortingLayer = 0;
};

// Local x and y; the local z stays.
class Position2DEvent final : public EventOf<Position2DEvent> {
 public:
  static constexpr std::int32_t STypeTag = 4;
  static constexpr const char* kTextLead = "Type: position2D Piece:";
  Position2DEvent() = default;
  Position2DEvent(std::int32_t piece, std::int32_t time, float x, float y) : EventOf(piece, time), X(x), Y(y) {}
  void Apply(engine::SceneObject& sceneObject, const CharacterEventContext* context) const override;
  static constexpr auto Fields() {
    return std::tuple{Field<fields::Float, &Position2DEvent::X>{" X:"}, Field<fields::Float, &Position2DEvent::Y>{" Y:"}};
  }
  // z is approximately 0.
  static bool Is2DPosition(const engine::Vector3& position);

  float X = 0.0f;
  float Y = 0.0f;
};

// Local scale (X, Y, 1).
class Scale2DEvent final : public EventOf<Scale2DEvent> {
 public:
  static constexpr std::int32_t STypeTag = 5;
  static constexpr const char* kTextLead = "Type: 2d scale Piece:";
  Scale2DEvent() = default;
  Scale2DEvent(std::int32_t piece, std::int32_t time, float x, float y) : EventOf(piece, time), X(x), Y(y) {}
  void Apply(engine::SceneObject& sceneObject, const CharacterEventContext* context) const override;
  static constexpr auto Fields() {
    return std::tuple{Field<fields::Float, &Scale2DEvent::X>{" X:"}, Field<fields::Float, &Scale2DEvent::Y>{" Y:"}};
  }
  // z is approximately 1.
  static bool IsScale2D(const engine::Vector3& scale);

  float X = 0.0f;
  float Y = 0.0f;
};

// A rotation facing forward or turned 180 degrees about y (Y = 1), rolled by
// Z degrees about z.
class RotationEvent final : public EventOf<RotationEvent> {
 public:
  static constexpr std::int32_t STypeTag = 6;
  static constexpr const char* kTextLead = "Type: rotation Piece:";
  RotationEvent() = default;
  RotationEvent(std::int32_t piece, std::int32_t time, std::int32_t y, float z) : EventOf(piece, time), Y(y), Z(z) {}
  void Apply(engine::SceneObject& sceneObject, const CharacterEventContext* context) const override;
  static constexpr auto Fields() {
    return std::tuple{Field<fields::Int32, &RotationEvent::Y>{" Y:"}, Field<fields::Float, &RotationEvent::Z>{" Z:"}};
  }
  static RotationEvent Make(std::int32_t piece, std::int32_t time, const engine::Quaternion& rotation);
  // Never true: recording always uses the full rotation.
  static bool IsRotation2D(const engine::Quaternion& rotation);

  std::int32_t Y = 0;
  float Z = 0.0f;
};

// Sets the sprite of the object's sprite renderer from the context's table.
class SpriteEvent final : public EventOf<SpriteEvent> {
 public:
  static constexpr std::int32_t STypeTag = 7;
  static constexpr const char* kTextLead = "Type: sprite Piece:";
  SpriteEvent() = default;
  void Apply(engine::SceneObject& sceneObject, const CharacterEventContext* context) const override;
  static constexpr auto Fields() { return std::tuple{Field<fields::Int32, &SpriteEvent::SpriteId>{" SpriteId:"}}; }
  static SpriteEvent Make(std::int32_t piece, std::int32_t time, std::int32_t spriteId);

  std::int32_t SpriteId = 0;
};

// Local rotation; stored as Euler angles.
class Rotation3DEvent final : public EventOf<Rotation3DEvent> {
 public:
  static constexpr std::int32_t STypeTag = 8;
  static constexpr const char* kTextLead = "Type: rotation Piece:";
  Rotation3DEvent() = default;
  Rotation3DEvent(std::int32_t piece, std::int32_t time, const engine::Quaternion& rotation)
      : EventOf(piece, time), Rotation(rotation) {}
  void Apply(engine::SceneObject& sceneObject, const CharacterEventContext* context) const override;
  static constexpr auto Fields() {
    return std::tuple{Field<fields::Euler, &Rotation3DEvent::Rotation>{" Rotation:"}};
  }

  engine::Quaternion Rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

class Scale3DEvent final : public EventOf<Scale3DEvent> {
 public:
  static constexpr std::int32_t STypeTag = 9;
  static constexpr const char* kTextLead = "Type: 3d scalePiece:";
  Scale3DEvent() = default;
  Scale3DEvent(std::int32_t piece, std::int32_t time, const engine::Vector3& scale)
      : EventOf(piece, time), Scale(scale) {}
  void Apply(engine::SceneObject& sceneObject, const CharacterEventContext* context) const override;
  static constexpr auto Fields() { return std::tuple{Field<fields::Xyz, &Scale3DEvent::Scale>{" "}}; }

  engine::Vector3 Scale{1.0f};
};

class Position3DEvent final : public EventOf<Position3DEvent> {
 public:
  static constexpr std::int32_t STypeTag = 11;
  static constexpr const char* kTextLead = "Type: position3D Piece:";
  Position3DEvent() = default;
  Position3DEvent(std::int32_t piece, std::int32_t time, const engine::Vector3& position)
      : EventOf(piece, time), Position(position) {}
  void Apply(engine::SceneObject& sceneObject, const CharacterEventContext* context) const override;
  static constexpr auto Fields() {
    return std::tuple{Field<fields::Vector3, &Position3DEvent::Position>{" Position:"}};
  }

  engine::Vector3 Position{0.0f};
};

// Intensity and colour of the object's light; the colour is stored without
// alpha, which reads back as 255.
class LightEvent final : public EventOf<LightEvent> {
 public:
  static constexpr std::int32_t STypeTag = 12;
  static constexpr const char* kTextLead = "Piece:";
  LightEvent() = default;
  void Apply(engine::SceneObject& sceneObject, const CharacterEventContext* context) const override;
  static constexpr auto Fields() {
    return std::tuple{Field<fields::Float, &LightEvent::Intensity>{" Intensity:"},
                      Field<fields::Rgb, &LightEvent::Color>{"Color:"}};
  }

  float Intensity = 0.0f;
  engine::Color32 Color{0, 0, 0, 255};
};

// The constant of the object's particle emission rate.
class ParticleSystemEvent final : public EventOf<ParticleSystemEvent> {
 public:
  static constexpr std::int32_t STypeTag = 13;
  static constexpr const char* kTextLead = "Piece:";
  ParticleSystemEvent() = default;
  void Apply(engine::SceneObject& sceneObject, const CharacterEventContext* context) const override;
  static constexpr auto Fields() { return std::tuple{Field<fields::Float, &ParticleSystemEvent::Rate>{" Rate:"}}; }

  float Rate = 0.0f;
};

// The setting's ambient light; colours are stored without alpha.
class OverrideAmbientLightingEvent final : public EventOf<OverrideAmbientLightingEvent> {
 public:
  static constexpr std::int32_t STypeTag = 14;
  static constexpr const char* kTextLead = "Piece:";
  OverrideAmbientLightingEvent() = default;
  void Apply(engine::SceneObject& sceneObject, const CharacterEventContext* context) const override;
  static constexpr auto Fields() {
    using E = OverrideAmbientLightingEvent;
    return std::tuple{Field<fields::Rgb, &E::Sky>{" Sky:"}, Field<fields::Rgb, &E::Equator>{" Equator:"},
                      Field<fields::Rgb, &E::Ground>{" Ground:"}, Field<fields::Float, &E::Intensity>{" Intensity:"}};
  }

  engine::Color32 Sky{0, 0, 0, 255};
  engine::Color32 Equator{0, 0, 0, 255};
  engine::Color32 Ground{0, 0, 0, 255};
  float Intensity = 1.0f;
};

// Every event type, once, in the order of their tags (10 is not used).
#define SKIT_CHARACTER_EVENT_TYPES(X) \
  X(ShaderPropertyEvent)              \
  X(ActiveEvent)                      \
  X(SortingLayerEvent)                \
  X(Position2DEvent)                  \
  X(Scale2DEvent)                     \
  X(RotationEvent)                    \
  X(SpriteEvent)                      \
  X(Rotation3DEvent)                  \
  X(Scale3DEvent)                     \
  X(Position3DEvent)                  \
  X(LightEvent)                       \
  X(ParticleSystemEvent)              \
  X(OverrideAmbientLightingEvent)

#define SKIT_EVENT_TYPE_INSTANCE(Class) extern template class EventOf<Class>;
SKIT_CHARACTER_EVENT_TYPES(SKIT_EVENT_TYPE_INSTANCE)
#undef SKIT_EVENT_TYPE_INSTANCE

// The class name of an event type, as its text shows it.
template <typename E>
inline constexpr const char* kEventTypeName = nullptr;
#define SKIT_EVENT_TYPE_NAME(Class) \
  template <>                       \
  inline constexpr const char* kEventTypeName<Class> = #Class;
SKIT_CHARACTER_EVENT_TYPES(SKIT_EVENT_TYPE_NAME)
#undef SKIT_EVENT_TYPE_NAME

// One of each event type, in the list's order.
#define SKIT_EVENT_TYPE_TUPLE(Class) std::tuple<Class>(),
using EventTypes = decltype(std::tuple_cat(SKIT_CHARACTER_EVENT_TYPES(SKIT_EVENT_TYPE_TUPLE) std::tuple<>()));
#undef SKIT_EVENT_TYPE_TUPLE

// The bytes of a record of `E` in an event file: tag, piece, time and fields.
template <typename E>
inline constexpr std::size_t kRecordSize =
    12 + std::apply([](auto... f) { return (std::remove_cvref_t<decltype(f)>::Codec::kSize + ...); }, E::Fields());

// The largest record.
#define SKIT_EVENT_TYPE_RECORD_SIZE(Class) kRecordSize<Class>,
inline constexpr std::size_t kMaxRecordSize =
    std::max({SKIT_CHARACTER_EVENT_TYPES(SKIT_EVENT_TYPE_RECORD_SIZE) std::size_t{0}});
#undef SKIT_EVENT_TYPE_RECORD_SIZE

// Calls `known(std::type_identity<E>{})` for the event type E of `tag`, or
// `unknown()` when no type has that tag; both give the same type.
template <typename Known, typename Unknown>
decltype(auto) VisitEventType(std::int32_t tag, Known&& known, Unknown&& unknown) {
  switch (tag) {
#define SKIT_EVENT_TYPE_CASE(Class) \
  case Class::STypeTag:             \
    return known(std::type_identity<Class>{});
    SKIT_CHARACTER_EVENT_TYPES(SKIT_EVENT_TYPE_CASE)
#undef SKIT_EVENT_TYPE_CASE
    default:
      return unknown();
  }
}

// Calls `f(std::type_identity<E>{})` for every event type E, in the list's
// order.
template <typename F>
void ForEachEventType(F&& f) {
#define SKIT_EVENT_TYPE_CALL(Class) f(std::type_identity<Class>{});
  SKIT_CHARACTER_EVENT_TYPES(SKIT_EVENT_TYPE_CALL)
#undef SKIT_EVENT_TYPE_CALL
}

}  // namespace CharacterEvents
}  // namespace Skitmaster
