#pragma once
// KeepAlive: an object that goes away at the next scene load unless it was
// asked to stay for it. PersistOverNextSceneChange arms it (and every
// KeepAlive below it) for exactly one load; each load disarms it again. An
// object still in its first frame is never taken by a load: the load that
// brought it in does not count. An object below a parent belongs to that
// parent: loads never take it on their own (a setting stays on the stage
// for as long as the stage holds it).
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/scene.h"

namespace Skitmaster {

class KeepAlive : public engine::Component {
 public:
  // Leaves its parent, survives scene loads, and stays for the next one.
  void PersistOverNextSceneChange();
  bool IsKeptAlive() const { return _keepAlive; }
  bool IsInitializing() const { return _initializing; }

 protected:
  void Awake() override;
  void Start() override { _initializing = false; }
  void OnDestroy() override;

 private:
  void OnSceneLoaded(engine::Scene* scene, engine::LoadSceneMode mode);

  bool _keepAlive = false;
  bool _initializing = true;
  engine::Connection _sceneLoaded = 0;
};

}  // namespace Skitmaster
