/*
 * Checks when animation events fire and which component methods they call. The fixture registers
 * receiver methods by name and component type, Make builds an animator around a one-second clip,
 * and the listeners record the calls they get. Most tests advance time with Evaluate so that an
 * event time can be hit or skipped precisely; the deactivation test runs engine frames instead.
 */
#include <gtest/gtest.h>

#include "engine/animation/animation_events.h"
#include "engine/animation/tests/animation_test_util.h"
#include "engine/testing/engine_fixture.h"

namespace engine {
namespace {

using animtest::ManualAnimator;
using testing::EngineTest;
using testing::LogCapture;
using testing::RunFrames;

class Listener : public Component {
 public:
  std::vector<std::string> calls;
  void Beep() { calls.push_back("Beep"); }
  void Say(const std::string& text) { calls.push_back("Say:" + text); }
  // Records the call before deactivating its own object, so the call shows up in the list whatever
  // the deactivation sets off.
  void Hide() {
    calls.push_back("Hide");
    sceneObject()->SetActive(false);
  }
  // Leaves no entry in calls; the exception itself is what the test looks for in the log.
  void Boom() { throw InvalidOperationException("boom"); }
};

// Shares the event name "Beep" with Listener, to show that one event reaches receivers of
// different types.
class OtherListener : public Component {
 public:
  int beeps = 0;
  void Beep() { ++beeps; }
};

class EventsTest : public EngineTest {
 protected:
  // Registration goes through static functions and is not tied to this fixture object, so the
  // destructor has to undo it for both types or the receivers would stay registered for later
  // tests.
  EventsTest() {
    AnimationEvents::Register<Listener>("Beep", &Listener::Beep);
    AnimationEvents::Register<Listener>("Say", &Listener::Say);
    AnimationEvents::Register<Listener>("Hide", &Listener::Hide);
    AnimationEvents::Register<Listener>("Boom", &Listener::Boom);
    AnimationEvents::Register<OtherListener>("Beep", &OtherListener::Beep);
  }
  ~EventsTest() override {
    AnimationEvents::UnregisterAll<Listener>();
    AnimationEvents::UnregisterAll<OtherListener>();
  }

  // One state playing a one-second clip with the given events.
  Animator* Make(bool loop, std::vector<AnimationEvent> events, Listener** listener = nullptr) {
    auto clip = std::make_shared<AnimationClip>("events");
    clip->SetLength(1.0f);
    clip->SetLooping(loop);
    for (auto& e : events) clip->AddEvent(e);
    AnimatorControllerBuilder b("events");
    b.Layer("Base Layer").State("S").Motion(clip);
    SceneObject* o = nullptr;
    Animator* a = ManualAnimator(b.Build(), &o);
    // The listener is added after the animator exists, so receivers need not be present when the
    // animator is created.
    auto* l = o->AddComponent<Listener>();
    if (listener) *listener = l;
    return a;
  }
  // Matches the whole entry, so a Say call is counted by its prefix and text together, as in
  // "Say:go".
  static int Count(const Listener* l, const std::string& call) {
    return static_cast<int>(std::count(l->calls.begin(), l->calls.end(), call));
  }
};

TEST_F(EventsTest, LoopingClipFiresOncePerPassEvenWhenAFrameSkipsOverIt) {
  Listener* l = nullptr;
  Animator* a = Make(true, {{0.5f, "Beep", ""}}, &l);
  const struct {
    float step;
    int total;
  } steps[] = {
      {0.0f, 0},  // entry
      {0.3f, 0},  // 0.3
      {0.4f, 1},  // 0.7: passed 0.5
      {0.2f, 1},  // 0.9
      {0.6f, 2},  // 1.5: exactly on the event of the second pass
      {0.0f, 2},  // no time passes: no second call
      {2.0f, 4},  // 3.5: two more passes at once
  };
  for (const auto& s : steps) {
    a->Evaluate(s.step);
    EXPECT_EQ(Count(l, "Beep"), s.total) << "after a step of " << s.step;
  }
}

TEST_F(EventsTest, FinalKeyOfAOneShotClipFiresOnce) {
  Listener* l = nullptr;
  Animator* a = Make(false, {{0.0f, "Say", "go"}, {1.0f, "Beep", ""}}, &l);
  a->Evaluate(0.0f);
  EXPECT_EQ(l->calls, std::vector<std::string>{"Say:go"});  // an event at 0 fires on entry
  a->Evaluate(0.99f);
  EXPECT_EQ(Count(l, "Beep"), 0);
  // The clock goes from 0.99 to 1.49 and so passes the end key at 1. The two further steps stay in
  // the finished state and must not fire it again.
  a->Evaluate(0.5f);
  a->Evaluate(0.5f);
  a->Evaluate(5.0f);
  EXPECT_EQ(Count(l, "Beep"), 1);
  EXPECT_EQ(Count(l, "Say:go"), 1);
}

TEST_F(EventsTest, EventsReachEveryRegisteredComponentAndReportMissingReceivers) {
  Listener* l = nullptr;
  Animator* a = Make(false, {{0.1f, "Beep", ""}, {0.2f, "Nobody", ""}, {0.3f, "Boom", ""}, {0.4f, "Say", "x"}}, &l);
  auto* other = a->sceneObject()->AddComponent<OtherListener>();
  LogCapture logs;
  a->Evaluate(0.0f);
  // This one step covers the events at 0.1 to 0.4, so a missing receiver or a throwing one must
  // not stop those that come after it.
  a->Evaluate(0.5f);
  EXPECT_EQ(l->calls, (std::vector<std::string>{"Beep", "Say:x"}));
  EXPECT_EQ(other->beeps, 1);
  EXPECT_TRUE(logs.Contains(LogType::Error, "'Nobody'"));
  EXPECT_EQ(logs.Count(LogType::Exception), 1);  // Boom is logged; later events still run
}

TEST_F(EventsTest, ReceiverMayDeactivateTheAnimatedObject) {
  // The countdown's last key frame hides the countdown and starts the take.
  Listener* l = nullptr;
  // No length is set: the event and the curve key at 1 make the clip one second long.
  auto clip = std::make_shared<AnimationClip>("countdown");
  clip->AddEvent({0.5f, "Beep", ""});
  clip->AddEvent({1.0f, "Hide", ""});
  clip->SetCurve("", "localScale.x", AnimationCurve::Linear(0, 1, 1, 2));
  AnimatorControllerBuilder b("countdown");
  b.Layer("Base Layer").State("Count").Motion(clip);
  SceneObject* o = SceneObject::Create("Countdown");
  l = o->AddComponent<Listener>();
  auto* a = o->AddComponent<Animator>(b.Build());
  // Must run past the end of the one-second clip, so that Hide is reached.
  RunFrames(70);
  EXPECT_EQ(l->calls, (std::vector<std::string>{"Beep", "Hide"}));
  EXPECT_FALSE(o->activeSelf());
  // The final pose is applied even though the event at that same moment deactivates the object.
  EXPECT_FLOAT_EQ(a->transform()->localScale().x, 2.0f);

  // Shown again, it goes on from where it stopped: nothing fires twice.
  o->SetActive(true);
  RunFrames(5);
  EXPECT_EQ(l->calls.size(), 2u);
  // Starting the state again from 0 makes its events due again, which adds two more calls.
  a->Play("Count", 0, 0.0f);
  RunFrames(70);
  EXPECT_EQ(l->calls.size(), 4u);
}

TEST_F(EventsTest, EventsOfBlendedStatesAndTreeChildrenFire) {
  Listener* l = nullptr;
  auto slow = std::make_shared<AnimationClip>("slow");
  slow->SetLength(2.0f);
  slow->SetLooping(true);
  slow->AddEvent({1.0f, "Say", "slow"});
  auto fast = std::make_shared<AnimationClip>("fast");
  fast->SetLength(1.0f);
  fast->SetLooping(true);
  fast->AddEvent({0.5f, "Say", "fast"});
  AnimatorControllerBuilder b("tree");
  b.Float("Speed");
  b.Layer("Base Layer").State("Move").Motion(BlendTree::Make1D("Speed", {{slow, 0.0f}, {fast, 1.0f}}));
  SceneObject* o = nullptr;
  Animator* a = ManualAnimator(b.Build(), &o);
  l = o->AddComponent<Listener>();
  a->SetFloat("Speed", 0.5f);  // length 1.5 s; both children at the same phase
  a->Evaluate(0.0f);
  a->Evaluate(0.8f);  // normalised 0.533: both events (at phase 0.5) passed
  EXPECT_EQ(Count(l, "Say:slow"), 1);
  EXPECT_EQ(Count(l, "Say:fast"), 1);
  a->SetFloat("Speed", 1.0f);  // the slow child weighs nothing: its events stay quiet
  // The phase goes from 0.533 to 1.533, as the length is now 1 s. Phase 0.5 of the second pass is
  // crossed for both children, but just the one with weight fires.
  a->Evaluate(1.0f);
  EXPECT_EQ(Count(l, "Say:slow"), 1);
  EXPECT_EQ(Count(l, "Say:fast"), 2);
}

}  // namespace
}  // namespace engine
