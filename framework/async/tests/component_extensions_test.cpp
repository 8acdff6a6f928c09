/*
 * Checks when the callbacks of ComponentExtensions run, relative to the starting call, to frames
 * and to rendering. The tests start tasks on one component, look at what has already happened
 * before a frame is run, then step frames with RunFrames and look again. That first look matters,
 * because a started task runs at once up to its first wait.
 */
#include "framework/async/component_extensions.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/testing/engine_fixture.h"

namespace Skitmaster {
namespace {

using engine::testing::EngineTest;
using engine::testing::RunFrames;

class Owner : public engine::Component {};

class ComponentExtensionsTest : public EngineTest {
 protected:
  Owner* owner = engine::SceneObject::Create("owner")->AddComponent<Owner>();
};

TEST_F(ComponentExtensionsTest, AnimateEndsExactlyAtStopBeforeTheCompletion) {
  std::vector<float> values;
  float atCompletion = -1.0f;
  // 0.8 must be there before a frame has run, as the task reports `start` ahead of its first wait.
  ComponentExtensions::Animate(owner, 0.8f, 0.0f, 0.25f, [&](float v) { values.push_back(v); },
                               [&] { atCompletion = values.back(); });
  EXPECT_EQ(values, std::vector<float>{0.8f});
  RunFrames(30);
  EXPECT_EQ(values.back(), 0.0f);
  // The initial -1 is no value of the animation, so 0 proves both that the completion ran and that
  // `stop` had been reported before it.
  EXPECT_EQ(atCompletion, 0.0f);
  // The easing curve does not turn back, so a falling animation may repeat a value but not rise.
  for (std::size_t i = 1; i < values.size(); ++i) EXPECT_LE(values[i], values[i - 1]);

  std::vector<float> instant;
  ComponentExtensions::Animate(owner, 1.0f, 2.0f, 0.0f, [&](float v) { instant.push_back(v); });
  RunFrames(2);
  EXPECT_EQ(instant, (std::vector<float>{1.0f, 2.0f}));
  // 0.25 * 0.25 * (3 - 0.5) = 0.15625, below the linear 0.25 as the curve starts slowly.
  EXPECT_FLOAT_EQ(ComponentExtensions::BezierEaseInEaseOut(0.25f), 0.15625f);
}

TEST_F(ComponentExtensionsTest, SameFrameRules) {
  std::vector<std::string> order;
  ComponentExtensions::PerformAfter(owner, 0.0f, [&] { order.push_back("after 0"); });
  EXPECT_TRUE(order.empty());
  engine::AsyncOperation done;
  done.Complete();
  // Awaiting a completed operation does not suspend, so this action overtakes the delay of 0
  // requested before it.
  ComponentExtensions::PerformAfter(owner, done, [&] { order.push_back("op done"); });
  EXPECT_EQ(order, std::vector<std::string>{"op done"});
  RunFrames(1);
  EXPECT_EQ(order.back(), "after 0");

  // Started during a frame, the end-of-frame action runs after rendering of that frame.
  bool rendered = false;
  // The task clears `rendered` when it wakes, so a true value seen by the action can only come
  // from rendering after that point. The hook refers to a local and has to be removed before the
  // test returns.
  auto hook = engine().AddPhaseHook(engine::FramePhase::Render, [&] { rendered = true; });
  std::uint64_t startFrame = 0, endFrame = 0;
  bool sawRender = false;
  owner->StartTask([](Owner* o, std::uint64_t* startFrame, std::uint64_t* endFrame, bool* rendered,
                      bool* sawRender) -> engine::FrameTask {
    co_await engine::NextFrame();
    *startFrame = engine::Time::frameCount();
    *rendered = false;
    // Copies the pointers: the task finishes right after this call, and references to its
    // parameters would dangle when the action runs.
    ComponentExtensions::PerformAtEndOfFrame(o, [=] {
      *endFrame = engine::Time::frameCount();
      *sawRender = *rendered;
    });
  }(owner, &startFrame, &endFrame, &rendered, &sawRender));
  RunFrames(2);
  engine().RemovePhaseHook(engine::FramePhase::Render, hook);
  EXPECT_EQ(startFrame, endFrame);
  EXPECT_TRUE(sawRender);
}

TEST_F(ComponentExtensionsTest, PerformAfterFramesWaitsOneFramePerCount) {
  std::vector<std::uint64_t> ranAt;
  const std::uint64_t start = engine::Time::frameCount();
  // The count 0 runs inside the call, 1 in the first frame and 3 two frames after that, hence the
  // difference of 2 at the end.
  for (int frames : {0, 1, 3}) {
    ComponentExtensions::PerformAfterFrames(owner, frames, [&] { ranAt.push_back(engine::Time::frameCount() - start); });
  }
  EXPECT_EQ(ranAt, std::vector<std::uint64_t>{0});
  RunFrames(1);
  EXPECT_EQ(ranAt.size(), 2u);
  RunFrames(1);
  EXPECT_EQ(ranAt.size(), 2u);
  RunFrames(1);
  ASSERT_EQ(ranAt.size(), 3u);
  EXPECT_EQ(ranAt[2] - ranAt[1], 2u);
}

TEST_F(ComponentExtensionsTest, DestroyedOwnerNeverRunsTheAction) {
  bool ran = false;
  ComponentExtensions::PerformAfter(owner, 0.1f, [&] { ran = true; });
  // The delay is far shorter than the 20 frames that follow, so the action would have run if the
  // component were still there.
  engine::Object::Destroy(owner);
  RunFrames(20);
  EXPECT_FALSE(ran);
  EXPECT_THROW(ComponentExtensions::PerformAfter(nullptr, 0.1f, [] {}), engine::ArgumentException);
}

}  // namespace
}  // namespace Skitmaster
