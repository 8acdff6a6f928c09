/*
 * Checks the dialog registry through a fake backend and the modal overlay through a running
 * engine. The fake covers slots, labels and single answers; the overlay tests feed scripted keys
 * or change the screen size, run frames and inspect the text objects in the active scene. Dialog
 * state and events outlive a test, so each test removes the listeners it adds and the fixture
 * resets the backend and the screen.
 */
#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "engine/core/scene.h"
#include "engine/input/scripted_input.h"
#include "engine/testing/engine_fixture.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "platform/dialogs/native_dialogs.h"

namespace platform::dialogs {
namespace {

class NativeDialogsTest : public engine::testing::EngineTest {
 protected:
  // `script` is already constructed here: members are initialised before the constructor body
  // runs, wherever they are declared.
  NativeDialogsTest() { engine::Input::SetSource(script); }
  ~NativeDialogsTest() override {
    // Closes a dialog that a failed test left open, and brings back the modal backend for the next
    // test.
    NativeDialogs::SetBackend(nullptr);
    engine::Screen::SetSize(1280, 800);
  }

  // The texts of the drawn dialog, by object name.
  static std::vector<engine::ui::Text*> DialogTexts() {
    for (engine::SceneObject* root : engine::SceneManager::GetActiveScene()->GetRootGameObjects()) {
      // A destroyed root can still be listed by the scene, so it is passed over in favour of a
      // live dialog.
      if (root->name() == "NativeDialog" && !root->IsDestroyed()) return root->GetComponentsInChildren<engine::ui::Text>();
    }
    return {};
  }

  // Every character of every text shows, inside the text's rectangle.
  static void ExpectEveryWordShown() {
    const auto texts = DialogTexts();
    // A failed ASSERT leaves just this helper; the calling test goes on.
    ASSERT_FALSE(texts.empty());
    for (engine::ui::Text* t : texts) {
      SCOPED_TRACE(t->text());
      int characters = 0;
      // Counts characters, not bytes, by skipping UTF-8 continuation bytes (10xxxxxx). The curly
      // apostrophe U+2019 is three bytes, E2 80 99, and adds 1.
      for (unsigned char c : t->text()) characters += (c & 0xC0) != 0x80 ? 1 : 0;
      EXPECT_EQ(t->visibleCharacterCount(), characters);
      EXPECT_LE(t->preferredHeight(), t->rectTransform()->size().y + 1e-3f) << "no line runs past the rectangle";
    }
  }

  std::shared_ptr<engine::ScriptedInputSource> script = std::make_shared<engine::ScriptedInputSource>();
};

TEST_F(NativeDialogsTest, FakeReportsSlotAndLabelOnce) {
  auto fake = std::make_shared<FakeDialogBackend>();
  NativeDialogs::SetBackend(fake);
  std::vector<std::pair<int, std::string>> clicks;
  NativeDialogs::ButtonClicked().Add([&](int slot, const std::string& label) { clicks.emplace_back(slot, label); });
  NativeDialogs::SetTheme(2);
  // Both labels are equal on purpose, so that only the slot can tell the buttons apart.
  NativeDialogs::ShowDialog("Welcome!", "m", "Go", "Go");
  ASSERT_EQ(fake->shown.size(), 1u);
  EXPECT_EQ(fake->shown[0].theme, 2);
  EXPECT_TRUE(NativeDialogs::IsShowing());
  fake->Click(1);
  // The first click cleared the pending request, so this one is ignored and adds no entry.
  fake->Click(0);
  EXPECT_EQ(clicks, (std::vector<std::pair<int, std::string>>{{1, "Go"}}));
  EXPECT_FALSE(NativeDialogs::IsShowing());
  // The listener refers to the local `clicks`, so it must not stay in the shared event after the
  // test.
  NativeDialogs::ButtonClicked().Clear();
}

TEST_F(NativeDialogsTest, DrawnDialogAnswersTheBackKey) {
  int cancels = 0;
  auto c = NativeDialogs::Cancelled().Add([&] { ++cancels; });
  NativeDialogs::ShowAlert("Title", "Message", "QUIT");
  engine::testing::RunFrames(1);
  // The key is read by the overlay's Update in the next frame run, which cancels the dialog and
  // records that frame.
  script->Push(engine::InputEvent::KeyDown(engine::KeyCode::Escape));
  engine::testing::RunFrames(1);
  EXPECT_EQ(cancels, 1);
  EXPECT_TRUE(NativeDialogs::BackKeyTakenThisFrame());
  EXPECT_FALSE(NativeDialogs::IsShowing());
  NativeDialogs::Cancelled().Remove(c);
}

TEST_F(NativeDialogsTest, DrawnDialogShowsEveryWordOnEveryScreen) {
  struct Dialog {
    std::string title, message;
    std::vector<std::string> buttons;
  };
  const Dialog dialogs[] = {
      {"Skitmaster didn\u2019t download correctly", "Please uninstall and re-download it from the Storlyx", {"QUIT"}},
      {"Welcome!",
       "Skitmaster is a storytelling tool that lets you draw, animate, narrate, and record stories. At this time, "
       "Skitmaster doesn't support assistive tools, like screen readers.",
       {"Continue", "Exit"}},
  };
  const std::pair<int, int> screens[] = {{1280, 800}, {1280, 720}, {1024, 600}, {800, 480}};
  for (const auto& [w, h] : screens) {
    for (const Dialog& d : dialogs) {
      SCOPED_TRACE(d.title + " at " + std::to_string(w) + "x" + std::to_string(h));
      engine::Screen::SetSize(w, h);
      if (d.buttons.size() == 1) {
        NativeDialogs::ShowAlert(d.title, d.message, d.buttons[0]);
      } else {
        NativeDialogs::ShowDialog(d.title, d.message, d.buttons[0], d.buttons[1]);
      }
      ExpectEveryWordShown();  // already when it is first drawn
      engine::testing::RunFrames(1);
      ExpectEveryWordShown();
      // Ends this dialog before the next pass; otherwise the next Show would replace it and log a
      // warning.
      NativeDialogs::ReportCancelled(false);
      engine::testing::RunFrames(1);
    }
  }
}

TEST_F(NativeDialogsTest, DrawnDialogRefitsItsTextsWhenTheScreenChanges) {
  engine::Screen::SetSize(1280, 800);
  NativeDialogs::ShowAlert("Welcome!", "Skitmaster is a storytelling tool that lets you draw, animate, narrate, and "
                                       "record stories.", "Continue");
  engine::testing::RunFrames(1);
  ASSERT_FALSE(DialogTexts().empty());
  EXPECT_EQ(DialogTexts()[0]->fontSize(), 40) << "a title that fits keeps its size";
  engine::Screen::SetSize(640, 400);
  engine::testing::RunFrames(2);
  ExpectEveryWordShown();
  engine::Screen::SetSize(1280, 800);
  engine::testing::RunFrames(2);
  // Works because fitting restarts from the design size of 40 rather than from the smaller size
  // used at 640x400.
  EXPECT_EQ(DialogTexts()[0]->fontSize(), 40) << "and grows back to it";
  NativeDialogs::ReportCancelled(false);
}

}  // namespace
}  // namespace platform::dialogs
