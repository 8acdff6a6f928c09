/*
 * Drives tweens through whole engine frames and checks values, callback order and handle state
 * after a known number of them. The fixture holds the tweened value and a log of callback names,
 * so a test can compare the full order of events at its end. The frame counts are tied to the
 * durations: 15 frames are a quarter of a second. One test does without the engine and steps the
 * tweens by hand.
 */
#include "platform/tween/tween.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/testing/engine_fixture.h"
#include "platform/tween/transform_tweens.h"

namespace platform::tween {
namespace {

using engine::testing::EngineTest;
using engine::testing::LogCapture;
using engine::testing::RunFrames;

constexpr float kStep = 1.0f / 60.0f;

class TweenTest : public EngineTest {
 public:
  // Tweens of `value`, linear unless changed.
  Tween FloatTo(float end, float duration) {
    // The callbacks capture the fixture, so tweens made here by one test all read and write the
    // same member and can overlap on it.
    return Tweens::To<float>([this] { return value; }, [this](float v) { value = v; }, end, duration)
        .SetEase(Ease::Linear);
  }
  float value = 0.0f;
  std::vector<std::string> calls;
};

// Adds nothing of its own; it is a component to start frame tasks on.
class Runner : public engine::Component {};

TEST_F(TweenTest, RunsOncePerFrameAndCompletesThenKillsOnce) {
  Tween t = FloatTo(10.0f, 0.5f).OnComplete([&] { calls.push_back("complete"); }).OnKill([&] {
    calls.push_back("kill");
  });
  // A quarter second of the half-second tween: 10 * 0.5 = 5.
  RunFrames(15);
  EXPECT_NEAR(value, 5.0f, 1e-3f);
  EXPECT_TRUE(t.IsActive());
  RunFrames(15);
  EXPECT_EQ(value, 10.0f);
  EXPECT_FALSE(t.IsActive());
  // The extra frames would show a callback that fires a second time.
  RunFrames(3);
  EXPECT_EQ(calls, (std::vector<std::string>{"complete", "kill"}));
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, MadeDuringAFrameStartsWithAZeroStepInThatFrame) {
  auto* obj = engine::SceneObject::Create("runner");
  auto* runner = obj->AddComponent<Runner>();
  float seen = -1.0f;
  bool completedInFrame = false;
  // Everything the task needs comes in as parameters, which are copied into the coroutine frame.
  // Captures would live in the temporary lambda object, which is gone by the time the task
  // resumes.
  runner->StartTask([](TweenTest* self, float* seen, bool* completedInFrame) -> engine::FrameTask {
    co_await engine::NextFrame();
    self->value = 3.0f;
    Tween t = self->FloatTo(10.0f, 1.0f);
    // The longer tween is at its start value after a zero step, so the 7 expected below can only
    // come from this one.
    Tween instant = self->FloatTo(7.0f, 0.0f);
    co_await engine::EndOfFrame();
    *seen = self->value;  // both stepped with time 0: the instant one ended
    *completedInFrame = !instant.IsActive() && t.IsActive();
  }(this, &seen, &completedInFrame));
  RunFrames(2);
  EXPECT_EQ(seen, 7.0f);
  EXPECT_TRUE(completedInFrame);
}

TEST_F(TweenTest, ZeroLengthTweenEndsAtItsTarget) {
  int completions = 0;
  // Endless loops of no length could never use up a frame's time; the tween is expected to
  // complete once all the same.
  FloatTo(4.0f, 0.0f).SetLoops(-1).OnComplete([&] { ++completions; });
  RunFrames(3);
  EXPECT_EQ(value, 4.0f);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, ConcurrentTweensOfOneValueAllRunAndTheLastStartedEndsLast) {
  FloatTo(1.0f, 0.5f);
  RunFrames(10);
  FloatTo(0.25f, 0.5f);
  // The first tween is now 35 frames old and done after 30; the second is at frame 25 of its 30.
  RunFrames(25);
  EXPECT_EQ(Tweens::ActiveCount(), 1);  // the first has ended, the second still runs
  RunFrames(20);
  EXPECT_FLOAT_EQ(value, 0.25f);
}

TEST_F(TweenTest, DelayWaitsAndTheStartIsReadAfterIt) {
  FloatTo(10.0f, 0.5f).SetDelay(0.5f);
  RunFrames(20);
  EXPECT_EQ(value, 0.0f);
  value = 5.0f;  // changed during the delay: the tween starts from here
  // Frame 30 ends the 0.5 s delay. The next 15 frames are half the tween, from 5 to 7.5; the
  // tolerance of 0.1 is less than one frame's step, 5 / 30.
  RunFrames(10);
  RunFrames(15);
  EXPECT_NEAR(value, 7.5f, 0.1f);
  RunFrames(20);
  EXPECT_EQ(value, 10.0f);
}

TEST_F(TweenTest, KillByTargetWithAndWithoutCompletion) {
  auto* a = engine::SceneObject::Create("a");
  auto* b = engine::SceneObject::Create("b");
  FloatTo(10.0f, 1.0f).SetTarget(a).OnComplete([&] { calls.push_back("a.complete"); }).OnKill([&] {
    calls.push_back("a.kill");
  });
  float other = 0.0f;
  Tweens::To<float>([&] { return other; }, [&](float v) { other = v; }, 1.0f, 1.0f)
      .SetTarget(b)
      .OnComplete([&] { calls.push_back("b.complete"); })
      .OnKill([&] { calls.push_back("b.kill"); });
  RunFrames(5);
  EXPECT_TRUE(Tweens::IsTweening(a));
  // Killing with completion puts the value on its end and runs both callbacks; the kill of b
  // without it runs the kill callback alone and leaves its value where it was.
  EXPECT_EQ(Tweens::Kill(a, true), 1);
  EXPECT_EQ(value, 10.0f);
  EXPECT_EQ(Tweens::Kill(b, false), 1);
  EXPECT_EQ(Tweens::Kill(b, true), 0);
  EXPECT_FALSE(Tweens::IsTweening(a));
  // Long enough for the full second to pass, so a killed tween that went on running would show up
  // in the values or the log.
  RunFrames(70);
  EXPECT_EQ(calls, (std::vector<std::string>{"a.complete", "a.kill", "b.kill"}));
  EXPECT_LT(other, 1.0f);
}

// Losing the target is not a kill: neither callback runs. A task waiting for the tween must still
// be released, or it would hang for good.
TEST_F(TweenTest, DestroyedTargetDropsTheTweenQuietlyAndEndsItsWait) {
  auto* obj = engine::SceneObject::Create("moving");
  auto* runner = engine::SceneObject::Create("runner")->AddComponent<Runner>();
  Tween t = MoveTo(obj->transform(), {5, 0, 0}, 1.0f)
                .OnComplete([&] { calls.push_back("complete"); })
                .OnKill([&] { calls.push_back("kill"); });
  bool waited = false;
  runner->StartTask([](Tween t, bool* waited) -> engine::FrameTask {
    co_await t.WaitForCompletion();
    *waited = true;
  }(t, &waited));
  RunFrames(5);
  engine::Object::Destroy(obj);
  RunFrames(3);
  EXPECT_FALSE(t.IsActive());
  EXPECT_TRUE(waited);
  EXPECT_TRUE(calls.empty());
}

TEST_F(TweenTest, WaitForCompletionEndsInTheFrameTheTweenEnds) {
  auto* runner = engine::SceneObject::Create("runner")->AddComponent<Runner>();
  std::uint64_t doneFrame = 0, endFrame = 0;
  Tween t = FloatTo(1.0f, 0.1f).OnComplete([&] { endFrame = engine::Time::frameCount(); });
  runner->StartTask([](Tween t, std::uint64_t* doneFrame) -> engine::FrameTask {
    co_await t.WaitForCompletion();
    *doneFrame = engine::Time::frameCount();
  }(t, &doneFrame));
  RunFrames(10);
  // If the completion never ran, endFrame would still be 0 and the comparison below would say
  // nothing.
  ASSERT_NE(endFrame, 0u);
  // The tween steps after the frame tasks, so the wait sees it one frame later.
  EXPECT_EQ(doneFrame, endFrame + 1);
}

TEST_F(TweenTest, SequenceRunsItsPartsInOrderAndLoops) {
  float alpha = 0.0f;
  auto fade = [&](float to, float d) {
    return Tweens::To<float>([&] { return alpha; }, [&](float v) { alpha = v; }, to, d).SetEase(Ease::Linear);
  };
  int blinks = 0;
  Sequence s = Tweens::NewSequence()
                   .Append(fade(1.0f, 0.1f))
                   .AppendInterval(0.15f)
                   .Append(fade(0.0f, 0.1f))
                   .AppendInterval(0.15f)
                   .AppendCallback([&] { ++blinks; })
                   .SetLoops(-1);
  // 0.1 + 0.15 + 0.1 + 0.15; the callback takes no time.
  EXPECT_NEAR(s.Duration(), 0.5f, 1e-6f);
  RunFrames(12);  // 0.2 s: faded in, holding
  EXPECT_EQ(alpha, 1.0f);
  RunFrames(18);  // 0.5 s: faded out, the next blink about to begin
  EXPECT_NEAR(alpha, 0.0f, 1e-5f);
  EXPECT_EQ(blinks, 1);
  RunFrames(60);  // 1.5 s in all
  EXPECT_EQ(blinks, 3);
  EXPECT_TRUE(s.IsActive());
  // With endless loops the sequence does not finish by itself.
  s.Kill();
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, SequenceJoinInsertAndCallbacksKeepTimelineOrder) {
  float a = 0.0f, b = 0.0f;
  // Both tweens start at 0, since Join places the second beside the first; it is shorter and
  // leaves the length at 0.2. The events fall at 0.05, 0.1 and 0.2, where the tween's completion
  // comes before the callback appended after it.
  Sequence s = Tweens::NewSequence();
  s.Append(Tweens::Float(0, 1, 0.2f, [&](float v) { a = v; }).OnComplete([&] { calls.push_back("a"); }))
      .Join(Tweens::Float(0, 2, 0.1f, [&](float v) { b = v; }).OnComplete([&] { calls.push_back("b"); }))
      .InsertCallback(0.05f, [&] { calls.push_back("at 0.05"); })
      .AppendCallback([&] { calls.push_back("end"); })
      .OnComplete([&] { calls.push_back("complete"); });
  EXPECT_NEAR(s.Duration(), 0.2f, 1e-6f);
  // One long frame crosses everything: every part still runs, in order.
  Tweens::Update(0.0f, 0.0f);
  RunFrames(20);
  EXPECT_EQ(a, 1.0f);
  EXPECT_EQ(b, 2.0f);
  EXPECT_EQ(calls, (std::vector<std::string>{"at 0.05", "b", "a", "end", "complete"}));
}

// Covers what a sequence turns away: a tween that has already run, one that loops for ever, one
// that is already part of another sequence, and a new part once the sequence itself has started.
TEST_F(TweenTest, SequenceRefusesStartedOrLoopingTweens) {
  Tween started = FloatTo(1.0f, 1.0f);
  RunFrames(1);
  Sequence s = Tweens::NewSequence();
  EXPECT_THROW(s.Append(started), engine::ArgumentException);
  EXPECT_THROW(s.Append(FloatTo(1.0f, 1.0f).SetLoops(-1)), engine::ArgumentException);
  Tween nested = FloatTo(1.0f, 1.0f);
  s.Append(nested);
  EXPECT_THROW(Tweens::NewSequence().Append(nested), engine::ArgumentException);
  RunFrames(1);
  EXPECT_THROW(s.AppendInterval(1.0f), engine::InvalidOperationException);
}

TEST_F(TweenTest, CompleteOnASequenceRunsTheRestInOrder) {
  Sequence s = Tweens::NewSequence();
  s.Append(FloatTo(3.0f, 1.0f))
      .AppendCallback([&] { calls.push_back("cb"); })
      .Append(Tweens::Delay(1.0f).OnKill([&] { calls.push_back("child kill"); }))
      .OnComplete([&] { calls.push_back("complete"); })
      .OnKill([&] { calls.push_back("kill"); });
  RunFrames(2);
  // The second call finds the sequence finished and must not repeat any callback. The parts' kill
  // callbacks come after the sequence's own.
  s.Complete();
  s.Complete();
  EXPECT_EQ(value, 3.0f);
  EXPECT_EQ(calls, (std::vector<std::string>{"cb", "complete", "kill", "child kill"}));
}

TEST_F(TweenTest, YoyoLoopsEndWhereTheyBegan) {
  value = 2.0f;
  int completions = 0;
  // One loop goes from 2 to 4 in 15 frames, the next goes back. The completion belongs to the
  // whole tween, so it runs once, not once per loop.
  FloatTo(4.0f, 0.25f).SetLoops(2, LoopType::Yoyo).OnComplete([&] { ++completions; });
  RunFrames(15);
  EXPECT_EQ(value, 4.0f);
  RunFrames(20);
  EXPECT_EQ(value, 2.0f);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, ThrowingSetterIsLoggedAndStopsOnlyItsTween) {
  LogCapture log;
  int completions = 0;
  // A throwing setter ends its tween without completion. A throwing completion, in the tween
  // below, must not keep the kill callback from running.
  Tweens::To<float>([] { return 0.0f; }, [](float) { throw std::runtime_error("broken setter"); }, 1.0f, 0.2f)
      .OnComplete([&] { ++completions; });
  FloatTo(1.0f, 0.2f).OnComplete([&] { throw std::runtime_error("broken completion"); }).OnKill([&] {
    calls.push_back("kill");
  });
  RunFrames(20);
  EXPECT_TRUE(log.Contains(engine::LogType::Exception, "broken setter"));
  EXPECT_TRUE(log.Contains(engine::LogType::Exception, "broken completion"));
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(value, 1.0f);
  EXPECT_EQ(calls, (std::vector<std::string>{"kill"}));
}

TEST_F(TweenTest, StaleHandlesDoNothingOnRecycledSlots) {
  Tween old = FloatTo(1.0f, 0.0f);
  RunFrames(2);
  ASSERT_FALSE(old.IsActive());
  Tween fresh = FloatTo(5.0f, 1.0f);
  // The old handle outlives its tween. If it could reach the new one, this call would complete it
  // at once and the active check below would fail.
  old.Kill(true);
  old.SetEase(Ease::InQuad).OnComplete([&] { calls.push_back("stale"); });
  EXPECT_TRUE(fresh.IsActive());
  RunFrames(70);
  EXPECT_EQ(value, 5.0f);
  EXPECT_TRUE(calls.empty());
}

TEST_F(TweenTest, KillFromInsideItsOwnCallbackIsSafe) {
  // Declared before it is assigned, because the update callback captures the handle by reference
  // and needs it to name the finished tween.
  Tween t;
  int updates = 0;
  t = FloatTo(1.0f, 1.0f).OnUpdate([&] {
    if (++updates == 3) t.Kill();
  });
  Sequence s = Tweens::NewSequence();
  // The sequence is asked to complete while it is still running its first part, with another part
  // left to go.
  s.AppendCallback([&] { s.Kill(true); }).Append(FloatTo(2.0f, 1.0f));
  RunFrames(10);
  EXPECT_EQ(updates, 3);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, TransformTweens) {
  auto* obj = engine::SceneObject::Create("o");
  auto* tr = obj->transform();
  tr->SetLocalScale({2, 2, 2});
  // A vibrato of 1 over 0.3 s gives a single swing. At frame 9 the default ease has reached 0.75,
  // so the x scale is 2 - 0.1 * sin(0.75 pi), about 1.93; at the end it is back on 2.
  PunchScale(tr, {-0.1f, -0.1f, 0}, 0.3f, 1, 1.0f);
  // The two turns overlap and each adds its own share, so they sum to 90 degrees.
  LocalRotateBy(tr, {0, 30, 0}, 0.2f);
  LocalRotateBy(tr, {0, 60, 0}, 0.3f);
  RunFrames(9);
  EXPECT_LT(tr->localScale().x, 2.0f);
  RunFrames(15);
  EXPECT_EQ(tr->localScale(), engine::Vector3(2, 2, 2));
  EXPECT_NEAR(tr->localEulerAngles().y, 90.0f, 1e-3f);
  RotateTo(tr, engine::quat::Euler(0, 0, 0), 0.1f);
  RunFrames(10);
  // A quaternion and its negative are the same rotation, hence the absolute value.
  EXPECT_NEAR(glm::abs(glm::dot(tr->rotation(), engine::quat::Identity())), 1.0f, 1e-6f);
  EXPECT_THROW(MoveTo(nullptr, {}, 1.0f), engine::ArgumentException);
}

TEST_F(TweenTest, IgnoreTimeScaleRunsWhilePaused) {
  engine::Time::SetTimeScale(0.0f);
  float other = 0.0f;
  Tweens::Float(0, 1, 0.1f, [&](float v) { other = v; }).SetIgnoreTimeScale(true);
  FloatTo(1.0f, 0.1f);
  RunFrames(10);
  // The time scale is static engine state, so it is put back to 1 before the test ends.
  engine::Time::SetTimeScale(1.0f);
  EXPECT_EQ(other, 1.0f);
  EXPECT_EQ(value, 0.0f);
}

TEST(TweenWithoutEngineTest, ManualUpdateAndPunchOffset) {
  float v = 0.0f;
  Tween t = Tweens::Float(0, 1, 1.0f, [&](float x) { v = x; }).SetEase(Ease::Linear);
  Tweens::Update(0.25f, 0.25f);  // made before this update: a zero step
  EXPECT_EQ(v, 0.0f);
  Tweens::Update(0.25f, 0.25f);
  EXPECT_FLOAT_EQ(v, 0.25f);
  t.Kill();
  EXPECT_EQ(PunchOffset(0.0f, 1, 1.0f), 0.0f);
  EXPECT_EQ(PunchOffset(1.0f, 1, 1.0f), 0.0f);
  EXPECT_FLOAT_EQ(PunchOffset(0.5f, 1, 1.0f), 1.0f);
  // 0.75 of two swings is the middle of the second: half amplitude, times -0.5 for the elasticity,
  // gives -0.25.
  EXPECT_LT(PunchOffset(0.75f, 2, 0.5f), 0.0f);
  Tweens::Update(0.0f, 0.0f);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

}  // namespace
}  // namespace platform::tween

namespace platform::tween {
namespace {

// The ease fails before any value reaches the setter; the error is logged and the other tween
// still arrives at its end.
TEST_F(TweenTest, ThrowingCustomEaseStopsOnlyItsTween) {
  LogCapture log;
  Tweens::Float(0, 1, 0.2f, [](float) {}).SetEase([](float, float, float, float) -> float {
    throw std::runtime_error("bad ease");
  });
  FloatTo(2.0f, 0.2f);
  RunFrames(20);
  EXPECT_TRUE(log.Contains(engine::LogType::Exception, "bad ease"));
  EXPECT_EQ(value, 2.0f);
}

}  // namespace
}  // namespace platform::tween
