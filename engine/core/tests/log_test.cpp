/*
 * Checks the replaceable log handler, the entry made for an exception, and logging from several
 * threads. SetHandler returns the handler it replaces, and the tests put that one back before the
 * locals captured by their own lambda go out of scope.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "engine/testing/engine_fixture.h"

namespace engine {
namespace {

TEST(LogTest, HandlerCanForwardToThePreviousOne) {
  engine::testing::LogCapture outer;
  std::vector<std::string> seen;
  // Declared ahead of the lambda, which captures it by reference; the assignment fills it before
  // the first message is logged.
  LogHandler previous;
  previous = Log::SetHandler([&](const LogEntry& e) {
    seen.push_back(e.message);
    previous(e);
  });
  Log::Warning("careful");
  Log::SetHandler(previous);
  EXPECT_EQ(seen, std::vector<std::string>{"careful"});
  EXPECT_TRUE(outer.Contains(LogType::Warning, "careful"));
}

TEST(LogTest, ExceptionsCarryTheStackOfTheirThrow) {
  engine::testing::LogCapture log;
  try {
    throw ArgumentException("bad size");
  } catch (const std::exception& e) {
    Log::Exception(e);
  }
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].type, LogType::Exception);
  EXPECT_EQ(log.entries()[0].message, "bad size");
  EXPECT_NE(log.entries()[0].stackTrace.find("at "), std::string::npos);
}

TEST(LogTest, ThreadsCanLogAtOnceAndAreMarkedOffMain) {
  engine::testing::LogCapture log;
  std::mutex m;
  int offMain = 0;
  auto previous = Log::SetHandler([&](const LogEntry& e) {
    // Four threads log at once, so the shared count is changed under a lock.
    std::lock_guard<std::mutex> lock(m);
    if (!e.mainThread) ++offMain;
  });
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 100; ++i) Log::Info("worker");
    });
  }
  for (auto& t : threads) t.join();
  Log::SetHandler(previous);
  // 4 threads with 100 messages each, none of them from the main thread.
  EXPECT_EQ(offMain, 400);
}

}  // namespace
}  // namespace engine
