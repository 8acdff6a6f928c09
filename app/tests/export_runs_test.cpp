// The program itself exporting a seeded cartoon headless (--scene
// ExportVideo --frames N): the same frames give the film every time and the
// same film twice, whatever the machine's load; a run that ends while the
// export goes on says so and leaves nothing behind; a kill during the join
// or the copy into the videos folder leaves nothing after the next start,
// which never touches a finished film, and the next export works; a voice
// damaged after its take keeps the take at start-up and exports in silence.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/testing/export_fixture.h"
#include "app/testing/program_run.h"
#include "data/db/cartoon_methods.h"
#include "engine/testing/test_files.h"
#include "export/cartoon_exporter.h"

namespace Skitmaster::testing {
namespace {

namespace fs = std::filesystem;
using engine::testing::ReadBytes;

// Frames enough for the seeded cartoon's export and the way back to the menu.
constexpr int kExportFrames = 3000;

std::string ReadText(const fs::path& file) {
  const auto bytes = ReadBytes(file.string());
  return std::string(bytes.begin(), bytes.end());
}

// The decoded pictures and sound of a film, one checksum a frame.
std::string DecodedFrames(const fs::path& film) {
  const std::string command = "ffmpeg -v error -i '" + film.string() + "' -map 0 -f framemd5 - 2>&1";
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

// Waits until the run's log holds `line` or the process ends.
bool AwaitLine(const fs::path& log, pid_t pid, const std::string& line) {
  for (;;) {
    if (ReadText(log).find(line) != std::string::npos) return true;
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

class ExportRuns : public ExportTest {
 protected:
  // A run folder holding a copy of the seeded cartoon's data.
  fs::path NewRun(const std::string& name) {
    const fs::path run = root() / name;
    fs::create_directories(run / "cache");
    fs::create_directories(run / "config");
    fs::copy(data(), run / "data", fs::copy_options::recursive);
    fs::remove(run / "data" / "skitmaster.lock");
    return run;
  }
  // The environment that puts a run's videos folder under its own folder.
  static std::vector<std::string> Env(const fs::path& run) {
    return {"HOME=" + run.string(), "XDG_CONFIG_HOME=" + (run / "config").string()};
  }
  static fs::path AlbumOf(const fs::path& run) { return run / "Videos" / "Skitmaster"; }
  static int Export(const fs::path& run, int frames, const std::string& log = "run.log") {
    return RunProgram(run, {"--scene", "ExportVideo", "--frames", std::to_string(frames)}, log, Env(run));
  }
  static std::vector<std::string> Films(const fs::path& run) { return FilesUnder(AlbumOf(run)); }
  static std::vector<std::string> ExportLeftovers(const fs::path& run) {
    return FilesUnder(run / "cache" / "SkitmasterExport");
  }

  void SeedCartoon() {
    BootToMenu();
    cartoon_ = MakeCartoon();
    credits_ = CartoonExporter::CalcCreditsLength(cartoon_);
    Shutdown();
  }
  Cartoons::Cartoon cartoon_;
  float credits_ = 0.0f;
};

TEST_F(ExportRuns, TheSameFramesGiveTheWholeFilmEveryTimeAndTheSameFilmTwice) {
  SeedCartoon();
  // Three at once, for load: the runs' frames and the joins compete.
  const std::vector<fs::path> runs = {NewRun("a"), NewRun("b"), NewRun("c")};
  std::vector<int> codes(runs.size(), -1);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    threads.emplace_back([&, i] { codes[i] = Export(runs[i], kExportFrames); });
  }
  for (auto& t : threads) t.join();
  std::vector<std::string> frames;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(runs[i].filename().string());
    const std::string log = ReadText(runs[i] / "run.log");
    ASSERT_EQ(codes[i], 0) << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
    const auto films = Films(runs[i]);
    ASSERT_EQ(films.size(), 1u) << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
    EXPECT_EQ(films[0].rfind("The Big Race - Ann - ", 0), 0u) << films[0];
    ExpectTheWholeCartoon((AlbumOf(runs[i]) / films[0]).string(), credits_);
    EXPECT_EQ(ExportLeftovers(runs[i]), std::vector<std::string>{});
    frames.push_back(DecodedFrames(AlbumOf(runs[i]) / films[0]));
    EXPECT_GT(frames.back().size(), 1000u);
  }
  for (std::size_t i = 1; i < frames.size(); ++i) EXPECT_TRUE(frames[i] == frames[0]) << "run " << i << " differs";
}

// The run's frames run out while the export goes on: the log says so and
// nothing of it is left; the next run exports the cartoon.
TEST_F(ExportRuns, ARunThatEndsDuringTheExportSaysSoAndLeavesNothing) {
  SeedCartoon();
  const fs::path run = NewRun("short");
  // Ends while the credits are filmed.
  ASSERT_EQ(Export(run, 100), 0);
  const std::string log = ReadText(run / "run.log");
  EXPECT_NE(log.find("did not finish: the run ended first"), std::string::npos) << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
  EXPECT_EQ(ExportLeftovers(run), std::vector<std::string>{});
  EXPECT_EQ(Films(run), std::vector<std::string>{});
  ASSERT_EQ(Export(run, kExportFrames, "next.log"), 0);
  EXPECT_EQ(Films(run).size(), 1u) << ReadText(run / "next.log");
}

// A kill while the clips are joined and while the film is copied into the
// videos folder: the next start removes what each left (and only that:
// a finished film and other files there stay), and the next export works.
TEST_F(ExportRuns, AKillDuringTheJoinOrTheCopyLeavesNothingAfterTheNextStart) {
  SeedCartoon();
  struct Moment {
    const char* name;
    const char* line;
  };
  for (const Moment& m : {Moment{"join", "merge progress:"}, Moment{"copy", "copy:"}}) {
    SCOPED_TRACE(m.name);
    const fs::path run = NewRun(m.name);
    // A finished film from before, a file of the child's own, and what a
    // copy cut short in an earlier run left.
    const fs::path album = AlbumOf(run);
    fs::create_directories(album);
    engine::testing::WriteBytes((album / "Old One - Ann - 01-02-24 9.05.07.mp4").string(), {1, 2, 3});
    engine::testing::WriteBytes((album / ".my notes").string(), {4});
    engine::testing::WriteBytes((album / ".Old One - Ann - 01-02-24 9.06.00.mp4.saving").string(), {5});
    const pid_t pid = StartProgram(run, {"--scene", "ExportVideo", "--frames", std::to_string(kExportFrames)},
                                   "killed.log", Env(run));
    ASSERT_TRUE(AwaitLine(run / "killed.log", pid, m.line)) << ReadText(run / "killed.log");
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before the kill";

    // The next start, on a screen that exports nothing.
    ASSERT_EQ(RunProgram(run, {"--scene", "GenreSelect", "--frames", "120"}, "next.log", Env(run)), 0);
    EXPECT_EQ(ExportLeftovers(run), std::vector<std::string>{}) << "no clip, voice or partly joined film";
    std::vector<std::string> left = Films(run);
    std::sort(left.begin(), left.end());
    // The kill may have come just after the copy was whole.
    std::erase_if(left, [](const std::string& f) { return f.rfind("The Big Race - Ann - ", 0) == 0; });
    EXPECT_EQ(left, (std::vector<std::string>{".my notes", "Old One - Ann - 01-02-24 9.05.07.mp4"}));
    EXPECT_EQ(ReadBytes((album / "Old One - Ann - 01-02-24 9.05.07.mp4").string()), (std::vector<std::uint8_t>{1, 2, 3}));

    ASSERT_EQ(Export(run, kExportFrames, "export.log"), 0);
    int made = 0;
    for (const std::string& f : Films(run)) {
      if (f.rfind("The Big Race - Ann - ", 0) != 0) continue;
      ++made;
      ExpectTheWholeCartoon((album / f).string(), credits_);
    }
    EXPECT_GE(made, 1) << ReadText(run / "export.log");
    EXPECT_EQ(ExportLeftovers(run), std::vector<std::string>{});
  }
}

// Bytes written over a scene's voice after its take: the next start keeps
// the take (its video and performance) with one line naming the voice, and
// the export holds every scene, that one in silence.
TEST_F(ExportRuns, ADamagedVoiceKeepsItsTakeAtStartUpAndExportsInSilence) {
  SeedCartoon();
  const fs::path run = NewRun("damaged");
  const auto scenes = Cartoons::CartoonMethods::Scenes(cartoon_);
  ASSERT_EQ(scenes.size(), 2u);
  const fs::path wav = run / "data" / *scenes[1].AudioRecordingPath;
  {
    std::fstream f(wav, std::ios::in | std::ios::out | std::ios::binary);
    const char junk[20] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
    f.write(junk, sizeof junk);
  }
  ASSERT_EQ(Export(run, kExportFrames), 0);
  const std::string log = ReadText(run / "run.log");
  EXPECT_EQ(log.find("clearing the interrupted take"), std::string::npos);
  EXPECT_NE(log.find(scenes[1].AudioRecordingPath->c_str()), std::string::npos) << "one line names the voice";
  EXPECT_TRUE(fs::exists(wav));
  const auto films = Films(run);
  ASSERT_EQ(films.size(), 1u) << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
  ExpectTheWholeCartoon((AlbumOf(run) / films[0]).string(), credits_, true);
}

}  // namespace
}  // namespace Skitmaster::testing
