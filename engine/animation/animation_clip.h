#pragma once
// AnimationClip: curves on the local position, rotation (Euler degrees) and
// scale of objects below the animated one, on their active flag and on their
// material floats and colours; and key-frame events that call a named method
// of a component on the animated object.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animation_curve.h"

namespace engine {

enum class AnimatedProperty : std::uint8_t {
  PositionX, PositionY, PositionZ,
  EulerX, EulerY, EulerZ,
  ScaleX, ScaleY, ScaleZ,
  Active,                 // > 0.5 is active; sampled as steps
  MaterialFloat,          // a named material float
  MaterialColorR, MaterialColorG, MaterialColorB, MaterialColorA,
};

struct CurveBinding {
  std::string path;              // "" for the animated object, else "child/grandchild"
  AnimatedProperty property = AnimatedProperty::PositionX;
  std::string materialProperty;  // for the material channels
  AnimationCurve curve;
};

struct AnimationEvent {
  float time = 0.0f;
  std::string functionName;
  std::string stringParameter;
};

class AnimationClip {
 public:
  explicit AnimationClip(std::string name = {}) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // Seconds: the length set, or else the time of the last key or event.
  float length() const;
  void SetLength(float seconds);
  bool isLooping() const { return loop_; }
  void SetLooping(bool loop) { loop_ = loop; }

  // Sets (or replaces) the curve of one channel. The text form names the
  // channel as in clip files: "localPosition.x", "localEulerAngles.z",
  // "localScale.y", "active", "material._Glow" or "material._Color.r".
  void SetCurve(std::string path, AnimatedProperty property, AnimationCurve curve,
                std::string materialProperty = {});
  void SetCurve(std::string path, std::string_view property, AnimationCurve curve);
  const std::vector<CurveBinding>& curves() const { return curves_; }

  // Events stay sorted by time; events at the same time keep their order.
  void AddEvent(AnimationEvent event);
  const std::vector<AnimationEvent>& events() const { return events_; }

  struct ParsedProperty {
    AnimatedProperty property;
    std::string materialProperty;
  };
  // The channel named by a property text, or nothing when the text names none.
  static std::optional<ParsedProperty> ParseProperty(std::string_view text);
  static std::string PropertyText(AnimatedProperty property, const std::string& materialProperty);

 private:
  std::string name_;
  std::optional<float> length_;
  bool loop_ = false;
  std::vector<CurveBinding> curves_;
  std::vector<AnimationEvent> events_;
};

using AnimationClipPtr = std::shared_ptr<const AnimationClip>;

}  // namespace engine
