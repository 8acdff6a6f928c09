/*
 * Turns a text script into a time-ordered list of input events and plays it back by elapsed time.
 * FromFile reads the bytes and hands them to Parse, which checks each line word by word, appends
 * its step and builds the source only once the whole text has passed. The first mistake throws
 * ArgumentException with the line number. At each frame's Poll, pushed events go out first, then
 * the steps that have come due; an index moves forward over the steps, so each one is delivered
 * once.
 */
#include "engine/input/scripted_input.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>
#include <string_view>
#include <unordered_set>

#include "engine/core/exception.h"
#include "engine/core/readable_file.h"
#include "engine/core/time.h"
#include "engine/core/unicode.h"

namespace engine {

namespace {

// Splits at any run of whitespace, so columns may be padded freely. A blank line, or one that held
// only a comment, gives an empty list, which Parse skips.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// The whole token must be consumed, so "1x" fails. from_chars also reads "nan" and "inf", which
// the isfinite test turns down.
bool ToDouble(const std::string& s, double& out) {
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

// A fraction such as "1.5" stops at the dot and fails, and a number too big for long long fails
// through `ec`.
bool ToLong(const std::string& s, long long& out) {
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

// A token as messages show it: long ones are cut, so that a damaged script
// cannot flood the terminal, and control bytes (a NUL, say) are written as
// \xNN, so that the message is whole and readable wherever it is printed.
std::string Shown(const std::string& token) {
  // The token is cut before it is escaped, so the shown part stays short even when every byte
  // becomes a four-character \xNN: at most 160 characters.
  constexpr std::size_t kMax = 40;
  using engine::unicode::EscapeControlBytes;
  if (token.size() <= kMax) return EscapeControlBytes(token);
  return EscapeControlBytes(std::string_view(token).substr(0, kMax)) + "... (" + std::to_string(token.size()) +
         " characters)";
}

// None doubles as "no such name"; the `key` helper in Parse turns it into an error, so it never
// ends up in a parsed key step.
KeyCode KeyByName(const std::string& name) {
  static const std::pair<const char*, KeyCode> keys[] = {
      {"escape", KeyCode::Escape}, {"return", KeyCode::Return}, {"backspace", KeyCode::Backspace},
      {"delete", KeyCode::Delete}, {"tab", KeyCode::Tab},       {"left", KeyCode::LeftArrow},
      {"right", KeyCode::RightArrow}, {"home", KeyCode::Home},  {"end", KeyCode::End}};
  for (auto& [n, k] : keys) {
    if (name == n) return k;
  }
  return KeyCode::None;
}

int ButtonByName(const std::string& name) {
  if (name == "left") return 0;
  if (name == "right") return 1;
  if (name == "middle") return 2;
  return -1;
}

}  // namespace

// Steps may come straight from code without passing through Parse, so the order is checked here
// too. Poll stops at the first step that is not yet due, and an earlier time behind it would be
// held up. Equal times are allowed and play in list order.
ScriptedInputSource::ScriptedInputSource(std::vector<Step> steps, bool touchSupported)
    : steps_(std::move(steps)), touchSupported_(touchSupported) {
  for (std::size_t i = 1; i < steps_.size(); ++i) {
    if (steps_[i].time < steps_[i - 1].time) throw ArgumentException("scripted input: step times must not decrease");
  }
}

std::shared_ptr<ScriptedInputSource> ScriptedInputSource::Parse(const std::string& text, const std::string& name) {
  std::vector<Step> steps;
  bool touch = true;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  bool sawEvent = false;
  std::unordered_set<std::int64_t> fingersDown;
  // Throws, so code after a failed check never runs. It reads lineNo by reference and thus names
  // the line being parsed at that moment.
  auto fail = [&](const std::string& why) {
    throw ArgumentException(name + ":" + std::to_string(lineNo) + ": " + why);
  };
  while (std::getline(in, line)) {
    ++lineNo;
    // The cut comes before any word is looked at, so typed text cannot contain a '#'.
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    // Drops the carriage return of a CRLF line ending. Words would skip it as whitespace, but the
    // `text` event takes the raw rest of the line and trims only spaces and tabs.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto w = Words(line);
    if (w.empty()) continue;
    if (w[0] == "touch-support") {
      if (sawEvent) fail("touch-support must come before the first event");
      if (w.size() != 2 || (w[1] != "yes" && w[1] != "no")) fail("touch-support takes yes or no");
      touch = w[1] == "yes";
      continue;
    }
    sawEvent = true;
    Step step;
    if (!ToDouble(w[0], step.time) || step.time < 0) fail("a line starts with a time in seconds, not '" + Shown(w[0]) + "'");
    if (!steps.empty() && step.time < steps.back().time) fail("times must not decrease");
    if (w.size() < 2) fail("the time must be followed by an event");
    const std::string& kind = w[1];
    // `n` counts the words after the time and the event name: "0 down 5 100 200" has five words
    // and passes need(3). It must run before the helpers below, which index `w` without a check of
    // their own.
    auto need = [&](std::size_t n, const char* shape) {
      if (w.size() != n + 2) fail("'" + Shown(kind) + "' takes " + shape);
    };
    auto num = [&](std::size_t i) {
      double v = 0;
      if (!ToDouble(w[i], v)) fail("'" + Shown(w[i]) + "' is not a number");
      // Positions are floats, and converting a double beyond the float range is undefined. 1e39 is
      // a finite double but lies above the float limit of about 3.4e38.
      if (std::fabs(v) > std::numeric_limits<float>::max()) fail("'" + Shown(w[i]) + "' is too large a number");
      return static_cast<float>(v);
    };
    auto finger = [&](std::size_t i) {
      long long v = 0;
      if (!ToLong(w[i], v)) fail("a finger is a whole number, not '" + Shown(w[i]) + "'");
      return static_cast<std::int64_t>(v);
    };
    auto button = [&](std::size_t i) {
      int b = ButtonByName(w[i]);
      if (b < 0) fail("a mouse button is left, right or middle, not '" + Shown(w[i]) + "'");
      return b;
    };
    auto key = [&](std::size_t i) {
      KeyCode k = KeyByName(w[i]);
      if (k == KeyCode::None) fail("unknown key '" + Shown(w[i]) + "'");
      return k;
    };
    if (kind == "down" || kind == "move" || kind == "up") {
      need(3, "FINGER X Y");
      auto id = finger(2);
      Vector2 p(num(3), num(4));
      // insert reports true only for a finger that is not down yet, so a repeated down of the same
      // finger is not counted twice. The 33rd distinct finger makes the set larger than 32 and
      // fails.
      if (kind == "down" && fingersDown.insert(id).second && fingersDown.size() > kMaxFingers) {
        fail("more than " + std::to_string(kMaxFingers) + " fingers down at once");
      }
      if (kind == "up") fingersDown.erase(id);
      step.event = kind == "down" ? InputEvent::TouchDown(id, p)
                   : kind == "move" ? InputEvent::TouchMove(id, p)
                                    : InputEvent::TouchUp(id, p);
    } else if (kind == "cancel") {
      need(1, "FINGER");
      step.event = InputEvent::TouchCancel(finger(2));
      fingersDown.erase(step.event.id);
    } else if (kind == "mouse-down" || kind == "mouse-up") {
      need(3, "BUTTON X Y");
      int b = button(2);
      Vector2 p(num(3), num(4));
      step.event = kind == "mouse-down" ? InputEvent::MouseDown(b, p) : InputEvent::MouseUp(b, p);
    } else if (kind == "mouse-move") {
      need(2, "X Y");
      step.event = InputEvent::MouseMove({num(2), num(3)});
    } else if (kind == "wheel") {
      need(2, "DX DY");
      step.event = InputEvent::Wheel({num(2), num(3)});
    } else if (kind == "key-down" || kind == "key-up") {
      need(1, "KEY");
      step.event = kind == "key-down" ? InputEvent::KeyDown(key(2)) : InputEvent::KeyUp(key(2));
    } else if (kind == "key") {
      need(1, "KEY");
      KeyCode k = key(2);
      step.event = InputEvent::KeyDown(k);
      // `key` becomes two steps with the same time: the press is stored here as a copy, and the
      // release goes through the shared push_back below.
      steps.push_back(step);
      step.event = InputEvent::KeyUp(k);
    } else if (kind == "text") {
      if (w.size() < 3) fail("'text' takes the words to type");
      // The first "text" in the line is the event name, since the word before it has already
      // parsed as a number. Taking the raw line instead of the words keeps inner spacing: "0.05
      // text Hello  world " types "Hello  world".
      auto at = line.find("text");
      std::string rest = line.substr(at + 4);
      rest.erase(0, rest.find_first_not_of(" \t"));
      rest.erase(rest.find_last_not_of(" \t") + 1);
      step.event = InputEvent::Text(rest);
    } else if (kind == "orientation") {
      need(1, "landscape-left, landscape-right, portrait or portrait-upside-down");
      static const std::pair<const char*, ScreenOrientation> kTurns[] = {
          {"landscape-left", ScreenOrientation::LandscapeLeft},
          {"landscape-right", ScreenOrientation::LandscapeRight},
          {"portrait", ScreenOrientation::Portrait},
          {"portrait-upside-down", ScreenOrientation::PortraitUpsideDown}};
      bool known = false;
      for (const auto& [word, o] : kTurns) {
        if (w[2] == word) {
          step.event = InputEvent::Turned(o);
          known = true;
        }
      }
      if (!known) fail("unknown orientation '" + Shown(w[2]) + "'");
    } else {
      fail("unknown event '" + Shown(kind) + "'");
    }
    steps.push_back(std::move(step));
  }
  return std::make_shared<ScriptedInputSource>(std::move(steps), touch);
}

std::shared_ptr<ScriptedInputSource> ScriptedInputSource::FromFile(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  try {
    // Both kinds of read failure below become ArgumentException, so a caller handles bad paths and
    // bad scripts alike.
    bytes = ReadWholeFile(path, kMaxFileBytes);
  } catch (const FileNotFoundException&) {
    throw ArgumentException("there is no input script '" + path + "'");
  } catch (const IOException& e) {
    throw ArgumentException(std::string("the input script: ") + e.what());
  }
  return Parse(std::string(bytes.begin(), bytes.end()), path);
}

void ScriptedInputSource::Poll(std::vector<InputEvent>& out) {
  double now = Time::realtimeSinceStartup();
  // Time zero is the first poll, not construction, so a step at 0 is due in that very poll however
  // long the source waited before.
  if (!started_) {
    started_ = true;
    start_ = now;
  }
  for (auto& e : immediate_) out.push_back(std::move(e));
  immediate_.clear();
  // A small tolerance keeps frame-exact times exact under the fixed step.
  double elapsed = now - start_ + 1e-6;
  while (next_ < steps_.size() && steps_[next_].time <= elapsed) out.push_back(steps_[next_++].event);
}

}  // namespace engine
