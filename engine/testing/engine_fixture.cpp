/*
 * Steps the current engine frame by frame for tests and records log entries through a replaced log
 * handler. The run helpers need an Engine to exist, as they reach it through Engine::Get.
 */
#include "engine/testing/engine_fixture.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace engine::testing {

void RunFrames(int frames) {
  for (int i = 0; i < frames; ++i) Engine::Get().Tick();
}

bool RunUntil(const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    Engine::Get().Tick();
  }
  // Checked once more so that the last frame's effect counts; with maxFrames at 0 this is the only
  // check.
  return done();
}

bool RunUntilWorkersDone(const std::function<bool()>& done, int maxFrames) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Gives up only when both limits are used up: quick frames go on past maxFrames until the
  // deadline.
  for (int i = 0; i < maxFrames || std::chrono::steady_clock::now() < deadline; ++i) {
    if (done()) return true;
    Engine::Get().Tick();
    // Every eighth frame (i = 7, 15, ...) yields a little time to the workers.
    if (i % 8 == 7) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return done();
}

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) {
  // The handler holds its own share of the sink, not this object, so a call still under way on
  // another thread keeps a valid sink.
  auto sink = sink_;
  previous_ = Log::SetHandler([sink](const LogEntry& e) {
    std::lock_guard<std::mutex> lock(sink->mutex);
    sink->entries.push_back(e);
  });
}

// Nested captures must end in reverse order, or an older handler is put back too early.
LogCapture::~LogCapture() { Log::SetHandler(previous_); }

std::vector<LogEntry> LogCapture::entries() const {
  // Copies under the lock, so the searches below work on a snapshot while other threads go on
  // logging.
  std::lock_guard<std::mutex> lock(sink_->mutex);
  return sink_->entries;
}

bool LogCapture::Contains(LogType type, const std::string& fragment) const {
  auto all = entries();
  return std::any_of(all.begin(), all.end(), [&](const LogEntry& e) {
    return e.type == type && e.message.find(fragment) != std::string::npos;
  });
}

int LogCapture::CountContaining(LogType type, const std::string& fragment) const {
  auto all = entries();
  return static_cast<int>(std::count_if(all.begin(), all.end(), [&](const LogEntry& e) {
    return e.type == type && e.message.find(fragment) != std::string::npos;
  }));
}

int LogCapture::Count(LogType type) const {
  auto all = entries();
  return static_cast<int>(std::count_if(all.begin(), all.end(), [&](auto& e) { return e.type == type; }));
}

}  // namespace engine::testing
