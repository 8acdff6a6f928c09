#pragma once
// FlowGraph: an animator controller for a flow of named states, made from a
// table. Every state carries the behaviours the table gives it; every
// requested pair (A, B) becomes a trigger "ProceedFrom{A}To{B}" and a
// transition A -> B on it, with no exit time and no blending.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/animation/animator_controller.h"

namespace engine {

struct FlowGraph {
  struct State {
    std::string name;
    std::vector<BehaviourFactory> behaviours;
  };
  std::string name;
  std::string entryState;  // empty: the first state
  std::vector<State> states;
  std::vector<std::pair<std::string, std::string>> transitions;

  static std::string TriggerName(std::string_view from, std::string_view to);
  // Throws ArgumentException for an empty table, an unknown entry state or a
  // transition that names an unknown state or repeats another.
  std::shared_ptr<const AnimatorController> Build() const;
};

}  // namespace engine
