// The export screen on the booted app: a cartoon of two recorded scenes
// (one with a mood) goes into the videos folder as one MP4 that ffprobe
// reads as H.264 1280x720 at 30 fps with AAC 44.1 kHz stereo, the title, the
// takes and the credits end to end with their sound where it belongs; a
// damaged voice shows the failure dialogue and leaves nothing behind.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include "app/testing/boot_fixture.h"
#include "data/db/cartoon_methods.h"
#include "data/db/cartoon_tool.h"
#include "data/db/db.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/scene.h"
#include "engine/media/wav_file.h"
#include "engine/testing/engine_fixture.h"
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
using engine::testing::RunFrames;
using engine::testing::RunUntil;

constexpr int kRate = 44100;

// What ffprobe says of a file's first video ("v") or sound ("a") stream.
std::map<std::string, std::string> FfProbe(const std::string& path, const char* stream) {
  const std::string command = std::string("ffprobe -v error -select_streams ") + stream +
                              ":0 -show_entries stream=codec_name,profile,width,height,r_frame_rate,sample_rate,"
                              "channels,duration -of default=nw=1 '" + path + "'";
  std::map<std::string, std::string> out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char line[512];
  while (std::fgets(line, sizeof line, p)) {
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    if (const auto eq = s.find('='); eq != std::string::npos) out[s.substr(0, eq)] = s.substr(eq + 1);
  }
  pclose(p);
  return out;
}

double Rms(const engine::DecodedAudio& a, double from, double to) {
  std::size_t i0 = static_cast<std::size_t>(from * a.frequency), i1 = static_cast<std::size_t>(to * a.frequency);
  i1 = std::min(i1, a.samples.size() / a.channels);
  double sum = 0;
  for (std::size_t i = i0; i < i1; ++i) sum += a.samples[i * a.channels] * a.samples[i * a.channels];
  return i1 > i0 ? std::sqrt(sum / static_cast<double>(i1 - i0)) : 0.0;
}

std::vector<std::string> FilesUnder(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_regular_file()) names.push_back(it->path().filename().string());
  }
  return names;
}

class ExportScreenTest : public BootTest {
 protected:
  ExportScreenTest() {
    Reelcatch::CameraRoll::SetLibraryFolder((root() / "Videos").string());
    // The clips are filmed: the cameras render every frame.
    drawn = true;
  }
  ~ExportScreenTest() override { Reelcatch::CameraRoll::SetLibraryFolder(std::nullopt); }

  void BootToMenu() {
    Boot();
    ASSERT_TRUE(RunUntilInScreen(EScreens::MainMenu));
    Tap(engine::Vector2(640.0f, 400.0f));
    RunFrames(30);
  }

  // A recorded scene: a 1280x720 take of `seconds` and a voice of a 440 Hz
  // tone for its first half, silence after; with a mood when `mood`.
  void AddScene(const Cartoons::Cartoon& cartoon, int index, double seconds, bool mood) {
    auto& c = Cartoons::DB::Connection();
    const auto type = c.Table<Cartoons::SceneType>().FirstOrDefault().value_or(Cartoons::SceneType{});
    Cartoons::CartoonScene scene = Cartoons::CartoonTool::MakeNewScene(cartoon.Id, type, index);
    if (mood) {
      if (auto theme = c.Table<Cartoons::MusicTheme>().FirstOrDefault()) {
        scene.MusicThemeId = theme->Id;
        scene.MusicMoodIndex = 1;  // HAPPY (0 is the silent mood)
        scene.Intensity = 0.5f;
      }
    }
    c.Insert(scene);
    const std::string voice = "audio-recordings/voice-" + std::to_string(scene.Id) + ".wav";
    const std::string video = "videos/take-" + std::to_string(scene.Id) + ".mp4";
    fs::create_directories(data() / "audio-recordings");
    fs::create_directories(data() / "videos");
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < samples.size() / 2; ++i) {
      samples[i] = static_cast<std::int16_t>(12000 * std::sin(2 * M_PI * 440 * static_cast<double>(i) / kRate));
    }
    engine::media::WriteWavFile((data() / voice).string(), samples, 1, kRate);
    platform::video::testing::WriteTestVideo((data() / video).string(), seconds, 1280, 720, [index](int f, int n) {
      return platform::video::testing::Colour{static_cast<std::uint8_t>(60 + 120 * index),
                                              static_cast<std::uint8_t>(255 * f / std::max(1, n)), 90};
    });
    scene.AudioRecordingPath = voice;
    c.Update(scene);
    Cartoons::Video row;
    row.SceneId = scene.Id;
    row.Path = video;
    c.Insert(row);
  }

  Cartoons::Cartoon MakeCartoon() {
    auto& c = Cartoons::DB::Connection();
    const auto genre = c.Table<Cartoons::Genre>().FirstOrDefault().value_or(Cartoons::Genre{});
    Cartoons::Cartoon cartoon = Cartoons::CartoonTool::MakeNewCartoon(genre);
    cartoon.Title = "The Big Race";
    cartoon.Director = "Ann";
    c.Insert(cartoon);
    AddScene(cartoon, 0, 2.0, true);
    AddScene(cartoon, 1, 1.5, false);
    EXPECT_TRUE(CartoonExporter::CalcSceneMedia(Cartoons::CartoonMethods::Scenes(cartoon)[0])->MusicPath)
        << "the first scene has its mood's music";
    return cartoon;
  }

  static ExportVideoController* Screen() {
    auto* scene = engine::SceneManager::GetSceneByName("ExportVideo");
    return scene && !scene->GetRootGameObjects().empty()
               ? scene->GetRootGameObjects()[0]->GetComponent<ExportVideoController>()
               : nullptr;
  }

  // Opens the screen for `cartoon` and runs until its completion.
  void Export(const Cartoons::Cartoon& cartoon) {
    ASSERT_TRUE(ExportVideoController::ProceedToScreen(cartoon, [this](bool didExport) {
      completions.push_back(didExport);
      MainMenuController::ProceedToScreen(didExport, std::nullopt, nullptr);
    }));
    ASSERT_TRUE(RunUntilInScreen(EScreens::ExportVideo));
  }

  // Frames as a window gives them, with time between them for the joiner's
  // thread (back-to-back headless frames on a busy machine starve it).
  static bool RunPacedUntil(const std::function<bool()>& done, double seconds = 240) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      RunFrames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  fs::path Album() const { return root() / "Videos" / "Skitmaster"; }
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
  ASSERT_FALSE(video["duration"].empty());
  ASSERT_FALSE(audio["duration"].empty());
  const double videoSeconds = std::stod(video["duration"]), audioSeconds = std::stod(audio["duration"]);
  const double expected = CartoonExporter::TitleLength() + 2.0 + 1.5 + credits;
  EXPECT_NEAR(videoSeconds, expected, 4.0 / 30.0) << "a frame per clip";
  EXPECT_NEAR(audioSeconds, videoSeconds, 1024.0 / kRate + 1e-3);

  const double t0 = CartoonExporter::TitleLength(), t1 = t0 + 2.0, t2 = t1 + 1.5;
  engine::DecodedAudio sound = engine::DecodeAudioFile(file, 2, kRate);
  EXPECT_LT(Rms(sound, 0.1, t0 - 0.1), 0.002) << "the title is silent";
  EXPECT_GT(Rms(sound, t0 + 0.1, t0 + 0.9), 0.05) << "the first scene's voice";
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
  std::vector<std::uint8_t> damaged(20, 7);
  engine::testing::WriteBytes(wav.string(), damaged);
  Export(cartoon);
  ExportVideoController* screen = Screen();
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(RunPacedUntil([&] { return screen->FailureDialogue()->sceneObject()->activeSelf(); }));
  RunFrames(30);
  EXPECT_FALSE(screen->SavingDialogue()->sceneObject()->activeSelf());
  EXPECT_TRUE(completions.empty()) << "the child decides: Retry or Cancel";
  EXPECT_TRUE(FilesUnder(ExportVideoController::ExportDir()).empty()) << "no clip, WAV or video is left";
  EXPECT_TRUE(FilesUnder(Album()).empty());

  auto* cancel = Vorlo::Core::Extensions::SceneObjectExtensions::FindChildSceneObjectByName(
      screen->FailureDialogue()->sceneObject(), "Cancel");
  ASSERT_NE(cancel, nullptr);
  Tap(CentreOf(cancel));
  ASSERT_TRUE(RunUntil([&] { return !completions.empty(); }, 120));
  EXPECT_EQ(completions, std::vector<bool>{false});
}

TEST(ExportFileNameTest, TheNameFollowsThePatternAndWhatWasTypedCannotLeaveTheFolder) {
  std::tm when{};
  when.tm_year = 121, when.tm_mon = 1, when.tm_mday = 3, when.tm_hour = 9, when.tm_min = 5, when.tm_sec = 7;
  when.tm_isdst = -1;
  const std::time_t t = std::mktime(&when);
  engine::testing::TempDir dir;
  Cartoons::Cartoon cartoon;
  cartoon.Title = "Lunch";
  cartoon.Director = "Ann";
  EXPECT_EQ(ExportVideoController::CalcExportFilename(cartoon, t), "Lunch - Ann - 02-03-21 9:05:07.mp4");
  cartoon.Title.reset();
  cartoon.Director.reset();
  EXPECT_EQ(ExportVideoController::CalcExportFilename(cartoon, t), "Untitled - Anonymous - 02-03-21 9:05:07.mp4");

  struct Case {
    std::string title;
    std::string expectedStart;
  };
  for (const Case& c : {Case{"../../x", "x - "}, Case{"a/b\\c", "abc - "}, Case{"..", " - "},
                        Case{std::string("tab\there\nnow"), "tabherenow - "}, Case{std::string(300, 'z'), ""}}) {
    cartoon.Title = c.title;
    cartoon.Director = "Ann";
    const std::string name = ExportVideoController::CalcExportFilename(cartoon, t);
    if (!c.expectedStart.empty()) {
      EXPECT_EQ(name.rfind(c.expectedStart, 0), 0u) << name;
    }
    EXPECT_LE(name.size(), 255u) << "a name the file system takes";
    EXPECT_EQ(name.find('/'), std::string::npos);
    const std::string path = ExportVideoController::GetExportPath(dir.File("export"), cartoon);
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(dir.File("export"))) << path;
  }
}

}  // namespace
}  // namespace Skitmaster::testing
