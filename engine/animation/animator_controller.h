#pragma once
// AnimatorController: the shared, read-only graph that animators run:
// parameters, layers of states with motions, and transitions. Made by
// AnimatorControllerBuilder (in code) or loaded from YAML (animation_yaml.h).
//
//   AnimatorControllerBuilder b("Door");
//   b.Trigger("Open");
//   auto& base = b.Layer("Base Layer");
//   base.State("Closed").Motion(closedClip);
//   base.State("Opening").Motion(openClip).Tag("busy");
//   base.Transition("Closed", "Opening").When("Open").Duration(0.1f);
//   base.Transition("Opening", "Closed").ExitTime(1.0f);
//   std::shared_ptr<const AnimatorController> door = b.Build();
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/animation/blend_tree.h"
#include "engine/animation/state_machine_behaviour.h"

namespace engine {

enum class AnimatorControllerParameterType : std::uint8_t { Float, Int, Bool, Trigger };

struct AnimatorControllerParameter {
  std::string name;
  AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
  float defaultFloat = 0.0f;
  int defaultInt = 0;
  bool defaultBool = false;
};

enum class AnimatorConditionMode : std::uint8_t { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  std::string parameter;
  float threshold = 0.0f;
  int parameterIndex = -1;  // set by Build
};

struct AnimatorStateTransition {
  std::string destinationName;
  int destination = -1;  // state index, set by Build
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1.0f;          // normalised time of the source state
  float duration = 0.0f;
  bool hasFixedDuration = true;   // duration in seconds, else in source passes
  float offset = 0.0f;            // normalised start time of the destination
  bool canTransitionToSelf = false;  // any-state transitions only
};

struct AnimatorState {
  std::string name;
  std::string tag;
  engine::Motion motion;
  float speed = 1.0f;
  std::vector<BehaviourFactory> behaviours;
  std::vector<AnimatorStateTransition> transitions;
};

struct AnimatorControllerLayer {
  std::string name;
  float defaultWeight = 1.0f;  // layer 0 always weighs 1
  int defaultState = 0;        // entered on the first update; -1: no states
  std::vector<AnimatorState> states;
  std::vector<AnimatorStateTransition> anyStateTransitions;

  int FindState(std::string_view stateName) const;
};

class AnimatorController {
 public:
  const std::string& name() const { return name_; }
  const std::vector<AnimatorControllerParameter>& parameters() const { return parameters_; }
  const std::vector<AnimatorControllerLayer>& layers() const { return layers_; }

  // Index of the parameter, or -1.
  int FindParameter(std::string_view name) const;
  int FindLayer(std::string_view name) const;
  // Parameter indices (x, y) of a blend tree of this controller.
  std::pair<int, int> TreeParameters(const BlendTree* tree) const;

 private:
  friend class AnimatorControllerBuilder;
  std::string name_;
  std::vector<AnimatorControllerParameter> parameters_;
  std::vector<AnimatorControllerLayer> layers_;
  std::unordered_map<std::string, int> parameterIndex_;
  std::unordered_map<const BlendTree*, std::pair<int, int>> treeParameters_;
};

class AnimatorControllerBuilder {
 public:
  class TransitionBuilder {
   public:
    // Condition on a bool or trigger being set.
    TransitionBuilder& When(std::string parameter);
    TransitionBuilder& WhenNot(std::string parameter);
    TransitionBuilder& When(std::string parameter, AnimatorConditionMode mode, float threshold);
    TransitionBuilder& ExitTime(float normalizedTime);
    TransitionBuilder& Duration(float duration, bool fixed = true);
    TransitionBuilder& Offset(float normalizedTime);
    TransitionBuilder& CanTransitionToSelf(bool can = true);
    AnimatorStateTransition& data() { return t_; }

   private:
    friend class AnimatorControllerBuilder;
    AnimatorStateTransition t_;
    std::string from_;  // empty: any state
  };

  class StateBuilder {
   public:
    StateBuilder& Motion(engine::Motion motion);
    StateBuilder& Tag(std::string tag);
    StateBuilder& Speed(float speed);
    StateBuilder& Behaviour(BehaviourFactory factory);
    // A new T(args...) for every animator that runs the controller.
    template <typename T, typename... Args>
    StateBuilder& Behaviour(Args... args) {
      return Behaviour(BehaviourFactory([=] { return std::make_shared<T>(args...); }));
    }
    AnimatorState& data() { return s_; }

   private:
    friend class AnimatorControllerBuilder;
    AnimatorState s_;
  };

  class LayerBuilder {
   public:
    StateBuilder& State(std::string name);
    TransitionBuilder& Transition(std::string from, std::string to);
    TransitionBuilder& AnyTransition(std::string to);
    LayerBuilder& DefaultState(std::string name);
    LayerBuilder& Weight(float weight);

   private:
    friend class AnimatorControllerBuilder;
    std::string name_;
    float weight_ = 1.0f;
    std::string defaultState_;
    std::deque<StateBuilder> states_;
    std::deque<TransitionBuilder> transitions_;
  };

  explicit AnimatorControllerBuilder(std::string name = {});

  AnimatorControllerBuilder& Float(std::string name, float defaultValue = 0.0f);
  AnimatorControllerBuilder& Int(std::string name, int defaultValue = 0);
  AnimatorControllerBuilder& Bool(std::string name, bool defaultValue = false);
  AnimatorControllerBuilder& Trigger(std::string name);
  bool HasParameter(std::string_view name) const;
  LayerBuilder& Layer(std::string name);

  // Checks the graph and makes the controller. Throws ArgumentException for
  // duplicate names, transitions to unknown states, conditions on unknown
  // parameters or of the wrong kind, and blend trees over non-numbers.
  std::shared_ptr<const AnimatorController> Build() const;

 private:
  std::string name_;
  std::vector<AnimatorControllerParameter> parameters_;
  std::deque<LayerBuilder> layers_;
};

}  // namespace engine
