#include "app/testing/export_fixture.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "data/db/cartoon_methods.h"
#include "data/db/cartoon_tool.h"
#include "data/db/db.h"
#include "engine/media/wav_file.h"
#include "engine/testing/engine_fixture.h"
#include "export/cartoon_exporter.h"
#include "platform/photos/camera_roll.h"
#include "platform/video/testing/test_video.h"

namespace Skitmaster::testing {

namespace fs = std::filesystem;

namespace {
constexpr int kRate = 44100;
}

ExportTest::ExportTest() {
  Reelcatch::CameraRoll::SetLibraryFolder((root() / "Videos").string());
  // The clips are filmed: the cameras render every frame.
  drawn = true;
}

ExportTest::~ExportTest() { Reelcatch::CameraRoll::SetLibraryFolder(std::nullopt); }

void ExportTest::BootToMenu() { ASSERT_NE(BootToEnteredMainMenu(), nullptr); }

void ExportTest::AddScene(const Cartoons::Cartoon& cartoon, int index, double seconds, bool mood) {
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

Cartoons::Cartoon ExportTest::MakeCartoon() {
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

void ExportTest::Look(const std::string& name) const {
  if (const char* dir = std::getenv("SKIT_SCREENSHOTS")) Screenshot((fs::path(dir) / (name + ".png")).string());
}

bool ExportTest::RunPacedUntil(const std::function<bool()>& done, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    engine::testing::RunFrames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

std::vector<std::string> ExportTest::FilesUnder(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_regular_file()) names.push_back(it->path().filename().string());
  }
  return names;
}

}  // namespace Skitmaster::testing
