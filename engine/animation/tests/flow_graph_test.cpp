/*
 * Checks that a FlowGraph table of states and transitions builds a controller whose moves are
 * requested by triggers named after the state pair. Screens supplies a valid three-state table.
 * One test walks through it and compares the recorded enter and exit calls; the other damages a
 * copy in one place at a time and expects Build to refuse it.
 */
#include <gtest/gtest.h>

#include "engine/animation/flow_graph.h"
#include "engine/animation/tests/animation_test_util.h"
#include "engine/testing/engine_fixture.h"

namespace engine {
namespace {

using animtest::RecordingBehaviour;
using testing::RunFrames;

// Stands in for a flow's state behaviour: it knows its state's name.
class NamedState : public StateMachineBehaviour {
 public:
  explicit NamedState(std::string name) : name(std::move(name)) {}
  std::string name;
  int entries = 0;
  void OnStateEnter(Animator&, const AnimatorStateInfo&, int) override { ++entries; }
};

class FlowGraphTest : public testing::EngineTest {
 protected:
  // Shared by the recording behaviours of the different states, so enter and exit calls from the
  // whole flow end up in one ordered list.
  std::shared_ptr<std::vector<std::string>> log_ = std::make_shared<std::vector<std::string>>();

  FlowGraph Screens() {
    FlowGraph g;
    g.name = "Screens";
    g.entryState = "AppStart";
    // AppStart is deliberately not first in the list, so a flow that starts there shows that
    // entryState decides, not the listing order.
    for (const char* s : {"MainMenu", "AppStart", "GenreSelect"}) {
      // The factories below run later, when this loop has ended, so they capture the name by
      // value.
      std::string name = s;
      g.states.push_back({name,
                          {[name] { return std::make_shared<NamedState>(name); },
                           [log = log_] { return std::make_shared<RecordingBehaviour>(log); }}});
    }
    g.transitions = {{"AppStart", "MainMenu"}, {"MainMenu", "GenreSelect"}, {"GenreSelect", "MainMenu"}};
    return g;
  }
};

TEST_F(FlowGraphTest, TriggersNamedAfterThePairMoveTheFlow) {
  EXPECT_EQ(FlowGraph::TriggerName("MainMenu", "GenreSelect"), "ProceedFromMainMenuToGenreSelect");
  const FlowGraph graph = Screens();
  SceneObject* o = SceneObject::Create("Flow");
  auto* a = o->AddComponent<Animator>(graph.Build());

  // Every requested pair has its trigger; pairs never requested have none.
  for (const auto& [from, to] : graph.transitions) EXPECT_TRUE(a->HasParameter(FlowGraph::TriggerName(from, to)));
  EXPECT_FALSE(a->HasParameter("ProceedFromAppStartToGenreSelect"));
  // One per state, which shows that the factory of each state was run.
  EXPECT_EQ(a->GetBehaviours<NamedState>().size(), 3u);

  RunFrames(1);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("AppStart"));
  a->SetTrigger("ProceedFromAppStartToMainMenu");
  RunFrames(1);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("MainMenu"));
  EXPECT_FALSE(a->IsInTransition(0));  // fully in the state at once
  a->SetTrigger("ProceedFromMainMenuToGenreSelect");
  RunFrames(1);
  a->Play("MainMenu", 0, 0.0f);  // a jump needs no trigger
  RunFrames(1);
  // The new state is entered before the old one is left, so "enter" precedes the matching "exit".
  // A jump by Play keeps the same order as a triggered move.
  EXPECT_EQ(*log_, (std::vector<std::string>{"enter:AppStart", "enter:MainMenu", "exit:AppStart",
                                             "enter:GenreSelect", "exit:MainMenu", "exit:GenreSelect",
                                             "enter:MainMenu"}));
  // The flow stays put without requests.
  RunFrames(120);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("MainMenu"));
  EXPECT_EQ(log_->size(), 7u);
}

TEST_F(FlowGraphTest, RefusesBrokenTables) {
  auto expectRefusal = [](const FlowGraph& g, const char* fragment) {
    try {
      g.Build();
      // Reached when Build accepts the table; without it a missing exception would pass unnoticed.
      ADD_FAILURE() << "built";
    } catch (const ArgumentException& e) {
      EXPECT_NE(std::string(e.what()).find(fragment), std::string::npos) << e.what();
    }
  };
  // Each case starts from a fresh valid table, so the expected message can come from just the one
  // damaged entry.
  FlowGraph g = Screens();
  g.transitions.push_back({"MainMenu", "Nowhere"});
  expectRefusal(g, "unknown state");
  g = Screens();
  g.transitions.push_back({"MainMenu", "GenreSelect"});
  expectRefusal(g, "listed twice");
  g = Screens();
  g.entryState = "Nowhere";
  expectRefusal(g, "unknown entry state");
  expectRefusal(FlowGraph{}, "no states");
}

}  // namespace
}  // namespace engine
