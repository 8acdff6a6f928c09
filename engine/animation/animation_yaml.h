#pragma once
// Clips and controllers from YAML text (content files and asset bundles).
//
// A clip:
//   name: Wave
//   loop: true
//   length: 1.0                    # optional: else the last key or event
//   curves:
//     - path: Body/ArmL            # optional: "" is the animated object
//       property: localEulerAngles.z
//       tangents: smooth           # smooth | linear | constant (for [t, v] keys)
//       keys: [[0, 0], [0.5, 40], [1, 0]]   # or [t, v, inTangent, outTangent]
//   events:
//     - {time: 0.5, function: PlayBeep, string: ""}
//
// A controller:
//   name: Character
//   parameters:
//     - {name: Speed, type: float, default: 0}   # float | int | bool | trigger
//   clips: [ ...clips as above... ]               # optional
//   layers:
//     - name: Base Layer
//       weight: 1
//       default: Blend Tree                        # optional: the first state
//       states:
//         - name: Blend Tree
//           tag: idle
//           speed: 1
//           motion: Idle                           # a clip name, or:
//           blendTree: {type: 1D, parameter: Speed,
//                       children: [{motion: Idle, threshold: 0}, {motion: Walk, threshold: 1}]}
//           # 2D: parameterY, and children with position: [x, y]
//           behaviours: [{type: SomeBehaviour, fields: {key: value}}]
//           transitions:
//             - to: Wave
//               conditions: [{parameter: CharacterAction, mode: if}]
//               # modes: if | ifNot | greater | less | equals | notEqual, with threshold
//               exitTime: 0.9                      # present: the transition waits for it
//               duration: 0.25
//               fixedDuration: true
//               offset: 0
//       anyState: [ ...transitions, plus canTransitionToSelf... ]
//
// Unknown keys and values are errors: AnimationFormatException, naming where.
#include <functional>
#include <memory>
#include <string_view>

#include <yaml-cpp/node/node.h>

#include "engine/animation/animator_controller.h"
#include "engine/core/exception.h"

namespace engine {

class AnimationFormatException : public Exception {
 public:
  using Exception::Exception;
};

class AnimationYaml {
 public:
  // Clips a controller names but does not hold; null when unknown.
  using ClipResolver = std::function<AnimationClipPtr(std::string_view name)>;

  static std::shared_ptr<AnimationClip> LoadClip(std::string_view text);
  static std::shared_ptr<const AnimatorController> LoadController(std::string_view text,
                                                                  const ClipResolver& clips = {});
  // A controller document already read (from text or its binary form).
  static std::shared_ptr<const AnimatorController> ReadController(const YAML::Node& root,
                                                                  const ClipResolver& clips = {});
};

}  // namespace engine
