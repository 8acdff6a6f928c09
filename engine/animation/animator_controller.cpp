/*
 * Collects a state graph by name and turns it into a read-only controller whose transitions,
 * conditions and blend trees carry indices. The builder calls mostly just record what they are
 * given, and names may refer to things declared later. Build then registers the parameters and,
 * for each layer, copies the states, resolves the transitions and walks the blend trees, in that
 * order, because later steps look up what earlier ones stored. It works on copies, so a throw
 * leaves the builder as it was.
 */
#include "engine/animation/animator_controller.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/exception.h"

namespace engine {

int AnimatorControllerLayer::FindState(std::string_view stateName) const {
  for (std::size_t i = 0; i < states.size(); ++i) {
    if (states[i].name == stateName) return static_cast<int>(i);
  }
  return -1;
}

int AnimatorController::FindParameter(std::string_view name) const {
  // The map is keyed by std::string with the default hash, so the view has to be copied into a
  // string for the lookup.
  auto it = parameterIndex_.find(std::string(name));
  return it == parameterIndex_.end() ? -1 : it->second;
}

int AnimatorController::FindLayer(std::string_view name) const {
  for (std::size_t i = 0; i < layers_.size(); ++i) {
    if (layers_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// Trees are found by address, not by content, so an equal copy of a tree is not found and gives
// {-1, -1}. A known 1-D tree has -1 only as its second index.
std::pair<int, int> AnimatorController::TreeParameters(const BlendTree* tree) const {
  auto it = treeParameters_.find(tree);
  return it == treeParameters_.end() ? std::pair{-1, -1} : it->second;
}

// --- builder -------------------------------------------------------------

using TB = AnimatorControllerBuilder::TransitionBuilder;
using SB = AnimatorControllerBuilder::StateBuilder;
using LB = AnimatorControllerBuilder::LayerBuilder;

TB& TB::When(std::string parameter) { return When(std::move(parameter), AnimatorConditionMode::If, 0.0f); }
TB& TB::WhenNot(std::string parameter) { return When(std::move(parameter), AnimatorConditionMode::IfNot, 0.0f); }
TB& TB::When(std::string parameter, AnimatorConditionMode mode, float threshold) {
  // The -1 is a placeholder for the parameter index, which ResolveTransition fills in on Build's
  // copy. For If and IfNot the threshold plays no part in the checks.
  t_.conditions.push_back({mode, std::move(parameter), threshold, -1});
  return *this;
}
TB& TB::ExitTime(float normalizedTime) {
  t_.hasExitTime = true;
  t_.exitTime = normalizedTime;
  return *this;
}
TB& TB::Duration(float duration, bool fixed) {
  t_.duration = duration;
  t_.hasFixedDuration = fixed;
  return *this;
}
TB& TB::Offset(float normalizedTime) {
  t_.offset = normalizedTime;
  return *this;
}
TB& TB::CanTransitionToSelf(bool can) {
  t_.canTransitionToSelf = can;
  return *this;
}

SB& SB::Motion(engine::Motion motion) {
  s_.motion = std::move(motion);
  return *this;
}
SB& SB::Tag(std::string tag) {
  s_.tag = std::move(tag);
  return *this;
}
SB& SB::Speed(float speed) {
  s_.speed = speed;
  return *this;
}
SB& SB::Behaviour(BehaviourFactory factory) {
  // Refused here rather than in Build, while the state being described is still at hand for the
  // message.
  if (!factory) throw ArgumentException("state '" + s_.name + "': empty behaviour factory");
  s_.behaviours.push_back(std::move(factory));
  return *this;
}

// States are kept in a deque because adding at its end leaves references to earlier elements
// valid. A caller can therefore hold the returned builder while adding more states; a vector could
// move them. Duplicate names are accepted here and rejected by Build.
SB& LB::State(std::string name) {
  states_.emplace_back();
  states_.back().s_.name = std::move(name);
  return states_.back();
}
TB& LB::Transition(std::string from, std::string to) {
  // An empty source is the mark AnyTransition leaves for "any state", so letting one through here
  // would silently turn an ordinary transition into an any-state one.
  if (from.empty()) throw ArgumentException("layer '" + name_ + "': a transition needs a source state");
  transitions_.emplace_back();
  transitions_.back().from_ = std::move(from);
  transitions_.back().t_.destinationName = std::move(to);
  return transitions_.back();
}
TB& LB::AnyTransition(std::string to) {
  transitions_.emplace_back();
  transitions_.back().t_.destinationName = std::move(to);
  return transitions_.back();
}
LB& LB::DefaultState(std::string name) {
  defaultState_ = std::move(name);
  return *this;
}
LB& LB::Weight(float weight) {
  weight_ = weight;
  return *this;
}

AnimatorControllerBuilder::AnimatorControllerBuilder(std::string name) : name_(std::move(name)) {}

namespace {
AnimatorControllerParameter Param(std::string name, AnimatorControllerParameterType type) {
  AnimatorControllerParameter p;
  p.name = std::move(name);
  p.type = type;
  return p;
}
}  // namespace

AnimatorControllerBuilder& AnimatorControllerBuilder::Float(std::string name, float defaultValue) {
  auto p = Param(std::move(name), AnimatorControllerParameterType::Float);
  p.defaultFloat = defaultValue;
  parameters_.push_back(std::move(p));
  return *this;
}
AnimatorControllerBuilder& AnimatorControllerBuilder::Int(std::string name, int defaultValue) {
  auto p = Param(std::move(name), AnimatorControllerParameterType::Int);
  p.defaultInt = defaultValue;
  parameters_.push_back(std::move(p));
  return *this;
}
AnimatorControllerBuilder& AnimatorControllerBuilder::Bool(std::string name, bool defaultValue) {
  auto p = Param(std::move(name), AnimatorControllerParameterType::Bool);
  p.defaultBool = defaultValue;
  parameters_.push_back(std::move(p));
  return *this;
}
AnimatorControllerBuilder& AnimatorControllerBuilder::Trigger(std::string name) {
  parameters_.push_back(Param(std::move(name), AnimatorControllerParameterType::Trigger));
  return *this;
}
// Sees the parameters declared so far, so the answer depends on when it is called.
bool AnimatorControllerBuilder::HasParameter(std::string_view name) const {
  for (const auto& p : parameters_) {
    if (p.name == name) return true;
  }
  return false;
}

// Finds or creates: asking again for the same name returns the same layer, so its description can
// be continued and layer names stay unique. The order of first calls sets the layer indices.
LB& AnimatorControllerBuilder::Layer(std::string name) {
  for (auto& l : layers_) {
    if (l.name_ == name) return l;
  }
  layers_.emplace_back();
  layers_.back().name_ = std::move(name);
  return layers_.back();
}

namespace {

using PT = AnimatorControllerParameterType;
using CM = AnimatorConditionMode;

// Declared ahead because CheckMotion and CheckTree call each other to reach trees nested at any
// depth.
void CheckTree(const BlendTree* tree, AnimatorController& c, const std::string& where,
               std::unordered_map<const BlendTree*, std::pair<int, int>>& out);

void CheckMotion(const Motion& m, AnimatorController& c, const std::string& where,
                 std::unordered_map<const BlendTree*, std::pair<int, int>>& out) {
  if (m.tree) CheckTree(m.tree.get(), c, where, out);
}

void CheckTree(const BlendTree* tree, AnimatorController& c, const std::string& where,
               std::unordered_map<const BlendTree*, std::pair<int, int>>& out) {
  // Gives the index of a Float or Int parameter and throws for a missing one, or for a Bool or
  // Trigger.
  auto numeric = [&](const std::string& name) {
    int i = c.FindParameter(name);
    if (i < 0) throw ArgumentException(where + ": blend tree parameter '" + name + "' does not exist");
    PT t = c.parameters()[i].type;
    if (t != PT::Float && t != PT::Int) {
      throw ArgumentException(where + ": blend tree parameter '" + name + "' is not a number");
    }
    return i;
  };
  int x = numeric(tree->blendParameter());
  int y = tree->type() == BlendTree::Type::FreeformCartesian2D ? numeric(tree->blendParameterY()) : -1;
  // Only a 2-D tree has its second parameter looked up; for a 1-D tree y stays -1. A tree used in
  // several places is simply stored again with the same pair.
  out[tree] = {x, y};
  for (const auto& child : tree->children()) CheckMotion(child.motion, c, where, out);
}

void ResolveTransition(AnimatorStateTransition& t, const AnimatorControllerLayer& layer, const AnimatorController& c,
                       const std::string& where) {
  t.destination = layer.FindState(t.destinationName);
  if (t.destination < 0) {
    throw ArgumentException(where + ": transition to unknown state '" + t.destinationName + "'");
  }
  if (!std::isfinite(t.duration) || t.duration < 0.0f) throw ArgumentException(where + ": bad transition duration");
  // Written as a negated comparison so that NaN is rejected too; `exitTime < 0` would let it pass.
  // The value is ignored when the transition has no exit time.
  if (t.hasExitTime && !(t.exitTime >= 0.0f)) throw ArgumentException(where + ": exit time must be >= 0");
  for (AnimatorCondition& cond : t.conditions) {
    cond.parameterIndex = c.FindParameter(cond.parameter);
    if (cond.parameterIndex < 0) {
      throw ArgumentException(where + ": condition on unknown parameter '" + cond.parameter + "'");
    }
    PT type = c.parameters()[cond.parameterIndex].type;
    // Starts false, so a mode that no case accepts is an error. Equality is for Int alone: Equals
    // on a Float throws, while Greater on the same parameter is fine.
    bool ok = false;
    switch (cond.mode) {
      case CM::If:
      case CM::IfNot: ok = type == PT::Bool || type == PT::Trigger; break;
      case CM::Greater:
      case CM::Less: ok = type == PT::Float || type == PT::Int; break;
      case CM::Equals:
      case CM::NotEqual: ok = type == PT::Int; break;
    }
    if (!ok) {
      throw ArgumentException(where + ": condition does not fit the type of parameter '" + cond.parameter + "'");
    }
  }
}

}  // namespace

std::shared_ptr<const AnimatorController> AnimatorControllerBuilder::Build() const {
  auto c = std::make_shared<AnimatorController>();
  c->name_ = name_;
  const std::string who = "animator controller '" + name_ + "'";
  for (std::size_t i = 0; i < parameters_.size(); ++i) {
    const auto& p = parameters_[i];
    if (p.name.empty()) throw ArgumentException(who + ": a parameter has no name");
    // emplace reports false when the name is already taken, which catches duplicates while the
    // index is being filled.
    if (!c->parameterIndex_.emplace(p.name, static_cast<int>(i)).second) {
      throw ArgumentException(who + ": parameter '" + p.name + "' is declared twice");
    }
  }
  // Must come before the layers: conditions and blend trees read parameter types from the
  // controller, using the indices registered above.
  c->parameters_ = parameters_;
  for (const LayerBuilder& lb : layers_) {
    AnimatorControllerLayer layer;
    layer.name = lb.name_;
    // The first layer gets 1 whatever weight was set. Later ones are clamped, so 1.5 becomes 1 and
    // -0.2 becomes 0.
    layer.defaultWeight = c->layers_.empty() ? 1.0f : std::clamp(lb.weight_, 0.0f, 1.0f);
    const std::string where = who + ", layer '" + lb.name_ + "'";
    std::set<std::string, std::less<>> names;
    for (const StateBuilder& sb : lb.states_) {
      if (sb.s_.name.empty()) throw ArgumentException(where + ": a state has no name");
      if (!names.insert(sb.s_.name).second) {
        throw ArgumentException(where + ": state '" + sb.s_.name + "' is declared twice");
      }
      if (!std::isfinite(sb.s_.speed)) throw ArgumentException(where + ": state '" + sb.s_.name + "' has a bad speed");
      layer.states.push_back(sb.s_);
    }
    // A layer without states gets -1 even if a default was named. With states but no named
    // default, defaultState keeps its initial 0, the first state declared.
    if (layer.states.empty()) {
      layer.defaultState = -1;
    } else if (!lb.defaultState_.empty()) {
      layer.defaultState = layer.FindState(lb.defaultState_);
      if (layer.defaultState < 0) throw ArgumentException(where + ": unknown default state '" + lb.defaultState_ + "'");
    }
    // Runs after all states of the layer are in place, so a transition may lead to a state
    // declared after it. Destinations are searched in this layer only, so transitions cannot cross
    // layers.
    for (const TransitionBuilder& tb : lb.transitions_) {
      AnimatorStateTransition t = tb.t_;
      const std::string twhere = where + ", transition " + (tb.from_.empty() ? "Any State" : tb.from_) + " -> " +
                                 t.destinationName;
      ResolveTransition(t, layer, *c, twhere);
      if (tb.from_.empty()) {
        layer.anyStateTransitions.push_back(std::move(t));
      } else {
        int from = layer.FindState(tb.from_);
        if (from < 0) throw ArgumentException(twhere + ": unknown source state");
        // Appending keeps the declaration order, which is the order in which an animator checks a
        // state's transitions.
        layer.states[from].transitions.push_back(std::move(t));
      }
    }
    // Trees are keyed by pointer, so the entries stay valid when the layer is moved into the
    // controller on the next line.
    for (const AnimatorState& s : layer.states) CheckMotion(s.motion, *c, where + ", state '" + s.name + "'", c->treeParameters_);
    c->layers_.push_back(std::move(layer));
  }
  return c;
}

}  // namespace engine
