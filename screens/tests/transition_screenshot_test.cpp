/*
 * Runs the flying thumbnail through its whole life against real scenes, rows and a PNG file in a
 * temporary data folder. The fixture registers a scene to start from and one to land in, loads the
 * first, then stores a scene row whose thumbnail points at the picture. The tests call
 * BeginTransition, step frames until its callback reports that the screen may change, load the
 * next scene and hand its image to EndTransition. They hold objects through Ref, which turns false
 * once the object is destroyed, so they can check what survives and what goes.
 */
#include "screens/layout/transition_screenshot.h"

#include <gtest/gtest.h>

#include "data/db/cartoon_tool.h"
#include "data/db/db.h"
#include "data/testing/data_fixture.h"
#include "data/testing/stored_rows.h"
#include "engine/core/application.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/render/png.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/testing/engine_fixture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "platform/tween/tween.h"

namespace Skitmaster {
namespace {

using engine::Vector2;
using engine::testing::RunFrames;
using engine::testing::RunUntil;
using engine::ui::RectTransform;

// Each scene gets a canvas of its own; the flying picture has to move from the one to the other.
engine::SceneObject* MakeCanvas(engine::Scene& scene) {
  auto* root = engine::SceneObject::Create("Canvas", &scene);
  root->AddComponent<RectTransform>();
  root->AddComponent<engine::ui::Canvas>();
  return root;
}

engine::ui::Image* MakeImage(const char* name, engine::SceneObject* parent, Vector2 at, Vector2 size) {
  auto* o = engine::SceneObject::Create(name, parent);
  auto* rt = o->AddComponent<RectTransform>();
  rt->SetAnchoredPosition(at);
  rt->SetSizeDelta(size);
  return o->AddComponent<engine::ui::Image>();
}

// The story arc's cell of a scene flies, as its picture, into the record
// screen's stage frame.
class TransitionScreenshotTest : public engine::testing::EngineTest {
 protected:
  // The order matters: the StoryArc builder fills shot_ while its scene loads, and the data folder
  // must be configured before the rows and the picture are written.
  void SetUp() override {
    engine::Screen::SetSize(1280, 800);
    platform::tween::Tweens::Init({});
    engine::SceneManager::RegisterScene("StoryArc", [this](engine::Scene& s) {
      // An extra level between canvas and picture, so that a test can check that the picture's
      // former parent is removed.
      auto* holder = engine::SceneObject::Create("Holder", MakeCanvas(s));
      holder->AddComponent<RectTransform>();
      auto* image = MakeImage("Screenshot", holder, Vector2(-300.0f, 100.0f), Vector2(213.0f, 120.0f));
      shot_ = image->sceneObject()->AddComponent<TransitionScreenshot>();
      // The picture starts hidden; BeginTransition is expected to activate it.
      image->sceneObject()->SetActive(false);
    });
    engine::SceneManager::RegisterScene("Animation", [this](engine::Scene& s) {
      // About four times the size of the starting cell, 213 x 120, in the same 16:9 shape, so the
      // flight has to change both place and size.
      target_ = MakeImage("StageFrame", MakeCanvas(s), Vector2(0.0f, 40.0f), Vector2(853.0f, 480.0f));
    });
    engine::SceneManager::LoadScene("StoryArc");
    RunFrames(1);
    engine::Application::Config c;
    c.dataPath = folder_.data().string();
    c.cachePath = folder_.cache().string();
    engine::Application::Configure(c);
    scene_ = RecordedSceneWithThumbnail("thumbnails/scene.png");
    // Six by four pixels of four bytes each. The unusual width of 6 lets a test recognise this
    // file in the loaded texture.
    engine::render::Image picture{6, 4, 4, std::vector<std::uint8_t>(6 * 4 * 4, 200)};
    std::filesystem::create_directories(folder_.data() / "thumbnails");
    engine::render::png::WriteFile((folder_.data() / "thumbnails/scene.png").string(), picture);
  }

  // A scene row with a level-0 thumbnail row at `picture`.
  static Cartoons::CartoonScene RecordedSceneWithThumbnail(const std::string& picture) {
    // Rows go in parent first: the scene takes its cartoon's Id and the thumbnail its scene's Id
    // after the parent has been added.
    auto& conn = Cartoons::DB::Connection();
    Cartoons::Genre genre;
    genre.Id = 1;
    Cartoons::Cartoon cartoon = Cartoons::CartoonTool::MakeNewCartoon(genre);
    Cartoons::testing::Add(cartoon, conn);
    Cartoons::SceneType type;
    type.Id = 1;
    Cartoons::CartoonScene scene = Cartoons::CartoonTool::MakeNewScene(cartoon.Id, type, 0);
    Cartoons::testing::Add(scene, conn);
    Cartoons::Thumbnail t;
    t.SceneId = scene.Id;
    t.MipLevel = 0;
    t.Path = picture;
    Cartoons::testing::Add(t, conn);
    return scene;
  }

  Cartoons::testing::TempDataFolder folder_;

  engine::Ref<TransitionScreenshot> shot_;
  engine::Ref<engine::ui::Image> target_;
  Cartoons::CartoonScene scene_;
};

TEST_F(TransitionScreenshotTest, ThePictureFadesInSurvivesTheSceneChangeAndFliesToItsPlace) {
  int active = 0;
  // Taken before the transition starts, because the picture has left this parent by the end.
  engine::Ref<engine::SceneObject> holder(shot_->sceneObject()->parent());
  shot_->BeginTransition(scene_, [&] { ++active; });
  ASSERT_TRUE(shot_->Scene().has_value());
  EXPECT_EQ(shot_->Scene()->Id, scene_.Id);
  EXPECT_TRUE(shot_->sceneObject()->activeSelf());
  ASSERT_TRUE(shot_->Image()->sprite()) << "the scene's own thumbnail, read from its file";
  EXPECT_EQ(shot_->Image()->sprite()->texture()->width(), 6);
  EXPECT_EQ(shot_->Image()->color().a, 0.0f);
  // Far enough into the fade for the alpha to lie strictly between 0 and 1, and too early for the
  // callback.
  RunFrames(12);  // 0.2 s
  EXPECT_GT(shot_->Image()->color().a, 0.0f);
  EXPECT_LT(shot_->Image()->color().a, 1.0f);
  EXPECT_EQ(active, 0);
  ASSERT_TRUE(RunUntil([&] { return active > 0; }, 30));
  EXPECT_EQ(shot_->Image()->color(), engine::Color::White());

  // The next screen's scene replaces every other; the picture stays.
  engine::SceneManager::LoadScene("Animation");
  // One frame lets the new scene come up; its builder sets target_, which EndTransition needs.
  RunFrames(1);
  ASSERT_TRUE(shot_);
  ASSERT_TRUE(target_);
  shot_->EndTransition(target_.Get());
  RunFrames(1);
  EXPECT_FALSE(holder) << "the former holder goes";
  // The first drop in alpha marks the end of the flight, so the position checks below see the
  // picture at rest. The test for a dead reference comes first because the picture may already be
  // gone.
  ASSERT_TRUE(RunUntil([&] { return !shot_ || shot_->Image()->color().a < 1.0f; }, 60));
  ASSERT_TRUE(shot_) << "it sits on its place before it fades";
  auto* rect = shot_->Image()->rectTransform();
  const auto* to = target_->rectTransform();
  EXPECT_NEAR(rect->position().x, to->position().x, 0.5f);
  EXPECT_NEAR(rect->position().y, to->position().y, 0.5f);
  EXPECT_EQ(rect->sizeDelta(), to->rect().size());
  // On arrival the picture belongs to the new screen's canvas and no longer to anything of the old
  // scene.
  EXPECT_EQ(shot_->sceneObject()->parent(), target_->canvas()->sceneObject());
  ASSERT_TRUE(RunUntil([&] { return !shot_; }, 40)) << "it fades out over 0.4 s and goes";
  // The callback ran once over the whole transition; the second half must not repeat it.
  EXPECT_EQ(active, 1);
}

// One path names a file that does not exist, the other leads out of the data folder. Both must end
// alike: no sprite, a logged error and the callback still run, so that the user is not stuck on
// the old screen.
TEST_F(TransitionScreenshotTest, AThumbnailThatCannotBeReadIsLoggedAndTheScreenStillChanges) {
  for (const char* path : {"thumbnails/gone.png", "../outside.png"}) {
    SCOPED_TRACE(path);
    // A new capture for each path, so the second pass cannot succeed on the message logged by the
    // first.
    engine::testing::LogCapture log;
    int active = 0;
    shot_->BeginTransition(RecordedSceneWithThumbnail(path), [&] { ++active; });
    EXPECT_FALSE(shot_->Image()->sprite());
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "TransitionScreenshot"));
    ASSERT_TRUE(RunUntil([&] { return active > 0; }, 30));
  }
}

TEST_F(TransitionScreenshotTest, WithoutAnImageItSaysSo) {
  // This object carries no Image, which BeginTransition needs; the failure must surface as an
  // exception at the call.
  auto* bare = engine::SceneObject::Create("Bare")->AddComponent<TransitionScreenshot>();
  EXPECT_THROW(bare->BeginTransition(scene_, [] {}), engine::MissingException);
}

}  // namespace
}  // namespace Skitmaster
