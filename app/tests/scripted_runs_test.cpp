// The program itself, run headless from fresh folders with an input script
// and a microphone file: two identical runs record the same take, and two
// playbacks of those takes end on the same picture, byte for byte.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/media/wav_file.h"
#include "engine/testing/test_files.h"

namespace {

namespace fs = std::filesystem;
using engine::testing::ReadBytes;

// Runs the program headless on the folders under `root`; its exit code.
int RunProgram(const fs::path& root, const std::vector<std::string>& args) {
  std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY '" SKITMASTER_PROGRAM "' --headless --data-dir '" +
                        (root / "data").string() + "' --cache-dir '" + (root / "cache").string() + "'";
  for (const auto& a : args) command += " '" + a + "'";
  command += " > '" + (root / "run.log").string() + "' 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadLog(const fs::path& root) {
  const auto bytes = ReadBytes((root / "run.log").string());
  const std::string all(bytes.begin(), bytes.end());
  return all.size() > 4000 ? all.substr(all.size() - 4000) : all;
}

// The contents of the files in `folder`, in the order of their contents (the
// names are new GUIDs in every run).
std::vector<std::vector<std::uint8_t>> Contents(const fs::path& folder) {
  std::vector<std::vector<std::uint8_t>> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) out.push_back(ReadBytes(e.path().string()));
  std::sort(out.begin(), out.end());
  return out;
}

class ScriptedRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    // Twelve seconds of a hummed note as the voice.
    std::vector<std::int16_t> voice(44100 * 12);
    for (std::size_t i = 0; i < voice.size(); ++i) {
      voice[i] = static_cast<std::int16_t>(6000.0 * std::sin(2.0 * 3.14159265358979 * 220.0 * static_cast<double>(i) / 44100.0));
    }
    mic = dir.File("voice.wav");
    engine::media::WriteWavFile(mic, voice, 1, 44100);
    // RECORD at the top, a drag of the middle character down to the left
    // during the take, then STOP.
    script = dir.File("take.input");
    std::ofstream s(script);
    s << "3.0 down 1 640 672\n3.05 up 1 640 672\n";
    s << "8.0 down 2 640 380\n";
    for (int i = 1; i <= 30; ++i) s << 8.0 + 0.033 * i << " move 2 " << 640 - 5 * i << " " << 380 - 2 * i << "\n";
    s << "9.2 up 2 490 320\n";
    s << "10.5 down 3 640 682\n10.55 up 3 640 682\n";
  }
  engine::testing::TempDir dir;
  std::string mic, script;
};

TEST_F(ScriptedRuns, TheSameScriptedTakeTwiceGivesTheSameEventFilesAndTheSameFinalFrames) {
  const fs::path runs[] = {fs::path(dir.File("first")), fs::path(dir.File("second"))};
  for (const auto& root : runs) {
    fs::create_directories(root / "data");
    fs::create_directories(root / "cache");
  }
  // The two takes, side by side.
  std::vector<int> codes(2, -1);
  {
    auto take = [&](int i) {
      codes[i] = RunProgram(runs[i], {"--scene", "Animation", "--frames", "780", "--input", script, "--mic", mic});
    };
    std::thread a(take, 0), b(take, 1);
    a.join();
    b.join();
  }
  for (int i = 0; i < 2; ++i) ASSERT_EQ(codes[i], 0) << ReadLog(runs[i]);
  for (const char* folder : {"character-scripts", "background-scripts", "camera-scripts"}) {
    SCOPED_TRACE(folder);
    const auto first = Contents(runs[0] / "data" / folder), second = Contents(runs[1] / "data" / folder);
    ASSERT_FALSE(first.empty()) << "the take wrote no " << folder;
    EXPECT_EQ(first.size(), second.size());
    EXPECT_TRUE(first == second) << "the two takes differ";
  }
  EXPECT_EQ(Contents(runs[0] / "data" / "character-scripts").size(), 3u);

  // Each take played back in a run of its own, to a moment in the scene: the
  // frame that shows the recorded performance.
  {
    auto play = [&](int i) {
      codes[i] = RunProgram(runs[i], {"--scene", "Player", "--frames", "420", "--screenshot",
                                      (runs[i] / "played.png").string()});
    };
    std::thread a(play, 0), b(play, 1);
    a.join();
    b.join();
  }
  for (int i = 0; i < 2; ++i) ASSERT_EQ(codes[i], 0) << ReadLog(runs[i]);
  const auto first = ReadBytes((runs[0] / "played.png").string()), second = ReadBytes((runs[1] / "played.png").string());
  ASSERT_GT(first.size(), 1000u);
  EXPECT_TRUE(first == second) << "the two playbacks end on different pictures";
}

}  // namespace
