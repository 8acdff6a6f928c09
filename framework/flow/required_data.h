#pragma once
// The hand-over of records between screens: one anonymous slot that the
// screen being left fills and the next screen empties, and named records
// that stay until someone takes them by their name.
//
//   store->Push(std::make_shared<StoryArcController::RequiredData>(cartoon));
//   ... next screen:
//   auto record = store->Pop<StoryArcController::RequiredData>();  // null if absent or of another type
#include <map>
#include <memory>
#include <string>

#include "engine/core/component.h"

namespace Skitmaster {

// A hand-over record: what one screen gives the next.
class IRequiredData {
 public:
  virtual ~IRequiredData() = default;
  // Whether every field that the target screen needs is set.
  virtual bool Verify() const = 0;
};

// The single anonymous hand-over slot, and named records that stay until
// they are taken.
class RequiredDataManager : public engine::Component {
 public:
  static RequiredDataManager* Instance() { return s_instance; }

  // Replaces whatever the slot holds.
  void Push(std::shared_ptr<IRequiredData> data) { _requiredData = std::move(data); }
  // The slot's record if it is a T, else null; the slot is emptied either way.
  template <typename T>
  std::shared_ptr<T> Pop() {
    auto data = std::move(_requiredData);
    _requiredData.reset();
    return std::dynamic_pointer_cast<T>(data);
  }
  bool HasRequiredData() const { return _requiredData != nullptr; }

  void Push(const std::string& name, std::shared_ptr<IRequiredData> data) { _namedRequiredData[name] = std::move(data); }
  // Null when no record has that name (nothing changes); else the record if
  // it is a T, else null, and the record is removed either way.
  template <typename T>
  std::shared_ptr<T> Pop(const std::string& name) {
    auto it = _namedRequiredData.find(name);
    if (it == _namedRequiredData.end()) return nullptr;
    auto data = std::move(it->second);
    _namedRequiredData.erase(it);
    return std::dynamic_pointer_cast<T>(data);
  }
  bool HasRequiredData(const std::string& name) const { return _namedRequiredData.contains(name); }

 protected:
  void Awake() override { s_instance = this; }
  void OnDestroy() override {
    if (s_instance == this) s_instance = nullptr;
  }

 private:
  static inline RequiredDataManager* s_instance = nullptr;
  std::shared_ptr<IRequiredData> _requiredData;
  std::map<std::string, std::shared_ptr<IRequiredData>, std::less<>> _namedRequiredData;
};

}  // namespace Skitmaster
