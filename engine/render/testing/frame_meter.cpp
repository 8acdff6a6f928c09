/*
 * Splits each frame's processor time at the moment drawing starts, which a beforeFrame hook stamps
 * while RunFrame runs the frame.
 */
#include "engine/render/testing/frame_meter.h"

#include "engine/render/graphics.h"
#include "engine/testing/cpu_time.h"
#include "engine/testing/engine_fixture.h"

namespace engine::testing {

FrameMeter::FrameMeter()
    : hook_(render::RenderSystem::beforeFrame().Add([this] { renderStart_ = ThreadCpuMs(); })) {}

FrameMeter::~FrameMeter() { render::RenderSystem::beforeFrame().Remove(hook_); }

void FrameMeter::RunFrame() {
  // Starting renderStart_ here makes a frame in which the hook does not fire add 0 to logic_.
  const double start = renderStart_ = ThreadCpuMs();
  RunFrames(1);
  logic_ += renderStart_ - start;
  whole_ += ThreadCpuMs() - start;
  ++frames_;
}

double FrameMeter::LogicMs() const { return frames_ ? logic_ / frames_ : 0.0; }
double FrameMeter::WholeMs() const { return frames_ ? whole_ / frames_ : 0.0; }

}  // namespace engine::testing
