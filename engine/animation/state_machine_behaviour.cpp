/*
 * Keeps a process-wide map from type name to maker and binds a maker to its fields as a factory.
 */
#include "engine/animation/state_machine_behaviour.h"

#include "engine/core/exception.h"

namespace engine {
namespace {
// Built on first use, so registration from another file's static initialiser finds it ready.
std::map<std::string, StateMachineBehaviourRegistry::Maker, std::less<>>& Makers() {
  static std::map<std::string, StateMachineBehaviourRegistry::Maker, std::less<>> makers;
  return makers;
}
}  // namespace

void StateMachineBehaviourRegistry::Register(std::string type, Maker maker) { Makers()[std::move(type)] = std::move(maker); }

bool StateMachineBehaviourRegistry::IsRegistered(std::string_view type) { return Makers().contains(type); }

BehaviourFactory StateMachineBehaviourRegistry::Factory(std::string_view type, BehaviourFields fields) {
  auto it = Makers().find(type);
  if (it == Makers().end()) {
    throw MissingException("state machine behaviour type '" + std::string(type) + "' is not registered");
  }
  // A copy: replacing the type's maker later leaves factories already handed out unchanged.
  Maker maker = it->second;
  return [maker = std::move(maker), fields = std::move(fields)] { return maker(fields); };
}

}  // namespace engine
