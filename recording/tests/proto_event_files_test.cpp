/*
 * Checks that events written as a stream of length-prefixed protobuf records read back just as the
 * binary form gives them, and that damaged streams end in a known error. EveryKind supplies one
 * fixed set of events to the comparison, byte-layout and mutation tests, while ReadBroken serves
 * the test of damaged streams. Data goes from event to writer to file to reader, and a writer is
 * stopped before a reader opens its file. Readers hand out a null pointer as the end marker, so
 * the loops here test for null before they use an event.
 */
#include "recording/proto/proto_event_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "recording/tests/test_util.h"

namespace Skitmaster {
namespace {

using namespace CharacterEvents;
using testing::Drain;
using testing::Hex;
using testing::ReadAll;
using testing::Record;
using testing::TempDir;
using testing::WriteAll;

// One event of every kind, with the values the formats convert on the way
// (an index above 255, colour alphas, a quarter turn, -0, extreme times).
std::vector<std::unique_ptr<ICharacterEvent>> EveryKind() {
  // The order matters: EveryKindHasItsRecord lists its expected bytes in the same order, so an
  // event added or moved here needs the same change there.
  std::vector<std::unique_ptr<ICharacterEvent>> out;
  // An index is carried modulo 256, so 257 comes back as 257 - 256 = 1 from both forms.
  out.push_back(std::make_unique<ShaderPropertyEvent>(3, 1000, 257, std::make_shared<ColorShaderPropertyValue>(engine::Color32(255, 128, 0, 17))));
  out.push_back(std::make_unique<ShaderPropertyEvent>(0, 1001, 2, std::make_shared<FloatShaderPropertyValue>(-0.0f)));
  out.push_back(std::make_unique<ShaderPropertyEvent>(0, 1002, 255, std::make_shared<IntShaderPropertyValue>(-7)));
  out.push_back(std::make_unique<ActiveEvent>(2, 40, 1));
  out.push_back(std::make_unique<SortingLayerEvent>(-1, 41, std::numeric_limits<std::int32_t>::min()));
  out.push_back(std::make_unique<Position2DEvent>(0, 0, 1.0f, -2.5f));
  out.push_back(std::make_unique<Scale2DEvent>(1, 16, std::numeric_limits<float>::denorm_min(), 1e30f));
  out.push_back(std::make_unique<RotationEvent>(2, 33, 1, -12.75f));
  out.push_back(std::make_unique<SpriteEvent>(SpriteEvent::Make(3, 33, 4)));
  out.push_back(std::make_unique<Rotation3DEvent>(3, 50, engine::quat::Euler(0.0f, 90.0f, 0.0f)));
  out.push_back(std::make_unique<Scale3DEvent>(3, 50, engine::Vector3(1, 2, 3)));
  out.push_back(std::make_unique<Position3DEvent>(3, std::numeric_limits<std::int32_t>::max(), engine::Vector3(4, -0.0f, 6)));
  auto light = std::make_unique<LightEvent>();
  light->SetPiece(1);
  light->SetAbsoluteTime(16);
  light->Intensity = 0.5f;
  light->Color = engine::Color32(255, 200, 100, 10);
  out.push_back(std::move(light));
  // Piece and time are not set here or in the ambient event below, so default values are covered
  // as well.
  auto particles = std::make_unique<ParticleSystemEvent>();
  particles->Rate = 12.5f;
  out.push_back(std::move(particles));
  auto ambient = std::make_unique<OverrideAmbientLightingEvent>();
  ambient->Sky = engine::Color32(1, 2, 3, 4);
  ambient->Equator = engine::Color32(250, 251, 252, 0);
  ambient->Ground = engine::Color32(9, 8, 7, 255);
  ambient->Intensity = 0.75f;
  out.push_back(std::move(ambient));
  return out;
}

class ProtoEventFileTest : public ::testing::Test {
 protected:
  // Writes `bytes` as a stream and reads it: the records read before the
  // error, and the error's message ("" when the stream reads to its end).
  std::pair<std::size_t, std::string> ReadBroken(const std::vector<std::uint8_t>& bytes) {
    const std::string path = dir_.File("broken.pb");
    WriteAll(path, bytes);
    // Opened outside the try: only errors met while reading become a result, and a failure to open
    // fails the test.
    ProtoCharacterEventReader reader(path);
    // Declared before the try so that the count survives a throw. The end marker is null and is
    // not counted.
    std::size_t events = 0;
    try {
      for (const ICharacterEvent* e : reader.Read()) {
        if (e) ++events;
      }
    } catch (const EventFileFormatException& e) {
      return {events, e.what()};
    } catch (const engine::EndOfStreamException& e) {
      // The prefix lets a case ask for this kind of error by its text. Exceptions of other types
      // are not caught and fail the test.
      return {events, std::string("end of stream: ") + e.what()};
    }
    return {events, ""};
  }

  TempDir dir_;
};

TEST_F(ProtoEventFileTest, CarriesWhatTheBinaryFormCarries) {
  const auto events = EveryKind();
  const std::string binaryPath = dir_.File("take.bin"), protoPath = dir_.File("take.pb");
  BinaryEventWriter binary(binaryPath);
  ProtoCharacterEventWriter proto(protoPath);
  for (const auto& e : events) {
    binary.Write(*e);
    proto.Write(*e);
  }
  binary.Stop();
  proto.Stop();

  BinaryEventReader binaryReader(binaryPath);
  ProtoCharacterEventReader protoReader(protoPath);
  const auto fromBinary = Drain(binaryReader);
  const auto fromProto = Drain(protoReader);
  // Drain also returns the end marker, as an empty entry, so 15 events give 16 records.
  ASSERT_EQ(fromBinary.size(), events.size() + 1);
  EXPECT_EQ(fromProto, fromBinary);
  EXPECT_TRUE(fromProto.back().empty()) << "the end marker comes last";

  // A "cevt" file converted to the stream and back is the same file.
  const std::string again = dir_.File("again.bin"), stream = dir_.File("again.pb");
  {
    // The round trip starts from the file and not from the events, so what the binary form already
    // changed, such as index 257, does not count as a difference. Each writer is stopped before
    // its output is read.
    BinaryEventReader in(binaryPath);
    ProtoCharacterEventWriter out(stream);
    for (const ICharacterEvent* e : in.Read()) {
      if (e) out.Write(*e);
    }
    out.Stop();
    ProtoCharacterEventReader back(stream);
    BinaryEventWriter copy(again);
    for (const ICharacterEvent* e : back.Read()) {
      if (e) copy.Write(*e);
    }
    copy.Stop();
  }
  EXPECT_EQ(ReadAll(again), ReadAll(binaryPath));
}

TEST_F(ProtoEventFileTest, RecordsAreFieldKeyLengthAndMessageWithNoHeader) {
  const std::string path = dir_.File("take.pb");
  ProtoCharacterEventWriter writer(path);
  EXPECT_TRUE(ReadAll(path).empty());
  writer.Write(ActiveEvent(2, 40, 1));
  writer.Write(Position2DEvent(0, 0, 1.0f, -2.5f));
  writer.Stop();
  // Field 2 and field 4, length-delimited; zeros are left out of a message.
  EXPECT_EQ(ReadAll(path), Hex("12 06 08 02 10 28 18 01  22 0a 1d 0000803f 25 000020c0"));

  const std::string empty = dir_.File("empty.pb");
  // A stream without any record is valid: the writer is only opened and stopped, and the reader
  // still reports its end.
  ProtoCharacterEventWriter(empty).Stop();
  ProtoCharacterEventReader reader(empty);
  EXPECT_EQ(Drain(reader), (std::vector<std::vector<std::uint8_t>>{{}})) << "only the end marker";
}

// One record of every kind, byte for byte: the messages' field numbers, the
// conversions and the values that are left out.
TEST_F(ProtoEventFileTest, EveryKindHasItsRecord) {
  const std::string path = dir_.File("take.pb");
  ProtoCharacterEventWriter writer(path);
  for (const auto& e : EveryKind()) writer.Write(*e);
  writer.Stop();
  const char* records[] = {
      "0a0c 0803 10e807 18 01 25 110080ff",  // shader colour, index 257 as 1, alpha kept
      "0a0a 10e907 18 02 2d 00000080",  // shader float -0, piece 0 left out
      "0a11 10ea07 18 ff01 30 f9ffffffffffffffff01",
      "1206 0802 1028 1801",
      "1a18 08ffffffffffffffffff01 1029 1880808080f8ffffffff01",
      "220a 1d 0000803f 25 000020c0",
      "2a0e 0801 1010 1d 01000000 25 caf24971",
      "320b 0802 1021 1801 25 00004cc1",
      "3a06 0803 1021 1804",
      "420b 0803 1032 1a05 15 0000b442",  // a quarter turn about y as its angles
      "4a15 0803 1032 1a0f 0d0000803f 1500000040 1d00004040",
      "5a19 0803 10ffffffff07 1a0f 0d00008040 1500000080 1d0000c040",
      "620e 0801 1010 1d0000003f 20 e490ff07",  // the light's alpha left out
      "6a05 1d 00004841",
      "7212 18 838404 20 fcf7eb07 28 879024 35 0000403f",
  };
  // Records follow each other without separators, so one comparison covers the whole file,
  // including the order of the records.
  std::string all;
  for (const char* r : records) all += r;
  EXPECT_EQ(ReadAll(path), Hex(all));
}

TEST_F(ProtoEventFileTest, WriterRefusesWhatItCannotWriteAndWritesNothingOfIt) {
  const std::string path = dir_.File("take.pb");
  ProtoCharacterEventWriter writer(path);
  writer.Write(ActiveEvent(0, 0, 1));
  // The good record before this call makes the byte check below meaningful: a refused event that
  // left even part of a record would show up after it.
  EXPECT_THROW(writer.Write(ShaderPropertyEvent(0, 1, 0, nullptr)), engine::ArgumentException);
  writer.Stop();
  EXPECT_EQ(ReadAll(path), Hex("12 02 18 01"));
  EXPECT_THROW(writer.Write(ActiveEvent(0, 0, 1)), engine::InvalidOperationException);
  EXPECT_THROW(ProtoCharacterEventReader(dir_.File("missing.pb")), engine::FileNotFoundException);
  EXPECT_THROW(ProtoCharacterEventWriter(dir_.File("no-folder/take.pb")), engine::IOException);
}

TEST_F(ProtoEventFileTest, DamagedStreamsStopWithAClearErrorAfterTheGoodRecords) {
  const auto good = Hex("12 06 08 02 10 28 18 01");  // an active event
  struct Case {
    const char* what;
    std::string bytes;  // appended to the good record
    // Part of the expected message is enough. It must not be empty, because an empty text is found
    // in every message, even the "" that stands for a stream read to its end.
    std::string error;
  };
  const Case cases[] = {
      {"a record cut in its message", "12 06 08 02 10", "end of stream"},
      {"a record cut in its length", "12", "end of stream"},
      {"a field key cut short", "92", "end of stream"},
      {"type tag 10", "52 00", "unknown type in ProtoCharacterEventReader::Read"},
      {"field 0", "02 00", "unknown type in ProtoCharacterEventReader::Read"},
      {"field 15", "7a 00", "unknown type in ProtoCharacterEventReader::Read"},
      {"a varint where a message belongs", "10 01", "unknown type in ProtoCharacterEventReader::Read"},
      {"a key longer than 32 bits", "ff ff ff ff ff 01", "not a valid varint"},
      {"a length far beyond any event", "12 ff ff ff ff 0f", "too long"},
      {"a message that does not parse", "42 03 1a 05 0d", "damaged record"},
      {"a shader property without a value", "0a 02 18 01", "without a value"},
      {"a shader property index above 255", "0a 08 18 ac 02 2d 00 00 80 3f", "index is out of range"},
      {"a light colour beyond 24 bits", "62 05 20 80 80 80 08", "out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto bytes = good;
    const auto tail = Hex(c.bytes);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    const auto [events, error] = ReadBroken(bytes);
    // The good record has to be handed out before the damage is met, so the reader must deliver
    // events as it goes and not check the whole stream first.
    EXPECT_EQ(events, 1u) << "the record before the damage is read";
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

TEST_F(ProtoEventFileTest, RandomAndMutatedStreamsEndCleanly) {
  const std::string source = dir_.File("take.pb");
  {
    ProtoCharacterEventWriter writer(source);
    for (const auto& e : EveryKind()) writer.Write(*e);
    writer.Stop();
  }
  const auto valid = ReadAll(source);
  // The fixed seed gives the same inputs on every run, so a failure can be repeated.
  std::mt19937 rng(7u);
  for (int i = 0; i < 1000; ++i) {
    auto bytes = valid;
    if (i % 3 == 0) {
      // The remainder is always below the size, so at least one byte is lost and the stream may
      // end up empty.
      bytes.resize(rng() % bytes.size());
    } else if (i % 3 == 1) {
      // A position can be picked twice or receive the byte it already had, so a stream may stay
      // valid. The test therefore accepts a normal end as well as an error.
      for (int f = 0; f < 3; ++f) bytes[rng() % bytes.size()] = static_cast<std::uint8_t>(rng());
    } else {
      bytes.resize(rng() % 64);
      for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
    }
    // Any outcome but a crash or a foreign exception: events, then an end
    // marker or one of the reader's errors.
    const std::string path = dir_.File("fuzz.pb");
    WriteAll(path, bytes);
    // Opening is inside the try too, unlike in ReadBroken, so a reader error from the constructor
    // is also an accepted outcome.
    try {
      ProtoCharacterEventReader reader(path);
      for (const ICharacterEvent* e : reader.Read()) {
        // ToString makes use of the decoded values, which damaged input can make unusual; the text
        // itself is dropped.
        if (e) (void)e->ToString();
      }
    } catch (const EventFileFormatException&) {
    } catch (const engine::IOException&) {
    }
  }
}

}  // namespace
}  // namespace Skitmaster
