#include "recording/events/event_files.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>
#include <type_traits>
#include <typeinfo>

#include "engine/core/log.h"
#include "engine/tasks/thread_pool.h"

namespace Skitmaster {

using namespace CharacterEvents;

bool EventSequence::StepReader() {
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
    if (reader_->Step(event)) {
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

void ICharacterEventReader::LeaveOut(const ICharacterEvent& event) {
  if (reportedNotFinite_) return;
  reportedNotFinite_ = true;
  engine::Log::Error("the event file '" + Name() +
                     "' holds events with a number that is not finite, which are left out; the first: " +
                     event.ToString());
}

// --- BinaryEventWriter ---

BinaryEventWriter::BinaryEventWriter(const std::string& path) : blank_(TakeList()), writer_(path) {
  for (char c : HEADER) writer_.WriteByte(static_cast<std::uint8_t>(c));
  writer_.WriteInt16(kVersion);
  writer_.Flush();
  writer_.SetFlushHook([this]() -> BinaryWriter::Finish {
    if (blankCount_ == 0) return {};
    // The list itself, not a copy as of the buffer: the thread that fills
    // in the angles only reads it, so a list that comes back from there is
    // filled again at full speed, and one that came back takes its place.
    // The next list has its room before anything is handed on.
    std::vector<BlankAngles> blank = std::exchange(blank_, TakeList());
    const std::size_t count = std::exchange(blankCount_, 0);
    return [blank = std::move(blank), count](std::span<std::uint8_t> bytes) mutable {
      FillAngles({blank.data(), count}, bytes);
      GiveBack(std::move(blank));
    };
  });
  writer_.WriteInBackground(engine::ThreadPool::Shared());
}

BinaryEventWriter::~BinaryEventWriter() {
  if (writer_.IsOpen()) {
    try {
      writer_.Close();
    } catch (const std::exception& e) {
      engine::Log::Exception(e);
    }
  }
  GiveBack(std::move(blank_));
}

[[gnu::always_inline]] inline void BinaryEventWriter::StoreRotation(const Rotation3DEvent& rotation) {
  const engine::Quaternion& q = rotation.Rotation;
  // The layout of Rotation3DEvent::Write, with the rotation's x, y and z
  // in the place of its angles until they are worked out. Nothing after
  // the claim throws (the list has room for every record of a buffer), so
  // the record is never left without its entry.
  std::uint8_t* out = writer_.Claim(kRecordSize<Rotation3DEvent>);
  const auto offset = static_cast<std::uint32_t>(writer_.BufferedBytes() - kRecordSize<Rotation3DEvent>);
  // The piece and the time are read as two 4-byte values, as the event's
  // constructor stored them. The compiler would read both in one 8-byte load,
  // and such a load cannot take its bytes from two stores still on their way
  // to the cache: it waits for them, for most of a record's time.
  std::int32_t piece = rotation.Piece(), time = rotation.AbsoluteTime();
  asm("" : "+r"(piece), "+r"(time));
  BinaryWriter::StoreFields(out, Rotation3DEvent::STypeTag, piece, time, q.x, q.y, q.z);
  blank_[blankCount_++] = {offset, q.w};
}

void BinaryEventWriter::Write(const ICharacterEvent& event) {
  // Nearly every record of a take: a rotation, with room for it in the
  // buffer. Kept apart from the rest, so that it costs no more than its
  // stores. The type is told by the address of its type_info, which is
  // unique in this program; where it were not, the rest finds it again.
  if (&typeid(event) == &typeid(Rotation3DEvent) && writer_.IsOpen() &&
      writer_.HasRoom(kRecordSize<Rotation3DEvent>)) [[likely]] {
    StoreRotation(static_cast<const Rotation3DEvent&>(event));
    return;
  }
  WriteSlowly(event);
}

[[gnu::noinline]] void BinaryEventWriter::WriteSlowly(const ICharacterEvent& event) {
  if (!writer_.IsOpen()) throw engine::InvalidOperationException("the event writer has been stopped");
  // The tag first: the comparison of type names is dearer, and only a
  // rotation's tag needs it.
  if (event.TypeTag() == Rotation3DEvent::STypeTag && typeid(event) == typeid(Rotation3DEvent)) {
    StoreRotation(static_cast<const Rotation3DEvent&>(event));
    return;
  }
  writer_.WriteAtomically(kMaxRecordSize, [&] { event.WriteTagged(writer_); });
}

void BinaryEventWriter::FillAngles(std::span<const BlankAngles> blank, std::span<std::uint8_t> bytes) {
  // A few at a time, on the stack.
  constexpr std::size_t kChunk = 256;
  std::array<engine::Quaternion, kChunk> rotations;
  std::array<engine::Vector3, kChunk> angles;
  for (std::size_t first = 0; first < blank.size(); first += kChunk) {
    const std::size_t n = std::min(kChunk, blank.size() - first);
    for (std::size_t i = 0; i < n; ++i) {
      // After the tag, the piece and the time.
      const std::size_t at = blank[first + i].offset + 12;
      engine::Quaternion& q = rotations[i];
      q.w = blank[first + i].w;
      if (at + 12 > bytes.size()) {
        q.x = q.y = q.z = 0.0f;
        continue;
      }
      BinaryReader::LoadFields(bytes.data() + at, q.x, q.y, q.z);
    }
    EventAngles::FromRotations(rotations.data(), angles.data(), n);
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t at = blank[first + i].offset + 12;
      if (at + 12 > bytes.size()) continue;
      BinaryWriter::StoreFields(bytes.data() + at, angles[i].x, angles[i].y, angles[i].z);
    }
  }
}

std::vector<BinaryEventWriter::BlankAngles> BinaryEventWriter::TakeList() {
  // A list keeps its size: only the count of the entries in use starts over,
  // so the resizing sets up a new list only.
  std::vector<BlankAngles> list = SpareLists::Take([] { return std::vector<BlankAngles>(); });
  list.resize(kMostBlank);
  return list;
}

void BinaryEventWriter::GiveBack(std::vector<BlankAngles> list) { SpareLists::Give(std::move(list)); }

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

void BinaryEventReader::ReadRotations() {
  // The first record is read as any other; those after it only when they
  // are wholly in the buffer already, so reading ahead never fails.
  constexpr std::size_t kRecord = kRecordSize<Rotation3DEvent>;
  std::array<engine::Vector3, EventAngles::kRun> angles;
  {
    Rotation3DEvent& e = rotations_[0];
    std::int32_t piece, time;
    reader_.ReadFields(piece, time, angles[0].x, angles[0].y, angles[0].z);
    e.SetPiece(piece);
    e.SetAbsoluteTime(time);
  }
  std::size_t n = 1;
  const std::span<const std::uint8_t> ahead = reader_.Ahead();
  const std::size_t whole = std::min(rotations_.size() - 1, ahead.size() / kRecord);
  for (const std::uint8_t* record = ahead.data(); n <= whole; record += kRecord, ++n) {
    std::int32_t tag, piece, time;
    BinaryReader::LoadFields(record, tag, piece, time, angles[n].x, angles[n].y, angles[n].z);
    if (tag != Rotation3DEvent::STypeTag) break;
    Rotation3DEvent& e = rotations_[n];
    e.SetPiece(piece);
    e.SetAbsoluteTime(time);
  }
  reader_.Skip((n - 1) * kRecord);
  std::array<engine::Quaternion, EventAngles::kRun> quaternions;
  EventAngles::ToRotations(angles.data(), quaternions.data(), n);
  // Those with a number that is not finite are left out of the events read
  // ahead.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < n; ++i) {
    Rotation3DEvent& e = rotations_[i];
    e.Rotation = quaternions[i];
    rotationsAhead_[kept] = &e;
    if (fields::Euler::Finite(e.Rotation)) {
      ++kept;
    } else {
      LeaveOut(e);
    }
  }
  ReadAhead({rotationsAhead_.data(), kept});
}

bool BinaryEventReader::Step(const ICharacterEvent*& event) {
  if (!reader_.IsOpen()) throw engine::InvalidOperationException("the event reader has been disposed");
  for (;;) {
    if (reader_.AtEnd()) return false;
    const std::int32_t tag = reader_.ReadInt32();
    // Each type's own record reading and check, called directly.
    const ICharacterEvent* read = VisitEventType(
        tag,
        [&]<typename E>(std::type_identity<E>) -> const ICharacterEvent* {
          if constexpr (std::is_same_v<E, Rotation3DEvent>) {
            // The first of a run read ahead; the sequence hands out the
            // others.
            ReadRotations();
            const ICharacterEvent* first = nullptr;
            return TakeReadAhead(first) ? first : nullptr;
          } else {
            // Read in place: a copy from a returned event would cost more
            // than the record's fields.
            E& slot = std::get<E>(slots_);
            E::ReadInto(reader_, slot);
            if (slot.IsFinite()) return &slot;
            LeaveOut(slot);
            return nullptr;
          }
        },
        []() -> const ICharacterEvent* { throw EventFileFormatException("unknown type in BinaryEventReader::Read"); });
    if (read) {
      event = read;
      return true;
    }
  }
}

const std::shared_ptr<ICharacterEventSerializerFactory>& TakeEventSerializerFactory() {
  static const std::shared_ptr<ICharacterEventSerializerFactory> factory = std::make_shared<BinaryEventFactory>();
  return factory;
}

}  // namespace Skitmaster
