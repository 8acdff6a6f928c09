#pragma once
// A character's cloth while it is pinched: the cloth would fight the two
// fingers that scale and turn the character, so the pinch saves every cloth
// component under the character and removes it, and puts it back when the
// pinch ends. Pinches may overlap on one character: the first start saves,
// the last stop restores.
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/physics/cloth.h"
#include "stage/touch/pinch.h"

namespace Skitmaster {

// One cloth component's settings and the object it sat on.
class ClothState {
 public:
  // Copies every setting and the owner, then destroys the component.
  void SaveAndDestroy(engine::Cloth* cloth);
  // A new cloth component on the saved object with the saved settings, or
  // null when that object is gone.
  engine::Cloth* Restore();

  engine::SceneObject* SceneObject() const { return _sceneObject.Get(); }
  const engine::Cloth::Settings& Settings() const { return _settings; }

 private:
  engine::Ref<engine::SceneObject> _sceneObject;
  engine::Cloth::Settings _settings;
  bool _enabled = true;
};

class CharacterCloth : public engine::Component, public Pinch::IHandler {
 public:
  CharacterCloth() = default;
  CharacterCloth(const CharacterCloth& other) : engine::Component(other) {}

  void OnPinchStart() override;
  void OnPinchStop() override;
  void DisableCloth();
  void EnableCloth();

  // The cloth components now on the character (empty entries while pinched).
  std::vector<engine::Cloth*> ClothComponents() const;
  bool IsPinched() const { return _pinchDepth > 0; }

 protected:
  void Start() override;

 private:
  std::vector<engine::Ref<engine::Cloth>> _clothComponents;
  std::vector<std::optional<ClothState>> _savedClothState;
  int _pinchDepth = 0;
};

}  // namespace Skitmaster
