// Per-frame cost of the stage characters' own components: seven characters,
// each with blinking, four posed limbs and a cape of cloth, stepped frame by
// frame (their animators are the engine's and run in both cases).
#include <benchmark/benchmark.h>

#include "engine/animation/animation_yaml.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/physics/cloth.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_shapes.h"
#include "engine/render/renderer.h"
#include "platform/tween/tween.h"
#include "stage/characters/character.h"
#include "stage/characters/eye_blink.h"
#include "stage/characters/limb.h"
#include "stage/touch/character_cloth.h"

namespace {

using namespace engine;

// The curve paths are resolved by object name, so they must match the Body and ArmL objects that
// MakeCharacter creates under the root. Each curve ends on the value it began with (scale 1, then
// 1.03 at 1.2 s, then 1 at 2.4 s), so the loop has no jump. The EyeBlink trigger is declared, but
// no state here depends on it.
constexpr const char* kController = R"(
name: Bench
parameters: [{name: EyeBlink, type: trigger}]
clips:
  - name: Idle
    loop: true
    curves:
      - {path: Body, property: localScale.y, keys: [[0, 1], [1.2, 1.03], [2.4, 1]]}
      - {path: Body/ArmL, property: localEulerAngles.x, keys: [[0, -10], [1.2, 10], [2.4, -10]]}
layers:
  - name: Base Layer
    states: [{name: Blend Tree, motion: Idle}]
)";

// Both variants get the same animator, mesh, capsule and joint objects, so that the two benchmarks
// differ only by the added components and the cape.
SceneObject* MakeCharacter(bool withComponents, float x) {
  auto* root = SceneObject::Create("character");
  root->transform()->SetPosition({x, 0, 0});
  auto* animator = root->AddComponent<Animator>(AnimationYaml::LoadController(kController));
  render::MeshBuilder shape;
  shape.Ellipsoid({0.3f, 0.4f, 0.3f}, 10, 16);
  auto mesh = shape.ToMesh("body");
  auto* body = SceneObject::Create("Body", root);
  body->transform()->SetLocalPosition({0, 0.6f, 0});
  body->AddComponent<render::MeshFilter>()->SetSharedMesh(mesh);
  auto* capsule = body->AddComponent<CapsuleCollider>();
  capsule->SetRadius(0.32f);
  capsule->SetHeight(0.8f);
  for (const char* name : {"ArmL", "ArmR", "LegL", "LegR"}) {
    auto* joint = SceneObject::Create(name, body);
    auto* tip = SceneObject::Create(std::string(name) + "Tip", joint);
    tip->transform()->SetLocalPosition({0, -0.3f, 0});
    if (withComponents) tip->AddComponent<Skitmaster::Limb>();
  }
  if (!withComponents) return root;
  auto* ch = root->AddComponent<Skitmaster::Character>();
  ch->SetAnimator(animator);
  auto* blink = root->AddComponent<Skitmaster::EyeBlink>();
  blink->SetAnimator(animator);
  blink->SetTiming(0.05f, 0.02f);  // far more often than any character blinks
  auto* cape = SceneObject::Create("Cape", body);
  cape->transform()->SetLocalPosition({0, 0.25f, 0.25f});
  render::MeshBuilder grid;
  grid.Grid({0.6f, 0.62f}, 6, 8, true);
  cape->AddComponent<render::MeshFilter>()->SetSharedMesh(grid.ToMesh("cape"));
  auto* cloth = cape->AddComponent<Cloth>();
  Cloth::Settings s;
  // One entry per vertex, in the order of the grid the cape's mesh is made from. The first number
  // is 0 along the top and grows linearly below it: y = -0.31 gives 0.3 * 0.31 / 0.62 = 0.15. The
  // -0.01 margin keeps a top vertex at exactly 0 despite rounding.
  for (const auto& v : grid.positions()) s.coefficients.push_back({v.y > -0.01f ? 0.0f : 0.3f * -v.y / 0.62f, 0.0f});
  s.capsuleColliders.push_back(capsule);
  s.clothSolverFrequency = 60.0f;  // as the stock capes
  cloth->SetSettings(s);
  root->AddComponent<Skitmaster::CharacterCloth>();
  return root;
}

// The engine must exist before the characters and outlive the loop. Everything ahead of the state
// loop is untimed.
void Run(benchmark::State& state, bool withComponents) {
  Engine e;
  platform::tween::Tweens::Init({});
  std::vector<SceneObject*> cast;
  // Places the characters one unit apart, at x from -3 to 3.
  for (int i = 0; i < 7; ++i) cast.push_back(MakeCharacter(withComponents, static_cast<float>(i) - 3.0f));
  e.Tick();
  if (withComponents) {
    for (auto* c : cast) {
      // The limbs sit on the tips, two levels below Body's parent, hence the search through
      // children: four per character, 28 in all.
      for (auto* limb : c->GetComponentsInChildren<Skitmaster::Limb>()) limb->StartOverriding(quat::AngleAxis(30, {0, 0, 1}));
    }
  }
  for (int i = 0; i < 30; ++i) e.Tick();  // fades over, cloth settled
  for (auto _ : state) e.Tick();
}

// Each time covers a whole engine tick; subtracting the bare figures' time leaves the cost of the
// components and cloth.
void BM_SevenCharactersFrame(benchmark::State& state) { Run(state, true); }
void BM_SevenBareFiguresFrame(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_SevenCharactersFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SevenBareFiguresFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
