/*
 * Makes a small cartoon with known sounds and pictures and measures an exported film against it. A
 * test boots to the menu, calls MakeCartoon, lets the app export while RunPacedUntil turns its
 * frames, and passes the file to ExpectTheWholeCartoon. The loudness checks there depend on what
 * AddScene writes, a tone in the first half of a scene and silence in the second, so the two have
 * to change together.
 */
#include "app/testing/export_fixture.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "data/db/cartoon_methods.h"
#include "data/db/cartoon_tool.h"
#include "data/db/db.h"
#include "data/testing/stored_rows.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/testing/sound_levels.h"
#include "engine/core/time.h"
#include "engine/media/wav_file.h"
#include "engine/testing/engine_fixture.h"
#include "export/cartoon_exporter.h"
#include "platform/photos/camera_roll.h"
#include "platform/video/testing/test_video.h"

namespace Skitmaster::testing {

namespace fs = std::filesystem;

namespace {
// Used both to write the voices and to decode the film, so a second is 44100 samples per channel
// on both sides.
constexpr int kRate = 44100;
}

ExportTest::ExportTest() {
  // The library lies under the test's root, so exported videos are deleted with it. The setting is
  // process-wide, which is why the destructor takes it back.
  Reelcatch::CameraRoll::SetLibraryFolder((root() / "Videos").string());
  // The clips are filmed: the cameras render every frame.
  drawn = true;
}

ExportTest::~ExportTest() { Reelcatch::CameraRoll::SetLibraryFolder(std::nullopt); }

// A fatal assertion leaves just this method; the calling test goes on unless it checks for the
// failure itself.
void ExportTest::BootToMenu() { ASSERT_NE(BootToEnteredMainMenu(), nullptr); }

// Stores a scene with its voice and its video. The file names carry the scene's Id, so scenes do
// not overwrite each other's files, and the row is saved a second time once the recording's path
// is set.
void ExportTest::AddScene(const Cartoons::Cartoon& cartoon, int index, double seconds, bool mood) {
  auto& c = Cartoons::DB::Connection();
  const auto type = Cartoons::testing::FirstOf<Cartoons::SceneType>(c).value_or(Cartoons::SceneType{});
  Cartoons::CartoonScene scene = Cartoons::CartoonTool::MakeNewScene(cartoon.Id, type, index);
  if (mood) {
    // Without a music theme in the database the scene silently stays without music; MakeCartoon
    // checks for that.
    if (auto theme = Cartoons::testing::FirstOf<Cartoons::MusicTheme>(c)) {
      scene.MusicThemeId = theme->Id;
      scene.MusicMoodIndex = 1;  // HAPPY (0 is the silent mood)
      scene.Intensity = 0.5f;
    }
  }
  Cartoons::testing::Add(scene, c);
  const std::string voice = "audio-recordings/voice-" + std::to_string(scene.Id) + ".wav";
  const std::string video = "videos/take-" + std::to_string(scene.Id) + ".mp4";
  fs::create_directories(data() / "audio-recordings");
  fs::create_directories(data() / "videos");
  std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * kRate));
  // The vector starts as zeros and the loop fills half of it: 2 seconds are 88200 samples, of
  // which the first 44100 hold the tone. Its peak of 12000 is an RMS of about 0.26 of full scale,
  // well over the 0.05 asked for later.
  for (std::size_t i = 0; i < samples.size() / 2; ++i) {
    samples[i] = static_cast<std::int16_t>(12000 * std::sin(2 * M_PI * 440 * static_cast<double>(i) / kRate));
  }
  engine::media::WriteWavFile((data() / voice).string(), samples, 1, kRate);
  // Red tells the scenes apart, 60 for index 0 and 180 for index 1; index 2 would make 300 and
  // wrap to 44 in a byte. Green follows the frame number, so the picture changes over time.
  platform::video::testing::WriteTestVideo((data() / video).string(), seconds, 1280, 720, [index](int f, int n) {
    return platform::video::testing::Colour{static_cast<std::uint8_t>(60 + 120 * index),
                                            static_cast<std::uint8_t>(255 * f / std::max(1, n)), 90};
  });
  // The stored paths are relative to the data folder, while the files were written through the
  // full path.
  scene.AudioRecordingPath = voice;
  Cartoons::testing::Save(scene, c);
  Cartoons::Video row;
  row.SceneId = scene.Id;
  row.Path = video;
  Cartoons::testing::Add(row, c);
}

Cartoons::Cartoon ExportTest::MakeCartoon() {
  auto& c = Cartoons::DB::Connection();
  const auto genre = Cartoons::testing::FirstOf<Cartoons::Genre>(c).value_or(Cartoons::Genre{});
  Cartoons::Cartoon cartoon = Cartoons::CartoonTool::MakeNewCartoon(genre);
  cartoon.Title = "The Big Race";
  cartoon.Director = "Ann";
  Cartoons::testing::Add(cartoon, c);
  AddScene(cartoon, 0, kMoodScene, true);
  AddScene(cartoon, 1, kPlainScene, false);
  // Checked at once, because missing music would otherwise show up much later as a film that is
  // too quiet.
  EXPECT_TRUE(CartoonExporter::CalcSceneMedia(Cartoons::CartoonMethods::Scenes(cartoon)[0])->MusicPath)
      << "the first scene has its mood's music";
  return cartoon;
}

// Asks ffprobe about the first stream of the given kind and returns its key=value lines as a map:
// "width=1280" becomes out["width"] = "1280". If ffprobe cannot be run or reads nothing, the map
// is empty.
std::map<std::string, std::string> ExportTest::FfProbe(const std::string& path, const char* stream) {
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

void ExportTest::ExpectTheWholeCartoon(const std::string& file, float credits, bool voicelessSecondScene) {
  using engine::testing::Rms;
  auto video = FfProbe(file, "v"), audio = FfProbe(file, "a");
  EXPECT_EQ(video["codec_name"], "h264");
  EXPECT_EQ(video["width"], "1280");
  EXPECT_EQ(video["height"], "720");
  EXPECT_EQ(video["r_frame_rate"], "30/1");
  EXPECT_EQ(audio["codec_name"], "aac");
  EXPECT_EQ(audio["profile"], "LC");
  EXPECT_EQ(audio["sample_rate"], "44100");
  EXPECT_EQ(audio["channels"], "2");
  // Looking up a missing key yields an empty string, which std::stod would answer with an
  // exception, so the durations are asserted first.
  ASSERT_FALSE(video["duration"].empty());
  ASSERT_FALSE(audio["duration"].empty());
  const double videoSeconds = std::stod(video["duration"]), audioSeconds = std::stod(audio["duration"]);
  const double expected = CartoonExporter::TitleLength() + kMoodScene + kPlainScene + credits;
  // Title, two scenes and credits are four clips, and each may be off by a frame of 1/30 s: about
  // 0.133 s in all.
  EXPECT_NEAR(videoSeconds, expected, 4.0 / 30.0) << "a frame per clip";
  // An AAC frame holds 1024 samples, about 0.023 s at this rate, so the sound may differ from the
  // picture by one such frame and a millisecond.
  EXPECT_NEAR(audioSeconds, videoSeconds, 1024.0 / kRate + 1e-3);

  // The voices are a tone for the first half of each scene, silence after.
  const double t0 = CartoonExporter::TitleLength(), t1 = t0 + kMoodScene, t2 = t1 + kPlainScene;
  engine::DecodedAudio sound = engine::DecodeAudioFile(file, 2, kRate);
  // The measured windows keep 0.1 s away from the cuts, so a small shift of a clip does not bring
  // in its neighbour's sound.
  EXPECT_LT(Rms(sound, 0.1, t0 - 0.1), 0.002) << "the title is silent";
  EXPECT_GT(Rms(sound, t0 + 0.1, t0 + kMoodScene / 2 - 0.1), 0.05) << "the first scene's voice";
  EXPECT_GT(Rms(sound, t0 + kMoodScene / 2 + 0.1, t1 - 0.1), 0.005) << "its mood's music after the voice";
  if (voicelessSecondScene) {
    EXPECT_LT(Rms(sound, t1 + 0.1, t1 + kPlainScene / 2 - 0.1), 0.002) << "the second scene in silence";
  } else {
    EXPECT_GT(Rms(sound, t1 + 0.1, t1 + kPlainScene / 2 - 0.1), 0.05) << "the second scene's voice";
  }
  EXPECT_LT(Rms(sound, t1 + kPlainScene / 2 + 0.1, t2 - 0.1), 0.002) << "no music under the scene without a mood";
  // The wider margin of 0.2 s at the end covers a film that is short by the tolerances above,
  // about 0.157 s together.
  EXPECT_LT(Rms(sound, t2 + 0.1, t2 + credits - 0.2), 0.002) << "the credits are silent";
}

void ExportTest::Look(const std::string& name) const {
  if (const char* dir = std::getenv("SKIT_SCREENSHOTS")) Screenshot((fs::path(dir) / (name + ".png")).string());
}

// Gives up only when both the app's clock and the real one have passed the limit, so neither fast
// frames nor a slow machine cuts the wait short. The short sleep leaves time to work on other
// threads.
bool ExportTest::RunPacedUntil(const std::function<bool()>& done, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  const double appEnd = engine::Time::time() + seconds;
  while (!done()) {
    if (engine::Time::time() > appEnd && std::chrono::steady_clock::now() > end) return false;
    engine::testing::RunFrames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

std::vector<std::string> ExportTest::FilesUnder(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code a folder that does not exist gives the end iterator, and so an empty list.
  // The names come without their folders and in no set order.
  for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_regular_file()) names.push_back(it->path().filename().string());
  }
  return names;
}

}  // namespace Skitmaster::testing
