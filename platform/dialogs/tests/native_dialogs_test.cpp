#include <gtest/gtest.h>

#include "engine/input/scripted_input.h"
#include "engine/testing/engine_fixture.h"
#include "platform/dialogs/native_dialogs.h"

namespace platform::dialogs {
namespace {

class NativeDialogsTest : public engine::testing::EngineTest {
 protected:
  NativeDialogsTest() { engine::Input::SetSource(script); }
  ~NativeDialogsTest() override { NativeDialogs::SetBackend(nullptr); }
  std::shared_ptr<engine::ScriptedInputSource> script = std::make_shared<engine::ScriptedInputSource>();
};

TEST_F(NativeDialogsTest, FakeReportsSlotAndLabelOnce) {
  auto fake = std::make_shared<FakeDialogBackend>();
  NativeDialogs::SetBackend(fake);
  std::vector<std::pair<int, std::string>> clicks;
  NativeDialogs::ButtonClicked().Add([&](int slot, const std::string& label) { clicks.emplace_back(slot, label); });
  NativeDialogs::SetTheme(2);
  NativeDialogs::ShowDialog("Welcome!", "m", "Go", "Go");
  ASSERT_EQ(fake->shown.size(), 1u);
  EXPECT_EQ(fake->shown[0].theme, 2);
  EXPECT_TRUE(NativeDialogs::IsShowing());
  fake->Click(1);
  fake->Click(0);
  EXPECT_EQ(clicks, (std::vector<std::pair<int, std::string>>{{1, "Go"}}));
  EXPECT_FALSE(NativeDialogs::IsShowing());
  NativeDialogs::ButtonClicked().Clear();
}

TEST_F(NativeDialogsTest, DrawnDialogAnswersTheBackKey) {
  int cancels = 0;
  auto c = NativeDialogs::Cancelled().Add([&] { ++cancels; });
  NativeDialogs::ShowAlert("Title", "Message", "QUIT");
  engine::testing::RunFrames(1);
  script->Push(engine::InputEvent::KeyDown(engine::KeyCode::Escape));
  engine::testing::RunFrames(1);
  EXPECT_EQ(cancels, 1);
  EXPECT_TRUE(NativeDialogs::BackKeyTakenThisFrame());
  EXPECT_FALSE(NativeDialogs::IsShowing());
  NativeDialogs::Cancelled().Remove(c);
}

}  // namespace
}  // namespace platform::dialogs
