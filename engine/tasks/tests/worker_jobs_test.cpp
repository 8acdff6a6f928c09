/*
 * Checks that WorkerJobs counts a job from Begin until its token ends, on any thread. The registry
 * is shared by the process, so a token left over from elsewhere would upset the counts.
 */
#include "engine/tasks/worker_jobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace engine {
namespace {

TEST(WorkerJobsTest, WaitIdleReturnsOnlyOnceEveryTokenHasEndedOnWhateverThread) {
  EXPECT_TRUE(WorkerJobs::WaitIdle(std::chrono::milliseconds(0))) << "nothing runs at first";
  std::atomic<bool> finished{false};
  WorkerJobs::Token token = WorkerJobs::Begin("a slow join");
  EXPECT_EQ(WorkerJobs::Names(), std::vector<std::string>{"a slow join"});
  // The lambda is mutable because End changes the token it owns.
  std::thread worker([token = std::move(token), &finished]() mutable {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Set before End, so that a WaitIdle that returns true implies the flag is set.
    finished = true;
    token.End();
  });
  EXPECT_FALSE(WorkerJobs::WaitIdle(std::chrono::milliseconds(1)));
  EXPECT_TRUE(WorkerJobs::WaitIdle(std::chrono::seconds(30)));
  EXPECT_TRUE(finished) << "the wait outlasted the work";
  worker.join();

  // A token ends with its owner, once; a moved-from one ends nothing.
  {
    WorkerJobs::Token a = WorkerJobs::Begin("a");
    WorkerJobs::Token b = std::move(a);
    EXPECT_FALSE(a.Active());
    // Moving carries the id over and registers no second job, so the count stays at 1.
    EXPECT_EQ(WorkerJobs::Count(), 1);
  }
  EXPECT_EQ(WorkerJobs::Count(), 0);
}

}  // namespace
}  // namespace engine
