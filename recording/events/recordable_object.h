#pragma once
// RecordableObject: marks a scene object whose properties a take records,
// with the material properties of its renderer that are recorded too. The
// index of an entry in RecordShaderProperties is the property index that
// shader property events carry.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "recording/events/shader_property_value.h"

namespace Skitmaster {

class ICharacterEventWriter;
class RecordableGroup;
class RecordableObjectRecorder;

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
  explicit RecordableObject(std::vector<RecordableShaderProperty> recordShaderProperties,
                            bool disableAnimatorOnPlayback = false)
      : _recordShaderProperties(std::move(recordShaderProperties)),
        _disableAnimatorOnPlayback(disableAnimatorOnPlayback) {}
  // A copy has the authored settings, no sampler and no subscriptions.
  RecordableObject(const RecordableObject& other)
      : engine::Component(other),
        _recordShaderProperties(other._recordShaderProperties),
        _disableAnimatorOnPlayback(other._disableAnimatorOnPlayback) {}

  const std::vector<RecordableShaderProperty>& RecordShaderProperties() const { return _recordShaderProperties; }
  bool DisableAnimatorOnPlayback() const { return _disableAnimatorOnPlayback; }

  // Follows the group's playback notifications.
  void Initialize(RecordableGroup& group);
  // Attaches a sampler for a take, which writes this object's opening
  // snapshot at time 0 as piece `id` at once.
  void AddRecorder(ICharacterEventWriter& eventWriter, int id);
  // Destroys the sampler; throws "attempt to destroy null" without one. The
  // sampler is forgotten in any case.
  void RemoveRecorder();
  // One frame of sampling at `time` ms, when a sampler is attached.
  void ManualLateUpdate(ICharacterEventWriter& eventWriter, int id, int time);
  RecordableObjectRecorder* Recorder() const;

  // While a take replays, the animator (when this object's switch is set)
  // is off, so that recorded transforms are not overwritten.
  void OnPlaybackBegin();
  void OnPlaybackEnd();

 protected:
  void OnDestroy() override;

 private:
  std::vector<RecordableShaderProperty> _recordShaderProperties;
  bool _disableAnimatorOnPlayback = false;
  std::optional<bool> _oldAnimatorState;
  // The sampler (a RecordableObjectRecorder) and the group followed.
  engine::Ref<engine::Component> _recorder;
  engine::Ref<engine::Component> _group;
  engine::Connection _beginConnection = 0, _endConnection = 0;
};

}  // namespace Skitmaster
