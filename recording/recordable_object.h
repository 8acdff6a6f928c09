#pragma once
// RecordableObject: marks a scene object whose properties a take records,
// with the material properties of its renderer that are recorded too. The
// index of an entry in RecordShaderProperties is the property index that
// shader property events carry.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "recording/shader_property_value.h"

namespace Skitmaster {

class RecordableShaderProperty {
 public:
  RecordableShaderProperty() = default;
  RecordableShaderProperty(std::string name, ShaderPropertyValue::ValueType valueType)
      : _name(std::move(name)), _valueType(valueType) {}

  const std::string& Name() const { return _name; }
  ShaderPropertyValue::ValueType ValueType() const { return _valueType; }
  // The engine's id of the property name, asked for once and then kept.
  int Id() const;

 private:
  std::string _name;
  ShaderPropertyValue::ValueType _valueType = ShaderPropertyValue::ValueType::Float;
  mutable std::optional<int> _id;
};

class RecordableObject : public engine::Component {
 public:
  RecordableObject() = default;
  explicit RecordableObject(std::vector<RecordableShaderProperty> recordShaderProperties)
      : _recordShaderProperties(std::move(recordShaderProperties)) {}
  RecordableObject(const RecordableObject& other) = default;

  const std::vector<RecordableShaderProperty>& RecordShaderProperties() const { return _recordShaderProperties; }

 private:
  std::vector<RecordableShaderProperty> _recordShaderProperties;
};

}  // namespace Skitmaster
