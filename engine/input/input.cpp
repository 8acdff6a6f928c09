#include "engine/input/input.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/engine.h"
#include "engine/core/exception.h"

namespace engine {

namespace {

constexpr int kButtons = 3;
constexpr int kKeys = static_cast<int>(KeyCode::End) + 1;

struct ActiveTouch {
  std::int64_t platformId;
  Touch touch;
};

struct InputState {
  Engine* engine = nullptr;
  std::shared_ptr<InputSource> source;
  bool sourceChanged = false;

  std::vector<ActiveTouch> active;
  // Where each live platform id sits in `active`, and the finger ids below
  // `nextFingerId` that are free again: a new finger takes the lowest.
  std::unordered_map<std::int64_t, std::size_t> activeIndex;
  std::set<int> freeFingerIds;
  int nextFingerId = 0;
  std::vector<Touch> touches;
  std::vector<InputEvent> pending;   // events held back to a later frame
  std::vector<InputEvent> scratch;

  Vector2 mouse{0.0f};
  std::array<bool, kButtons> held{}, down{}, up{};
  Vector2 wheel{0.0f};
  std::array<bool, kKeys> keyHeld{}, keyDown{}, keyUp{};
  std::vector<TextInputEvent> text;
  int textInputHolders = 0;
  Rect textInputArea;

  void Reset() {
    *this = InputState();
  }
};

InputState& S() {
  static InputState state;
  return state;
}

int TakeLowestFreeFingerId(InputState& s) {
  if (s.freeFingerIds.empty()) return s.nextFingerId++;
  const int id = *s.freeFingerIds.begin();
  s.freeFingerIds.erase(s.freeFingerIds.begin());
  return id;
}

void FreeFingerId(InputState& s, int id) {
  if (id == s.nextFingerId - 1) {
    // The highest id in use went: lower the mark past the free ids below it.
    --s.nextFingerId;
    while (!s.freeFingerIds.empty() && *s.freeFingerIds.rbegin() == s.nextFingerId - 1) {
      s.freeFingerIds.erase(std::prev(s.freeFingerIds.end()));
      --s.nextFingerId;
    }
  } else {
    s.freeFingerIds.insert(id);
  }
}

ActiveTouch* FindLive(InputState& s, std::int64_t platformId) {
  auto it = s.activeIndex.find(platformId);
  return it == s.activeIndex.end() ? nullptr : &s.active[it->second];
}

// Applies one event; false when it must wait for the next frame (an up in
// the frame of its own down, so that every touch shows its Began phase).
bool Apply(InputState& s, const InputEvent& e) {
  using K = InputEvent::Kind;
  switch (e.kind) {
    case K::TouchDown: {
      if (ActiveTouch* a = FindLive(s, e.id)) {
        // A second down for a held finger: take it as a move.
        a->touch.deltaPosition += e.position - a->touch.position;
        a->touch.position = e.position;
        if (a->touch.phase == TouchPhase::Stationary) a->touch.phase = TouchPhase::Moved;
        return true;
      }
      s.activeIndex.emplace(e.id, s.active.size());
      s.active.push_back({e.id, Touch{TakeLowestFreeFingerId(s), e.position, Vector2(0.0f), TouchPhase::Began}});
      return true;
    }
    case K::TouchMove: {
      ActiveTouch* a = FindLive(s, e.id);
      if (!a) return true;
      a->touch.deltaPosition += e.position - a->touch.position;
      a->touch.position = e.position;
      if (a->touch.phase == TouchPhase::Stationary) a->touch.phase = TouchPhase::Moved;
      return true;
    }
    case K::TouchUp:
    case K::TouchCancel: {
      ActiveTouch* a = FindLive(s, e.id);
      if (!a) return true;
      if (a->touch.phase == TouchPhase::Began) return false;
      if (e.kind == K::TouchUp) {
        a->touch.deltaPosition += e.position - a->touch.position;
        a->touch.position = e.position;
      }
      a->touch.phase = e.kind == K::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
      return true;
    }
    case K::MouseDown: {
      // The frame of a release ends where the button was released: a press
      // (and a move) after it wait for the next frame.
      if (e.id >= 0 && e.id < kButtons && s.up[e.id]) return false;
      s.mouse = e.position;
      if (e.id < 0 || e.id >= kButtons) return true;
      if (!s.held[e.id]) {
        s.held[e.id] = true;
        s.down[e.id] = true;
      }
      return true;
    }
    case K::MouseUp: {
      if (e.id < 0 || e.id >= kButtons) {
        s.mouse = e.position;
        return true;
      }
      if (s.down[e.id]) return false;
      s.mouse = e.position;
      if (s.held[e.id]) {
        s.held[e.id] = false;
        s.up[e.id] = true;
      }
      return true;
    }
    case K::MouseMove:
      if (std::find(s.up.begin(), s.up.end(), true) != s.up.end()) return false;
      s.mouse = e.position;
      return true;
    case K::Wheel:
      s.wheel += e.wheel;
      return true;
    case K::KeyDown: {
      int k = static_cast<int>(e.key);
      if (k <= 0 || k >= kKeys) return true;
      if (s.keyUp[k]) return false;
      if (!s.keyHeld[k]) {
        s.keyHeld[k] = true;
        s.keyDown[k] = true;
      }
      s.text.push_back({e.key, {}});
      return true;
    }
    case K::KeyUp: {
      int k = static_cast<int>(e.key);
      if (k <= 0 || k >= kKeys) return true;
      if (s.keyDown[k]) return false;
      if (s.keyHeld[k]) {
        s.keyHeld[k] = false;
        s.keyUp[k] = true;
      }
      return true;
    }
    case K::Text:
      if (!e.text.empty()) s.text.push_back({KeyCode::None, e.text});
      return true;
    case K::Orientation:
      Screen::SetOrientation(e.orientation);
      return true;
  }
  return true;
}

// The device-wide id that an event is held back by: the events after a
// held-back one for the same finger (or the mouse, or the keyboard) wait too,
// so that each device sees its events in order.
std::int64_t Channel(const InputEvent& e) {
  using K = InputEvent::Kind;
  switch (e.kind) {
    case K::TouchDown:
    case K::TouchMove:
    case K::TouchUp:
    case K::TouchCancel:
      return e.id;
    case K::MouseDown:
    case K::MouseUp:
    case K::MouseMove:
    case K::Wheel:
      return INT64_MIN;
    case K::KeyUp:
      // Releases wait on their own key only, so typing is not held up.
      return INT64_MIN + 2 + static_cast<int>(e.key);
    default:
      return INT64_MIN + 1;
  }
}

void GatherFrame() {
  InputState& s = S();
  // Fingers that lifted last frame go; the rest hold still until they move.
  std::erase_if(s.active, [&s](const ActiveTouch& a) {
    const bool gone = a.touch.phase == TouchPhase::Ended || a.touch.phase == TouchPhase::Canceled;
    if (gone) FreeFingerId(s, a.touch.fingerId);
    return gone;
  });
  s.activeIndex.clear();
  for (std::size_t i = 0; i < s.active.size(); ++i) {
    auto& a = s.active[i];
    s.activeIndex.emplace(a.platformId, i);
    a.touch.phase = TouchPhase::Stationary;
    a.touch.deltaPosition = Vector2(0.0f);
  }
  s.down.fill(false);
  s.up.fill(false);
  s.keyDown.fill(false);
  s.keyUp.fill(false);
  s.wheel = Vector2(0.0f);
  s.text.clear();

  if (s.sourceChanged) {
    // The fingers and buttons of the old source can never lift now.
    s.sourceChanged = false;
    s.pending.clear();
    for (auto& a : s.active) a.touch.phase = TouchPhase::Canceled;
    for (int b = 0; b < kButtons; ++b) {
      if (s.held[b]) {
        s.held[b] = false;
        s.up[b] = true;
      }
    }
    for (int k = 0; k < kKeys; ++k) {
      if (s.keyHeld[k]) {
        s.keyHeld[k] = false;
        s.keyUp[k] = true;
      }
    }
  } else {
    s.scratch.clear();
    s.scratch.swap(s.pending);
    if (s.source) s.source->Poll(s.scratch);
    std::unordered_set<std::int64_t> blocked;
    for (auto& e : s.scratch) {
      std::int64_t ch = Channel(e);
      bool wait = blocked.count(ch) > 0;
      // A new press of a key whose release waits must wait behind it.
      if (e.kind == InputEvent::Kind::KeyDown && blocked.count(INT64_MIN + 2 + static_cast<int>(e.key))) wait = true;
      if (wait || !Apply(s, e)) {
        blocked.insert(ch);
        s.pending.push_back(std::move(e));
      }
    }
  }
  s.touches.clear();
  for (auto& a : s.active) s.touches.push_back(a.touch);
}

}  // namespace

void Input::Attach() {
  if (!Engine::Exists()) return;
  InputState& s = S();
  Engine& engine = Engine::Get();
  if (s.engine == &engine) return;
  auto source = s.source;
  s.Reset();
  s.engine = &engine;
  s.source = std::move(source);
  engine.AddPhaseHook(FramePhase::Input, [] { GatherFrame(); });
  engine.AddShutdownHook([] { S().Reset(); });
}

int Input::touchCount() {
  Attach();
  return static_cast<int>(S().touches.size());
}

Touch Input::GetTouch(int index) {
  Attach();
  const auto& t = S().touches;
  if (index < 0 || index >= static_cast<int>(t.size())) {
    throw ArgumentException("GetTouch: index " + std::to_string(index) + " is outside 0.." +
                            std::to_string(static_cast<int>(t.size()) - 1));
  }
  return t[index];
}

const std::vector<Touch>& Input::touches() {
  Attach();
  return S().touches;
}

bool Input::touchSupported() {
  Attach();
  return S().source && S().source->touchSupported();
}

Vector3 Input::mousePosition() {
  Attach();
  return Vector3(S().mouse, 0.0f);
}

bool Input::GetMouseButton(int button) {
  Attach();
  return button >= 0 && button < kButtons && S().held[button];
}
bool Input::GetMouseButtonDown(int button) {
  Attach();
  return button >= 0 && button < kButtons && S().down[button];
}
bool Input::GetMouseButtonUp(int button) {
  Attach();
  return button >= 0 && button < kButtons && S().up[button];
}
Vector2 Input::mouseScrollDelta() {
  Attach();
  return S().wheel;
}

bool Input::GetKey(KeyCode key) {
  Attach();
  int k = static_cast<int>(key);
  return k > 0 && k < kKeys && S().keyHeld[k];
}
bool Input::GetKeyDown(KeyCode key) {
  Attach();
  int k = static_cast<int>(key);
  return k > 0 && k < kKeys && S().keyDown[k];
}
bool Input::GetKeyUp(KeyCode key) {
  Attach();
  int k = static_cast<int>(key);
  return k > 0 && k < kKeys && S().keyUp[k];
}

const std::vector<TextInputEvent>& Input::textInput() {
  Attach();
  return S().text;
}

void Input::StartTextInput(const Rect& area) {
  Attach();
  InputState& s = S();
  ++s.textInputHolders;
  s.textInputArea = area;
  if (s.source) s.source->SetTextInputActive(true, area);
}

void Input::StopTextInput() {
  Attach();
  InputState& s = S();
  if (s.textInputHolders == 0) return;
  if (--s.textInputHolders == 0 && s.source) s.source->SetTextInputActive(false, s.textInputArea);
}

bool Input::textInputActive() {
  Attach();
  return S().textInputHolders > 0;
}

void Input::SetSource(std::shared_ptr<InputSource> source) {
  Attach();
  InputState& s = S();
  if (s.source == source) return;
  if (s.textInputHolders > 0) {
    if (s.source) s.source->SetTextInputActive(false, s.textInputArea);
    if (source) source->SetTextInputActive(true, s.textInputArea);
  }
  bool anything = !s.active.empty() || !s.pending.empty() ||
                  std::any_of(s.held.begin(), s.held.end(), [](bool b) { return b; }) ||
                  std::any_of(s.keyHeld.begin(), s.keyHeld.end(), [](bool b) { return b; });
  s.source = std::move(source);
  s.sourceChanged = anything;
}

InputSource* Input::source() { return S().source.get(); }

}  // namespace engine
