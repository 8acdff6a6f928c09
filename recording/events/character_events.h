#pragma once
// Character events: one recorded change of one property of one object (its
// piece) of a recordable group, at a time in milliseconds from the start of
// the take. Events carry data only; Apply sets the property on a scene
// object during playback.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "framework/math/math_utils.h"
#include "recording/events/binary_stream.h"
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
  // One line for logs.
  virtual std::string ToString() const = 0;
  // False when a number of the event is NaN or infinite, which only a
  // damaged file holds: such an event is left out of playback.
  virtual bool IsFinite() const { return true; }
};

namespace CharacterEvents {

using Vorlo::Core::MathUtils::Approximately;

// The largest record: tag, piece, time and the largest payload.
inline constexpr std::size_t kMaxRecordSize = 12 + 13;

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
  template <typename... T>
  void ReadRecord(BinaryReader& reader, T&... payload) {
    reader.ReadFields(piece_, absoluteTime_, payload...);
  }
  std::string HeaderText(const char* lead) const;

 private:
  std::int32_t piece_ = 0;
  std::int32_t absoluteTime_ = 0;
};

// Sets one material property of the object's renderer.
class ShaderPropertyEvent final : public CharacterEvent {
 public:
  static constexpr std::int32_t STypeTag = 1;
  ShaderPropertyEvent() = default;
  ShaderPropertyEvent(std::int32_t piece, std::int32_t time, int propertyIndex,
                      std::shared_ptr<ShaderPropertyValue> value)
      : CharacterEvent(piece, time), PropertyIndex(propertyIndex), PropertyValue(std::move(value)) {}
  void Apply(engine::SceneObject& sceneObject, const CharacterEventContext* context) const override;
  std::int32_t TypeTag() const override { return STypeTag; }
  // Throws ArgumentException, writing nothing, when the event has no value.
  void Write(BinaryWriter& writer) const override;
  std::string ToString() const override;
  static ShaderPropertyEvent Read(BinaryReader& reader);
  // Reads into `event`, reusing its value object when nobody else holds it
  // and it is of the kind read.
  static void ReadInto(BinaryReader& reader, ShaderPropertyEvent& event);

  // Index into the object's recorded shader properties; stored as one byte.
  int PropertyIndex = 0;
  std::shared_ptr<ShaderPropertyValue> PropertyValue;
};

// Sets the object's active flag.
class ActiveEvent final : public CharacterEvent {
 public:
  static constexpr std::int32_t STypeTag = 2;
  ActiveEvent() = default;
  ActiveEvent(std::int32_t piece, std::int32_t time, std::int32_t active) : CharacterEvent(piece, time), Active(active) {}
  void Apply(engine::SceneObject& sceneObject, const CharacterEventContext* context) const override;
  std::int32_t TypeTag() const override { return STypeTag; }
  void Write(BinaryWriter& writer) const override;
  std::string ToString() const override;
  static ActiveEvent Read(BinaryReader& reader);
  // Reads a record's piece, time and payload into `event` (each class has
  // its own, which the file reader uses to refill its events in place).
  static void ReadInto(BinaryReader& reader, ActiveEvent& event);

  std::int32_t Active = 0;  // 1 active, 0 inactive
};

// Sets the stacking level of the object's stage character.
class SortingLayerEvent final : public CharacterEvent {
 public:
  static constexpr std::int32_t STypeTag = 3;
  SortingLayerEvent() = default;
  SortingLayerEvent(std::int32_t piece, std::int32_t time, std::int32_t layer)
      : CharacterEvent(piece, time), SortingLayer(layer) {}
  void Apply(engine::SceneObject& sceneObject, const CharacterEventContext* context) const override;
  std::int32_t TypeTag() const override { return STypeTag; }
  void Write(BinaryWriter& writer) const override;
  std::string ToString() const override;
  static SortingLayerEvent Read(BinaryReader& reader);
  static void ReadInto(BinaryReader& reader, SortingLayerEvent& event);

  std::int32_t SortingLayer = 0;
};

// Local x and y; the local z stays.
class Position2DEvent final : public CharacterEvent {
 public:
  static constexpr std::int32_t STypeTag = 4;
  Position2DEvent() = default;
  Position2DEvent(std::int32_t piece, std::int32_t time, float x, float y) : CharacterEvent(piece, time), X(x), Y(y) {}
  void Apply(engine::SceneObject& sceneObject, const CharacterEventContext* context) const override;
  std::int32_t TypeTag() const override { return STypeTag; }
  void Write(BinaryWriter& writer) const override;
  std::string ToString() const override;
  bool IsFinite() const override { return std::isfinite(X) && std::isfinite(Y); }
  static Position2DEvent Read(BinaryReader& reader);
  static void ReadInto(BinaryReader& reader, Position2DEvent& event);
  // z is approximately 0.
  static bool Is2DPosition(const engine::Vector3& position);

  float X = 0.0f;
  float Y = 0.0f;
};

// Local scale (X, Y, 1).
class Scale2DEvent final : public CharacterEvent {
 public:
  static constexpr std::int32_t STypeTag = 5;
  Scale2DEvent() = default;
  Scale2DEvent(std::int32_t piece, std::int32_t time, float x, float y) : CharacterEvent(piece, time), X(x), Y(y) {}
  void Apply(engine::SceneObject& sceneObject, const CharacterEventContext* context) const override;
  std::int32_t TypeTag() const override { return STypeTag; }
  void Write(BinaryWriter& writer) const override;
  std::string ToString() const override;
  bool IsFinite() const override { return std::isfinite(X) && std::isfinite(Y); }
  static Scale2DEvent Read(BinaryReader& reader);
  static void ReadInto(BinaryReader& reader, Scale2DEvent& event);
  // z is approximately 1.
  static bool IsScale2D(const engine::Vector3& scale);

  float X = 0.0f;
  float Y = 0.0f;
};

// A rotation facing forward or turned 180 degrees about y (Y = 1), rolled by
// Z degrees about z.
class RotationEvent final : public CharacterEvent {
 public:
  static constexpr std::int32_t STypeTag = 6;
  RotationEvent() = default;
  RotationEvent(std::int32_t piece, std::int32_t time, std::int32_t y, float z) : CharacterEvent(piece, time), Y(y), Z(z) {}
  void Apply(engine::SceneObject& sceneObject, const CharacterEventContext* context) const override;
  std::int32_t TypeTag() const override { return STypeTag; }
  void Write(BinaryWriter& writer) const override;
  std::string ToString() const override;
  bool IsFinite() const override { return std::isfinite(Z); }
  static RotationEvent Read(BinaryReader& reader);
  static void ReadInto(BinaryReader& reader, RotationEvent& event);
  static RotationEvent Make(std::int32_t piece, std::int32_t time, const engine::Quaternion& rotation);
  // Never true: recording always uses the full rotation.
  static bool IsRotation2D(const engine::Quaternion& rotation);

  std::int32_t Y = 0;
  float Z = 0.0f;
};

// Sets the sprite of the object's sprite renderer from the context's table.
class SpriteEvent final : public CharacterEvent {
 public:
  static constexpr std::int32_t STypeTag = 7;
  SpriteEvent() = default;
  void Apply(engine::SceneObject& sceneObject, const CharacterEventContext* context) const override;
  std::int32_t TypeTag() const override { return STypeTag; }
  void Write(BinaryWriter& writer) const override;
  std::string ToString() const override;
  static SpriteEvent Read(BinaryReader& reader);
  static void ReadInto(BinaryReader& reader, SpriteEvent& event);
  static SpriteEvent Make(std::int32_t piece, std::int32_t time, std::int32_t spriteId);

  std::int32_t SpriteId = 0;
};

// Local rotation; stored as Euler angles.
class Rotation3DEvent final : public CharacterEvent {
 public:
  static constexpr std::int32_t STypeTag = 8;
  Rotation3DEvent() = default;
  Rotation3DEvent(std::int32_t piece, std::int32_t time, const engine::Quaternion& rotation)
      : CharacterEvent(piece, time), Rotation(rotation) {}
  void Apply(engine::SceneObject& sceneObject, const CharacterEventContext* context) const override;
  std::int32_t TypeTag() const override { return STypeTag; }
  void Write(BinaryWriter& writer) const override;
  std::string ToString() const override;
  bool IsFinite() const override { return std::isfinite(Rotation.x) && std::isfinite(Rotation.y) && std::isfinite(Rotation.z) && std::isfinite(Rotation.w); }
  static Rotation3DEvent Read(BinaryReader& reader);
  static void ReadInto(BinaryReader& reader, Rotation3DEvent& event);

  engine::Quaternion Rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

class Scale3DEvent final : public CharacterEvent {
 public:
  static constexpr std::int32_t STypeTag = 9;
  Scale3DEvent() = default;
  Scale3DEvent(std::int32_t piece, std::int32_t time, const engine::Vector3& scale)
      : CharacterEvent(piece, time), Scale(scale) {}
  void Apply(engine::SceneObject& sceneObject, const CharacterEventContext* context) const override;
  std::int32_t TypeTag() const override { return STypeTag; }
  void Write(BinaryWriter& writer) const override;
  std::string ToString() const override;
  bool IsFinite() const override { return std::isfinite(Scale.x) && std::isfinite(Scale.y) && std::isfinite(Scale.z); }
  static Scale3DEvent Read(BinaryReader& reader);
  static void ReadInto(BinaryReader& reader, Scale3DEvent& event);

  engine::Vector3 Scale{1.0f};
};

class Position3DEvent final : public CharacterEvent {
 public:
  static constexpr std::int32_t STypeTag = 11;
  Position3DEvent() = default;
  Position3DEvent(std::int32_t piece, std::int32_t time, const engine::Vector3& position)
      : CharacterEvent(piece, time), Position(position) {}
  void Apply(engine::SceneObject& sceneObject, const CharacterEventContext* context) const override;
  std::int32_t TypeTag() const override { return STypeTag; }
  void Write(BinaryWriter& writer) const override;
  std::string ToString() const override;
  bool IsFinite() const override { return std::isfinite(Position.x) && std::isfinite(Position.y) && std::isfinite(Position.z); }
  static Position3DEvent Read(BinaryReader& reader);
  static void ReadInto(BinaryReader& reader, Position3DEvent& event);

  engine::Vector3 Position{0.0f};
};

// Intensity and colour of the object's light; the colour is stored without
// alpha, which reads back as 255.
class LightEvent final : public CharacterEvent {
 public:
  static constexpr std::int32_t STypeTag = 12;
  LightEvent() = default;
  void Apply(engine::SceneObject& sceneObject, const CharacterEventContext* context) const override;
  std::int32_t TypeTag() const override { return STypeTag; }
  void Write(BinaryWriter& writer) const override;
  std::string ToString() const override;
  bool IsFinite() const override { return std::isfinite(Intensity); }
  static LightEvent Read(BinaryReader& reader);
  static void ReadInto(BinaryReader& reader, LightEvent& event);

  float Intensity = 0.0f;
  engine::Color32 Color{0, 0, 0, 255};
};

// The constant of the object's particle emission rate.
class ParticleSystemEvent final : public CharacterEvent {
 public:
  static constexpr std::int32_t STypeTag = 13;
  ParticleSystemEvent() = default;
  void Apply(engine::SceneObject& sceneObject, const CharacterEventContext* context) const override;
  std::int32_t TypeTag() const override { return STypeTag; }
  void Write(BinaryWriter& writer) const override;
  std::string ToString() const override;
  bool IsFinite() const override { return std::isfinite(Rate); }
  static ParticleSystemEvent Read(BinaryReader& reader);
  static void ReadInto(BinaryReader& reader, ParticleSystemEvent& event);

  float Rate = 0.0f;
};

// The setting's ambient light; colours are stored without alpha.
class OverrideAmbientLightingEvent final : public CharacterEvent {
 public:
  static constexpr std::int32_t STypeTag = 14;
  OverrideAmbientLightingEvent() = default;
  void Apply(engine::SceneObject& sceneObject, const CharacterEventContext* context) const override;
  std::int32_t TypeTag() const override { return STypeTag; }
  void Write(BinaryWriter& writer) const override;
  std::string ToString() const override;
  bool IsFinite() const override { return std::isfinite(Intensity); }
  static OverrideAmbientLightingEvent Read(BinaryReader& reader);
  static void ReadInto(BinaryReader& reader, OverrideAmbientLightingEvent& event);

  engine::Color32 Sky{0, 0, 0, 255};
  engine::Color32 Equator{0, 0, 0, 255};
  engine::Color32 Ground{0, 0, 0, 255};
  float Intensity = 1.0f;
};

}  // namespace CharacterEvents
}  // namespace Skitmaster
