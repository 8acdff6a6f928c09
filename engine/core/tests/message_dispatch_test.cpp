/*
 * Checks delivery of string messages addressed by object name and method name. Send may be called
 * from any thread and only queues; the receivers run on the main thread when a frame runs. The
 * tests therefore send first, call RunFrames, and then look at what the receiver lambdas stored in
 * the test's locals. LogCapture collects the warnings and exceptions left by deliveries that fail.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/message_dispatch.h"
#include "engine/core/scene_object.h"
#include "engine/testing/engine_fixture.h"

namespace engine {
namespace {

using engine::testing::EngineTest;
using engine::testing::LogCapture;
using engine::testing::RunFrames;

class MessageDispatchTest : public EngineTest {};

TEST_F(MessageDispatchTest, DeliversToTheNamedObjectsReceiverOnTheMainThreadAtTheNextFrame) {
  auto* target = SceneObject::Create("Target");
  auto* other = SceneObject::Create("Other");
  std::vector<std::string> heard, heardByOther;
  bool onMain = false;
  MessageDispatch::Register(target, "Answer", [&](const std::string& a) {
    heard.push_back(a);
    onMain = Log::OnMainThread();
  });
  // Two decoys: the same object with another method, and another object with the same method.
  // Neither may hear anything, so both parts of the address have to match.
  MessageDispatch::Register(target, "Other", [&](const std::string& a) { heard.push_back("wrong method " + a); });
  MessageDispatch::Register(other, "Answer", [&](const std::string& a) { heardByOther.push_back(a); });

  // Sent from a thread of its own: nothing runs before the frame.
  std::thread sender([] {
    for (int i = 0; i < 100; ++i) MessageDispatch::Send("Target", "Answer", std::to_string(i));
  });
  // Joining before the checks makes the queue count exact: all 100 messages are in and no frame
  // has run yet.
  sender.join();
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(MessageDispatch::QueuedCount(), 100u);
  RunFrames(1);
  ASSERT_EQ(heard.size(), 100u);
  // Messages from one sender arrive in the order they were sent.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(heard[static_cast<std::size_t>(i)], std::to_string(i));
  EXPECT_TRUE(onMain);
  EXPECT_TRUE(heardByOther.empty());
  EXPECT_EQ(MessageDispatch::QueuedCount(), 0u);
}

TEST_F(MessageDispatchTest, ManyThreadsSendingLoseNothing) {
  auto* target = SceneObject::Create("Target");
  std::atomic<int> sum{0};
  // A plain int is enough, since the receiver runs on the thread that calls RunFrames, which is
  // also the one that reads the count.
  int count = 0;
  MessageDispatch::Register(target, "Add", [&](const std::string& a) {
    sum += std::stoi(a);
    ++count;
  });
  std::vector<std::thread> senders;
  for (int t = 0; t < 4; ++t) {
    senders.emplace_back([] {
      for (int i = 1; i <= 500; ++i) MessageDispatch::Send("Target", "Add", std::to_string(i));
    });
  }
  // Frames run while the senders still send: each message comes exactly once.
  for (int f = 0; f < 50 && count < 2000; ++f) RunFrames(1);
  // The loop may give up after 50 frames with messages still to come. Once the senders are joined
  // the queue can't grow, so one more frame takes the rest.
  for (auto& s : senders) s.join();
  RunFrames(1);
  EXPECT_EQ(count, 2000);
  // Each thread sends 1 to 500, which adds up to 125250; four threads give 501000. A lost or
  // doubled message would change the sum or the count.
  EXPECT_EQ(sum.load(), 4 * 500 * 501 / 2);
}

TEST_F(MessageDispatchTest, MissingReceiversAreLoggedAndAThrowingReceiverDoesNotStopTheRest) {
  LogCapture log;
  auto* target = SceneObject::Create("Target");
  std::vector<std::string> heard;
  MessageDispatch::Register(target, "Answer", [&](const std::string& a) {
    if (a == "bad") throw std::runtime_error("receiver failed");
    heard.push_back(a);
  });
  // Two kinds of miss: no object of that name, and an object without that method.
  MessageDispatch::Send("Nobody", "Answer", "x");
  MessageDispatch::Send("Target", "Unknown", "y");
  MessageDispatch::Send("Target", "Answer", "bad");
  // Queued behind the message that throws, so its arrival shows that delivery went on.
  MessageDispatch::Send("Target", "Answer", "good");
  RunFrames(1);
  EXPECT_EQ(heard, std::vector<std::string>{"good"});
  EXPECT_TRUE(log.Contains(LogType::Warning, "'Nobody'"));
  EXPECT_TRUE(log.Contains(LogType::Warning, "Unknown"));
  EXPECT_TRUE(log.Contains(LogType::Exception, "receiver failed"));
}

TEST_F(MessageDispatchTest, ADestroyedOrUnregisteredReceiverHearsNothing) {
  LogCapture log;
  auto* gone = SceneObject::Create("Gone");
  auto* kept = SceneObject::Create("Kept");
  int goneHeard = 0, keptHeard = 0;
  MessageDispatch::Register(gone, "Answer", [&](const std::string&) { ++goneHeard; });
  const Connection id = MessageDispatch::Register(kept, "Answer", [&](const std::string&) { ++keptHeard; });
  MessageDispatch::Send("Gone", "Answer", "1");
  MessageDispatch::Send("Kept", "Answer", "1");
  Object::Destroy(gone);
  // Takes effect at once, even for the message already queued above: the receiver is looked up on
  // delivery, not on sending.
  MessageDispatch::Unregister(id);
  RunFrames(1);  // the destroy is done at the end of a frame: the message of this frame still arrives
  MessageDispatch::Send("Gone", "Answer", "2");
  MessageDispatch::Send("Kept", "Answer", "2");
  RunFrames(1);
  EXPECT_EQ(goneHeard, 1);
  EXPECT_EQ(keptHeard, 0);
  // The three are both messages to "Kept" and the second one to "Gone"; the first to "Gone" was
  // delivered.
  EXPECT_EQ(log.CountContaining(LogType::Warning, "no receiver"), 3);
}

TEST_F(MessageDispatchTest, AMessageSentByAReceiverWaitsForTheNextFrame) {
  auto* target = SceneObject::Create("Target");
  std::vector<std::string> heard;
  MessageDispatch::Register(target, "Answer", [&](const std::string& a) {
    heard.push_back(a);
    // A message sent during delivery must not join the batch being delivered, or a receiver that
    // keeps answering itself would never let the frame finish.
    if (a == "first") MessageDispatch::Send("Target", "Answer", "second");
  });
  MessageDispatch::Send("Target", "Answer", "first");
  RunFrames(1);
  EXPECT_EQ(heard, std::vector<std::string>{"first"});
  RunFrames(1);
  EXPECT_EQ(heard, (std::vector<std::string>{"first", "second"}));
}

}  // namespace
}  // namespace engine
