#pragma once
// StateMachineBehaviour: code attached to an animator state. Each animator
// makes its own instances from the controller's factories, so a behaviour's
// fields belong to one animator and are shared by every entry into its state.
//
// Across a transition from A to B, B's OnStateEnter runs when the transition
// begins and A's OnStateExit when it ends (in the same update for a transition
// of zero duration: enter B, then exit A). Play exits the old state first,
// then enters the new one.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Animator;

struct AnimatorStateInfo {
  std::string name;
  std::string fullPath;   // "Layer.State"
  std::string tag;
  float normalizedTime = 0.0f;  // whole part: completed loops
  float length = 0.0f;          // seconds of one pass at speed 1
  float speed = 1.0f;
  bool loop = false;
  bool valid = false;           // false when the layer has no current state

  // The state's name or its "Layer.State" path.
  bool IsName(std::string_view n) const { return valid && (n == name || n == fullPath); }
  bool IsTag(std::string_view t) const { return valid && t == tag; }
};

class StateMachineBehaviour {
 public:
  virtual ~StateMachineBehaviour() = default;
  virtual void OnStateEnter(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) {}
  virtual void OnStateExit(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) {}
};

using BehaviourFactory = std::function<std::shared_ptr<StateMachineBehaviour>()>;

// Behaviour types that controller files may name, with their fields as text.
using BehaviourFields = std::map<std::string, std::string, std::less<>>;

class StateMachineBehaviourRegistry {
 public:
  using Maker = std::function<std::shared_ptr<StateMachineBehaviour>(const BehaviourFields&)>;
  // Registering a type again replaces its maker.
  static void Register(std::string type, Maker maker);
  static bool IsRegistered(std::string_view type);
  // A factory for the type with these fields; throws MissingException for an
  // unknown type.
  static BehaviourFactory Factory(std::string_view type, BehaviourFields fields);
};

}  // namespace engine
