#pragma once
// The kinds of field an event record is made of, and how a field is named in
// an event class's list of its fields. Each kind knows its bytes in an event
// file (kSize of them), its text in an event's one-line form and whether its
// numbers are finite. A kind that is a fixed group of bytes (`Parts`, read through
// `Tie` or `Raw`) lets a record of such kinds go to and from the stream in
// one go; the others are written and read one after another.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>

#include "engine/core/math.h"
#include "recording/events/binary_stream.h"
#include "recording/events/shader_property_value.h"

namespace Skitmaster::CharacterEvents {

// One field of an event class: its kind and its member, with the label that
// leads it in the event's text.
template <typename Kind, auto Member>
struct Field {
  using Codec = Kind;
  static constexpr auto member = Member;
  const char* label;
};

namespace fields {

// A signed 32-bit integer.
struct Int32 {
  using Value = std::int32_t;
  static constexpr std::size_t kSize = 4;
  static std::tuple<std::int32_t> Parts(Value v) { return {v}; }
  static auto Tie(Value& v) { return std::tie(v); }
  static std::string Text(Value v);
  static bool Finite(Value) { return true; }
};

// A 32-bit float.
struct Float {
  using Value = float;
  static constexpr std::size_t kSize = 4;
  static std::tuple<float> Parts(Value v) { return {v}; }
  static auto Tie(Value& v) { return std::tie(v); }
  static std::string Text(Value v);
  static bool Finite(Value v) { return std::isfinite(v); }
};

// An int stored as its low byte, read back as 0..255.
struct Byte {
  using Value = int;
  static constexpr std::size_t kSize = 1;
  using Raw = std::tuple<std::uint8_t>;
  static Raw Parts(Value v) { return {static_cast<std::uint8_t>(v & 0xFF)}; }
  static void FromRaw(const Raw& raw, Value& v) { v = std::get<0>(raw); }
  static std::string Text(Value v);
  static bool Finite(Value) { return true; }
};

// Three floats.
struct Vector3 {
  using Value = engine::Vector3;
  static constexpr std::size_t kSize = 12;
  static std::tuple<float, float, float> Parts(const Value& v) { return {v.x, v.y, v.z}; }
  static auto Tie(Value& v) { return std::tie(v.x, v.y, v.z); }
  // "(x, y, z)"
  static std::string Text(const Value& v);
  static bool Finite(const Value& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
};

// Three floats, shown one by one: "X:x Y:y Z:z".
struct Xyz : Vector3 {
  static std::string Text(const Value& v);
};

// A rotation, stored as its Euler angles in degrees (EventAngles).
struct Euler {
  using Value = engine::Quaternion;
  static constexpr std::size_t kSize = 12;
  using Raw = std::tuple<float, float, float>;
  static Raw Parts(const Value& rotation);
  static void FromRaw(const Raw& angles, Value& rotation);
  // "(x, y, z, w)" of the quaternion.
  static std::string Text(const Value& rotation);
  static bool Finite(const Value& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
  }
};

// A colour stored as three bytes, red, green and blue; alpha reads back 255.
struct Rgb {
  using Value = engine::Color32;
  static constexpr std::size_t kSize = 3;
  static void Write(BinaryWriter& writer, const Value& c);
  static void Read(BinaryReader& reader, Value& c);
  // "RGBA(r, g, b, a)"
  static std::string Text(const Value& c);
  static bool Finite(const Value&) { return true; }
};

// A shader property value: its kind byte, then four bytes of value. A read
// reuses the value object when nobody else holds it and it is of the kind
// read. It has no text: an event with one shows its name alone.
struct ShaderValue {
  using Value = std::shared_ptr<ShaderPropertyValue>;
  static constexpr std::size_t kSize = 5;
  // Throws ArgumentException, before anything is written, for no value.
  static void Check(const Value& v);
  static void Write(BinaryWriter& writer, const Value& v) { v->WriteToStream(writer); }
  static void Read(BinaryReader& reader, Value& v);
  static bool Finite(const Value&) { return true; }
};

// Whether a kind is one fixed group of bytes.
template <typename C>
concept Grouped = requires(const typename C::Value& v) { C::Parts(v); };

// A kind whose group reads straight into the value.
template <typename C>
concept Tied = Grouped<C> && requires(typename C::Value& v) { C::Tie(v); };

template <typename C>
concept Checked = requires(const typename C::Value& v) { C::Check(v); };

// One field into the stream, and back.
template <typename C>
void WriteField(BinaryWriter& writer, const typename C::Value& v) {
  if constexpr (Grouped<C>) {
    std::apply([&](auto... parts) { writer.WriteFields(parts...); }, C::Parts(v));
  } else {
    C::Write(writer, v);
  }
}

template <typename C>
void ReadField(BinaryReader& reader, typename C::Value& v) {
  if constexpr (Tied<C>) {
    std::apply([&](auto&... parts) { reader.ReadFields(parts...); }, C::Tie(v));
  } else if constexpr (Grouped<C>) {
    typename C::Raw raw;
    std::apply([&](auto&... parts) { reader.ReadFields(parts...); }, raw);
    C::FromRaw(raw, v);
  } else {
    C::Read(reader, v);
  }
}

// Where a grouped field is read to: the value itself, or its raw bytes,
// which Finish converts.
template <typename C>
struct ReadStage {
  auto Tie(typename C::Value& v) { return C::Tie(v); }
  void Finish(typename C::Value&) {}
};

template <typename C>
  requires(Grouped<C> && !Tied<C>)
struct ReadStage<C> {
  typename C::Raw raw;
  auto Tie(typename C::Value&) {
    return std::apply([](auto&... parts) { return std::tie(parts...); }, raw);
  }
  void Finish(typename C::Value& v) { C::FromRaw(raw, v); }
};

}  // namespace fields
}  // namespace Skitmaster::CharacterEvents
