#pragma once
// Input: the touches, mouse and keys of the current frame.
//
// Touches carry small finger ids: each platform finger gets the lowest free
// index from 0, and the index is freed after the frame of its up event, the
// way phones number their pointers. A lifted finger is still listed, with
// phase Ended (or Canceled) and its last position, in the frame of its up.
// Positions are device pixels with the origin at the bottom left, y up.
//
// Input is gathered once per frame, in the engine's input phase, from an
// InputSource: SDL events in window runs, or a script for tests and demos.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/math.h"

namespace engine {

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
  int fingerId = 0;
  Vector2 position{0.0f};
  Vector2 deltaPosition{0.0f};  // since the previous frame
  TouchPhase phase = TouchPhase::Began;
};

enum class KeyCode { None, Escape, Return, Backspace, Delete, Tab, LeftArrow, RightArrow, Home, End };

// One raw event, as a source reports it. Touch ids are the platform's own;
// Input maps them to small finger ids.
struct InputEvent {
  enum class Kind { TouchDown, TouchMove, TouchUp, TouchCancel, MouseDown, MouseUp, MouseMove, Wheel, KeyDown, KeyUp, Text, Orientation };
  Kind kind = Kind::TouchMove;
  std::int64_t id = 0;         // platform finger id, or mouse button (0 left, 1 right, 2 middle)
  Vector2 position{0.0f};      // pixels, y up (touch and mouse events)
  Vector2 wheel{0.0f};         // Wheel
  KeyCode key = KeyCode::None; // KeyDown, KeyUp
  bool repeat = false;         // KeyDown from a held key
  std::string text;            // Text: UTF-8
  ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;  // Orientation: the device was turned

  static InputEvent Make(Kind kind, std::int64_t id = 0, Vector2 p = Vector2(0.0f)) {
    InputEvent e;
    e.kind = kind;
    e.id = id;
    e.position = p;
    return e;
  }
  static InputEvent TouchDown(std::int64_t id, Vector2 p) { return Make(Kind::TouchDown, id, p); }
  static InputEvent TouchMove(std::int64_t id, Vector2 p) { return Make(Kind::TouchMove, id, p); }
  static InputEvent TouchUp(std::int64_t id, Vector2 p) { return Make(Kind::TouchUp, id, p); }
  static InputEvent TouchCancel(std::int64_t id) { return Make(Kind::TouchCancel, id); }
  static InputEvent MouseDown(int button, Vector2 p) { return Make(Kind::MouseDown, button, p); }
  static InputEvent MouseUp(int button, Vector2 p) { return Make(Kind::MouseUp, button, p); }
  static InputEvent MouseMove(Vector2 p) { return Make(Kind::MouseMove, 0, p); }
  static InputEvent Wheel(Vector2 delta) {
    InputEvent e = Make(Kind::Wheel);
    e.wheel = delta;
    return e;
  }
  static InputEvent KeyDown(KeyCode k, bool repeat = false) {
    InputEvent e = Make(Kind::KeyDown);
    e.key = k;
    e.repeat = repeat;
    return e;
  }
  static InputEvent KeyUp(KeyCode k) {
    InputEvent e = Make(Kind::KeyUp);
    e.key = k;
    return e;
  }
  static InputEvent Turned(ScreenOrientation o) {
    InputEvent e = Make(Kind::Orientation);
    e.orientation = o;
    return e;
  }
  static InputEvent Text(std::string utf8) {
    InputEvent e = Make(Kind::Text);
    e.text = std::move(utf8);
    return e;
  }
};

// Where raw events come from. Poll runs once per frame, in the input phase.
class InputSource {
 public:
  virtual ~InputSource() = default;
  virtual void Poll(std::vector<InputEvent>& out) = 0;
  // Whether the device has a touch screen. Without one, the mouse stands in
  // for a finger (pointer id -1 in the UI).
  virtual bool touchSupported() const = 0;
  // A text field took or lost the keyboard: a window starts or stops the
  // platform's text input (with its on-screen keyboard where it has one),
  // placed by `area`, the field's screen rectangle (pixels, y up).
  virtual void SetTextInputActive(bool active, const Rect& area) {}
};

// A key press or typed text, in the order typed (key repeats included): what
// a text field consumes.
struct TextInputEvent {
  KeyCode key = KeyCode::None;  // None: `text` was typed
  std::string text;
};

class Input {
 public:
  static constexpr int kMouseFingerId = -1;

  static int touchCount();
  // Throws ArgumentException for an index outside 0..touchCount()-1.
  static Touch GetTouch(int index);
  static const std::vector<Touch>& touches();
  static bool touchSupported();

  // The mouse position in pixels, y up, z 0.
  static Vector3 mousePosition();
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static Vector2 mouseScrollDelta();

  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  // Typed text and editing keys of this frame, in order.
  static const std::vector<TextInputEvent>& textInput();

  // Text entry: each focused text field starts it once and stops it once;
  // the platform's text input stays on while any field holds it. `area` is
  // the field's screen rectangle (pixels, y up).
  static void StartTextInput(const Rect& area);
  static void StopTextInput();
  static bool textInputActive();

  // Replaces the source (nullptr: no input). Touches and buttons held by the
  // old source are released: held touches end as Canceled in the next frame.
  static void SetSource(std::shared_ptr<InputSource> source);
  static InputSource* source();

  // Makes sure that the running engine gathers input every frame; every
  // query and SetSource call this.
  static void Attach();
};

}  // namespace engine
