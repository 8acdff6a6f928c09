// The asset-bundle reader: any bytes as a bundle must be refused with a
// reason or read, and every asset in it must load or load as null (logged),
// never crash.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/asset_bundle.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/png.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::render::Image image{2, 2, 4, std::vector<std::uint8_t>(16, 200)};
  const std::string prefab =
      "prefab: 1\nroot:\n  name: Poster\n  components:\n    - type: SpriteRenderer\n      sprite: poster.png\n";
  fuzz::WriteSeeds({{"poster.bundle", engine::AssetBundle::Write({
                                           {"Poster", engine::AssetKind::Prefab, fuzz::Bytes(prefab)},
                                           {"poster.png", engine::AssetKind::Texture, engine::render::png::Encode(image)},
                                           {"notes", engine::AssetKind::Text, fuzz::Bytes("hello")},
                                           {"index", engine::AssetKind::Manifest, fuzz::Bytes("bundles: []\n")},
                                       })}});
  // Damaged assets are logged; a fuzzing run would print little else.
  engine::Log::SetHandler([](const engine::LogEntry&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static engine::Engine engine{engine::EngineConfig{}};
  std::string whyNot;
  auto bundle = engine::AssetBundle::FromMemory(std::vector<std::uint8_t>(data, data + size), "fuzz", &whyNot);
  if (!bundle) return 0;
  for (const auto& name : bundle->GetAllAssetNames()) (void)bundle->LoadAsset(name);
  bundle->Unload(true);
  return 0;
}
