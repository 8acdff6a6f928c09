// Opening the app database and listing the library with every cartoon's
// scenes, as the main menu does: 200 recorded cartoons of 7 scenes each.
#include <benchmark/benchmark.h>

#include "data/db/cartoon_methods.h"
#include "data/db/cartoon_tool.h"
#include "data/db/data_files.h"
#include "data/db/db.h"
#include "data/testing/data_fixture.h"
#include "data/testing/stored_rows.h"

namespace {

using namespace Cartoons;

// Fills a library in one transaction, then measures three costs on it: opening plus listing,
// listing alone, and opening alone. Every benchmark makes its temporary folder before seeding, and
// seeding ends with the connection closed, so the next call to DB::Connection opens the database
// again. With 200 cartoons of 7 scenes, 1400 scene rows are written, each with one thumbnail row.
void Seed(int cartoons, int scenes) {
  auto& c = DB::Connection();
  c.RunInTransaction([&] {
    Genre genre;
    genre.Id = 1;
    SceneType type;
    type.Id = 1;
    for (int i = 0; i < cartoons; ++i) {
      Cartoon cartoon = CartoonTool::MakeNewCartoon(genre);
      // Stored before its scenes, because they are made from cartoon.Id; likewise each scene is
      // stored before the thumbnail that carries its id.
      Cartoons::testing::Add(cartoon, c);
      for (int k = 0; k < scenes; ++k) {
        CartoonScene s = CartoonTool::MakeNewScene(cartoon.Id, type, k);
        s.AudioRecordingPath = NewRelPath("audio-recordings", ".wav");
        Cartoons::testing::Add(s, c);
        Thumbnail t{0, s.Id, 0, NewRelPath("thumbnails", ".png")};
        Cartoons::testing::Add(t, c);
      }
    }
  });
  DB::CloseForTesting();
}

void BM_OpenAndListLibrary(benchmark::State& state) {
  testing::TempDataFolder folder;
  Seed(200, 7);
  std::size_t scenes = 0;
  for (auto _ : state) {
    auto& c = DB::Connection();
    // Reset on every pass, so the counter reports the scenes of one listing and not a sum over the
    // iterations.
    scenes = 0;
    for (const auto& cartoon : CartoonTool::GetRecordedCartoonsAndCleanup(c)) {
      scenes += CartoonMethods::Scenes(cartoon).size();
    }
    benchmark::DoNotOptimize(scenes);
    // Closes inside the timed region: the next pass has to open again, and the figure includes the
    // close.
    DB::CloseForTesting();
  }
  state.counters["scenes"] = static_cast<double>(scenes);
}
BENCHMARK(BM_OpenAndListLibrary)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The same listing on a connection that is already open.
void BM_ListLibraryOpen(benchmark::State& state) {
  Cartoons::testing::TempDataFolder folder;
  Seed(200, 7);
  // Opened once before the loop and kept, so opening is not timed here.
  auto& c = Cartoons::DB::Connection();
  for (auto _ : state) {
    std::size_t scenes = 0;
    for (const auto& cartoon : Cartoons::CartoonTool::GetRecordedCartoonsAndCleanup(c)) {
      scenes += Cartoons::CartoonMethods::Scenes(cartoon).size();
    }
    benchmark::DoNotOptimize(scenes);
  }
}
BENCHMARK(BM_ListLibraryOpen)->Unit(benchmark::kMillisecond);

// Opening alone: the schema check and seeding of every start.
void BM_OpenOnly(benchmark::State& state) {
  Cartoons::testing::TempDataFolder folder;
  Seed(200, 7);
  for (auto _ : state) {
    // Taking the address hands the benchmark a result to keep without reading any rows.
    benchmark::DoNotOptimize(&Cartoons::DB::Connection());
    Cartoons::DB::CloseForTesting();
  }
}
BENCHMARK(BM_OpenOnly)->Unit(benchmark::kMillisecond);

}  // namespace
