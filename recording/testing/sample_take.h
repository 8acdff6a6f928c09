/*
 * Builds an event file in memory: the header characters, a 16-bit version, then the records back
 * to back up to the end of the buffer.
 */
#pragma once
// A take's event file with one record of every event kind, for the reader's
// random-input test and the fuzzer's seed.
#include <cstdint>
#include <memory>
#include <vector>

#include "recording/events/binary_stream.h"
#include "recording/events/character_events.h"
#include "recording/events/event_files.h"
#include "recording/events/shader_property_value.h"

namespace Skitmaster::testing {

inline std::vector<std::uint8_t> SampleTake() {
  using namespace CharacterEvents;
  BinaryWriter w;
  for (char c : BinaryEventWriter::HEADER) w.WriteByte(static_cast<std::uint8_t>(c));
  w.WriteInt16(1);
  // Each record is a 32-bit type tag followed by what the event itself writes, so the tag has to
  // go out first.
  auto add = [&](const ICharacterEvent& e) {
    w.WriteInt32(e.TypeTag());
    e.Write(w);
  };
  // The buffer holds only the kinds added here, so a new event kind needs its own line.
  add(ShaderPropertyEvent(0, 0, 1, std::make_shared<FloatShaderPropertyValue>(0.5f)));
  add(ActiveEvent(1, 0, 1));
  add(SortingLayerEvent(0, 0, 2));
  add(Position2DEvent(2, 16, 1, 2));
  add(Scale2DEvent(2, 16, 1, 1));
  add(RotationEvent(2, 33, 1, 12));
  add(SpriteEvent::Make(3, 33, 4));
  add(Rotation3DEvent(3, 50, engine::quat::Euler(1, 2, 3)));
  add(Scale3DEvent(3, 50, {1, 2, 3}));
  add(Position3DEvent(3, 66, {4, 5, 6}));
  add(LightEvent());
  add(ParticleSystemEvent());
  add(OverrideAmbientLightingEvent());
  return w.bytes();
}

}  // namespace Skitmaster::testing
