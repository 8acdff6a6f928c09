#pragma once
// A headless engine with a scripted input source: push events, run a frame.
#include <initializer_list>
#include <memory>

#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/testing/engine_fixture.h"

namespace Skitmaster::testing {

class ScriptedFingersTest : public engine::testing::EngineTest {
 protected:
  using Event = engine::InputEvent;

  // `config` sets the length of a headless frame, for instance.
  explicit ScriptedFingersTest(engine::EngineConfig config = {}) : EngineTest(config) {
    engine::Input::SetSource(script_);
  }

  // Pushes the events and runs one frame.
  void Frame(std::initializer_list<Event> events = {}) {
    for (const Event& e : events) script_->Push(e);
    engine::testing::RunFrames(1);
  }

  std::shared_ptr<engine::ScriptedInputSource> script_ = std::make_shared<engine::ScriptedInputSource>();
};

}  // namespace Skitmaster::testing
