#pragma once
// Test helpers: a fresh headless engine per test, and frame stepping.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine::testing {

// Runs `frames` frames.
void RunFrames(int frames = 1);
// Runs frames until `done` holds; false when `maxFrames` ran out first.
bool RunUntil(const std::function<bool()>& done, int maxFrames = 600);

// RunUntil for a condition that waits on thread-pool work (pictures being
// decoded, files written): frames can be much quicker than the workers on a
// loaded machine (a sanitized suite run in parallel), so it runs at least
// maxFrames and at least 30 s of clock before it gives up.
bool RunUntilWorkersDone(const std::function<bool()>& done, int maxFrames = 600);

// Collects log entries while it lives (and forwards nothing).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  std::vector<LogEntry> entries() const;
  bool Contains(LogType type, const std::string& fragment) const;
  int Count(LogType type) const;
  // Entries of `type` whose message holds `fragment`.
  int CountContaining(LogType type, const std::string& fragment) const;

 private:
  struct Sink {
    mutable std::mutex mutex;
    std::vector<LogEntry> entries;
  };
  std::shared_ptr<Sink> sink_;
  LogHandler previous_;
};

// A headless engine for the length of one test.
class EngineTest : public ::testing::Test {
 protected:
  explicit EngineTest(EngineConfig config = {}) : engine_(std::make_unique<Engine>(config)) {}
  ~EngineTest() override { engine_.reset(); }
  Engine& engine() { return *engine_; }

 private:
  std::unique_ptr<Engine> engine_;
};

}  // namespace engine::testing
