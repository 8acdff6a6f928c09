/*
 * Runs tweens on an engine with a fixed frame length and checks the reported steps, the
 * completions and the waits. The fixture supplies a manager and a target object, and the callbacks
 * record into its steps and completions. Frame counts in the tests follow from duration divided by
 * step, usually with a few spare frames to expose extra calls. The interpolator is tested without
 * an engine, by calling Update with chosen times.
 */
#include "framework/anim/generic_tweener.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/testing/engine_fixture.h"
#include "framework/math/curve_utils.h"

namespace Vorlo::Core::AnimUtils {
namespace {

using engine::testing::EngineTest;
using engine::testing::LogCapture;
using engine::testing::RunFrames;
using Extensions::GenericTweenerExtensions;

// Engine frames of a chosen length.
class GenericTweenerTest : public ::testing::Test {
 public:
  // The engine is built in the initializer list because the body already creates scene objects.
  // The default step of 0.25 is exact in binary, so sums of it can be compared with ==.
  explicit GenericTweenerTest(double step = 0.25) : engine_(engine::EngineConfig{true, step, 1.0}) {
    manager = engine::SceneObject::Create("manager")->AddComponent<GenericTweenerManager>();
    target = engine::SceneObject::Create("target");
  }
  engine::Engine engine_;
  GenericTweenerManager* manager;
  engine::SceneObject* target;
  std::vector<float> steps;
  int completions = 0;
};

TEST_F(GenericTweenerTest, LinearTweenReportsEachStepThenCompletesOnce) {
  GenericTweener::Set(target, std::make_shared<LinearGenericTweenerCurve>(1.0f), [&](float p) { steps.push_back(p); },
                      [&] { ++completions; });
  // Four frames finish the tween; the other three would reveal a further step or a second
  // completion.
  RunFrames(7);
  EXPECT_EQ(steps, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(target->GetComponent<GenericTweener>(), nullptr);
}

// Frames of 0.3 s: the elapsed time sums in float (0.3f + 0.3f + 0.3f is
// 0.90000004f, not 0.9f) and each step is the curve of elapsed / duration.
// The expected steps were computed once outside this code, one correctly
// rounded float operation at a time; the comparisons are exact.
class GenericTweenerStepTest : public GenericTweenerTest {
 public:
  GenericTweenerStepTest() : GenericTweenerTest(0.3) {}
};

// At 0.3 s per frame a 1 s tween needs four steps, as 1.2 is clamped to 1, and the 2 s tween needs
// seven, as six reach only 1.8 s. Each case owns its curve because the elapsed time lives in it.
TEST_F(GenericTweenerStepTest, StepsAreTheCurveOfTheFloatElapsedTimeAndTheLastIsOne) {
  struct Case {
    const char* name;
    std::shared_ptr<GenericTweenerCurve> curve;
    std::vector<float> steps;
  };
  const Case cases[] = {
      {"linear", std::make_shared<LinearGenericTweenerCurve>(1.0f), {0.3f, 0.6f, 0.90000004f, 1.0f}},
      {"sine", std::make_shared<SineGenericTweenerCurve>(1.0f), {0.20610738f, 0.65450853f, 0.97552824f, 1.0f}},
      {"sigmoid", std::make_shared<SigmoidGenericTweenerCurve>(1.0f), {0.0856727f, 0.7710248f, 0.99433744f, 1.0f}},
      {"fast out, slow in over 2 s",
       std::make_shared<CustomGenericTweenerCurve>(2.0f, &MathUtils::CurveUtils::FastOutSlowIn01),
       {0.06597168f, 0.36729565f, 0.7042708f, 0.87596786f, 0.9593677f, 0.9943539f, 1.0f}},
  };
  for (const auto& c : cases) {
    steps.clear();
    completions = 0;
    GenericTweener::Set(target, c.curve, [&](float p) { steps.push_back(p); }, [&] { ++completions; });
    RunFrames(static_cast<int>(c.steps.size()) + 2);
    EXPECT_EQ(steps, c.steps) << c.name;
    EXPECT_EQ(completions, 1) << c.name;
  }
}

TEST_F(GenericTweenerTest, ZeroDurationCompletesOnItsFirstStep) {
  GenericTweener::Set(target, std::make_shared<LinearGenericTweenerCurve>(0.0f), [&](float p) { steps.push_back(p); },
                      [&] { ++completions; });
  // The first update already reports 1 and completes, and the two later frames add nothing.
  RunFrames(3);
  EXPECT_EQ(steps, std::vector<float>{1.0f});
  EXPECT_EQ(completions, 1);
}

TEST_F(GenericTweenerTest, SecondTweenCancelsTheFirstButItsWaitLastsItsFullLength) {
  bool firstWaitEnded = false;
  // The lambda takes its pointers as parameters, which are copied into the coroutine's frame;
  // captures would live in the temporary lambda and be gone once the task resumes.
  engine::TaskHandle wait = manager->StartTask(
      [](GenericTweenerTest* self, bool* ended) -> engine::FrameTask {
        co_await GenericTweenerExtensions::SetLinearGenericTweener(self->target, 1.0f, [](float) {},
                                                                   [self] { ++self->completions; });
        *ended = true;
      }(this, &firstWaitEnded));
  RunFrames(2);
  GenericTweenerExtensions::SetLinearGenericTweener(target, 2.0f, [&](float p) { steps.push_back(p); });
  // The first tween was replaced after 0.5 s of its 1 s, so its completion never runs. These
  // frames bring the total to 1.25 s, enough for its wait to end on the manager.
  RunFrames(3);
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(firstWaitEnded);
  // Lets the second tween pass its 2 s. It was given no completion, so the count stays at 0.
  RunFrames(10);
  EXPECT_EQ(steps.back(), 1.0f);
  EXPECT_EQ(completions, 0);
}

TEST_F(GenericTweenerTest, ThrowingProgressCallbackIsLoggedAndTheTweenStillCompletes) {
  LogCapture log;
  GenericTweener::Set(target, std::make_shared<LinearGenericTweenerCurve>(1.0f),
                      [](float) { throw std::runtime_error("bad step"); }, [&] { ++completions; });
  RunFrames(6);
  // One logged exception for each of the four steps: a throw neither stops the clock nor blocks
  // the completion.
  EXPECT_EQ(log.Count(engine::LogType::Exception), 4);
  EXPECT_EQ(completions, 1);
}

TEST(GenericTweenerNoManagerTest, SettingWithoutAManagerFails) {
  engine::Engine e;
  auto* obj = engine::SceneObject::Create("o");
  // The exception leaves the call itself, without the returned task being awaited.
  EXPECT_THROW(GenericTweenerExtensions::SetSineGenericTweener(obj, 1.0f, [](float) {}),
               engine::InvalidOperationException);
}

TEST(PercentInterpolatorTest, ApproachesThenSnapsOnce) {
  PercentInterpolator p(0.0f, 10.0f);
  std::vector<std::pair<float, bool>> calls;
  auto cb = [&](float v, bool reached) { calls.emplace_back(v, reached); };
  p.Update(1.0f, 0.05f, cb);
  p.Update(1.0f, 0.05f, cb);
  EXPECT_EQ(calls[0].first, 0.5f);
  EXPECT_EQ(calls[1].first, 0.75f);
  while (!calls.back().second) p.Update(1.0f, 0.05f, cb);
  // The gap halves on each call: after 14 calls it is about 0.00006, within PERCENT_EPSILON, so
  // the fifteenth snaps to 1 and reports reached.
  EXPECT_EQ(calls.back().first, 1.0f);
  const auto n = calls.size();
  p.Update(1.0f, 0.05f, cb);
  EXPECT_EQ(calls.size(), n);

  PercentInterpolator jump(0.0f, 30.0f);
  std::vector<std::pair<float, bool>> jumps;
  // 30 * 0.05 is 1.5, clamped to 1, so a single step lands exactly on 2 with reached still false.
  // The next call finds the value equal to the target and returns without a callback.
  jump.Update(2.0f, 0.05f, [&](float v, bool r) { jumps.emplace_back(v, r); });
  jump.Update(2.0f, 0.05f, [&](float v, bool r) { jumps.emplace_back(v, r); });
  ASSERT_EQ(jumps.size(), 1u);
  EXPECT_EQ(jumps[0], std::make_pair(2.0f, false));
}

}  // namespace
}  // namespace Vorlo::Core::AnimUtils
