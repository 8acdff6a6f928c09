#include "recording/proto/proto_event_files.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "recording/events/event_angles.h"
#include "recording/proto/event_stream.pb.h"

namespace Skitmaster {

using namespace CharacterEvents;
namespace gp = google::protobuf;

namespace {

// Every event is a few dozen bytes; a longer record is damage, not an event.
constexpr std::uint32_t kMaxMessageSize = 256;
constexpr int kWireTypeLengthDelimited = 2;

// --- The messages of the event types ---
//
// An event type's message is the field of `EventStream` numbered with its
// tag. In it, field 1 is the piece, 2 the time, and the event's fields follow
// in the order of its list, from 3 on; each kind of field has its form below
// (a shader property value takes three numbers, one per kind of value).

// The field `number` of `message`, which must be of `type`: a message that
// does not match the list of fields is a fault of the schema, not of a file.
const gp::FieldDescriptor* FieldOf(const gp::Message& message, int number, gp::FieldDescriptor::CppType type) {
  const gp::FieldDescriptor* field = message.GetDescriptor()->FindFieldByNumber(number);
  if (!field || field->cpp_type() != type || field->is_repeated()) {
    throw std::logic_error("event_stream.proto: " + message.GetTypeName() + " has no field " + std::to_string(number) +
                           " of the kind its event's list gives");
  }
  return field;
}

std::uint32_t Rgb(const engine::Color32& c) {
  return (static_cast<std::uint32_t>(c.r) << 16) | (static_cast<std::uint32_t>(c.g) << 8) | c.b;
}

// How a kind of field sits in a message, from the field number `n` on: Set
// stores the value, Get reads it back (throwing EventFileFormatException for
// a value the kind cannot hold), kNumbers is how many numbers it takes.
template <typename Kind>
struct ProtoForm;

template <>
struct ProtoForm<fields::Int32> {
  static constexpr int kNumbers = 1;
  static void Set(gp::Message& m, int n, std::int32_t v) {
    m.GetReflection()->SetInt32(&m, FieldOf(m, n, gp::FieldDescriptor::CPPTYPE_INT32), v);
  }
  static void Get(const gp::Message& m, int n, std::int32_t& v) {
    v = m.GetReflection()->GetInt32(m, FieldOf(m, n, gp::FieldDescriptor::CPPTYPE_INT32));
  }
};

template <>
struct ProtoForm<fields::Float> {
  static constexpr int kNumbers = 1;
  static void Set(gp::Message& m, int n, float v) {
    m.GetReflection()->SetFloat(&m, FieldOf(m, n, gp::FieldDescriptor::CPPTYPE_FLOAT), v);
  }
  static void Get(const gp::Message& m, int n, float& v) {
    v = m.GetReflection()->GetFloat(m, FieldOf(m, n, gp::FieldDescriptor::CPPTYPE_FLOAT));
  }
};

// 0..255.
template <>
struct ProtoForm<fields::Byte> {
  static constexpr int kNumbers = 1;
  static void Set(gp::Message& m, int n, int v) {
    m.GetReflection()->SetUInt32(&m, FieldOf(m, n, gp::FieldDescriptor::CPPTYPE_UINT32),
                                 static_cast<std::uint32_t>(v & 0xFF));
  }
  static void Get(const gp::Message& m, int n, int& v) {
    const std::uint32_t u = m.GetReflection()->GetUInt32(m, FieldOf(m, n, gp::FieldDescriptor::CPPTYPE_UINT32));
    if (u > 0xFF) throw EventFileFormatException("the shader property index is out of range");
    v = static_cast<int>(u);
  }
};

// A `Vector3` message.
template <>
struct ProtoForm<fields::Vector3> {
  static constexpr int kNumbers = 1;
  static void Set(gp::Message& m, int n, const engine::Vector3& v) {
    gp::Message& out = *m.GetReflection()->MutableMessage(&m, FieldOf(m, n, gp::FieldDescriptor::CPPTYPE_MESSAGE));
    for (int k = 0; k < 3; ++k) ProtoForm<fields::Float>::Set(out, k + 1, v[k]);
  }
  static void Get(const gp::Message& m, int n, engine::Vector3& v) {
    const gp::Message& in = m.GetReflection()->GetMessage(m, FieldOf(m, n, gp::FieldDescriptor::CPPTYPE_MESSAGE));
    for (int k = 0; k < 3; ++k) ProtoForm<fields::Float>::Get(in, k + 1, v[k]);
  }
};

template <>
struct ProtoForm<fields::Xyz> : ProtoForm<fields::Vector3> {};

// The Euler angles in degrees, as a `Vector3`; as in a "cevt" file, an angle
// of -0 is stored as 0.
template <>
struct ProtoForm<fields::Euler> {
  static constexpr int kNumbers = 1;
  static void Set(gp::Message& m, int n, const engine::Quaternion& rotation) {
    ProtoForm<fields::Vector3>::Set(m, n, EventAngles::FromRotation(rotation));
  }
  static void Get(const gp::Message& m, int n, engine::Quaternion& rotation) {
    engine::Vector3 angles;
    ProtoForm<fields::Vector3>::Get(m, n, angles);
    rotation = EventAngles::ToRotation(angles);
  }
};

// 0xRRGGBB; alpha reads back as 255.
template <>
struct ProtoForm<fields::Rgb> {
  static constexpr int kNumbers = 1;
  static void Set(gp::Message& m, int n, const engine::Color32& c) {
    m.GetReflection()->SetUInt32(&m, FieldOf(m, n, gp::FieldDescriptor::CPPTYPE_UINT32), Rgb(c));
  }
  static void Get(const gp::Message& m, int n, engine::Color32& c) {
    const std::uint32_t v = m.GetReflection()->GetUInt32(m, FieldOf(m, n, gp::FieldDescriptor::CPPTYPE_UINT32));
    if (v > 0xFFFFFFu) {
      throw EventFileFormatException("the colour " + FieldOf(m, n, gp::FieldDescriptor::CPPTYPE_UINT32)->name() +
                                     " is out of range");
    }
    c = engine::Color32(static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                        static_cast<std::uint8_t>(v), 255);
  }
};

// One of: n the colour as 0xRRGGBBAA (fixed32), n + 1 a float, n + 2 an int.
// The value object is reused when nobody else holds it and it is of the kind
// read.
template <>
struct ProtoForm<fields::ShaderValue> {
  static constexpr int kNumbers = 3;
  static void Set(gp::Message& m, int n, const std::shared_ptr<ShaderPropertyValue>& value) {
    fields::ShaderValue::Check(value);
    const gp::Reflection& r = *m.GetReflection();
    switch (value->Type()) {
      case ShaderPropertyValue::ValueType::Color: {
        const engine::Color32 c = static_cast<const ColorShaderPropertyValue&>(*value).Value;
        r.SetUInt32(&m, FieldOf(m, n, gp::FieldDescriptor::CPPTYPE_UINT32), (Rgb(c) << 8) | c.a);
        break;
      }
      case ShaderPropertyValue::ValueType::Float:
        ProtoForm<fields::Float>::Set(m, n + 1, static_cast<const FloatShaderPropertyValue&>(*value).Value);
        break;
      case ShaderPropertyValue::ValueType::Int:
        ProtoForm<fields::Int32>::Set(m, n + 2, static_cast<const IntShaderPropertyValue&>(*value).Value);
        break;
      case ShaderPropertyValue::ValueType::Count:
        throw engine::ArgumentException("a shader property value of no known kind cannot be written");
    }
  }
  static void Get(const gp::Message& m, int n, std::shared_ptr<ShaderPropertyValue>& value) {
    const gp::Reflection& r = *m.GetReflection();
    const gp::FieldDescriptor* color = FieldOf(m, n, gp::FieldDescriptor::CPPTYPE_UINT32);
    ShaderPropertyValue::ValueType kind;
    if (r.HasField(m, color)) {
      kind = ShaderPropertyValue::ValueType::Color;
    } else if (r.HasField(m, FieldOf(m, n + 1, gp::FieldDescriptor::CPPTYPE_FLOAT))) {
      kind = ShaderPropertyValue::ValueType::Float;
    } else if (r.HasField(m, FieldOf(m, n + 2, gp::FieldDescriptor::CPPTYPE_INT32))) {
      kind = ShaderPropertyValue::ValueType::Int;
    } else {
      throw EventFileFormatException("a shader property event without a value");
    }
    if (!value || value.use_count() != 1 || value->Type() != kind) value = ShaderPropertyValue::Create(kind);
    switch (kind) {
      case ShaderPropertyValue::ValueType::Color: {
        const std::uint32_t v = r.GetUInt32(m, color);
        static_cast<ColorShaderPropertyValue&>(*value).Value =
            engine::Color32(static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                            static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v));
        break;
      }
      case ShaderPropertyValue::ValueType::Float:
        ProtoForm<fields::Float>::Get(m, n + 1, static_cast<FloatShaderPropertyValue&>(*value).Value);
        break;
      default:
        ProtoForm<fields::Int32>::Get(m, n + 2, static_cast<IntShaderPropertyValue&>(*value).Value);
        break;
    }
  }
};

template <typename F>
using FormOf = ProtoForm<typename std::remove_cvref_t<F>::Codec>;

// An empty message of the event type with that tag.
std::unique_ptr<gp::Message> NewMessage(std::int32_t tag) {
  const gp::FieldDescriptor* field = EventProto::EventStream::descriptor()->FindFieldByNumber(tag);
  if (!field || field->cpp_type() != gp::FieldDescriptor::CPPTYPE_MESSAGE) {
    throw std::logic_error("event_stream.proto: EventStream has no message for the event tag " + std::to_string(tag));
  }
  return std::unique_ptr<gp::Message>(
      gp::MessageFactory::generated_factory()->GetPrototype(field->message_type())->New());
}

template <typename E>
std::unique_ptr<gp::Message> ToMessage(const E& e) {
  auto m = NewMessage(E::STypeTag);
  ProtoForm<fields::Int32>::Set(*m, 1, e.Piece());
  ProtoForm<fields::Int32>::Set(*m, 2, e.AbsoluteTime());
  int n = 3;
  std::apply([&](auto... f) { ((FormOf<decltype(f)>::Set(*m, n, e.*decltype(f)::member), n += FormOf<decltype(f)>::kNumbers), ...); },
             E::Fields());
  return m;
}

template <typename E>
void FromMessage(const gp::Message& m, E& e) {
  std::int32_t piece = 0, time = 0;
  ProtoForm<fields::Int32>::Get(m, 1, piece);
  ProtoForm<fields::Int32>::Get(m, 2, time);
  e.SetPiece(piece);
  e.SetAbsoluteTime(time);
  int n = 3;
  std::apply([&](auto... f) { ((FormOf<decltype(f)>::Get(m, n, e.*decltype(f)::member), n += FormOf<decltype(f)>::kNumbers), ...); },
             E::Fields());
}

// --- Records ---

// A record: field key, length and message, at most this long.
struct Record {
  std::array<std::uint8_t, kMaxMessageSize + 10> bytes;
  std::size_t size = 0;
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
  for (int shift = 0; shift < 35; shift += 7) {
    const std::uint8_t b = reader.ReadByte();
    if (shift == 28 && (b & 0xF0) != 0) break;
    v |= static_cast<std::uint32_t>(b & 0x7F) << shift;
    if ((b & 0x80) == 0) return v;
  }
  throw EventFileFormatException(std::string("the ") + what + " of a record is not a valid varint");
}

template <typename E>
void Encode(const E& event, Record& out) {
  const auto message = ToMessage(event);
  const std::size_t size = message->ByteSizeLong();
  if (size > kMaxMessageSize) throw engine::ArgumentException("an event too large for its record");
  out.PutVarint((static_cast<std::uint32_t>(E::STypeTag) << 3) | kWireTypeLengthDelimited);
  out.PutVarint(static_cast<std::uint32_t>(size));
  message->SerializeWithCachedSizesToArray(out.bytes.data() + out.size);
  out.size += size;
}

}  // namespace

// --- ProtoCharacterEventWriter ---

ProtoCharacterEventWriter::ProtoCharacterEventWriter(const std::string& path) : writer_(path) {}

void ProtoCharacterEventWriter::Write(const ICharacterEvent& event) {
  if (!writer_.IsOpen()) throw engine::InvalidOperationException("the event writer has been stopped");
  Record record;
  VisitEventType(
      event.TypeTag(), [&]<typename E>(std::type_identity<E>) { Encode(dynamic_cast<const E&>(event), record); },
      [&] { throw engine::ArgumentException("an event of unknown type " + std::to_string(event.TypeTag())); });
  writer_.WriteBytes(std::span<const std::uint8_t>(record.bytes.data(), record.size));
}

void ProtoCharacterEventWriter::Stop() { writer_.Close(); }

// --- ProtoCharacterEventReader ---

ProtoCharacterEventReader::ProtoCharacterEventReader(const std::string& path) : reader_(path) {}

bool ProtoCharacterEventReader::Step(const ICharacterEvent*& event) {
  while (ReadRecord(event)) {
    if (event->IsFinite()) return true;
    LeaveOut(*event);
  }
  return false;
}

bool ProtoCharacterEventReader::ReadRecord(const ICharacterEvent*& event) {
  if (!reader_.IsOpen()) throw engine::InvalidOperationException("the event reader has been disposed");
  if (reader_.AtEnd()) return false;
  const std::uint32_t key = ReadVarint32(reader_, "field key");
  if ((key & 7u) != kWireTypeLengthDelimited) {
    throw EventFileFormatException("unknown type in ProtoCharacterEventReader::Read");
  }
  const std::uint32_t field = key >> 3;
  const std::uint32_t size = ReadVarint32(reader_, "length");
  if (size > kMaxMessageSize) throw EventFileFormatException("a record too long for an event in ProtoCharacterEventReader::Read");
  std::array<std::uint8_t, kMaxMessageSize> bytes;
  if (reader_.ReadBytes(bytes.data(), size) < size) {
    throw engine::EndOfStreamException("the event stream ends inside a record");
  }
  return VisitEventType(
      static_cast<std::int32_t>(field),
      [&]<typename E>(std::type_identity<E>) {
        const auto message = NewMessage(E::STypeTag);
        if (!message->ParseFromArray(bytes.data(), static_cast<int>(size))) {
          throw EventFileFormatException("a damaged record in ProtoCharacterEventReader::Read");
        }
        E& slot = std::get<E>(slots_);
        FromMessage(*message, slot);
        event = &slot;
        return true;
      },
      []() -> bool { throw EventFileFormatException("unknown type in ProtoCharacterEventReader::Read"); });
}

}  // namespace Skitmaster
