#pragma once
// Shared helpers of the animation tests.
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/scene_object.h"

namespace engine::animtest {

// Writes "enter:<state>" and "exit:<state>" (with the layer when not 0).
class RecordingBehaviour : public StateMachineBehaviour {
 public:
  explicit RecordingBehaviour(std::shared_ptr<std::vector<std::string>> log) : log_(std::move(log)) {}
  void OnStateEnter(Animator&, const AnimatorStateInfo& info, int layer) override { Note("enter:", info, layer); }
  void OnStateExit(Animator&, const AnimatorStateInfo& info, int layer) override { Note("exit:", info, layer); }

 private:
  void Note(const char* what, const AnimatorStateInfo& info, int layer) {
    log_->push_back(what + info.name + (layer ? "@" + std::to_string(layer) : std::string()));
  }
  std::shared_ptr<std::vector<std::string>> log_;
};

// A clip that holds localPosition.x at `x` (length `length`).
inline std::shared_ptr<AnimationClip> HoldX(float x, float length = 1.0f, bool loop = true, std::string path = {}) {
  auto clip = std::make_shared<AnimationClip>("x=" + std::to_string(x));
  clip->SetCurve(std::move(path), AnimatedProperty::PositionX, AnimationCurve::Linear(0.0f, x, length, x));
  clip->SetLooping(loop);
  return clip;
}

// An object with an animator that the test steps by hand.
inline Animator* ManualAnimator(std::shared_ptr<const AnimatorController> controller, SceneObject** object = nullptr) {
  SceneObject* o = SceneObject::Create("Animated");
  auto* a = o->AddComponent<Animator>(std::move(controller));
  a->SetEnabled(false);
  if (object) *object = o;
  return a;
}

inline float X(const Animator* a) { return a->transform()->localPosition().x; }

}  // namespace engine::animtest
