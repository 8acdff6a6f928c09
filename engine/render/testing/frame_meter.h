#pragma once
// A benchmark's meter of the main thread's frames: each frame run through it
// adds the processor time up to drawing (until the render system starts the
// frame's drawing) and the whole frame's, draw calls included.
#include "engine/core/event.h"

namespace engine::testing {

class FrameMeter {
 public:
  FrameMeter();
  ~FrameMeter();
  FrameMeter(const FrameMeter&) = delete;
  FrameMeter& operator=(const FrameMeter&) = delete;

  // Runs one frame and adds its times.
  void RunFrame();
  // The means over the frames run so far, in milliseconds.
  double LogicMs() const;
  double WholeMs() const;

 private:
  double logic_ = 0.0, whole_ = 0.0, renderStart_ = 0.0;
  int frames_ = 0;
  Connection hook_;
};

}  // namespace engine::testing
