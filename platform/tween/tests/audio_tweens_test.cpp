/*
 * Runs volume fades on a real audio source, frame by frame, and checks the ways one can stop:
 * reaching its end, a kill by source, and the source's destruction.
 */
#include "platform/tween/audio_tweens.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/testing/engine_fixture.h"

namespace platform::tween {
namespace {

using engine::testing::RunFrames;

class AudioTweensTest : public engine::testing::EngineTest {};

TEST_F(AudioTweensTest, VolumeFadesFromWhereItIsAndStopsWithItsSource) {
  auto* source = engine::SceneObject::Create("music")->AddComponent<engine::AudioSource>();
  source->SetVolume(0.8f);
  Tween fade = FadeTo(source, 0.0f, 0.5f).SetEase(Ease::Linear);
  RunFrames(15);
  // 15 frames are a quarter second, half of the fade, so 0.8 has dropped to 0.4.
  EXPECT_NEAR(source->volume(), 0.4f, 1e-4f);
  RunFrames(15);
  EXPECT_EQ(source->volume(), 0.0f);
  EXPECT_FALSE(fade.IsActive());

  // The source is the target: kill by it, and a destroyed one drops its fade.
  Tween up = FadeTo(source, 1.0f, 1.0f);
  // The count is 1 because the finished first fade no longer belongs to the source.
  EXPECT_EQ(Tweens::Kill(source), 1);
  EXPECT_FALSE(up.IsActive());
  Tween again = FadeTo(source, 1.0f, 1.0f);
  engine::Object::Destroy(source->sceneObject());
  RunFrames(2);
  EXPECT_FALSE(again.IsActive());
  EXPECT_THROW(FadeTo(nullptr, 1.0f, 1.0f), engine::ArgumentException);
}

}  // namespace
}  // namespace platform::tween
