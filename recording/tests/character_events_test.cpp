/*
 * Checks that recorded character events keep their stored byte form, survive a read back and
 * change a scene object as expected when applied. One table of sample events with their bytes
 * drives the write, read-back and finite-number tests, so a row added there is covered by all
 * three. In the layout tests an event goes through Record to bytes and through BinaryReader back
 * to an event; the type tag comes first and has to be consumed before the type's own Read. The
 * Apply tests build small objects and inspect their components afterwards. The angle tests hold
 * EventAngles and the engine to the same rotations.
 */
#include "recording/events/character_events.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <functional>
#include <limits>
#include <memory>
#include <type_traits>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/lighting.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/testing/engine_fixture.h"
#include "recording/events/event_angles.h"
#include "recording/events/recordable_object.h"
#include "recording/tests/test_util.h"
#include "stage/characters/character.h"
#include "stage/settings/character_event_context.h"
#include "stage/settings/override_ambient_lighting.h"

namespace Skitmaster {
namespace {

using namespace CharacterEvents;
using engine::Color32;
using engine::Quaternion;
using engine::Vector3;
using testing::Hex;
using testing::Record;
namespace quat = engine::quat;

std::shared_ptr<ShaderPropertyValue> ColorValue(Color32 c) { return std::make_shared<ColorShaderPropertyValue>(c); }

// The name hides nothing but is the same as the engine's component, which is why that one is
// written engine::render::Light further down. The alpha given here stays in the event but is left
// out of its record.
LightEvent Light(int piece, int time, float intensity, Color32 color) {
  LightEvent e;
  e.SetPiece(piece);
  e.SetAbsoluteTime(time);
  e.Intensity = intensity;
  e.Color = color;
  return e;
}

ParticleSystemEvent Particles(int piece, int time, float rate) {
  ParticleSystemEvent e;
  e.SetPiece(piece);
  e.SetAbsoluteTime(time);
  e.Rate = rate;
  return e;
}

// Piece and time stay at their defaults; the expected bytes and the expected log line both count
// on these being 0.
OverrideAmbientLightingEvent Ambient(Color32 sky, Color32 equator, Color32 ground, float intensity) {
  OverrideAmbientLightingEvent e;
  e.Sky = sky;
  e.Equator = equator;
  e.Ground = ground;
  e.Intensity = intensity;
  return e;
}

// A sample event and the record it must produce. The bytes are hex text whose blanks only set the
// fields apart: little-endian four-byte integers for tag, piece and time, then the type's own
// data. The light row reads as tag 0x0c = 12, piece 1, time 0x10 = 16, intensity 0.5 as 0000003f,
// then one byte each for red, green and blue.
struct LayoutCase {
  const char* name;
  std::function<std::unique_ptr<ICharacterEvent>()> make;
  const char* bytes;
};

// Keeps a copy of the event in a function that makes a fresh heap object at each call, so several
// tests can walk the table without sharing an object. Where a test wants the object at once, it
// calls the result on the spot, hence the extra brackets after Maker(...).
template <typename E>
std::function<std::unique_ptr<ICharacterEvent>()> Maker(E e) {
  return [e] { return std::make_unique<E>(e); };
}

// Every event type, byte for byte; the first five are the documented examples.
const LayoutCase kLayouts[] = {
    {"active", Maker(ActiveEvent(2, 40, 1)), "02000000 02000000 28000000 01000000"},
    {"position2d", Maker(Position2DEvent(0, 0, 1.0f, -2.5f)), "04000000 00000000 00000000 0000803f 000020c0"},
    {"shader colour", Maker(ShaderPropertyEvent(3, 1000, 2, ColorValue({255, 128, 0, 255}))),
     "01000000 03000000 e8030000 02 00 ff8000ff"},
    {"light", Maker(Light(1, 16, 0.5f, {255, 200, 100, 255})), "0c000000 01000000 10000000 0000003f ff c8 64"},
    {"shader float", Maker(ShaderPropertyEvent(0, 0, 1, std::make_shared<FloatShaderPropertyValue>(1.0f))),
     "01000000 00000000 00000000 01 01 0000803f"},
    {"shader int", Maker(ShaderPropertyEvent(0, 0, 0, std::make_shared<IntShaderPropertyValue>(-2))),
     "01000000 00000000 00000000 00 02 feffffff"},
    {"shader index low byte", Maker(ShaderPropertyEvent(0, 0, 257, std::make_shared<IntShaderPropertyValue>(0))),
     "01000000 00000000 00000000 01 02 00000000"},
    {"sorting layer", Maker(SortingLayerEvent(1, 5, 6)), "03000000 01000000 05000000 06000000"},
    {"scale2d", Maker(Scale2DEvent(0, 0, 2.0f, 3.0f)), "05000000 00000000 00000000 00000040 00004040"},
    {"rotation", Maker(RotationEvent(1, 2, 1, 30.0f)), "06000000 01000000 02000000 01000000 0000f041"},
    {"sprite", Maker(SpriteEvent::Make(0, 0, -1)), "07000000 00000000 00000000 ffffffff"},
    {"rotation3d identity", Maker(Rotation3DEvent(4, 8, quat::Identity())),
     "08000000 04000000 08000000 00000000 00000000 00000000"},
    {"scale3d", Maker(Scale3DEvent(0, 0, {1.0f, 2.0f, 3.0f})), "09000000 00000000 00000000 0000803f 00000040 00004040"},
    {"position3d", Maker(Position3DEvent(2, 7, {-1.0f, 0.5f, 4.0f})),
     "0b000000 02000000 07000000 000080bf 0000003f 00008040"},
    {"particles", Maker(Particles(0, 16, 12.5f)), "0d000000 00000000 10000000 00004841"},
    {"ambient", Maker(Ambient({1, 2, 3, 255}, {4, 5, 6, 255}, {7, 8, 9, 255}, 1.5f)),
     "0e000000 00000000 00000000 010203 040506 070809 0000c03f"},
};

// A round trip alone would not notice a writer and a reader that changed together; the fixed bytes
// do, and takes already stored depend on them.
TEST(CharacterEventLayout, EveryTypeWritesItsDocumentedBytes) {
  for (const auto& c : kLayouts) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Record(*c.make()), Hex(c.bytes));
  }
}

TEST(CharacterEventLayout, EveryTypeReadsBackWhatItWrote) {
  for (const auto& c : kLayouts) {
    SCOPED_TRACE(c.name);
    auto original = c.make();
    auto bytes = Record(*original);
    BinaryReader reader(bytes);
    // The Read functions start at the piece, so the tag is taken off here. A mismatch ends the
    // whole test, because the tag chooses the reader below.
    ASSERT_EQ(reader.ReadInt32(), original->TypeTag());
    std::vector<std::uint8_t> again;
    // Each type has its own static Read, so the tag is mapped to a type by hand. A type added to
    // the table without a case here ends in the default and fails.
    switch (original->TypeTag()) {
      case 1: {
        auto e = ShaderPropertyEvent::Read(reader);
        // The index is stored as its low byte.
        EXPECT_EQ(e.PropertyIndex, static_cast<const ShaderPropertyEvent&>(*original).PropertyIndex & 0xFF);
        again = Record(e);
        break;
      }
      case 2: again = Record(ActiveEvent::Read(reader)); break;
      case 3: again = Record(SortingLayerEvent::Read(reader)); break;
      case 4: again = Record(Position2DEvent::Read(reader)); break;
      case 5: again = Record(Scale2DEvent::Read(reader)); break;
      case 6: again = Record(RotationEvent::Read(reader)); break;
      case 7: again = Record(SpriteEvent::Read(reader)); break;
      case 8: again = Record(Rotation3DEvent::Read(reader)); break;
      case 9: again = Record(Scale3DEvent::Read(reader)); break;
      case 11: again = Record(Position3DEvent::Read(reader)); break;
      case 12: again = Record(LightEvent::Read(reader)); break;
      case 13: again = Record(ParticleSystemEvent::Read(reader)); break;
      case 14: again = Record(OverrideAmbientLightingEvent::Read(reader)); break;
      default: FAIL() << "no reader for tag " << original->TypeTag();
    }
    // The first check catches a Read that takes too few bytes. The second compares records rather
    // than fields, so data that the format narrows still passes: shader index 257 is written as 1,
    // read as 1 and written as 1 again.
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(again, bytes);
  }
}

// The sizes the writer reserves and the reader reads ahead by are those of
// the records written.
TEST(CharacterEventLayout, EveryTypesRecordIsAsLongAsItsFieldsSay) {
  // The type arrives as an empty std::type_identity, so the lambda can name E and build the event
  // itself. The table plays no part here: a type missing from it is still measured if
  // ForEachEventType visits it.
  ForEachEventType([&]<typename E>(std::type_identity<E>) {
    E e;
    // Writing a shader event without a value throws, so one is set first. Its kind makes no
    // difference to the length, as a colour, a float and an int each take four bytes after the
    // index and kind bytes: 12 + 1 + 1 + 4 = 18.
    if constexpr (std::is_same_v<E, ShaderPropertyEvent>) e.PropertyValue = ColorValue({1, 2, 3, 4});
    EXPECT_EQ(Record(e).size(), kRecordSize<E>) << kEventTypeName<E>;
    EXPECT_LE(kRecordSize<E>, kMaxRecordSize);
  });
  // Twelve bytes of tag, piece and time, then three colours of three bytes and a four-byte
  // intensity: 12 + 9 + 4 = 25. A longer event type has to change this number.
  EXPECT_EQ(kMaxRecordSize, 12u + 13u) << "the ambient lighting event";
}

// Alpha is not in the record, so the reader fills in 255 whatever the event held when written. The
// inputs use alphas other than 255 on purpose; with 255 a lost alpha would not show.
TEST(CharacterEventLayout, ColoursWithoutAlphaReadBackOpaque) {
  BinaryReader r(Record(Light(1, 16, 0.5f, {255, 200, 100, 10})));
  r.ReadInt32();
  EXPECT_EQ(LightEvent::Read(r).Color, Color32(255, 200, 100, 255));

  BinaryReader a(Record(Ambient({1, 2, 3, 0}, {4, 5, 6, 1}, {7, 8, 9, 2}, 1.0f)));
  a.ReadInt32();
  auto e = OverrideAmbientLightingEvent::Read(a);
  EXPECT_EQ(e.Sky, Color32(1, 2, 3, 255));
  EXPECT_EQ(e.Equator, Color32(4, 5, 6, 255));
  EXPECT_EQ(e.Ground, Color32(7, 8, 9, 255));
}

// The missing value is accepted by the constructor and refused only by Write, so an event can
// exist in a state that cannot be stored.
TEST(CharacterEventLayout, ShaderEventWithoutValueIsRefused) {
  ShaderPropertyEvent e(0, 0, 0, nullptr);
  BinaryWriter w;
  EXPECT_THROW(e.Write(w), engine::ArgumentException);
}

// z, then x, then y: the one convention stored files rely on.
TEST(EulerConvention, Rotation3DStoresEngineEulerAngles) {
  auto bytes = Record(Rotation3DEvent(0, 0, quat::AngleAxis(90.0f, {0, 1, 0})));
  BinaryReader r(bytes);
  // Skips tag, piece and time to reach the three angles, which are stored in degrees.
  r.ReadInt32();
  r.ReadInt32();
  r.ReadInt32();
  // Declarators in one declaration are initialised from left to right, so x, y and z take the
  // floats in file order. As arguments of a single call the three reads would have no fixed order.
  float x = r.ReadFloat(), y = r.ReadFloat(), z = r.ReadFloat();
  EXPECT_NEAR(x, 0.0f, 1e-3f);
  EXPECT_NEAR(y, 90.0f, 1e-3f);
  EXPECT_NEAR(z, 0.0f, 1e-3f);

  // A rotation with all three angles reads back as the same rotation (up to sign).
  Quaternion q = quat::Euler(30.0f, 200.0f, 75.0f);
  BinaryReader back(Record(Rotation3DEvent(0, 0, q)));
  back.ReadInt32();
  Quaternion read = Rotation3DEvent::Read(back).Rotation;
  // q and -q are the same rotation, and the way through angles may return either. The absolute dot
  // product is 1 for both, where comparing components would fail on a flipped sign.
  EXPECT_NEAR(std::fabs(glm::dot(q, read)), 1.0f, 1e-5f);
}

TEST(EulerConvention, EulerAppliesZThenXThenY) {
  // Roll 90 about z first takes +x to +y; then 90 about x takes +y to +z;
  // then 90 about y takes +z to +x.
  Vector3 v = quat::Euler(90.0f, 90.0f, 90.0f) * Vector3(1, 0, 0);
  // The order is what this result proves: turning about x, then y, then z would leave +x in place,
  // take it to -z and leave it there, ending at (0, 0, -1).
  EXPECT_NEAR(v.x, 1.0f, 1e-5f);
  EXPECT_NEAR(v.y, 0.0f, 1e-5f);
  EXPECT_NEAR(v.z, 0.0f, 1e-5f);
}

// Make reduces a full rotation to a flag for the half turn about y and a roll in degrees. What
// does not fit is dropped without an error, as the quarter turn shows, so a caller has to know
// beforehand that the rotation fits.
TEST(RotationEventMake, KeepsOnlyTheHalfTurnAboutYAndTheRoll) {
  struct Case {
    Vector3 euler;
    int y;
    float z;
  } cases[] = {
      {{0, 180, 20}, 1, 20.0f},
      {{0, 90, 0}, 0, 0.0f},  // a quarter turn about y is not representable
      {{0, 0, 30}, 0, 30.0f},
      {{0, 180, 0}, 1, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.euler.y) + "/" + ::testing::PrintToString(c.euler.z));
    auto e = RotationEvent::Make(3, 9, quat::Euler(c.euler));
    EXPECT_EQ(e.Piece(), 3);
    EXPECT_EQ(e.AbsoluteTime(), 9);
    EXPECT_EQ(e.Y, c.y);
    // Brings a roll given as a negative angle into the range of the expected one: -330 becomes 30,
    // and 20 becomes 380 and then 20 again.
    EXPECT_NEAR(std::fmod(e.Z + 360.0f, 360.0f), c.z, 1e-3f);
  }
  // No rotation at all does not count as a 2-D rotation, although a flag of 0 and a roll of 0
  // could express it.
  EXPECT_FALSE(RotationEvent::IsRotation2D(quat::Identity()));
}

// Positions are tested by z against 0, scales by z against 1. The tolerance grows with the values
// compared: beside 1 a difference of 5e-7 is ignored and 1e-5 is not, while beside 0 even 1e-7
// counts.
TEST(DimensionTests, UseTheEnginesApproximateEquality) {
  EXPECT_FALSE(Position2DEvent::Is2DPosition({3, 4, 0.0001f}));
  EXPECT_TRUE(Position2DEvent::Is2DPosition({3, 4, 0}));
  // Against 0 only values below about 1e-37 count: a tiny depth is still 3-D.
  EXPECT_FALSE(Position2DEvent::Is2DPosition({3, 4, 1e-7f}));
  EXPECT_TRUE(Scale2DEvent::IsScale2D({2, 2, 1.0000005f}));
  EXPECT_FALSE(Scale2DEvent::IsScale2D({2, 2, 1.00001f}));
}

TEST(CharacterEventText, OneLineForLogs) {
  // A plain array, because the initializer list of a vector would have to copy the unique
  // pointers. The text is compared to the letter, blanks included, so a changed log line has to be
  // changed here too. Alpha appears in the text even for colours whose record leaves it out, as
  // the ground colour's 0 shows.
  const std::pair<std::unique_ptr<ICharacterEvent>, const char*> cases[] = {
      {Maker(ActiveEvent(2, 40, 1))(), "Piece:2 AbsoluteTime:40 active:1"},
      {Maker(SortingLayerEvent(1, 5, 6))(), "Piece:1 AbsoluteTime:5 sorting layer:6"},
      {Maker(Position2DEvent(0, 0, 1.0f, -2.5f))(), "Type: position2D Piece:0 AbsoluteTime:0 X:1 Y:-2.5"},
      {Maker(Scale3DEvent(0, 1, {1, 2, 3}))(), "Type: 3d scalePiece:0 AbsoluteTime:1 X:1 Y:2 Z:3"},
      {Maker(Light(1, 16, 0.5f, {255, 200, 100, 255}))(),
       "Piece:1 AbsoluteTime:16 Intensity:0.5Color:RGBA(255, 200, 100, 255)"},
      {Maker(ShaderPropertyEvent(3, 1000, 2, ColorValue({255, 128, 0, 255})))(), "CharacterEvents.ShaderPropertyEvent"},
      {Maker(Scale2DEvent(4, 9, 2.0f, 0.25f))(), "Type: 2d scale Piece:4 AbsoluteTime:9 X:2 Y:0.25"},
      {Maker(RotationEvent(1, 2, 1, 30.5f))(), "Type: rotation Piece:1 AbsoluteTime:2 Y:1 Z:30.5"},
      {Maker(SpriteEvent::Make(0, 7, -1))(), "Type: sprite Piece:0 AbsoluteTime:7 SpriteId:-1"},
      {Maker(Rotation3DEvent(4, 8, quat::Identity()))(), "Type: rotation Piece:4 AbsoluteTime:8 Rotation:(0, 0, 0, 1)"},
      {Maker(Position3DEvent(2, 7, {-1.0f, 0.5f, 4.0f}))(),
       "Type: position3D Piece:2 AbsoluteTime:7 Position:(-1, 0.5, 4)"},
      {Maker(Particles(0, 16, 12.5f))(), "Piece:0 AbsoluteTime:16 Rate:12.5"},
      {Maker(Ambient({1, 2, 3, 255}, {4, 5, 6, 255}, {7, 8, 9, 0}, 1.5f))(),
       "Piece:0 AbsoluteTime:0 Sky:RGBA(1, 2, 3, 255) Equator:RGBA(4, 5, 6, 255) Ground:RGBA(7, 8, 9, 0) "
       "Intensity:1.5"},
  };
  for (const auto& [event, line] : cases) EXPECT_EQ(event->ToString(), line);
}

// A damaged file's NaN or infinity in any float of an event marks it, and
// only that; the events of every layout above are finite.
TEST(CharacterEventNumbers, AnyFloatThatIsNotFiniteMarksTheEvent) {
  for (const auto& c : kLayouts) EXPECT_TRUE(c.make()->IsFinite()) << c.name;
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  Quaternion turned = quat::Identity();
  turned.w = nan;
  // Each entry has one bad float and is finite otherwise, so that one field has to be noticed. The
  // two-dimensional events have an entry for each of their two floats, the three-dimensional ones
  // for a single component.
  const std::unique_ptr<ICharacterEvent> marked[] = {
      Maker(Position2DEvent(0, 0, nan, 1.0f))(), Maker(Position2DEvent(0, 0, 1.0f, inf))(),
      Maker(Scale2DEvent(0, 0, -inf, 1.0f))(),   Maker(Scale2DEvent(0, 0, 1.0f, nan))(),
      Maker(RotationEvent(0, 0, 1, nan))(),      Maker(Rotation3DEvent(0, 0, turned))(),
      Maker(Scale3DEvent(0, 0, {1.0f, 1.0f, inf}))(), Maker(Position3DEvent(0, 0, {nan, 0.0f, 0.0f}))(),
      Maker(Light(0, 0, inf, {1, 2, 3, 255}))(), Maker(Particles(0, 0, nan))(),
      Maker(Ambient({1, 2, 3, 255}, {4, 5, 6, 255}, {7, 8, 9, 255}, nan))(),
  };
  for (const auto& e : marked) EXPECT_FALSE(e->IsFinite()) << e->TypeTag();
}

// --- Apply ---

class ApplyTest : public engine::testing::EngineTest {
 protected:
  engine::SceneObject* Make(const char* name = "piece") { return engine::SceneObject::Create(name); }
};

TEST_F(ApplyTest, TransformEventsSetLocalValues) {
  auto* parent = Make("parent");
  // The offset parent tells local from world values. Had the first event set the world position
  // (1, 2), the child's local x and y would come out as -9 and -8.
  parent->transform()->SetLocalPosition({10, 10, 10});
  auto* o = engine::SceneObject::Create("child", parent);
  o->transform()->SetLocalPosition({5, 5, -3});

  // A 2-D event carries no z and leaves the one it finds: the depth stays -3 here, and the z scale
  // stays 1 below.
  Position2DEvent(0, 0, 1, 2).Apply(*o, nullptr);
  EXPECT_EQ(o->transform()->localPosition(), Vector3(1, 2, -3));
  Scale2DEvent(0, 0, 2, 3).Apply(*o, nullptr);
  EXPECT_EQ(o->transform()->localScale(), Vector3(2, 3, 1));
  Position3DEvent(0, 0, {4, 5, 6}).Apply(*o, nullptr);
  EXPECT_EQ(o->transform()->localPosition(), Vector3(4, 5, 6));
  Scale3DEvent(0, 0, {7, 8, 9}).Apply(*o, nullptr);
  EXPECT_EQ(o->transform()->localScale(), Vector3(7, 8, 9));
  Quaternion q = quat::Euler(10, 20, 30);
  Rotation3DEvent(0, 0, q).Apply(*o, nullptr);
  // Exact equality holds because the event carries the quaternion itself; the detour through Euler
  // angles, with its rounding, happens only when it is written and read.
  EXPECT_EQ(o->transform()->localRotation(), q);
}

TEST_F(ApplyTest, RotationEventTurnsAboutYAndRollsAboutZ) {
  auto* o = Make();
  RotationEvent(0, 0, 1, 0).Apply(*o, nullptr);
  Vector3 forward = o->transform()->localRotation() * Vector3(0, 0, 1);
  EXPECT_NEAR(forward.z, -1.0f, 1e-5f);  // facing the other way

  // Applied on top of the half turn from before, this also shows that an event replaces the
  // rotation and does not add to it: y has to be back at 0.
  RotationEvent(0, 0, 0, 30).Apply(*o, nullptr);
  Vector3 angles = quat::EulerAngles(o->transform()->localRotation());
  EXPECT_NEAR(angles.x, 0.0f, 1e-3f);
  EXPECT_NEAR(angles.y, 0.0f, 1e-3f);
  EXPECT_NEAR(angles.z, 30.0f, 1e-3f);
}

TEST_F(ApplyTest, ActiveEventSetsTheObjectsOwnFlag) {
  auto* o = Make();
  ActiveEvent(0, 0, 0).Apply(*o, nullptr);
  EXPECT_FALSE(o->activeSelf());
  // The flag is an integer, and not only 1 switches the object on.
  ActiveEvent(0, 0, 7).Apply(*o, nullptr);
  EXPECT_TRUE(o->activeSelf());
}

// Both the missing component and the null context have to be tolerated here. The count at the end
// shows that Apply does not add the component it lacks.
TEST_F(ApplyTest, EventsWithoutTheirComponentDoNothing) {
  auto* o = Make();
  ShaderPropertyEvent(0, 0, 0, std::make_shared<FloatShaderPropertyValue>(1)).Apply(*o, nullptr);
  SortingLayerEvent(0, 0, 3).Apply(*o, nullptr);
  SpriteEvent::Make(0, 0, 0).Apply(*o, nullptr);
  Light(0, 0, 2, {1, 2, 3, 255}).Apply(*o, nullptr);
  Particles(0, 0, 5).Apply(*o, nullptr);
  Ambient({}, {}, {}, 2).Apply(*o, nullptr);
  EXPECT_EQ(o->components().size(), 1u);  // the transform, untouched
}

TEST_F(ApplyTest, LightEventSetsIntensityAndColour) {
  auto* o = Make();
  auto* light = o->AddComponent<engine::render::Light>();
  Light(0, 0, 2.5f, {255, 128, 0, 255}).Apply(*o, nullptr);
  EXPECT_EQ(light->intensity(), 2.5f);
  EXPECT_FLOAT_EQ(light->color().r, 1.0f);
  // Bytes become fractions of 255: 128 / 255 = 0.50196.
  EXPECT_NEAR(light->color().g, 0.50196f, 1e-5f);
  EXPECT_FLOAT_EQ(light->color().b, 0.0f);
  EXPECT_FLOAT_EQ(light->color().a, 1.0f);
}

TEST_F(ApplyTest, ParticleEventSetsOnlyTheConstantRate) {
  auto* o = Make();
  auto* ps = o->AddComponent<engine::render::ParticleSystem>();
  // A mode and an upper bound that differ from what the event carries are set first, so replacing
  // the whole curve instead of its one constant would show.
  ps->emission().rateOverTime.mode = engine::render::MinMaxCurve::Mode::TwoConstants;
  ps->emission().rateOverTime.constantMax = 9.0f;
  Particles(0, 0, 42.0f).Apply(*o, nullptr);
  EXPECT_EQ(ps->emission().rateOverTime.constant, 42.0f);
  EXPECT_EQ(ps->emission().rateOverTime.mode, engine::render::MinMaxCurve::Mode::TwoConstants);
  EXPECT_EQ(ps->emission().rateOverTime.constantMax, 9.0f);
}

TEST_F(ApplyTest, AmbientEventSetsTheOverrideAndTheRenderFollows) {
  auto* o = Make();
  auto* lighting = o->AddComponent<OverrideAmbientLighting>();
  Ambient({255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, 0.5f).Apply(*o, nullptr);
  EXPECT_EQ(lighting->Sky(), Color32(255, 0, 0, 255));
  EXPECT_EQ(lighting->Equator(), Color32(0, 255, 0, 255));
  EXPECT_EQ(lighting->Ground(), Color32(0, 0, 255, 255));
  EXPECT_EQ(lighting->Intensity(), 0.5f);
  // The override reaches the render settings only as a frame runs. The component keeps colour and
  // intensity apart, and the render colour is their product: 255 gives 1.0, times 0.5 gives 0.5,
  // with alpha left at 1.
  engine::testing::RunFrames(1);
  EXPECT_EQ(engine::render::RenderSettings::ambientMode(), engine::render::AmbientMode::Trilight);
  EXPECT_EQ(engine::render::RenderSettings::ambientSkyColor(), engine::Color(0.5f, 0, 0, 1));
  EXPECT_EQ(engine::render::RenderSettings::ambientGroundColor(), engine::Color(0, 0, 0.5f, 1));
}

TEST_F(ApplyTest, SortingLayerEventSetsTheCharactersLevel) {
  auto* o = Make();
  auto* character = o->AddComponent<Character>();
  SortingLayerEvent(0, 0, 4).Apply(*o, nullptr);
  EXPECT_EQ(character->SortingLayer(), 4);
  // Applying the event also counts as initialising the layer, besides setting its value.
  EXPECT_TRUE(character->HasSortingLayerBeenInitialized());
}

TEST_F(ApplyTest, SpriteEventTakesTheSpriteFromTheContext) {
  auto texture = engine::render::Texture2D::Create(4, 4);
  auto sprite = engine::render::Sprite::Create(texture, {0, 0, 4, 4}, {0.5f, 0.5f});
  auto* setting = Make("setting");
  // The position in this list is the id an event stores: 0 is the sprite, 1 a resource of the
  // wrong kind, 2 an empty place.
  auto* context = setting->AddComponent<CharacterEventContext>(
      std::vector<std::shared_ptr<engine::Object>>{sprite, texture, nullptr});
  auto* o = Make();
  auto* renderer = o->AddComponent<engine::render::SpriteRenderer>();

  SpriteEvent::Make(0, 0, 0).Apply(*o, nullptr);  // no context: nothing
  EXPECT_EQ(renderer->sprite(), nullptr);
  SpriteEvent::Make(0, 0, 0).Apply(*o, context);
  EXPECT_EQ(renderer->sprite(), sprite);
  for (int id : {1, 2, 3, -1}) {  // not a sprite, empty, past the end, negative: cleared
    SCOPED_TRACE(id);
    // Puts the sprite back before each id; otherwise the null left by the round before would let
    // an event that does nothing pass.
    renderer->SetSprite(sprite);
    SpriteEvent::Make(0, 0, id).Apply(*o, context);
    EXPECT_EQ(renderer->sprite(), nullptr);
  }
}

TEST_F(ApplyTest, ShaderEventWritesTheListedPropertyIntoTheBlock) {
  auto* o = Make();
  auto* renderer = o->AddComponent<engine::render::SpriteRenderer>();
  // A shader event names its property by the position in this list: 0 for _Glow, 1 for _Tint.
  // Index 2 is past the end and must be ignored, which the count of two block entries confirms.
  o->AddComponent<RecordableObject>(std::vector<RecordableShaderProperty>{
      {"_Glow", ShaderPropertyValue::ValueType::Float}, {"_Tint", ShaderPropertyValue::ValueType::Color}});
  const int glow = engine::render::Shader::PropertyToID("_Glow");
  const int tint = engine::render::Shader::PropertyToID("_Tint");

  ShaderPropertyEvent(0, 0, 0, std::make_shared<FloatShaderPropertyValue>(0.75f)).Apply(*o, nullptr);
  ShaderPropertyEvent(0, 0, 1, ColorValue({255, 0, 51, 255})).Apply(*o, nullptr);
  ShaderPropertyEvent(0, 0, 2, std::make_shared<FloatShaderPropertyValue>(9.0f)).Apply(*o, nullptr);  // no entry
  engine::render::MaterialPropertyBlock block;
  renderer->GetPropertyBlock(block);
  EXPECT_EQ(block.GetFloat(glow), 0.75f);
  EXPECT_EQ(block.GetColor(tint), engine::Color(1.0f, 0.0f, 0.2f, 1.0f));
  EXPECT_EQ(block.values().entries().size(), 2u);
}

// --- Shader property values ---

TEST(ShaderPropertyValueTest, IntTruncatesTowardZero) {
  engine::render::MaterialPropertyBlock block;
  IntShaderPropertyValue v;
  // The block holds floats, and a plain cast of NaN or of a float outside the int range is
  // undefined in C++, so the conversion has to deal with them itself: NaN gives 0 and large values
  // stop at the ends of the range. The lowest int is written as a difference because 2147483648
  // does not fit an int.
  struct {
    float stored;
    int expected;
  } cases[] = {{2.9f, 2}, {-2.9f, -2}, {NAN, 0}, {1e30f, 2147483647}, {-1e30f, -2147483647 - 1}};
  for (auto c : cases) {
    block.SetFloat(7, c.stored);
    v.ReadAndCompare(block, 7);
    EXPECT_EQ(v.Value, c.expected) << c.stored;
  }
}

TEST(ShaderPropertyValueTest, ReadAndCompareReportsChangesOnly) {
  engine::render::MaterialPropertyBlock block;
  block.SetFloat(1, 0.5f);
  FloatShaderPropertyValue f;
  // The call keeps the value it read, so the second one compares against 0.5 and reports no
  // change.
  EXPECT_TRUE(f.ReadAndCompare(block, 1));
  EXPECT_FALSE(f.ReadAndCompare(block, 1));

  // Colours compare as truncated bytes: 0.5 is 127, and a change below one step is none.
  block.SetColor(2, engine::Color(0.5f, 1.0f, 0.0f, 1.0f));
  ColorShaderPropertyValue c;
  EXPECT_TRUE(c.ReadAndCompare(block, 2));
  EXPECT_EQ(c.Value, Color32(127, 255, 0, 255));
  // 0.5 * 255 = 127.5 and 0.501 * 255 = 127.755, both cut to 127, so no change is reported for a
  // difference the record could not hold.
  block.SetColor(2, engine::Color(0.501f, 1.0f, 0.0f, 1.0f));
  EXPECT_FALSE(c.ReadAndCompare(block, 2));
}

TEST(ShaderPropertyValueTest, StreamFormRejectsUnknownKinds) {
  for (auto kind : {ShaderPropertyValue::ValueType::Color, ShaderPropertyValue::ValueType::Float,
                    ShaderPropertyValue::ValueType::Int}) {
    // A value fresh from Create can be written without being filled first; the kind goes into the
    // stream with it, which is how CreateFromStream knows what to build.
    auto v = ShaderPropertyValue::Create(kind);
    EXPECT_EQ(v->Type(), kind);
    BinaryWriter w;
    v->WriteToStream(w);
    BinaryReader r(w.bytes());
    EXPECT_EQ(ShaderPropertyValue::CreateFromStream(r)->Type(), kind);
  }
  auto bad = Hex("03 00000000");
  BinaryReader r(bad);
  // Kinds 0, 1 and 2 are colour, float and int, so 3 is the first unknown one. Bad data in a
  // stream and a bad argument in code raise different exceptions, which lets a caller tell a
  // damaged file from a wrong call.
  EXPECT_THROW(ShaderPropertyValue::CreateFromStream(r), EventFileFormatException);
  EXPECT_THROW(ShaderPropertyValue::Create(ShaderPropertyValue::ValueType::Count), engine::ArgumentException);
}

// --- Resource table ---

TEST_F(ApplyTest, ContextMapsIdsBothWays) {
  auto a = engine::render::Texture2D::Create(1, 1);
  auto b = engine::render::Texture2D::Create(1, 1);
  // Ids are list positions, so the same texture stands at 0 and at 2, while the way back from
  // resource to id can give only one of them.
  auto* context = Make()->AddComponent<CharacterEventContext>(std::vector<std::shared_ptr<engine::Object>>{a, b, a});
  EXPECT_EQ(context->GetResourceId(a.get()), 2);  // the later duplicate wins
  EXPECT_EQ(context->GetResourceId(b.get()), 1);
  EXPECT_EQ(context->GetResourceId(nullptr), -1);
  EXPECT_EQ(context->GetResource<engine::render::Texture2D>(1), b);
  EXPECT_EQ(context->GetResource<engine::render::Texture2D>(3), nullptr);
  // A resource added later takes the next free id, here 3, but can be looked up by id only; asking
  // for its id gives -1, the same answer as for null.
  auto late = engine::render::Texture2D::Create(1, 1);
  context->AddResource(late);
  EXPECT_EQ(context->GetResource<engine::render::Texture2D>(3), late);
  EXPECT_EQ(context->GetResourceId(late.get()), -1);
}

}  // namespace
}  // namespace Skitmaster

namespace Skitmaster {
namespace {

// Euler builds the three axis turns directly; the result must be the very
// bits of composing AngleAxis turns, so stored takes replay unchanged.
TEST(EulerConvention, EulerEqualsComposedAxisTurnsBitForBit) {
  // The fixed seed repeats the same rotations on every run, so a failure can be reproduced.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> angle(-720.0f, 720.0f);
  for (int i = 0; i < 2000; ++i) {
    engine::Vector3 d(angle(rng), angle(rng), angle(rng));
    // In a quaternion product the right factor acts first, so this turns about z, then x, then y.
    engine::Quaternion composed = engine::quat::AngleAxis(d.y, {0, 1, 0}) * engine::quat::AngleAxis(d.x, {1, 0, 0}) *
                                  engine::quat::AngleAxis(d.z, {0, 0, 1});
    engine::Quaternion q = engine::quat::Euler(d);
    // Comparing memory is stricter than ==, which takes 0 and -0 for equal. The first difference
    // ends the test.
    ASSERT_EQ(std::memcmp(&q, &composed, sizeof q), 0) << d.x << " " << d.y << " " << d.z;
  }
}

// The event files' own conversions give the engine's Euler angles and
// rotations, to float rounding, for every kind of rotation.
TEST(EulerConvention, EventAnglesAgreeWithTheEngine) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> angle(-720.0f, 720.0f), unit(-1.0f, 1.0f);
  // Picked for the places where the conversions are delicate: a quarter turn about x either way
  // and just beside it, half turns, an angle just below 360, negative zeros and angles close to
  // nothing.
  std::vector<engine::Vector3> angles = {{0, 0, 0},      {90, 0, 0},  {270, 0, 0},  {89.99f, 10, 20}, {0, 180, 0},
                                         {0, 0, 180},    {180, 180, 180}, {359.9999f, 0, 0}, {-0.0f, -0.0f, -0.0f},
                                         {45, 45, 45},   {135, 225, 315}, {1e-6f, -1e-6f, 3e-7f}};
  for (int i = 0; i < 5000; ++i) angles.emplace_back(angle(rng), angle(rng), angle(rng));
  for (const engine::Vector3& d : angles) {
    SCOPED_TRACE(::testing::Message() << d.x << " " << d.y << " " << d.z);
    // This local does not get in the way of engine::quat below, since a name before :: is looked
    // up among namespaces and types only.
    const engine::Quaternion engine = engine::quat::Euler(d);
    const engine::Quaternion ours = EventAngles::ToRotation(d);
    // Components are compared one by one, so the sign of the quaternion has to agree as well, not
    // only the rotation.
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(ours[k], engine[k], 2.5e-7f);

    // From the rotation: angles in [0, 360), never -0, of the same rotation.
    const engine::Vector3 back = EventAngles::FromRotation(engine);
    for (int k = 0; k < 3; ++k) {
      EXPECT_GE(back[k], 0.0f);
      // The upper bound is easy to miss in float: -1e-6 + 360 rounds to exactly 360, which has to
      // come out as 0. The sign is checked separately because -0 passes the test for not being
      // below 0.
      EXPECT_LT(back[k], 360.0f);
      EXPECT_FALSE(std::signbit(back[k]));
    }
    const engine::Quaternion again = engine::quat::Euler(back);
    EXPECT_NEAR(std::fabs(glm::dot(again, engine)), 1.0f, 4e-6f);
    const engine::Vector3 reference = engine::quat::EulerAngles(engine);
    // Close to a quarter turn about x the angles are ill-conditioned (y and
    // z trade places), so only the rotation is compared there.
    if (std::fabs(reference.x - 90.0f) > 1.0f && std::fabs(reference.x - 270.0f) > 1.0f) {
      for (int k = 0; k < 3; ++k) {
        // Measures the distance around the circle: 359.9999 and 0.0001 are 359.9998 apart as
        // numbers but only 0.0002 as angles.
        const float apart = std::fabs(back[k] - reference[k]);
        EXPECT_LT(std::min(apart, 360.0f - apart), 1e-3f) << "angle " << k;
      }
    }
  }
  // A quaternion of any length stands for its unit rotation; zero for none.
  for (int i = 0; i < 1000; ++i) {
    engine::Quaternion q(unit(rng), unit(rng), unit(rng), unit(rng));
    const engine::Vector3 reference = engine::quat::EulerAngles(q);
    const engine::Quaternion ours = engine::quat::Euler(EventAngles::FromRotation(q * 3.5f));
    EXPECT_NEAR(std::fabs(glm::dot(ours, engine::quat::Euler(reference))), 1.0f, 4e-6f);
  }
  // A zero quaternion has no length to divide by, so it is a case of its own; without one the
  // angles would be NaN.
  EXPECT_EQ(EventAngles::FromRotation(engine::Quaternion(0, 0, 0, 0)), engine::Vector3(0.0f));

  // A batch gives what one at a time does.
  std::vector<engine::Quaternion> rotations;
  for (const engine::Vector3& d : angles) rotations.push_back(engine::quat::Euler(d));
  // The batch calls write through bare pointers, so the results must already have their full size.
  // The two batches have separate inputs: the second converts the original angles, not the output
  // of the first.
  std::vector<engine::Vector3> batch(rotations.size());
  EventAngles::FromRotations(rotations.data(), batch.data(), rotations.size());
  std::vector<engine::Quaternion> batchBack(rotations.size());
  EventAngles::ToRotations(angles.data(), batchBack.data(), angles.size());
  for (std::size_t i = 0; i < rotations.size(); ++i) {
    // No tolerance here: a result must not depend on how many are converted together or on its
    // place in the batch.
    ASSERT_EQ(batch[i], EventAngles::FromRotation(rotations[i])) << i;
    ASSERT_EQ(batchBack[i], EventAngles::ToRotation(angles[i])) << i;
  }

  // An angle that is not a number gives a rotation that is not finite.
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    const engine::Quaternion q = EventAngles::ToRotation({10.0f, bad, 30.0f});
    // One component that is not finite is enough, which is also what marks a 3-D rotation event as
    // not finite.
    EXPECT_FALSE(std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z));
  }
}

}  // namespace
}  // namespace Skitmaster
