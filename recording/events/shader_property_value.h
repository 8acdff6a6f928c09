#pragma once
// ShaderPropertyValue: the recorded value of one material property of a
// renderer, a colour, a float or an integer. The property sampler keeps one
// per recorded property as the value last seen and hands that same object to
// the events it writes.
#include <array>
#include <cstdint>
#include <memory>

#include "engine/core/exception.h"
#include "engine/core/math.h"

namespace engine::render {
class MaterialPropertyBlock;
}

namespace Skitmaster {

class BinaryReader;
class BinaryWriter;

// A stored value or event that the event file format does not allow.
class EventFileFormatException : public engine::Exception {
 public:
  using engine::Exception::Exception;
};

class ShaderPropertyValue {
 public:
  enum class ValueType : std::uint8_t { Color = 0, Float = 1, Int = 2, Count = 3 };

  virtual ~ShaderPropertyValue() = default;

  // Reads the property from the block into this value; true when it differs
  // from the value held before.
  virtual bool ReadAndCompare(const engine::render::MaterialPropertyBlock& propertyBlock, int propertyId) = 0;
  // Sets the property in the block.
  virtual void Write(engine::render::MaterialPropertyBlock& propertyBlock, int propertyId) const = 0;
  // The stream form: the kind byte, then four bytes of value.
  virtual void WriteToStream(BinaryWriter& writer) const = 0;
  // The value part of the stream form (after the kind byte).
  virtual void ReadValueFromStream(BinaryReader& reader) = 0;
  virtual ValueType Type() const = 0;

  // A whole stream form into this value; the kind byte is skipped unread.
  void ReadFromStream(BinaryReader& reader);

  // A value of that kind holding zero. Throws ArgumentException for a kind
  // that is not Color, Float or Int.
  static std::shared_ptr<ShaderPropertyValue> Create(ValueType valueType);
  // Reads the kind byte and the value. A kind byte of 3 or more throws
  // EventFileFormatException; a stream that ends first EndOfStreamException.
  static std::shared_ptr<ShaderPropertyValue> CreateFromStream(BinaryReader& reader);
  // The kind byte of a stream form, checked.
  static ValueType ReadValueType(BinaryReader& reader);

  using Factory = std::shared_ptr<ShaderPropertyValue> (*)();
  // By kind: the subclass that holds it.
  static const std::array<Factory, static_cast<std::size_t>(ValueType::Count)> ValueTypes;

 protected:
  ShaderPropertyValue() = default;
  ShaderPropertyValue(const ShaderPropertyValue&) = default;
  ShaderPropertyValue& operator=(const ShaderPropertyValue&) = default;
};

class ColorShaderPropertyValue final : public ShaderPropertyValue {
 public:
  ColorShaderPropertyValue() = default;
  explicit ColorShaderPropertyValue(engine::Color32 value) : Value(value) {}
  bool ReadAndCompare(const engine::render::MaterialPropertyBlock& propertyBlock, int propertyId) override;
  void Write(engine::render::MaterialPropertyBlock& propertyBlock, int propertyId) const override;
  void WriteToStream(BinaryWriter& writer) const override;
  void ReadValueFromStream(BinaryReader& reader) override;
  ValueType Type() const override { return ValueType::Color; }

  engine::Color32 Value{0, 0, 0, 0};
};

class FloatShaderPropertyValue final : public ShaderPropertyValue {
 public:
  FloatShaderPropertyValue() = default;
  explicit FloatShaderPropertyValue(float value) : Value(value) {}
  bool ReadAndCompare(const engine::render::MaterialPropertyBlock& propertyBlock, int propertyId) override;
  void Write(engine::render::MaterialPropertyBlock& propertyBlock, int propertyId) const override;
  void WriteToStream(BinaryWriter& writer) const override;
  void ReadValueFromStream(BinaryReader& reader) override;
  ValueType Type() const override { return ValueType::Float; }

  float Value = 0.0f;
};

class IntShaderPropertyValue final : public ShaderPropertyValue {
 public:
  IntShaderPropertyValue() = default;
  explicit IntShaderPropertyValue(std::int32_t value) : Value(value) {}
  bool ReadAndCompare(const engine::render::MaterialPropertyBlock& propertyBlock, int propertyId) override;
  void Write(engine::render::MaterialPropertyBlock& propertyBlock, int propertyId) const override;
  void WriteToStream(BinaryWriter& writer) const override;
  void ReadValueFromStream(BinaryReader& reader) override;
  ValueType Type() const override { return ValueType::Int; }

  std::int32_t Value = 0;
};

}  // namespace Skitmaster
