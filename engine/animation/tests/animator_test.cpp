/*
 * Drives animators through whole updates and checks the playing state, the sampled values and the
 * enter/exit log afterwards. Many tests take the controller from ThreeStates, add transitions, and
 * step it by hand with Evaluate; those about frame order, enabling or instantiation use RunFrames.
 * The first evaluation enters the starting state without advancing its time, so tests usually
 * spend one step on entry before they set a parameter. A table of broken graphs covers the
 * builder, and a second group at the end checks material channels against a fake material.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include "engine/animation/tests/animation_test_util.h"
#include "engine/core/transform.h"
#include "engine/testing/engine_fixture.h"

namespace engine {
namespace {

using animtest::HoldX;
using animtest::ManualAnimator;
using animtest::RecordingBehaviour;
using animtest::X;
using testing::EngineTest;
using testing::LogCapture;
using testing::RunFrames;

// RunFrames is expected to advance by the same step: 30 frames make half a second in the tests
// below.
constexpr float kFrame = 1.0f / 60.0f;
using Log = std::shared_ptr<std::vector<std::string>>;
using Strings = std::vector<std::string>;

class AnimatorTest : public EngineTest {
 protected:
  // The behaviour factories copy this pointer, not the vector, so the behaviours of several states
  // and animators write into one log in the order they run.
  Log log_ = std::make_shared<std::vector<std::string>>();

  // States A (x = 0), B (x = 10) and C (x = 20), one second each, all
  // recording their enter and exit.
  AnimatorControllerBuilder ThreeStates() {
    AnimatorControllerBuilder b("abc");
    // Asking for a layer name again returns the same layer, which lets a test add transitions
    // after this returns. State is different: declaring a used name again makes Build throw.
    auto& layer = b.Layer("Base Layer");
    const float xs[] = {0, 10, 20};
    const char* names[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i) {
      // The held x tells which state is playing, and a value in between measures a blend: 5 is
      // halfway from A to B.
      layer.State(names[i]).Motion(HoldX(xs[i])).Behaviour<RecordingBehaviour>(log_);
    }
    return b;
  }
};

TEST_F(AnimatorTest, EntersTheDefaultStateOnTheFirstUpdate) {
  auto b = ThreeStates();
  b.Layer("Base Layer").DefaultState("B");
  SceneObject* o = SceneObject::Create("o");
  auto* animator = o->AddComponent<Animator>(b.Build());
  // Adding the component enters nothing; until the first update the layer has no current state and
  // no behaviour has run.
  EXPECT_FALSE(animator->GetCurrentAnimatorStateInfo(0).valid);
  EXPECT_TRUE(log_->empty());

  RunFrames(1);
  const AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
  EXPECT_TRUE(info.IsName("B"));
  EXPECT_TRUE(info.IsName("Base Layer.B"));
  // The update that enters a state leaves its time at 0, so the frame's 1/60 s is not counted.
  EXPECT_FLOAT_EQ(info.normalizedTime, 0.0f);
  EXPECT_EQ(*log_, Strings{"enter:B"});
  EXPECT_FLOAT_EQ(X(animator), 10.0f);

  RunFrames(30);
  // 30 frames of 1/60 s over a one-second clip give 0.5. The log must not grow, because staying in
  // a state is not a new entry.
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-4f);
  EXPECT_EQ(*log_, Strings{"enter:B"});
}

TEST_F(AnimatorTest, TriggerIsConsumedByTheTransitionItFires) {
  auto b = ThreeStates();
  b.Trigger("Go");
  b.Layer("Base Layer").Transition("A", "B").When("Go");
  // Both transitions test the same trigger on purpose: if it were not cleared by the first, the
  // next step would carry on from B to C.
  b.Layer("Base Layer").Transition("B", "C").When("Go");
  Animator* a = ManualAnimator(b.Build());
  a->Evaluate(kFrame);

  a->SetTrigger("Go");
  // The first step takes A to B and clears Go; the other two find it clear and stay in B.
  for (int i = 0; i < 3; ++i) a->Evaluate(kFrame);
  // One trigger moves one step, however many frames follow.
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("B"));
  EXPECT_FALSE(a->IsTriggerSet("Go"));

  a->SetTrigger("Go");
  a->Evaluate(kFrame);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("C"));

  // A trigger that no transition of the current state tests stays set.
  a->SetTrigger("Go");
  // C has no outgoing transition, so nothing consumes the trigger and ResetTrigger has to clear
  // it.
  a->Evaluate(kFrame);
  EXPECT_TRUE(a->IsTriggerSet("Go"));
  a->ResetTrigger("Go");
  EXPECT_FALSE(a->IsTriggerSet("Go"));
}

TEST_F(AnimatorTest, ConditionsCompareParametersByMode) {
  using M = AnimatorConditionMode;
  // One row per comparison: set changes the parameter while A plays, and fires says whether A -> B
  // must then be taken.
  struct Case {
    const char* name;
    M mode;
    float threshold;
    std::function<void(Animator&)> set;
    bool fires;
  };
  // The equal row pins Greater as strict: 0.5 against a threshold of 0.5 does not fire. Rows with
  // an empty setter test the parameter's default, which is false for Flag.
  const Case cases[] = {
      {"bool if, set", M::If, 0, [](Animator& a) { a.SetBool("Flag", true); }, true},
      {"bool if, clear", M::If, 0, [](Animator&) {}, false},
      {"bool ifNot, clear", M::IfNot, 0, [](Animator&) {}, true},
      {"float greater, above", M::Greater, 0.5f, [](Animator& a) { a.SetFloat("Speed", 0.6f); }, true},
      {"float greater, equal", M::Greater, 0.5f, [](Animator& a) { a.SetFloat("Speed", 0.5f); }, false},
      {"float less, below", M::Less, 0.5f, [](Animator& a) { a.SetFloat("Speed", 0.4f); }, true},
      {"int greater", M::Greater, 2, [](Animator& a) { a.SetInteger("Action", 3); }, true},
      {"int equals", M::Equals, 4, [](Animator& a) { a.SetInteger("Action", 4); }, true},
      {"int equals, other", M::Equals, 4, [](Animator& a) { a.SetInteger("Action", 3); }, false},
      {"int notEqual", M::NotEqual, 4, [](Animator& a) { a.SetInteger("Action", 3); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto b = ThreeStates();
    b.Bool("Flag").Float("Speed").Int("Action");
    // The parameter follows from the mode and then from the row's name: If and IfNot use Flag, a
    // name starting with "float" uses Speed, and the rest use Action. A new float row must keep
    // that prefix or it will test the integer.
    const char* param = c.mode == M::If || c.mode == M::IfNot ? "Flag"
                        : std::string(c.name).starts_with("float") ? "Speed" : "Action";
    b.Layer("Base Layer").Transition("A", "B").When(param, c.mode, c.threshold);
    Animator* a = ManualAnimator(b.Build());
    a->Evaluate(kFrame);
    c.set(*a);
    a->Evaluate(kFrame);
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).IsName("B"), c.fires);
  }
}

TEST_F(AnimatorTest, ConditionsMustAllHold) {
  auto b = ThreeStates();
  b.Bool("Flag").Trigger("Go");
  // Chained When calls add conditions to one transition, and they are joined by "and".
  b.Layer("Base Layer").Transition("A", "B").When("Flag").When("Go");
  Animator* a = ManualAnimator(b.Build());
  a->Evaluate(kFrame);
  a->SetTrigger("Go");
  a->Evaluate(kFrame);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("A"));
  EXPECT_TRUE(a->IsTriggerSet("Go"));  // not consumed: the transition did not fire
  // Go was kept from the earlier step, so raising the flag is enough to fire now, and firing then
  // consumes the trigger.
  a->SetBool("Flag", true);
  a->Evaluate(kFrame);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("B"));
  EXPECT_FALSE(a->IsTriggerSet("Go"));
}

TEST_F(AnimatorTest, ExitTimeWaitsForItsPointInThePass) {
  auto b = ThreeStates();
  b.Bool("Flag");
  // No condition here: reaching the exit time is enough to leave A.
  b.Layer("Base Layer").Transition("A", "B").ExitTime(0.5f);
  b.Layer("Base Layer").Transition("B", "C").When("Flag").ExitTime(0.25f);
  Animator* a = ManualAnimator(b.Build());
  // A zero step enters A without using up time, so the sums that follow start from exactly 0.
  a->Evaluate(0.0f);
  a->Evaluate(0.4f);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("A"));
  // 0.4 + 0.2 = 0.6. B then starts at 0; the 0.1 beyond the exit point is not carried over, which
  // the totals noted below depend on.
  a->Evaluate(0.2f);  // passes 0.5
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("B"));

  // The condition turns true after this pass's exit point: the transition
  // waits for the point in the next pass.
  a->Evaluate(0.5f);
  // B is at 0.5, beyond its exit point of 0.25. The next step ends at 1.0 without crossing such a
  // point, and the following one lies at 1.25.
  a->SetBool("Flag", true);
  a->Evaluate(0.5f);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("B"));
  a->Evaluate(0.2f);  // 1.2: still before 1.25
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("B"));
  a->Evaluate(0.1f);  // 1.3
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("C"));
}

TEST_F(AnimatorTest, ExitTimeAboveOneHoldsOnceReached) {
  auto b = ThreeStates();
  b.Bool("Flag");
  // An exit time of 1 or more is not repeated in later passes: 2.0 means two full passes since
  // entry.
  b.Layer("Base Layer").Transition("A", "B").When("Flag").ExitTime(2.0f);
  Animator* a = ManualAnimator(b.Build());
  a->Evaluate(0.0f);
  a->SetBool("Flag", true);
  a->Evaluate(1.9f);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("A"));
  a->SetBool("Flag", false);
  // The point at 2.0 goes by while the flag is false, so nothing fires in this step.
  a->Evaluate(0.5f);  // 2.4
  a->SetBool("Flag", true);
  // The time goes from 2.4 to 2.5 and crosses nothing, yet the transition fires. With an exit time
  // below 1 it would have waited for the next pass, as the test above shows.
  a->Evaluate(0.1f);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("B"));
}

TEST_F(AnimatorTest, TransitionBlendsAndOrdersEnterBeforeExit) {
  auto b = ThreeStates();
  b.Trigger("Go");
  b.Layer("Base Layer").Transition("A", "B").When("Go").Duration(0.5f);
  Animator* a = ManualAnimator(b.Build());
  a->Evaluate(kFrame);
  a->SetTrigger("Go");
  // This step starts the transition but adds nothing to its progress, so x is still A's 0 although
  // 0.1 s went by.
  a->Evaluate(0.1f);
  EXPECT_TRUE(a->IsInTransition(0));
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("A"));
  EXPECT_TRUE(a->GetNextAnimatorStateInfo(0).IsName("B"));
  EXPECT_EQ(*log_, (Strings{"enter:A", "enter:B"}));
  EXPECT_FLOAT_EQ(X(a), 0.0f);

  a->Evaluate(0.25f);
  // 0.25 s of the 0.5 s blend is a weight of 0.5 for B: 0 * 0.5 + 10 * 0.5 = 5.
  EXPECT_NEAR(X(a), 5.0f, 1e-4f);
  a->Evaluate(0.2f);
  // 0.45 / 0.5 = 0.9, which gives x = 9. The log still has two entries, as A's exit waits for the
  // end of the blend.
  EXPECT_NEAR(X(a), 9.0f, 1e-4f);
  EXPECT_EQ(log_->size(), 2u);

  // Progress reaches 0.5 s: B becomes the current state, the next-state slot turns invalid, and
  // A's exit is logged.
  a->Evaluate(0.05f);
  EXPECT_FALSE(a->IsInTransition(0));
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("B"));
  EXPECT_FALSE(a->GetNextAnimatorStateInfo(0).valid);
  EXPECT_FLOAT_EQ(X(a), 10.0f);
  EXPECT_EQ(*log_, (Strings{"enter:A", "enter:B", "exit:A"}));
}

TEST_F(AnimatorTest, ZeroDurationTransitionCompletesInTheSameUpdate) {
  auto b = ThreeStates();
  b.Trigger("Go");
  // Without a Duration call the transition takes no time. Offset is the normalized time at which B
  // starts.
  b.Layer("Base Layer").Transition("A", "B").When("Go").Offset(0.25f);
  Animator* a = ManualAnimator(b.Build());
  a->Evaluate(kFrame);
  a->SetTrigger("Go");
  a->Evaluate(kFrame);
  EXPECT_FALSE(a->IsInTransition(0));
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("B"));
  // Exactly the offset: the step that fires the transition does not also advance B.
  EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f);
  EXPECT_EQ(*log_, (Strings{"enter:A", "enter:B", "exit:A"}));
}

TEST_F(AnimatorTest, AnyStateTransitionsComeFirstAndSkipTheirOwnState) {
  auto b = ThreeStates();
  b.Int("Action");
  auto& layer = b.Layer("Base Layer");
  // The value 4 satisfies this condition and also the Greater-than-0 one from A, so landing in C
  // shows which of the two is tried first.
  layer.AnyTransition("C").When("Action", AnimatorConditionMode::Equals, 4);
  layer.Transition("A", "B").When("Action", AnimatorConditionMode::Greater, 0);
  Animator* a = ManualAnimator(b.Build());
  a->Evaluate(kFrame);
  a->SetInteger("Action", 4);
  a->Evaluate(kFrame);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("C"));
  log_->clear();
  // Action stays at 4, so the any-state condition holds in these steps too. If a transition could
  // target the state already playing, C would be exited and entered again each time.
  for (int i = 0; i < 5; ++i) a->Evaluate(kFrame);
  EXPECT_TRUE(log_->empty());  // no re-entry of C while the condition holds
}

TEST_F(AnimatorTest, PlayJumpsWithoutTransition) {
  auto b = ThreeStates();
  b.Trigger("Go");
  b.Layer("Base Layer").Transition("A", "B").When("Go").Duration(1.0f);
  Animator* a = ManualAnimator(b.Build());
  a->Evaluate(kFrame);
  a->SetTrigger("Go");
  // Starts the one-second blend, so B has been entered while A has not yet been exited when Play
  // arrives.
  a->Evaluate(kFrame);
  ASSERT_TRUE(a->IsInTransition(0));

  a->Play("C", 0, 0.25f);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("A"));  // applied at the next evaluation
  a->Evaluate(kFrame);
  EXPECT_FALSE(a->IsInTransition(0));
  const AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
  EXPECT_TRUE(info.IsName("C"));
  // The time asked for is kept as it is; the step that applies Play adds nothing to it.
  EXPECT_FLOAT_EQ(info.normalizedTime, 0.25f);
  EXPECT_FLOAT_EQ(X(a), 20.0f);
  // Both sides of the dropped blend get their exit, A before B, because both had been entered; C
  // is entered last.
  EXPECT_EQ(*log_, (Strings{"enter:A", "enter:B", "exit:A", "exit:B", "enter:C"}));

  // Without a time, a state that already plays goes on where it is.
  a->Evaluate(0.5f);
  a->Play("C");
  a->Evaluate(0.0f);
  // 0.25 from the first Play plus the 0.5 step. The log stays at five entries, so the second Play
  // neither exited nor entered C.
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.75f, 1e-6f);
  EXPECT_EQ(log_->size(), 5u);

  // With a time, it starts over.
  a->Play("C", 0, 0.0f);
  a->Evaluate(0.0f);
  EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
  EXPECT_EQ(log_->back(), "enter:C");

  LogCapture logs;
  // An unknown state and a layer index out of range are logged as one warning each and leave C
  // playing; neither throws.
  a->Play("Nowhere", 0, 0.0f);
  a->Play("A", 3, 0.0f);
  a->Evaluate(kFrame);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("C"));
  EXPECT_EQ(logs.Count(LogType::Warning), 2);
}

TEST_F(AnimatorTest, PlayBeforeTheFirstUpdateReplacesTheEntryState) {
  auto b = ThreeStates();
  Animator* a = ManualAnimator(b.Build());
  EXPECT_TRUE(a->HasState(0, "C"));
  EXPECT_FALSE(a->HasState(0, "D"));
  // The request waits for the first evaluation and takes the place of the default state there, so
  // A logs neither an enter nor an exit.
  a->Play("C", 0, 0.5f);
  a->Evaluate(kFrame);
  EXPECT_EQ(*log_, Strings{"enter:C"});
  EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
}

TEST_F(AnimatorTest, RebindRestartsFromTheInitialState) {
  AnimatorControllerBuilder b("rebind");
  b.Trigger("Go").Float("Speed", 0.5f);
  auto& layer = b.Layer("Base Layer");
  // No motion: while Rest plays nothing drives the arm, so its bound value must show.
  layer.State("Rest").Behaviour<RecordingBehaviour>(log_);
  auto moved = std::make_shared<AnimationClip>("moved");
  moved->SetCurve("Arm", "localPosition.y", AnimationCurve::Constant(5));
  layer.State("Moved").Motion(moved).Behaviour<RecordingBehaviour>(log_);
  layer.Transition("Rest", "Moved").When("Go");

  SceneObject* root = nullptr;
  Animator* a = ManualAnimator(b.Build(), &root);
  a->Evaluate(kFrame);  // "Arm" does not exist yet: nothing to bind
  SceneObject* arm = SceneObject::Create("Arm", root);
  // This y of 1 is what the Rebind below records as the bound value and what the second Rebind has
  // to restore.
  arm->transform()->SetLocalPosition({0, 1, 0});

  a->Rebind();  // finds "Arm"
  // Parameters are set after Rebind because it puts them back to their declared defaults, as the
  // check on Speed shows further down.
  a->SetTrigger("Go");
  a->SetFloat("Speed", 2.0f);
  a->Evaluate(kFrame);
  a->Evaluate(kFrame);
  EXPECT_FLOAT_EQ(arm->transform()->localPosition().y, 5.0f);
  log_->clear();

  a->Rebind();
  // Restored by Rebind itself, before another evaluation runs.
  EXPECT_FLOAT_EQ(arm->transform()->localPosition().y, 1.0f);  // the bound value again
  EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 0.5f);
  EXPECT_FALSE(a->GetCurrentAnimatorStateInfo(0).valid);
  EXPECT_DOUBLE_EQ(a->playbackTime(), 0.0);
  a->Evaluate(kFrame);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Rest"));
  // The log was emptied before Rebind, so this single entry also shows that Rebind sends Moved no
  // exit.
  EXPECT_EQ(*log_, Strings{"enter:Rest"});
  EXPECT_FLOAT_EQ(arm->transform()->localPosition().y, 1.0f);
}

TEST_F(AnimatorTest, UnanimatedChannelsReturnToTheirBoundValues) {
  auto b = ThreeStates();
  // A state without a motion, so entering it leaves x with no curve to drive it.
  b.Layer("Base Layer").State("Empty");
  b.Trigger("Go");
  b.Layer("Base Layer").Transition("B", "Empty").When("Go");
  SceneObject* o = nullptr;
  Animator* a = ManualAnimator(b.Build(), &o);
  // Set before the first evaluation, so that 3, 4, 5 are the values the animator records when it
  // binds.
  o->transform()->SetLocalPosition({3, 4, 5});
  a->Play("B", 0, 0.0f);
  a->Evaluate(kFrame);
  // The clips have a curve for x alone; y and z must pass through untouched.
  EXPECT_EQ(o->transform()->localPosition(), Vector3(10, 4, 5));
  a->SetTrigger("Go");
  a->Evaluate(kFrame);
  // x goes back to the recorded 3, and does not stay at the 10 that B wrote last.
  EXPECT_EQ(o->transform()->localPosition(), Vector3(3, 4, 5));
}

TEST_F(AnimatorTest, EvaluatesAfterUpdateAndBeforeLateUpdate) {
  // Samples x twice in a frame, so the two values show on which side of the evaluation each
  // callback runs.
  struct Probe : Component {
    Animator* animator = nullptr;
    std::vector<float> seen;
    void Update() override {
      seen.push_back(X(animator));
      animator->SetFloat("Speed", 1.0f);  // read by the same frame's evaluation
    }
    void LateUpdate() override { seen.push_back(X(animator)); }
  };
  AnimatorControllerBuilder b("order");
  b.Float("Speed");
  // The first child keeps the default threshold 0 and the second sits at 1, so Speed = 1 gives the
  // second full weight and x = 10.
  b.Layer("Base Layer").State("Tree").Motion(BlendTree::Make1D("Speed", {{HoldX(0)}, {HoldX(10), 1.0f}}));
  SceneObject* o = SceneObject::Create("o");
  auto* a = o->AddComponent<Animator>(b.Build());
  auto* probe = o->AddComponent<Probe>();
  probe->animator = a;
  RunFrames(1);
  // Update sees the untouched 0 and LateUpdate sees 10, which needs the evaluation to run between
  // them and to read the Speed set in Update.
  EXPECT_EQ(probe->seen, (std::vector<float>{0.0f, 10.0f}));
}

TEST_F(AnimatorTest, DisabledAnimatorHoldsItsStateAndSpeedScalesTime) {
  auto b = ThreeStates();
  SceneObject* o = SceneObject::Create("o");
  auto* a = o->AddComponent<Animator>(b.Build());
  RunFrames(7);  // entry, then 6 frames
  const float t = a->GetCurrentAnimatorStateInfo(0).normalizedTime;
  // 6 / 60 = 0.1, as the first of the seven frames is spent on entry.
  EXPECT_NEAR(t, 0.1f, 1e-5f);
  a->SetEnabled(false);
  RunFrames(10);
  EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, t);
  a->SetEnabled(true);
  a->SetSpeed(2.0f);
  // 3 frames at speed 2 add 3 * 2 / 60 = 0.1. Had the ten disabled frames been caught up, the sum
  // would be far larger.
  RunFrames(3);
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, t + 0.1f, 1e-5f);
  // Enabling again resumes A without entering it a second time.
  EXPECT_EQ(*log_, Strings{"enter:A"});

  // Inactive objects do not animate either; destroying the object is safe.
  o->SetActive(false);
  RunFrames(2);
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, t + 0.1f, 1e-5f);
  Object::Destroy(o);
  RunFrames(2);
}

TEST_F(AnimatorTest, SetPlaybackTimeStepsForwardAndRewinds) {
  auto b = ThreeStates();
  b.Layer("Base Layer").Transition("A", "B").ExitTime(1.0f);
  Animator* a = ManualAnimator(b.Build());
  // 45 calls, each 1/30 s further, end at 1.5 s. Small steps matter because transitions are
  // decided once per evaluation.
  for (int frame = 1; frame <= 45; ++frame) a->SetPlaybackTime(frame / 30.0);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("B"));
  // A ends near 1.0, which leaves B about 0.5. The tolerance is a little more than one step (1/30
  // = 0.033), since the change of state falls on a step.
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 0.04f);
  // Going back cannot undo a transition, so the expected result is that of a fresh run to 0.5: A
  // again, halfway through.
  a->SetPlaybackTime(0.5);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("A"));
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-5f);
  EXPECT_DOUBLE_EQ(a->playbackTime(), 0.5);
}

TEST_F(AnimatorTest, OverrideLayerBlendsByWeight) {
  AnimatorControllerBuilder b("layers");
  b.Layer("Base Layer").State("Base").Motion(HoldX(0));
  b.Layer("Top").Weight(0.5f).State("Top").Motion(HoldX(10));
  // Has no motion, so it leaves x to the layers below and serves only to log its layer index.
  b.Layer("Idle").State("Idle").Behaviour<RecordingBehaviour>(log_);
  Animator* a = ManualAnimator(b.Build());
  ASSERT_EQ(a->layerCount(), 3);
  EXPECT_EQ(a->GetLayerIndex("Top"), 1);
  a->Evaluate(kFrame);
  // 0 * (1 - 0.5) + 10 * 0.5 = 5; with the top weight at 0 below, the base value 0 is left.
  EXPECT_FLOAT_EQ(X(a), 5.0f);
  a->SetLayerWeight(1, 0.0f);
  a->Evaluate(kFrame);
  EXPECT_FLOAT_EQ(X(a), 0.0f);
  a->SetLayerWeight(0, 0.0f);  // the base layer always weighs 1
  EXPECT_FLOAT_EQ(a->GetLayerWeight(0), 1.0f);
  // The recorder adds "@2" because the layer is not 0. The single entry also shows that changing
  // weights does not enter states again.
  EXPECT_EQ(*log_, Strings{"enter:Idle@2"});
}

TEST_F(AnimatorTest, ParametersOfAnotherKindOrNameAreRefused) {
  AnimatorControllerBuilder b("params");
  b.Float("Speed", 0.25f).Int("Action", 2).Bool("IsTalking", true).Trigger("EyeBlink");
  b.Layer("Base Layer").State("Blend Tree");
  Animator* a = ManualAnimator(b.Build());
  EXPECT_TRUE(a->HasParameter("EyeBlink"));
  EXPECT_TRUE(a->HasParameter("Speed", AnimatorControllerParameterType::Float));
  EXPECT_FALSE(a->HasParameter("Speed", AnimatorControllerParameterType::Int));
  EXPECT_FALSE(a->HasParameter("Nope"));
  EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 0.25f);
  EXPECT_EQ(a->GetInteger("Action"), 2);
  EXPECT_TRUE(a->GetBool("IsTalking"));

  // The three calls below are refused in turn for a wrong type, an unknown name and a trigger call
  // on a bool. Each logs a warning and leaves the values alone.
  LogCapture logs;
  a->SetInteger("Speed", 3);
  a->SetFloat("Nope", 1.0f);
  a->SetTrigger("IsTalking");
  EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 0.25f);
  EXPECT_TRUE(a->GetBool("IsTalking"));
  EXPECT_EQ(logs.Count(LogType::Warning), 3);
  EXPECT_TRUE(logs.Contains(LogType::Warning, "'Nope' does not exist"));

  // An animator without a controller must answer queries and accept evaluation, with no state to
  // report.
  Animator* none = ManualAnimator(nullptr);
  EXPECT_FALSE(none->HasParameter("Speed"));
  none->Evaluate(kFrame);
  EXPECT_FALSE(none->GetCurrentAnimatorStateInfo(0).valid);
}

TEST_F(AnimatorTest, ChannelsCoverRotationScaleAndActive) {
  auto clip = std::make_shared<AnimationClip>("all");
  clip->SetCurve("Child", "localEulerAngles.z", AnimationCurve::Linear(0, 0, 1, 90));
  clip->SetCurve("Child", "localScale.x", AnimationCurve::Linear(0, 1, 1, 3));
  // At 0.25 a smooth curve from 1 to 0 would be somewhere between the two, but the flag keeps the
  // last key's value until the key at 0.5.
  clip->SetCurve("Child", "active", AnimationCurve::FromPoints({{0, 1}, {0.5f, 0}}, AnimationCurve::Tangents::Smooth));
  AnimatorControllerBuilder b("all");
  b.Layer("Base Layer").State("All").Motion(clip);
  SceneObject* root = nullptr;
  Animator* a = ManualAnimator(b.Build(), &root);
  // Created before the first evaluation, so the clip's "Child" path can be found when the channels
  // are bound.
  SceneObject* child = SceneObject::Create("Child", root);
  a->Evaluate(0.0f);
  a->Evaluate(0.25f);
  // A quarter of the way along: 0.25 * 90 = 22.5 degrees, and the scale is 1 + 0.25 * 2 = 1.5.
  EXPECT_NEAR(child->transform()->localEulerAngles().z, 22.5f, 1e-3f);
  EXPECT_FLOAT_EQ(child->transform()->localScale().x, 1.5f);
  EXPECT_TRUE(child->activeSelf());  // the active flag steps, whatever the tangents
  a->Evaluate(0.25f);
  EXPECT_FALSE(child->activeSelf());
}

TEST_F(AnimatorTest, ControllerSwapStartsOver) {
  auto b = ThreeStates();
  b.Float("Speed", 3.0f);
  auto first = b.Build();
  Animator* a = ManualAnimator(first);
  a->Evaluate(0.5f);
  a->Evaluate(0.5f);
  a->SetFloat("Speed", 1.0f);
  a->SetRuntimeAnimatorController(first);  // the same controller: nothing changes
  EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 1.0f);
  // Build makes a new object with the same content, so the swap is judged by identity: parameters
  // return to their defaults and A starts again from 0.
  a->SetRuntimeAnimatorController(b.Build());
  EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 3.0f);
  a->Evaluate(kFrame);
  EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
}

TEST_F(AnimatorTest, InstantiatedAnimatorRunsOnItsOwn) {
  auto b = ThreeStates();
  b.Trigger("Go");
  b.Layer("Base Layer").Transition("A", "B").When("Go");
  auto prefab = SceneObject::CreateDetached("Prefab");
  prefab->AddComponent<Animator>(b.Build());
  SceneObject* one = SceneObject::Instantiate(*prefab);
  SceneObject* two = SceneObject::Instantiate(*prefab);
  RunFrames(1);
  // Set on one copy only. The other must stay in A, which shows that parameters belong to the
  // animator and not to the shared controller.
  one->GetComponent<Animator>()->SetTrigger("Go");
  RunFrames(1);
  EXPECT_TRUE(one->GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).IsName("B"));
  EXPECT_TRUE(two->GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).IsName("A"));
  // One recorder for each of the three states, including those not entered yet.
  EXPECT_EQ(one->GetComponent<Animator>()->GetBehaviours<RecordingBehaviour>().size(), 3u);
  // The instances differ between the copies, although they write to the same log.
  EXPECT_NE(one->GetComponent<Animator>()->GetBehaviour<RecordingBehaviour>(),
            two->GetComponent<Animator>()->GetBehaviour<RecordingBehaviour>());
}

TEST_F(AnimatorTest, BehaviourMayCallBackIntoTheAnimator) {
  // A behaviour that jumps on entering, rebinds and throws: the animator
  // logs the throw and carries on.
  struct Jumper : StateMachineBehaviour {
    void OnStateEnter(Animator& a, const AnimatorStateInfo&, int) override {
      // Must come before the call that throws. The request is only stored here, survives the
      // exception and is applied by the next evaluation.
      a.Play("C", 0, 0.0f);
      a.SetRuntimeAnimatorController(nullptr);  // refused while evaluating
    }
  };
  auto b = ThreeStates();
  b.Layer("Base Layer").State("J").Behaviour<Jumper>();
  b.Layer("Base Layer").DefaultState("J");
  Animator* a = ManualAnimator(b.Build());
  LogCapture logs;
  a->Evaluate(kFrame);
  // The refused controller change is the one exception; it is logged and does not leave Evaluate.
  EXPECT_EQ(logs.Count(LogType::Exception), 1);
  a->Evaluate(kFrame);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("C"));
}

TEST(AnimatorControllerBuilder, RefusesBrokenGraphs) {
  struct Case {
    const char* name;
    std::function<void(AnimatorControllerBuilder&)> edit;
    const char* fragment;
  };
  // Each row adds one fault to a valid graph and names a piece of the expected message. The tree
  // in the "tree over a bool" row has no children, so its parameter alone gets it refused.
  const Case cases[] = {
      {"unknown destination", [](auto& b) { b.Layer("L").Transition("A", "Z"); }, "unknown state 'Z'"},
      {"unknown source", [](auto& b) { b.Layer("L").Transition("Z", "A"); }, "unknown source"},
      {"unknown parameter", [](auto& b) { b.Layer("L").Transition("A", "A").When("Go"); }, "unknown parameter 'Go'"},
      {"if on a float", [](auto& b) { b.Float("F").Layer("L").Transition("A", "A").When("F"); }, "does not fit"},
      {"equals on a float",
       [](auto& b) { b.Float("F").Layer("L").Transition("A", "A").When("F", AnimatorConditionMode::Equals, 1); },
       "does not fit"},
      {"duplicate state", [](auto& b) { b.Layer("L").State("A"); }, "declared twice"},
      {"duplicate parameter", [](auto& b) { b.Float("F").Bool("F"); }, "declared twice"},
      {"unknown default", [](auto& b) { b.Layer("L").DefaultState("Z"); }, "unknown default state"},
      {"tree over a bool",
       [](auto& b) { b.Bool("B").Layer("L").State("T").Motion(BlendTree::Make1D("B", {})); }, "is not a number"},
      {"negative duration", [](auto& b) { b.Layer("L").Transition("A", "A").Duration(-1); }, "duration"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnimatorControllerBuilder b("broken");
    b.Layer("L").State("A");
    // Outside the try block on purpose: the builder calls must accept the fault, and Build is
    // where it has to be reported.
    c.edit(b);
    try {
      b.Build();
      // Reached only when Build returned, which means that the fault went unnoticed.
      ADD_FAILURE() << "built";
    } catch (const ArgumentException& e) {
      EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Stands in for a renderer's material: named floats and colours.
class FakeMaterial : public Component, public AnimatedPropertyTarget {
 public:
  std::map<std::string, float, std::less<>> floats{{"_Glow", 0.25f}};
  std::map<std::string, Color, std::less<>> colors{{"_Color", Color(0.1f, 0.2f, 0.3f, 0.4f)}};
  // Counts float and colour writes together, so a test can tell an unchanged value from one
  // written again.
  int writes = 0;
  bool HasFloat(std::string_view n) const override { return floats.contains(n); }
  // The lookup is not checked, so HasFloat must be asked first; a name such as "_Missing" may not
  // get this far. The colour functions have the same precondition.
  float GetFloat(std::string_view n) const override { return floats.find(n)->second; }
  void SetFloat(std::string_view n, float v) override {
    floats.find(n)->second = v;
    ++writes;
  }
  bool HasColor(std::string_view n) const override { return colors.contains(n); }
  Color GetColor(std::string_view n) const override { return colors.find(n)->second; }
  void SetColor(std::string_view n, const Color& c) override {
    colors.find(n)->second = c;
    ++writes;
  }
};

class MaterialChannelTest : public testing::EngineTest {
 protected:
  // The resolver is global, and one test installs a lambda that refers to its own local variables,
  // so it must be removed before the next test binds a material.
  ~MaterialChannelTest() override { AnimationBindings::SetMaterialResolver({}); }

  std::shared_ptr<const AnimatorController> Glow() {
    auto clip = std::make_shared<AnimationClip>("glow");
    clip->SetCurve("Body", "material._Glow", AnimationCurve::Linear(0, 0, 1, 1));
    // Drives the red component alone; the other three have to come from the material's own colour.
    clip->SetCurve("Body", "material._Color.r", AnimationCurve::Constant(1));
    // The fake has no such property. The channel must be passed over without disturbing the other
    // two.
    clip->SetCurve("Body", "material._Missing", AnimationCurve::Constant(1));
    AnimatorControllerBuilder b("glow");
    b.Trigger("Off");
    b.Layer("Base Layer").State("Glow").Motion(clip);
    b.Layer("Base Layer").State("Still");
    b.Layer("Base Layer").Transition("Glow", "Still").When("Off");
    return b.Build();
  }
};

TEST_F(MaterialChannelTest, FloatsAndColoursReachTheObjectsMaterial) {
  SceneObject* root = nullptr;
  Animator* a = animtest::ManualAnimator(Glow(), &root);
  // No resolver is set in this test, so the animator has to find the component on "Body" itself.
  auto* material = SceneObject::Create("Body", root)->AddComponent<FakeMaterial>();
  a->Evaluate(0.0f);
  a->Evaluate(0.5f);
  EXPECT_FLOAT_EQ(material->floats["_Glow"], 0.5f);
  EXPECT_EQ(material->colors["_Color"], Color(1.0f, 0.2f, 0.3f, 0.4f));  // unanimated components kept

  a->SetTrigger("Off");  // a state without the channels writes the bound values back
  a->Evaluate(0.1f);
  EXPECT_FLOAT_EQ(material->floats["_Glow"], 0.25f);
  EXPECT_EQ(material->colors["_Color"], Color(0.1f, 0.2f, 0.3f, 0.4f));
  const int writes = material->writes;
  // Still holds the bound values, so a step that changes nothing must cost no write.
  a->Evaluate(0.1f);
  EXPECT_EQ(material->writes, writes);  // unchanged values are not written again

  // The material's holder going away stops the writes, without a crash.
  Object::DestroyImmediate(material);
  a->Evaluate(0.1f);
}

TEST_F(MaterialChannelTest, ResolverOfTheRenderModuleIsUsed) {
  // Attached to no object, so values can reach it through the resolver alone.
  auto shared = std::make_shared<FakeMaterial>();
  std::vector<std::string> asked;
  AnimationBindings::SetMaterialResolver([&](SceneObject& o) -> std::shared_ptr<AnimatedPropertyTarget> {
    asked.push_back(o.name());
    return shared;
  });
  SceneObject* root = nullptr;
  Animator* a = animtest::ManualAnimator(Glow(), &root);
  SceneObject::Create("Body", root);
  a->Evaluate(0.0f);
  a->Evaluate(1.0f);
  // Three channels name "Body" and two evaluations ran, yet the resolver was asked a single time.
  EXPECT_EQ(asked, std::vector<std::string>{"Body"});  // once per object
  EXPECT_FLOAT_EQ(shared->floats["_Glow"], 1.0f);
}

}  // namespace
}  // namespace engine
