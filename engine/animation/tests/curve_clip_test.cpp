/*
 * Pins down the arithmetic of AnimationCurve and the bookkeeping of AnimationClip without an
 * engine or a scene. The curve tests cover interpolation, clamping, stepping and refused keys. The
 * clip tests cover the text form of animated properties, and how length, event order and curve
 * replacement behave as a clip is built up.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/animation/animation_clip.h"
#include "engine/core/exception.h"

namespace engine {
namespace {

TEST(AnimationCurve, HermiteSegmentsMatchTheirTangents) {
  // Linear tangents make a straight segment; flat tangents an ease in-out.
  AnimationCurve linear = AnimationCurve::FromPoints({{0, 0}, {2, 10}}, AnimationCurve::Tangents::Linear);
  EXPECT_FLOAT_EQ(linear.Evaluate(0.5f), 2.5f);
  EXPECT_FLOAT_EQ(linear.Evaluate(1.0f), 5.0f);

  // A key is written as time, value, incoming tangent, outgoing tangent.
  AnimationCurve flat({{0, 0, 0, 0}, {1, 1, 0, 0}});
  EXPECT_FLOAT_EQ(flat.Evaluate(0.5f), 0.5f);
  EXPECT_FLOAT_EQ(flat.Evaluate(0.25f), 0.15625f);  // 3s^2 - 2s^3

  // Explicit tangents: slope 4 leaving 0 overshoots a flat line early on.
  AnimationCurve steep({{0, 0, 0, 4}, {1, 0, 0, 0}});
  // With both values 0, just the outgoing tangent contributes: (s^3 - 2s^2 + s) * 4 at s = 0.25 is
  // 0.5625.
  EXPECT_GT(steep.Evaluate(0.25f), 0.0f);
  EXPECT_FLOAT_EQ(steep.Evaluate(1.0f), 0.0f);
}

TEST(AnimationCurve, SmoothPassesThroughKeysAndClampsOutside) {
  AnimationCurve c = AnimationCurve::FromPoints({{1, 5}, {0, 0}, {2, 0}});  // unsorted on purpose
  EXPECT_FLOAT_EQ(c.Evaluate(0.0f), 0.0f);
  EXPECT_FLOAT_EQ(c.Evaluate(1.0f), 5.0f);
  EXPECT_FLOAT_EQ(c.Evaluate(2.0f), 0.0f);
  EXPECT_FLOAT_EQ(c.Evaluate(-3.0f), 0.0f);
  EXPECT_FLOAT_EQ(c.Evaluate(9.0f), 0.0f);
  EXPECT_FLOAT_EQ(c.duration(), 2.0f);
  // A curve without keys is legal and evaluates to 0.
  EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(1.0f), 0.0f);
}

// Each key's value holds until the next key's time and changes exactly on it: 0.99 still reads the
// key at 0, while 1.0 already reads the key at 1. Before the first key the first value applies.
TEST(AnimationCurve, ConstantTangentsStep) {
  AnimationCurve c = AnimationCurve::FromPoints({{0, 1}, {1, 0}, {2, 1}}, AnimationCurve::Tangents::Constant);
  EXPECT_FLOAT_EQ(c.Evaluate(0.99f), 1.0f);
  EXPECT_FLOAT_EQ(c.Evaluate(1.0f), 0.0f);
  EXPECT_FLOAT_EQ(c.Evaluate(1.5f), 0.0f);
  EXPECT_FLOAT_EQ(c.EvaluateStep(1.99f), 0.0f);
  EXPECT_FLOAT_EQ(c.EvaluateStep(-1.0f), 1.0f);
}

// Two keys at one time would leave a segment of zero length to interpolate over, and a NaN time
// has no place in a sorted key list.
TEST(AnimationCurve, RefusesDuplicateTimesAndNonFiniteKeys) {
  EXPECT_THROW(AnimationCurve({{1, 0, 0, 0}, {1, 2, 0, 0}}), ArgumentException);
  EXPECT_THROW(AnimationCurve({{NAN, 0, 0, 0}}), ArgumentException);
  EXPECT_THROW(AnimationCurve({{0, INFINITY, 0, 0}}), ArgumentException);
}

TEST(AnimationClip, PropertyTextsRoundTrip) {
  struct Case {
    const char* text;
    std::optional<AnimatedProperty> property;
    const char* material;
  };
  // The refused texts fail for different reasons: "material." names no property, "q" is no colour
  // channel, and a position has no w.
  const Case cases[] = {
      {"localPosition.x", AnimatedProperty::PositionX, ""},
      {"localEulerAngles.z", AnimatedProperty::EulerZ, ""},
      {"localScale.y", AnimatedProperty::ScaleY, ""},
      {"active", AnimatedProperty::Active, ""},
      {"material._Glow", AnimatedProperty::MaterialFloat, "_Glow"},
      {"material._Color.a", AnimatedProperty::MaterialColorA, "_Color"},
      {"material.", std::nullopt, ""},
      {"material.a.q", std::nullopt, ""},
      {"material._Tint.b", AnimatedProperty::MaterialColorB, "_Tint"},
      {"localPosition.w", std::nullopt, ""},
      {"", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = AnimationClip::ParseProperty(c.text);
    // This must stop the test on a mismatch, because the lines below dereference both optionals.
    ASSERT_EQ(parsed.has_value(), c.property.has_value());
    if (!parsed) continue;
    EXPECT_EQ(parsed->property, *c.property);
    EXPECT_EQ(parsed->materialProperty, c.material);
    EXPECT_EQ(AnimationClip::PropertyText(parsed->property, parsed->materialProperty), c.text);
  }
}

TEST(AnimationClip, LengthCurvesAndEvents) {
  AnimationClip clip("c");
  EXPECT_FLOAT_EQ(clip.length(), 0.0f);
  clip.SetCurve("a", "localPosition.x", AnimationCurve::Linear(0, 0, 2, 1));
  clip.AddEvent({3.0f, "Late", ""});
  clip.AddEvent({1.0f, "Early", ""});
  clip.AddEvent({1.0f, "EarlySecond", ""});
  // Without an explicit length, the latest curve key or event decides: the event at 3 outlasts the
  // curve that ends at 2.
  EXPECT_FLOAT_EQ(clip.length(), 3.0f);
  ASSERT_EQ(clip.events().size(), 3u);
  // Events are kept in time order, and those at the same time keep the order in which they were
  // added.
  EXPECT_EQ(clip.events()[0].functionName, "Early");
  EXPECT_EQ(clip.events()[1].functionName, "EarlySecond");
  // An explicit length wins even when it is shorter than the last event.
  clip.SetLength(1.5f);
  EXPECT_FLOAT_EQ(clip.length(), 1.5f);

  // Setting a channel again replaces its curve.
  clip.SetCurve("a", "localPosition.x", AnimationCurve::Constant(7));
  ASSERT_EQ(clip.curves().size(), 1u);
  EXPECT_FLOAT_EQ(clip.curves()[0].curve.Evaluate(1.0f), 7.0f);

  EXPECT_THROW(clip.SetCurve("", "bogus", AnimationCurve()), ArgumentException);
  // The overload taking the enum has no text to read a material property name from, so a material
  // channel without one is refused.
  EXPECT_THROW(clip.SetCurve("", AnimatedProperty::MaterialFloat, AnimationCurve()), ArgumentException);
  EXPECT_THROW(clip.AddEvent({-1.0f, "X", ""}), ArgumentException);
  EXPECT_THROW(clip.AddEvent({1.0f, "", ""}), ArgumentException);
  EXPECT_THROW(clip.SetLength(-1.0f), ArgumentException);
}

}  // namespace
}  // namespace engine
