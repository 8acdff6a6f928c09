// The prefab loader: any text as a prefab must load or fail with a
// PrefabFormatException, never crash, hang or take unbounded memory.
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/assets/prefab.h"
#include "engine/core/engine.h"
#include "engine/render/texture.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr const char* kSeed = R"(prefab: 1
root:
  name: Rocket
  id: rocket
  position: [0, 1, 0]
  rotation: [0, 0, 90]
  scale: [2, 2, 1]
  components:
    - type: SpriteRenderer
      sprite: {texture: flame.png, rect: [0, 0, 1, 1], pivot: [0.5, 0], pixelsPerUnit: 50}
      color: '#FF8800'
      sortingOrder: 3
  children:
    - name: Body
      active: false
      layer: 5
      tag: Ship
      components:
        - type: MeshFilter
          mesh: {name: Hull, vertices: [0, 0, 0, 1, 0, 0, 0, 1, 0], triangles: [0, 1, 2], uv: [0, 0, 1, 0, 0, 1]}
        - type: MeshRenderer
          materials: [{shader: Unlit/Color, colors: {_Color: [1, 0, 0, 1]}, floats: {_Glow: 0.5}, textures: {_MainTex: flame.png}}]
)";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WriteSeeds({{"rocket.prefab", fuzz::Bytes(kSeed)}});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static engine::Engine engine{engine::EngineConfig{}};
  static const std::shared_ptr<engine::Object> texture = engine::render::Texture2D::Create(1, 1);
  // Every name is the one texture, so that references load and the loader
  // goes on past them.
  const engine::AssetResolver resolver = [](std::string_view) { return texture; };
  try {
    auto object = engine::Prefab::Load(std::string_view(reinterpret_cast<const char*>(data), size), resolver, "fuzz");
    engine::Object::DestroyImmediate(object.get());
  } catch (const engine::PrefabFormatException&) {
  }
  return 0;
}
