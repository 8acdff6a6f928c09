/*
 * Converts the inner flow's states to names and back, and describes the flow itself. Parsing,
 * checking and naming read one shared list, and Table() takes its names from there too, so they
 * agree.
 */
#include "screens/customize/customize_character_state_flow.h"

#include <array>
#include <utility>

#include "engine/core/exception.h"

namespace Skitmaster {

using EStates = CustomizeCharacterStateFlowEnum::EStates;

namespace {
// Invalid has a row as well, so the name "Invalid" parses to -1 and counts as defined, though
// Table() has no such state.
constexpr std::array<std::pair<EStates, const char*>, 4> kNames{{{EStates::Invalid, "Invalid"},
                                                                  {EStates::Recolor, "Recolor"},
                                                                  {EStates::CaptureFace, "CaptureFace"},
                                                                  {EStates::ModifyFace, "ModifyFace"}}};
}

EStates CustomizeCharacterStateFlowEnum::ParseStateEnum(std::string_view name) {
  for (const auto& [state, n] : kNames) {
    if (name == n) return state;
  }
  throw engine::ArgumentException("'" + std::string(name) + "' is not a CustomizeCharacterStateFlowEnum.EStates value");
}

bool CustomizeCharacterStateFlowEnum::IsStateDefined(std::string_view name) {
  for (const auto& entry : kNames) {
    if (name == entry.second) return true;
  }
  return false;
}

// A value without a row gives "Invalid", whereas parsing an unknown name throws.
const char* CustomizeCharacterStateFlowEnum::Name(EStates state) {
  for (const auto& [s, n] : kNames) {
    if (s == state) return n;
  }
  return "Invalid";
}

const Vorlo::StateFlow::StateFlowTable& CustomizeCharacterStateFlowEnum::Table() {
  // Built once, on the first call; the returned reference stays valid afterwards.
  static const Vorlo::StateFlow::StateFlowTable table = [] {
    Vorlo::StateFlow::StateFlowTable t;
    t.name = "CustomizeCharacterStateFlow";
    t.entryState = Name(EStates::Recolor);
    for (EStates s : {EStates::Recolor, EStates::CaptureFace, EStates::ModifyFace}) t.states.push_back({Name(s), {}});
    // Recolor has no direct move to ModifyFace: a face must be captured first. ModifyFace can go
    // back to either state.
    for (auto [from, to] : {std::pair{EStates::Recolor, EStates::CaptureFace}, std::pair{EStates::CaptureFace, EStates::ModifyFace},
                            std::pair{EStates::ModifyFace, EStates::CaptureFace}, std::pair{EStates::ModifyFace, EStates::Recolor},
                            std::pair{EStates::CaptureFace, EStates::Recolor}}) {
      t.transitions.emplace_back(Name(from), Name(to));
    }
    return t;
  }();
  return table;
}

}  // namespace Skitmaster
