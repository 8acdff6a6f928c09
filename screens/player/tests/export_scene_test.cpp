// The scene made ready to be filmed frame by frame (--scene ExportScene),
// the credits card and the title clip, each opened on its own on the
// booted app.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/testing/boot_fixture.h"
#include "data/db/cartoon_methods.h"
#include "data/db/cartoon_tool.h"
#include "data/db/db.h"
#include "data/testing/stored_rows.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/media/wav_file.h"
#include "engine/render/graphics.h"
#include "export/reel_scene_exporter.h"
#include "engine/render/material.h"
#include "engine/testing/engine_fixture.h"
#include "export/cartoon_exporter.h"
#include "export/export_clips.h"
#include "framework/flow/required_data.h"
#include "screens/player/export_scene_controller.h"
#include "stage/canvas/skit_canvas_scene_controller.h"

namespace Skitmaster::testing {
namespace {

using engine::testing::RunFrames;

// Tests that need a stored take write it in one boot, shut down and boot again straight into the
// scene under test, which then has to find the take in the stored rows.
class ExportSceneTest : public BootTest {
 protected:
  // A cartoon whose one scene has a voice of `seconds` and a stock character.
  Cartoons::CartoonScene MakeRecordedScene(float seconds) {
    // Each row is stored before its Id is used: the cartoon's Id goes into the scene, and the
    // scene's Id into the name of the voice file and the character's script.
    auto& c = Cartoons::DB::Connection();
    const auto genre = Cartoons::testing::FirstOf<Cartoons::Genre>(c).value_or(Cartoons::Genre{});
    const auto type = Cartoons::testing::FirstOf<Cartoons::SceneType>(c).value_or(Cartoons::SceneType{});
    const auto setting = Cartoons::testing::FirstIn(Cartoons::testing::VisibleSettings(c));
    const auto stock = Cartoons::testing::FirstIn(Cartoons::testing::VisibleCharacters(c));
    Cartoons::Cartoon cartoon = Cartoons::CartoonTool::MakeNewCartoon(genre);
    Cartoons::testing::Add(cartoon, c);
    Cartoons::CartoonScene scene = Cartoons::CartoonTool::MakeNewScene(cartoon.Id, type, 0);
    // With no visible setting the scene keeps a BackgroundId of 0, and with no visible character
    // it gets no script, so the helper itself does not depend on what is in stock.
    scene.BackgroundId = setting ? setting->Id : 0;
    Cartoons::testing::Add(scene, c);
    const std::string rel = "audio-recordings/voice-" + std::to_string(scene.Id) + ".wav";
    std::filesystem::create_directories(data() / "audio-recordings");
    // The voice is silence, one channel at 16000 samples a second: 1.2 s makes 19200 samples. The
    // row holds the path relative to the data folder, while the file is written to the full path.
    engine::media::WriteWavFile((data() / rel).string(),
                                std::vector<std::int16_t>(static_cast<std::size_t>(seconds * 16000.0f), 0), 1, 16000);
    scene.AudioRecordingPath = rel;
    Cartoons::testing::Save(scene, c);
    if (stock) {
      auto script = Cartoons::CartoonTool::MakeNewCharacterScript(stock->Id, scene.Id);
      Cartoons::testing::Add(script, c);
    }
    return scene;
  }
  // Gives null until the scene is loaded and has a root object, so it can be polled from the first
  // frame on. Only the first root is looked at.
  static ExportSceneController* Screen() {
    auto* scene = engine::SceneManager::GetSceneByName("ExportScene");
    return scene && !scene->GetRootGameObjects().empty()
               ? scene->GetRootGameObjects()[0]->GetComponent<ExportSceneController>()
               : nullptr;
  }
};

TEST_F(ExportSceneTest, OpenedOnItsOwnTheNewestTakeIsReadyAndOnlyTheFilmingMovesIt) {
  Boot();
  ASSERT_TRUE(RunUntilInScreen(EScreens::MainMenu));
  const Cartoons::CartoonScene scene = MakeRecordedScene(1.2f);
  Shutdown();
  Boot("ExportScene");
  // The screen is looked up anew on each try, since neither the scene nor its Sync() need exist
  // yet.
  ASSERT_TRUE(engine::testing::RunUntilWorkersDone(
      [] { return Screen() && Screen()->Sync() && Screen()->Sync()->IsReady(); }, 900));
  ExportSceneController* screen = Screen();
  ASSERT_TRUE(screen->Scene());
  EXPECT_EQ(screen->Scene()->Id, scene.Id) << "the newest cartoon's first recorded scene";
  ASSERT_NE(screen->Playhead(), nullptr);
  EXPECT_NEAR(screen->Playhead()->Duration(), 1.2f, 0.01f) << "as long as the voice";

  SkitCanvas* stage = SkitCanvasSceneController::Instance()->SkitCanvas();
  ASSERT_NE(stage, nullptr);
  EXPECT_EQ(stage->CharacterCount(), 1) << "the scene's cast is on the stage";
  ASSERT_NE(stage->RenderTexture(), nullptr);
  auto material = screen->RenderQuad()->sharedMaterial();
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->GetTexture("_MainTex"), stage->RenderTexture()) << "the stage's picture is on the quad";
  const engine::Vector3 scale = screen->RenderQuad()->sceneObject()->transform()->localScale();
  // The quad is 10 units high and as wide as the picture's shape asks: a 16:9 texture would give a
  // width of 17.78. A wrong width would film the stage squeezed or stretched.
  const float aspect = static_cast<float>(stage->RenderTexture()->width()) / static_cast<float>(stage->RenderTexture()->height());
  EXPECT_NEAR(scale.y, 10.0f, 1e-4f);
  EXPECT_NEAR(scale.x, 10.0f * aspect, 1e-3f);

  // The clock stands still by itself; the filming's timer and the steps move it.
  RunFrames(30);
  // Thirty frames are half a second of game time, so a clock that ran by itself would stand near
  // 0.5 here. The comparison is exact because nothing at all may have moved it.
  EXPECT_EQ(screen->Playhead()->Time(), 0.0f);
  screen->Timer()->SetTime(0.5f);
  EXPECT_EQ(screen->Playhead()->Time(), 0.5f);
  std::vector<std::string> lines;
  // The handler refers to the local `lines`, so the previous one is put back before the next
  // ASSERT, which could leave the test early.
  auto previous = engine::Log::SetHandler([&](const engine::LogEntry& e) { lines.push_back(e.message); });
  screen->OnAdvance();
  screen->OnAdvance();
  engine::Log::SetHandler(previous);
  // Each advance adds 0.0666 s, so two of them take 0.5 to 0.6332.
  EXPECT_NEAR(screen->Playhead()->Time(), 0.5f + 2 * 0.0666f, 1e-5f);
  ASSERT_EQ(lines.size(), 2u);
  // Finding the text at position 0 makes this a test of the line's beginning; whatever follows the
  // time is left open.
  EXPECT_EQ(lines[1].rfind("time:0.633", 0), 0u) << lines[1];
}

TEST_F(ExportSceneTest, TheCreditsCardShowsItsRecordsCartoonOrTheFirstOne) {
  Boot();
  ASSERT_TRUE(RunUntilInScreen(EScreens::MainMenu));
  auto& c = Cartoons::DB::Connection();
  const auto genre = Cartoons::testing::FirstOf<Cartoons::Genre>(c).value_or(Cartoons::Genre{});
  // This cartoon is stored before the nameless one, which makes it the first that a card without a
  // record finds.
  Cartoons::Cartoon lunch = Cartoons::CartoonTool::MakeNewCartoon(genre);
  lunch.Title = "Lunch";
  lunch.Director = "Ann";
  Cartoons::testing::Add(lunch, c);
  Cartoons::Cartoon nameless = Cartoons::CartoonTool::MakeNewCartoon(genre);
  Cartoons::testing::Add(nameless, c);

  struct Case {
    const char* what;
    std::optional<Cartoons::Cartoon> record;
    std::string title, director;
  };
  // The case without a record runs first, while nothing has been pushed under the card's name that
  // it could pick up.
  for (const Case& k : {Case{"no record: the first cartoon", std::nullopt, "Lunch", "Ann"},
                        Case{"a record without names: the defaults", nameless,
                             Cartoons::CartoonPresentableNames::DEFAULT_TITLE,
                             Cartoons::CartoonPresentableNames::DEFAULT_DIRECTOR}}) {
    SCOPED_TRACE(k.what);
    if (k.record) {
      RequiredDataManager::Instance()->Push(CreditsController::REQUIREDDATA_NAME,
                                            std::make_shared<CartoonRequiredData>(*k.record));
    }
    // An additive load leaves the main menu in place under the card, and the few frames after it
    // let the card's scene open.
    engine::SceneManager::LoadScene(CreditsController::SCENE_NAME, engine::LoadSceneMode::Additive);
    RunFrames(3);
    engine::Scene* scene = engine::SceneManager::GetSceneByName(CreditsController::SCENE_NAME);
    ASSERT_NE(scene, nullptr);
    auto* credits = scene->GetRootGameObjects()[0]->GetComponent<CreditsController>();
    ASSERT_NE(credits, nullptr);
    EXPECT_EQ(credits->Title()->text(), k.title);
    EXPECT_EQ(credits->Director()->text(), k.director);
    // Both rounds open a scene of the same name. One left over from the first round would be found
    // by GetSceneByName in the second and show the wrong names.
    engine::SceneManager::UnloadSceneAsync(CreditsController::SCENE_NAME);
    RunFrames(3);
  }
}

// A clip's scene goes when its controller is switched off, as when the
// scene exporter removes the clip's objects.
TEST_F(ExportSceneTest, EachClipUnloadsItsOwnSceneWhenItsControllerGoes) {
  Boot();
  ASSERT_TRUE(RunUntilInScreen(EScreens::MainMenu));
  auto& c = Cartoons::DB::Connection();
  const auto genre = Cartoons::testing::FirstOf<Cartoons::Genre>(c).value_or(Cartoons::Genre{});
  Cartoons::Cartoon cartoon = Cartoons::CartoonTool::MakeNewCartoon(genre);
  Cartoons::testing::Add(cartoon, c);
  struct Clip {
    const char* scene;
    // The two clips have controllers of different types, so each entry brings its own lookup and
    // hands the result back as a plain component.
    std::function<engine::Component*(engine::SceneObject*)> controller;
  };
  const Clip clips[] = {
      {CartoonExporter::TITLE_SCENE, [](engine::SceneObject* o) { return o->GetComponent<ExportTitleController>(); }},
      {CartoonExporter::CREDITS_SCENE, [](engine::SceneObject* o) { return o->GetComponent<ExportCreditsController>(); }},
  };
  for (const Clip& clip : clips) {
    SCOPED_TRACE(clip.scene);
    engine::SceneManager::LoadScene(clip.scene, engine::LoadSceneMode::Additive);
    RunFrames(3);
    engine::Scene* scene = engine::SceneManager::GetSceneByName(clip.scene);
    ASSERT_NE(scene, nullptr);
    engine::Component* controller = nullptr;
    for (auto* root : scene->GetRootGameObjects()) {
      if (!controller) controller = clip.controller(root);
    }
    ASSERT_NE(controller, nullptr);
    // Taken out of its scene first, as the exporter does.
    engine::SceneManager::DontDestroyOnLoad(controller->sceneObject());
    engine::Object::Destroy(controller->sceneObject());
    RunFrames(3);
    // The controller's object had already left the scene, so destroying it takes nothing away from
    // the scene itself. That the scene is gone shows that the controller had it unloaded.
    EXPECT_EQ(engine::SceneManager::GetSceneByName(clip.scene), nullptr);
    EXPECT_TRUE(InScreen(EScreens::MainMenu)) << "the screen stays";
  }
}

// The pictures of a film, each shrunk to 160 x 90 grey values.
std::vector<std::vector<std::uint8_t>> GreyFrames(const std::filesystem::path& film) {
  // One grey byte for each pixel, so a picture is 14400 bytes.
  constexpr std::size_t kPicture = 160 * 90;
  const std::string command =
      "ffmpeg -v error -i '" + film.string() + "' -vf scale=160:90 -f rawvideo -pix_fmt gray - 2>/dev/null";
  // If the command cannot be started or decodes nothing, this stays empty and no pictures are
  // returned, which the callers' picture counts then show as a failure.
  std::vector<std::uint8_t> all;
  if (FILE* p = popen(command.c_str(), "r")) {
    // Reads of up to 4096 bytes do not line up with pictures of 14400, so the whole stream is
    // gathered first and cut up afterwards.
    std::uint8_t buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, p)) all.insert(all.end(), buffer, buffer + n);
    pclose(p);
  }
  std::vector<std::vector<std::uint8_t>> frames;
  // Only whole pictures are taken: 30000 bytes would give two, and the 1200 bytes left over are
  // dropped.
  for (std::size_t at = 0; at + kPicture <= all.size(); at += kPicture) {
    frames.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(at),
                        all.begin() + static_cast<std::ptrdiff_t>(at + kPicture));
  }
  return frames;
}

// The title and the credits filmed step by step, several pictures a frame,
// as the export films them, show what they show when filmed in their own
// time, picture for picture (within what the encoder and a 60th of a
// second of timing change), and take far fewer frames.
TEST_F(ExportSceneTest, TheClipsFilmedStepByStepAreTheClipsFilmedInTheirOwnTime) {
  // Set before the boot, because these films need frames that are really drawn.
  drawn = true;
  Boot();
  ASSERT_TRUE(RunUntilInScreen(EScreens::MainMenu));
  auto& c = Cartoons::DB::Connection();
  const auto genre = Cartoons::testing::FirstOf<Cartoons::Genre>(c).value_or(Cartoons::Genre{});
  Cartoons::Cartoon cartoon = Cartoons::CartoonTool::MakeNewCartoon(genre);
  cartoon.Title = "Lunch";
  cartoon.Director = "Ann";
  Cartoons::testing::Add(cartoon, c);
  struct Clip {
    const char* scene;
    const char* record;
    float length;
  };
  // The credits up to half a second after their roll has ended (the clip
  // then holds that picture for seconds more).
  const Clip clips[] = {
      {CartoonExporter::TITLE_SCENE, CartoonExporter::TITLE_REQUIREDDATA_NAME, CartoonExporter::TitleLength()},
      {CartoonExporter::CREDITS_SCENE, CartoonExporter::CREDITS_REQUIREDDATA_NAME,
       CartoonExporter::CalcCreditsLength(cartoon) - 4.5f}};
  for (const Clip& clip : clips) {
    SCOPED_TRACE(clip.scene);
    // Indexed by film, picture and pixel. The loop below puts the film in its own time at 0 and
    // the stepped one at 1, and `frames` follows the same order.
    std::vector<std::vector<std::vector<std::uint8_t>>> films;
    std::vector<std::uint64_t> frames;
    for (bool stepped : {false, true}) {
      const std::filesystem::path file = root() / (std::string(clip.scene) + (stepped ? "-stepped.mp4" : ".mp4"));
      // The record is pushed for each filming, since each one opens the clip's scene afresh and
      // has to find the cartoon.
      RequiredDataManager::Instance()->Push(clip.record, std::make_shared<CartoonRequiredData>(cartoon));
      auto options = std::make_shared<Reelcatch::ReelSceneExporter::Options>();
      options->SetLength(clip.length);
      options->SetOutputPath(file.string());
      options->SetCaptureSize({1280, 720});
      options->SetCaptureLayer(CartoonExporter::CAPTURE_LAYER);
      options->SetCameraTemplate(CartoonExporter::CaptureCameraTemplate());
      bool done = false;
      std::optional<std::string> error;
      // The exporter reports once it has ended; an empty error means that the film was written.
      auto report = [&](std::optional<std::string> e) {
        done = true;
        error = e;
      };
      const std::uint64_t start = engine::Time::frameCount();
      if (stepped) {
        Reelcatch::ReelSceneExporter::ExportSceneOffline(clip.scene, options, report,
                                                         CartoonExporter::CLIP_STEPS_PER_FRAME);
      } else {
        Reelcatch::ReelSceneExporter::ExportScene(clip.scene, options, report);
      }
      ASSERT_TRUE(engine::testing::RunUntilWorkersDone([&] { return done; }, 6000));
      ASSERT_FALSE(error) << *error;
      // Taken before the settling frames below, so the count covers the filming alone.
      frames.push_back(engine::Time::frameCount() - start);
      RunFrames(3);
      films.push_back(GreyFrames(file));
    }
    const auto& clock = films[0];
    const auto& steps = films[1];
    // Films have 30 pictures a second, and a part of a picture does not count: a clip of 3.5 s
    // would have 105.
    const std::size_t expected = static_cast<std::size_t>(std::floor(clip.length * 30.0f));
    // Filmed in its own time, a clip may gain or lose a picture or two at its ends. The stepped
    // film has no such freedom and must match exactly.
    EXPECT_NEAR(static_cast<double>(clock.size()), static_cast<double>(expected), 2.0);
    EXPECT_EQ(steps.size(), expected) << "a picture for each step";
    // The stepped film must need less than a quarter of the frames: against 400 frames, at most
    // 99.
    EXPECT_LT(frames[1] * 4, frames[0]) << "filmed in a fraction of the frames";
    double worstMean = 0, worstOff = 0;
    // Pictures are compared at the same index, up to the end of the shorter film, since the counts
    // may differ by two.
    for (std::size_t k = 0; k < std::min(clock.size(), steps.size()); ++k) {
      double sum = 0;
      int off = 0;
      for (std::size_t i = 0; i < clock[k].size(); ++i) {
        const int d = std::abs(clock[k][i] - steps[k][i]);
        sum += d;
        // Differences of up to 40 of the 255 grey levels are left to the encoder and to timing;
        // beyond that a pixel counts as clearly different.
        if (d > 40) ++off;
      }
      // The worst picture is kept instead of an average over the film, in which a single wrong
      // picture among a hundred would hardly show.
      worstMean = std::max(worstMean, sum / static_cast<double>(clock[k].size()));
      worstOff = std::max(worstOff, static_cast<double>(off) / static_cast<double>(clock[k].size()));
    }
    EXPECT_LT(worstMean, 2.5) << "the mean difference of the most different picture, in grey levels";
    // One hundredth of 14400 pixels is 144, so a misplaced line of text cannot hide behind a low
    // mean.
    EXPECT_LT(worstOff, 0.01) << "the share of its pixels that differ clearly";
  }
}

// The pixels of the screen that differ clearly from the title card's sky:
// the title and the director's name.
int LetterPixels() {
  const engine::render::Image screen = engine::render::RenderSystem::ReadScreen();
  const int sky[3] = {143, 212, 255};
  int n = 0;
  // Steps by the image's own channel count, so pictures with and without alpha both work; only the
  // first three channels are compared.
  for (std::size_t i = 0; i + 2 < screen.pixels.size(); i += static_cast<std::size_t>(screen.channels)) {
    int off = 0;
    // The channel that is furthest off decides. A pixel of 143, 172, 255 is 40 off in green and
    // still counts as sky; with 171 it counts as a letter.
    for (int c = 0; c < 3; ++c) off = std::max(off, std::abs(screen.pixels[i + c] - sky[c]));
    if (off > 40) ++n;
  }
  return n;
}

TEST_F(ExportSceneTest, TheTitleClipOpenedOnItsOwnStartsTheAppAndFadesTheNewestCartoonsCardInAndOut) {
  Boot();
  ASSERT_TRUE(RunUntilInScreen(EScreens::MainMenu));
  auto& c = Cartoons::DB::Connection();
  const auto genre = Cartoons::testing::FirstOf<Cartoons::Genre>(c).value_or(Cartoons::Genre{});
  Cartoons::Cartoon older = Cartoons::CartoonTool::MakeNewCartoon(genre);
  older.Title = "Breakfast";
  Cartoons::testing::Add(older, c);
  Cartoons::Cartoon lunch = Cartoons::CartoonTool::MakeNewCartoon(genre);
  lunch.Title = "Lunch";
  lunch.Director = "Ann";
  // Two cartoons made in quick succession could carry nearly the same date. A full second between
  // them settles which one is the newest.
  lunch.CreationDate = older.CreationDate + std::chrono::seconds(1);
  Cartoons::testing::Add(lunch, c);
  Shutdown();

  // Drawing is switched on for the second boot only; the first one just stores the rows.
  drawn = true;
  Boot("ExportTitle");
  ASSERT_TRUE(RunUntilInScreen(EScreens::ExportTitle, 900)) << "start-up ran and opened the title";
  engine::Scene* scene = engine::SceneManager::GetSceneByName("ExportTitle");
  ASSERT_NE(scene, nullptr);
  ExportTitleController* title = nullptr;
  for (auto* root : scene->GetRootGameObjects()) {
    if (!title) title = root->GetComponentInChildren<ExportTitleController>();
  }
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->Title()->TextString(), "Lunch");
  EXPECT_EQ(title->Director()->TextString(), "Ann");
  // Faded in after a second, held, and gone after 3.5 seconds: on the screen.
  const int entering = LetterPixels();
  // Ninety frames are 1.5 s, past the second of fading in, so the card should stand at full
  // strength.
  RunFrames(90);
  const int shown = LetterPixels();
  // With these 150 frames, 240 have passed, or 4 s, which is beyond the end of the fade at 3.5 s.
  RunFrames(150);
  const int gone = LetterPixels();
  EXPECT_GT(shown, 2000) << "the card is on the screen";
  // Compared with half of the full count and not with zero, as the fade may already be some frames
  // old when the screen is first seen.
  EXPECT_LT(entering, shown / 2) << "it fades in";
  EXPECT_EQ(gone, 0) << "it has faded out";
}

}  // namespace
}  // namespace Skitmaster::testing
