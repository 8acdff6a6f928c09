/*
 * Checks the YAML loader for controllers and clips from both ends. One sample document is loaded,
 * inspected and then played, which shows that its parameters, clips, blend tree, behaviours and
 * transitions are wired together. A table of damaged documents then checks that each fault raises
 * AnimationFormatException with a telling message. The fixture registers the Tagged behaviour type
 * and offers a clip from outside the document.
 */
#include <gtest/gtest.h>

#include "engine/animation/animation_yaml.h"
#include "engine/animation/tests/animation_test_util.h"
#include "engine/testing/engine_fixture.h"

namespace engine {
namespace {

using animtest::ManualAnimator;
using animtest::X;

// Holds a label so that a test can see whether the fields of a behaviour entry reached its
// factory.
class Tagged : public StateMachineBehaviour {
 public:
  explicit Tagged(std::string label) : label(std::move(label)) {}
  std::string label;
};

// Motions are found by name. Idle and Walk are defined inline, while External is absent from the
// clips list and has to come from the resolver passed to LoadController. Layers, states and
// transitions refer to each other by name too, so renaming a state means changing each "to" that
// points at it.
constexpr const char* kCharacter = R"(
name: Character
parameters:
  - {name: Action, type: int}
  - {name: IsTalking, type: bool}
  - {name: Speed, type: float, default: 0.5}
  - {name: Direction, type: int}
  - {name: CharacterAction, type: trigger}
  - {name: EyeBlink, type: trigger}
clips:
  - name: Idle
    loop: true
    curves:
      - {property: localPosition.x, tangents: linear, keys: [[0, 0], [1, 0]]}
  - name: Walk
    loop: true
    curves:
      - {property: localPosition.x, tangents: linear, keys: [[0, 10], [1, 10]]}
      - {path: Eyes, property: material._Color.a, keys: [[0, 1, 0, 0], [1, 1, 0, 0]]}
    events:
      - {time: 0.5, function: Step, string: left}
layers:
  - name: Base Layer
    states:
      - name: Blend Tree
        tag: idle
        blendTree:
          type: 1D
          parameter: Speed
          children:
            - {motion: Idle, threshold: 0}
            - {motion: Walk, threshold: 1}
        behaviours:
          - {type: Tagged, fields: {label: base}}
        transitions:
          - to: Wave
            conditions: [{parameter: CharacterAction}]
            duration: 0.25
      - name: Wave
        motion: External
        speed: 2
        transitions:
          - {to: Blend Tree, exitTime: 1, duration: 0.5, fixedDuration: false}
      - name: Explode
    anyState:
      - to: Explode
        conditions: [{parameter: Action, mode: equals, threshold: 4}]
  - name: Explode layer
    weight: 0.5
    states:
      - name: Quiet
)";

class AnimationYamlTest : public testing::EngineTest {
 protected:
  AnimationYamlTest() {
    StateMachineBehaviourRegistry::Register("Tagged", [](const BehaviourFields& f) {
      // A missing label is accepted and gives an empty one; the factory itself does not fail.
      auto it = f.find("label");
      return std::make_shared<Tagged>(it == f.end() ? std::string() : it->second);
    });
  }
  static AnimationClipPtr External(std::string_view name) {
    // Null is how the resolver says it does not know a name.
    if (name != "External") return nullptr;
    auto clip = std::make_shared<AnimationClip>("External");
    clip->SetCurve("", "localPosition.x", AnimationCurve::Constant(30));
    clip->SetLength(2.0f);
    return clip;
  }
};

TEST_F(AnimationYamlTest, LoadsAControllerThatRuns) {
  auto controller = AnimationYaml::LoadController(kCharacter, &AnimationYamlTest::External);
  ASSERT_EQ(controller->layers().size(), 2u);
  EXPECT_FLOAT_EQ(controller->layers()[1].defaultWeight, 0.5f);
  // States are reached by index here; FindState turns the name into one.
  const auto& wave = controller->layers()[0].states[controller->layers()[0].FindState("Wave")];
  EXPECT_FLOAT_EQ(wave.speed, 2.0f);
  ASSERT_EQ(wave.transitions.size(), 1u);
  // The document has no key for this flag: giving an exitTime is what sets it.
  EXPECT_TRUE(wave.transitions[0].hasExitTime);
  EXPECT_FALSE(wave.transitions[0].hasFixedDuration);

  Animator* a = ManualAnimator(controller);
  // IsTalking and EyeBlink are used by no transition or tree, yet must exist so that callers can
  // set them.
  for (const char* p : {"Action", "IsTalking", "Speed", "Direction", "CharacterAction", "EyeBlink"}) {
    EXPECT_TRUE(a->HasParameter(p)) << p;
  }
  ASSERT_NE(a->GetBehaviour<Tagged>(), nullptr);
  EXPECT_EQ(a->GetBehaviour<Tagged>()->label, "base");
  a->Evaluate(0.0f);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsTag("idle"));
  // Speed starts at its default of 0.5, so Idle at 0 and Walk at 10 mix equally to 5. This also
  // shows that the default was read.
  EXPECT_NEAR(X(a), 5.0f, 1e-5f);
  a->SetTrigger("CharacterAction");
  a->Evaluate(0.0f);
  // Exactly the 0.25 s duration of the transition, after which the tree contributes nothing and x
  // is the constant 30 of External.
  a->Evaluate(0.25f);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Wave"));
  EXPECT_FLOAT_EQ(X(a), 30.0f);
  a->SetInteger("Action", 4);
  // The any-state transition has no duration, so a zero step is enough to make Explode the current
  // state. It starts from Wave, which lists no transition to Explode of its own.
  a->Evaluate(0.0f);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Explode"));
}

TEST_F(AnimationYamlTest, LoadsAClip) {
  auto clip = AnimationYaml::LoadClip(R"(
name: Countdown
length: 4
events:
  - {time: 4, function: OnCountdownFinish}
  - {time: 1, function: PlayBeep}
curves:
  - {path: Digits/Three, property: active, keys: [[0, 1], [1, 0]]}
)");
  EXPECT_EQ(clip->name(), "Countdown");
  EXPECT_FLOAT_EQ(clip->length(), 4.0f);
  EXPECT_FALSE(clip->isLooping());
  ASSERT_EQ(clip->events().size(), 2u);
  // PlayBeep at 1 is written after the event at 4 in the text, so events come out in time order,
  // not in text order.
  EXPECT_EQ(clip->events()[0].functionName, "PlayBeep");
  ASSERT_EQ(clip->curves().size(), 1u);
  // A straight line from 1 to 0 would already have dropped to 0.1 here.
  EXPECT_FLOAT_EQ(clip->curves()[0].curve.Evaluate(0.9f), 1.0f);  // active curves step by default
}

TEST_F(AnimationYamlTest, DamagedInputGivesAClearError) {
  // Each row is a label for the failure output, a document, and a fragment that the message must
  // contain. The fragment ties a failure to its cause, so that a document refused for some other
  // reason does not pass.
  const struct {
    const char* name;
    const char* text;
    const char* fragment;
  } cases[] = {
      {"not yaml", "layers: [", "animator controller"},
      {"empty", "", "empty"},
      {"not a mapping", "- 1\n- 2\n", "expected a mapping"},
      {"unknown key", "name: x\nlayerz: []\n", "unknown key 'layerz'"},
      {"bad parameter type", "parameters: [{name: P, type: double}]\n", "type must be"},
      {"bad number", "parameters: [{name: P, type: float, default: fast}]\n", "bad value for 'default'"},
      {"unknown clip", "layers: [{name: L, states: [{name: S, motion: Nope}]}]\n", "unknown clip 'Nope'"},
      {"unknown behaviour", "layers: [{name: L, states: [{name: S, behaviours: [{type: Nope}]}]}]\n",
       "'Nope' is not registered"},
      {"transition to nowhere", "layers: [{name: L, states: [{name: S, transitions: [{to: T}]}]}]\n",
       "unknown state 'T'"},
      {"unknown mode",
       "parameters: [{name: B, type: bool}]\n"
       "layers: [{name: L, states: [{name: S, transitions: [{to: S, conditions: [{parameter: B, mode: maybe}]}]}]}]\n",
       "unknown condition mode"},
      {"unknown property",
       "clips: [{name: C, curves: [{property: position.x, keys: [[0, 1]]}]}]\n", "unknown property"},
      {"short key", "clips: [{name: C, curves: [{property: active, keys: [[0]]}]}]\n", "a key is"},
      {"mixed keys",
       "clips: [{name: C, curves: [{property: active, keys: [[0, 1], [1, 0, 0, 0]]}]}]\n", "mix"},
      {"text in a key", "clips: [{name: C, curves: [{property: active, keys: [[0, x]]}]}]\n", "numbers only"},
      {"repeated key time",
       "clips: [{name: C, curves: [{property: active, keys: [[1, 1], [1, 0]]}]}]\n", "two keys at time"},
      {"negative event", "clips: [{name: C, events: [{time: -1, function: F}]}]\n", "event time"},
      {"nameless inline clip", "clips: [{loop: true}]\n", "needs a name"},
      {"blend tree and motion",
       "layers: [{name: L, states: [{name: S, motion: A, blendTree: {parameter: P}}]}]\n", "either motion"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      // No resolver is passed, so a motion can be found among the document's own clips or not at
      // all.
      AnimationYaml::LoadController(c.text);
      ADD_FAILURE() << "loaded";
    } catch (const AnimationFormatException& e) {
      EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
    }
  }
  // Here curves is a mapping where a list is expected.
  EXPECT_THROW(AnimationYaml::LoadClip("curves: {a: 1}"), AnimationFormatException);
  EXPECT_THROW(AnimationYaml::LoadClip("\x01\x02: ["), AnimationFormatException);
}

}  // namespace
}  // namespace engine
