#pragma once
// The protocol-buffer form of an event stream (schema: event_stream.proto): the
// same events as a "cevt" file, each one length-delimited message behind a
// field key whose field number is the event's type tag, with no header.
// Recording and playback use "cevt" files; nothing in the app makes this
// form, which is a library of its own (skit_recording_proto) for tools and
// tests that want a self-describing stream. Its messages follow the events'
// lists of fields.
//
//   ProtoCharacterEventWriter writer(path);
//   writer.Write(CharacterEvents::ActiveEvent(2, 40, 1));  // 12 06 08 02 10 28 18 01
//   writer.Stop();
#include <string>

#include "recording/events/binary_stream.h"
#include "recording/events/event_files.h"

namespace Skitmaster {

class ProtoCharacterEventWriter final : public ICharacterEventWriter {
 public:
  // Creates the file, or empties an existing one, and holds it exclusively.
  // Throws IOException when it cannot.
  explicit ProtoCharacterEventWriter(const std::string& path);
  // Writes the whole record or, when the event cannot be written (a shader
  // property event without a value), nothing.
  void Write(const ICharacterEvent& event) override;
  void Stop() override;

 private:
  BinaryWriter writer_;
};

class ProtoCharacterEventReader final : public ICharacterEventReader {
 public:
  // Opens an existing file; others may read and write it meanwhile. Throws
  // FileNotFoundException for a missing file.
  explicit ProtoCharacterEventReader(const std::string& path);
  void Dispose() override { reader_.Close(); }
  std::string Name() const override { return reader_.path(); }

 protected:
  // Throws EventFileFormatException for a field that is not an event, a
  // message that does not parse or a value out of range, and
  // EndOfStreamException for a record cut short.
  bool Step(const ICharacterEvent*& event) override;

 private:
  // Reads the next record into `event`, finite or not; false at the end.
  bool ReadRecord(const ICharacterEvent*& event);

  BinaryReader reader_;
  EventSlots slots_;
};

}  // namespace Skitmaster
