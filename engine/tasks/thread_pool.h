#pragma once
// ThreadPool: work without engine objects. A job hands its result back by
// writing it and then setting a done flag with release ordering; the frame
// task on the main thread reads the flag with acquire ordering first.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class ThreadPool {
 public:
  explicit ThreadPool(unsigned threads = 0);  // 0: one less than the cores, at least 2
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // Queues `job`. A job that throws is logged; it must report its own errors
  // to whoever waits on it.
  void Enqueue(std::function<void()> job);
  // Blocks until no job is queued or running, or until `timeout` has passed;
  // true when the pool went idle.
  bool WaitIdle(std::chrono::milliseconds timeout);
  unsigned threadCount() const { return static_cast<unsigned>(workers_.size()); }

  // The process-wide pool.
  static ThreadPool& Shared();

 private:
  void Work();
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> jobs_;
  unsigned running_ = 0;
  std::vector<std::thread> workers_;
  bool stopping_ = false;
};

}  // namespace engine
