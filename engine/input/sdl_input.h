#pragma once
// SdlInputSource: the window's finger, mouse, key and text events. Whoever
// polls SDL (the host's window loop) hands each event to Handle; the source
// keeps them until the next frame's input phase. F12 stands for turning the
// device to the other landscape orientation.
#include <vector>

#include "engine/input/input.h"

union SDL_Event;

namespace engine {

class SdlInputSource : public InputSource {
 public:
  // Converts one SDL event (positions to pixels, y up) and queues it.
  void Handle(const SDL_Event& event);

  void Poll(std::vector<InputEvent>& out) override;
  bool touchSupported() const override;
  // SDL's text input (and the on-screen keyboard, where SDL has one) runs
  // while a text field is focused; the area places the input method's window.
  void SetTextInputActive(bool active, const Rect& area) override;

 private:
  std::vector<InputEvent> queue_;
};

}  // namespace engine
