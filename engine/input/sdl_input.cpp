/*
 * Translates SDL events into the engine's own and holds them until the next input phase. Handle
 * converts each event as it arrives, using the screen size of that moment, and appends it to a
 * queue; Poll empties the queue in arrival order. Events with no engine counterpart are dropped in
 * Handle. Text input goes the other way: the focused field's rectangle is converted to window
 * coordinates and passed to SDL.
 */
#include "engine/input/sdl_input.h"

#include <SDL2/SDL.h>

#include "engine/core/application.h"

namespace engine {

namespace {

// Several SDL keys may share one code: the back key of a phone acts as Escape, and the keypad's
// Enter as Return. None means the key is not tracked, and Handle drops it.
KeyCode FromSdl(SDL_Keycode k) {
  switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return KeyCode::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return KeyCode::Return;
    case SDLK_BACKSPACE:
      return KeyCode::Backspace;
    case SDLK_DELETE:
      return KeyCode::Delete;
    case SDLK_TAB:
      return KeyCode::Tab;
    case SDLK_LEFT:
      return KeyCode::LeftArrow;
    case SDLK_RIGHT:
      return KeyCode::RightArrow;
    case SDLK_HOME:
      return KeyCode::Home;
    case SDLK_END:
      return KeyCode::End;
    default:
      return KeyCode::None;
  }
}

// SDL counts left, middle, right, while the engine counts left, right, middle, so the numbers
// cannot be passed through. Extra buttons give -1 and are dropped by Handle.
int MouseButton(Uint8 b) {
  switch (b) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return -1;
  }
}

// Window coordinates run down from the top; ours run up from the bottom.
Vector2 FromWindow(int x, int y) {
  // In a window 600 high, y 100 becomes 500.
  return {static_cast<float>(x), static_cast<float>(Screen::height() - y)};
}

// SDL reports fingers as fractions of the window from its top left. At 800 by 600, (0.25, 0.25)
// becomes (200, 450).
Vector2 FromNormalised(float x, float y) {
  return {x * static_cast<float>(Screen::width()), (1.0f - y) * static_cast<float>(Screen::height())};
}

// Down, move and up of one finger must give the same key, because Input follows a finger by this
// id.
std::int64_t FingerKey(const SDL_TouchFingerEvent& f) {
  // Finger ids are unique per touch device; fold the device into the key.
  return static_cast<std::int64_t>(f.fingerId) * 31 + static_cast<std::int64_t>(f.touchId);
}

}  // namespace

void SdlInputSource::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_FINGERDOWN:
      queue_.push_back(InputEvent::TouchDown(FingerKey(e.tfinger), FromNormalised(e.tfinger.x, e.tfinger.y)));
      break;
    case SDL_FINGERMOTION:
      queue_.push_back(InputEvent::TouchMove(FingerKey(e.tfinger), FromNormalised(e.tfinger.x, e.tfinger.y)));
      break;
    case SDL_FINGERUP:
      queue_.push_back(InputEvent::TouchUp(FingerKey(e.tfinger), FromNormalised(e.tfinger.x, e.tfinger.y)));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;  // SDL's copy of a finger
      int b = MouseButton(e.button.button);
      if (b < 0) break;
      Vector2 p = FromWindow(e.button.x, e.button.y);
      queue_.push_back(e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::MouseDown(b, p) : InputEvent::MouseUp(b, p));
      break;
    }
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      queue_.push_back(InputEvent::MouseMove(FromWindow(e.motion.x, e.motion.y)));
      break;
    case SDL_MOUSEWHEEL:
      if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
      queue_.push_back(InputEvent::Wheel({static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)}));
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // F12 is taken out before the key table, for press and release alike. Only a fresh press
      // turns the screen; key repeats while it is held do not.
      if (e.key.keysym.sym == SDLK_F12) {
        // A window has no device to turn: F12 turns it to the other landscape
        // orientation and back.
        if (e.type == SDL_KEYDOWN && e.key.repeat == 0) {
          // From any orientation other than LandscapeLeft, portrait included, the turn goes to
          // LandscapeLeft.
          queue_.push_back(InputEvent::Turned(Screen::orientation() == ScreenOrientation::LandscapeLeft
                                                  ? ScreenOrientation::LandscapeRight
                                                  : ScreenOrientation::LandscapeLeft));
        }
        break;
      }
      KeyCode k = FromSdl(e.key.keysym.sym);
      // Letters and digits end here; what they type arrives separately as SDL_TEXTINPUT.
      if (k == KeyCode::None) break;
      queue_.push_back(e.type == SDL_KEYDOWN ? InputEvent::KeyDown(k, e.key.repeat != 0) : InputEvent::KeyUp(k));
      break;
    }
    case SDL_TEXTINPUT:
      // The text is copied into a string, so it outlives the SDL event.
      queue_.push_back(InputEvent::Text(e.text.text));
      break;
    default:
      break;
  }
}

void SdlInputSource::Poll(std::vector<InputEvent>& out) {
  for (auto& e : queue_) out.push_back(std::move(e));
  queue_.clear();
}

bool SdlInputSource::touchSupported() const { return SDL_GetNumTouchDevices() > 0; }

void SdlInputSource::SetTextInputActive(bool active, const Rect& area) {
  if (!active) {
    SDL_StopTextInput();
    return;
  }
  // Window coordinates run down from the top.
  SDL_Rect r;
  r.x = static_cast<int>(area.x);
  // An SDL rectangle starts at its top edge, which is yMax when y runs up. In a window 600 high, a
  // field whose yMax is 140 starts at 460.
  r.y = static_cast<int>(static_cast<float>(Screen::height()) - area.yMax());
  r.w = static_cast<int>(area.width);
  r.h = static_cast<int>(area.height);
  SDL_SetTextInputRect(&r);
  // Where SDL has an on-screen keyboard (SDL_HasScreenKeyboardSupport), this shows it.
  SDL_StartTextInput();
}

}  // namespace engine
