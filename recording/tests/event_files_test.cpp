/*
 * Checks the binary event files by writing them, reading them back, and comparing bytes, values
 * and errors. The usual path is a writer that takes events through Write and is finished by Stop
 * or its destructor, then a reader whose Read gives a sequence stepped by MoveNext. Current is
 * null at the end marker that follows the last event of an intact file, so it is tested before
 * use. Events compare by the bytes Record gives for them, but rotations are stored as Euler
 * angles, lose a little precision, and are compared through RotationError within a bound. Damaged
 * and older files are built from raw bytes, independently of the writer.
 */
#include "recording/events/event_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "engine/testing/engine_fixture.h"
#include "engine/testing/small_disk.h"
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

// Four magic bytes, then a 16-bit version, low byte first, here 1. The damaged cases below vary
// these two parts separately.
const std::vector<std::uint8_t> kHeader = {0x63, 0x65, 0x76, 0x74, 0x01, 0x00};

// Joins the parts in the order given, with nothing between them; an empty part adds nothing.
std::vector<std::uint8_t> Concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// GoogleTest builds a new fixture object for each test, so tests do not share a folder or a
// factory, and file names such as take.bin can be used again.
class EventFileTest : public ::testing::Test {
 protected:
  TempDir dir_;
  BinaryEventFactory factory_;
};

TEST_F(EventFileTest, NewWriterHoldsTheSixByteHeaderAtOnce) {
  std::string path = dir_.File("empty.bin");
  auto writer = factory_.MakeWriter(path);
  // Read while the writer is still open: the header has to be on disk after construction, not only
  // once Stop has run.
  EXPECT_EQ(ReadAll(path), kHeader);
  writer->Stop();
  EXPECT_EQ(ReadAll(path), kHeader);

  auto reader = factory_.MakeReader(path);
  auto events = Drain(*reader);
  ASSERT_EQ(events.size(), 1u);  // the end marker alone
  EXPECT_TRUE(events[0].empty());
}

TEST_F(EventFileTest, WriterEmptiesAnExistingFile) {
  std::string path = dir_.File("old.bin");
  // The old content is longer than the header and differs from it, so a writer that overwrote
  // without truncating would leave 94 stray bytes behind.
  WriteAll(path, std::vector<std::uint8_t>(100, 0xAB));
  BinaryEventWriter(path).Stop();
  EXPECT_EQ(ReadAll(path), kHeader);
}

TEST_F(EventFileTest, RecordsFollowTheHeaderInWriteOrder) {
  std::string path = dir_.File("take.bin");
  auto writer = factory_.MakeWriter(path);
  ActiveEvent active(2, 40, 1);
  Position2DEvent pos(0, 0, 1.0f, -2.5f);
  // The position goes first although the other event was made first, because file order must
  // follow the calls to Write.
  writer->Write(pos);
  writer->Write(active);
  writer->Stop();
  // Numbers are stored low byte first. The first record is tag 4, piece 0, time 0, then 1.0f and
  // -2.5f, 20 bytes in all; the second is tag 2, piece 2, time 40 (hex 28) and the value 1, 16
  // bytes.
  EXPECT_EQ(ReadAll(path), Concat({kHeader, Hex("04000000 00000000 00000000 0000803f 000020c0"),
                                   Hex("02000000 02000000 28000000 01000000")}));

  // Event, event, end marker, then the sequence ends.
  auto reader = factory_.MakeReader(path);
  EventSequence seq = reader->Read();
  ASSERT_TRUE(seq.MoveNext());
  ASSERT_NE(seq.Current(), nullptr);
  EXPECT_EQ(seq.Current()->TypeTag(), Position2DEvent::STypeTag);
  ASSERT_TRUE(seq.MoveNext());
  ASSERT_NE(seq.Current(), nullptr);
  EXPECT_EQ(seq.Current()->TypeTag(), ActiveEvent::STypeTag);
  EXPECT_EQ(seq.Current()->Piece(), 2);
  EXPECT_EQ(seq.Current()->AbsoluteTime(), 40);
  ASSERT_TRUE(seq.MoveNext());
  EXPECT_EQ(seq.Current(), nullptr);
  // Asked twice, because a finished sequence must go on returning false and not start over or
  // throw.
  EXPECT_FALSE(seq.MoveNext());
  EXPECT_FALSE(seq.MoveNext());
}

TEST_F(EventFileTest, EveryTypeSurvivesTheFile) {
  std::vector<std::unique_ptr<ICharacterEvent>> events;
  events.push_back(std::make_unique<ShaderPropertyEvent>(3, 1000, 2,
                                                         std::make_shared<ColorShaderPropertyValue>(engine::Color32(255, 128, 0, 255))));
  events.push_back(std::make_unique<ShaderPropertyEvent>(3, 1001, 1, std::make_shared<FloatShaderPropertyValue>(0.25f)));
  events.push_back(std::make_unique<ShaderPropertyEvent>(3, 1002, 0, std::make_shared<IntShaderPropertyValue>(-7)));
  events.push_back(std::make_unique<ActiveEvent>(1, 1, 0));
  events.push_back(std::make_unique<SortingLayerEvent>(1, 2, 5));
  events.push_back(std::make_unique<Position2DEvent>(1, 3, 0.1f, 0.2f));
  events.push_back(std::make_unique<Scale2DEvent>(1, 4, 1.5f, 2.5f));
  events.push_back(std::make_unique<RotationEvent>(1, 5, 1, 345.5f));
  events.push_back(std::make_unique<SpriteEvent>(SpriteEvent::Make(1, 6, 12)));
  events.push_back(std::make_unique<Scale3DEvent>(1, 8, engine::Vector3(1, 1, 1)));
  events.push_back(std::make_unique<Position3DEvent>(1, 9, engine::Vector3(-3, 0, 12)));
  // Fields that are not set here keep their defaults, and these are compared too, since Record
  // covers the whole stored event.
  auto light = std::make_unique<LightEvent>();
  light->Intensity = 3;
  light->Color = {1, 2, 3, 255};
  events.push_back(std::move(light));
  auto ps = std::make_unique<ParticleSystemEvent>();
  ps->Rate = 100;
  events.push_back(std::move(ps));
  auto ambient = std::make_unique<OverrideAmbientLightingEvent>();
  ambient->Sky = {9, 8, 7, 255};
  ambient->Intensity = 0.75f;
  events.push_back(std::move(ambient));
  engine::Quaternion turn = engine::quat::Euler(10, 20, 30);

  std::string path = dir_.File("all.bin");
  auto writer = factory_.MakeWriter(path);
  for (const auto& e : events) writer->Write(*e);
  // Written after the list and kept out of it, because its angles do not come back bit for bit and
  // the byte comparison below would be too strict for it.
  writer->Write(Rotation3DEvent(4, 2000, turn));
  writer->Stop();

  auto reader = factory_.MakeReader(path);
  EventSequence seq = reader->Read();
  for (const auto& e : events) {
    ASSERT_TRUE(seq.MoveNext());
    ASSERT_NE(seq.Current(), nullptr);
    EXPECT_EQ(Record(*seq.Current()), Record(*e)) << e->ToString();
  }
  ASSERT_TRUE(seq.MoveNext());
  auto* rot = dynamic_cast<const Rotation3DEvent*>(seq.Current());
  ASSERT_NE(rot, nullptr);
  EXPECT_EQ(rot->Piece(), 4);
  EXPECT_EQ(rot->AbsoluteTime(), 2000);
  // The dot product of two unit quaternions is 1 or -1 when they are the same rotation, hence the
  // absolute value.
  EXPECT_NEAR(std::fabs(glm::dot(rot->Rotation, turn)), 1.0f, 1e-5f);
  ASSERT_TRUE(seq.MoveNext());
  EXPECT_EQ(seq.Current(), nullptr);
  EXPECT_FALSE(seq.MoveNext());
}

// The largest difference between two rotations' components, whatever
// their signs (q and -q are the same rotation).
float RotationError(const engine::Quaternion& a, const engine::Quaternion& b) {
  // Flips b when the two point to opposite sides. For b = -a the dot product is -1, the sign
  // becomes -1, and the differences come out as 0 rather than twice the components.
  const float sign = glm::dot(a, b) < 0.0f ? -1.0f : 1.0f;
  return std::max({std::fabs(a.w - sign * b.w), std::fabs(a.x - sign * b.x), std::fabs(a.y - sign * b.y),
                   std::fabs(a.z - sign * b.z)});
}

// The next event of `seq`, or null at its end marker or end.
const ICharacterEvent* NextEvent(EventSequence& seq) { return seq.MoveNext() ? seq.Current() : nullptr; }

// A take's worth of mixed events: runs of rotations of every length (one
// longer than the buffer), broken by other events, ending on rotations.
std::vector<std::unique_ptr<ICharacterEvent>> MixedTake() {
  // The seed is fixed, so tests that call this get the same take on each run of a build and a
  // failure can be repeated.
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> angle(0.0f, 360.0f);
  std::vector<std::unique_ptr<ICharacterEvent>> events;
  // Goes up by one per event, so an event's time is also its index in the list. The failure
  // messages print it to tell which event went wrong.
  int time = 0;
  // The lengths 7, 8 and 9 lie on both sides of a multiple of eight, and 17 is one past another.
  // The length 0 puts two pairs of other events next to each other with no rotation between them.
  // The runs hold 3049 rotations, followed by 18 other events in all and the 5 fixed rotations
  // below.
  for (int run : {1, 2, 7, 8, 9, 17, 3000, 0, 5}) {
    for (int i = 0; i < run; ++i) {
      events.push_back(std::make_unique<Rotation3DEvent>(i % 20, time++,
                                                         engine::quat::Euler(angle(rng), angle(rng), angle(rng))));
    }
    events.push_back(std::make_unique<Position3DEvent>(0, time++, engine::Vector3(angle(rng), -1.5f, 0.25f)));
    events.push_back(std::make_unique<ActiveEvent>(run % 3, time++, run % 2));
  }
  // Gimbal lock, level and half-turn rotations among them.
  for (engine::Vector3 d : {engine::Vector3(90, 30, 0), engine::Vector3(270, 0, 45), engine::Vector3(0, 0, 0),
                            engine::Vector3(0, 180, 0), engine::Vector3(359.999f, 0.001f, 180)}) {
    events.push_back(std::make_unique<Rotation3DEvent>(3, time++, engine::quat::Euler(d)));
  }
  return events;
}

TEST_F(EventFileTest, RotationsKeepTheirPlaceAndValueThroughTheFile) {
  const auto events = MixedTake();
  // Stopped, and left to the destructor: both write every rotation.
  for (bool stop : {true, false}) {
    SCOPED_TRACE(stop ? "stopped" : "destroyed");
    const std::string path = dir_.File(stop ? "stopped.bin" : "destroyed.bin");
    {
      // The inner block ends the writer's life before the file is opened for reading. When stop is
      // false, the destructor alone has to write out whatever is still buffered.
      auto writer = factory_.MakeWriter(path);
      for (const auto& e : events) writer->Write(*e);
      if (stop) writer->Stop();
    }
    auto reader = factory_.MakeReader(path);
    EventSequence seq = reader->Read();
    for (const auto& e : events) {
      const ICharacterEvent* read = NextEvent(seq);
      ASSERT_NE(read, nullptr);
      // Asserted, not just expected, because the static_cast to Rotation3DEvent further down
      // relies on the tags being equal.
      ASSERT_EQ(read->TypeTag(), e->TypeTag());
      EXPECT_EQ(read->Piece(), e->Piece());
      ASSERT_EQ(read->AbsoluteTime(), e->AbsoluteTime());
      if (auto* rotation = dynamic_cast<const Rotation3DEvent*>(e.get())) {
        // As close as the engine's own conversions come, which lose more
        // close to a quarter turn about x.
        const engine::Quaternion engineBack = engine::quat::Euler(engine::quat::EulerAngles(rotation->Rotation));
        // The floor of 4e-6 applies where the engine's round trip is nearly exact: an engine error
        // of 1e-6 doubles to 2e-6, so the bound stays 4e-6. Near a quarter turn about x an engine
        // error of 1e-3 raises it to 2e-3.
        const float bound = std::max(4e-6f, 2.0f * RotationError(engineBack, rotation->Rotation));
        EXPECT_LT(RotationError(static_cast<const Rotation3DEvent*>(read)->Rotation, rotation->Rotation), bound)
            << e->AbsoluteTime() << " engine " << RotationError(engineBack, rotation->Rotation);
      } else {
        EXPECT_EQ(Record(*read), Record(*e));
      }
    }
    ASSERT_TRUE(seq.MoveNext());
    EXPECT_EQ(seq.Current(), nullptr);
  }
}

// A take's files are written side by side, from buffers and lists that
// writers hand back for the ones after them: each file holds its own
// rotations, and so does each file of the next take.
TEST_F(EventFileTest, FilesWrittenSideBySideEachHoldTheirOwnRotations) {
  constexpr int kFiles = 7;
  // Gives the expected rotation from file and index alone, so nothing has to be stored for the
  // comparison. File 2, event 100 has the angles 39, 22 and 5; the same event of the next file is
  // 11 degrees away in y.
  auto rotationOf = [](int file, int i) { return engine::quat::Euler(0.37f * i + file, 11.0f * file, 0.05f * i); };
  for (int take = 0; take < 2; ++take) {
    SCOPED_TRACE("take " + std::to_string(take));
    // Several buffers a file, a different number in each take.
    const int events = 9000 + 4000 * take;
    std::vector<std::unique_ptr<ICharacterEventWriter>> writers;
    for (int f = 0; f < kFiles; ++f) {
      writers.push_back(factory_.MakeWriter(dir_.File("take" + std::to_string(take) + "_" + std::to_string(f))));
    }
    for (int i = 0; i < events; ++i) {
      // The files take turns event by event, so all seven writers have partly filled buffers at
      // the same time. Writing one file after another would not show a buffer shared by mistake.
      for (int f = 0; f < kFiles; ++f) writers[f]->Write(Rotation3DEvent(f, i, rotationOf(f, i)));
    }
    for (auto& w : writers) w->Stop();
    for (int f = 0; f < kFiles; ++f) {
      auto reader = factory_.MakeReader(dir_.File("take" + std::to_string(take) + "_" + std::to_string(f)));
      int i = 0;
      for (const ICharacterEvent* e : reader->Read()) {
        // The end marker arrives as a null event and must not be counted or dereferenced.
        if (!e) continue;
        ASSERT_EQ(e->Piece(), f);
        // Times were given out as 0, 1, 2 and so on, so a lost, repeated or swapped event shows up
        // at the first place it occurs.
        ASSERT_EQ(e->AbsoluteTime(), i);
        // Within the angles' rounding near a quarter turn; another file's
        // rotation would be far off.
        ASSERT_LT(RotationError(static_cast<const Rotation3DEvent*>(e)->Rotation, rotationOf(f, i)), 1e-2f)
            << "file " << f << " event " << i;
        ++i;
      }
      // The loop simply ends if a file is too short, so the count is what catches a missing tail.
      EXPECT_EQ(i, events) << "file " << f;
    }
  }
}

// What older takes hold: each rotation as the engine's Euler angles of it.
std::vector<std::uint8_t> OlderFile(const std::vector<std::unique_ptr<ICharacterEvent>>& events) {
  // Lays out the records by hand instead of using the event writer, so the result is a reference
  // that does not change along with the writer it is compared to.
  BinaryWriter w;
  for (std::uint8_t b : kHeader) w.WriteByte(b);
  for (const auto& e : events) {
    w.WriteInt32(e->TypeTag());
    if (auto* rotation = dynamic_cast<const Rotation3DEvent*>(e.get())) {
      w.WriteInt32(rotation->Piece());
      w.WriteInt32(rotation->AbsoluteTime());
      // Adding zero turns a negative zero into a positive one and leaves other values as they are.
      const engine::Vector3 angles = engine::quat::EulerAngles(rotation->Rotation) + engine::Vector3(0.0f);
      w.WriteFloat(angles.x);
      w.WriteFloat(angles.y);
      w.WriteFloat(angles.z);
    } else {
      // The tag is already written above, so Write adds only what follows it.
      e->Write(w);
    }
  }
  return w.bytes();
}

TEST_F(EventFileTest, AnOlderFileReadsAsItAlwaysDid) {
  const auto events = MixedTake();
  const auto older = OlderFile(events);
  const std::string path = dir_.File("older.bin");
  WriteAll(path, older);

  // Read: every event as the engine's own conversion reads it.
  BinaryReader stored(older);
  // Reads the six header bytes into a temporary buffer that is dropped, leaving `stored` at the
  // first record. From there it moves in step with the reader under test.
  stored.ReadBytes(std::vector<std::uint8_t>(6).data(), 6);
  auto reader = factory_.MakeReader(path);
  EventSequence seq = reader->Read();
  for (const auto& e : events) {
    const ICharacterEvent* read = NextEvent(seq);
    ASSERT_NE(read, nullptr);
    // Only the length of these bytes is used to cut the record out of the older file. For a
    // rotation the angles may differ in their last bits, so the stored bytes are what the reader
    // is held to.
    const auto bytes = Record(*e);
    std::vector<std::uint8_t> record(bytes.size());
    stored.ReadBytes(record.data(), record.size());
    if (read->TypeTag() == Rotation3DEvent::STypeTag) {
      // Skips tag, piece and time, four bytes each, to reach the three angles of the 24-byte
      // record.
      BinaryReader angles{std::span(record).subspan(12)};
      engine::Vector3 d;
      for (int k = 0; k < 3; ++k) d[k] = angles.ReadFloat();
      // Both sides start from the same stored angles, so no loss from turning a rotation into
      // angles comes in. The bound is therefore much tighter than elsewhere, a little over twice
      // the float epsilon of about 1.19e-7.
      EXPECT_LT(RotationError(static_cast<const Rotation3DEvent*>(read)->Rotation, engine::quat::Euler(d)), 2.5e-7f)
          << d.x << " " << d.y << " " << d.z;
      EXPECT_EQ(std::vector<std::uint8_t>(record.begin(), record.begin() + 12),
                std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 12));
    } else {
      EXPECT_EQ(Record(*read), record);
    }
  }
  ASSERT_TRUE(seq.MoveNext());
  EXPECT_EQ(seq.Current(), nullptr);

  // Written again: the same bytes, the angles within float rounding.
  const std::string again = dir_.File("again.bin");
  {
    auto writer = factory_.MakeWriter(again);
    for (const auto& e : events) writer->Write(*e);
    writer->Stop();
  }
  const auto now = ReadAll(again);
  // The loop below uses one offset for both files, which works only if they are equally long.
  ASSERT_EQ(now.size(), older.size());
  std::size_t at = kHeader.size();
  for (const auto& e : events) {
    const std::size_t size = Record(*e).size();
    if (e->TypeTag() == Rotation3DEvent::STypeTag) {
      EXPECT_TRUE(std::equal(now.begin() + at, now.begin() + at + 12, older.begin() + at));
      // Each reader sees just the 12 bytes of angles, so a wrong offset cannot run on into the
      // next record.
      BinaryReader a{std::span(now).subspan(at + 12, 12)}, b{std::span(older).subspan(at + 12, 12)};
      engine::Vector3 ours, theirs;
      for (int k = 0; k < 3; ++k) {
        ours[k] = a.ReadFloat();
        theirs[k] = b.ReadFloat();
        EXPECT_GE(ours[k], 0.0f);
        EXPECT_LT(ours[k], 360.0f);
        // Needed besides the range check, because -0.0f >= 0.0f is true and a negative zero would
        // pass it.
        EXPECT_FALSE(std::signbit(ours[k]));
      }
      // Single angles are compared only when x is more than a degree away from 90 and 270. With x
      // at 88 the three angles must match; with x at 89.5 only the rotation they make together is
      // compared.
      if (std::fabs(theirs.x - 90.0f) > 1.0f && std::fabs(theirs.x - 270.0f) > 1.0f) {
        for (int k = 0; k < 3; ++k) {
          // Angles near 0 and 360 are the same angle.
          const float apart = std::fabs(ours[k] - theirs[k]);
          // For 359.9996 and 0.0002 the plain difference is 359.9994, but the way round through
          // 360 is 0.0006, which passes.
          EXPECT_LT(std::min(apart, 360.0f - apart), 1e-3f) << e->AbsoluteTime() << " angle " << k;
        }
      } else {
        // Close to a quarter turn about x, y and z trade places: the same
        // rotation, to what the angles can hold there.
        const auto& q = static_cast<const Rotation3DEvent&>(*e).Rotation;
        // The same rule as for a round trip, but measured on the older file's angles: the new ones
        // may be at most twice as far off, or 4e-6 if that is more.
        const float bound = std::max(4e-6f, 2.0f * RotationError(engine::quat::Euler(theirs), q));
        EXPECT_LT(RotationError(engine::quat::Euler(ours), q), bound) << e->AbsoluteTime();
      }
    } else {
      EXPECT_TRUE(std::equal(now.begin() + at, now.begin() + at + size, older.begin() + at)) << e->ToString();
    }
    at += size;
  }
}

// The reader must not write a later value into an object that a caller still holds. Both events
// set the same property of the same piece, the case in which reusing one value object would go
// unnoticed without this check.
TEST_F(EventFileTest, ReadShaderValuesAreNotChangedUnderTheirHolder) {
  std::string path = dir_.File("values.bin");
  auto writer = factory_.MakeWriter(path);
  writer->Write(ShaderPropertyEvent(0, 0, 0, std::make_shared<FloatShaderPropertyValue>(1.0f)));
  writer->Write(ShaderPropertyEvent(0, 1, 0, std::make_shared<FloatShaderPropertyValue>(2.0f)));
  writer->Stop();

  auto reader = factory_.MakeReader(path);
  EventSequence seq = reader->Read();
  ASSERT_TRUE(seq.MoveNext());
  // Copies the pointer out of the event, so the value stays alive and reachable after the sequence
  // moves on.
  auto kept = static_cast<const ShaderPropertyEvent&>(*seq.Current()).PropertyValue;
  ASSERT_TRUE(seq.MoveNext());
  EXPECT_EQ(static_cast<FloatShaderPropertyValue&>(*kept).Value, 1.0f);
  EXPECT_EQ(static_cast<const FloatShaderPropertyValue&>(
                *static_cast<const ShaderPropertyEvent&>(*seq.Current()).PropertyValue)
                .Value,
            2.0f);
}

TEST_F(EventFileTest, AFailingEventLeavesNoPartialRecord) {
  std::string path = dir_.File("partial.bin");
  auto writer = factory_.MakeWriter(path);
  writer->Write(ActiveEvent(0, 0, 1));
  // A missing value makes Write throw. The writer must then drop any bytes already put down for
  // this event and stay usable for the next one.
  EXPECT_THROW(writer->Write(ShaderPropertyEvent(0, 1, 0, nullptr)), engine::ArgumentException);
  writer->Write(ActiveEvent(0, 2, 0));
  writer->Stop();
  auto reader = factory_.MakeReader(path);
  auto events = Drain(*reader);
  // The two good events and the end marker. A leftover piece of the failed record would shift the
  // bytes after it, and the second event would no longer match.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[1], Record(ActiveEvent(0, 2, 0)));
}

TEST_F(EventFileTest, StoppedWriterRefusesEvents) {
  std::string path = dir_.File("stopped.bin");
  BinaryEventWriter writer(path);
  writer.Stop();
  writer.Stop();  // a second stop changes nothing
  EXPECT_THROW(writer.Write(ActiveEvent(0, 0, 1)), engine::InvalidOperationException);
  // A rotation, which takes a way of its own into the buffer, too.
  EXPECT_THROW(writer.Write(Rotation3DEvent(1, 0, engine::quat::Euler(10.0f, 20.0f, 30.0f))),
               engine::InvalidOperationException);
  // Neither refused event may have reached the file, so it still holds the bare header.
  EXPECT_EQ(ReadAll(path), kHeader);
}

TEST_F(EventFileTest, WriterHoldsItsFileExclusivelyReadersShare) {
  std::string path = dir_.File("shared.bin");
  BinaryEventWriter writer(path);
  writer.Write(ActiveEvent(0, 0, 1));
  // The refusal has to come before the file is truncated, or the failed attempt would destroy what
  // the first writer has stored.
  EXPECT_THROW(BinaryEventWriter second(path), engine::IOException);
  writer.Stop();
  // 6 header bytes and one 16-byte record, 22 in all.
  EXPECT_EQ(ReadAll(path).size(), kHeader.size() + 16);  // the refused writer emptied nothing

  BinaryEventReader first(path);
  BinaryEventReader second(path);
  // The reader opened second is drained first: each keeps its own place in the file, so one
  // reaching the end does not move the other. Each gives the event and the end marker.
  EXPECT_EQ(Drain(second).size(), 2u);
  EXPECT_EQ(Drain(first).size(), 2u);
}

TEST_F(EventFileTest, WriterInAMissingFolderFails) {
  // The writer does not create missing folders on the way to its file; it fails in the
  // constructor, before any event is taken.
  EXPECT_THROW(BinaryEventWriter(dir_.File("no/such/folder.bin")), engine::IOException);
}

// The disk fills up in the middle of a long take, whose records reach the
// file while later ones are being written: the writer says so, what reached
// the file reads back in order, and with room again the next file is whole.
TEST_F(EventFileTest, AFullDiskFailsTheWriterWithItsReasonAndTheNextFileIsWhole) {
  constexpr int kEvents = 40000;  // about a megabyte
  auto write = [&](const std::string& path) {
    auto writer = factory_.MakeWriter(path);
    for (int i = 0; i < kEvents; ++i) {
      writer->Write(Rotation3DEvent(i % 20, i, engine::quat::Euler(0.01f * i, 2.0f, 3.0f)));
      // Every third rotation is followed by another kind of event with the same time. A whole take
      // is 40000 records of 24 bytes and 13334 of 16, or 1173344 bytes after the header.
      if (i % 3 == 0) writer->Write(ActiveEvent(i % 20, i, i % 2));
    }
    // Stop belongs to the attempt as well, since records still buffered are written there and can
    // fail just as those during Write.
    writer->Stop();
  };
  auto readTimes = [&](const std::string& path, std::string& error) {
    std::vector<std::int32_t> times;
    auto reader = factory_.MakeReader(path);
    // A file cut inside a record ends in this exception. It is caught here so that the times read
    // up to then are still returned, with the message passed out through `error`.
    try {
      for (const ICharacterEvent* e : reader->Read()) {
        if (e && e->TypeTag() == Rotation3DEvent::STypeTag) times.push_back(e->AbsoluteTime());
      }
    } catch (const engine::EndOfStreamException& e) {
      error = e.what();
    }
    return times;
  };
  const std::string full = dir_.File("full.bin");
  {
    // The limit lasts only for this block. It must be gone before the next file is written, which
    // needs the full length.
    engine::testing::FileSizeLimit limit(256 * 1024);
    try {
      write(full);
      ADD_FAILURE() << "the writer did not fail";
    } catch (const engine::IOException& e) {
      // The message must carry the system's reason as well as the path, so that a failed take can
      // be traced to its cause from the log or the screen.
      EXPECT_NE(std::string(e.what()).find("File too large"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(full), std::string::npos) << e.what();
    }
  }
  std::string error;
  const std::vector<std::int32_t> kept = readTimes(full, error);
  // Three rotations and one other event take 88 bytes, so 256 KiB has room for roughly 8900
  // rotations, well between these two bounds.
  ASSERT_GT(kept.size(), 1000u);
  ASSERT_LT(kept.size(), static_cast<std::size_t>(kEvents));
  // What was kept must be an unbroken beginning of the take. A buffer lost or written out of order
  // would leave a gap or a jump in the times.
  for (std::size_t i = 0; i < kept.size(); ++i) ASSERT_EQ(kept[i], static_cast<std::int32_t>(i));

  const std::string next = dir_.File("next.bin");
  write(next);
  // readTimes sets the text only when reading fails, so the message from the cut file would
  // otherwise still be there for the check below.
  error.clear();
  EXPECT_EQ(readTimes(next, error).size(), static_cast<std::size_t>(kEvents));
  EXPECT_EQ(error, "");
}

TEST_F(EventFileTest, DisposedReaderIsClosed) {
  std::string path = dir_.File("disposed.bin");
  BinaryEventWriter(path).Stop();
  BinaryEventReader reader(path);
  reader.Dispose();
  // Read itself does not fail on a closed reader; the error comes with the first step of the
  // sequence.
  EventSequence seq = reader.Read();
  EXPECT_THROW(seq.MoveNext(), engine::InvalidOperationException);

  // Closed in the middle of a run of rotations, which are read together:
  // the rest of the run is not handed out either.
  path = dir_.File("run.bin");
  {
    BinaryEventWriter writer(path);
    for (int i = 0; i < 10; ++i) writer.Write(Rotation3DEvent(1, i, engine::quat::Euler(0.0f, 0.0f, 10.0f * i)));
  }
  BinaryEventReader runReader(path);
  EventSequence run = runReader.Read();
  ASSERT_TRUE(run.MoveNext());
  ASSERT_TRUE(run.MoveNext());
  ASSERT_NE(run.Current(), nullptr);
  // The second event has been handed out, so eight of the ten are still to come when the reader is
  // closed.
  EXPECT_EQ(run.Current()->AbsoluteTime(), 1);
  runReader.Dispose();
  EXPECT_THROW(run.MoveNext(), engine::InvalidOperationException);
}

// --- Damaged files ---

enum class Failure { Header, Version, EndOfStream, UnknownType, UnknownKind };

// One damaged file and how it must fail. The failure kind selects the expected exception type and,
// together with the file's length, whether the constructor or the sequence reports it.
struct DamagedCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  Failure failure;
  const char* message;      // the start of the error's message
  std::size_t goodEvents;   // events yielded before the failure
};

std::vector<DamagedCase> DamagedCases() {
  auto active = Record(ActiveEvent(2, 40, 1));
  auto shader = Record(ShaderPropertyEvent(3, 1000, 2, std::make_shared<IntShaderPropertyValue>(1)));
  auto badKind = shader;
  // Twelve bytes of tag, piece and time and one more byte come before the value kind, which puts
  // it at offset 13.
  badKind[13] = 3;
  auto bigKind = shader;
  bigKind[13] = 0xFF;
  // One byte short, 15 of 16, so the tag and most fields are readable and only the last one fails.
  std::vector<std::uint8_t> cut(active.begin(), active.end() - 1);
  auto turn = Record(Rotation3DEvent(1, 16, engine::quat::Euler(10, 20, 30)));
  // 21 of 24 bytes: the cut falls inside the last angle.
  std::vector<std::uint8_t> turnCut(turn.begin(), turn.end() - 3);
  // Where the damage lies decides the error. Three bytes are too few for the magic and count as a
  // wrong file, while five bytes have the right magic but half a version and fail as a cut stream.
  // Rotations that stand whole before the damage must still be yielded, even when they are read as
  // a run.
  return {
      {"rotation cut after three whole ones", Concat({kHeader, turn, turn, turn, turnCut}), Failure::EndOfStream,
       "Unable to read beyond", 3},
      {"unknown tag after rotations", Concat({kHeader, turn, turn, Hex("0a000000")}), Failure::UnknownType,
       "unknown type in BinaryEventReader::Read", 2},
      {"empty file", {}, Failure::Header, "not a valid BinaryEventReader file", 0},
      {"three bytes", Hex("636576"), Failure::Header, "not a valid BinaryEventReader file", 0},
      {"wrong magic", Hex("63657678 0100"), Failure::Header, "not a valid BinaryEventReader file", 0},
      {"version 2", Hex("63657674 0200"), Failure::Version, "unsupported BinaryEventReader version:2", 0},
      {"version -1", Hex("63657674 ffff"), Failure::Version, "unsupported BinaryEventReader version:-1", 0},
      {"magic and one byte", Hex("63657674 01"), Failure::EndOfStream, "Unable to read beyond", 0},
      {"tag 10", Concat({kHeader, active, Hex("0a000000 00000000 00000000")}), Failure::UnknownType,
       "unknown type in BinaryEventReader::Read", 1},
      {"tag 0", Concat({kHeader, Hex("00000000 00000000 00000000")}), Failure::UnknownType,
       "unknown type in BinaryEventReader::Read", 0},
      {"tag 15", Concat({kHeader, active, active, Hex("0f000000")}), Failure::UnknownType,
       "unknown type in BinaryEventReader::Read", 2},
      {"negative tag", Concat({kHeader, Hex("ffffffff")}), Failure::UnknownType,
       "unknown type in BinaryEventReader::Read", 0},
      {"value kind 3", Concat({kHeader, badKind}), Failure::UnknownKind, "unknown shader property value kind", 0},
      {"value kind 255", Concat({kHeader, active, bigKind}), Failure::UnknownKind,
       "unknown shader property value kind", 1},
      {"record cut in its payload", Concat({kHeader, active, cut}), Failure::EndOfStream, "Unable to read beyond", 1},
      {"record cut in its tag", Concat({kHeader, Hex("0200")}), Failure::EndOfStream, "Unable to read beyond", 0},
      {"shader value cut", Concat({kHeader, std::vector<std::uint8_t>(shader.begin(), shader.end() - 2)}),
       Failure::EndOfStream, "Unable to read beyond", 0},
  };
}

TEST_F(EventFileTest, DamagedFilesFailClearlyAfterTheirGoodEvents) {
  for (const auto& c : DamagedCases()) {
    SCOPED_TRACE(c.name);
    std::string path = dir_.File("damaged.bin");
    WriteAll(path, c.bytes);
    std::size_t yielded = 0;
    std::string message;
    bool headerFailed = false;
    try {
      // The constructor checks the header, so those errors go to the outer catch. Errors in
      // records arise in MoveNext and are caught inside, where the sequence can still be asked
      // again.
      BinaryEventReader reader(path);
      EventSequence seq = reader.Read();
      try {
        while (seq.MoveNext()) {
          // Null here means the end marker, that is, the damage was taken for a normal end of the
          // file.
          ASSERT_NE(seq.Current(), nullptr) << "reached the end marker without failing";
          ++yielded;
        }
      } catch (const engine::Exception& e) {
        message = e.what();
        // A cut file gives the engine's stream exception; the other failure kinds give
        // EventFileFormatException.
        bool rightType = c.failure == Failure::EndOfStream
                             ? dynamic_cast<const engine::EndOfStreamException*>(&e) != nullptr
                             : dynamic_cast<const EventFileFormatException*>(&e) != nullptr;
        EXPECT_TRUE(rightType) << message;
        EXPECT_FALSE(seq.MoveNext());  // the sequence ends with its error
      }
    } catch (const engine::Exception& e) {
      headerFailed = true;
      message = e.what();
      bool rightType = c.failure == Failure::EndOfStream
                           ? dynamic_cast<const engine::EndOfStreamException*>(&e) != nullptr
                           : dynamic_cast<const EventFileFormatException*>(&e) != nullptr;
      EXPECT_TRUE(rightType) << message;
    }
    // Five bytes fall short of the six-byte header and fail in the constructor. A header with two
    // bytes of a tag makes eight, so that one opens and fails in the sequence.
    bool expectHeaderFailure = c.failure == Failure::Header || c.failure == Failure::Version ||
                               (c.failure == Failure::EndOfStream && c.bytes.size() < kHeader.size());
    EXPECT_EQ(headerFailed, expectHeaderFailure);
    // Searching backwards from position 0 can only match at the very start, so this tests for a
    // prefix. It also fails when no error came at all, since the message is then empty.
    EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
    EXPECT_EQ(yielded, c.goodEvents);
  }
}

TEST_F(EventFileTest, MissingFileIsFileNotFound) {
  EXPECT_THROW(BinaryEventReader(dir_.File("absent.bin")), engine::FileNotFoundException);
}

// A FIFO in place of an event file would never end: it is refused at once,
// with a line naming it.
TEST_F(EventFileTest, AFifoInPlaceOfAnEventFileIsRefusedAtOnce) {
  const std::string fifo = dir_.File("take.bin");
  // Opening a FIFO for reading normally blocks until something opens it for writing, and nothing
  // does here. A reader that opened it like a plain file would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  engine::testing::LogCapture log;
  EXPECT_THROW(factory_.MakeReader(fifo), engine::IOException);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "refused '" + fifo + "': it is a FIFO, not a regular file"));
}

// A damaged file's NaN or infinite numbers would carry a piece out of
// sight: those events are left out, with one line for the file, and the
// events around them play.
TEST_F(EventFileTest, EventsWithNumbersThatAreNotFiniteAreLeftOutAndLoggedOnce) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const std::string path = dir_.File("take.bin");
  auto writer = factory_.MakeWriter(path);
  writer->Write(Position2DEvent(0, 0, 1.0f, 2.0f));
  // The writer takes these four events without an error; leaving them out falls to the reader.
  writer->Write(Position2DEvent(0, 10, nan, 2.0f));
  writer->Write(Position3DEvent(1, 20, engine::Vector3(0.0f, inf, 0.0f)));
  writer->Write(Scale2DEvent(0, 30, 1.0f, -inf));
  writer->Write(RotationEvent(0, 40, 0, nan));
  writer->Write(Position2DEvent(0, 50, 3.0f, 4.0f));
  writer->Stop();
  // A run of rotations with one whose angle is not a number in its middle,
  // which the writer would never store.
  auto turn = [](std::int32_t time) { return Record(Rotation3DEvent(1, time, engine::quat::Euler(10, 20, 30))); };
  auto badTurn = turn(61);
  const std::vector<std::uint8_t> nanBits = Hex("0000c07f");
  // Offset 16 is past tag, piece and time and the first angle, so the second angle becomes the
  // NaN.
  std::copy(nanBits.begin(), nanBits.end(), badTurn.begin() + 16);
  auto bytes = ReadAll(path);
  // Added after Stop. The end marker is not stored in the file, so bytes put at the end are read
  // as further records.
  for (const auto& r : {turn(60), badTurn, turn(62)}) bytes.insert(bytes.end(), r.begin(), r.end());
  WriteAll(path, bytes);
  // Starts after the writing is done, so only lines logged while reading are counted.
  engine::testing::LogCapture log;
  auto reader = factory_.MakeReader(path);
  std::vector<std::int32_t> times;
  for (const ICharacterEvent* e : reader->Read()) {
    if (e) times.push_back(e->AbsoluteTime());
  }
  // The events at 10, 20, 30, 40 and 61 are gone. Those at 60 and 62 must stay, although they
  // belong to the same run of rotations as the bad one.
  EXPECT_EQ(times, (std::vector<std::int32_t>{0, 50, 60, 62}));
  // Five events were left out, but the file gets a single line.
  EXPECT_EQ(log.Count(engine::LogType::Error), 1);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "the event file '" + path +
                                                       "' holds events with a number that is not finite"));
}

}  // namespace
}  // namespace Skitmaster
