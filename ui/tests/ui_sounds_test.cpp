/*
 * Follows a sound style from the table to the audio source on a button. The tests load the table
 * again themselves, passing a resource folder, and then look at the clips the styles received.
 * Those that need real clips are built only where SKIT_BUILT_RESOURCES is defined, while the test
 * with a folder that does not exist runs in any build.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "ui/tests/toolkit_fixture.h"

namespace Skitmaster {
namespace {

class UISoundsTest : public testing::ToolkitTest {
 protected:
  UISoundsTest() : ToolkitTest(false) {}
};

#ifdef SKIT_BUILT_RESOURCES

TEST_F(UISoundsTest, EveryStyleFindsItsShippedClip) {
  styles->LoadFromYaml(testing::StyleTableText(), SKIT_BUILT_RESOURCES);
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(styles->SoundStyles.empty());
  for (const auto& style : styles->SoundStyles) {
    const std::string name(UIStyles::Name(style.Type));
    ASSERT_NE(style.SoundClip, nullptr) << name;
    const auto& clip = style.SoundClip;
    // Clips decode on a thread of their own.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The wait is bounded: a clip still loading after ten seconds fails the assertion below
    // instead of hanging the run.
    while (clip->loadState() == engine::AudioClip::LoadState::Loading && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(clip->isReadyToPlay()) << name << ": " << clip->loadError();
    // The bounds reject a clip that decoded to almost nothing as well as one too long for a short
    // interface sound.
    EXPECT_GT(clip->length(), 0.05f) << name;
    EXPECT_LT(clip->length(), 0.6f) << name;
  }
}

TEST_F(UISoundsTest, SoundStyleGivesTheSourceItsClip) {
  styles->LoadFromYaml(testing::StyleTableText(), SKIT_BUILT_RESOURCES);
  const UIStyles::ESoundStyles keys[] = {UIStyles::ESoundStyles::NavigationClick,
                                         UIStyles::ESoundStyles::RecordCountdownOddBeep,
                                         UIStyles::ESoundStyles::BreadCrumbBurst};
  for (auto key : keys) {
    auto* o = engine::SceneObject::Create("button", canvas->sceneObject());
    auto* source = o->AddComponent<engine::AudioSource>();
    auto* sound = o->AddComponent<UISoundStyle>();
    sound->SetSoundKey(key);
    // The component gets a frame to act on its key before the source is read.
    Frame();
    ASSERT_NE(styles->GetSoundStyle(key), nullptr);
    EXPECT_EQ(source->clip(), styles->GetSoundStyle(key)->SoundClip) << UIStyles::Name(key);
    // The comparison above would also hold if both clips were null.
    EXPECT_NE(source->clip(), nullptr) << UIStyles::Name(key);
  }
}

#endif

// A missing folder is not an error for the loader: the entries stay, their clips are null, and a
// warning names the file.
TEST_F(UISoundsTest, ClipsOutsideTheResourcesLeaveTheStylesSilent) {
  engine::testing::LogCapture log;
  styles->LoadFromYaml(testing::StyleTableText(), "/nonexistent/resources");
  ASSERT_FALSE(styles->SoundStyles.empty());
  for (const auto& style : styles->SoundStyles) EXPECT_EQ(style.SoundClip, nullptr) << UIStyles::Name(style.Type);
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "NavigationClick.wav"));
}

}  // namespace
}  // namespace Skitmaster
