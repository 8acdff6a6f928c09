// The binary form of prefabs and controllers: any bytes must decode or fail
// with a BinaryYamlFormatException, never crash, hang or take unbounded
// memory; what decodes encodes back to the same bytes (one form per tree),
// and loads as a prefab and as a controller or fails with their errors.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "engine/animation/animation_yaml.h"
#include "engine/assets/binary_yaml.h"
#include "engine/assets/prefab.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/texture.h"
#include "fuzz/fuzz_support.h"

namespace {

// The Cloth's {ref: body} names the id of the object it sits on, so this seed carries a reference
// within the tree as well as nested children and number lists.
constexpr const char* kPrefab = R"(prefab: 1
root:
  name: Pip
  id: root
  layer: 8
  components:
    - {type: Animator, controller: controller}
  children:
    - name: Body
      id: body
      tag: Torso
      position: [0, 0.55, 0]
      components:
        - {type: MeshRenderer, materials: [{shader: Skitmaster/CharacterVertexColor}]}
        - {type: CapsuleCollider, radius: 0.35, height: 0.78}
        - {type: Cloth, maxDistances: [0, 0.04, 0.08], capsuleColliders: [{ref: body}]}
)";

constexpr const char* kController = R"(name: Pip
parameters: [{name: Speed, type: float, default: 0}, {name: Wave, type: trigger}]
clips:
  - {name: Idle, loop: true, curves: [{path: Body, property: localScale.y, keys: [[0, 1], [1.2, 1.03], [2.4, 1]]}]}
layers:
  - name: Base Layer
    states: [{name: Idle, motion: Idle}, {name: Wave, motion: Idle}]
    anyState: [{to: Wave, conditions: [{parameter: Wave, mode: if}], duration: 0.1}]
)";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The YAML text is parsed and encoded first, so mutation starts from bytes in the binary form
  // the target decodes.
  fuzz::WriteSeeds({{"pip.prefab", engine::BinaryYaml::Encode(YAML::Load(kPrefab))},
                    {"pip.controller", engine::BinaryYaml::Encode(YAML::Load(kController))}});
  engine::Log::SetHandler([](const engine::LogEntry&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static engine::Engine engine{engine::EngineConfig{}};
  // Both statics are built on the first input and shared by all later ones. The texture comes
  // second, so at exit this pointer is released before the engine is destroyed.
  static const std::shared_ptr<engine::Object> texture = engine::render::Texture2D::Create(1, 1);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  YAML::Node root;
  try {
    root = engine::BinaryYaml::Decode(bytes, "fuzz");
  } catch (const engine::BinaryYamlFormatException&) {
    return 0;
  }
  const auto again = engine::BinaryYaml::Encode(root);
  // The size is compared first, so memcmp never reads past the shorter buffer. The abort makes a
  // mismatch count as a crash for the fuzzer.
  if (again.size() != size || std::memcmp(again.data(), data, size) != 0) std::abort();
  // A controller error must not end the run, since the same bytes are still to be tried as a
  // prefab. An exception of another type escapes and is reported.
  try {
    (void)engine::AnimationYaml::ReadController(root);
  } catch (const engine::AnimationFormatException&) {
  }
  const engine::AssetResolver resolver = [](std::string_view) { return texture; };
  try {
    // Load gets the raw bytes, not the decoded root. The object is destroyed at once because the
    // engine outlives this input and objects would otherwise pile up from run to run.
    auto object = engine::Prefab::Load(bytes, resolver, "fuzz");
    engine::Object::DestroyImmediate(object.get());
  } catch (const engine::PrefabFormatException&) {
  }
  return 0;
}
