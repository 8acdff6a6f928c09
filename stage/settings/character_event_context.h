#pragma once
// CharacterEventContext: a setting's table of shared assets (sprites and the
// like) that events name by number, the index in the table.
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"

namespace Skitmaster {

class CharacterEventContext : public engine::Component {
 public:
  CharacterEventContext() = default;
  explicit CharacterEventContext(std::vector<std::shared_ptr<engine::Object>> resources)
      : _resources(std::move(resources)) {}
  CharacterEventContext(const CharacterEventContext& other) : Component(other), _resources(other._resources) {}

  // The entry `resourceId` as a T; null when the id is negative or past the
  // table, or the entry is empty or not a T.
  template <typename T>
  std::shared_ptr<T> GetResource(int resourceId) const {
    if (resourceId < 0 || static_cast<std::size_t>(resourceId) >= _resources.size()) return nullptr;
    return std::dynamic_pointer_cast<T>(_resources[static_cast<std::size_t>(resourceId)]);
  }
  // The index of `resource` as the table stood when the component was
  // created (a later duplicate wins); -1 for null or an asset not in it.
  int GetResourceId(const engine::Object* resource) const;

  const std::vector<std::shared_ptr<engine::Object>>& resources() const { return _resources; }
  // Appends an entry; GetResource finds it, GetResourceId does not.
  void AddResource(std::shared_ptr<engine::Object> resource) { _resources.push_back(std::move(resource)); }

 protected:
  void Awake() override;

 private:
  std::vector<std::shared_ptr<engine::Object>> _resources;
  std::unordered_map<const engine::Object*, int> _resourceIds;
};

}  // namespace Skitmaster
