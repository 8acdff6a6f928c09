// The music screen after a take on the booted app, driven by scripted
// fingers: the take loops on the live preview, a mood tap switches the music
// in that frame and in step with the voice, the slider switches it only when
// it crosses a level, the check mark stores the choice (the silent mood as
// no music at the scene type's start intensity), and back after a take
// offers to start over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "app/testing/boot_fixture.h"
#include "app/testing/screen_steps.h"
#include "data/db/cartoon_methods.h"
#include "data/db/db.h"
#include "data/db/genre_methods.h"
#include "data/testing/stored_rows.h"
#include "engine/core/scene.h"
#include "engine/testing/engine_fixture.h"
#include "engine/render/graphics.h"
#include "framework/objects/scene_object_extensions.h"
#include "screens/music/music_select_controller.h"
#include "screens/record/animation_controller.h"
#include "stage/canvas/skit_canvas.h"
#include "stage/canvas/skit_canvas_scene_controller.h"
#include "ui/buttons/button_prefabber.h"
#include "ui/globalui/global_ui.h"
#include "ui/motion/ui_utils.h"

namespace Skitmaster {
namespace {

using engine::Vector2;
using Vorlo::Core::Extensions::SceneObjectExtensions;

class MusicScreen : public testing::BootTest {
 protected:
  // A short take of the record screen's own new cartoon, then the music
  // screen with its controls in.
  void SetUp() override {
    drawn = true;
    Boot("Animation");
    ASSERT_TRUE(testing::RecordShortTake(*this, 90));
    ASSERT_TRUE(engine::testing::RunUntilWorkersDone([&] { return Screen() && Screen()->AreControlsShown(); }, 3000));
    engine::testing::RunFrames(60);
  }

  static MusicSelectController* Screen() { return testing::ScreenOf<MusicSelectController>(EScreens::MusicSelect); }
  engine::AudioSource* Music() const { return Screen()->Stage()->MusicAudioSource(); }
  Cartoons::CartoonScene StoredScene() const {
    return *Cartoons::testing::Stored<Cartoons::CartoonScene>(Screen()->Record()->Scene.Id);
  }
  // Glides the carousel so that mood `index` shows, and taps it.
  void TapMood(int index) {
    Screen()->Carousel()->CutToItem(static_cast<float>(index));
    engine::testing::RunFrames(3);
    MusicCell* cell = Screen()->FindVisibleCell(index);
    ASSERT_TRUE(cell) << "mood " << index << " is not on the screen";
    const Vector2 at = CentreOf(SceneObjectExtensions::FindChildSceneObjectByName(cell->sceneObject(), "Icon"));
    input->Push(engine::InputEvent::TouchDown(5, at));
    engine::testing::RunFrames(1);
    input->Push(engine::InputEvent::TouchUp(5, at));
    engine::testing::RunFrames(1);
  }
  // Where on the screen the chosen mood's slider stands for `value`.
  Vector2 SliderPoint(float value) const {
    MusicCell* cell = Screen()->FindVisibleCell(Screen()->SelectedCell()->MoodIndex);
    const auto corners = dynamic_cast<const engine::ui::RectTransform*>(cell->Slider()->transform())->GetWorldCorners();
    return Vector2(corners[0].x + (corners[2].x - corners[0].x) * value, (corners[0].y + corners[2].y) * 0.5f);
  }
  void TapForward() { ASSERT_TRUE(testing::TapForward(*this)); }
  void Snapshot(const std::string& name) const {
    if (const char* dir = std::getenv("SKIT_SCREENSHOTS")) Screenshot((std::filesystem::path(dir) / (name + ".png")).string());
  }
};

TEST_F(MusicScreen, AMoodSwitchesItsMusicInStepWithTheVoiceAndTheSliderOnlyAcrossALevel) {
  MusicSelectController* screen = Screen();
  EXPECT_EQ(screen->PreviousScreen(), EScreens::Animation);
  // A scene that never had music opens on the silent mood, playing nothing.
  ASSERT_GE(screen->CellDatas().size(), 2u);
  EXPECT_EQ(screen->SelectedCell()->MoodIndex, 0);
  EXPECT_TRUE(screen->SelectedCell()->IsSilentCell());
  EXPECT_EQ(Music()->clip(), nullptr);
  ASSERT_TRUE(screen->Playhead());
  EXPECT_TRUE(screen->Playhead()->IsPlaying());
  Snapshot("music-enter");

  // HAPPY: its clip plays from that frame, where the voice is.
  TapMood(1);
  const auto& happy = screen->CellDatas()[1];
  ASSERT_EQ(screen->SelectedCell(), happy);
  ASSERT_TRUE(Music()->clip());
  EXPECT_EQ(Music()->clip(), happy->Mood.GetAudioClip(happy->Intensity));
  EXPECT_TRUE(Music()->isPlaying());
  EXPECT_NEAR(Music()->time(), screen->Playhead()->Time(), 0.05f);
  EXPECT_FALSE(screen->CellDatas()[0]->Selected);
  EXPECT_TRUE(screen->FindVisibleCell(1)->IsSliderShown());
  engine::testing::RunFrames(20);

  // The slider, held and dragged: the story arc in small comes up, and the
  // music changes exactly when the level does.
  struct Move { float to; bool switches; };
  const Move moves[] = {{0.1f, true}, {0.3f, false}, {0.5f, true}, {0.6f, false}, {0.9f, true}, {0.2f, true}};
  float at = 0.2f;
  input->Push(engine::InputEvent::TouchDown(7, SliderPoint(happy->Intensity)));
  engine::testing::RunFrames(1);
  at = happy->Intensity;
  for (const Move& m : moves) {
    const auto before = Music()->clip();
    input->Push(engine::InputEvent::TouchMove(7, SliderPoint(m.to)));
    engine::testing::RunFrames(1);
    EXPECT_NEAR(happy->Intensity, m.to, 0.02f);
    EXPECT_EQ(Music()->clip() != before, m.switches) << at << " -> " << m.to;
    EXPECT_EQ(Music()->clip(), happy->Mood.GetAudioClip(happy->Intensity)) << m.to;
    EXPECT_FLOAT_EQ(screen->CellDatas()[3]->Intensity, happy->Intensity) << "every mood shares the intensity";
    at = m.to;
  }
  engine::testing::RunFrames(20);
  EXPECT_TRUE(screen->StoryArcPreviewGroup()->sceneObject()->activeSelf());
  EXPECT_GT(screen->StoryArcPreviewGroup()->alpha(), 0.9f);
  Snapshot("music-slider-held");
  input->Push(engine::InputEvent::TouchUp(7, SliderPoint(at)));
  engine::testing::RunFrames(30);
  EXPECT_FALSE(screen->StoryArcPreviewGroup()->sceneObject()->activeSelf());

  // Tapping the chosen mood again changes nothing.
  const auto clip = Music()->clip();
  TapMood(1);
  EXPECT_EQ(Music()->clip(), clip);
  EXPECT_EQ(screen->SelectedCell(), happy);
  Snapshot("music-happy");

  const float chosen = happy->Intensity;
  TapForward();
  ASSERT_TRUE(RunUntilInScreen(EScreens::StoryArc, 600));
  const auto scenes = Cartoons::testing::Every<Cartoons::CartoonScene>();
  ASSERT_EQ(scenes.size(), 1u);
  EXPECT_EQ(scenes[0].MusicThemeId, MusicSelectController::DEFAULT_MUSIC_THEME_ID);
  EXPECT_EQ(scenes[0].MusicMoodIndex, 1);
  EXPECT_FLOAT_EQ(scenes[0].Intensity, chosen);
  const std::string hits = AnalyticsHits();
  EXPECT_NE(hits.find("SelectedMood"), std::string::npos);
  EXPECT_NE(hits.find("MUSIC-Happy"), std::string::npos) << hits;
  EXPECT_NE(hits.find("\"" + TextUtils::FormatFixed(chosen, 2) + "\""), std::string::npos) << hits;
}

// The intensity knob is 30 pixels across: a fingertip (9 mm, 57 pixels)
// that lands beside it still takes it. And the check mark, which works,
// looks it: a solid button in the genre's colour, not a faded one.
TEST_F(MusicScreen, AFingertipBesideTheKnobTakesItAndTheCheckMarkLooksEnabled) {
  MusicSelectController* screen = Screen();
  TapMood(1);
  engine::testing::RunFrames(20);
  const auto& happy = screen->CellDatas()[1];
  for (float dy : {26.0f, -26.0f}) {
    SCOPED_TRACE(dy);
    const float from = happy->Intensity, to = from < 0.5f ? 0.85f : 0.15f;
    input->Push(engine::InputEvent::TouchDown(7, SliderPoint(from) + Vector2(0.0f, dy)));
    engine::testing::RunFrames(1);
    for (int i = 1; i <= 4; ++i) {
      input->Push(engine::InputEvent::TouchMove(7, SliderPoint(from + (to - from) * i / 4.0f) + Vector2(0.0f, dy)));
      engine::testing::RunFrames(1);
    }
    input->Push(engine::InputEvent::TouchUp(7, SliderPoint(to) + Vector2(0.0f, dy)));
    engine::testing::RunFrames(30);
    EXPECT_NEAR(happy->Intensity, to, 0.03f);
  }

  // The check mark's face, beside its icon, is the genre's colour at full strength.
  engine::SceneObject* check = GlobalUI::Instance()->ForwardButtonData()._button->sceneObject();
  const auto corners = dynamic_cast<engine::ui::RectTransform*>(check->transform())->GetWorldCorners();
  const Vector2 face(corners[0].x + 18.0f, (corners[0].y + corners[2].y) * 0.5f);
  const engine::render::Image shot = engine::render::RenderSystem::ReadScreen();
  const std::size_t at = (static_cast<std::size_t>(face.y) * shot.width + static_cast<std::size_t>(face.x)) * shot.channels;
  const engine::Color seen(shot.pixels[at] / 255.0f, shot.pixels[at + 1] / 255.0f, shot.pixels[at + 2] / 255.0f, 1.0f);
  const engine::Color genre = Cartoons::GenreMethods::GetButtonLightColor(Cartoons::GenreMethods::Genres().front());
  Snapshot("music-check-mark");
  EXPECT_NEAR(seen.r, genre.r, 0.06f);
  EXPECT_NEAR(seen.g, genre.g, 0.06f);
  EXPECT_NEAR(seen.b, genre.b, 0.06f);
}

TEST_F(MusicScreen, TheTakeLoopsOnThePreview) {
  MusicSelectController* screen = Screen();
  // The voice plays to its end, and the preview starts again from its top,
  // once each time round.
  const int start = screen->Loops();
  float furthest = 0.0f;
  for (int frame = 0; frame < 1200 && screen->Loops() < start + 2; ++frame) {
    if (screen->Loops() == start + 1) furthest = std::max(furthest, screen->Playhead()->Time());
    engine::testing::RunFrames(1);
  }
  ASSERT_EQ(screen->Loops(), start + 2);
  EXPECT_GT(furthest, 1.0f) << "a whole round played between two restarts";
  engine::testing::RunFrames(30);
  EXPECT_TRUE(screen->Playhead()->IsPlaying());
  EXPECT_LT(screen->Playhead()->Time(), furthest - 0.3f) << "the preview went back to its start";
  EXPECT_EQ(screen->Loops(), start + 2) << "a restarted preview plays on";
}

// The preview, once it has shrunk between the bars, shows the take as it
// plays on a stage drawn no bigger than the preview, over confetti that it
// hides being left out; they are back when the preview fades out.
TEST_F(MusicScreen, ThePreviewShowsTheTakeAsItPlaysOnAStageDrawnAtItsSize) {
  MusicSelectController* screen = Screen();
  engine::SceneObject* preview = SceneObjectExtensions::FindChildSceneObjectByName(screen->sceneObject(), "LivePreview");
  ASSERT_TRUE(preview);
  const auto corners = dynamic_cast<engine::ui::RectTransform*>(preview->transform())->GetWorldCorners();
  EXPECT_EQ(screen->Stage()->RenderTexture()->width(), std::lround(corners[2].x - corners[0].x));
  // The preview's pixels, a little inside its edges, away from the progress bar.
  auto shown = [&] {
    const engine::render::Image shot = engine::render::RenderSystem::ReadScreen();
    std::vector<std::uint8_t> pixels;
    for (int y = static_cast<int>(corners[0].y) + 16; y < static_cast<int>(corners[2].y) - 4; ++y) {
      const std::size_t row = static_cast<std::size_t>(y) * shot.width;
      const auto x0 = static_cast<std::size_t>(corners[0].x) + 4, x1 = static_cast<std::size_t>(corners[2].x) - 4;
      pixels.insert(pixels.end(), shot.pixels.begin() + static_cast<std::ptrdiff_t>((row + x0) * shot.channels),
                    shot.pixels.begin() + static_cast<std::ptrdiff_t>((row + x1) * shot.channels));
    }
    return pixels;
  };
  const std::vector<std::uint8_t> first = shown();
  engine::testing::RunFrames(30);
  EXPECT_TRUE(shown() != first) << "the preview plays on";

  engine::SceneObject* border = SceneObjectExtensions::FindChildSceneObjectByName(screen->sceneObject(), "Border16x9");
  ASSERT_TRUE(border);
  auto confettiDrawn = [&] {
    int n = 0;
    for (const auto& dot : border->children()) n += dot->name() == "Confetti" && dot->activeSelf();
    return n;
  };
  const int drawn = confettiDrawn();
  TapForward();
  engine::testing::RunFrames(2);
  EXPECT_GT(confettiDrawn(), drawn) << "the confetti under the preview show while it fades out";
}

// The sunny bar along the preview's bottom edge is as long as the part of
// the take played, frame after frame, and starts again with the take.
TEST_F(MusicScreen, TheProgressBarFollowsTheTakeRoundTheLoop) {
  MusicSelectController* screen = Screen();
  engine::SceneObject* track = SceneObjectExtensions::FindChildSceneObjectByName(screen->sceneObject(), "ProgressTrack");
  ASSERT_TRUE(track);
  const auto corners = dynamic_cast<engine::ui::RectTransform*>(track->transform())->GetWorldCorners();
  const float width = corners[2].x - corners[0].x;
  engine::SceneObject* bar = SceneObjectExtensions::FindChildSceneObjectByName(track, "Progress");
  ASSERT_TRUE(bar);
  // The bar lies in its track, not hanging below it.
  const auto barCorners = dynamic_cast<engine::ui::RectTransform*>(bar->transform())->GetWorldCorners();
  EXPECT_NEAR(barCorners[0].y, corners[0].y, 0.5f);
  EXPECT_NEAR(barCorners[2].y, corners[2].y, 0.5f);
  // The sunny pixels along the track's row next to its top edge.
  auto sunny = [&] {
    const engine::render::Image shot = engine::render::RenderSystem::ReadScreen();
    const auto y = static_cast<std::size_t>(corners[2].y - 1.5f);
    int n = 0;
    for (auto x = static_cast<std::size_t>(corners[0].x); x < static_cast<std::size_t>(corners[2].x); ++x) {
      const std::uint8_t* p = &shot.pixels[(y * shot.width + x) * shot.channels];
      n += std::abs(p[0] - 255) < 12 && std::abs(p[1] - 209) < 12 && std::abs(p[2] - 51) < 12;
    }
    return n;
  };
  const int start = screen->Loops();
  int longest = 0, checked = 0;
  for (int frame = 0; frame < 1200 && screen->Loops() < start + 1; frame += 3) {
    // The picture shows the progress of one of the last two frames.
    engine::testing::RunFrames(1);
    const float before = screen->Playhead()->Progress();
    engine::testing::RunFrames(2);
    const float now = screen->Playhead()->Progress();
    if (screen->Loops() != start || now < before) continue;
    const int seen = sunny();
    EXPECT_GE(seen, before * width - 3.0f) << "at progress " << before << " to " << now;
    EXPECT_LE(seen, now * width + 3.0f) << "at progress " << before << " to " << now;
    longest = std::max(longest, seen);
    ++checked;
  }
  ASSERT_EQ(screen->Loops(), start + 1);
  EXPECT_GT(checked, 5);
  EXPECT_GT(longest, width * 0.6f) << "the bar grew along the take";
  engine::testing::RunFrames(3);
  EXPECT_LT(sunny(), longest / 2) << "the bar starts again with the take";
}

// The silent mood stores no music at the scene type's start intensity; with
// the scene type's row gone it keeps the scene's intensity as it is.
TEST_F(MusicScreen, TheSilentMoodStoresNoMusicAtTheSceneTypesStartIntensity) {
  constexpr float kept = 0.25f;
  for (const bool typeMissing : {false, true}) {
    SCOPED_TRACE(typeMissing ? "without the scene type's row" : "with the scene type's row");
    if (typeMissing) {
      // Back to the scene's music from the arc, the take kept.
      Shutdown();
      Boot("MusicSelect");
      ASSERT_TRUE(RunUntilInScreen(EScreens::MusicSelect, 3000));
      ASSERT_TRUE(engine::testing::RunUntilWorkersDone([&] { return Screen() && Screen()->AreControlsShown(); }, 3000));
      engine::testing::RunFrames(60);
    }
    MusicSelectController* screen = Screen();
    const int sceneId = screen->Record()->Scene.Id;
    const auto type = Cartoons::CartoonSceneMethods::SceneType(StoredScene());
    ASSERT_TRUE(type);
    TapMood(2);
    input->Push(engine::InputEvent::TouchDown(7, SliderPoint(0.95f)));
    engine::testing::RunFrames(2);
    input->Push(engine::InputEvent::TouchUp(7, SliderPoint(0.95f)));
    engine::testing::RunFrames(2);
    const float dragged = screen->SelectedCell()->Intensity;
    ASSERT_NEAR(dragged, 0.95f, 0.02f);
    TapMood(0);
    EXPECT_EQ(Music()->clip(), nullptr) << "the silent mood plays nothing";
    if (typeMissing) Cartoons::DB::Connection().Delete(*type);
    engine::testing::LogCapture log;
    TapForward();
    ASSERT_TRUE(RunUntilInScreen(EScreens::StoryArc, 600));
    const Cartoons::CartoonScene stored = *Cartoons::testing::Stored<Cartoons::CartoonScene>(sceneId);
    EXPECT_EQ(stored.MusicThemeId, MusicSelectController::DEFAULT_MUSIC_THEME_ID);
    EXPECT_EQ(stored.MusicMoodIndex, -1);
    EXPECT_FLOAT_EQ(stored.MusicVolume, 1.0f);
    EXPECT_FLOAT_EQ(stored.Intensity, typeMissing ? kept : type->StartIntensity);
    EXPECT_NE(stored.Intensity, dragged) << "the dragged intensity belonged to another mood";
    EXPECT_EQ(log.Contains(engine::LogType::Error, "has no scene type"), typeMissing);
    // The next visit starts from an intensity of its own.
    Cartoons::CartoonScene changed = stored;
    changed.Intensity = kept;
    Cartoons::testing::Save(changed);
  }
}

// After a take, back asks first; only the alert's button saves and opens
// the record screen for the scene again.
TEST_F(MusicScreen, BackAfterATakeOffersToStartOver) {
  MusicSelectController* screen = Screen();
  const int sceneId = screen->Record()->Scene.Id;
  TapMood(1);
  Tap(CentreOf(GlobalUI::Instance()->BackButtonData()._button->sceneObject()));
  engine::testing::RunFrames(30);
  ASSERT_FALSE(screen->StartOverAlert().IsDismissed());
  EXPECT_TRUE(InScreen(EScreens::MusicSelect));
  EXPECT_EQ(StoredScene().MusicMoodIndex, -1) << "nothing is saved before the child says so";
  engine::testing::RunFrames(40);  // the alert has come in
  engine::SceneObject* alert = screen->StartOverAlert().Prefab()->sceneObject();
  bool says = false;
  for (auto* t : alert->GetComponentsInChildren<engine::ui::Text>()) says = says || t->text() == "START OVER";
  EXPECT_TRUE(says) << "the alert's button reads START OVER";
  engine::SceneObject* slot = testing::PartOf(alert, "Slot0");
  ButtonPrefabber* button = slot ? slot->GetComponentInChildren<ButtonPrefabber>() : nullptr;
  ASSERT_TRUE(button);
  Snapshot("music-start-over");
  Tap(CentreOf(button->sceneObject()));
  ASSERT_TRUE(RunUntilInScreen(EScreens::Animation, 900));
  EXPECT_EQ(Cartoons::testing::Stored<Cartoons::CartoonScene>(sceneId)->MusicMoodIndex, 1);
  AnimationController* record = nullptr;
  ASSERT_TRUE(engine::testing::RunUntilWorkersDone(
      [&] {
        record = testing::ScreenOf<AnimationController>(EScreens::Animation);
        return record && record->Mode();
      },
      3000));
  EXPECT_EQ(record->SceneScript().Id, sceneId);
  // The record screen shows and films the stage at the screen's size again.
  SkitCanvas* stage = SkitCanvasSceneController::Instance()->SkitCanvas();
  ASSERT_TRUE(stage);
  EXPECT_EQ(stage->RenderTexture()->width(), engine::Screen::width());
  EXPECT_EQ(stage->RenderTexture()->height(), engine::Screen::height());
  EXPECT_EQ(stage->RenderCamera()->targetTexture(), stage->RenderTexture());
  const std::string hits = AnalyticsHits();
  EXPECT_NE(hits.find("RedoRecordingDialog"), std::string::npos);
  EXPECT_NE(hits.find("RedoRecordingInitiated"), std::string::npos);
}

}  // namespace
}  // namespace Skitmaster
