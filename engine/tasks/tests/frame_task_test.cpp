/*
 * Drives FrameTask coroutines through a headless engine, one RunFrames call at a time, and checks
 * in which frame each wait resumes and how tasks end. The tasks report through references to
 * locals of the test, so a test reads these between frames to see how far a task got. Guards
 * inside coroutines show when their locals are destroyed, and runningCount shows whether the
 * runner still holds a task. StartTask itself already runs the task up to its first wait, which is
 * why many expected counts are one higher than the number of frames run.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/tasks/frame_task.h"
#include "engine/testing/engine_fixture.h"

namespace engine {
namespace {

using engine::testing::EngineTest;
using engine::testing::LogCapture;
using engine::testing::RunFrames;

class Host : public Component {};

class FrameTaskTest : public EngineTest {
 protected:
  // Member initialisers run after the EngineTest base is constructed, so the engine exists before
  // the host object is created in it.
  Host* host = SceneObject::Create("host")->AddComponent<Host>();
  std::vector<std::string> steps;
};

// Placed in a coroutine, it sets the flag when the coroutine's locals are destroyed, even if the
// body never reaches its end.
struct Guard {
  bool* flag;
  ~Guard() { *flag = true; }
};

TEST_F(FrameTaskTest, RunsAtOnceUpToTheFirstWait) {
  // The vector is passed as a parameter rather than captured: the lambda object dies with this
  // statement, while parameters live in the coroutine frame and are still valid after the wait.
  host->StartTask([](std::vector<std::string>& s) -> FrameTask {
    s.push_back("begin");
    co_await NextFrame();
    s.push_back("after");
  }(steps));
  EXPECT_EQ(steps, std::vector<std::string>{"begin"});
  RunFrames(1);
  EXPECT_EQ(steps, (std::vector<std::string>{"begin", "after"}));
}

TEST_F(FrameTaskTest, SameFrameRulesOfEveryWait) {
  struct Case {
    const char* name;
    std::function<FrameTask(int&)> make;
    // The counts for timed waits fit a step of 1/60 s: 0.1 s takes 6 frames and 0.5 s takes 30.
    int framesUntilDone;  // 0: done before Run
  };
  bool flag = true;
  AsyncOperation done;
  done.Complete();
  AsyncOperation pending;
  std::vector<Case> cases = {
      {"Until(true)", [&](int& d) -> FrameTask { co_await Until([] { return true; }); d = 1; }, 0},
      {"While(false)", [&](int& d) -> FrameTask { co_await While([] { return false; }); d = 1; }, 0},
      {"finished operation", [&](int& d) -> FrameTask { co_await done; d = 1; }, 0},
      {"NextFrame", [&](int& d) -> FrameTask { co_await NextFrame(); d = 1; }, 1},
      {"Seconds(0)", [&](int& d) -> FrameTask { co_await Seconds(0); d = 1; }, 1},
      {"RealSeconds(0.1)", [&](int& d) -> FrameTask { co_await RealSeconds(0.1); d = 1; }, 6},
      {"Seconds(0.5)", [&](int& d) -> FrameTask { co_await Seconds(0.5); d = 1; }, 30},
      {"EndOfFrame", [&](int& d) -> FrameTask { co_await EndOfFrame(); d = 1; }, 1},
      {"Until(flag) later", [&](int& d) -> FrameTask { co_await Until([&] { return flag; }); d = 1; }, 1},
      {"pending operation", [&](int& d) -> FrameTask { co_await pending; d = 1; }, 2},
  };
  for (auto& c : cases) {
    int d = 0;
    // Starts false for the cases that must wait and turns true only after StartTask, so
    // "Until(flag) later" finds it false at first and true in frame 1.
    flag = c.framesUntilDone == 0;
    // Renewed for each case, because an earlier case that runs for more than one frame, such as
    // RealSeconds(0.1), has already completed it.
    pending = AsyncOperation();
    host->StartTask(c.make(d));
    if (c.framesUntilDone == 0) {
      EXPECT_EQ(d, 1) << c.name;
      continue;
    }
    flag = true;
    int frames = 0;
    // The cap of 100 frames turns a wait that never ends into a failed expectation instead of a
    // hang.
    while (d == 0 && frames < 100) {
      // Completed after one whole frame has passed, so the task waiting on it resumes in the
      // second, hence its count of 2.
      if (frames == 1) pending.Complete();
      RunFrames(1);
      ++frames;
    }
    EXPECT_EQ(frames, c.framesUntilDone) << c.name;
  }
}

TEST_F(FrameTaskTest, EndOfFrameAwaitedAtEndOfFrameWaitsForTheNextOne) {
  std::vector<std::uint64_t> frames;
  host->StartTask([](std::vector<std::uint64_t>& f) -> FrameTask {
    co_await EndOfFrame();
    f.push_back(Time::frameCount());
    // This wait begins during the end-of-frame step of frame N; it must resume in N + 1, not again
    // in N.
    co_await EndOfFrame();
    f.push_back(Time::frameCount());
  }(frames));
  RunFrames(3);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1], frames[0] + 1);
}

FrameTask Fails(std::vector<std::string>& s) {
  s.push_back("child");
  co_await NextFrame();
  throw std::runtime_error("child broke");
}

// The first child throws in frame 1 and is caught; the second starts after that, throws in frame 2
// and ends the parent too. The third frame would reveal anything still running.
TEST_F(FrameTaskTest, NestedTaskFailureReachesTheParent) {
  LogCapture log;
  host->StartTask([](std::vector<std::string>& s) -> FrameTask {
    try {
      co_await Fails(s);
    } catch (const std::exception& e) {
      s.push_back(std::string("caught ") + e.what());
    }
    co_await Fails(s);  // not caught: logged by the runner
    s.push_back("unreachable");
  }(steps));
  RunFrames(3);
  EXPECT_EQ(steps, (std::vector<std::string>{"child", "caught child broke", "child"}));
  EXPECT_TRUE(log.Contains(LogType::Exception, "child broke"));
  EXPECT_EQ(engine().tasks().runningCount(), 0u);
}

TEST_F(FrameTaskTest, DestroyingTheOwnerDropsTheTaskAndRunsItsGuards) {
  bool outerGuard = false, innerGuard = false, resumed = false;
  auto inner = [](bool& g) -> FrameTask {
    Guard guard{&g};
    // The inner task never finishes by itself, so the outer one could set its flag only if
    // destruction resumed it instead of dropping it.
    for (;;) co_await NextFrame();
  };
  host->StartTask([&](bool& og, bool& ig, bool& r) -> FrameTask {
    Guard guard{&og};
    co_await inner(ig);
    r = true;
  }(outerGuard, innerGuard, resumed));
  RunFrames(2);
  EXPECT_FALSE(outerGuard);
  Object::Destroy(host->sceneObject());
  RunFrames(1);
  EXPECT_TRUE(outerGuard);
  EXPECT_TRUE(innerGuard);
  EXPECT_FALSE(resumed);
  EXPECT_EQ(engine().tasks().runningCount(), 0u);
}

TEST_F(FrameTaskTest, DeactivationStopsTasksButDisablingTheComponentDoesNot) {
  int ticks = 0;
  auto counting = [](int& t) -> FrameTask {
    for (;;) {
      ++t;
      co_await NextFrame();
    }
  };
  host->StartTask(counting(ticks));
  host->SetEnabled(false);
  RunFrames(2);
  // One tick from StartTask and one from each of the two frames: the disabled component still has
  // its task stepped.
  EXPECT_EQ(ticks, 3);
  host->sceneObject()->SetActive(false);
  RunFrames(2);
  EXPECT_EQ(ticks, 3);
  LogCapture log;
  TaskHandle h = host->StartTask(counting(ticks));
  EXPECT_FALSE(h.IsRunning());
  EXPECT_TRUE(log.Contains(LogType::Error, "inactive"));
}

TEST_F(FrameTaskTest, HandleStopsATaskAndATaskCanStopItself) {
  bool guard = false;
  int ticks = 0;
  TaskHandle h = host->StartTask([](bool& g, int& t) -> FrameTask {
    Guard gd{&g};
    for (;;) {
      ++t;
      co_await NextFrame();
    }
  }(guard, ticks));
  RunFrames(1);
  EXPECT_TRUE(h.IsRunning());
  h.Stop();
  // Checked before another frame runs: Stop destroys the coroutine's locals at once, not at the
  // next step.
  EXPECT_TRUE(guard);
  EXPECT_FALSE(h.IsRunning());
  RunFrames(1);
  EXPECT_EQ(ticks, 2);

  auto self = std::make_shared<TaskHandle>();
  int after = 0;
  *self = host->StartTask([](std::shared_ptr<TaskHandle> me, int& a) -> FrameTask {
    // The handle is assigned only when StartTask returns, so the task has to pass one wait before
    // it can use it.
    co_await NextFrame();
    me->Stop();
    co_await NextFrame();
    ++a;
  }(self, after));
  RunFrames(3);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(engine().tasks().runningCount(), 0u);
}

}  // namespace
}  // namespace engine
