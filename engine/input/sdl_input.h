#pragma once
// SdlInputSource: the window's finger, mouse, key and text events. The host
// forwards every SDL event to host::SdlEvents(); this source keeps them
// until the next frame's input phase.
#include <vector>

#include "engine/core/event.h"
#include "engine/input/input.h"

union SDL_Event;

namespace engine {

class SdlInputSource : public InputSource {
 public:
  SdlInputSource();
  ~SdlInputSource() override;
  SdlInputSource(const SdlInputSource&) = delete;
  SdlInputSource& operator=(const SdlInputSource&) = delete;

  // Converts one SDL event (positions to pixels, y up); public for tests.
  void Handle(const SDL_Event& event);

  void Poll(std::vector<InputEvent>& out) override;
  bool touchSupported() const override;

 private:
  std::vector<InputEvent> queue_;
  Connection connection_ = 0;
};

}  // namespace engine
