/*
 * Turns a checked table of states and transitions into a one-layer controller; names are checked
 * against the table first, so a bad entry is reported with the graph's name.
 */
#include "engine/animation/flow_graph.h"

#include <set>

#include "engine/core/exception.h"

namespace engine {

// TriggerName("Idle", "Talk") gives "ProceedFromIdleToTalk"; code that fires a transition must use
// the same string.
std::string FlowGraph::TriggerName(std::string_view from, std::string_view to) {
  std::string s = "ProceedFrom";
  s += from;
  s += "To";
  s += to;
  return s;
}

std::shared_ptr<const AnimatorController> FlowGraph::Build() const {
  const std::string who = "flow graph '" + name + "'";
  if (states.empty()) throw ArgumentException(who + ": no states");
  std::set<std::string, std::less<>> known;
  for (const State& s : states) known.insert(s.name);
  if (!entryState.empty() && !known.contains(entryState)) {
    throw ArgumentException(who + ": unknown entry state '" + entryState + "'");
  }
  AnimatorControllerBuilder b(name);
  auto& layer = b.Layer("Base Layer");
  for (const State& s : states) {
    auto& state = layer.State(s.name);
    for (const auto& factory : s.behaviours) state.Behaviour(factory);
  }
  // With no entry state named, the builder's own choice of default stands.
  if (!entryState.empty()) layer.DefaultState(entryState);
  std::set<std::pair<std::string, std::string>> seen;
  for (const auto& [from, to] : transitions) {
    if (!known.contains(from) || !known.contains(to)) {
      throw ArgumentException(who + ": transition " + from + " -> " + to + " names an unknown state");
    }
    // Equal pairs share one trigger name, so a repeat would also declare that parameter twice.
    if (!seen.insert({from, to}).second) {
      throw ArgumentException(who + ": transition " + from + " -> " + to + " is listed twice");
    }
    const std::string trigger = TriggerName(from, to);
    b.Trigger(trigger);
    layer.Transition(from, to).When(trigger);
  }
  return b.Build();
}

}  // namespace engine
