/*
 * Resolves the property name on first use; an id of 0 still counts as kept.
 */
#include "recording/events/recordable_object.h"

#include "engine/render/shader.h"

namespace Skitmaster {

int RecordableShaderProperty::Id() const {
  if (!_id) _id = engine::render::Shader::PropertyToID(_name);
  return *_id;
}

}  // namespace Skitmaster
