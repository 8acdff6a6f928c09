// The catalog merge of a full-size catalog with the shipped genres, into a
// fresh database and into one that already holds it. The genre bundles are
// read once beforehand: the numbers are the merge itself.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>

#include "data/catalog/asset_catalog.h"
#include "data/catalog/catalog_prefabs.h"
#include "data/db/db.h"
#include "data/testing/data_fixture.h"
#include "engine/assets/asset_bundle.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"

namespace {

using namespace Cartoons;

// Times AssetCatalog::MergeCatalog by starting it as a task on a component and ticking the engine
// by hand until the task ends. Setup gathers what a merge needs: an engine, a temporary data
// folder, a made-up catalog and a provider with its genre objects in memory. Each benchmark keeps
// one Setup for all its iterations, so only the state of the database differs between the two.
class Runner : public engine::Component {};

// Hands out genre templates already in memory, in the request's first step.
class PreloadedGenres : public IAssetProvider {
 public:
  std::map<std::string, std::shared_ptr<engine::Object>> objects;
  // Calls back before co_return without suspending, and calls back in every case: a bundle not in
  // the map, or an object that isType rejects, arrives as null.
  engine::FrameTask GetObject(std::string bundle, TypeTest isType, ObjectCallback callback) override {
    auto it = objects.find(bundle);
    callback(it != objects.end() && isType(*it->second) ? it->second : nullptr);
    co_return;
  }
};

// Members are built in this order and destroyed in reverse, so the engine exists before the
// constructor creates a scene object and goes last.
struct Setup {
  engine::Engine engine;
  Cartoons::testing::TempDataFolder folder;
  AssetCatalog catalog;
  std::shared_ptr<PreloadedGenres> genres = std::make_shared<PreloadedGenres>();
  Runner* runner = nullptr;

  Setup() {
    RegisterCatalogComponents();
    for (const char* name : {"genres/space", "genres/sea", "genres/castle"}) {
      auto b = engine::AssetBundle::FromFile(SKIT_CONTENT_DIR "/StreamingAssets/AssetBundles/" + std::string(name), name);
      if (b) genres->objects[name] = b->LoadAsset(b->GetAllAssetNames().front());
      catalog._genreBundleNames.push_back(name);
    }
    catalog._playsets = {{"CUSTOM", 0}, {"Heroes", 1}, {"Critters", 2}, {"Monsters", 3}, {"Robots", 4}};
    const char* sets[] = {"Heroes", "Critters", "Monsters", "Robots"};
    for (int i = 0; i < 80; ++i) {
      // The second flag is set for i = 19, 39, 59 and 79; each leaves 3 when divided by 4, so all
      // four land in "Robots". Every set gets 20 characters.
      catalog._characters.push_back({false, i % 20 == 19, float(i), "Character " + std::to_string(i),
                                     "character/c" + std::to_string(i), "thumb/c" + std::to_string(i),
                                     "medal/c" + std::to_string(i), sets[i % 4]});
    }
    for (int i = 0; i < 40; ++i) {
      catalog._backgrounds.push_back({false, false, float(i), "loc" + std::to_string(i), "Setting " + std::to_string(i),
                                      "background/b" + std::to_string(i), "thumb/b" + std::to_string(i), "Outdoors"});
    }
    runner = engine::SceneObject::Create("runner")->AddComponent<Runner>();
  }
  void Merge() {
    // The task moves on only as the engine ticks, so the loop must tick until the handle stops
    // running.
    auto handle = runner->StartTask(AssetCatalog::MergeCatalog(runner, DB::Connection(), catalog, genres));
    while (handle.IsRunning()) engine.Tick();
  }
};

void BM_MergeIntoFreshDatabase(benchmark::State& state) {
  Setup s;
  for (auto _ : state) {
    state.PauseTiming();
    // The connection is closed before its file is removed, then opened again while the clock is
    // paused, which keeps the cost of opening out of the figure.
    DB::CloseForTesting();
    std::filesystem::remove(DB::DBPath());
    DB::Connection();
    state.ResumeTiming();
    s.Merge();
  }
}
BENCHMARK(BM_MergeIntoFreshDatabase)->Unit(benchmark::kMillisecond);

void BM_MergeIntoExistingDatabase(benchmark::State& state) {
  Setup s;
  // Fills the database before the timed loop, so even the first timed merge meets existing rows.
  s.Merge();
  for (auto _ : state) s.Merge();
}
BENCHMARK(BM_MergeIntoExistingDatabase)->Unit(benchmark::kMillisecond);

}  // namespace
