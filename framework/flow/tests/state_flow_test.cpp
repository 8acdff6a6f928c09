/*
 * Drives StateFlowManager frame by frame over small state tables and checks what a state change
 * does and in which order. Scene loaders registered by the fixture put a SceneHandler into each
 * backing scene; it registers with the flow while enabled and writes the enter and exit calls it
 * gets into a shared journal. The tests request changes, run frames until the flow is idle again,
 * then compare the journal, the loaded scenes or the registered handler. The flow must exist
 * before a scene loads, because the loader hands it to the handler it builds.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/testing/engine_fixture.h"
#include "framework/flow/state_flow.h"

namespace Vorlo::StateFlow {
namespace {

using engine::testing::LogCapture;
using engine::testing::RunFrames;
using engine::testing::RunUntil;

using Journal = std::shared_ptr<std::vector<std::string>>;

// The handler in a backing scene: registers while enabled, writes what the
// flow asks of it, and holds its enter task open for `enterFrames` frames.
class SceneHandler : public engine::Component, public IStateFlowEnterExitStateHandler {
 public:
  // `flow` may be null: such a handler never registers itself, which lets a test do it by hand.
  SceneHandler(StateFlowManager* flow, Journal journal, int enterFrames)
      : flow_(flow), journal_(std::move(journal)), enterFrames_(enterFrames) {}

  // The names come by value because the coroutine still reads `current` after its waits, when a
  // caller's string could be gone. With `enterFrames` 0 the loop does not wait, so both entries
  // are written in one go.
  engine::FrameTask OnStateFlowEnterState(std::string previous, std::string current) override {
    journal_->push_back("enter:" + previous + ">" + current);
    for (int i = 0; i < enterFrames_; ++i) co_await engine::NextFrame();
    journal_->push_back("entered:" + current);
  }
  engine::FrameTask OnStateFlowExitState(std::string current, std::string next) override {
    journal_->push_back("exit:" + current + ">" + next);
    co_return;
  }

 protected:
  void OnEnable() override {
    if (flow_) flow_->RegisterInterface<IStateFlowEnterExitStateHandler>(this);
  }
  void OnDisable() override {
    if (flow_) flow_->UnregisterInterface<IStateFlowEnterExitStateHandler>(this);
  }

 private:
  engine::Ref<StateFlowManager> flow_;
  Journal journal_;
  int enterFrames_;
};

class StateFlowTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    for (const char* name : {"SceneA", "SceneB", "SceneC"}) {
      std::string scene = name;
      // The callback captures `this` and reads `flow_` and `enterFramesB_` only when the scene
      // loads, so a test may set both after SetUp. `scene` is copied in because the loop variable
      // is gone by then.
      engine::SceneManager::RegisterScene(scene, [this, scene](engine::Scene& s) {
        ++loads_[scene];
        auto* o = engine::SceneObject::Create(scene + "Root", &s);
        o->AddComponent<SceneHandler>(flow_.Get(), journal_, scene == "SceneB" ? enterFramesB_ : 0);
      });
    }
  }

  // A: SceneA, B: SceneB, C: SceneC, Bare: no scene.
  StateFlowTable Table() {
    StateFlowTable t;
    t.name = "Test";
    t.entryState = "A";
    t.states = {{"A", "SceneA"}, {"B", "SceneB"}, {"C", "SceneC"}, {"Bare", ""}};
    // There is no A -> C and nothing leaves C, so those moves need a jump; B -> B allows a move
    // from B to itself.
    t.transitions = {{"A", "B"}, {"B", "A"}, {"B", "C"}, {"A", "Bare"}, {"B", "B"}};
    return t;
  }

  StateFlowManager* MakeFlow() {
    auto* o = engine::SceneObject::Create("Flow");
    animator_ = o->AddComponent<engine::Animator>(Table().ToFlowGraph().Build());
    flow_ = o->AddComponent<StateFlowManager>();
    return flow_.Get();
  }

  // The name alone does not tell that a change is over: the old state is still current after its
  // scene has unloaded, and a newly entered state is current while its enter task still runs. The
  // null test comes first because no state is current before the first one is entered.
  bool EnteredAndIdle(const char* state) {
    return flow_->CurrentState() && flow_->CurrentState()->StateName() == state && !flow_->IsTransitioning() &&
           !flow_->CurrentState()->IsExecutingSequence();
  }

  bool Loaded(const char* scene) {
    auto* s = engine::SceneManager::GetSceneByName(scene);
    return s && s->isLoaded();
  }

  Journal journal_ = std::make_shared<std::vector<std::string>>();
  engine::Ref<StateFlowManager> flow_;
  engine::Ref<engine::Animator> animator_;
  std::map<std::string, int> loads_;
  int enterFramesB_ = 0;
};

TEST_F(StateFlowTest, ChangesRunExitUnloadTriggerLoadEnterInOrder) {
  StateFlowManager* flow = MakeFlow();
  EXPECT_FALSE(flow->TriggerStateChange("B", false, true)) << "no state entered yet";

  ASSERT_TRUE(RunUntil([&] { return EnteredAndIdle("A"); }));
  EXPECT_EQ(flow->PreviousState(), nullptr);
  EXPECT_TRUE(Loaded("SceneA"));

  EXPECT_TRUE(flow->TriggerStateChange("B", false, true));
  EXPECT_FALSE(flow->TriggerStateChange("C", false, true)) << "a change is already running";
  EXPECT_EQ(flow->NextStateName(), "B");
  ASSERT_TRUE(RunUntil([&] { return EnteredAndIdle("B"); }));

  EXPECT_FALSE(Loaded("SceneA"));
  EXPECT_TRUE(Loaded("SceneB"));
  EXPECT_EQ(flow->PreviousState()->StateName(), "A");
  EXPECT_FALSE(flow->HasNextState());
  EXPECT_EQ(*journal_, (std::vector<std::string>{"enter:>A", "entered:A", "exit:A>B", "enter:A>B", "entered:B"}));
}

TEST_F(StateFlowTest, RefusedRequestsLeaveEverythingAsItWas) {
  StateFlowManager* flow = MakeFlow();
  ASSERT_TRUE(RunUntil([&] { return EnteredAndIdle("A"); }));
  journal_->clear();

  struct Case {
    const char* target;
    bool jump;
    const char* logged;
  };
  // C exists but has no trigger from A; Nowhere fails on the trigger name without a jump and on
  // the state lookup with one, since a jump uses no trigger.
  for (const Case& c : {Case{"C", false, "no trigger 'ProceedFromAToC'"}, Case{"Nowhere", false, "ProceedFromAToNowhere"},
                        Case{"Nowhere", true, "no state 'Nowhere'"}}) {
    LogCapture log;
    bool accepted = false;
    EXPECT_FALSE(flow->TriggerStateChange(c.target, c.jump, true, [&] { accepted = true; })) << c.target;
    EXPECT_FALSE(accepted) << "the acceptance action must not run for " << c.target;
    EXPECT_TRUE(log.Contains(engine::LogType::Error, c.logged)) << c.target;
    EXPECT_FALSE(flow->IsTransitioning());
    RunFrames(5);
    EXPECT_TRUE(EnteredAndIdle("A"));
    EXPECT_TRUE(Loaded("SceneA"));
    EXPECT_NE(flow->GetInterface<IStateFlowEnterExitStateHandler>(), nullptr);
  }
  EXPECT_TRUE(journal_->empty()) << "no exit work ran for a refused request";

  // The flow still moves afterwards.
  bool accepted = false;
  EXPECT_TRUE(flow->TriggerStateChange("B", false, true, [&] { accepted = true; }));
  // No frame runs in between, so the action has to be called inside TriggerStateChange.
  EXPECT_TRUE(accepted);
  EXPECT_TRUE(RunUntil([&] { return EnteredAndIdle("B"); }));
}

TEST_F(StateFlowTest, RequestDuringEnterTaskWaitsForIt) {
  enterFramesB_ = 30;
  StateFlowManager* flow = MakeFlow();
  ASSERT_TRUE(RunUntil([&] { return EnteredAndIdle("A"); }));
  ASSERT_TRUE(flow->TriggerStateChange("B", false, true));
  // Stops between "enter" and "entered", while the handler still counts its 30 frames.
  ASSERT_TRUE(RunUntil([&] { return !journal_->empty() && journal_->back() == "enter:A>B"; }));
  ASSERT_TRUE(flow->CurrentState()->IsExecutingSequence());

  EXPECT_TRUE(flow->TriggerStateChange("C", false, true)) << "accepted once the new state was entered";
  ASSERT_TRUE(RunUntil([&] { return EnteredAndIdle("C"); }));
  // The journal holds eight entries by now; the first three belong to entering A and leaving it.
  // "entered:B" before "exit:B>C" shows that the exit waited for the enter task.
  const std::vector<std::string> tail(journal_->end() - 5, journal_->end());
  EXPECT_EQ(tail, (std::vector<std::string>{"enter:A>B", "entered:B", "exit:B>C", "enter:B>C", "entered:C"}));
}

TEST_F(StateFlowTest, JumpsSelfMovesAndStatesWithoutScenes) {
  StateFlowManager* flow = MakeFlow();
  ASSERT_TRUE(RunUntil([&] { return EnteredAndIdle("A"); }));

  // A jump needs no trigger: there is no A -> C transition.
  ASSERT_TRUE(flow->TriggerStateChange("C", true, true));
  ASSERT_TRUE(RunUntil([&] { return EnteredAndIdle("C"); }));
  EXPECT_TRUE(Loaded("SceneC"));
  EXPECT_FALSE(Loaded("SceneA"));

  // Asking for the current state again leaves and enters it afresh.
  ASSERT_TRUE(flow->TriggerStateChange("B", true, true));
  ASSERT_TRUE(RunUntil([&] { return EnteredAndIdle("B"); }));
  journal_->clear();
  ASSERT_TRUE(flow->TriggerStateChange("B", false, true));
  // EnteredAndIdle("B") also describes the flow before the move, so the entry count is what marks
  // the new B.
  ASSERT_TRUE(RunUntil([&] { return journal_->size() == 3 && EnteredAndIdle("B"); }));
  EXPECT_EQ(*journal_, (std::vector<std::string>{"exit:B>B", "enter:B>B", "entered:B"}));
  // One load for the jump from C and one for the move to itself, which unloads the scene and loads
  // it again.
  EXPECT_EQ(loads_["SceneB"], 2);

}

TEST_F(StateFlowTest, ScenesAlreadyLoadedOrMissingAreLeftAlone) {
  MakeFlow();
  engine::SceneManager::LoadScene("SceneA", engine::LoadSceneMode::Additive);
  ASSERT_TRUE(RunUntil([&] { return EnteredAndIdle("A"); }));
  EXPECT_EQ(loads_["SceneA"], 1) << "an entered state's scene that is already there is not loaded again";

  // A state without a backing scene neither loads nor unloads one, and a
  // handler that stays registered across states (no wait for it to go) is
  // found again.
  StateFlowTable t;
  // No entry state is named; the journal below shows that the flow starts in X, the first in the
  // list.
  t.name = "Inner";
  t.states = {{"X", ""}, {"Y", ""}};
  t.transitions = {{"X", "Y"}};
  auto* o = engine::SceneObject::Create("Inner");
  o->AddComponent<engine::Animator>(t.ToFlowGraph().Build());
  auto* inner = o->AddComponent<StateFlowManager>();
  auto innerJournal = std::make_shared<std::vector<std::string>>();
  auto* keeper = engine::SceneObject::Create("Keeper")->AddComponent<SceneHandler>(inner, innerJournal, 0);
  ASSERT_TRUE(RunUntil([&] { return inner->CurrentState() && !inner->CurrentState()->IsExecutingSequence(); }));
  const int scenes = engine::SceneManager::sceneCount();
  // The last argument is false, unlike in the other tests: keeper stays registered, and a change
  // that waits for the handler to go would not finish.
  ASSERT_TRUE(inner->TriggerStateChange("Y", false, false));
  ASSERT_TRUE(RunUntil([&] {
    return inner->CurrentState()->StateName() == "Y" && !inner->CurrentState()->IsExecutingSequence();
  }));
  EXPECT_EQ(*innerJournal, (std::vector<std::string>{"enter:>X", "entered:X", "exit:X>Y", "enter:X>Y", "entered:Y"}));
  EXPECT_EQ(inner->GetInterface<IStateFlowEnterExitStateHandler>(), keeper);
  EXPECT_EQ(engine::SceneManager::sceneCount(), scenes);
}

TEST_F(StateFlowTest, RegistryReplacesAndForgetsDestroyedHandlers) {
  StateFlowManager* flow = MakeFlow();
  auto* a = engine::SceneObject::Create("HA")->AddComponent<SceneHandler>(nullptr, journal_, 0);
  auto* b = engine::SceneObject::Create("HB")->AddComponent<SceneHandler>(nullptr, journal_, 0);
  flow->RegisterInterface<IStateFlowEnterExitStateHandler>(a);
  flow->RegisterInterface<IStateFlowEnterExitStateHandler>(b);
  EXPECT_EQ(flow->GetInterface<IStateFlowEnterExitStateHandler>(), b);
  flow->UnregisterInterface<IStateFlowEnterExitStateHandler>(a);  // the argument is not compared
  EXPECT_EQ(flow->GetInterface<IStateFlowEnterExitStateHandler>(), nullptr);

  flow->RegisterInterface<IStateFlowEnterExitStateHandler>(a);
  // `a` has no flow to unregister from when it is disabled, so the registry itself has to drop the
  // destroyed handler.
  engine::Object::Destroy(a->sceneObject());
  RunFrames(1);
  EXPECT_EQ(flow->GetInterface<IStateFlowEnterExitStateHandler>(), nullptr);
  EXPECT_FALSE(flow->HasRegisteredInterfaces());
}

TEST_F(StateFlowTest, WaitsThatHangReportByName) {
  StateFlowManager* flow = MakeFlow();
  ASSERT_TRUE(RunUntil([&] { return EnteredAndIdle("A"); }));
  // A handler that never leaves holds the change at the unregister wait.
  auto* stuck = engine::SceneObject::Create("Stuck")->AddComponent<SceneHandler>(nullptr, journal_, 0);
  LogCapture log;
  ASSERT_TRUE(flow->TriggerStateChange("B", false, true));
  ASSERT_TRUE(RunUntil([&] { return !Loaded("SceneA"); }));
  // Registered only once SceneA is gone: its own handler unregisters on the way out, and since the
  // argument is not compared, that would have removed an earlier `stuck` as well.
  flow->RegisterInterface<IStateFlowEnterExitStateHandler>(stuck);
  RunFrames(11 * 60);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "WaitWhile: SFM.Change.WaitForUnregister timeout."));
  // The timeout only reports; the change keeps waiting with A still current, and goes on once the
  // handler is removed.
  EXPECT_TRUE(flow->IsTransitioning());
  EXPECT_EQ(flow->CurrentState()->StateName(), "A");
  flow->UnregisterInterface<IStateFlowEnterExitStateHandler>();
  EXPECT_TRUE(RunUntil([&] { return EnteredAndIdle("B"); }));
}

}  // namespace
}  // namespace Vorlo::StateFlow
