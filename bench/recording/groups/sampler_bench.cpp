// The sampling step of a take with seven characters of twenty pieces each,
// writing real event files: per frame, the main-thread time of all seven
// groups' sampling and event writing. "moving": every piece turns and every
// root moves each frame (the worst case, an idle animation on everyone);
// "dragged": each root moves and two limbs are posed, the rest stands still
// (a child dragging and posing); "still": nothing moves. The counter
// bytes_per_60s is the size of the event files of 3600 such frames.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "recording/events/event_files.h"
#include "recording/groups/recordable_group.h"
#include "stage/characters/character.h"

namespace {

using namespace Skitmaster;
namespace fs = std::filesystem;

constexpr int kCharacters = 7;
constexpr int kPieces = 20;

enum Motion { kStill = 0, kDragged = 1, kMoving = 2 };

void BM_SampleSevenCharacters(benchmark::State& state) {
  const auto motion = static_cast<Motion>(state.range(0));
  engine::Engine engine;
  BinaryEventFactory factory;
  std::vector<RecordableGroup*> groups;
  std::vector<std::vector<engine::Transform*>> pieces(kCharacters);
  std::vector<std::string> paths;
  for (int c = 0; c < kCharacters; ++c) {
    engine::SceneObject* root = engine::SceneObject::Create("character " + std::to_string(c));
    root->AddComponent<Character>();
    root->AddComponent<RecordableObject>();
    engine::SceneObject* parent = root;
    for (int p = 1; p < kPieces; ++p) {
      engine::SceneObject* piece = engine::SceneObject::Create("piece " + std::to_string(p), parent);
      piece->AddComponent<RecordableObject>();
      if (p % 5 == 0) parent = piece;  // limbs of a few joints
    }
    auto* group = root->AddComponent<RecordableGroup>(RecordableGroup::EType::Character);
    group->AddMissingRecordableObjectChildren();
    for (auto& o : group->RecordableObjects()) pieces[c].push_back(o.Get()->transform());
    paths.push_back((fs::temp_directory_path() /
                     ("bench_sampler_" + std::to_string(::getpid()) + "_" + std::to_string(c) + ".bin"))
                        .string());
    group->AddRecorders(factory.MakeWriter(paths.back()), 0.0);
    groups.push_back(group);
  }
  int frame = 0;
  std::int64_t frames = 0;
  for (auto _ : state) {
    const float t = static_cast<float>(frame) / 60.0f;
    if (motion != kStill) {
      for (int c = 0; c < kCharacters; ++c) {
        pieces[c][0]->SetLocalPosition({std::sin(t + c) * 4.0f, std::cos(t * 0.7f + c), 0.0f});
        const int posed = motion == kMoving ? kPieces : 3;
        for (int p = 1; p < posed; ++p) pieces[c][p]->SetLocalEulerAngles({0, 0, std::sin(t * 3 + p) * 40.0f});
      }
    }
    auto t0 = std::chrono::steady_clock::now();
    for (RecordableGroup* g : groups) g->SampleFrame();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    ++frame;
    ++frames;
  }
  for (RecordableGroup* g : groups) g->RemoveRecorders();
  std::uintmax_t bytes = 0;
  for (const auto& p : paths) {
    bytes += fs::file_size(p);
    fs::remove(p);
  }
  state.counters["bytes_per_60s"] = static_cast<double>(bytes) * 3600.0 / static_cast<double>(frames);
}

BENCHMARK(BM_SampleSevenCharacters)
    ->ArgName("still0_dragged1_moving2")
    ->Arg(kStill)
    ->Arg(kDragged)
    ->Arg(kMoving)
    ->Iterations(3600)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
