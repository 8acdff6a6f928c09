/*
 * Runs recorded drawing operations against a target and gives their text form. A Fill shares one
 * state block with a pool task, which stores the encoded runs and then drops the raw mask, so a
 * null raw pointer tells Data and Execute to decode. A MultiOp chains its two parts through the
 * completion callback.
 */
#include "drawing/ops/operations.h"

#include <cstdio>

#include "engine/core/log.h"
#include "engine/tasks/thread_pool.h"

namespace DrawSystem {

std::string ColorText(const engine::Color& c) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "RGBA(%.3f, %.3f, %.3f, %.3f)", c.r, c.g, c.b, c.a);
  return buf;
}

void Drag::Execute(ITarget& target, const std::function<void()>& onDone) {
  target.Stroke(pen, _positions);
  if (onDone) onDone();
}

std::string Drag::ToString() const { return "Drag:" + std::to_string(_positions.size()) + " " + ColorText(pen.Color); }

Fill::Fill(Pen pen, Mask data) : Fill(std::move(pen), std::move(data), engine::ThreadPool::Shared()) {}

Fill::Fill(Pen p, Mask data, engine::ThreadPool& pool) : pen(std::move(p)), _state(std::make_shared<State>()) {
  _state->raw.store(std::make_shared<const Mask>(std::move(data)), std::memory_order_relaxed);
  // The task captures the shared state, not the Fill, so it can still run after the Fill is
  // destroyed.
  pool.Enqueue([state = _state] {
    std::shared_ptr<const Mask> raw = state->raw.load(std::memory_order_acquire);
    // Encode throws for an empty mask, so such a mask simply stays raw.
    if (!raw || raw->empty()) return;
    try {
      state->encoded = RLE::Encode(*raw);
    } catch (const std::exception& e) {
      engine::Log::Warning(std::string("fill mask kept raw: ") + e.what());
      return;
    }
    // This release store pairs with the acquire loads: whoever reads null also sees the finished
    // runs.
    state->raw.store(nullptr, std::memory_order_release);
  });
}

bool Fill::IsEncoded() const { return _state->raw.load(std::memory_order_acquire) == nullptr; }

Mask Fill::Data() const {
  if (auto raw = _state->raw.load(std::memory_order_acquire)) return *raw;
  return RLE::Decode(*_state->encoded);
}

void Fill::Execute(ITarget& target, const std::function<void()>& onDone) {
  if (auto raw = _state->raw.load(std::memory_order_acquire)) {
    target.Fill(pen, *raw, onDone);
    return;
  }
  Mask mask = RLE::Decode(*_state->encoded);
  target.Fill(pen, mask, onDone);
}

std::string Fill::ToString() const { return "Fill:" + ColorText(pen.Color); }

void MultiOp::Execute(ITarget& target, const std::function<void()>& onDone) {
  // Second starts only from First's callback, so this object and the target must stay alive until
  // then.
  First->Execute(target, [this, &target, onDone] { Second->Execute(target, onDone); });
}

}  // namespace DrawSystem
