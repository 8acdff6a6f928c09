/*
 * Plays layered animation state machines on scene objects and writes the blended result to
 * transforms, active flags and material properties. In the Animate phase the registered animators
 * run Evaluate, which advances the layers' state machines, samples the layers in order into one
 * flat array of float slots, and then writes that array to the bound objects. Bind lays out the
 * slots from the controller's clips and records the values found on the objects as defaults, so a
 * rebind must put those defaults back first. Events met while advancing are queued and sent once
 * the pose is written. While evaluating_ is set, a controller change throws and a rebind is put
 * off to the end.
 */
#include "engine/animation/animator.h"

#include "engine/animation/animation_events.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace engine {
namespace {

// The animators of the running engine, evaluated in the Animate phase.
struct AnimationSystem {
  Engine* engine = nullptr;
  std::vector<Animator*> animators;
  // Set when a slot in animators was nulled; Run then compacts the list after its loop.
  bool holes = false;

  void Run() {
    const float dt = Time::deltaTime();
    // Walks by index and rereads the size because an evaluation can enable another animator, whose
    // push_back may reallocate the vector. An animator added that way is still reached in this
    // pass.
    for (std::size_t i = 0; i < animators.size(); ++i) {
      if (Animator* a = animators[i]) Guarded([a, dt] { a->Evaluate(dt); });
    }
    // Erasing waits until the loop is over, since removing an element earlier would shift the
    // later animators and skip one.
    if (holes) {
      std::erase(animators, nullptr);
      holes = false;
    }
  }
};

AnimationSystem* g_system = nullptr;

// Creates the registry on first use and replaces it when the current engine is not the one it was
// made for. The hooks capture nothing and go through g_system, so they tolerate a registry that is
// already gone.
AnimationSystem& System() {
  Engine& engine = Engine::Get();
  if (!g_system || g_system->engine != &engine) {
    delete g_system;
    g_system = new AnimationSystem;
    g_system->engine = &engine;
    engine.AddPhaseHook(FramePhase::Animate, [] {
      if (g_system) g_system->Run();
    });
    engine.AddShutdownHook([] {
      delete g_system;
      g_system = nullptr;
    });
  }
  return *g_system;
}

// Nulls the slot instead of erasing it, so an animator may be disabled or destroyed while Run is
// walking the list. Without a registry there is nothing to do.
void Unregister(Animator* a) {
  if (!g_system) return;
  for (Animator*& slot : g_system->animators) {
    if (slot == a) {
      slot = nullptr;
      g_system->holes = true;
    }
  }
}

using PT = AnimatorControllerParameterType;

const char* TypeName(PT t) {
  switch (t) {
    case PT::Float: return "float";
    case PT::Int: return "int";
    case PT::Bool: return "bool";
    case PT::Trigger: return "trigger";
  }
  return "?";
}

// `angle` moved by whole turns to lie nearest `reference`.
float NearestTurn(float angle, float reference) {
  // Rounds the distance to whole turns: angle 350 with reference 10 gives -340/360, rounded to -1,
  // so the result is -10. A blend between the two then covers 20 degrees and not 340.
  return angle + 360.0f * std::nearbyint((reference - angle) / 360.0f);
}

}  // namespace

Animator::Animator(std::shared_ptr<const AnimatorController> controller) {
  SetRuntimeAnimatorController(std::move(controller));
}

// A copy shares the controller and the speed but starts afresh: parameters at their defaults, no
// state entered, and its own behaviour instances.
Animator::Animator(const Animator& other) : Component(other), speed_(other.speed_) {
  SetRuntimeAnimatorController(other.controller_);
}

Animator::~Animator() {
  // Covers destruction while still enabled; otherwise the registry would keep a dangling pointer.
  if (registered_) Unregister(this);
}

void Animator::OnEnable() {
  System().animators.push_back(this);
  registered_ = true;
}

void Animator::OnDisable() {
  Unregister(this);
  registered_ = false;
}

void Animator::SetRuntimeAnimatorController(std::shared_ptr<const AnimatorController> controller) {
  // An evaluation holds references into the layers, behaviours and clips, all of which this call
  // would replace.
  if (evaluating_) throw InvalidOperationException("the animator's controller cannot change while it evaluates");
  // Setting the same controller again keeps the running state. Null is let through, so clearing
  // always resets.
  if (controller == controller_ && controller) return;
  // Must come before groups_ is cleared, because the old pose is undone through the old bindings.
  RestoreDefaults();
  groups_.clear();
  controller_ = std::move(controller);
  behaviours_.clear();
  if (controller_) {
    for (const auto& layer : controller_->layers()) {
      // behaviours_ is indexed by layer, then state, in the controller's order. An entry is added
      // even for a state without behaviours, so that the indices match. Factories that return null
      // add nothing.
      auto& perState = behaviours_.emplace_back();
      for (const auto& state : layer.states) {
        auto& list = perState.emplace_back();
        for (const auto& factory : state.behaviours) {
          if (auto b = factory()) list.push_back(std::move(b));
        }
      }
    }
  }
  Reset();
}

// Returns parameters, layer weights and playback time to the controller's defaults and asks for a
// new Bind at the next evaluation. It does not touch the scene objects or the behaviour instances.
void Animator::Reset() {
  params_.clear();
  layers_.clear();
  if (controller_) {
    for (const auto& p : controller_->parameters()) params_.push_back({p.defaultFloat, p.defaultInt, p.defaultBool});
    for (const auto& l : controller_->layers()) {
      LayerRun run;
      run.weight = l.defaultWeight;
      layers_.push_back(run);
    }
  }
  // Runs parallel to params_: one flag for each parameter.
  consumed_.assign(params_.size(), false);
  playbackTime_ = 0.0;
  needsBind_ = true;
}

void Animator::Rebind() {
  if (evaluating_) {
    // Evaluate carries out the postponed rebind after it has sent its events.
    rebindPending_ = true;
    return;
  }
  // Bind reads the defaults from the objects as they stand, so without this step the current
  // animated pose would become the new defaults.
  RestoreDefaults();
  groups_.clear();
  Reset();
}

// --- parameters ------------------------------------------------------------

int Animator::ParamIndex(std::string_view name, PT type, const char* op) const {
  // Looks a parameter up for the typed accessors. An unknown name or another type logs a warning
  // and gives -1, on which getters return zero or false and setters do nothing.
  const int i = controller_ ? controller_->FindParameter(name) : -1;
  if (i < 0) {
    Log::Warning(std::string("Animator.") + op + ": parameter '" + std::string(name) + "' does not exist");
    return -1;
  }
  if (controller_->parameters()[i].type != type) {
    Log::Warning(std::string("Animator.") + op + ": parameter '" + std::string(name) + "' is not a " + TypeName(type));
    return -1;
  }
  return i;
}

bool Animator::HasParameter(std::string_view name) const { return controller_ && controller_->FindParameter(name) >= 0; }

bool Animator::HasParameter(std::string_view name, PT type) const {
  const int i = controller_ ? controller_->FindParameter(name) : -1;
  return i >= 0 && controller_->parameters()[i].type == type;
}

float Animator::GetFloat(std::string_view name) const {
  const int i = ParamIndex(name, PT::Float, "GetFloat");
  return i < 0 ? 0.0f : params_[i].f;
}
void Animator::SetFloat(std::string_view name, float value) {
  if (int i = ParamIndex(name, PT::Float, "SetFloat"); i >= 0) params_[i].f = value;
}
int Animator::GetInteger(std::string_view name) const {
  const int i = ParamIndex(name, PT::Int, "GetInteger");
  return i < 0 ? 0 : params_[i].i;
}
void Animator::SetInteger(std::string_view name, int value) {
  if (int i = ParamIndex(name, PT::Int, "SetInteger"); i >= 0) params_[i].i = value;
}
bool Animator::GetBool(std::string_view name) const {
  const int i = ParamIndex(name, PT::Bool, "GetBool");
  return i >= 0 && params_[i].b;
}
void Animator::SetBool(std::string_view name, bool value) {
  if (int i = ParamIndex(name, PT::Bool, "SetBool"); i >= 0) params_[i].b = value;
}
void Animator::SetTrigger(std::string_view name) {
  if (int i = ParamIndex(name, PT::Trigger, "SetTrigger"); i >= 0) {
    params_[i].b = true;
    // Lets a trigger set again during an evaluation, say from a state behaviour, outlive the
    // clearing of consumed triggers at the end of that evaluation.
    consumed_[i] = false;
  }
}
void Animator::ResetTrigger(std::string_view name) {
  if (int i = ParamIndex(name, PT::Trigger, "ResetTrigger"); i >= 0) params_[i].b = false;
}
bool Animator::IsTriggerSet(std::string_view name) const {
  const int i = ParamIndex(name, PT::Trigger, "IsTriggerSet");
  return i >= 0 && params_[i].b;
}

// --- layers and states -------------------------------------------------------

int Animator::layerCount() const { return static_cast<int>(layers_.size()); }

std::string Animator::GetLayerName(int layer) const {
  // layers_ is empty without a controller, so the range check also guards the use of controller_.
  return layer >= 0 && layer < layerCount() ? controller_->layers()[layer].name : std::string();
}

int Animator::GetLayerIndex(std::string_view name) const { return controller_ ? controller_->FindLayer(name) : -1; }

float Animator::GetLayerWeight(int layer) const {
  return layer >= 0 && layer < layerCount() ? layers_[layer].weight : 0.0f;
}

void Animator::SetLayerWeight(int layer, float weight) {
  if (layer <= 0 || layer >= layerCount()) return;  // the base layer always weighs 1
  // NaN needs its own case because std::clamp would pass it through.
  layers_[layer].weight = std::isnan(weight) ? 0.0f : std::clamp(weight, 0.0f, 1.0f);
}

bool Animator::HasState(int layer, std::string_view stateName) const {
  if (!controller_) return false;
  const auto& layers = controller_->layers();
  // A negative layer means the state may be in any layer.
  if (layer < 0) {
    return std::any_of(layers.begin(), layers.end(), [&](const auto& l) { return l.FindState(stateName) >= 0; });
  }
  return layer < static_cast<int>(layers.size()) && layers[layer].FindState(stateName) >= 0;
}

// Only records the request; the next evaluation applies it. A negative layer takes the first layer
// that has the state, and a second call for the same layer before that evaluation replaces the
// first.
void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
  int found = -1, state = -1;
  if (controller_) {
    const auto& layers = controller_->layers();
    for (int l = 0; l < static_cast<int>(layers.size()); ++l) {
      if (layer >= 0 && l != layer) continue;
      if (int s = layers[l].FindState(stateName); s >= 0) {
        found = l;
        state = s;
        break;
      }
    }
  }
  if (found < 0) {
    Log::Warning("Animator.Play: state '" + std::string(stateName) + "' could not be found in layer " +
                 std::to_string(layer));
    return;
  }
  // NaN starts at 0. Infinities are kept, because ApplyPlay gives negative infinity a meaning.
  if (std::isnan(normalizedTime)) normalizedTime = 0.0f;
  layers_[found].pendingPlay = std::pair{state, normalizedTime};
}

AnimatorStateInfo Animator::Info(int layer, const StateRun& run) const {
  AnimatorStateInfo info;
  // No state, such as the next state outside a transition, yields the default info without the
  // valid flag being set.
  if (run.state < 0) return info;
  const auto& l = controller_->layers()[layer];
  const AnimatorState& s = l.states[run.state];
  info.name = s.name;
  info.fullPath = l.name + "." + s.name;
  info.tag = s.tag;
  info.normalizedTime = static_cast<float>(run.time);
  info.length = static_cast<float>(StateLength(layer, run.state));
  info.speed = s.speed;
  info.loop = s.motion.clip ? s.motion.clip->isLooping() : false;
  if (s.motion.tree) {
    std::vector<Leaf> leaves;
    Flatten(s.motion, 1.0f, leaves);
    // A blend tree reports the looping of its first leaf with weight under the current parameters,
    // so the answer can change with them.
    info.loop = !leaves.empty() && leaves.front().clip->isLooping();
  }
  info.valid = true;
  return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  if (layer < 0 || layer >= layerCount() || !layers_[layer].started) return {};
  return Info(layer, layers_[layer].current);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
  if (layer < 0 || layer >= layerCount()) return {};
  // Outside a transition next.state is negative, and Info then returns the default info.
  return Info(layer, layers_[layer].next);
}

bool Animator::IsInTransition(int layer) const {
  return layer >= 0 && layer < layerCount() && layers_[layer].next.state >= 0;
}

void Animator::SetSpeed(float speed) { speed_ = std::isfinite(speed) ? speed : 0.0f; }

// Moves the animation to an absolute time by evaluating the difference. Time cannot be run
// backwards through the state machine, so going from 2.0 to 0.5 rebinds, which resets the time to
// 0, and plays 0.5 seconds from the start.
void Animator::SetPlaybackTime(double seconds) {
  if (!controller_ || !std::isfinite(seconds)) return;
  if (seconds < playbackTime_) Rebind();
  const bool entered = std::all_of(layers_.begin(), layers_.end(), [](const LayerRun& l) { return l.started; });
  // The first evaluation of a layer only enters its default state and does not advance it. Without
  // this zero step the real step would be lost on entering.
  if (!entered) Evaluate(0.0f);
  const double step = seconds - playbackTime_;
  if (step > 0.0) Evaluate(static_cast<float>(step));
  // Evaluate has already added the step as a float; storing the exact value keeps rounding errors
  // from adding up over many calls.
  playbackTime_ = seconds;
}

// --- motions -----------------------------------------------------------------

void Animator::Flatten(const Motion& m, float weight, std::vector<Leaf>& out) const {
  // Reduces a motion to the clips that play and their weights, multiplying down nested trees: a
  // child at 0.5 inside a child at 0.5 contributes 0.25. The leaves hold raw pointers, valid as
  // long as the controller's clips are.
  if (m.clip) {
    out.push_back({m.clip.get(), weight});
    return;
  }
  if (!m.tree) return;
  const BlendTree& tree = *m.tree;
  auto [px, py] = controller_->TreeParameters(&tree);
  auto number = [&](int i) {
    // A tree axis without a parameter counts as 0.
    if (i < 0) return 0.0f;
    return controller_->parameters()[i].type == PT::Int ? static_cast<float>(params_[i].i) : params_[i].f;
  };
  std::vector<float> weights;
  tree.ComputeWeights(number(px), number(py), weights);
  for (std::size_t i = 0; i < weights.size(); ++i) {
    // Children without weight are dropped here, so leaves need no clip work when they contribute
    // nothing.
    if (weights[i] > 0.0f) Flatten(tree.children()[i].motion, weight * weights[i], out);
  }
}

// Gives the state's length in seconds; for a tree it is the weighted mean of the playing clips, so
// 1 s at 0.25 and 2 s at 0.75 give 1.75 s. It is never zero or negative, since UpdateLayer divides
// by it: an empty or zero-length motion counts as 1 second.
double Animator::StateLength(int layer, int state) const {
  const Motion& m = controller_->layers()[layer].states[state].motion;
  if (m.clip) {
    const float len = m.clip->length();
    return len > 0.0f ? len : 1.0;
  }
  if (!m.tree) return 1.0;
  std::vector<Leaf> leaves;
  Flatten(m, 1.0f, leaves);
  double sum = 0.0, weight = 0.0;
  for (const Leaf& leaf : leaves) {
    sum += static_cast<double>(leaf.weight) * leaf.clip->length();
    weight += leaf.weight;
  }
  const double len = weight > 0.0 ? sum / weight : 0.0;
  return len > 0.0 ? len : 1.0;
}

// --- state machine -----------------------------------------------------------

void Animator::EnterState(int layer, StateRun& run) {
  const AnimatorStateInfo info = Info(layer, run);
  // Callbacks run inside Evaluate, where a controller change throws and Rebind is postponed, so
  // this list stays intact while it is walked.
  for (const auto& b : behaviours_[layer][run.state]) {
    Guarded([&] { b->OnStateEnter(*this, info, layer); });
  }
}

void Animator::ExitState(int layer, const StateRun& run) {
  const AnimatorStateInfo info = Info(layer, run);
  for (const auto& b : behaviours_[layer][run.state]) {
    Guarded([&] { b->OnStateExit(*this, info, layer); });
  }
}

// Tells whether a transition may start now: the exit time, if there is one, must be reached and
// all conditions must hold. With neither, it passes at once.
bool Animator::Passes(const AnimatorStateTransition& t, const StateRun& from, int layer) const {
  if (t.hasExitTime) {
    const double e = t.exitTime;
    // Times are counted in loops. From 1.0 up, the exit time is a single point that stays reached.
    // Below 1.0 it comes round in each loop and passes only when crossed since the last scan: with
    // 0.9, going from 1.8 to 1.95 gives floor(1.05) = 1 against floor(0.9) = 0. ScanEvents
    // overwrites previous, so it must run after this test.
    const bool reached = e >= 1.0 ? from.time >= e : std::floor(from.time - e) > std::floor(from.previous - e);
    if (!reached) return false;
  }
  for (const AnimatorCondition& c : t.conditions) {
    const ParamValue& v = params_[c.parameterIndex];
    const PT type = controller_->parameters()[c.parameterIndex].type;
    const float number = type == PT::Int ? static_cast<float>(v.i) : v.f;
    bool ok = false;
    switch (c.mode) {
      case AnimatorConditionMode::If: ok = v.b; break;
      case AnimatorConditionMode::IfNot: ok = !v.b; break;
      case AnimatorConditionMode::Greater: ok = number > c.threshold; break;
      case AnimatorConditionMode::Less: ok = number < c.threshold; break;
      // Equality compares the integer value with the rounded threshold; the float copy in number
      // serves only Greater and Less.
      case AnimatorConditionMode::Equals: ok = v.i == static_cast<int>(std::nearbyint(c.threshold)); break;
      case AnimatorConditionMode::NotEqual: ok = v.i != static_cast<int>(std::nearbyint(c.threshold)); break;
    }
    if (!ok) return false;
  }
  return true;
}

void Animator::StartTransition(int layer, const AnimatorStateTransition& t) {
  for (const AnimatorCondition& c : t.conditions) {
    // Only marked here. Evaluate clears the trigger after all layers are updated, so one trigger
    // can start transitions in several layers in the same frame.
    if (controller_->parameters()[c.parameterIndex].type == PT::Trigger) consumed_[c.parameterIndex] = true;
  }
  LayerRun& r = layers_[layer];
  // A duration that is not fixed is a fraction of the current state's length: 0.25 of a 2 s state
  // is 0.5 s.
  const double seconds = t.hasFixedDuration ? t.duration : t.duration * StateLength(layer, r.current.state);
  // Both times start at the offset and the run is marked fresh, so the scan below also catches
  // events lying exactly on the offset.
  r.next = StateRun{t.destination, t.offset, t.offset, true};
  r.transitionElapsed = 0.0;
  r.transitionLength = seconds;
  EnterState(layer, r.next);
  ScanEvents(layer, r.next);
  // A transition without length ends at once. current is replaced before ExitState, so a behaviour
  // that asks for the current state gets the new one.
  if (seconds <= 0.0) {
    const StateRun old = r.current;
    r.current = r.next;
    r.next = StateRun{};
    ExitState(layer, old);
  }
}

void Animator::ApplyPlay(int layer, int state, float normalizedTime) {
  LayerRun& r = layers_[layer];
  // Negative infinity means "keep the time if this state is already playing"; other non-finite
  // values start at 0, as does negative infinity when the state is a different one.
  const bool keepTime = std::isinf(normalizedTime) && normalizedTime < 0.0f;
  const double start = std::isfinite(normalizedTime) ? normalizedTime : 0.0;
  if (!r.started) {
    r.started = true;
    r.current = StateRun{state, start, start, true};
    EnterState(layer, r.current);
    return;
  }
  const StateRun oldCurrent = r.current, oldNext = r.next;
  r.next = StateRun{};
  // The state goes on without an exit or enter call; only a transition away from it is cancelled,
  // and its target gets its exit call.
  if (keepTime && oldCurrent.state == state) {
    if (oldNext.state >= 0) ExitState(layer, oldNext);
    return;
  }
  r.current = StateRun{state, start, start, true};
  // Both runs are already replaced when the callbacks come. Playing the state that is current,
  // with a finite time, exits it and enters it again.
  ExitState(layer, oldCurrent);
  if (oldNext.state >= 0) ExitState(layer, oldNext);
  EnterState(layer, r.current);
}

// Moves one layer on by dt seconds, already scaled by the animator's speed. In one call the layer
// either applies a Play request, enters its default state, continues a transition, or looks for a
// new one. The first two do not advance time.
void Animator::UpdateLayer(int layer, double dt) {
  const AnimatorControllerLayer& def = controller_->layers()[layer];
  LayerRun& r = layers_[layer];
  if (def.states.empty()) return;
  if (r.pendingPlay) {
    auto [state, time] = *r.pendingPlay;
    r.pendingPlay.reset();
    ApplyPlay(layer, state, time);
    ScanEvents(layer, r.current);
    return;
  }
  if (!r.started) {
    r.started = true;
    r.current = StateRun{def.defaultState, 0.0, 0.0, true};
    EnterState(layer, r.current);
    ScanEvents(layer, r.current);
    return;
  }
  auto advance = [&](StateRun& run) {
    // Turns seconds into loops: a dt of 0.1 at state speed 2 in a 4 s state adds 0.05. The length
    // is taken anew each time, as a blend tree's length follows its parameters.
    run.time += dt * def.states[run.state].speed / StateLength(layer, run.state);
  };
  advance(r.current);
  if (r.next.state >= 0) advance(r.next);
  // A running transition is not interrupted: no other transition is tested until it ends. Only
  // Play cuts it short.
  if (r.next.state >= 0) {
    ScanEvents(layer, r.next);
    // The absolute value lets a transition also finish when the speed is negative.
    r.transitionElapsed += std::abs(dt);
    if (r.transitionElapsed >= r.transitionLength) {
      // The outgoing state is scanned up to this point before it is replaced, or its last events
      // would be lost.
      ScanEvents(layer, r.current);
      const StateRun old = r.current;
      r.current = r.next;
      r.next = StateRun{};
      ExitState(layer, old);
    } else {
      ScanEvents(layer, r.current);
    }
    return;
  }
  // Exit times look at the time before this advance; events are scanned
  // after the transitions so that the scan window is the same.
  for (const AnimatorStateTransition& t : def.anyStateTransitions) {
    // Transitions from any state come before the state's own, and within each list the first that
    // passes wins.
    if (t.destination == r.current.state && !t.canTransitionToSelf) continue;
    if (Passes(t, r.current, layer)) {
      // Must precede StartTransition, which may replace r.current straight away when the duration
      // is zero.
      ScanEvents(layer, r.current);
      StartTransition(layer, t);
      return;
    }
  }
  for (const AnimatorStateTransition& t : def.states[r.current.state].transitions) {
    if (Passes(t, r.current, layer)) {
      ScanEvents(layer, r.current);
      StartTransition(layer, t);
      return;
    }
  }
  ScanEvents(layer, r.current);
}

// --- events ------------------------------------------------------------------

void Animator::ScanEvents(int layer, StateRun& run) {
  const double from = run.previous, to = run.time;
  const bool inclusive = run.fresh;
  // The window is closed even when the layer has no weight, so events passed meanwhile are dropped
  // and do not arrive in a burst once the weight rises.
  run.previous = run.time;
  run.fresh = false;
  if (run.state < 0 || (layer > 0 && layers_[layer].weight <= 0.0f)) return;
  std::vector<Leaf> leaves;
  Flatten(controller_->layers()[layer].states[run.state].motion, 1.0f, leaves);
  for (const Leaf& leaf : leaves) {
    const AnimationClip& clip = *leaf.clip;
    if (clip.events().empty() || leaf.weight <= 0.0f) continue;
    const double len = clip.length();
    auto fire = [&](const AnimationEvent& e) { events_.push_back({&e, nullptr}); };
    double a = from * len, b = to * len;
    // A negative speed moves time backwards, but the tests below need an ordered window.
    if (b < a) std::swap(a, b);
    auto inside = [&](double t) { return (inclusive ? t >= a : t > a) && t <= b; };
    // A clip without length has no window to pass through, so its events fire once, on entering.
    if (len <= 0.0) {
      if (inclusive) {
        for (const auto& e : clip.events()) fire(e);
      }
      continue;
    }
    if (!clip.isLooping()) {
      // Past its end a clip that does not loop has an empty window, so an event at the very end
      // does not repeat.
      a = std::clamp(a, 0.0, len);
      b = std::clamp(b, 0.0, len);
      if (a == b && !inclusive) continue;
      for (const auto& e : clip.events()) {
        if (inside(e.time)) fire(e);
      }
      continue;
    }
    // One pass of the events for every loop the window touches (at most 64
    // passes in one evaluation).
    double k0 = std::floor(a / len);
    const double k1 = std::floor(b / len);
    // Keeps the latest loops: with k1 at 99 the passes run from 36 to 99. Otherwise a huge step
    // over a very short clip could queue events without bound. In the normal case, for length 2
    // and a window from 1.8 to 2.2, k runs over 0 and 1, and an event at 0.1 fires as 2.1 in the
    // second pass.
    k0 = std::max(k0, k1 - 63.0);
    for (double k = k0; k <= k1; k += 1.0) {
      for (const auto& e : clip.events()) {
        if (inside(k * len + e.time)) fire(e);
      }
    }
  }
}

void Animator::SendEvents() {
  if (events_.empty()) return;
  // Copies of the events: a receiver may change the controller.
  struct Call {
    std::string function, argument;
  };
  std::vector<Call> calls;
  calls.reserve(events_.size());
  for (const PendingEvent& p : events_) calls.push_back({p.event->functionName, p.event->stringParameter});
  // Emptied before sending, since a receiver may evaluate this animator again and queue new
  // events.
  events_.clear();
  for (const Call& call : calls) {
    SceneObject* object = sceneObject();
    // Checked before each call because the receiver before it may have destroyed the object or
    // this component; the remaining events are then dropped.
    if (IsDestroyed() || !object || object->IsDestroyed()) return;
    if (AnimationEvents::Send(*object, call.function, call.argument) == 0) {
      Log::Error("AnimationEvent '" + call.function + "' on object '" + object->name() + "' has no receiver");
    }
  }
}

// --- binding and sampling ----------------------------------------------------

namespace {
// Places a property in a group of slots: the kind of group, the component within it and the number
// of slots. Vectors and colors take all their slots even when one component is animated, because
// ApplyValues writes them whole and the others keep their defaults.
struct ChannelOf {
  int kind;  // Animator::GroupKind as int
  int component;
  int count;
};
ChannelOf Channel(AnimatedProperty p) {
  using P = AnimatedProperty;
  switch (p) {
    case P::PositionX: return {0, 0, 3};
    case P::PositionY: return {0, 1, 3};
    case P::PositionZ: return {0, 2, 3};
    case P::EulerX: return {1, 0, 3};
    case P::EulerY: return {1, 1, 3};
    case P::EulerZ: return {1, 2, 3};
    case P::ScaleX: return {2, 0, 3};
    case P::ScaleY: return {2, 1, 3};
    case P::ScaleZ: return {2, 2, 3};
    case P::Active: return {3, 0, 1};
    case P::MaterialFloat: return {4, 0, 1};
    case P::MaterialColorR: return {5, 0, 4};
    case P::MaterialColorG: return {5, 1, 4};
    case P::MaterialColorB: return {5, 2, 4};
    case P::MaterialColorA: return {5, 3, 4};
  }
  return {0, 0, 3};
}

void VisitClips(const Motion& m, const std::function<void(const AnimationClipPtr&)>& f) {
  if (m.clip) f(m.clip);
  if (m.tree) {
    for (const auto& child : m.tree->children()) VisitClips(child.motion, f);
  }
}
}  // namespace

// Gives each animated channel a slot and finds the objects to write to. Needs a controller and a
// scene object, and objects at rest, because their present values become the defaults.
void Animator::Bind() {
  needsBind_ = false;
  groups_.clear();
  clipSlots_.clear();
  boundClips_.clear();
  layerChannels_.assign(layers_.size(), {});
  std::unordered_map<std::string, int> groupIndex;
  int slots = 0;
  std::vector<std::vector<char>> used(layers_.size());
  const auto& layers = controller_->layers();
  for (std::size_t l = 0; l < layers.size(); ++l) {
    for (const AnimatorState& state : layers[l].states) {
      VisitClips(state.motion, [&](const AnimationClipPtr& clip) {
        // A clip used by several states or layers is laid out once; its slot list follows the
        // order of clip->curves(), on which SampleLayer relies.
        auto [it, isNew] = clipSlots_.try_emplace(clip.get());
        if (isNew) {
          boundClips_.push_back(clip);
          for (const CurveBinding& c : clip->curves()) {
            const ChannelOf ch = Channel(c.property);
            // Curves with the same path, kind and material property share a group. Position x and
            // z of one object thus use slots 0 and 2 of the same three, and the next group starts
            // at 3. The separator keeps neighbouring parts of the key from running together.
            std::string key = c.path + '\x1f' + std::to_string(ch.kind) + '\x1f' + c.materialProperty;
            auto [g, added] = groupIndex.try_emplace(std::move(key), static_cast<int>(groups_.size()));
            if (added) {
              Group group;
              group.kind = static_cast<GroupKind>(ch.kind);
              group.path = c.path;
              group.property = c.materialProperty;
              group.first = slots;
              groups_.push_back(std::move(group));
              slots += ch.count;
            }
            it->second.push_back(groups_[g->second].first + ch.component);
          }
        }
        auto& mark = used[l];
        // slots only grows, so this never drops marks already made for the layer.
        mark.resize(slots, 0);
        for (int slot : it->second) mark[slot] = 1;
      });
    }
  }
  defaults_.assign(slots, 0.0f);
  values_.assign(slots, 0.0f);
  layerSum_.assign(slots, 0.0f);
  layerCover_.assign(slots, 0.0f);
  angle_.assign(slots, 0);
  // Turns the marks into an ascending list without duplicates, so a layer touches only the
  // channels that its own clips animate.
  for (std::size_t l = 0; l < layers.size(); ++l) {
    for (int s = 0; s < static_cast<int>(used[l].size()); ++s) {
      if (used[l][s]) layerChannels_[l].push_back(s);
    }
  }

  SceneObject* self = sceneObject();
  std::unordered_map<SceneObject*, std::shared_ptr<AnimatedPropertyTarget>> materials;
  auto materialOf = [&](SceneObject& o) {
    // Resolved once per object, null results included, so groups on one object share one target.
    auto [it, added] = materials.try_emplace(&o);
    if (added) it->second = AnimationBindings::ResolveMaterial(o);
    return it->second;
  };
  for (Group& g : groups_) {
    Transform* t = g.path.empty() ? self->transform() : self->transform()->Find(g.path);
    // A path that finds nothing leaves the group unbound: it keeps its slots, but ApplyValues
    // passes over it.
    if (!t) continue;
    SceneObject* o = t->sceneObject();
    g.object = o;
    float* d = &defaults_[g.first];
    switch (g.kind) {
      case GroupKind::Position: {
        const Vector3 p = t->localPosition();
        d[0] = p.x, d[1] = p.y, d[2] = p.z;
        g.bound = true;
        break;
      }
      case GroupKind::Euler: {
        const Vector3 e = t->localEulerAngles();
        d[0] = e.x, d[1] = e.y, d[2] = e.z;
        // Kept next to the angles because converting to Euler angles and back need not give
        // exactly the same quaternion.
        g.restRotation = t->localRotation();
        for (int i = 0; i < 3; ++i) angle_[g.first + i] = 1;
        g.bound = true;
        break;
      }
      case GroupKind::Scale: {
        const Vector3 s = t->localScale();
        d[0] = s.x, d[1] = s.y, d[2] = s.z;
        g.bound = true;
        break;
      }
      case GroupKind::Active:
        d[0] = o->activeSelf() ? 1.0f : 0.0f;
        g.bound = true;
        break;
      case GroupKind::Float:
        g.material = materialOf(*o);
        if (g.material && g.material->HasFloat(g.property)) {
          d[0] = g.material->GetFloat(g.property);
          g.bound = true;
        }
        break;
      case GroupKind::Color:
        g.material = materialOf(*o);
        if (g.material && g.material->HasColor(g.property)) {
          const Color c = g.material->GetColor(g.property);
          d[0] = c.r, d[1] = c.g, d[2] = c.b, d[3] = c.a;
          g.bound = true;
        }
        break;
    }
  }
  values_ = defaults_;
}

void Animator::RestoreDefaults() {
  // Nothing has been bound yet, or the bindings were already dropped, so there is no pose to undo.
  if (groups_.empty()) return;
  values_ = defaults_;
  ApplyValues();
}

// Blends one layer's playing states into values_. Layers must come in ascending order after
// values_ was set to the defaults, because an upper layer blends over what the lower ones left
// there.
void Animator::SampleLayer(int layer) {
  LayerRun& r = layers_[layer];
  const auto& channels = layerChannels_[layer];
  if (channels.empty() || !r.started || r.current.state < 0) return;
  if (layer > 0 && r.weight <= 0.0f) return;
  for (int s : channels) layerSum_[s] = layerCover_[s] = 0.0f;
  const auto& states = controller_->layers()[layer].states;
  auto add = [&](const StateRun& run, float stateWeight) {
    if (stateWeight <= 0.0f) return;
    // Shared scratch buffer, reused to avoid an allocation for each run sampled.
    leaves_.clear();
    Flatten(states[run.state].motion, stateWeight, leaves_);
    for (const Leaf& leaf : leaves_) {
      const AnimationClip& clip = *leaf.clip;
      auto found = clipSlots_.find(&clip);
      if (found == clipSlots_.end()) continue;
      const double len = clip.length();
      double t = 0.0;
      if (len > 0.0) {
        t = run.time * len;
        if (clip.isLooping()) {
          t = std::fmod(t, len);
          // std::fmod keeps the sign, so a time of -0.25 in a 1 s clip becomes 0.75.
          if (t < 0.0) t += len;
        } else {
          t = std::clamp(t, 0.0, len);
        }
      }
      const float local = static_cast<float>(t);
      const auto& curves = clip.curves();
      const auto& slots = found->second;
      for (std::size_t c = 0; c < curves.size(); ++c) {
        const int slot = slots[c];
        // On/off curves are read in steps, so no half-on value arises between two keys.
        const float v = curves[c].property == AnimatedProperty::Active ? curves[c].curve.EvaluateStep(local)
                                                                         : curves[c].curve.Evaluate(local);
        layerSum_[slot] += v * leaf.weight;
        layerCover_[slot] += leaf.weight;
      }
    }
  };
  float blend = 0.0f;
  if (r.next.state >= 0) {
    blend = r.transitionLength > 0.0 ? static_cast<float>(std::clamp(r.transitionElapsed / r.transitionLength, 0.0, 1.0))
                                     : 1.0f;
  }
  add(r.current, 1.0f - blend);
  if (r.next.state >= 0) add(r.next, blend);
  const float layerWeight = layer == 0 ? 1.0f : r.weight;
  // The part of a channel that no playing clip covers is filled from its default: a leaf of weight
  // 0.25 with value 8 over a default of 4 gives 2 + 0.75 * 4 = 5. A channel animated only by other
  // states of this layer has no cover and takes its default whole.
  for (int s : channels) {
    const float cover = std::min(layerCover_[s], 1.0f);
    float rest = defaults_[s];
    // The default is brought to the turn of the animated mean. With a default of 350 and a value
    // of 10 at half cover, 5 + 0.5 * -10 gives 0; the plain 350 would give 180.
    if (angle_[s] && cover > 0.0f) rest = NearestTurn(rest, layerSum_[s] / layerCover_[s]);
    float v = layerSum_[s] + (1.0f - cover) * rest;
    if (layerWeight >= 1.0f) {
      values_[s] = v;
    } else {
      // The same care for angles between layers: the layer's value turns the short way from the
      // one below.
      if (angle_[s]) v = NearestTurn(v, values_[s]);
      values_[s] += (v - values_[s]) * layerWeight;
    }
  }
}

// Writes values_ to the bound objects. Each target is compared first and set only when it differs,
// and objects or materials that are gone are passed over.
void Animator::ApplyValues() {
  for (Group& g : groups_) {
    if (!g.bound) continue;
    SceneObject* o = g.object.Get();
    if (!o) continue;
    const float* v = &values_[g.first];
    const float* d = &defaults_[g.first];
    Transform* t = o->transform();
    switch (g.kind) {
      case GroupKind::Position: {
        const Vector3 p(v[0], v[1], v[2]);
        if (t->localPosition() != p) t->SetLocalPosition(p);
        break;
      }
      case GroupKind::Euler: {
        // When all three angles are at their defaults the recorded rotation is written, so an
        // object at rest returns to exactly where it was.
        const bool rest = v[0] == d[0] && v[1] == d[1] && v[2] == d[2];
        const Quaternion q = rest ? g.restRotation : quat::Euler(Vector3(v[0], v[1], v[2]));
        if (t->localRotation() != q) t->SetLocalRotation(q);
        break;
      }
      case GroupKind::Scale: {
        const Vector3 s(v[0], v[1], v[2]);
        if (t->localScale() != s) t->SetLocalScale(s);
        break;
      }
      case GroupKind::Active: {
        // Blending can leave values between 0 and 1; above one half counts as active, so exactly
        // 0.5 is inactive.
        const bool active = v[0] > 0.5f;
        if (o->activeSelf() != active) o->SetActive(active);
        break;
      }
      case GroupKind::Float:
        if (g.material && g.material->IsAlive() && g.material->GetFloat(g.property) != v[0]) {
          g.material->SetFloat(g.property, v[0]);
        }
        break;
      case GroupKind::Color:
        if (g.material && g.material->IsAlive()) {
          const Color c(v[0], v[1], v[2], v[3]);
          if (!(g.material->GetColor(g.property) == c)) g.material->SetColor(g.property, c);
        }
        break;
    }
  }
}

// --- evaluation ----------------------------------------------------------------

void Animator::Evaluate(float deltaTime) {
  // Reached when a callback in the state machine evaluates the same animator; going on would
  // change the runs being walked.
  if (evaluating_) {
    Log::Warning("Animator.Evaluate: called again while the animator evaluates; ignored");
    return;
  }
  if (!controller_ || !sceneObject() || IsDestroyed()) return;
  // Callbacks and event receivers may drop the last other reference; this one keeps the animator
  // alive until the function returns.
  auto keep = shared_from_this();
  if (needsBind_) Bind();
  evaluating_ = true;
  // Clears the flag if something below throws; otherwise the animator would ignore all later
  // evaluations.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{evaluating_};

  // playbackTime_ counts unscaled time; speed_ affects only the step passed to the layers. A delta
  // that is not finite counts as a zero step, but the pose is still evaluated.
  if (std::isfinite(deltaTime)) playbackTime_ += deltaTime;
  const double step = std::isfinite(deltaTime) ? static_cast<double>(deltaTime) * speed_ : 0.0;
  std::fill(consumed_.begin(), consumed_.end(), false);
  for (int l = 0; l < layerCount(); ++l) UpdateLayer(l, step);
  // Done after the last layer so that the layers all saw the same triggers. A trigger that no
  // transition used stays set for later evaluations.
  for (std::size_t i = 0; i < params_.size(); ++i) {
    if (consumed_[i]) params_[i].b = false;
  }
  // Each frame is built up from the defaults, not from the last pose, so nothing accumulates and
  // channels that no layer samples return to rest.
  values_ = defaults_;
  for (int l = 0; l < layerCount(); ++l) SampleLayer(l);
  ApplyValues();
  // Cleared before the events go out, so that receivers may evaluate, rebind or change the
  // controller.
  evaluating_ = false;

  SendEvents();
  if (rebindPending_) {
    rebindPending_ = false;
    Rebind();
  }
}

}  // namespace engine
