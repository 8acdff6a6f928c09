// The export screen on the booted app: a cartoon of two recorded scenes
// (one with a mood) goes into the videos folder as one MP4 that ffprobe
// reads as H.264 1280x720 at 30 fps with AAC 44.1 kHz stereo, the title, the
// takes and the credits end to end with their sound where it belongs; a
// damaged voice shows the failure dialogue and leaves nothing behind.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cmath>
#include <thread>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include "app/testing/export_fixture.h"
#include "data/db/cartoon_methods.h"
#include "data/db/cartoon_tool.h"
#include "data/db/db.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/testing/sound_levels.h"
#include "engine/core/scene.h"
#include "engine/media/wav_file.h"
#include "engine/testing/engine_fixture.h"
#include "engine/tasks/thread_pool.h"
#include "engine/testing/test_files.h"
#include "export/cartoon_exporter.h"
#include "framework/objects/scene_object_extensions.h"
#include "platform/photos/camera_roll.h"
#include "platform/video/testing/test_video.h"
#include "screens/export/export_video_controller.h"
#include "screens/menu/main_menu_controller.h"

namespace Skitmaster::testing {
namespace {

namespace fs = std::filesystem;
using engine::testing::Rms;
using engine::testing::RunFrames;
using engine::testing::RunUntil;

// Samples a second, used both to decode the film for the loudness checks and to turn one AAC frame
// of 1024 samples into seconds.
constexpr int kRate = 44100;

// What ffprobe says of a file's first video ("v") or sound ("a") stream.
std::map<std::string, std::string> FfProbe(const std::string& path, const char* stream) {
  // The path is quoted because film names hold spaces. The nw=1 format drops the section lines,
  // leaving one key=value pair on each line.
  const std::string command = std::string("ffprobe -v error -select_streams ") + stream +
                              ":0 -show_entries stream=codec_name,profile,width,height,r_frame_rate,sample_rate,"
                              "channels,duration -of default=nw=1 '" + path + "'";
  std::map<std::string, std::string> out;
  FILE* p = popen(command.c_str(), "r");
  // If the command cannot be started the map stays empty, and the callers' comparisons fail on
  // empty strings.
  if (!p) return out;
  char line[512];
  while (std::fgets(line, sizeof line, p)) {
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    // Split at the first equals sign: "r_frame_rate=30/1" becomes the key r_frame_rate with the
    // value 30/1. Lines without one are skipped.
    if (const auto eq = s.find('='); eq != std::string::npos) out[s.substr(0, eq)] = s.substr(eq + 1);
  }
  pclose(p);
  return out;
}

class ExportScreenTest : public ExportTest {
 protected:
  // Null while the scene is not there or has no root objects, so tests assert on the result before
  // using it. The controller is looked for on the first root object.
  static ExportVideoController* Screen() {
    auto* scene = engine::SceneManager::GetSceneByName("ExportVideo");
    return scene && !scene->GetRootGameObjects().empty()
               ? scene->GetRootGameObjects()[0]->GetComponent<ExportVideoController>()
               : nullptr;
  }

  // Opens the screen for `cartoon` and runs until its completion.
  void Export(const Cartoons::Cartoon& cartoon) {
    // The callback runs long after this method has returned, so it records the result in a member
    // and not in a local. It then leads back to the main menu, where the tests wait before they go
    // on.
    ASSERT_TRUE(ExportVideoController::ProceedToScreen(cartoon, [this](bool didExport) {
      completions.push_back(didExport);
      MainMenuController::ProceedToScreen(didExport, std::nullopt, nullptr);
    }));
    ASSERT_TRUE(RunUntilInScreen(EScreens::ExportVideo));
  }

  // A list and not a flag, so that comparing it with a single value also proves the completion
  // came exactly once.
  std::vector<bool> completions;
};

TEST_F(ExportScreenTest, ACartoonOfTwoScenesGoesIntoTheVideosFolderAsOneWholeMp4) {
  BootToMenu();
  const auto cartoon = MakeCartoon();
  const float credits = CartoonExporter::CalcCreditsLength(cartoon);
  Export(cartoon);
  ExportVideoController* screen = Screen();
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(screen->IsExporting());
  ASSERT_TRUE(RunPacedUntil([&] { return !completions.empty(); }));
  EXPECT_EQ(completions, std::vector<bool>{true});
  ASSERT_TRUE(RunUntilInScreen(EScreens::MainMenu));

  const auto saved = FilesUnder(Album());
  ASSERT_EQ(saved.size(), 1u);
  // Only the start of the name is compared, because the rest depends on the time of the export.
  EXPECT_EQ(saved[0].rfind("The Big Race - Ann - ", 0), 0u) << saved[0];
  const std::string file = (Album() / saved[0]).string();
  auto video = FfProbe(file, "v"), audio = FfProbe(file, "a");
  EXPECT_EQ(video["codec_name"], "h264");
  EXPECT_EQ(video["width"], "1280");
  EXPECT_EQ(video["height"], "720");
  EXPECT_EQ(video["r_frame_rate"], "30/1");
  EXPECT_EQ(audio["codec_name"], "aac");
  EXPECT_EQ(audio["profile"], "LC");
  EXPECT_EQ(audio["sample_rate"], "44100");
  EXPECT_EQ(audio["channels"], "2");
  // Asserted before the conversion, since std::stod throws on an empty string.
  ASSERT_FALSE(video["duration"].empty());
  ASSERT_FALSE(audio["duration"].empty());
  const double videoSeconds = std::stod(video["duration"]), audioSeconds = std::stod(audio["duration"]);
  // The title, the two takes of 2.0 and 1.5 seconds, and the credits. Each of these four clips may
  // be off by one frame, which allows 4 / 30, about 0.13 seconds.
  const double expected = CartoonExporter::TitleLength() + 2.0 + 1.5 + credits;
  EXPECT_NEAR(videoSeconds, expected, 4.0 / 30.0) << "a frame per clip";
  // Sound is coded in frames of 1024 samples, so its end may miss the picture's by one of them:
  // 1024 / 44100 is about 23 ms, plus 1 ms for rounding.
  EXPECT_NEAR(audioSeconds, videoSeconds, 1024.0 / kRate + 1e-3);

  // The starts of the first take, the second take and the credits, in seconds from the start of
  // the film.
  const double t0 = CartoonExporter::TitleLength(), t1 = t0 + 2.0, t2 = t1 + 1.5;
  engine::DecodedAudio sound = engine::DecodeAudioFile(file, 2, kRate);
  // Each window stays clear of the joins by a tenth of a second or more, so that sound at the edge
  // of one clip does not count for its neighbour.
  EXPECT_LT(Rms(sound, 0.1, t0 - 0.1), 0.002) << "the title is silent";
  EXPECT_GT(Rms(sound, t0 + 0.1, t0 + 0.9), 0.05) << "the first scene's voice";
  // The music is held to a lower level than the voice, 0.005 against 0.05, but still above the
  // 0.002 that counts as silence.
  EXPECT_GT(Rms(sound, t0 + 1.1, t1 - 0.1), 0.005) << "its mood's music after the voice";
  EXPECT_GT(Rms(sound, t1 + 0.1, t1 + 0.65), 0.05) << "the second scene's voice";
  EXPECT_LT(Rms(sound, t1 + 0.85, t2 - 0.1), 0.002) << "no music under the scene without a mood";
  EXPECT_LT(Rms(sound, t2 + 0.1, t2 + credits - 0.2), 0.002) << "the credits are silent";

  // The export's own folder keeps only the finished file.
  EXPECT_EQ(FilesUnder(ExportVideoController::ExportDir()), std::vector<std::string>{saved[0]});
}

TEST_F(ExportScreenTest, ADamagedVoiceShowsTheFailureDialogueAndLeavesNothingBehind) {
  BootToMenu();
  const auto cartoon = MakeCartoon();
  const auto scenes = Cartoons::CartoonMethods::Scenes(cartoon);
  const auto wav = data() / *scenes[1].AudioRecordingPath;
  // Twenty bytes of 7 cannot be read as a WAV, which has to begin with the letters RIFF. The file
  // is damaged after the cartoon is made, so the database still points to the take.
  std::vector<std::uint8_t> damaged(20, 7);
  engine::testing::WriteBytes(wav.string(), damaged);
  Export(cartoon);
  ExportVideoController* screen = Screen();
  ASSERT_NE(screen, nullptr);
  // Waits for the dialogue and not for a completion, because none comes until a button is tapped.
  ASSERT_TRUE(RunPacedUntil([&] { return screen->FailureDialogue()->sceneObject()->activeSelf(); }));
  RunFrames(30);
  EXPECT_FALSE(screen->SavingDialogue()->sceneObject()->activeSelf());
  EXPECT_TRUE(completions.empty()) << "the child decides: Retry or Cancel";
  EXPECT_TRUE(FilesUnder(ExportVideoController::ExportDir()).empty()) << "no clip, WAV or video is left";
  EXPECT_TRUE(FilesUnder(Album()).empty());

  // Searched for under the failure dialogue only, since the saving dialogue has a child of the
  // same name.
  auto* cancel = Vorlo::Core::Extensions::SceneObjectExtensions::FindChildSceneObjectByName(
      screen->FailureDialogue()->sceneObject(), "Cancel");
  ASSERT_NE(cancel, nullptr);
  Tap(CentreOf(cancel));
  ASSERT_TRUE(RunUntil([&] { return !completions.empty(); }, 120));
  EXPECT_EQ(completions, std::vector<bool>{false});
}

// Keeps every worker of the shared pool busy until released, so that work
// queued meanwhile (the voice compression) waits.
class PoolHold {
 public:
  // The queued tasks use this object's mutex and condition, so they must be let go and finished
  // before the members are destroyed, even when a failed ASSERT leaves the test early.
  ~PoolHold() { Release(); }
  void Hold() {
    // The compression step calls this on every poll while the credits scene is loaded; only the
    // first call may queue tasks.
    if (held_) return;
    held_ = true;
    // One blocking task for each worker: with 4 threads, 4 tasks wait and anything queued behind
    // them has to wait too.
    for (unsigned i = 0; i < engine::ThreadPool::Shared().threadCount(); ++i) {
      engine::ThreadPool::Shared().Enqueue([this] {
        std::unique_lock lock(mutex_);
        // The condition is checked before sleeping, so a task that starts only after the release
        // returns at once.
        cv_.wait(lock, [this] { return released_; });
      });
    }
  }
  void Release() {
    {
      // The flag changes under the lock so that a worker between its check and its sleep cannot
      // miss the wake-up. Calling this twice does no harm, and the test does so: once by hand and
      // once through the destructor. A released hold cannot be taken again, so each step makes its
      // own.
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    cv_.notify_all();
    if (held_) engine::ThreadPool::Shared().WaitIdle(std::chrono::seconds(30));
  }
  bool held() const { return held_; }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool released_ = false;
  bool held_ = false;
};

bool SceneLoaded(const char* name) {
  engine::Scene* scene = engine::SceneManager::GetSceneByName(name);
  // A scene that is still loading does not count, nor does one that is not found.
  return scene && scene->isLoaded();
}

// The files under the cache that an export writes (videos and voices).
std::vector<std::string> MediaUnder(const fs::path& dir) {
  std::vector<std::string> media;
  std::error_code ec;
  // With the error code a missing folder gives the end iterator straight away, and the list comes
  // back empty.
  for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    if (name.ends_with(".mp4") || name.ends_with(".wav") || name.ends_with(".joining")) media.push_back(name);
  }
  return media;
}

// CANCEL while each step of the export runs: the title clip, the credits
// clip, the voices' compression (held up on a busy pool) and the joining.
TEST_F(ExportScreenTest, CancelInEveryStepLeavesNothingBehindAndTheNextExportWorks) {
  BootToMenu();
  const auto cartoon = MakeCartoon();
  struct Step {
    const char* name;
    // Polled until it returns true, which is the moment Cancel is tapped. It gets the pool so that
    // the compression step can block it.
    std::function<bool(PoolHold&)> reached;
  };
  // Kept outside the steps because the compression check needs to remember it from one poll to the
  // next; it is cleared before each step.
  bool sawCredits = false;
  const std::vector<Step> steps = {
      {"title clip", [](PoolHold&) { return SceneLoaded("ExportTitle"); }},
      {"credits clip", [](PoolHold&) { return SceneLoaded("ExportCredits"); }},
      {"compression",
       [&](PoolHold& pool) {
         // The workers are blocked while the credits are still being filmed, before the voices'
         // compression can get through. The step counts as reached once that scene has been seen
         // and is gone again: not loaded yet gives false, loaded gives false, unloaded gives true.
         if (SceneLoaded("ExportCredits")) {
           sawCredits = true;
           pool.Hold();
         }
         return sawCredits && !SceneLoaded("ExportCredits");
       }},
      {"joining",
       [](PoolHold&) {
         // A file with this ending is the sign that the join has begun.
         for (const std::string& name : FilesUnder(ExportVideoController::ExportDir())) {
           if (name.ends_with(".joining")) return true;
         }
         return false;
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    completions.clear();
    sawCredits = false;
    PoolHold pool;
    Export(cartoon);
    ExportVideoController* screen = Screen();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(RunPacedUntil([&] { return step.reached(pool); }));
    auto* cancel = Vorlo::Core::Extensions::SceneObjectExtensions::FindChildSceneObjectByName(
        screen->SavingDialogue()->sceneObject(), "Cancel");
    ASSERT_NE(cancel, nullptr);
    Tap(CentreOf(cancel));
    // The completion has to come while the pool may still be held, so cancelling must not wait for
    // the compression to end.
    ASSERT_TRUE(RunPacedUntil([&] { return !completions.empty(); }, 30));
    EXPECT_EQ(completions, std::vector<bool>{false});
    // Lets the blocked work run out; until then, what is queued on the pool could not finish and
    // the check for an empty folder might wait in vain.
    pool.Release();
    ASSERT_TRUE(RunUntilInScreen(EScreens::MainMenu));
    // A step under way ends by itself (a join is not stopped); then nothing
    // of the attempt is left.
    RunPacedUntil([&] { return FilesUnder(ExportVideoController::ExportDir()).empty(); }, 60);
    EXPECT_EQ(FilesUnder(ExportVideoController::ExportDir()), std::vector<std::string>{});
    // Looks through the whole cache and not just the export folder, so that a clip or voice
    // written elsewhere in it is found too.
    EXPECT_EQ(MediaUnder(cache()), std::vector<std::string>{});
    EXPECT_EQ(FilesUnder(Album()), std::vector<std::string>{});
    EXPECT_FALSE(SceneLoaded("ExportTitle") || SceneLoaded("ExportCredits")) << "the clip scenes are gone";
  }

  completions.clear();
  // A full export in the same session shows that the four cancelled ones left no state that blocks
  // a new one.
  Export(cartoon);
  ASSERT_TRUE(RunPacedUntil([&] { return !completions.empty(); }));
  EXPECT_EQ(completions, std::vector<bool>{true});
  const auto saved = FilesUnder(Album());
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_GT(fs::file_size(Album() / saved[0]), 0u);
  EXPECT_EQ(FilesUnder(ExportVideoController::ExportDir()), saved);
}

TEST(ExportFileNameTest, TheNameFollowsThePatternAndWhatWasTypedCannotLeaveTheFolder) {
  std::tm when{};
  // Years count from 1900 and months from 0, so this is 3 February 2021, 9:05:07. The expected
  // names give it as month-day-year, with no leading zero on the hour.
  when.tm_year = 121, when.tm_mon = 1, when.tm_mday = 3, when.tm_hour = 9, when.tm_min = 5, when.tm_sec = 7;
  // A negative value lets mktime work out by itself whether daylight saving time applies.
  when.tm_isdst = -1;
  const std::time_t t = std::mktime(&when);
  engine::testing::TempDir dir;
  Cartoons::Cartoon cartoon;
  cartoon.Title = "Lunch";
  cartoon.Director = "Ann";
  EXPECT_EQ(ExportVideoController::CalcExportFilename(cartoon, t), "Lunch - Ann - 02-03-21 9:05:07.mp4");
  // Without a title or director the name falls back to Untitled and Anonymous.
  cartoon.Title.reset();
  cartoon.Director.reset();
  EXPECT_EQ(ExportVideoController::CalcExportFilename(cartoon, t), "Untitled - Anonymous - 02-03-21 9:05:07.mp4");

  struct Case {
    std::string title;
    std::string expectedStart;
  };
  // Slashes, backslashes and control characters are dropped, and so are the dots of "../../x",
  // leaving "x". A title of ".." becomes empty and does not turn into Untitled. For the 300
  // letters the empty start means that only the length and the folder are checked.
  for (const Case& c : {Case{"../../x", "x - "}, Case{"a/b\\c", "abc - "}, Case{"..", " - "},
                        Case{std::string("tab\there\nnow"), "tabherenow - "}, Case{std::string(300, 'z'), ""}}) {
    cartoon.Title = c.title;
    cartoon.Director = "Ann";
    const std::string name = ExportVideoController::CalcExportFilename(cartoon, t);
    if (!c.expectedStart.empty()) {
      EXPECT_EQ(name.rfind(c.expectedStart, 0), 0u) << name;
    }
    // Counted in bytes, 255 being the usual limit for one file name on Linux.
    EXPECT_LE(name.size(), 255u) << "a name the file system takes";
    EXPECT_EQ(name.find('/'), std::string::npos);
    const std::string path = ExportVideoController::GetExportPath(dir.File("export"), cartoon);
    // The parent is the export folder only if the name adds no level of its own and does not climb
    // out of it.
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(dir.File("export"))) << path;
  }
}

}  // namespace
}  // namespace Skitmaster::testing
