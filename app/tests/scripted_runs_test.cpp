// The program itself, run headless from fresh folders with an input script
// and a microphone file: two identical runs record the same take, and two
// playbacks of those takes end on the same picture, byte for byte; a run
// killed at any moment of a take leaves, after the next start, a scene that
// is either unrecorded or holds one whole take.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/testing/program_run.h"
#include "data/db/rows.h"
#include "data/testing/stored_rows.h"
#include "engine/media/wav_file.h"
#include "engine/testing/test_files.h"

namespace {

namespace fs = std::filesystem;
using engine::testing::ReadBytes;
using Skitmaster::testing::LogHolds;
using Skitmaster::testing::RunAndKillWhen;
using Skitmaster::testing::RunProgram;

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


// What a scene of a take folder's rows and files says, after a start-up.
struct SceneTake {
  bool recorded = false;  // a voice path is set
  std::vector<std::string> faults;
};

bool HoldsWholeWav(const fs::path& file) {
  try {
    return !engine::media::ReadWav(ReadBytes(file.string())).samples.empty();
  } catch (const std::exception&) {
    return false;
  }
}

// An MP4 whose index was written: a "moov" box.
bool HoldsIndexedMp4(const fs::path& file) {
  const auto bytes = ReadBytes(file.string());
  const std::string all(bytes.begin(), bytes.end());
  return all.find("moov") != std::string::npos;
}

// Every scene of the library under `data`: either unrecorded (no file named,
// no video) or one whole take (the voice, the video and the event files all
// there and complete); and no file in a take folder that no row names.
std::vector<std::string> HalfTakes(const fs::path& data, int& recordedScenes) {
  std::vector<std::string> faults;
  Cartoons::testing::Connection c(data / "database.db");
  std::set<std::string> named;
  auto exists = [&](const Cartoons::Text& path) {
    if (!path) return false;
    named.insert(*path);
    std::error_code ec;
    return fs::is_regular_file(data / *path, ec);
  };
  recordedScenes = 0;
  for (const auto& scene : Cartoons::testing::Every<Cartoons::CartoonScene>(c)) {
    const std::string id = "scene " + std::to_string(scene.Id) + ": ";
    const auto scripts = Cartoons::testing::ScriptsOf(scene.Id, c);
    const auto videos = Cartoons::testing::VideosOf(scene.Id, c);
    if (!scene.AudioRecordingPath) {
      if (!videos.empty()) faults.push_back(id + "a video row without a take");
      if (scene.BackgroundScriptPath || scene.CameraScriptPath) faults.push_back(id + "event files without a take");
      for (const auto& s : scripts) {
        if (s.ScriptPath) faults.push_back(id + "a character script without a take");
      }
      continue;
    }
    ++recordedScenes;
    if (!exists(scene.AudioRecordingPath) || !HoldsWholeWav(data / *scene.AudioRecordingPath)) {
      faults.push_back(id + "the voice is missing or partial");
    }
    if (videos.size() != 1) faults.push_back(id + std::to_string(videos.size()) + " video rows");
    for (const auto& v : videos) {
      if (!exists(v.Path) || !HoldsIndexedMp4(data / *v.Path)) faults.push_back(id + "the video is missing or partial");
    }
    if (!exists(scene.BackgroundScriptPath) || !exists(scene.CameraScriptPath)) {
      faults.push_back(id + "a setting or camera event file is missing");
    }
    if (scripts.empty()) faults.push_back(id + "no character script");
    for (const auto& s : scripts) {
      if (!exists(s.ScriptPath)) faults.push_back(id + "a character's event file is missing");
    }
  }
  for (const auto& t : Cartoons::testing::Every<Cartoons::Thumbnail>(c)) exists(t.Path);
  for (const char* folder : {"audio-recordings", "videos", "character-scripts", "camera-scripts", "background-scripts"}) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(data / folder, ec)) {
      const std::string relative = std::string(folder) + "/" + e.path().filename().string();
      if (!named.contains(relative)) faults.push_back(relative + " is named by no row");
    }
  }
  return faults;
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
    s << "8.0 down 2 640 205\n";
    for (int i = 1; i <= 30; ++i) s << 8.0 + 0.033 * i << " move 2 " << 640 - 5 * i << " " << 205 - 2 * i << "\n";
    s << "9.2 up 2 490 145\n";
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

// A take killed at moments from its start to its end: the next start leaves
// each scene unrecorded or whole, with no file that no row names.
TEST_F(ScriptedRuns, AKillAtAnyMomentOfATakeLeavesNoHalfTakeAfterTheNextStart) {
  struct Moment {
    const char* name;
    const char* line;  // the log line after which the kill comes
    int delayMs;
  };
  const Moment moments[] = {
      {"while_recording", "Start recording:", 300},  {"late_in_the_take", "Start recording:", 1500},
      {"at_stop", "stop:", 0},                       {"while_the_voice_saves", "SavWav.AsyncSave:", 0},
      {"after_the_voice_save", "SavWav.AsyncSave:", 250}, {"after_the_take", "PlayScene:entry", 0},
  };
  constexpr std::size_t kMoments = std::size(moments);
  std::vector<fs::path> roots;
  for (const auto& m : moments) {
    roots.push_back(fs::path(dir.File(m.name)));
    fs::create_directories(roots.back() / "data");
    fs::create_directories(roots.back() / "cache");
  }
  std::vector<bool> killed(kMoments, false);
  std::vector<int> restarted(kMoments, -1);
  auto trial = [&](std::size_t i) {
    killed[i] = RunAndKillWhen(roots[i], {"--scene", "Animation", "--frames", "900", "--input", script, "--mic", mic},
                               [&] { return LogHolds(roots[i], moments[i].line); }, moments[i].delayMs);
    // The next start, which sweeps what a take left, opening a screen that
    // keeps every cartoon (the main menu would remove a cartoon without a
    // recorded scene, and with it what its take left).
    restarted[i] = RunProgram(roots[i], {"--scene", "GenreSelect", "--frames", "120"});
  };
  for (std::size_t first = 0; first < kMoments; first += 3) {
    std::vector<std::thread> running;
    for (std::size_t i = first; i < std::min(first + 3, kMoments); ++i) running.emplace_back(trial, i);
    for (auto& t : running) t.join();
  }
  int unrecorded = 0, whole = 0;
  for (std::size_t i = 0; i < kMoments; ++i) {
    SCOPED_TRACE(moments[i].name);
    const auto killedLog = ReadBytes((roots[i] / "killed.log").string());
    ASSERT_TRUE(killed[i]) << "the run ended before the kill:\n" << std::string(killedLog.begin(), killedLog.end());
    ASSERT_EQ(restarted[i], 0) << ReadLog(roots[i]);
    int recorded = 0;
    const auto faults = HalfTakes(roots[i] / "data", recorded);
    for (const auto& f : faults) ADD_FAILURE() << f;
    (recorded > 0 ? whole : unrecorded) += 1;
  }
  // The moments reach both ends: takes cut off, and takes kept.
  EXPECT_GT(unrecorded, 0);
  EXPECT_GT(whole, 0);
}

// The script of a child who, on character select (at 1920x1080), taps DRAW,
// draws a filled ring, goes forward to the turntable, taps FINISH, types the
// name "Blob" and confirms.
std::string DrawAndFinishScript() {
  std::vector<std::pair<double, std::string>> lines;
  int finger = 0;
  auto tap = [&](double t, double x, double y) {
    ++finger;
    lines.emplace_back(t, std::to_string(t) + " down " + std::to_string(finger) + " " + std::to_string(x) + " " + std::to_string(y));
    lines.emplace_back(t + 0.05, std::to_string(t + 0.05) + " up " + std::to_string(finger) + " " + std::to_string(x) + " " +
                                     std::to_string(y));
  };
  tap(8.0, 1822, 573);  // DRAW
  ++finger;
  for (int i = 0; i <= 48; ++i) {
    const double a = i / 48.0 * 6.2832, t = 11.0 + i / 60.0;
    lines.emplace_back(t, std::to_string(t) + (i == 0 ? " down " : " move ") + std::to_string(finger) + " " +
                              std::to_string(960 + 200 * std::cos(a)) + " " + std::to_string(560 + 200 * std::sin(a)));
  }
  lines.emplace_back(11.9, "11.9 up " + std::to_string(finger) + " 1160 560");
  tap(12.5, 110, 580);    // the fill tool
  tap(13.0, 960, 560);    // inside the ring
  tap(13.5, 110, 715);    // the pen again
  tap(14.5, 1840, 1004);  // forward: the turntable
  tap(24.0, 1778.5, 1004);  // FINISH
  tap(30.0, 960, 520);    // the name's field
  lines.emplace_back(30.5, "30.5 text Blob");
  tap(32.0, 1840, 1004);  // done
  std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string text;
  for (const auto& l : lines) text += l.second + "\n";
  return text;
}

// The drawn characters of a library, and the files of "drawn-characters"
// that no row names.
struct DrawnLibrary {
  std::vector<Cartoons::Character> rows;
  std::vector<std::string> unnamedFiles;
};
DrawnLibrary ReadDrawn(const fs::path& data) {
  DrawnLibrary lib;
  Cartoons::testing::Connection c(data / "database.db");
  lib.rows = Cartoons::testing::CharactersOfBundle(Cartoons::Character::TEMPLATE_BUNDLENAME, c);
  std::set<std::string> named;
  for (const auto& ch : lib.rows) {
    named.insert(ch.ThumbnailName.value_or(""));
    named.insert(ch.MedallionName.value_or(""));
  }
  for (const auto& d : Cartoons::testing::Every<Cartoons::DrawnCharacter>(c)) {
    const std::string image = d.ImagePath.value_or("");
    named.insert(image);
    named.insert(image.substr(0, image.size() - 4) + ".picker");
  }
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(data / "drawn-characters", ec)) {
    const std::string relative = "drawn-characters/" + e.path().filename().string();
    if (!named.contains(relative)) lib.unnamedFiles.push_back(relative);
  }
  return lib;
}

// A kill between forward on the canvas and the name given after FINISH: the
// next start leaves the library with only finished drawn characters (the
// one finished before stays whole), and the next drawing is finished.
TEST_F(ScriptedRuns, AKillBeforeADrawnCharacterIsFinishedLeavesNothingOfItAfterTheNextStart) {
  const std::string drawScript = dir.File("draw.input");
  std::ofstream(drawScript) << DrawAndFinishScript();
  const std::vector<std::string> drawArgs = {"--size", "1920x1080", "--scene", "CharacterSelect", "--frames", "2200",
                                             "--input", drawScript};
  // A library with one finished drawn character.
  const fs::path seed = dir.File("seed");
  fs::create_directories(seed / "data");
  fs::create_directories(seed / "cache");
  ASSERT_EQ(RunProgram(seed, drawArgs), 0) << ReadLog(seed);
  const DrawnLibrary seeded = ReadDrawn(seed / "data");
  ASSERT_EQ(seeded.rows.size(), 1u) << ReadLog(seed);
  ASSERT_EQ(seeded.rows[0].HumanReadableName_en, std::optional<std::string>("Blob"));
  ASSERT_FALSE(seeded.rows[0].IsHidden);

  struct Moment {
    const char* name;
    const char* line;  // the log line after which the kill comes
    int delayMs;
  };
  const Moment moments[] = {
      {"just_after_the_save", "rle - raw size", 0},
      {"on_the_turntable", "save mesh:", 0},
      {"while_it_spins_or_is_named", "save mesh:", 2500},
  };
  constexpr std::size_t kMoments = std::size(moments);
  std::vector<fs::path> roots;
  for (const auto& m : moments) {
    roots.push_back(fs::path(dir.File(m.name)));
    fs::copy(seed, roots.back(), fs::copy_options::recursive);
    fs::remove(roots.back() / "data" / "skitmaster.lock");
  }
  std::vector<bool> killed(kMoments, false);
  std::vector<int> restarted(kMoments, -1);
  auto trial = [&](std::size_t i) {
    killed[i] = RunAndKillWhen(roots[i], drawArgs, [&] { return LogHolds(roots[i], moments[i].line); },
                               moments[i].delayMs);
    restarted[i] = RunProgram(roots[i], {"--scene", "CharacterSelect", "--frames", "120"});
  };
  std::vector<std::thread> running;
  for (std::size_t i = 0; i < kMoments; ++i) running.emplace_back(trial, i);
  for (auto& t : running) t.join();
  for (std::size_t i = 0; i < kMoments; ++i) {
    SCOPED_TRACE(moments[i].name);
    const auto killedLog = ReadBytes((roots[i] / "killed.log").string());
    ASSERT_TRUE(killed[i]) << "the run ended before the kill:\n" << std::string(killedLog.begin(), killedLog.end());
    ASSERT_EQ(restarted[i], 0) << ReadLog(roots[i]);
    const DrawnLibrary lib = ReadDrawn(roots[i] / "data");
    ASSERT_EQ(lib.rows.size(), 1u) << "an unfinished drawn character stayed";
    EXPECT_EQ(lib.rows[0].Id, seeded.rows[0].Id);
    EXPECT_FALSE(lib.rows[0].IsHidden);
    for (const auto& f : lib.unnamedFiles) ADD_FAILURE() << f << " is named by no row";
    for (const auto& p : {lib.rows[0].ThumbnailName, lib.rows[0].MedallionName}) {
      EXPECT_TRUE(fs::is_regular_file(roots[i] / "data" / p.value_or("-"))) << p.value_or("");
    }
  }
  // The next drawing, from the first of these libraries, is finished.
  ASSERT_EQ(RunProgram(roots[0], drawArgs), 0) << ReadLog(roots[0]);
  const DrawnLibrary after = ReadDrawn(roots[0] / "data");
  ASSERT_EQ(after.rows.size(), 2u);
  for (const auto& row : after.rows) {
    EXPECT_FALSE(row.IsHidden);
    EXPECT_EQ(row.HumanReadableName_en, std::optional<std::string>("Blob"));
  }
  EXPECT_TRUE(after.unnamedFiles.empty());
}

}  // namespace
