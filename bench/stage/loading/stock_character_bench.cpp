// A stock character from its row onto the stage, read from its bundle and
// with its template still in use (the asset provider answers from memory),
// each stock character from its bundle file (read, its character asset
// made, one copy), and one thumbnail photograph, on the headless renderer.
#include <benchmark/benchmark.h>

#include <string>

#include "data/bundles/asset_providers.h"
#include "data/db/db.h"
#include "data/testing/stored_rows.h"
#include "engine/assets/asset_bundle.h"
#include "engine/core/scene_object.h"
#include "stage/characters/character.h"
#include "stage/characters/thumbnailer.h"
#include "stage/loading/character_methods.h"
#include "stage/loading/stage_components.h"
#include "stage/testing/stage_harness.h"

namespace {

using Skitmaster::testing::StageHarness;

Cartoons::Character Pip() {
  return *Cartoons::testing::FirstIn(Cartoons::testing::CharactersOfBundle(std::string("characters/pip/pip")));
}

// Loads from the row (with a recoloured region) until the character is on
// the stage, each iteration; `templateInUse` keeps the template alive.
void LoadFromRows(benchmark::State& state, bool templateInUse) {
  StageHarness h(SKIT_CONTENT_DIR);
  if (!h.MergeCatalog()) {
    state.SkipWithError("no catalog");
    return;
  }
  const auto row = Pip();
  Cartoons::CharacterCustomColor color{0, row.Id, "Fur", 120, 200, 255};
  Cartoons::testing::Add(color);
  std::shared_ptr<engine::SceneObject> held;
  if (templateInUse) {
    h.Run(h.Content().CharacterAssetProvider->Get<engine::SceneObject>(
        *row.BundleName, [&held](std::shared_ptr<engine::SceneObject> t) { held = std::move(t); }));
    if (!held) {
      state.SkipWithError("no template");
      return;
    }
  }
  engine::SceneObject* got = nullptr;
  for (auto _ : state) {
    got = nullptr;
    auto handle = h.Runner()->StartTask(Skitmaster::CharacterMethods::LoadSceneObject(row, h.Content(), nullptr, [&](engine::SceneObject* o) { got = o; }));
    while (!got && handle.IsRunning()) h.RunFrames(1);
    if (!got) {
      state.SkipWithError("the character did not load");
      return;
    }
    state.PauseTiming();
    engine::Object::DestroyImmediate(got);
    state.ResumeTiming();
  }
}

void BM_LoadStockCharacterFromRows(benchmark::State& state) { LoadFromRows(state, false); }
BENCHMARK(BM_LoadStockCharacterFromRows)->Unit(benchmark::kMillisecond);

void BM_LoadStockCharacterFromRowsTemplateInUse(benchmark::State& state) { LoadFromRows(state, true); }
BENCHMARK(BM_LoadStockCharacterFromRowsTemplateInUse)->Unit(benchmark::kMillisecond);

// Every stock character's bundle loaded afresh from its file: the bundle
// read, the character asset built from it, and one copy made.
void BM_LoadStockCharacterBundle(benchmark::State& state) {
  StageHarness h(SKIT_CONTENT_DIR);
  if (!h.MergeCatalog()) {
    state.SkipWithError("no catalog");
    return;
  }
  Skitmaster::RegisterStageComponents();
  const auto rows = Cartoons::testing::StockCharactersBySortKey();
  const auto index = static_cast<std::size_t>(state.range(0));
  if (index >= rows.size()) {
    state.SkipWithError("no such stock character");
    return;
  }
  const std::string bundle = *rows[index].BundleName;
  const std::string file = std::string(SKIT_CONTENT_DIR) + "/StreamingAssets/AssetBundles/" + bundle;
  state.SetLabel(bundle);
  for (auto _ : state) {
    auto b = engine::AssetBundle::FromFile(file, bundle);
    auto character = b ? std::dynamic_pointer_cast<engine::SceneObject>(b->LoadAsset("character")) : nullptr;
    if (!character) {
      state.SkipWithError("the bundle does not load");
      return;
    }
    engine::SceneObject* copy = engine::SceneObject::Instantiate(*character);
    state.PauseTiming();
    engine::Object::DestroyImmediate(copy);
    b->Unload(true);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadStockCharacterBundle)->DenseRange(0, 16)->Unit(benchmark::kMillisecond);

void BM_ThumbnailPhotograph(benchmark::State& state) {
  StageHarness h(SKIT_CONTENT_DIR);
  if (!h.HasGl() || !h.MergeCatalog()) {
    state.SkipWithError("no GL or no catalog");
    return;
  }
  engine::SceneObject* got = nullptr;
  h.Run(Skitmaster::CharacterMethods::LoadSceneObject(Pip(), h.Content(), nullptr, [&](engine::SceneObject* o) { got = o; }));
  auto* ch = got ? got->GetComponent<Skitmaster::Character>() : nullptr;
  if (!ch) {
    state.SkipWithError("no character");
    return;
  }
  h.RunFrames(2);
  for (auto _ : state) {
    std::shared_ptr<engine::render::Texture2D> picture;
    h.Run(Skitmaster::Thumbnailer::TakeThumbnail(ch, [&](std::shared_ptr<engine::render::Texture2D> t) { picture = std::move(t); }));
    benchmark::DoNotOptimize(picture);
  }
}
BENCHMARK(BM_ThumbnailPhotograph)->Unit(benchmark::kMillisecond);

}  // namespace
