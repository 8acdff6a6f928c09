// Frame cost of animated characters: each has a 20-bone rig, a 1-D blend
// tree of three looping clips (rotation and position on every bone), an eye
// layer, and key-frame events.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animation_events.h"
#include "engine/animation/animator.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace {

using namespace engine;

constexpr int kBones = 20;

// Receives the clips' "Step" events. It sits on the same object as the Animator, and the count
// gives each event a small piece of real work to do.
class Footsteps : public Component {
 public:
  void Step() { ++steps; }
  int steps = 0;
};

// Lists a parent before its children. The first three limbs add four paths each, taking the list
// from 4 to 16; the last stops at 19 because of the kBones - 1 bound, which keeps one place for
// the head, Head19. The clips and the rig both use this list, so a path changed here changes in
// both.
std::vector<std::string> BonePaths() {
  // A spine of four, then arms, legs and head hanging off it.
  std::vector<std::string> paths = {"Hips", "Hips/Spine", "Hips/Spine/Chest", "Hips/Spine/Chest/Neck"};
  const char* limbs[] = {"Hips/Spine/Chest/ArmL", "Hips/Spine/Chest/ArmR", "Hips/LegL", "Hips/LegR"};
  for (const char* limb : limbs) {
    std::string p = limb;
    for (int i = 0; i < 4 && static_cast<int>(paths.size()) < kBones - 1; ++i) {
      paths.push_back(p);
      p += "/Seg" + std::to_string(i);
    }
  }
  while (static_cast<int>(paths.size()) < kBones) paths.push_back("Hips/Spine/Chest/Neck/Head" + std::to_string(paths.size()));
  return paths;
}

// The first and last keys of each curve are equal, so the loop closes without a jump. The phase
// value raises the middle key and does not shift it in time: bone 19 peaks 1.9 degrees above the
// amplitude, which keeps the bones' curves from being identical.
std::shared_ptr<AnimationClip> Cycle(const std::vector<std::string>& paths, float amplitude, float length) {
  auto clip = std::make_shared<AnimationClip>("cycle");
  clip->SetLooping(true);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const float phase = static_cast<float>(i) * 0.1f;
    clip->SetCurve(paths[i], "localEulerAngles.z",
                   AnimationCurve::FromPoints({{0, -amplitude}, {length * 0.5f, amplitude + phase}, {length, -amplitude}}));
    clip->SetCurve(paths[i], "localPosition.y",
                   AnimationCurve::FromPoints({{0, 0.1f}, {length * 0.25f, 0.12f}, {length * 0.75f, 0.08f}, {length, 0.1f}}));
  }
  // The name has to match the one registered in BM_FiftyCharacters. Each of the four cycle clips
  // carries this event at its midpoint.
  clip->AddEvent({length * 0.5f, "Step", ""});
  return clip;
}

std::shared_ptr<const AnimatorController> CharacterController() {
  const auto paths = BonePaths();
  AnimatorControllerBuilder b("Character");
  b.Int("Action").Bool("IsTalking").Float("Speed").Int("Direction").Trigger("CharacterAction").Trigger("EyeBlink");
  auto& base = b.Layer("Base Layer");
  // The thresholds 0, 0.5 and 1 span the Speed values that MakeCharacter hands out. A speed of
  // 0.25 falls between the first two clips, while 0.5 lands exactly on the middle one.
  base.State("Blend Tree")
      .Motion(BlendTree::Make1D("Speed", {{Cycle(paths, 5, 2.0f), 0.0f}, {Cycle(paths, 20, 1.0f), 0.5f},
                                          {Cycle(paths, 35, 0.6f), 1.0f}}));
  base.State("Action").Motion(Cycle(paths, 50, 0.8f));
  base.Transition("Blend Tree", "Action").When("CharacterAction").Duration(0.2f);
  // The way back has an exit time and no condition, so a triggered character returns to the blend
  // tree by itself and can be triggered again later.
  base.Transition("Action", "Blend Tree").ExitTime(1.0f).Duration(0.2f);
  auto blinkClip = std::make_shared<AnimationClip>("blink");
  blinkClip->SetCurve("Hips/Spine/Chest/Neck", "localScale.y", AnimationCurve::FromPoints({{0, 1}, {0.1f, 0.1f}, {0.2f, 1}}));
  auto& eyes = b.Layer("Eyes");
  eyes.State("Open");
  eyes.State("Blink").Motion(blinkClip);
  eyes.Transition("Open", "Blink").When("EyeBlink");
  eyes.Transition("Blink", "Open").ExitTime(1.0f);
  return b.Build();
}

// Builds the rig by walking each path from the root, one name at a time. For "Hips/Spine", the
// first pass finds the existing Hips and moves start to 5; the second creates Spine under it and
// stops, as no slash is left.
SceneObject* MakeCharacter(const std::shared_ptr<const AnimatorController>& controller, int index) {
  SceneObject* root = SceneObject::Create("Character" + std::to_string(index));
  for (const std::string& path : BonePaths()) {
    SceneObject* parent = root;
    std::size_t start = 0;
    while (true) {
      std::size_t slash = path.find('/', start);
      std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
      Transform* t = parent->transform()->Find(name);
      // Looking for the child first lets paths share their ancestors. Without it, every path would
      // grow its own chain of Hips and the rig would have far more than 20 bones.
      parent = t ? t->sceneObject() : SceneObject::Create(name, parent);
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
  }
  root->AddComponent<Footsteps>();
  auto* animator = root->AddComponent<Animator>(controller);
  animator->SetFloat("Speed", static_cast<float>(index % 5) / 4.0f);
  return root;
}

void BM_FiftyCharacters(benchmark::State& state) {
  Engine engine;
  AnimationEvents::Register<Footsteps>("Step", &Footsteps::Step);
  auto controller = CharacterController();
  std::vector<Animator*> animators;
  for (int i = 0; i < 50; ++i) animators.push_back(MakeCharacter(controller, i)->GetComponent<Animator>());
  engine.Tick();
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    // 97 and 31 share no factor with 50, so the triggers work their way round all the characters
    // instead of hitting the same few: frame 97 picks number 47, frame 194 number 44.
    if (frame % 97 == 0) animators[frame % 50]->SetTrigger("CharacterAction");
    if (frame % 31 == 0) animators[frame % 50]->SetTrigger("EyeBlink");
    engine.Tick();
  }
  state.counters["characters"] = 50;
  state.counters["bones"] = kBones;
}
BENCHMARK(BM_FiftyCharacters)->Unit(benchmark::kMicrosecond);

}  // namespace
