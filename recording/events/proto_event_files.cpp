/*
 * Turns character events into length-prefixed protobuf records and back, one record per event,
 * with no file header before the first. Writing goes from EncodeAny, which picks the type by tag,
 * through Encode and a ToMessage overload into a Record on the stack, which then goes to the file
 * in one call. Reading runs the other way: Step takes the field key and length, reads the payload,
 * and Decode parses it and refills the event of that type in the reader's slots through
 * FromMessage. Both directions rest on an event's type tag being its field number in
 * pb::EventStream. Damaged or unknown input ends in an exception and is not skipped.
 */
#include "recording/events/proto_event_files.h"

#include <google/protobuf/message_lite.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "recording/events/event_angles.h"
#include "recording/events/event_stream.pb.h"

namespace Skitmaster {

using namespace CharacterEvents;
namespace pb = EventProto;

namespace {

// Every event is a few dozen bytes; a longer record is damage, not an event.
constexpr std::uint32_t kMaxMessageSize = 256;
// The low three bits of a field key hold the wire type and the rest the field number, so field 5
// has the key (5 << 3) | 2 = 42. Encode builds keys this way and Step takes them apart.
constexpr int kWireTypeLengthDelimited = 2;

// Encode writes STypeTag as the field number and Step switches on the field number as if it were
// STypeTag. If the two drifted apart, records would be decoded as the wrong message, so a mismatch
// stops the build here.
static_assert(pb::EventStream::kShaderPropertyFieldNumber == ShaderPropertyEvent::STypeTag);
static_assert(pb::EventStream::kActiveFieldNumber == ActiveEvent::STypeTag);
static_assert(pb::EventStream::kSortingLayerFieldNumber == SortingLayerEvent::STypeTag);
static_assert(pb::EventStream::kPosition2DFieldNumber == Position2DEvent::STypeTag);
static_assert(pb::EventStream::kScale2DFieldNumber == Scale2DEvent::STypeTag);
static_assert(pb::EventStream::kRotationFieldNumber == RotationEvent::STypeTag);
static_assert(pb::EventStream::kSpriteFieldNumber == SpriteEvent::STypeTag);
static_assert(pb::EventStream::kRotation3DFieldNumber == Rotation3DEvent::STypeTag);
static_assert(pb::EventStream::kScale3DFieldNumber == Scale3DEvent::STypeTag);
static_assert(pb::EventStream::kPosition3DFieldNumber == Position3DEvent::STypeTag);
static_assert(pb::EventStream::kLightFieldNumber == LightEvent::STypeTag);
static_assert(pb::EventStream::kParticleSystemFieldNumber == ParticleSystemEvent::STypeTag);
static_assert(pb::EventStream::kOverrideAmbientLightingFieldNumber == OverrideAmbientLightingEvent::STypeTag);

// --- Values ---

std::uint32_t Rgb(const engine::Color32& c) {
  // Red ends up in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: (255, 128, 0) gives
  // 0xFF8000. Alpha is dropped.
  return (static_cast<std::uint32_t>(c.r) << 16) | (static_cast<std::uint32_t>(c.g) << 8) | c.b;
}

// The inverse of Rgb, with alpha set to 255 because the packed value has none. A value with any of
// its top eight bits set cannot have come from Rgb and is refused; `field` completes the message,
// as in "the colour of the sky is out of range".
engine::Color32 FromRgb(std::uint32_t v, const char* field) {
  if (v > 0xFFFFFFu) throw EventFileFormatException(std::string("the colour ") + field + " is out of range");
  return engine::Color32(static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                         static_cast<std::uint8_t>(v), 255);
}

// Rgb fills 24 bits at most, so the shift loses nothing and frees the low byte for alpha: 0xFF8000
// with alpha 64 gives 0xFF800040.
std::uint32_t Rgba(const engine::Color32& c) { return (Rgb(c) << 8) | c.a; }

// No range check as in FromRgb: all 32 bits are in use, so every value is a colour.
engine::Color32 FromRgba(std::uint32_t v) {
  return engine::Color32(static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                         static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v));
}

void SetVector(pb::Vector3* out, const engine::Vector3& v) {
  out->set_x(v.x);
  out->set_y(v.y);
  out->set_z(v.z);
}

// Callers may pass a submessage that the record lacks: protobuf's getter then returns the default
// instance, not null.
engine::Vector3 GetVector(const pb::Vector3& v) { return engine::Vector3(v.x(), v.y(), v.z()); }

template <typename M>
void SetHeader(M& m, const ICharacterEvent& e) {
  m.set_piece(e.Piece());
  m.set_absolute_time(e.AbsoluteTime());
}

// Works for any message with these two fields. Each FromMessage calls it, since the slot still
// holds the piece and time of the last event of its type.
template <typename M>
void GetHeader(const M& m, CharacterEvent& e) {
  e.SetPiece(m.piece());
  e.SetAbsoluteTime(m.absolute_time());
}

// --- Events to messages ---

pb::ShaderPropertyEvent ToMessage(const ShaderPropertyEvent& e) {
  // Thrown while the message is being built, before Write has passed any byte of the record to the
  // file.
  if (!e.PropertyValue) throw engine::ArgumentException("a shader property event without a value cannot be written");
  pb::ShaderPropertyEvent m;
  SetHeader(m, e);
  // Keeps the low byte alone, so an index of 300 would be stored as 44. FromMessage accepts 0 to
  // 255.
  m.set_property_index(static_cast<std::uint32_t>(e.PropertyIndex & 0xFF));
  // The setters belong to one oneof, which remembers the member that was set. A value of 0 is
  // therefore still written, and value_case() gives its kind back on reading.
  switch (e.PropertyValue->Type()) {
    case ShaderPropertyValue::ValueType::Color:
      m.set_color(Rgba(static_cast<const ColorShaderPropertyValue&>(*e.PropertyValue).Value));
      break;
    case ShaderPropertyValue::ValueType::Float:
      m.set_float_value(static_cast<const FloatShaderPropertyValue&>(*e.PropertyValue).Value);
      break;
    case ShaderPropertyValue::ValueType::Int:
      m.set_int_value(static_cast<const IntShaderPropertyValue&>(*e.PropertyValue).Value);
      break;
    case ShaderPropertyValue::ValueType::Count:
      throw engine::ArgumentException("a shader property value of no known kind cannot be written");
  }
  return m;
}

// Encode chooses among these overloads by the event's static type. A new event type needs a
// ToMessage, a FromMessage, a case in both EncodeAny and Step, and a field in pb::EventStream
// numbered with its tag.
pb::ActiveEvent ToMessage(const ActiveEvent& e) {
  pb::ActiveEvent m;
  SetHeader(m, e);
  m.set_active(e.Active);
  return m;
}

pb::SortingLayerEvent ToMessage(const SortingLayerEvent& e) {
  pb::SortingLayerEvent m;
  SetHeader(m, e);
  m.set_sorting_layer(e.SortingLayer);
  return m;
}

pb::Position2DEvent ToMessage(const Position2DEvent& e) {
  pb::Position2DEvent m;
  SetHeader(m, e);
  m.set_x(e.X);
  m.set_y(e.Y);
  return m;
}

pb::Scale2DEvent ToMessage(const Scale2DEvent& e) {
  pb::Scale2DEvent m;
  SetHeader(m, e);
  m.set_x(e.X);
  m.set_y(e.Y);
  return m;
}

pb::RotationEvent ToMessage(const RotationEvent& e) {
  pb::RotationEvent m;
  SetHeader(m, e);
  m.set_y(e.Y);
  m.set_z(e.Z);
  return m;
}

pb::SpriteEvent ToMessage(const SpriteEvent& e) {
  pb::SpriteEvent m;
  SetHeader(m, e);
  m.set_sprite_id(e.SpriteId);
  return m;
}

// The record holds Euler angles in place of the quaternion. FromMessage builds a rotation from
// them again, so the quaternion's components need not come back bit for bit.
pb::Rotation3DEvent ToMessage(const Rotation3DEvent& e) {
  pb::Rotation3DEvent m;
  SetHeader(m, e);
  // As in a "cevt" file: adding +0 stores an angle of -0 as 0.
  SetVector(m.mutable_euler_angles(), EventAngles::FromRotation(e.Rotation));
  return m;
}

pb::Scale3DEvent ToMessage(const Scale3DEvent& e) {
  pb::Scale3DEvent m;
  SetHeader(m, e);
  SetVector(m.mutable_scale(), e.Scale);
  return m;
}

pb::Position3DEvent ToMessage(const Position3DEvent& e) {
  pb::Position3DEvent m;
  SetHeader(m, e);
  SetVector(m.mutable_position(), e.Position);
  return m;
}

// The colour's alpha is not stored: (10, 20, 30, 40) is read back as (10, 20, 30, 255).
pb::LightEvent ToMessage(const LightEvent& e) {
  pb::LightEvent m;
  SetHeader(m, e);
  m.set_intensity(e.Intensity);
  m.set_color(Rgb(e.Color));
  return m;
}

pb::ParticleSystemEvent ToMessage(const ParticleSystemEvent& e) {
  pb::ParticleSystemEvent m;
  SetHeader(m, e);
  m.set_rate(e.Rate);
  return m;
}

pb::OverrideAmbientLightingEvent ToMessage(const OverrideAmbientLightingEvent& e) {
  pb::OverrideAmbientLightingEvent m;
  SetHeader(m, e);
  m.set_sky(Rgb(e.Sky));
  m.set_equator(Rgb(e.Equator));
  m.set_ground(Rgb(e.Ground));
  m.set_intensity(e.Intensity);
  return m;
}

// --- Messages to events ---

void FromMessage(const pb::ShaderPropertyEvent& m, ShaderPropertyEvent& e) {
  // Checked before the slot is touched. The field is wider than the byte that ToMessage puts in
  // it, so a larger number means a damaged record.
  if (m.property_index() > 0xFF) throw EventFileFormatException("the shader property index is out of range");
  GetHeader(m, e);
  e.PropertyIndex = static_cast<int>(m.property_index());
  ShaderPropertyValue::ValueType kind;
  // The default case catches a record in which no member of the oneof is set.
  switch (m.value_case()) {
    case pb::ShaderPropertyEvent::kColor: kind = ShaderPropertyValue::ValueType::Color; break;
    case pb::ShaderPropertyEvent::kFloatValue: kind = ShaderPropertyValue::ValueType::Float; break;
    case pb::ShaderPropertyEvent::kIntValue: kind = ShaderPropertyValue::ValueType::Int; break;
    default: throw EventFileFormatException("a shader property event without a value");
  }
  // The value object is reused when nobody else holds it and it is of the kind read.
  if (!e.PropertyValue || e.PropertyValue.use_count() != 1 || e.PropertyValue->Type() != kind) {
    // A new object leaves a value that someone else still holds unchanged when the slot is
    // refilled. It also makes the object's type match `kind`, which the static casts below depend
    // on.
    e.PropertyValue = ShaderPropertyValue::Create(kind);
  }
  switch (kind) {
    case ShaderPropertyValue::ValueType::Color:
      static_cast<ColorShaderPropertyValue&>(*e.PropertyValue).Value = FromRgba(m.color());
      break;
    case ShaderPropertyValue::ValueType::Float:
      static_cast<FloatShaderPropertyValue&>(*e.PropertyValue).Value = m.float_value();
      break;
    // Stands for Int, as the switch above lets no other kind through.
    default:
      static_cast<IntShaderPropertyValue&>(*e.PropertyValue).Value = m.int_value();
      break;
  }
}

// Like the other overloads, this must assign each field of the event: the slot is reused, and a
// field passed over would keep its value from an earlier record.
void FromMessage(const pb::ActiveEvent& m, ActiveEvent& e) {
  GetHeader(m, e);
  e.Active = m.active();
}

void FromMessage(const pb::SortingLayerEvent& m, SortingLayerEvent& e) {
  GetHeader(m, e);
  e.SortingLayer = m.sorting_layer();
}

void FromMessage(const pb::Position2DEvent& m, Position2DEvent& e) {
  GetHeader(m, e);
  e.X = m.x();
  e.Y = m.y();
}

void FromMessage(const pb::Scale2DEvent& m, Scale2DEvent& e) {
  GetHeader(m, e);
  e.X = m.x();
  e.Y = m.y();
}

void FromMessage(const pb::RotationEvent& m, RotationEvent& e) {
  GetHeader(m, e);
  e.Y = m.y();
  e.Z = m.z();
}

void FromMessage(const pb::SpriteEvent& m, SpriteEvent& e) {
  GetHeader(m, e);
  e.SpriteId = m.sprite_id();
}

void FromMessage(const pb::Rotation3DEvent& m, Rotation3DEvent& e) {
  GetHeader(m, e);
  e.Rotation = EventAngles::ToRotation(GetVector(m.euler_angles()));
}

void FromMessage(const pb::Scale3DEvent& m, Scale3DEvent& e) {
  GetHeader(m, e);
  e.Scale = GetVector(m.scale());
}

void FromMessage(const pb::Position3DEvent& m, Position3DEvent& e) {
  GetHeader(m, e);
  e.Position = GetVector(m.position());
}

void FromMessage(const pb::LightEvent& m, LightEvent& e) {
  GetHeader(m, e);
  e.Intensity = m.intensity();
  e.Color = FromRgb(m.color(), "of the light");
}

void FromMessage(const pb::ParticleSystemEvent& m, ParticleSystemEvent& e) {
  GetHeader(m, e);
  e.Rate = m.rate();
}

// A colour out of range throws with the slot partly refilled. Decode then returns no pointer, so
// Step does not hand out the half-filled event.
void FromMessage(const pb::OverrideAmbientLightingEvent& m, OverrideAmbientLightingEvent& e) {
  GetHeader(m, e);
  e.Sky = FromRgb(m.sky(), "of the sky");
  e.Equator = FromRgb(m.equator(), "of the equator");
  e.Ground = FromRgb(m.ground(), "of the ground");
  e.Intensity = m.intensity();
}

// --- Records ---

// A record: field key, length and message, at most this long.
struct Record {
  // The extra 10 bytes are for the key and the length, two varints of at most 5 bytes each (32
  // bits in groups of 7).
  std::array<std::uint8_t, kMaxMessageSize + 10> bytes;
  // Bytes used so far, and so also the place of the next write.
  std::size_t size = 0;
  // Writes seven bits at a time, lowest first, with the top bit set on each byte but the last. For
  // 300 the cast keeps 0xAC of 0x1AC, the shift leaves 2, and the bytes are 0xAC 0x02. There is no
  // bounds check: the array has room for the two calls made by Encode.
  void PutVarint(std::uint32_t v) {
    while (v >= 0x80) {
      bytes[size++] = static_cast<std::uint8_t>(v | 0x80);
      v >>= 7;
    }
    bytes[size++] = static_cast<std::uint8_t>(v);
  }
};

// A varint of at most 32 bits; throws EventFileFormatException for a longer
// one and EndOfStreamException when the stream ends inside it.
std::uint32_t ReadVarint32(BinaryReader& reader, const char* what) {
  std::uint32_t v = 0;
  // Five bytes at most, at shifts 0, 7, 14, 21 and 28. The bytes 0xAC 0x02 give 44 + (2 << 7) =
  // 300.
  for (int shift = 0; shift < 35; shift += 7) {
    const std::uint8_t b = reader.ReadByte();
    // The fifth byte has room for four bits (28 + 4 = 32). The mask covers the continuation bit
    // too, so a sixth byte is refused here along with a value over 32 bits.
    if (shift == 28 && (b & 0xF0) != 0) break;
    v |= static_cast<std::uint32_t>(b & 0x7F) << shift;
    if ((b & 0x80) == 0) return v;
  }
  throw EventFileFormatException(std::string("the ") + what + " of a record is not a valid varint");
}

// Appends key, length and message to `out`, which must be empty on entry for its array to be large
// enough.
template <typename E>
void Encode(const E& event, Record& out) {
  const auto message = ToMessage(event);
  // ByteSizeLong also stores the sizes that SerializeWithCachedSizesToArray relies on, so the
  // message must not change between the two calls.
  const std::size_t size = message.ByteSizeLong();
  // Must come before the serializing, which writes into the array without checking its end. The
  // limit is the one Step applies, so no record is written that is too long to be read back.
  if (size > kMaxMessageSize) throw engine::ArgumentException("an event too large for its record");
  out.PutVarint((static_cast<std::uint32_t>(E::STypeTag) << 3) | kWireTypeLengthDelimited);
  out.PutVarint(static_cast<std::uint32_t>(size));
  message.SerializeWithCachedSizesToArray(out.bytes.data() + out.size);
  out.size += size;
}

// The casts are to references, so an event whose tag does not fit its class throws std::bad_cast
// and is not read as the wrong type.
void EncodeAny(const ICharacterEvent& event, Record& out) {
  switch (event.TypeTag()) {
    case ShaderPropertyEvent::STypeTag: return Encode(dynamic_cast<const ShaderPropertyEvent&>(event), out);
    case ActiveEvent::STypeTag: return Encode(dynamic_cast<const ActiveEvent&>(event), out);
    case SortingLayerEvent::STypeTag: return Encode(dynamic_cast<const SortingLayerEvent&>(event), out);
    case Position2DEvent::STypeTag: return Encode(dynamic_cast<const Position2DEvent&>(event), out);
    case Scale2DEvent::STypeTag: return Encode(dynamic_cast<const Scale2DEvent&>(event), out);
    case RotationEvent::STypeTag: return Encode(dynamic_cast<const RotationEvent&>(event), out);
    case SpriteEvent::STypeTag: return Encode(dynamic_cast<const SpriteEvent&>(event), out);
    case Rotation3DEvent::STypeTag: return Encode(dynamic_cast<const Rotation3DEvent&>(event), out);
    case Scale3DEvent::STypeTag: return Encode(dynamic_cast<const Scale3DEvent&>(event), out);
    case Position3DEvent::STypeTag: return Encode(dynamic_cast<const Position3DEvent&>(event), out);
    case LightEvent::STypeTag: return Encode(dynamic_cast<const LightEvent&>(event), out);
    case ParticleSystemEvent::STypeTag: return Encode(dynamic_cast<const ParticleSystemEvent&>(event), out);
    case OverrideAmbientLightingEvent::STypeTag:
      return Encode(dynamic_cast<const OverrideAmbientLightingEvent&>(event), out);
    default: throw engine::ArgumentException("an event of unknown type " + std::to_string(event.TypeTag()));
  }
}

// The message is parsed on its own first, so damaged bytes leave the slot as it was. The returned
// pointer leads into `slots`, and the next record of the same type overwrites the event behind it.
template <typename E, typename M, typename Slots>
const ICharacterEvent* Decode(const std::uint8_t* bytes, std::uint32_t size, Slots& slots) {
  M message;
  if (!message.ParseFromArray(bytes, static_cast<int>(size))) {
    throw EventFileFormatException("a damaged record in ProtoCharacterEventReader::Read");
  }
  E& slot = std::get<E>(slots);
  FromMessage(message, slot);
  return &slot;
}

}  // namespace

// --- ProtoCharacterEventWriter ---

ProtoCharacterEventWriter::ProtoCharacterEventWriter(const std::string& path) : writer_(path) {}

// The whole record is built in memory before the file is touched, so an event that cannot be
// encoded leaves no partial record behind.
void ProtoCharacterEventWriter::Write(const ICharacterEvent& event) {
  if (!writer_.IsOpen()) throw engine::InvalidOperationException("the event writer has been stopped");
  Record record;
  EncodeAny(event, record);
  writer_.WriteBytes(std::span<const std::uint8_t>(record.bytes.data(), record.size));
}

void ProtoCharacterEventWriter::Stop() { writer_.Close(); }

// --- ProtoCharacterEventReader ---

ProtoCharacterEventReader::ProtoCharacterEventReader(const std::string& path) : reader_(path) {}

// Sets `event` only when a record has been decoded in full; a throw or the end of the file leaves
// it as it was.
bool ProtoCharacterEventReader::Step(const ICharacterEvent*& event) {
  if (!reader_.IsOpen()) throw engine::InvalidOperationException("the event reader has been disposed");
  // The file may end here, between two records. An end at any later point of this method cuts a
  // record short and throws.
  if (reader_.AtEnd()) return false;
  const std::uint32_t key = ReadVarint32(reader_, "field key");
  if ((key & 7u) != kWireTypeLengthDelimited) {
    throw EventFileFormatException("unknown type in ProtoCharacterEventReader::Read");
  }
  // The key 42, for example, gives wire type 2 and field 5.
  const std::uint32_t field = key >> 3;
  const std::uint32_t size = ReadVarint32(reader_, "length");
  // Comes before the read because `size` is taken from the file and the array below holds
  // kMaxMessageSize bytes. A size of 0 passes and is parsed as an empty message.
  if (size > kMaxMessageSize) throw EventFileFormatException("a record too long for an event in ProtoCharacterEventReader::Read");
  std::array<std::uint8_t, kMaxMessageSize> bytes;
  if (reader_.ReadBytes(bytes.data(), size) < size) {
    throw engine::EndOfStreamException("the event stream ends inside a record");
  }
  // The template arguments pair each event type with its message, and the tags serve as field
  // numbers thanks to the assertions at the top.
  switch (field) {
    case ShaderPropertyEvent::STypeTag: event = Decode<ShaderPropertyEvent, pb::ShaderPropertyEvent>(bytes.data(), size, slots_); return true;
    case ActiveEvent::STypeTag: event = Decode<ActiveEvent, pb::ActiveEvent>(bytes.data(), size, slots_); return true;
    case SortingLayerEvent::STypeTag: event = Decode<SortingLayerEvent, pb::SortingLayerEvent>(bytes.data(), size, slots_); return true;
    case Position2DEvent::STypeTag: event = Decode<Position2DEvent, pb::Position2DEvent>(bytes.data(), size, slots_); return true;
    case Scale2DEvent::STypeTag: event = Decode<Scale2DEvent, pb::Scale2DEvent>(bytes.data(), size, slots_); return true;
    case RotationEvent::STypeTag: event = Decode<RotationEvent, pb::RotationEvent>(bytes.data(), size, slots_); return true;
    case SpriteEvent::STypeTag: event = Decode<SpriteEvent, pb::SpriteEvent>(bytes.data(), size, slots_); return true;
    case Rotation3DEvent::STypeTag: event = Decode<Rotation3DEvent, pb::Rotation3DEvent>(bytes.data(), size, slots_); return true;
    case Scale3DEvent::STypeTag: event = Decode<Scale3DEvent, pb::Scale3DEvent>(bytes.data(), size, slots_); return true;
    case Position3DEvent::STypeTag: event = Decode<Position3DEvent, pb::Position3DEvent>(bytes.data(), size, slots_); return true;
    case LightEvent::STypeTag: event = Decode<LightEvent, pb::LightEvent>(bytes.data(), size, slots_); return true;
    case ParticleSystemEvent::STypeTag: event = Decode<ParticleSystemEvent, pb::ParticleSystemEvent>(bytes.data(), size, slots_); return true;
    case OverrideAmbientLightingEvent::STypeTag:
      event = Decode<OverrideAmbientLightingEvent, pb::OverrideAmbientLightingEvent>(bytes.data(), size, slots_);
      return true;
    default:
      // An unknown field is an error here, although its length is known and its bytes have been
      // read by now.
      throw EventFileFormatException("unknown type in ProtoCharacterEventReader::Read");
  }
}

}  // namespace Skitmaster
