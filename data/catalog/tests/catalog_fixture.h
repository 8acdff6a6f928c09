/*
 * Points the engine's data, cache, resource and streaming paths at a temporary folder, registers
 * the catalog components and creates a scene object whose Runner starts the tests' tasks. The
 * write helpers stack up: prefab text becomes bytes, the bytes a bundle with the single asset
 * "main", and the bundle a file under sa/AssetBundles. RunUntilDone then steps frames until the
 * work a test started reports its end.
 */
#pragma once
// Content folders for the catalog tests: built-in resources and the
// read-only assets folder with its bundles, under a fresh data folder.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "data/catalog/asset_catalog.h"
#include "data/catalog/catalog_prefabs.h"
#include "data/db/db.h"
#include "data/testing/data_fixture.h"
#include "engine/assets/asset_bundle.h"
#include "engine/core/application.h"
#include "engine/testing/engine_fixture.h"

namespace Cartoons::testing {

// Adds nothing to Component; tests need a concrete one to call StartTask on and to hand to the
// merge.
class Runner : public engine::Component {};

class ContentTest : public engine::testing::EngineTest {
 protected:
  // folder_ is a member, so it already exists when this body asks it for paths.
  ContentTest() {
    engine::Application::Config config;
    config.dataPath = folder_.data().string();
    config.cachePath = folder_.cache().string();
    config.resourcesPath = (folder_.root() / "res").string();
    config.streamingAssetsPath = (folder_.root() / "sa").string();
    engine::Application::Configure(config);
    std::filesystem::create_directories(folder_.root() / "res");
    std::filesystem::create_directories(folder_.root() / "sa" / "AssetBundles");
    RegisterCatalogComponents();
    runner_ = engine::SceneObject::Create("runner")->AddComponent<Runner>();
  }

  std::filesystem::path BundlePath(const std::string& name) const { return folder_.root() / "sa" / "AssetBundles" / name; }
  void WriteFile(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) const {
    // Names such as "genres/space" contain a folder, which an ofstream would not create by itself.
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  void WriteBundle(const std::string& name, const std::vector<engine::AssetBundle::Entry>& entries) const {
    WriteFile(BundlePath(name), engine::AssetBundle::Write(entries));
  }
  static std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
  void WritePrefabBundle(const std::string& name, const std::string& yaml) const {
    WriteBundle(name, {{"main", engine::AssetKind::Prefab, Bytes(yaml)}});
  }

  // File requests finish on worker threads: give them real time.
  static bool RunUntilDone(const std::function<bool()>& done, int maxMs = 5000) {
    // The limit counts rounds of one frame plus at least 1 ms of sleep, so the real wait can
    // exceed maxMs.
    for (int i = 0; i < maxMs; ++i) {
      if (done()) return true;
      engine::testing::RunFrames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }

  TempDataFolder folder_;
  Runner* runner_ = nullptr;
};

}  // namespace Cartoons::testing
