/*
 * Runs queued jobs in order of arrival on a fixed set of threads. One mutex guards the queue, the
 * running count and the stop flag; wake_ tells workers of jobs or of stopping, and idle_ tells
 * waiters that nothing is queued or running.
 */
#include "engine/tasks/thread_pool.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

ThreadPool::ThreadPool(unsigned threads) {
  if (threads == 0) threads = std::max(2u, std::thread::hardware_concurrency() - 1);
  // Started in the body, once every member is initialised, since a worker reads stopping_ at once
  // and that is declared after workers_.
  for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
}

ThreadPool::~ThreadPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& t : workers_) t.join();
}

void ThreadPool::Enqueue(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void ThreadPool::Work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;  // stopping, and nothing left to do
      job = std::move(jobs_.front());
      jobs_.pop_front();
      // Counted under the same lock that took the job off the queue, so WaitIdle cannot see an
      // empty queue while a job is between the two.
      ++running_;
    }
    try {
      job();
    } catch (const std::exception& e) {
      Log::Exception(e);
    } catch (...) {
      Log::Error("a thread-pool job threw a non-standard exception");
    }
    // The job's captures go before the pool counts as idle.
    job = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      --running_;
      if (running_ == 0 && jobs_.empty()) idle_.notify_all();
    }
  }
}

// A job must not wait here on its own pool: it counts as running itself, so the wait could only
// time out.
bool ThreadPool::WaitIdle(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  return idle_.wait_for(lock, timeout, [this] { return running_ == 0 && jobs_.empty(); });
}

ThreadPool& ThreadPool::Shared() {
  static ThreadPool pool;
  return pool;
}

}  // namespace engine
