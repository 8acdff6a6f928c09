/*
 * Checks ThreadPool from outside: handing a result to a frame task, waiting for idle, and
 * surviving a job that throws. Jobs run on real threads, so the tests wait with generous clock
 * limits and share data through atomics, or through plain data published by one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <stdexcept>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/tasks/thread_pool.h"
#include "engine/testing/engine_fixture.h"

namespace engine {
namespace {

class Host : public Component {};

TEST(ThreadPoolTest, HandsResultsBackThroughADoneFlag) {
  Engine e;
  auto* host = SceneObject::Create("host")->AddComponent<Host>();
  ThreadPool pool(2);
  std::vector<int> result;  // written by the worker before the flag
  std::atomic<bool> done{false};
  bool seen = false;
  host->StartTask([](ThreadPool& p, std::vector<int>& r, std::atomic<bool>& d, bool& s) -> FrameTask {
    p.Enqueue([&] {
      for (int i = 0; i < 1000; ++i) r.push_back(i);
      // The release store pairs with the acquire load in the task's wait, so once the flag reads
      // true all 1000 elements are visible and the vector needs no lock.
      d.store(true, std::memory_order_release);
    });
    co_await Until([&] { return d.load(std::memory_order_acquire); });
    s = r.size() == 1000 && r.back() == 999;
  }(pool, result, done, seen));
  // Frames take microseconds, so wait by the clock: a loaded machine may be
  // slow to schedule the worker.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!seen && std::chrono::steady_clock::now() < deadline) {
    engine::testing::RunFrames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(seen);
}

TEST(ThreadPoolTest, WaitIdleReturnsOnceQueuedAndRunningJobsAreDone) {
  ThreadPool pool(2);
  EXPECT_TRUE(pool.WaitIdle(std::chrono::milliseconds(0))) << "a fresh pool is idle";
  std::atomic<int> ran{0};
  // Six jobs of 20 ms on two workers take about three rounds. The queue is empty when the last
  // round starts, while two jobs are still running, which is the state WaitIdle must not take for
  // idle.
  for (int i = 0; i < 6; ++i) {
    pool.Enqueue([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ++ran;
    });
  }
  ASSERT_TRUE(pool.WaitIdle(std::chrono::seconds(20)));
  EXPECT_EQ(ran.load(), 6) << "idle only when the last job has finished, not when the queue is empty";

  // A job that outlasts the wait: the wait gives up and says so.
  std::atomic<bool> release{false};
  pool.Enqueue([&] {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  EXPECT_FALSE(pool.WaitIdle(std::chrono::milliseconds(30)));
  // The job loops until this is set, and the pool's destructor joins its workers, so it has to be
  // set before the test ends.
  release = true;
  EXPECT_TRUE(pool.WaitIdle(std::chrono::seconds(20)));
}

TEST(ThreadPoolTest, AThrowingJobIsLoggedAndThePoolGoesOn) {
  engine::testing::LogCapture log;
  std::atomic<int> ran{0};
  {
    ThreadPool pool(2);
    // An exception that left the worker's thread function would terminate the whole process, so
    // reaching the checks below already shows that it was caught.
    pool.Enqueue([] { throw std::runtime_error("job failed"); });
    for (int i = 0; i < 10; ++i) pool.Enqueue([&] { ++ran; });
  }  // the destructor finishes the queue
  EXPECT_EQ(ran.load(), 10);
  EXPECT_TRUE(log.Contains(LogType::Exception, "job failed"));
}

}  // namespace
}  // namespace engine
