#pragma once
// The customise screen's own small state flow beside the app's screen flow:
// recolouring, capturing a face and framing it, with the moves between them.
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "framework/flow/state_flow.h"

namespace Skitmaster {

class CustomizeCharacterStateFlowEnum : public engine::Component, public Vorlo::StateFlow::IStateFlowStateEnum {
 public:
  enum class EStates : int { Invalid = -1, Recolor = 0, CaptureFace = 1, ModifyFace = 2 };

  // Throws engine::ArgumentException for a name that is no value name.
  static EStates ParseStateEnum(std::string_view name);
  static bool IsStateDefined(std::string_view name);
  static const char* Name(EStates state);
  // The states and the moves that the screen and its parts ask for.
  static const Vorlo::StateFlow::StateFlowTable& Table();

  int ParseEnum(const std::string& stateName) const override { return static_cast<int>(ParseStateEnum(stateName)); }
  bool IsDefined(const std::string& stateName) const override { return IsStateDefined(stateName); }
};

}  // namespace Skitmaster
