#include "recording/events/event_files.h"

#include <cstring>

#include "engine/core/log.h"

namespace Skitmaster {

using namespace CharacterEvents;

bool EventSequence::MoveNext() {
  switch (state_) {
    case State::Done:
      current_ = nullptr;
      return false;
    case State::MarkerGiven:
      state_ = State::Done;
      current_ = nullptr;
      return false;
    case State::Reading:
      break;
  }
  try {
    const ICharacterEvent* event = nullptr;
    bool more = reader_->Step(event);
    while (more && event && !event->IsFinite()) {
      if (!reader_->reportedNotFinite_) {
        reader_->reportedNotFinite_ = true;
        engine::Log::Error("the event file '" + reader_->Name() +
                           "' holds events with a number that is not finite, which are left out; the first: " +
                           event->ToString());
      }
      more = reader_->Step(event);
    }
    if (more) {
      current_ = event;
    } else {
      current_ = nullptr;
      state_ = State::MarkerGiven;
    }
    return true;
  } catch (...) {
    state_ = State::Done;
    current_ = nullptr;
    throw;
  }
}

// --- BinaryEventWriter ---

BinaryEventWriter::BinaryEventWriter(const std::string& path) : writer_(path) {
  for (char c : HEADER) writer_.WriteByte(static_cast<std::uint8_t>(c));
  writer_.WriteInt16(kVersion);
  writer_.Flush();
}

void BinaryEventWriter::Write(const ICharacterEvent& event) {
  if (!writer_.IsOpen()) throw engine::InvalidOperationException("the event writer has been stopped");
  writer_.WriteAtomically(kMaxRecordSize, [&] {
    writer_.WriteInt32(event.TypeTag());
    event.Write(writer_);
  });
}

void BinaryEventWriter::Stop() { writer_.Close(); }

// --- BinaryEventReader ---

BinaryEventReader::BinaryEventReader(const std::string& path) : reader_(path) {
  std::uint8_t magic[4];
  if (reader_.ReadBytes(magic, 4) < 4 || std::memcmp(magic, BinaryEventWriter::HEADER, 4) != 0) {
    throw EventFileFormatException("not a valid BinaryEventReader file");
  }
  std::int16_t version = reader_.ReadInt16();
  if (version != BinaryEventWriter::kVersion) {
    throw EventFileFormatException("unsupported BinaryEventReader version:" + std::to_string(version));
  }
}

namespace {
template <typename E, typename Slots>
const ICharacterEvent* ReadSlot(BinaryReader& reader, Slots& slots) {
  E& slot = std::get<E>(slots);
  slot = E::Read(reader);
  return &slot;
}
}  // namespace

bool BinaryEventReader::Step(const ICharacterEvent*& event) {
  if (!reader_.IsOpen()) throw engine::InvalidOperationException("the event reader has been disposed");
  if (reader_.AtEnd()) return false;
  std::int32_t tag = reader_.ReadInt32();
  switch (tag) {
    case ShaderPropertyEvent::STypeTag: {
      auto& slot = std::get<ShaderPropertyEvent>(slots_);
      ShaderPropertyEvent::ReadInto(reader_, slot);
      event = &slot;
      return true;
    }
    case ActiveEvent::STypeTag: event = ReadSlot<ActiveEvent>(reader_, slots_); return true;
    case SortingLayerEvent::STypeTag: event = ReadSlot<SortingLayerEvent>(reader_, slots_); return true;
    case Position2DEvent::STypeTag: event = ReadSlot<Position2DEvent>(reader_, slots_); return true;
    case Scale2DEvent::STypeTag: event = ReadSlot<Scale2DEvent>(reader_, slots_); return true;
    case RotationEvent::STypeTag: event = ReadSlot<RotationEvent>(reader_, slots_); return true;
    case SpriteEvent::STypeTag: event = ReadSlot<SpriteEvent>(reader_, slots_); return true;
    case Rotation3DEvent::STypeTag: event = ReadSlot<Rotation3DEvent>(reader_, slots_); return true;
    case Scale3DEvent::STypeTag: event = ReadSlot<Scale3DEvent>(reader_, slots_); return true;
    case Position3DEvent::STypeTag: event = ReadSlot<Position3DEvent>(reader_, slots_); return true;
    case LightEvent::STypeTag: event = ReadSlot<LightEvent>(reader_, slots_); return true;
    case ParticleSystemEvent::STypeTag: event = ReadSlot<ParticleSystemEvent>(reader_, slots_); return true;
    case OverrideAmbientLightingEvent::STypeTag:
      event = ReadSlot<OverrideAmbientLightingEvent>(reader_, slots_);
      return true;
    default:
      throw EventFileFormatException("unknown type in BinaryEventReader::Read");
  }
}

const std::shared_ptr<ICharacterEventSerializerFactory>& TakeEventSerializerFactory() {
  static const std::shared_ptr<ICharacterEventSerializerFactory> factory = std::make_shared<BinaryEventFactory>();
  return factory;
}

}  // namespace Skitmaster
