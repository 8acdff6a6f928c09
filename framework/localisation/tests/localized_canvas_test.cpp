/*
 * Runs LocalizedCanvas against a locale file written to a temporary resources folder. SetUp points
 * the engine at that folder, drops the cached table and builds a canvas with four texts; the tests
 * add the component, run one frame and compare the texts and the log. The cached table is static
 * and outlives a test, so it is dropped on both sides of each one.
 */
#include "framework/localisation/localized_canvas.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/application.h"
#include "engine/core/scene_object.h"
#include "engine/testing/engine_fixture.h"
#include "engine/ui/text.h"
#include "framework/localisation/localized.h"

namespace Skitmaster {
namespace {

namespace fs = std::filesystem;
using engine::testing::LogCapture;
using engine::testing::RunFrames;

// A canvas with a title, a button label under a panel that is switched
// off, and a text that the table does not know, over a locale table of its
// own.
class LocalizedCanvasTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    // Process id and test name keep runs side by side from sharing, and deleting, one folder.
    root_ = fs::temp_directory_path() / ("skit-locale-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root_ / "Locales");
    // The temporary stream closes at the end of the statement, so the file is complete before
    // anything reads it. `odd` holds a mapping to give a value that is not a text, and `Other` is
    // a context without keys.
    std::ofstream(root_ / "Locales/en-US.yaml")
        << "en-US:\n  Menu:\n    new_cartoon: MAKE A CARTOON\n    let's_play!: Time to play!\n"
           "    odd: {a: 1}\n  Other: {}\n";
    engine::Application::Config cfg;
    cfg.resourcesPath = root_.string();
    engine::Application::Configure(cfg);
    Localized::ResetForTesting();

    canvas_ = engine::SceneObject::Create("Canvas");
    // Its key is "let's_play!": lower case with the space replaced, the apostrophe and exclamation
    // mark kept.
    title_ = Text("Title", canvas_, "Let's play!");
    auto* panel = engine::SceneObject::Create("Panel", canvas_);
    button_ = Text("Label", engine::SceneObject::Create("Button", panel), "NEW CARTOON");
    unknown_ = Text("Unknown", canvas_, "Skitmaster");
    odd_ = Text("Odd", canvas_, "Odd");
    panel->SetActive(false);
  }
  void TearDown() override {
    Localized::ResetForTesting();
    fs::remove_all(root_);
  }

  static engine::ui::Text* Text(const char* name, engine::SceneObject* parent, const char* text) {
    auto* t = engine::SceneObject::Create(name, parent)->AddComponent<engine::ui::Text>();
    t->SetText(text);
    return t;
  }

  fs::path root_;
  engine::SceneObject* canvas_ = nullptr;
  engine::ui::Text *title_ = nullptr, *button_ = nullptr, *unknown_ = nullptr, *odd_ = nullptr;
};

TEST_F(LocalizedCanvasTest, TranslatesEveryTextBelowItBeforeItsFirstFrame) {
  LogCapture log;
  canvas_->AddComponent<LocalizedCanvas>()->SetContextName("Menu");
  EXPECT_EQ(button_->text(), "NEW CARTOON") << "nothing before the first frame";
  RunFrames(1);
  EXPECT_EQ(title_->text(), "Time to play!");
  EXPECT_EQ(button_->text(), "MAKE A CARTOON") << "texts under inactive objects too";
  EXPECT_EQ(unknown_->text(), "Skitmaster") << "a text the table does not know stays";
  EXPECT_EQ(odd_->text(), "Odd");
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "unsupported translation type for 'en-US:Menu:odd'"));
}

TEST_F(LocalizedCanvasTest, AContextTheTableLacksFailsTheWholeCanvas) {
  LogCapture log;
  canvas_->AddComponent<LocalizedCanvas>()->SetContextName("Nowhere");
  RunFrames(1);
  EXPECT_TRUE(log.Contains(engine::LogType::Exception, "no context 'Nowhere'"));
  EXPECT_EQ(button_->text(), "NEW CARTOON");

  // Another context of the table leaves every text as authored.
  canvas_->AddComponent<LocalizedCanvas>()->SetContextName("Other");
  RunFrames(1);
  EXPECT_EQ(button_->text(), "NEW CARTOON");
  EXPECT_EQ(title_->text(), "Let's play!");
}

}  // namespace
}  // namespace Skitmaster
