// The export screen on the booted app: a cartoon of two recorded scenes
// (one with a mood), opened on the screen or sent from the main menu's SAVE
// VIDEO, goes into the videos folder as one MP4 that ffprobe reads as H.264
// 1280x720 at 30 fps with AAC 44.1 kHz stereo, the title, the takes and the
// credits end to end with their sound where it belongs; a damaged voice
// shows the failure dialogue and leaves nothing behind, and Retry then
// works; a cancel in any step leaves nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>

#include "app/testing/export_fixture.h"
#include "app/testing/screen_steps.h"
#include "data/db/cartoon_methods.h"
#include "engine/core/scene.h"
#include "engine/render/graphics.h"
#include "engine/tasks/thread_pool.h"
#include "engine/testing/engine_fixture.h"
#include "engine/testing/small_disk.h"
#include "engine/testing/test_files.h"
#include "engine/ui/canvas.h"
#include "export/cartoon_exporter.h"
#include "export/credits/end_credits.h"
#include "export/credits/player_credits.h"
#include "framework/objects/scene_object_extensions.h"
#include "screens/export/export_video_controller.h"
#include "screens/menu/main_menu_cell.h"
#include "screens/menu/main_menu_controller.h"
#include "ui/carousel/scroller_controller.h"

namespace Skitmaster::testing {
namespace {

namespace fs = std::filesystem;
using engine::testing::RunFrames;
using engine::testing::RunUntil;

class ExportScreenTest : public ExportTest {
 protected:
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
  // The credits clip's column, as filmed: its height, and how far it rolled.
  float column = 0.0f, rolled = 0.0f;
  ASSERT_TRUE(RunPacedUntil([&] {
    // On the clip's canvas, which the scene exporter holds while it films.
    for (engine::ui::Canvas* canvas : engine::ui::Canvas::allCanvases()) {
      if (auto* credits = canvas->sceneObject()->GetComponentInChildren<EndCredits>()) {
        column = std::max(column, credits->Rect()->sizeDelta().y);
        rolled = std::max(rolled, credits->Rect()->anchoredPosition().y);
      }
    }
    return !completions.empty();
  }));
  EXPECT_EQ(completions, std::vector<bool>{true});
  ASSERT_TRUE(RunUntilInScreen(EScreens::MainMenu));
  EXPECT_NEAR(column / PlayerCredits::END_CREDITS_ROLL_SPEED + 5.0f, credits, 0.01f)
      << "the clip lays the credits out as they were measured";
  EXPECT_NEAR(rolled, column, 1.0f) << "the roll ends within the clip";

  const auto saved = FilesUnder(Album());
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].rfind("The Big Race - Ann - ", 0), 0u) << saved[0];
  ExpectTheWholeCartoon((Album() / saved[0]).string(), credits);

  // The film is in the videos folder: the export's own copy has gone.
  EXPECT_EQ(FilesUnder(ExportVideoController::ExportDir()), std::vector<std::string>{});
}

// The saving dialogue's bar as drawn: its orange fill starts at the track's
// left end and reaches as far as the export has come, at the start, half
// way and at the end.
TEST_F(ExportScreenTest, TheProgressBarFillsTheTrackFromItsLeftEnd) {
  BootToMenu();
  const auto cartoon = MakeCartoon();
  Export(cartoon);
  ExportVideoController* screen = Screen();
  ASSERT_NE(screen, nullptr);
  ExportProgressIndicator* progress = screen->Progress();
  auto* track = Vorlo::Core::Extensions::SceneObjectExtensions::FindChildSceneObjectByName(
      screen->SavingDialogue()->sceneObject(), "Track");
  ASSERT_NE(track, nullptr);
  ASSERT_TRUE(RunPacedUntil([&] { return screen->SavingDialogue()->alpha() > 0.99f; }));
  const engine::Vector2 middle = CentreOf(track);
  // The orange run of the row through the bar's middle.
  auto orange = [&] {
    RunFrames(2);
    const engine::render::Image shot = engine::render::RenderSystem::ReadScreen();
    const int y = static_cast<int>(middle.y);
    int first = -1, last = -1;
    // Within the track and a little room either side (confetti lies further out).
    const int from = std::max(0, static_cast<int>(middle.x) - 330), to = std::min(shot.width, static_cast<int>(middle.x) + 330);
    for (int x = from; x < to; ++x) {
      const std::uint8_t* p = &shot.pixels[static_cast<std::size_t>((y * shot.width + x) * shot.channels)];
      if (p[0] > 200 && p[1] > 110 && p[1] < 190 && p[2] < 90) {
        if (first < 0) first = x;
        last = x;
      }
    }
    return std::pair{first, last};
  };
  const float left = middle.x - 320.0f;
  struct Moment {
    const char* name;
    std::function<bool()> reached;
  };
  const Moment moments[] = {
      {"start", [&] { return true; }},
      {"half way", [&] { return progress->Fill() >= 0.5f; }},
      {"end", [&] { return progress->Fill() >= 1.0f; }},
  };
  for (const Moment& m : moments) {
    SCOPED_TRACE(m.name);
    ASSERT_TRUE(RunPacedUntil(m.reached));
    const float fill = progress->Fill();
    const auto [first, last] = orange();
    Look(std::string("export_progress_") + m.name);
    if (fill * 640.0f <= 36.0f) {
      // Nothing yet, or a round dot inside the track's left end.
      EXPECT_TRUE(first < 0 || (first >= left - 2.0f && last <= left + 38.0f)) << first << " to " << last;
      continue;
    }
    EXPECT_NEAR(first, left, 2.0f);
    EXPECT_NEAR(last, left + fill * 640.0f, 3.0f) << "fill " << fill;
  }
}

// From the main menu, as a child does it: a cartoon made by script, the
// app booted on it, its card centred and SAVE VIDEO tapped; the menu comes
// back saying so, and the videos folder holds the whole cartoon.
TEST_F(ExportScreenTest, SaveVideoOnTheMainMenuPutsTheWholeCartoonIntoTheVideosFolder) {
  BootToMenu();
  const auto cartoon = MakeCartoon();
  const float credits = CartoonExporter::CalcCreditsLength(cartoon);
  Shutdown();
  BootToMenu();
  MainMenuController* menu = MainMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->Cartoons().size(), 2u) << "the add cell and the cartoon";
  ASSERT_TRUE(menu->Cartoons()[1] && menu->Cartoons()[1]->Id == cartoon.Id);
  RunFrames(30);
  ScrollingMachine::ScrollerController* scroller = menu->GetLayout().CartoonScroller.Get();
  if (scroller->ActiveItem() != 1) {
    engine::SceneObject* card = scroller->FindCell(1);
    ASSERT_NE(card, nullptr);
    Tap(CentreOf(card->GetComponent<MainMenuCell>()->GetParts().Thumbnail->sceneObject()));
    ASSERT_TRUE(RunUntil([&] { return !MainMenu() || scroller->ActiveItem() == 1; }, 120));
    ASSERT_EQ(MainMenu(), menu) << "the tap left the main menu";
    RunFrames(20);
  }
  Tap(CentreOf(PartOf(menu->sceneObject(), "ExportButton")));
  ASSERT_TRUE(RunUntilInScreen(EScreens::ExportVideo));
  ExportVideoController* screen = Screen();
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(screen->IsExporting());
  Look("export_from_menu");
  ASSERT_TRUE(RunPacedUntil([&] { return InScreen(EScreens::MainMenu) && Shows("That's a wrap!"); }));
  Look("export_from_menu_done");

  const auto saved = FilesUnder(Album());
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].rfind("The Big Race - Ann - ", 0), 0u) << saved[0];
  ExpectTheWholeCartoon((Album() / saved[0]).string(), credits);
  EXPECT_EQ(FilesUnder(ExportVideoController::ExportDir()), std::vector<std::string>{}) << "the export folder keeps nothing";
}

// A voice damaged after its take (bytes written over it): the export says
// so for that voice alone and puts the whole cartoon into the videos
// folder, that scene in silence.
TEST_F(ExportScreenTest, ADamagedVoiceExportsItsSceneInSilenceAndNamesOnlyThatVoice) {
  BootToMenu();
  const auto cartoon = MakeCartoon();
  const float credits = CartoonExporter::CalcCreditsLength(cartoon);
  const auto scenes = Cartoons::CartoonMethods::Scenes(cartoon);
  const auto wav = data() / *scenes[1].AudioRecordingPath;
  engine::testing::WriteBytes(wav.string(), std::vector<std::uint8_t>(20, 7));
  engine::testing::LogCapture log;
  Export(cartoon);
  ASSERT_TRUE(RunPacedUntil([&] { return !completions.empty(); }));
  EXPECT_EQ(completions, std::vector<bool>{true});
  std::vector<std::string> errors;
  for (const auto& e : log.entries()) {
    if (e.type == engine::LogType::Error || e.type == engine::LogType::Exception) errors.push_back(e.message);
  }
  const bool namesTheVoice = std::any_of(errors.begin(), errors.end(), [&](const std::string& m) {
    return m.find(wav.filename().string()) != std::string::npos && m.find("exported without it") != std::string::npos;
  });
  EXPECT_TRUE(namesTheVoice) << "the log names the voice that could not be read";
  for (const auto& m : errors) {
    EXPECT_NE(m.find(wav.filename().string()), std::string::npos) << "nothing is missing but the voice: " << m;
  }
  const auto saved = FilesUnder(Album());
  ASSERT_EQ(saved.size(), 1u);
  ExpectTheWholeCartoon((Album() / saved[0]).string(), credits, true);
  EXPECT_TRUE(FilesUnder(ExportVideoController::ExportDir()).empty());
}

// The videos folder is full: the copy fails part-way and the child sees
// "Oh no!" with RETRY, as for a full cache; nothing is left behind, and a
// retry once there is room puts the film there.
TEST_F(ExportScreenTest, AFullVideosFolderShowsTheFailureDialogueAndRetryThenWorks) {
  BootToMenu();
  const auto cartoon = MakeCartoon();
  std::optional<engine::testing::SmallDisk> disk;
  disk.emplace(Album(), 64, 1);
  Export(cartoon);
  ExportVideoController* screen = Screen();
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(RunPacedUntil([&] { return screen->FailureDialogue()->sceneObject()->activeSelf() || !completions.empty(); }));
  RunFrames(90);
  EXPECT_TRUE(InScreen(EScreens::ExportVideo)) << "the screen stays for the child to decide";
  EXPECT_TRUE(completions.empty());
  EXPECT_TRUE(screen->FailureDialogue()->sceneObject()->activeSelf());
  EXPECT_TRUE(Shows("Oh no!"));
  EXPECT_FALSE(screen->DidExport());
  Look("export_videos_folder_full");
  EXPECT_TRUE(FilesUnder(Album()).empty()) << "no partial film";
  EXPECT_TRUE(FilesUnder(ExportVideoController::ExportDir()).empty());

  disk.reset();
  auto* retry = Vorlo::Core::Extensions::SceneObjectExtensions::FindChildSceneObjectByName(
      screen->FailureDialogue()->sceneObject(), "Retry");
  ASSERT_NE(retry, nullptr);
  Tap(CentreOf(retry));
  ASSERT_TRUE(RunPacedUntil([&] { return !completions.empty(); }));
  EXPECT_EQ(completions, std::vector<bool>{true});
  const auto saved = FilesUnder(Album());
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_GT(fs::file_size(Album() / saved[0]), 0u);
  EXPECT_TRUE(FilesUnder(ExportVideoController::ExportDir()).empty());
}

// Keeps every worker of the shared pool busy until released, so that work
// queued meanwhile (the voice compression) waits.
class PoolHold {
 public:
  ~PoolHold() { Release(); }
  void Hold() {
    if (held_) return;
    held_ = true;
    for (unsigned i = 0; i < engine::ThreadPool::Shared().threadCount(); ++i) {
      engine::ThreadPool::Shared().Enqueue([this] {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [this] { return released_; });
      });
    }
  }
  void Release() {
    {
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
  return scene && scene->isLoaded();
}

// The files under the cache that an export writes (videos and voices).
std::vector<std::string> MediaUnder(const fs::path& dir) {
  std::vector<std::string> media;
  std::error_code ec;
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
    std::function<bool(PoolHold&)> reached;
  };
  bool sawCredits = false;
  const std::vector<Step> steps = {
      {"title clip", [](PoolHold&) { return SceneLoaded("ExportTitle"); }},
      {"credits clip", [](PoolHold&) { return SceneLoaded("ExportCredits"); }},
      {"compression",
       [&](PoolHold& pool) {
         if (SceneLoaded("ExportCredits")) {
           sawCredits = true;
           pool.Hold();
         }
         return sawCredits && !SceneLoaded("ExportCredits");
       }},
      {"joining",
       [](PoolHold&) {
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
    ASSERT_TRUE(RunPacedUntil([&] { return !completions.empty(); }, 30));
    EXPECT_EQ(completions, std::vector<bool>{false});
    pool.Release();
    ASSERT_TRUE(RunUntilInScreen(EScreens::MainMenu));
    // A step under way ends by itself (a join is not stopped); then nothing
    // of the attempt is left.
    RunPacedUntil([&] { return FilesUnder(ExportVideoController::ExportDir()).empty(); }, 60);
    EXPECT_EQ(FilesUnder(ExportVideoController::ExportDir()), std::vector<std::string>{});
    EXPECT_EQ(MediaUnder(cache()), std::vector<std::string>{});
    EXPECT_EQ(FilesUnder(Album()), std::vector<std::string>{});
    EXPECT_FALSE(SceneLoaded("ExportTitle") || SceneLoaded("ExportCredits")) << "the clip scenes are gone";
  }

  completions.clear();
  Export(cartoon);
  ASSERT_TRUE(RunPacedUntil([&] { return !completions.empty(); }));
  EXPECT_EQ(completions, std::vector<bool>{true});
  const auto saved = FilesUnder(Album());
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_GT(fs::file_size(Album() / saved[0]), 0u);
  EXPECT_EQ(FilesUnder(ExportVideoController::ExportDir()), std::vector<std::string>{});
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
  EXPECT_EQ(ExportVideoController::CalcExportFilename(cartoon, t), "Lunch - Ann - 02-03-21 9.05.07.mp4");
  cartoon.Title.reset();
  cartoon.Director.reset();
  // Without a title the film takes the one its title card shows.
  EXPECT_EQ(ExportVideoController::CalcExportFilename(cartoon, t), "My Cartoon - Anonymous - 02-03-21 9.05.07.mp4");
  cartoon.Title = "";
  EXPECT_EQ(ExportVideoController::CalcExportFilename(cartoon, t), "My Cartoon - Anonymous - 02-03-21 9.05.07.mp4");

  struct Case {
    std::string title;
    std::string expectedStart;
  };
  for (const Case& c : {Case{"../../x", "x - "}, Case{"a/b\\c", "abc - "}, Case{"Q: *why*?", "Q why - "},
                        Case{"..", "Untitled - "},
                        Case{std::string("tab\there\nnow"), "tabherenow - "}, Case{std::string(300, 'z'), ""}}) {
    cartoon.Title = c.title;
    cartoon.Director = "Ann";
    const std::string name = ExportVideoController::CalcExportFilename(cartoon, t);
    if (!c.expectedStart.empty()) {
      EXPECT_EQ(name.rfind(c.expectedStart, 0), 0u) << name;
    }
    EXPECT_LE(name.size(), 255u) << "a name the file system takes";
    EXPECT_EQ(name.find('/'), std::string::npos);
    // Characters that FAT, NTFS and SMB shares refuse in a name.
    EXPECT_EQ(name.find_first_of(":*?\"<>|"), std::string::npos) << name;
    const std::string path = ExportVideoController::GetExportPath(dir.File("export"), cartoon);
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(dir.File("export"))) << path;
  }
}

}  // namespace
}  // namespace Skitmaster::testing
