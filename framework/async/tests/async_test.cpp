/*
 * Checks the async helpers in two groups. The plain tests drive SequentialAsync and
 * NonSequentialAsync without the engine fixture and can read the outcome right after Run, unless a
 * step keeps its continue function for later. The AsyncEngineTest cases start frame tasks on a
 * component and move the engine on by hand: RunFrames steps a given number of frames, while
 * RunUntilWorkersDone goes on until a condition holds, for work that ends on another thread.
 * Callbacks write into locals of the test, so those locals must outlive them.
 */
#include "framework/async/async.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/scene_object.h"
#include "engine/testing/engine_fixture.h"

namespace Skitmaster {
namespace {

using engine::testing::EngineTest;
using engine::testing::LogCapture;
using engine::testing::RunFrames;
using engine::testing::RunUntilWorkersDone;

// Adds nothing to Component; it is there so that tasks have a component to run on.
class Owner : public engine::Component {};


// Counts the calls instead of keeping a flag, so that a completion that ran twice shows up as 2.
struct Outcome {
  int calls = 0;
  bool finished = false;
  int value = 0;
};

// The returned function holds a reference to `o`, so the Outcome must live until the run has
// completed.
SequentialAsync<int>::CompletionFunc Record(Outcome& o) {
  return [&o](bool finished, int value) {
    ++o.calls;
    o.finished = finished;
    o.value = value;
  };
}

// Without steps, Run calls the completion before it returns and hands the initial value through
// unchanged.
TEST(SequentialAsyncTest, ValuesFlowThroughStepsAndEmptyRunsCompleteAtOnce) {
  SequentialAsync<int> seq;
  Outcome empty;
  seq.Run(7, Record(empty));
  EXPECT_EQ(empty.calls, 1);
  EXPECT_TRUE(empty.finished);
  EXPECT_EQ(empty.value, 7);

  SequentialAsync<int> chain;
  // Each step appends the digit 1, so the result shows how many steps ran: 0 becomes 1, then 11,
  // then 111.
  for (int i = 0; i < 3; ++i) chain.Add([](auto cont, int v) { cont(true, v * 10 + 1); });
  Outcome all, fromIndex, pastEnd;
  chain.Run(0, Record(all));
  EXPECT_EQ(all.value, 111);
  EXPECT_TRUE(all.finished);
  // The last argument is the index of the first step to run. From index 2 only the third step
  // runs, giving 5 * 10 + 1 = 51; index 9 lies past the three steps, so the run counts as finished
  // with its input 5.
  chain.Run(5, Record(fromIndex), 2);
  EXPECT_EQ(fromIndex.value, 51);
  chain.Run(5, Record(pastEnd), 9);
  EXPECT_TRUE(pastEnd.finished);
  EXPECT_EQ(pastEnd.value, 5);
  // The list of steps is closed once the chain has been run; adding another one throws.
  EXPECT_THROW(chain.Add([](auto cont, int v) { cont(true, v); }), engine::ArgumentException);
}

TEST(SequentialAsyncTest, DecliningStepStopsTheRun) {
  SequentialAsync<int> seq;
  bool thirdRan = false;
  seq.Add([](auto cont, int v) { cont(true, v + 1); });
  // Declining still passes a value on: 0 becomes 1 in the first step and 101 here, and the
  // completion gets that 101 together with finished = false.
  seq.Add([](auto cont, int v) { cont(false, v + 100); });
  seq.Add([&](auto cont, int v) {
    thirdRan = true;
    cont(true, v);
  });
  Outcome o;
  seq.Run(0, Record(o));
  EXPECT_FALSE(thirdRan);
  EXPECT_EQ(o.calls, 1);
  EXPECT_FALSE(o.finished);
  EXPECT_EQ(o.value, 101);
}

// A later step that throws inside an earlier step's synchronous continue, and
// a completion that throws, must not call the completion a second time.
TEST(SequentialAsyncTest, CompletionRunsExactlyOnceWhenStepsThrow) {
  LogCapture log;
  SequentialAsync<int> seq;
  seq.Add([](auto cont, int v) { cont(true, v + 1); });
  // Throws before it continues, so the completion reports 1, the value this step was given. The
  // exception does not leave Run; it ends up in the error log.
  seq.Add([](auto, int) -> void { throw std::runtime_error("step two failed"); });
  Outcome o;
  seq.Run(0, Record(o));
  EXPECT_EQ(o.calls, 1);
  EXPECT_FALSE(o.finished);
  EXPECT_EQ(o.value, 1);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "step two failed"));

  SequentialAsync<int> throwingCompletion;
  throwingCompletion.Add([](auto cont, int v) { cont(true, v); });
  int completions = 0;
  // Unlike an exception from a step, one thrown by the completion itself comes out of Run to the
  // caller.
  EXPECT_THROW(throwingCompletion.Run(0, [&](bool, int) {
    ++completions;
    throw std::runtime_error("completion failed");
  }), std::runtime_error);
  EXPECT_EQ(completions, 1);
}

TEST(SequentialAsyncTest, DeferredStepsAndDoubleContinue) {
  LogCapture log;
  SequentialAsync<void> seq;
  SequentialAsync<void>::ContinueFunc pending;
  // Keeps the continue function instead of calling it, so Run returns with the completion still
  // outstanding and the test decides when the step ends.
  seq.Add([&](auto cont) { pending = cont; });
  int completions = 0;
  bool result = false;
  seq.Run([&](bool finished) {
    ++completions;
    result = finished;
  });
  EXPECT_EQ(completions, 0);
  pending(true);
  // The repeated call leaves the completion count at 1 and is reported in the error log.
  pending(true);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(result);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "continued more than once"));
}

TEST(NonSequentialAsyncTest, JoinsAllOperationsOnce) {
  // An empty group has nothing to wait for and completes inside Run; after that, Add throws.
  NonSequentialAsync none;
  int done = 0;
  none.Run([&] { ++done; });
  EXPECT_EQ(done, 1);
  EXPECT_THROW(none.Add([](auto) {}), engine::ArgumentException);

  NonSequentialAsync group;
  std::vector<NonSequentialAsync::ContinueFunc> later;
  // Continues while Run is still starting the others, which must not complete the group early. The
  // other two operations are held back in `later`.
  group.Add([](auto cont) { cont(); });
  group.Add([&](auto cont) { later.push_back(cont); });
  group.Add([&](auto cont) { later.push_back(cont); });
  int completions = 0;
  group.Run([&] { ++completions; });
  later[0]();
  // Were this repeat counted, the total would be 1 + 2 = 3 and the group of three would complete
  // while its last operation is still open.
  later[0]();  // a second call of one operation does not count
  EXPECT_EQ(completions, 0);
  later[1]();
  EXPECT_EQ(completions, 1);

  NonSequentialAsync failing;
  bool thirdStarted = false;
  failing.Add([](auto cont) { cont(); });
  // An operation that throws while being started ends Run with that exception: the operations
  // after it are not started and the completion is not called.
  failing.Add([](auto) { throw std::runtime_error("cannot start"); });
  failing.Add([&](auto) { thirdStarted = true; });
  int failedCompletions = 0;
  EXPECT_THROW(failing.Run([&] { ++failedCompletions; }), std::runtime_error);
  EXPECT_FALSE(thirdStarted);
  EXPECT_EQ(failedCompletions, 0);
}

class AsyncEngineTest : public EngineTest {
 protected:
  // The initializer runs anew for each test, after the EngineTest base has been constructed. The
  // pointer does not own the component, and some tests destroy it.
  Owner* owner = engine::SceneObject::Create("owner")->AddComponent<Owner>();
};

TEST_F(AsyncEngineTest, ThreadPoolResultComesBackOnTheMainThread) {
  std::thread::id callbackThread;
  int result = 0;
  owner->StartTask(ThreadPoolAsync::Do<int>([] { return 42; }, [&](int v) {
    result = v;
    callbackThread = std::this_thread::get_id();
  }));
  // `result` doubles as the done flag, which works because the job's 42 differs from the initial
  // 0. The callback runs on the polling thread, so it needs no lock.
  ASSERT_TRUE(RunUntilWorkersDone([&] { return result != 0; }));
  EXPECT_EQ(result, 42);
  EXPECT_EQ(callbackThread, std::this_thread::get_id());
}

TEST_F(AsyncEngineTest, ThrowingJobStillEndsAndReportsItsError) {
  std::string error;
  bool callbackRan = false;
  auto handle = owner->StartTask(ThreadPoolAsync::Do<int>(
      []() -> int { throw std::runtime_error("worker failed"); }, [&](int) { callbackRan = true; },
      [&](std::exception_ptr e) { error = engine::DescribeException(e); }));
  // Waits on the handle and not on the callback, because the result callback does not run for a
  // job that throws.
  ASSERT_TRUE(RunUntilWorkersDone([&] { return !handle.IsRunning(); }));
  EXPECT_EQ(error, "worker failed");
  EXPECT_FALSE(callbackRan);

  // Without an error handler the error reaches an awaiting task.
  std::string caught;
  // The lambda captures nothing and takes a pointer: the closure is a temporary that dies at the
  // end of this statement, while parameters are copied into the coroutine frame and survive the
  // waits. A capture would dangle after the first suspension.
  owner->StartTask([](std::string* caught) -> engine::FrameTask {
    try {
      co_await ThreadPoolAsync::Do<int>([]() -> int { throw std::runtime_error("again"); }, [](int) {});
    } catch (const std::exception& e) {
      *caught = e.what();
    }
  }(&caught));
  ASSERT_TRUE(RunUntilWorkersDone([&] { return !caught.empty(); }));
  EXPECT_EQ(caught, "again");
}

TEST_F(AsyncEngineTest, WriteFileReportsSuccessAndFailure) {
  // The process id keeps test processes that run at the same time out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("skit-asyncio-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // An empty optional means that the callback has not come yet, so the wait below can tell a
  // pending write from a failed one.
  std::optional<AsyncIO::Result> ok, bad;
  owner->StartTask(AsyncIO::WriteFile((dir / "a.bin").string(), {1, 2, 3}, [&](AsyncIO::Result r) { ok = r; }));
  // The subdirectory is not created, so this write fails. Its error text must contain the path,
  // which is what the search for "missing" checks.
  owner->StartTask(AsyncIO::WriteFile((dir / "missing/a.bin").string(), {1}, [&](AsyncIO::Result r) { bad = r; }));
  ASSERT_TRUE(RunUntilWorkersDone([&] { return ok && bad; }));
  EXPECT_TRUE(ok->Success());
  EXPECT_EQ(std::filesystem::file_size(dir / "a.bin"), 3u);
  EXPECT_FALSE(bad->Success());
  EXPECT_NE(bad->error->find("missing"), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST_F(AsyncEngineTest, FutureStartsOnceAndEveryWaiterGetsTheResult) {
  int starts = 0;
  // The outer lambda builds the operation when the future needs it. The inner coroutine receives
  // the counter and the setter as parameters, so they stay valid across its two waits, which leave
  // time to destroy the first waiter before the value is set.
  Future<int> future([&](Future<int>::SetValue set) -> engine::FrameTask {
    return [](int* starts, Future<int>::SetValue set) -> engine::FrameTask {
      ++*starts;
      co_await engine::NextFrame();
      co_await engine::NextFrame();
      set(9);
    }(&starts, std::move(set));
  });
  auto* second = engine::SceneObject::Create("second")->AddComponent<Owner>();
  std::vector<int> got;
  owner->StartTask(future.Wait([&](int v) { got.push_back(v); }));
  second->StartTask(future.Wait([&](int v) { got.push_back(v); }));
  // The first waiter's component goes; the operation and the other waiter go on.
  engine::Object::Destroy(owner->sceneObject());
  RunFrames(5);
  EXPECT_EQ(starts, 1);
  // One 9 and not two: the destroyed owner's wait ended with it, while the second waiter still got
  // the value.
  EXPECT_EQ(got, std::vector<int>{9});
  EXPECT_TRUE(future.HasValue());

  // This operation ends without setting a value. Its waiters are released all the same with a
  // default int, 0, so IsDone and HasValue differ here.
  Future<int> empty([](Future<int>::SetValue) -> engine::FrameTask {
    return []() -> engine::FrameTask { co_await engine::NextFrame(); }();
  });
  std::vector<int> emptyGot;
  second->StartTask(empty.Wait([&](int v) { emptyGot.push_back(v); }));
  second->StartTask(empty.Wait([&](int v) { emptyGot.push_back(v); }));
  RunFrames(3);
  EXPECT_EQ(emptyGot, (std::vector<int>{0, 0}));
  EXPECT_TRUE(empty.IsDone());
  EXPECT_FALSE(empty.HasValue());
}

TEST_F(AsyncEngineTest, ResettableDelay) {
  int runs = 0;
  ResettableDelay delay(owner, [&] { ++runs; });
  // Frames last 1/60 s, so 0.5 s takes 30 of them. The first 20 must not count after the second
  // Reset: 40 frames in total have not fired it, but 20 + 12 = 32 since the restart have.
  delay.Reset(0.5f);
  RunFrames(20);
  delay.Reset(0.5f);  // restarts the full delay
  RunFrames(20);
  EXPECT_EQ(runs, 0);
  RunFrames(12);
  EXPECT_EQ(runs, 1);

  delay.Reset(0.5f);
  // Uses up 15 of the 30 frames. The 100 paused frames do not count, so after Unpause 14 frames
  // are one too few and 3 more are enough.
  RunFrames(15);
  delay.Pause();
  RunFrames(100);
  EXPECT_EQ(runs, 1);
  delay.Unpause();
  RunFrames(14);
  EXPECT_EQ(runs, 1);
  RunFrames(3);  // only the remaining quarter second
  EXPECT_EQ(runs, 2);

  delay.Reset(0.1f);
  delay.Pause();
  // Cancelling a paused delay drops its remaining time, so the Unpause that follows has nothing to
  // resume.
  delay.Cancel();
  delay.Unpause();
  RunFrames(30);
  EXPECT_EQ(runs, 2);
}

TEST_F(AsyncEngineTest, WaitWhileLogsEachPeriodAndEndsWhenFalse) {
  LogCapture log;
  bool waiting = true, ended = false, instant = false;
  owner->StartTask([](bool* waiting, bool* ended) -> engine::FrameTask {
    // The period of 1 s sets how often the wait is reported, not when it gives up: errors come
    // after 1, 2 and 3 s and the task goes on waiting.
    co_await WaitWhile("T.Test.WaitForFlag", [waiting] { return *waiting; }, 1.0f);
    *ended = true;
  }(&waiting, &ended));
  owner->StartTask([](bool* instant) -> engine::FrameTask {
    co_await WaitWhile("T.Test.Never", [] { return false; }, 0.0f);
    *instant = true;
  }(&instant));
  EXPECT_TRUE(instant);  // an already false predicate ends at the first question
  RunFrames(200);        // 3.33 s: three periods
  EXPECT_FALSE(ended);
  EXPECT_EQ(log.Count(engine::LogType::Error), 3);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "WaitWhile: T.Test.WaitForFlag timeout."));
  waiting = false;
  // The predicate is asked again each frame, so one frame is enough to end the wait, without
  // waiting for the current period to run out.
  RunFrames(1);
  EXPECT_TRUE(ended);
}

}  // namespace
}  // namespace Skitmaster
