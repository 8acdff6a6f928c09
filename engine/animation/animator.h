#pragma once
// Animator: runs an AnimatorController on its scene object. Every enabled
// animator is evaluated once a frame, after Update and the frame tasks and
// before LateUpdate, with the scaled frame time times its speed.
//
// An evaluation, per layer: a pending Play is applied (or, on the first
// evaluation, the layer's default state is entered); the current state (and
// the state being blended in) advance; transitions are checked, any-state
// transitions first, then the current state's, in order, unless a transition
// is running; then the layers' clips are sampled and blended, written to the
// bound objects, and the key-frame events that were passed are sent.
// Triggers stay set until a transition that tests them fires.
//
// Channels that a state does not animate take the values they had when the
// animator bound its objects. Disabling the animator keeps its state.
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/animation/animated_property_target.h"
#include "engine/animation/animator_controller.h"
#include "engine/core/component.h"

namespace engine {

class Animator : public Component {
 public:
  Animator() = default;
  explicit Animator(std::shared_ptr<const AnimatorController> controller);
  Animator(const Animator& other);
  ~Animator() override;

  const std::shared_ptr<const AnimatorController>& runtimeAnimatorController() const { return controller_; }
  // Starts over with another controller (null: none): parameters at their
  // defaults, every layer entered anew on the next evaluation.
  void SetRuntimeAnimatorController(std::shared_ptr<const AnimatorController> controller);

  // Parameters. Setting or reading a parameter that does not exist, or is of
  // another kind, logs a warning and changes nothing.
  bool HasParameter(std::string_view name) const;
  bool HasParameter(std::string_view name, AnimatorControllerParameterType type) const;
  float GetFloat(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  int GetInteger(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  bool GetBool(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool IsTriggerSet(std::string_view name) const;

  int layerCount() const;
  std::string GetLayerName(int layer) const;
  int GetLayerIndex(std::string_view name) const;
  float GetLayerWeight(int layer) const;
  void SetLayerWeight(int layer, float weight);
  bool HasState(int layer, std::string_view stateName) const;

  // Goes to the state with no transition at the next evaluation, at
  // `normalizedTime` (negative infinity: from the start, or on where it is
  // when the state is already current). Layer -1: the first layer that has
  // the state. An unknown state logs a warning.
  void Play(std::string_view stateName, int layer = -1,
            float normalizedTime = -std::numeric_limits<float>::infinity());
  // Finds the animated objects again and restarts from the initial state:
  // animated values back to their bound values, parameters at their
  // defaults, every layer entered anew at the next evaluation.
  void Rebind();

  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
  bool IsInTransition(int layer) const;

  float speed() const { return speed_; }
  void SetSpeed(float speed);
  // Seconds evaluated since the controller was set or the last Rebind.
  double playbackTime() const { return playbackTime_; }
  // Steps the animator to `seconds` of playback (Rebind first when that lies
  // behind), for frame-stepped rendering.
  void SetPlaybackTime(double seconds);

  // One evaluation with `deltaTime` seconds (before the animator's speed).
  // The frame loop calls this for enabled animators; code that drives an
  // animator by hand disables it first.
  void Evaluate(float deltaTime);

  template <typename T>
  T* GetBehaviour() const {
    for (const auto& layer : behaviours_)
      for (const auto& state : layer)
        for (const auto& b : state)
          if (auto* t = dynamic_cast<T*>(b.get())) return t;
    return nullptr;
  }
  template <typename T>
  std::vector<T*> GetBehaviours() const {
    std::vector<T*> out;
    for (const auto& layer : behaviours_)
      for (const auto& state : layer)
        for (const auto& b : state)
          if (auto* t = dynamic_cast<T*>(b.get())) out.push_back(t);
    return out;
  }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct StateRun {
    int state = -1;
    double time = 0.0;      // normalised
    double previous = 0.0;  // normalised time at the last event scan
    bool fresh = true;      // events at `previous` itself still due
  };
  struct LayerRun {
    bool started = false;
    StateRun current;
    StateRun next;  // state == -1: no transition
    double transitionElapsed = 0.0;
    double transitionLength = 0.0;  // seconds
    float weight = 1.0f;
    std::optional<std::pair<int, float>> pendingPlay;
  };
  struct ParamValue {
    float f = 0.0f;
    int i = 0;
    bool b = false;
  };
  enum class GroupKind : std::uint8_t { Position, Euler, Scale, Active, Float, Color };
  struct Group {
    GroupKind kind = GroupKind::Position;
    std::string path;
    std::string property;
    int first = 0;
    Ref<SceneObject> object;
    std::shared_ptr<AnimatedPropertyTarget> material;
    Quaternion restRotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool bound = false;
  };
  struct Leaf {
    const AnimationClip* clip;
    float weight;
  };
  struct PendingEvent {
    const AnimationEvent* event;
    AnimationClipPtr clip;
  };

  void Reset();
  void Bind();
  void RestoreDefaults();
  int ParamIndex(std::string_view name, AnimatorControllerParameterType type, const char* op) const;
  void UpdateLayer(int layer, double dt);
  void EnterState(int layer, StateRun& run);
  void ExitState(int layer, const StateRun& run);
  AnimatorStateInfo Info(int layer, const StateRun& run) const;
  bool Passes(const AnimatorStateTransition& t, const StateRun& from, int layer) const;
  void StartTransition(int layer, const AnimatorStateTransition& t);
  void ApplyPlay(int layer, int state, float normalizedTime);
  double StateLength(int layer, int state) const;
  void Flatten(const Motion& m, float weight, std::vector<Leaf>& out) const;
  void ScanEvents(int layer, StateRun& run);
  void SampleLayer(int layer);
  void ApplyValues();
  void SendEvents();

  std::shared_ptr<const AnimatorController> controller_;
  float speed_ = 1.0f;
  double playbackTime_ = 0.0;
  bool needsBind_ = true;
  bool evaluating_ = false;
  bool rebindPending_ = false;
  bool registered_ = false;

  std::vector<ParamValue> params_;
  std::vector<bool> consumed_;
  std::vector<LayerRun> layers_;
  std::vector<std::vector<std::vector<std::shared_ptr<StateMachineBehaviour>>>> behaviours_;

  // Bound channels: value slots, grouped by object and property.
  std::vector<Group> groups_;
  std::vector<float> defaults_, values_, layerSum_, layerCover_;
  std::vector<char> angle_;  // slots that hold Euler angles
  std::vector<std::vector<int>> layerChannels_;
  std::unordered_map<const AnimationClip*, std::vector<int>> clipSlots_;
  std::vector<AnimationClipPtr> boundClips_;  // keeps clipSlots_ keys alive

  std::vector<Leaf> leaves_;
  std::vector<float> weights_;
  std::vector<PendingEvent> events_;
};

}  // namespace engine
