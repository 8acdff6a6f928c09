/*
 * Keeps one process-wide table of unfinished jobs, keyed by id. Begin adds an entry and hands its
 * id to a Token, whose End removes it and wakes the waiters; the other calls read the table under
 * the same mutex.
 */
#include "engine/tasks/worker_jobs.h"

#include <condition_variable>
#include <map>
#include <mutex>

namespace engine {

namespace {

struct Jobs {
  std::mutex mutex;
  std::condition_variable idle;
  std::map<unsigned long, std::string> running;
  // Starts at 1 because id 0 marks a token that holds no job.
  unsigned long next = 1;
};

Jobs& Shared() {
  static Jobs jobs;
  return jobs;
}

}  // namespace

WorkerJobs::Token& WorkerJobs::Token::operator=(Token&& other) noexcept {
  if (this != &other) {
    // The job held so far ends before the other is taken over; without the self-check, a self-move
    // would end the job being kept.
    End();
    id_ = other.id_;
    other.id_ = 0;
  }
  return *this;
}

void WorkerJobs::Token::End() {
  if (id_ == 0) return;
  Jobs& jobs = Shared();
  {
    std::lock_guard lock(jobs.mutex);
    jobs.running.erase(id_);
  }
  id_ = 0;
  jobs.idle.notify_all();
}

WorkerJobs::Token WorkerJobs::Begin(std::string name) {
  Jobs& jobs = Shared();
  std::lock_guard lock(jobs.mutex);
  // Ids tell jobs apart, so two with the same name count as two, and as they rise, the map's order
  // is oldest first.
  const unsigned long id = jobs.next++;
  jobs.running.emplace(id, std::move(name));
  return Token(id);
}

int WorkerJobs::Count() {
  Jobs& jobs = Shared();
  std::lock_guard lock(jobs.mutex);
  return static_cast<int>(jobs.running.size());
}

std::vector<std::string> WorkerJobs::Names() {
  Jobs& jobs = Shared();
  std::lock_guard lock(jobs.mutex);
  std::vector<std::string> names;
  for (const auto& [id, name] : jobs.running) names.push_back(name);
  return names;
}

bool WorkerJobs::WaitIdle(std::chrono::milliseconds timeout) {
  Jobs& jobs = Shared();
  std::unique_lock lock(jobs.mutex);
  return jobs.idle.wait_for(lock, timeout, [&] { return jobs.running.empty(); });
}

}  // namespace engine
