/*
 * Swaps cloth components for saved copies of their settings and back again. Start lists the
 * components, and the two vectors then share indices, so a saved state returns to the slot it came
 * from. The pinch handlers count nesting, so only the outermost start and stop touch the cloth.
 */
#include "stage/touch/character_cloth.h"

#include "engine/core/scene_object.h"

namespace Skitmaster {

void ClothState::SaveAndDestroy(engine::Cloth* cloth) {
  // The fields are read before DestroyImmediate, after which cloth must not be used.
  _sceneObject = cloth->sceneObject();
  _settings = cloth->settings();
  _enabled = cloth->enabled();
  engine::Object::DestroyImmediate(cloth);
}

engine::Cloth* ClothState::Restore() {
  engine::SceneObject* owner = _sceneObject.Get();
  if (!owner) return nullptr;
  auto* cloth = owner->AddComponent<engine::Cloth>();
  cloth->SetSettings(_settings);
  cloth->SetEnabled(_enabled);
  return cloth;
}

void CharacterCloth::Start() {
  _clothComponents.clear();
  for (auto* c : sceneObject()->GetComponentsInChildren<engine::Cloth>(true)) _clothComponents.emplace_back(c);
}

std::vector<engine::Cloth*> CharacterCloth::ClothComponents() const {
  std::vector<engine::Cloth*> out;
  for (const auto& c : _clothComponents) out.push_back(c.Get());
  return out;
}

void CharacterCloth::OnPinchStart() {
  if (_pinchDepth++ == 0) DisableCloth();
}

void CharacterCloth::OnPinchStop() {
  if (_pinchDepth == 0) return;  // a stop without its start
  if (--_pinchDepth == 0) EnableCloth();
}

void CharacterCloth::DisableCloth() {
  if (_clothComponents.empty()) return;
  if (_savedClothState.size() != _clothComponents.size()) _savedClothState.assign(_clothComponents.size(), std::nullopt);
  for (std::size_t i = 0; i < _clothComponents.size(); ++i) {
    engine::Cloth* cloth = _clothComponents[i].Get();
    // Empty slots are skipped, so a second call in a row keeps the state already saved.
    if (!cloth) continue;
    ClothState state;
    state.SaveAndDestroy(cloth);
    _savedClothState[i] = std::move(state);
    _clothComponents[i] = nullptr;
  }
}

void CharacterCloth::EnableCloth() {
  if (_savedClothState.empty()) return;
  for (std::size_t i = 0; i < _savedClothState.size() && i < _clothComponents.size(); ++i) {
    if (!_savedClothState[i]) continue;
    _clothComponents[i] = _savedClothState[i]->Restore();
    // Clearing the slot stops a later call from adding a second cloth to the same object.
    _savedClothState[i].reset();
  }
}

}  // namespace Skitmaster
