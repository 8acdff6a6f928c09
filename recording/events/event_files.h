#pragma once
// Event files: the stream of a recordable group's character events, in the
// order they were sampled, behind the header "cevt" + version 1. Writers and
// readers are made through a factory, so that recording and playback do not
// depend on the file format.
#include <array>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "recording/events/binary_stream.h"
#include "recording/events/character_events.h"
#include "recording/events/event_angles.h"
#include "recording/events/spares.h"

namespace Skitmaster {

class ICharacterEventWriter {
 public:
  virtual ~ICharacterEventWriter() = default;
  virtual void Write(const ICharacterEvent& event) = 0;
  // Closes the file, flushing everything written; the writer must not be
  // used afterwards.
  virtual void Stop() = 0;
};

class ICharacterEventReader;

// A lazy, single-pass sequence of the events of a reader, from the reader's
// current position. Each step reads one record; after the last record comes
// one end marker (a null event), and then the sequence ends. An event stays
// valid until the next step. An error thrown by a step ends the sequence. An
// event with a number that is not finite is left out by the reader (logged
// once a reader).
class EventSequence {
 public:
  explicit EventSequence(ICharacterEventReader* reader) : reader_(reader) {}

  // Steps on; false once the sequence has ended.
  inline bool MoveNext();
  // The event of the last step, or null for the end marker.
  const ICharacterEvent* Current() const { return current_; }

  class iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = const ICharacterEvent*;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    explicit iterator(EventSequence* seq) : seq_(seq) {}
    const ICharacterEvent* operator*() const { return seq_->Current(); }
    iterator& operator++() {
      if (!seq_->MoveNext()) seq_ = nullptr;
      return *this;
    }
    void operator++(int) { ++*this; }
    friend bool operator==(const iterator& a, const iterator& b) { return a.seq_ == b.seq_; }

   private:
    EventSequence* seq_ = nullptr;
  };
  iterator begin() {
    iterator it(this);
    return MoveNext() ? it : iterator();
  }
  iterator end() { return iterator(); }

 private:
  enum class State { Reading, MarkerGiven, Done };
  // A step that needs the reader.
  bool StepReader();
  ICharacterEventReader* reader_;
  const ICharacterEvent* current_ = nullptr;
  State state_ = State::Reading;
};

class ICharacterEventReader {
 public:
  // Destroying a reader closes its file.
  virtual ~ICharacterEventReader() = default;
  virtual EventSequence Read() { return EventSequence(this); }
  virtual void Dispose() = 0;
  // The file read, for messages.
  virtual std::string Name() const { return "an event file"; }

 protected:
  friend class EventSequence;
  // Reads the next record into `event`, passing over (with LeaveOut) those
  // with a number that is not finite; false when none is left.
  virtual bool Step(const ICharacterEvent*& event) = 0;
  // Logs the first event that a reader leaves out for a number that is not
  // finite.
  void LeaveOut(const ICharacterEvent& event);
  // Events read ahead, in order, which the sequence hands out before it
  // asks Step for more: a reader that reads several records at a time gives
  // them here, and gives none when it closes. They must stay valid until
  // they have been handed out.
  void ReadAhead(std::span<const ICharacterEvent* const> events) {
    ahead_ = events.data();
    aheadLeft_ = events.size();
  }
  // The next of them, if any is left.
  bool TakeReadAhead(const ICharacterEvent*& event) {
    if (aheadLeft_ == 0) return false;
    event = *ahead_++;
    --aheadLeft_;
    return true;
  }

 private:
  bool reportedNotFinite_ = false;
  const ICharacterEvent* const* ahead_ = nullptr;
  std::size_t aheadLeft_ = 0;
};

bool EventSequence::MoveNext() {
  if (state_ == State::Reading && reader_->TakeReadAhead(current_)) return true;
  return StepReader();
}

// One event of each kind, which a reader refills in place as it reads
// records, so that reading allocates nothing per event.
using EventSlots = CharacterEvents::EventTypes;

class ICharacterEventSerializerFactory {
 public:
  virtual ~ICharacterEventSerializerFactory() = default;
  virtual std::unique_ptr<ICharacterEventWriter> MakeWriter(const std::string& path) = 0;
  virtual std::unique_ptr<ICharacterEventReader> MakeReader(const std::string& path) = 0;
};

// Writes a "cevt" file: the header at once, then one record per event
// (i32 tag, i32 piece, i32 time, payload), buffered, with no flush per event.
// The buffers are written on the shared thread pool while the next one
// fills; a rotation's record is written with its angles blank, and they are
// worked out there, for the whole buffer together, just before it is
// written.
class BinaryEventWriter final : public ICharacterEventWriter {
 public:
  static constexpr char HEADER[4] = {'c', 'e', 'v', 't'};
  static constexpr std::int16_t kVersion = 1;

  // Creates the file, or empties an existing one, and holds it exclusively.
  // Throws IOException when it cannot (a missing folder, another writer).
  explicit BinaryEventWriter(const std::string& path);
  ~BinaryEventWriter() override;
  // Writes the whole record or, when the event cannot be written, nothing.
  // A failure to hand earlier records to the file may surface here.
  void Write(const ICharacterEvent& event) override;
  // Waits for every record to reach the file and closes it; throws the
  // first failure not yet thrown.
  void Stop() override;
  void Dispose() { Stop(); }

 private:
  // A rotation whose angles the buffer being filled leaves to be worked out:
  // where its record starts in the buffer, and the real part of the
  // rotation, whose other three parts the record holds in the place of the
  // angles meanwhile.
  struct BlankAngles {
    std::uint32_t offset;
    float w;
  };
  // As many as a buffer holds rotation records.
  static constexpr std::size_t kMostBlank =
      BinaryWriter::kBufferSize / CharacterEvents::kRecordSize<CharacterEvents::Rotation3DEvent> + 1;
  // Fills in the angles of `blank` in `bytes`.
  static void FillAngles(std::span<const BlankAngles> blank, std::span<std::uint8_t> bytes);
  // Stores a rotation's record, its angles left blank, after a flush when
  // the buffer lacks the room (which may throw before anything is stored).
  void StoreRotation(const CharacterEvents::Rotation3DEvent& rotation);
  // Write for every event but a rotation with room in the buffer.
  void WriteSlowly(const ICharacterEvent& event);

  // Lists of them that came back from the threads that filled them in, for
  // the next buffers and the next writers (grown lists, whose memory is in
  // place): enough for a take's files, each with a buffer or two on its way.
  using SpareLists = Spares<std::vector<BlankAngles>, 32>;
  // A list from there, or a new one, of as many entries as a buffer's
  // rotations: its first entries are those in use.
  static std::vector<BlankAngles> TakeList();
  // Keeps `list` for the next.
  static void GiveBack(std::vector<BlankAngles> list);

  // Those of the buffer being filled; before the writer, which uses them
  // until it closes.
  std::vector<BlankAngles> blank_;
  // How many of them are in use: the buffer's rotations so far.
  std::size_t blankCount_ = 0;
  BinaryWriter writer_;
};

// Reads a "cevt" file, one record at a time, without seeking. A run of
// rotation records is read together, so that their angles are converted
// together.
class BinaryEventReader final : public ICharacterEventReader {
 public:
  // Opens an existing file (others may read and write it meanwhile) and
  // checks its header. Throws FileNotFoundException for a missing file,
  // EventFileFormatException for a wrong magic or version, and
  // EndOfStreamException for a header cut short; the file is closed first.
  explicit BinaryEventReader(const std::string& path);
  std::string Name() const override { return reader_.path(); }
  void Dispose() override {
    reader_.Close();
    ReadAhead({});
  }

 protected:
  // Throws EventFileFormatException for an unknown type tag or value kind,
  // EndOfStreamException for a record cut short.
  bool Step(const ICharacterEvent*& event) override;

 private:
  // Reads a rotation record (its tag read already) and those that follow it
  // in the buffer, up to a run, converting their angles together.
  void ReadRotations();

  BinaryReader reader_;
  EventSlots slots_;
  // The rotations last read ahead, and those of them that are handed out
  // (the ones whose numbers are all finite).
  std::array<CharacterEvents::Rotation3DEvent, EventAngles::kRun> rotations_;
  std::array<const ICharacterEvent*, EventAngles::kRun> rotationsAhead_;
};

class BinaryEventFactory final : public ICharacterEventSerializerFactory {
 public:
  std::unique_ptr<ICharacterEventWriter> MakeWriter(const std::string& path) override {
    return std::make_unique<BinaryEventWriter>(path);
  }
  std::unique_ptr<ICharacterEventReader> MakeReader(const std::string& path) override {
    return std::make_unique<BinaryEventReader>(path);
  }
};

// The one factory that every take is written with and read back with (the
// record screen's and the playback screen's).
const std::shared_ptr<ICharacterEventSerializerFactory>& TakeEventSerializerFactory();

}  // namespace Skitmaster
