#pragma once
// ScriptedInputSource: plays a timed list of input events, from code or from
// a script file, for tests, demos and `skitmaster --input FILE`.
//
// Script format: one event a line; '#' starts a comment; blank lines are
// skipped. Times are seconds since the first frame the source is polled in,
// never decreasing. Positions are pixels from the bottom-left corner, y up.
//   touch-support yes|no              (optional, first; default yes)
//   T down FINGER X Y                 a finger touches the screen
//   T move FINGER X Y
//   T up FINGER X Y
//   T cancel FINGER
//   T mouse-down left|right|middle X Y
//   T mouse-up left|right|middle X Y
//   T mouse-move X Y
//   T wheel DX DY
//   T key-down KEY | T key-up KEY     escape, return, backspace, delete, tab,
//                                     left, right, home, end
//   T key KEY                         a press and a release
//   T text WORDS...                   typed text (the rest of the line)
//   T orientation landscape-left|landscape-right|portrait|portrait-upside-down
//                                     the device is turned
// FINGER is any whole number naming the finger within the script; Input
// gives each its small finger id. At most kMaxFingers fingers are down at
// once, and a script file holds at most kMaxFileBytes bytes.
#include <memory>
#include <string>
#include <vector>

#include "engine/input/input.h"

namespace engine {

class ScriptedInputSource : public InputSource {
 public:
  struct Step {
    double time = 0.0;
    InputEvent event;
  };

  // More than any touch screen reports.
  static constexpr std::size_t kMaxFingers = 32;
  static constexpr std::size_t kMaxFileBytes = 16u << 20;

  explicit ScriptedInputSource(std::vector<Step> steps = {}, bool touchSupported = true);

  // Throws ArgumentException naming the line of the first mistake
  // ("FILE:LINE: reason"). FromFile also refuses anything but a regular file
  // and a file larger than kMaxFileBytes.
  static std::shared_ptr<ScriptedInputSource> Parse(const std::string& text, const std::string& name = "input");
  static std::shared_ptr<ScriptedInputSource> FromFile(const std::string& path);

  // Delivers `event` at the next poll, before any timed step due then.
  void Push(InputEvent event) { immediate_.push_back(std::move(event)); }
  void SetTouchSupported(bool supported) { touchSupported_ = supported; }

  // True once every timed step has been delivered.
  bool finished() const { return next_ >= steps_.size() && immediate_.empty(); }

  void Poll(std::vector<InputEvent>& out) override;
  bool touchSupported() const override { return touchSupported_; }
  // Stands in for the platform's text input: tests read whether it is
  // shown and where.
  void SetTextInputActive(bool active, const Rect& area) override {
    textInputShown_ = active;
    textInputArea_ = area;
  }
  bool textInputShown() const { return textInputShown_; }
  const Rect& textInputArea() const { return textInputArea_; }

 private:
  std::vector<Step> steps_;
  std::vector<InputEvent> immediate_;
  std::size_t next_ = 0;
  bool started_ = false;
  double start_ = 0.0;
  bool touchSupported_;
  bool textInputShown_ = false;
  Rect textInputArea_;
};

}  // namespace engine
