/*
 * Stores the curves and events of a clip and translates between channel names in text and
 * AnimatedProperty values. The setters check their input before they change anything, so a call
 * refused with an ArgumentException leaves the clip as it was. Path, property and material
 * property together identify a curve. The text form of SetCurve goes through ParseProperty, and
 * PropertyText goes the other way.
 */
#include "engine/animation/animation_clip.h"

#include <algorithm>
#include <cmath>

#include "engine/core/exception.h"

namespace engine {

float AnimationClip::length() const {
  if (length_) return *length_;
  float end = 0.0f;
  for (const CurveBinding& c : curves_) end = std::max(end, c.curve.duration());
  // Looking at the last event is enough, since AddEvent keeps the list sorted.
  if (!events_.empty()) end = std::max(end, events_.back().time);
  return end;
}

void AnimationClip::SetLength(float seconds) {
  // The negated >= also refuses NaN, for which the comparison is false.
  if (!(seconds >= 0.0f) || !std::isfinite(seconds)) {
    throw ArgumentException("animation clip '" + name_ + "': length must be a finite number of seconds >= 0");
  }
  length_ = seconds;
}

void AnimationClip::SetCurve(std::string path, AnimatedProperty property, AnimationCurve curve,
                             std::string materialProperty) {
  // Relies on the enum order: the material channels are declared last, from MaterialFloat on.
  // Another kind of channel added after them would be taken for a material one.
  const bool material = property >= AnimatedProperty::MaterialFloat;
  if (material && materialProperty.empty()) {
    throw ArgumentException("animation clip '" + name_ + "': a material channel needs a property name");
  }
  // A stray material name on a transform channel would make the match below miss and add a second
  // binding for the same channel.
  if (!material) materialProperty.clear();
  for (CurveBinding& c : curves_) {
    if (c.path == path && c.property == property && c.materialProperty == materialProperty) {
      c.curve = std::move(curve);
      return;
    }
  }
  curves_.push_back({std::move(path), property, std::move(materialProperty), std::move(curve)});
}

void AnimationClip::SetCurve(std::string path, std::string_view property, AnimationCurve curve) {
  auto parsed = ParseProperty(property);
  if (!parsed) {
    throw ArgumentException("animation clip '" + name_ + "': unknown property \"" + std::string(property) + "\"");
  }
  SetCurve(std::move(path), parsed->property, std::move(curve), std::move(parsed->materialProperty));
}

void AnimationClip::AddEvent(AnimationEvent event) {
  if (!std::isfinite(event.time) || event.time < 0.0f) {
    throw ArgumentException("animation clip '" + name_ + "': event time must be a finite number >= 0");
  }
  if (event.functionName.empty()) {
    throw ArgumentException("animation clip '" + name_ + "': an event needs a function name");
  }
  // upper_bound, unlike lower_bound, puts a new event at 1.0 behind those already at 1.0.
  auto at = std::upper_bound(events_.begin(), events_.end(), event.time,
                             [](float t, const AnimationEvent& e) { return t < e.time; });
  events_.insert(at, std::move(event));
}

namespace {
struct NamedChannel {
  std::string_view text;
  AnimatedProperty property;
};
constexpr NamedChannel kChannels[] = {
    {"localPosition.x", AnimatedProperty::PositionX},  {"localPosition.y", AnimatedProperty::PositionY},
    {"localPosition.z", AnimatedProperty::PositionZ},  {"localEulerAngles.x", AnimatedProperty::EulerX},
    {"localEulerAngles.y", AnimatedProperty::EulerY},  {"localEulerAngles.z", AnimatedProperty::EulerZ},
    {"localScale.x", AnimatedProperty::ScaleX},        {"localScale.y", AnimatedProperty::ScaleY},
    {"localScale.z", AnimatedProperty::ScaleZ},        {"active", AnimatedProperty::Active},
};
constexpr std::string_view kMaterialPrefix = "material.";
}  // namespace

std::optional<AnimationClip::ParsedProperty> AnimationClip::ParseProperty(std::string_view text) {
  for (const NamedChannel& c : kChannels) {
    if (c.text == text) return ParsedProperty{c.property, {}};
  }
  if (!text.starts_with(kMaterialPrefix)) return std::nullopt;
  std::string_view rest = text.substr(kMaterialPrefix.size());
  if (rest.empty()) return std::nullopt;
  static constexpr std::pair<std::string_view, AnimatedProperty> kComponents[] = {
      {".r", AnimatedProperty::MaterialColorR}, {".g", AnimatedProperty::MaterialColorG},
      {".b", AnimatedProperty::MaterialColorB}, {".a", AnimatedProperty::MaterialColorA}};
  for (auto [suffix, property] : kComponents) {
    // "_Color.r" gives MaterialColorR with the name "_Color". The size test stops a bare ".r" from
    // becoming a colour with an empty name; its dot gets it refused below.
    if (rest.size() > suffix.size() && rest.ends_with(suffix)) {
      return ParsedProperty{property, std::string(rest.substr(0, rest.size() - suffix.size()))};
    }
  }
  // A dot still present here means an unknown component, as in "_Color.x".
  if (rest.find('.') != std::string_view::npos) return std::nullopt;
  return ParsedProperty{AnimatedProperty::MaterialFloat, std::string(rest)};
}

std::string AnimationClip::PropertyText(AnimatedProperty property, const std::string& materialProperty) {
  for (const NamedChannel& c : kChannels) {
    if (c.property == property) return std::string(c.text);
  }
  std::string text = std::string(kMaterialPrefix) + materialProperty;
  switch (property) {
    case AnimatedProperty::MaterialColorR: return text + ".r";
    case AnimatedProperty::MaterialColorG: return text + ".g";
    case AnimatedProperty::MaterialColorB: return text + ".b";
    case AnimatedProperty::MaterialColorA: return text + ".a";
    default: return text;
  }
}

}  // namespace engine
