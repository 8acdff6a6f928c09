/*
 * Turns the asset table into a pointer-to-index map in Awake, leaving out empty entries, so
 * GetResourceId is a hash lookup rather than a scan.
 */
#include "stage/settings/character_event_context.h"

namespace Skitmaster {

void CharacterEventContext::Awake() {
  _resourceIds.clear();
  for (std::size_t i = 0; i < _resources.size(); ++i) {
    if (_resources[i]) _resourceIds[_resources[i].get()] = static_cast<int>(i);
  }
}

int CharacterEventContext::GetResourceId(const engine::Object* resource) const {
  if (!resource) return -1;
  auto it = _resourceIds.find(resource);
  return it == _resourceIds.end() ? -1 : it->second;
}

}  // namespace Skitmaster
