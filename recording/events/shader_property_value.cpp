/*
 * Turns material property values into a kind byte with four bytes of value and back, and tells
 * whether a property changed between two samples. The enum's numbers, the kind byte and the
 * positions in the factory table are one numbering, so a stored byte is checked against the
 * table's size and then picks the subclass. Sampling goes through ReadAndCompare, which keeps the
 * new value as the base of the next comparison.
 */
#include "recording/events/shader_property_value.h"

#include <cmath>
#include <limits>
#include <string>

#include "engine/render/material.h"
#include "recording/events/binary_stream.h"
#include "stage/settings/override_ambient_lighting.h"

namespace Skitmaster {

using engine::render::MaterialPropertyBlock;

namespace {

template <typename T>
std::shared_ptr<ShaderPropertyValue> Make() {
  return std::make_shared<T>();
}

// Truncation toward zero that stays defined for every float: NaN gives 0,
// values beyond the int range give its ends.
std::int32_t TruncateToInt(float v) {
  if (std::isnan(v)) return 0;
  // 2147483648 is exactly a float while the largest int is not, so the test uses >= on it. Casting
  // a float beyond the range is undefined, hence the early returns: 3e9 gives 2147483647, and -2.7
  // reaches the cast and gives -2.
  if (v >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

}  // namespace

// The order must follow ValueType: 0 colour, 1 float, 2 int. Count sets the array's size, so a new
// kind needs its entry here as well.
const std::array<ShaderPropertyValue::Factory, static_cast<std::size_t>(ShaderPropertyValue::ValueType::Count)>
    ShaderPropertyValue::ValueTypes = {&Make<ColorShaderPropertyValue>, &Make<FloatShaderPropertyValue>,
                                       &Make<IntShaderPropertyValue>};

std::shared_ptr<ShaderPropertyValue> ShaderPropertyValue::Create(ValueType valueType) {
  auto kind = static_cast<std::size_t>(valueType);
  if (kind >= ValueTypes.size()) {
    throw engine::ArgumentException("no shader property value of kind " + std::to_string(kind));
  }
  return ValueTypes[kind]();
}

ShaderPropertyValue::ValueType ShaderPropertyValue::ReadValueType(BinaryReader& reader) {
  std::uint8_t kind = reader.ReadByte();
  if (kind >= ValueTypes.size()) {
    throw EventFileFormatException("unknown shader property value kind in BinaryEventReader::Read: " +
                                   std::to_string(kind));
  }
  return static_cast<ValueType>(kind);
}

std::shared_ptr<ShaderPropertyValue> ShaderPropertyValue::CreateFromStream(BinaryReader& reader) {
  auto value = Create(ReadValueType(reader));
  value->ReadValueFromStream(reader);
  return value;
}

void ShaderPropertyValue::ReadFromStream(BinaryReader& reader) {
  // The byte is not compared with Type(), so the caller must already hold a value of the stored
  // kind; otherwise the next four bytes are taken as the wrong type.
  reader.ReadByte();
  ReadValueFromStream(reader);
}

// --- Colour ---

bool ColorShaderPropertyValue::ReadAndCompare(const MaterialPropertyBlock& block, int propertyId) {
  engine::Vector4 v = block.GetVector(propertyId);
  engine::Color32 now = TruncateToColor32(engine::Color(v.x, v.y, v.z, v.w));
  // Compared after the reduction to four bytes, so a change too small to alter one of them is not
  // reported.
  bool changed = !(now == Value);
  Value = now;
  return changed;
}

void ColorShaderPropertyValue::Write(MaterialPropertyBlock& block, int propertyId) const {
  block.SetColor(propertyId, engine::Color(Value));
}

void ColorShaderPropertyValue::WriteToStream(BinaryWriter& writer) const {
  writer.WriteByte(static_cast<std::uint8_t>(ValueType::Color));
  writer.WriteByte(Value.r);
  writer.WriteByte(Value.g);
  writer.WriteByte(Value.b);
  writer.WriteByte(Value.a);
}

void ColorShaderPropertyValue::ReadValueFromStream(BinaryReader& reader) {
  Value.r = reader.ReadByte();
  Value.g = reader.ReadByte();
  Value.b = reader.ReadByte();
  Value.a = reader.ReadByte();
}

// --- Float ---

bool FloatShaderPropertyValue::ReadAndCompare(const MaterialPropertyBlock& block, int propertyId) {
  float now = block.GetFloat(propertyId);
  // Compared without tolerance: the smallest step counts as a change.
  bool changed = Value != now;
  Value = now;
  return changed;
}

void FloatShaderPropertyValue::Write(MaterialPropertyBlock& block, int propertyId) const {
  block.SetFloat(propertyId, Value);
}

void FloatShaderPropertyValue::WriteToStream(BinaryWriter& writer) const {
  writer.WriteByte(static_cast<std::uint8_t>(ValueType::Float));
  writer.WriteFloat(Value);
}

void FloatShaderPropertyValue::ReadValueFromStream(BinaryReader& reader) { Value = reader.ReadFloat(); }

// --- Int ---

bool IntShaderPropertyValue::ReadAndCompare(const MaterialPropertyBlock& block, int propertyId) {
  // The block holds the integer as a float. A move from 2.9 to 2.1 is no change here, since both
  // truncate to 2.
  std::int32_t now = TruncateToInt(block.GetFloat(propertyId));
  bool changed = Value != now;
  Value = now;
  return changed;
}

void IntShaderPropertyValue::Write(MaterialPropertyBlock& block, int propertyId) const {
  // A float holds whole numbers exactly up to 16777216; beyond that the block may receive a
  // neighbouring value.
  block.SetFloat(propertyId, static_cast<float>(Value));
}

void IntShaderPropertyValue::WriteToStream(BinaryWriter& writer) const {
  writer.WriteByte(static_cast<std::uint8_t>(ValueType::Int));
  writer.WriteInt32(Value);
}

void IntShaderPropertyValue::ReadValueFromStream(BinaryReader& reader) { Value = reader.ReadInt32(); }

}  // namespace Skitmaster
