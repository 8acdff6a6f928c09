#pragma once
// Work on a thread of its own (a video being joined) or queued on the
// thread pool that a headless frame lets finish before the next one, as it
// does for the pool's own work: while a job's token lives, WaitIdle waits.
// A scripted headless run then sees such work end after the same frames on
// any machine, however long it takes in wall time.
//
//   auto token = engine::WorkerJobs::Begin("joining 'cartoon.mp4'");
//   std::thread([token = std::move(token)] { ...; }).detach();  // ends the job when done
#include <chrono>
#include <string>
#include <vector>

namespace engine {

class WorkerJobs {
 public:
  // One job: it ends when the token is destroyed or ended.
  class Token {
   public:
    Token() = default;
    ~Token() { End(); }
    Token(Token&& other) noexcept : id_(other.id_) { other.id_ = 0; }
    Token& operator=(Token&& other) noexcept;
    Token(const Token&) = delete;
    Token& operator=(const Token&) = delete;
    void End();
    bool Active() const { return id_ != 0; }

   private:
    friend class WorkerJobs;
    explicit Token(unsigned long id) : id_(id) {}
    unsigned long id_ = 0;
  };

  // A job begins; `name` says what it is in a message about a long wait.
  static Token Begin(std::string name);
  // Jobs not yet ended.
  static int Count();
  // The names of the jobs not yet ended, oldest first.
  static std::vector<std::string> Names();
  // Blocks until every job has ended, or `timeout` has passed; true when
  // none is left.
  static bool WaitIdle(std::chrono::milliseconds timeout);
};

}  // namespace engine
