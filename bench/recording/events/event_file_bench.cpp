// Writing and reading the event files of one 60-second take at 60 frames per
// second: seven characters of twenty pieces, each piece changing every
// frame, as an idle animation makes them. A character's root moves, turns
// and scales (dragged and pinched); its other pieces turn (posed and
// animated limbs). The poses are computed before timing, as the sampler
// reads them from the transforms.
//
// Their peer, BM_PeerTake60s: the same bytes without events: copied in
// memory once ("copy"), written to the same seven files with one call each
// ("write"), or read from them in the readers' buffer size ("read"). The
// take's own figures are the event work on top of these.
//
// Each take is written to new files, as a real one is (a take's files are
// named afresh). The CPU column is the calling thread's; "cpu_all_ms" adds
// the threads it hands work to.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/testing/cpu_time.h"
#include "recording/events/event_files.h"

namespace {

using namespace Skitmaster;
using namespace Skitmaster::CharacterEvents;

constexpr int kCharacters = 7;
constexpr int kPieces = 20;
constexpr int kFrames = 60 * 60;

std::string PathFor(int character) {
  return (std::filesystem::temp_directory_path() /
          ("bench_cevt_" + std::to_string(::getpid()) + "_" + std::to_string(character) + ".bin"))
      .string();
}

struct Poses {
  // By frame, then piece.
  std::vector<engine::Quaternion> rotations;
  std::vector<engine::Vector3> positions;
  Poses() {
    rotations.reserve(kFrames * kPieces);
    positions.reserve(kFrames);
    for (int f = 0; f < kFrames; ++f) {
      const float s = static_cast<float>(f) * 0.01f;
      positions.emplace_back(s, s * 0.5f, 0.0f);
      for (int p = 0; p < kPieces; ++p) {
        rotations.push_back(engine::quat::Euler(5.0f * p + s, 3.0f * s, 40.0f * s + p));
      }
    }
  }
};

const Poses& ThePoses() {
  static const Poses poses;
  return poses;
}

// With `turningLimbs` false the limbs move instead of turning: the same
// number of records without the Euler-angle conversion of rotations.
std::size_t WriteTake(bool turningLimbs) {
  const Poses& poses = ThePoses();
  BinaryEventFactory factory;
  std::vector<std::unique_ptr<ICharacterEventWriter>> writers;
  for (int c = 0; c < kCharacters; ++c) writers.push_back(factory.MakeWriter(PathFor(c)));
  Position3DEvent position;
  Rotation3DEvent rotation;
  Scale2DEvent scale;
  std::size_t events = 0;
  for (int f = 0; f < kFrames; ++f) {
    const int t = f * 1000 / 60;
    for (int c = 0; c < kCharacters; ++c) {
      ICharacterEventWriter& w = *writers[static_cast<std::size_t>(c)];
      position = Position3DEvent(0, t, poses.positions[static_cast<std::size_t>(f)]);
      scale = Scale2DEvent(0, t, 1.0f + 0.001f * static_cast<float>(f), 1.0f);
      w.Write(position);
      w.Write(scale);
      events += 2;
      for (int p = 0; p < kPieces; ++p) {
        if (turningLimbs) {
          rotation = Rotation3DEvent(p, t, poses.rotations[static_cast<std::size_t>(f * kPieces + p)]);
          w.Write(rotation);
        } else {
          position = Position3DEvent(p, t, poses.positions[static_cast<std::size_t>(f)]);
          w.Write(position);
        }
        ++events;
      }
    }
  }
  for (auto& w : writers) w->Stop();
  return events;
}

void RemoveTakeFiles() {
  for (int c = 0; c < kCharacters; ++c) std::filesystem::remove(PathFor(c));
}

// The processor time of every thread over the timed parts of a benchmark,
// a millisecond counter per iteration.
class AllThreadsCpu {
 public:
  void Start() { at_ = engine::testing::ProcessCpuMs(); }
  void Stop() { total_ += engine::testing::ProcessCpuMs() - at_; }
  void Report(benchmark::State& state) const {
    state.counters["cpu_all_ms"] = benchmark::Counter(total_, benchmark::Counter::kAvgIterations);
  }

 private:
  double at_ = 0.0;
  double total_ = 0.0;
};

std::uintmax_t TakeBytes() {
  std::uintmax_t bytes = 0;
  for (int c = 0; c < kCharacters; ++c) bytes += std::filesystem::file_size(PathFor(c));
  return bytes;
}

void BM_WriteTake60s(benchmark::State& state) {
  ThePoses();
  std::size_t events = 0;
  AllThreadsCpu cpu;
  for (auto _ : state) {
    state.PauseTiming();
    RemoveTakeFiles();
    state.ResumeTiming();
    cpu.Start();
    events = WriteTake(state.range(0) != 0);
    cpu.Stop();
  }
  cpu.Report(state);
  state.counters["events"] = static_cast<double>(events);
  state.counters["file_bytes"] = static_cast<double>(TakeBytes());
  RemoveTakeFiles();
}
BENCHMARK(BM_WriteTake60s)->ArgName("turning_limbs")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_ReadTake60s(benchmark::State& state) {
  WriteTake(state.range(0) != 0);
  BinaryEventFactory factory;
  AllThreadsCpu cpu;
  for (auto _ : state) {
    cpu.Start();
    std::int64_t sum = 0;
    for (int c = 0; c < kCharacters; ++c) {
      auto reader = factory.MakeReader(PathFor(c));
      for (const ICharacterEvent* e : reader->Read()) {
        if (e) sum += e->AbsoluteTime();
      }
    }
    benchmark::DoNotOptimize(sum);
    cpu.Stop();
  }
  cpu.Report(state);
  state.counters["file_bytes"] = static_cast<double>(TakeBytes());
  RemoveTakeFiles();
}
BENCHMARK(BM_ReadTake60s)->ArgName("turning_limbs")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The take's files, as bytes.
std::vector<std::vector<char>> TakeFiles() {
  WriteTake(true);
  std::vector<std::vector<char>> files;
  for (int c = 0; c < kCharacters; ++c) {
    std::vector<char> bytes(std::filesystem::file_size(PathFor(c)));
    const int fd = ::open(PathFor(c).c_str(), O_RDONLY);
    if (fd < 0 || ::read(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) bytes.clear();
    if (fd >= 0) ::close(fd);
    files.push_back(std::move(bytes));
  }
  return files;
}

void BM_PeerTake60s(benchmark::State& state) {
  const auto files = TakeFiles();
  std::size_t total = 0;
  for (const auto& f : files) total += f.size();
  std::vector<char> copy(total);
  std::vector<char> buffer(64 * 1024);
  for (auto _ : state) {
    if (state.range(0) == 1) {
      state.PauseTiming();
      RemoveTakeFiles();
      state.ResumeTiming();
    }
    std::size_t at = 0;
    for (int c = 0; c < kCharacters; ++c) {
      const auto& bytes = files[static_cast<std::size_t>(c)];
      if (state.range(0) == 0) {
        std::memcpy(copy.data() + at, bytes.data(), bytes.size());
        at += bytes.size();
      } else if (state.range(0) == 1) {
        const int fd = ::open(PathFor(c).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
          state.SkipWithError("cannot write the take's files");
        }
        if (fd >= 0) ::close(fd);
      } else {
        const int fd = ::open(PathFor(c).c_str(), O_RDONLY | O_CLOEXEC);
        while (fd >= 0 && ::read(fd, buffer.data(), buffer.size()) > 0) {
        }
        if (fd >= 0) ::close(fd);
      }
    }
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.counters["file_bytes"] = static_cast<double>(total);
  RemoveTakeFiles();
}
BENCHMARK(BM_PeerTake60s)->ArgName("copy_write_read")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
