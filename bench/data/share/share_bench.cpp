// Importing a shared character on the main thread (target: under 100 ms),
// and refusing a zip bomb (target: within 1 s, with memory bounded by the
// copy buffer rather than by what the bomb inflates to).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "data/db/db.h"
#include "data/share/character_serializer.h"
#include "data/testing/data_fixture.h"
#include "data/testing/stored_rows.h"
#include "engine/render/png.h"
#include "engine/testing/test_files.h"
#include "platform/zip/zip.h"

namespace {

namespace fs = std::filesystem;
using namespace Cartoons;

// A picture of the app's own sizes with photo-like noise, so that it
// compresses as little as a real one.
void WritePicture(const testing::TempDataFolder& folder, const std::string& rel, int w, int h) {
  std::mt19937 rng(static_cast<unsigned>(w * 31 + h));
  engine::render::Image img{w, h, 4, {}};
  img.pixels.resize(static_cast<std::size_t>(w) * h * 4);
  for (auto& p : img.pixels) p = static_cast<std::uint8_t>(rng());
  engine::render::png::WriteFile((folder.data() / rel).string(), img);
}

void BM_ImportCharacter(benchmark::State& state) {
  engine::testing::TempDir out;
  const std::string zipPath = out.File("character.zip");
  {
    testing::TempDataFolder library;
    fs::create_directories(library.data() / "custom-characters");
    WritePicture(library, "custom-characters/thumb.png", 330, 440);
    WritePicture(library, "custom-characters/medal.png", 512, 512);
    WritePicture(library, "custom-characters/face.png", 512, 512);
    auto& c = DB::Connection();
    Character ch;
    ch.BundleName = "characters/bob";
    ch.ThumbnailName = "custom-characters/thumb.png";
    ch.MedallionName = "custom-characters/medal.png";
    ch.IsCustom = true;
    Cartoons::testing::Add(ch, c);
    for (int i = 0; i < 6; ++i) {
      CharacterCustomColor color{0, ch.Id, "Region" + std::to_string(i), 10 * i, 20, 30};
      Cartoons::testing::Add(color, c);
    }
    CharacterTextureReplace face{0, ch.Id, "Face", "custom-characters/face.png"};
    Cartoons::testing::Add(face, c);
    CharacterSerializer::VorloExport(c, ch.Id, zipPath);
  }
  testing::TempDataFolder library;
  auto& c = DB::Connection();
  Character stock;
  stock.BundleName = "characters/bob";
  Cartoons::testing::Add(stock, c);
  int n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(CharacterSerializer::VorloImport(zipPath, c, "gallery-" + std::to_string(++n)));
  }
  state.counters["zip_kB"] = static_cast<double>(fs::file_size(zipPath)) / 1024.0;
}
BENCHMARK(BM_ImportCharacter)->Unit(benchmark::kMillisecond);

long MaxRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// An archive whose one entry inflates to 1 GiB of zeros while its headers
// declare 100 bytes. Made from a file on disk, so that making it does not
// raise this process's peak memory.
void MakeLyingBomb(const std::string& zipPath, const std::string& scratch) {
  {
    std::ofstream zeros(scratch, std::ios::binary);
    const std::string block(1 << 20, '\0');
    for (int i = 0; i < 1024; ++i) zeros.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
  zip_t* za = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
  const auto i = static_cast<zip_uint64_t>(zip_file_add(za, "custom-characters/bomb.png",
                                                        zip_source_file(za, scratch.c_str(), 0, -1), 0));
  zip_set_file_compression(za, i, ZIP_CM_DEFLATE, 9);
  zip_close(za);
  fs::remove(scratch);
  auto bytes = engine::testing::ReadBytes(zipPath);
  for (std::size_t at = 0; at + 4 <= bytes.size(); ++at) {
    const std::uint32_t sig = engine::testing::U32(bytes, at);
    if (sig == 0x04034b50) engine::testing::SetU32(bytes, at + 22, 100);
    if (sig == 0x02014b50) engine::testing::SetU32(bytes, at + 24, 100);
  }
  engine::testing::WriteBytes(zipPath, bytes);
}

void BM_RefuseZipBomb(benchmark::State& state) {
  engine::testing::TempDir out;
  const std::string zipPath = out.File("bomb.zip");
  MakeLyingBomb(zipPath, out.File("zeros"));
  const long before = MaxRssKb();
  int n = 0;
  for (auto _ : state) {
    try {
      Vorlo::Zip::UnzipDirectory(zipPath, out.File("x" + std::to_string(++n)));
      state.SkipWithError("the bomb was extracted");
    } catch (const Vorlo::ZipException&) {
    }
  }
  state.counters["zip_kB"] = static_cast<double>(fs::file_size(zipPath)) / 1024.0;
  state.counters["peak_rss_growth_kB"] = static_cast<double>(MaxRssKb() - before);
}
BENCHMARK(BM_RefuseZipBomb)->Unit(benchmark::kMillisecond);

}  // namespace
