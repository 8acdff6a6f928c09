/*
 * Builds small object hierarchies, records them through a RecordableGroup and checks the events
 * that come out, either in memory through MemoryWriter or by writing a binary file and reading it
 * back. The recording tests make their pieces first, let Group list them, then call AddRecorders,
 * which writes the opening snapshot at once; later events come from the frames that RunFrames
 * runs. A piece's place in the group's list is the piece number its events carry. The last three
 * tests record nothing and check what the playback tasks do to animators and to a pin.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/lighting.h"
#include "engine/testing/engine_fixture.h"
#include "engine/testing/test_files.h"
#include "data/testing/data_fixture.h"
#include "recording/events/event_files.h"
#include "recording/groups/recordable_group.h"
#include "recording/groups/recordable_object_recorder.h"
#include "stage/characters/screen_space_pin_object.h"

namespace Skitmaster {
namespace {

using engine::testing::LogCapture;
using engine::testing::RunFrames;
using engine::testing::TempDir;
namespace CE = CharacterEvents;

// A flat copy of an event's fields, so an entry stays valid whatever becomes of the event after
// Write returns.
struct Written {
  int tag, piece, time;
  int active;  // of an ActiveEvent, else -1
};

// Keeps what is written, in order.
class MemoryWriter final : public ICharacterEventWriter {
 public:
  // The vector is borrowed and has to outlive the writer, which the group takes over; the tests
  // pass the fixture's written_.
  explicit MemoryWriter(std::vector<Written>* out, bool failStop = false) : out_(out), failStop_(failStop) {}
  void Write(const ICharacterEvent& e) override {
    // The cast gives null for other kinds of event, and the -1 then stored cannot be mistaken for
    // the 0 of an inactive object.
    const auto* a = dynamic_cast<const CharacterEvents::ActiveEvent*>(&e);
    out_->push_back({e.TypeTag(), e.Piece(), e.AbsoluteTime(), a ? a->Active : -1});
  }
  void Stop() override {
    // Writes still succeed when failStop is set; the failure appears only as the recording is
    // closed.
    if (failStop_) throw engine::IOException("disk full");
  }

 private:
  std::vector<Written>* out_;
  bool failStop_;
};

// Keeps the order, so one vector comparison checks both which events were written and their
// sequence.
std::vector<int> Tags(const std::vector<Written>& w) {
  std::vector<int> tags;
  for (const auto& e : w) tags.push_back(e.tag);
  return tags;
}

class RecordableTest : public engine::testing::EngineTest {
 protected:
  // A group on `root` listing the RecordableObjects of its hierarchy.
  RecordableGroup* Group(engine::SceneObject* root) {
    // Call this once the pieces exist, because the list is filled from the hierarchy as it stands
    // now.
    auto* group = root->AddComponent<RecordableGroup>(RecordableGroup::EType::Character);
    group->AddMissingRecordableObjectChildren();
    return group;
  }
  engine::SceneObject* Piece(const char* name, engine::SceneObject* parent = nullptr) {
    auto* o = parent ? engine::SceneObject::Create(name, parent) : engine::SceneObject::Create(name);
    o->AddComponent<RecordableObject>();
    return o;
  }
  std::vector<Written> written_;
};

// The values choose the event kinds. The root has z 0 and scale 1, which gives the 2D position and
// scale events; the arm has z -5 and scale z 2, which gives the 3D ones. Rotation has the 3D kind
// in both cases.
TEST_F(RecordableTest, TheOpeningSnapshotListsEveryObjectInOrderAtTimeZero) {
  auto* root = Piece("root");
  root->transform()->SetLocalPosition({1, 2, 0});
  auto* arm = Piece("arm", root);
  arm->transform()->SetLocalPosition({0, 0, -5});
  arm->transform()->SetLocalScale({2, 2, 2});
  auto* hidden = Piece("hidden", root);
  hidden->SetActive(false);
  auto* group = Group(root);
  ASSERT_EQ(group->RecordableObjects().size(), 3u);
  EXPECT_EQ(group->RecordableObjects()[2].Get()->sceneObject(), hidden);

  // No frame is run in this test, so everything in written_ comes from AddRecorders itself.
  group->AddRecorders(std::make_unique<MemoryWriter>(&written_), engine::Time::realtimeSinceStartup());
  const std::vector<int> expected = {CE::Position2DEvent::STypeTag, CE::Rotation3DEvent::STypeTag,
                                     CE::Scale2DEvent::STypeTag,    CE::ActiveEvent::STypeTag,
                                     CE::Position3DEvent::STypeTag, CE::Rotation3DEvent::STypeTag,
                                     CE::Scale3DEvent::STypeTag,    CE::ActiveEvent::STypeTag,
                                     CE::Position2DEvent::STypeTag, CE::Rotation3DEvent::STypeTag,
                                     CE::Scale2DEvent::STypeTag,    CE::ActiveEvent::STypeTag};
  EXPECT_EQ(Tags(written_), expected);
  for (std::size_t i = 0; i < written_.size(); ++i) {
    // Four events per piece: index 7, for example, gives 7 / 4 = 1, the arm's last event.
    EXPECT_EQ(written_[i].piece, static_cast<int>(i / 4));
    EXPECT_EQ(written_[i].time, 0);
  }
  // The active event is the fourth of each piece: index 3 for the root, and 2 * 4 + 3 = 11 for the
  // third piece.
  EXPECT_EQ(written_[3].active, 1);
  EXPECT_EQ(written_[11].active, 0);  // the hidden piece, still sampled
}

TEST_F(RecordableTest, AStillObjectWritesItsSnapshotAndNothingElse) {
  TempDir dir;
  auto* root = Piece("still");
  root->transform()->SetLocalPosition({0.5f, -1.0f, 0});
  auto* group = Group(root);
  BinaryEventFactory factory;
  const std::string path = dir.File("still.bin");
  group->AddRecorders(factory.MakeWriter(path), engine::Time::realtimeSinceStartup());
  RunFrames(120);
  // Removing the recorders stops the writer, so the file is finished before the reader opens it.
  group->RemoveRecorders();
  auto reader = factory.MakeReader(path);
  int count = 0;
  for (const ICharacterEvent* e : reader->Read()) {
    // A null entry marks the end of the events.
    if (!e) break;
    EXPECT_EQ(e->AbsoluteTime(), 0);
    ++count;
  }
  // Position, rotation, scale and active state from the snapshot; 120 unchanged frames add
  // nothing.
  EXPECT_EQ(count, 4);
}

TEST_F(RecordableTest, AMovingObjectsEventsReproduceEverySampledValueAtItsTime) {
  TempDir dir;
  auto* root = Piece("mover");
  auto* hand = Piece("hand", root);
  hand->transform()->SetLocalPosition({0.25f, 0.5f, 0});  // and stays there
  auto* group = Group(root);
  BinaryEventFactory factory;
  const std::string path = dir.File("mover.bin");
  // The same start goes to AddRecorders and to EventTime below, so events and samples count
  // milliseconds from one origin.
  const double start = engine::Time::realtimeSinceStartup();
  group->AddRecorders(factory.MakeWriter(path), start);

  struct Sample {
    int time;
    engine::Vector3 position, scale;
    engine::Quaternion rotation;
  };
  std::vector<Sample> samples;  // of the root, as each frame ends
  for (int frame = 1; frame <= 90; ++frame) {
    const float f = static_cast<float>(frame);
    // At frames 30, 60 and 90 z is -1 and in between it is 0, so the position switches between 3D
    // and 2D events. At frame 31 the replay must bring z back to 0, or the sample would not match.
    root->transform()->SetLocalPosition({std::sin(f * 0.1f) * 3.0f, f * 0.01f, frame % 30 == 0 ? -1.0f : 0.0f});
    root->transform()->SetLocalEulerAngles({0, frame > 45 ? 180.0f : 0.0f, f * 4.0f});
    root->transform()->SetLocalScale({1.0f + f * 0.005f, 1.0f, frame > 60 ? 1.5f : 1.0f});
    // The frame runs after the changes and before the sample is taken, so the sample holds the
    // values and the clock of the frame that recorded them.
    RunFrames(1);
    samples.push_back({RecordableGroup::EventTime(engine::Time::realtimeSinceStartup(), start),
                       root->transform()->localPosition(), root->transform()->localScale(),
                       root->transform()->localRotation()});
  }
  group->RemoveRecorders();

  // Replay the file onto a stand-in, checking each sample once every event
  // up to its time has been applied.
  auto* replica = engine::SceneObject::Create("replica");
  // The replica hand needs no parent, since the events are applied to local values and no world
  // position is compared.
  auto* replicaHand = engine::SceneObject::Create("replica hand");
  auto reader = factory.MakeReader(path);
  auto events = reader->Read();
  auto it = events.begin();
  int handEvents = 0;
  int lastTime = 0;
  for (const Sample& s : samples) {
    // The iterator carries on from one sample to the next, so each event is applied once. An event
    // with exactly the sample's time belongs to that sample.
    for (; it != events.end() && *it && (*it)->AbsoluteTime() <= s.time; ++it) {
      // Equal times are allowed, because one frame can write position, rotation and scale
      // together.
      EXPECT_GE((*it)->AbsoluteTime(), lastTime);
      lastTime = (*it)->AbsoluteTime();
      // The hand was created under the root and is second in the list, hence piece 1.
      if ((*it)->Piece() == 1) {
        ++handEvents;
        (*it)->Apply(*replicaHand, nullptr);
      } else {
        (*it)->Apply(*replica, nullptr);
      }
    }
    SCOPED_TRACE(s.time);
    const engine::Vector3 p = replica->transform()->localPosition();
    // The tolerance leaves room for movements too small for the recorder to write.
    EXPECT_LT(glm::length(p - s.position), 1e-5f);
    EXPECT_LT(glm::length(replica->transform()->localScale() - s.scale), 1e-5f);
    // A quaternion and its negation are the same rotation, so the sign of the dot product is
    // dropped.
    EXPECT_GT(std::abs(glm::dot(replica->transform()->localRotation(), s.rotation)), 0.99999f);
  }
  EXPECT_EQ(handEvents, 4);  // its snapshot only
}

TEST_F(RecordableTest, ThresholdsCompareWithTheLastValueWritten) {
  auto* o = Piece("o");
  auto* group = Group(o);
  group->AddRecorders(std::make_unique<MemoryWriter>(&written_), engine::Time::realtimeSinceStartup());
  // Clears the list, applies one change and runs one frame, so the returned tags belong to that
  // change alone. The object keeps its state between calls, which makes the order of the checks
  // below matter.
  auto frame = [&](auto change) {
    written_.clear();
    change(*o->transform());
    RunFrames(1);
    return Tags(written_);
  };
  const std::vector<int> none;
  const std::vector<int> position = {CE::Position2DEvent::STypeTag};
  const std::vector<int> rotation = {CE::Rotation3DEvent::STypeTag};
  // The written x is 0 from the snapshot. Offsets of 0.000005 and 0.000009 stay under the
  // threshold, and 0.0000101 passes it although it is only 0.0000011 from the frame before.
  // Comparing with the previous frame instead would lose a slow drift altogether.
  EXPECT_EQ(frame([](engine::Transform& t) { t.SetLocalPosition({0.000005f, 0, 0}); }), none);
  EXPECT_EQ(frame([](engine::Transform& t) { t.SetLocalPosition({0.000009f, 0, 0}); }), none);
  EXPECT_EQ(frame([](engine::Transform& t) { t.SetLocalPosition({0.0000101f, 0, 0}); }), position);
  // The same holds for angles: 0.1 degrees is skipped, and 0.2 is written because it is measured
  // from the 0 last written, not from 0.1.
  EXPECT_EQ(frame([](engine::Transform& t) { t.SetLocalEulerAngles({0, 0, 0.1f}); }), none);
  EXPECT_EQ(frame([](engine::Transform& t) { t.SetLocalEulerAngles({0, 0, 0.2f}); }), rotation);
  // The same rotation with its sign flipped is written again.
  EXPECT_EQ(frame([](engine::Transform& t) { t.SetLocalRotation(-t.localRotation()); }), rotation);
  // Scaling z along with x and y calls for the 3D event.
  EXPECT_EQ(frame([](engine::Transform& t) { t.SetLocalScale({2, 2, 2}); }), std::vector<int>{CE::Scale3DEvent::STypeTag});
  group->RemoveRecorders();
}

// An event keeps a colour in bytes. 0.5 * 255 = 127.5 falls between two of them, so the value read
// back differs from the light's colour in each frame; 51 / 255 comes back as it was, and nothing
// more is written.
TEST_F(RecordableTest, ALightColourBetweenBytesIsWrittenEveryFrame) {
  struct Case {
    engine::Color color;
    int lightEventsInThreeFrames;
  };
  for (Case c : {Case{{0.5f, 0.5f, 0.5f, 1.0f}, 3}, Case{{51 / 255.0f, 1.0f, 0.0f, 1.0f}, 0}}) {
    written_.clear();
    auto* o = Piece("lamp");
    o->AddComponent<engine::render::Light>()->SetColor(c.color);
    auto* group = Group(o);
    group->AddRecorders(std::make_unique<MemoryWriter>(&written_), engine::Time::realtimeSinceStartup());
    // The light event comes last in the snapshot, which is then cleared so that only the three
    // frames are counted.
    ASSERT_EQ(Tags(written_).back(), CE::LightEvent::STypeTag);
    written_.clear();
    RunFrames(3);
    EXPECT_EQ(static_cast<int>(written_.size()), c.lightEventsInThreeFrames);
    // The lamp stays in the scene when the next case begins, and its recorder would go on writing
    // into the same vector.
    group->RemoveRecorders();
  }
}

// The difference is taken in double, then multiplied by 1000 and floored: 1.2345 gives 1234.5 and
// so 1234. A float near 100000 seconds moves in steps of about 8 ms, too coarse for event times.
// The last pair, 10.4 and 10.8 ms, both floor to 10.
TEST_F(RecordableTest, EventTimeFloorsTheSingleProductOfTheDoubleDifference) {
  EXPECT_EQ(RecordableGroup::EventTime(1.2345, 0.0), 1234);
  EXPECT_EQ(RecordableGroup::EventTime(100000.5, 100000.0), 500);
  EXPECT_EQ(RecordableGroup::EventTime(7.0, 7.0), 0);
  // Two frames within one millisecond share their time.
  EXPECT_EQ(RecordableGroup::EventTime(10.0104, 10.0), RecordableGroup::EventTime(10.0108, 10.0));
}

TEST_F(RecordableTest, RemovingRecordersPassesOverFailuresAndLeavesTheGroupIdle) {
  auto* root = Piece("root");
  Piece("part", root);
  auto* group = Group(root);
  {
    LogCapture log;
    // Without a take the call logs errors and does not throw; the count of two matches the two
    // listed objects.
    group->RemoveRecorders();  // no take
    EXPECT_EQ(log.Count(engine::LogType::Error), 2);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "attempt to destroy null"));
  }
  group->AddRecorders(std::make_unique<MemoryWriter>(&written_, /*failStop=*/true), engine::Time::realtimeSinceStartup());
  // The writer's exception reaches the caller, yet the checks after it require the group to have
  // let go of its recorders all the same.
  EXPECT_THROW(group->RemoveRecorders(), engine::IOException);
  EXPECT_FALSE(group->IsRecording());
  for (const auto& o : group->RecordableObjects()) EXPECT_EQ(o.Get()->Recorder(), nullptr);
  // Drops the snapshot from AddRecorders. The move to (4, 4, 0) is far over the threshold, so a
  // recorder left behind would show up here.
  written_.clear();
  RunFrames(3);
  root->transform()->SetLocalPosition({4, 4, 0});
  RunFrames(1);
  EXPECT_TRUE(written_.empty());
}

TEST_F(RecordableTest, PlaybackSwitchesTheAnimatorOffAndRestoresIt) {
  // Both starting states are needed: with the animator on beforehand, ending playback by simply
  // leaving it off would fail, and with it off, ending by switching it on would.
  for (bool enabledBefore : {true, false}) {
    auto* root = engine::SceneObject::Create("root");
    auto* animator = root->AddComponent<engine::Animator>();
    animator->SetEnabled(enabledBefore);
    auto* object = root->AddComponent<RecordableObject>(std::vector<RecordableShaderProperty>{}, true);
    auto* group = root->AddComponent<RecordableGroup>(RecordableGroup::EType::Character,
                                                      std::vector<engine::Ref<RecordableObject>>{object});
    group->DoPrePlaybackTasks();
    EXPECT_FALSE(animator->enabled());
    group->DoPostPlaybackTasks();
    EXPECT_EQ(animator->enabled(), enabledBefore);
    // Flips the animator by hand so that a repeated restore would show. Starting from true, it is
    // now false, and the second end must leave it false.
    animator->SetEnabled(!enabledBefore);
    group->DoPostPlaybackTasks();  // a second end changes nothing
    EXPECT_EQ(animator->enabled(), !enabledBefore);
  }
}

// Instantiating has to point the copied list at the copy's own arm. If it still referred to the
// original, playing the copy back would switch off the original's animator.
TEST_F(RecordableTest, ACopiedCharacterListsAndFollowsItsOwnPieces) {
  auto* root = engine::SceneObject::Create("root");
  auto* arm = engine::SceneObject::Create("arm", root);
  auto* animator = arm->AddComponent<engine::Animator>();
  auto* object = arm->AddComponent<RecordableObject>(std::vector<RecordableShaderProperty>{}, true);
  root->AddComponent<RecordableGroup>(RecordableGroup::EType::Character,
                                      std::vector<engine::Ref<RecordableObject>>{object});
  engine::SceneObject* copy = engine::SceneObject::Instantiate(*root);
  auto* copyGroup = copy->GetComponent<RecordableGroup>();
  // Stops the test on an empty list, as the next line takes element 0.
  ASSERT_EQ(copyGroup->RecordableObjects().size(), 1u);
  engine::SceneObject* copyArm = copyGroup->RecordableObjects()[0].Get()->sceneObject();
  EXPECT_NE(copyArm, arm);
  EXPECT_EQ(copyArm->parent(), copy);
  copyGroup->DoPrePlaybackTasks();
  EXPECT_TRUE(animator->enabled());
  EXPECT_FALSE(copyArm->GetComponent<engine::Animator>()->enabled());
}

// A pinned character's pin lets go while its take plays back (a camera move
// then moves nothing) and holds again when playback ends.
TEST_F(RecordableTest, PlaybackLetsThePinGoAndItsEndPinsAgain) {
  Cartoons::testing::TempDataFolder folder;  // the drag scheme is read from the app-state row
  auto* camera = engine::SceneObject::Create("Camera")->AddComponent<engine::render::Camera>();
  camera->transform()->SetPosition(engine::Vector3(0, 1, -10));
  auto* ground = engine::SceneObject::Create("Ground");
  ground->transform()->SetPosition(engine::Vector3(0, -0.5f, 5));
  // The box is 1 high and centred at y -0.5, so its top, the ground the pin meets, lies at y 0.
  ground->AddComponent<engine::BoxCollider>()->SetSize(engine::Vector3(40, 1, 40));
  auto* root = engine::SceneObject::Create("character");
  root->transform()->SetPosition(engine::Vector3(0, 0.5f, 0));
  auto* pin = root->AddComponent<ScreenSpacePinObject>();
  pin->SetPinToLayer(1 << 0);
  RecordableGroup* group = RecordableGroup::AddWhole(*root, RecordableGroup::EType::Character);
  pin->SetCamera(camera);
  // Has to hold first, or the check for a released pin below would pass without playback having
  // done anything.
  ASSERT_TRUE(pin->IsPinned());

  group->DoPrePlaybackTasks();
  EXPECT_FALSE(pin->IsPinned());
  camera->transform()->SetPosition(engine::Vector3(2, 1, -10));
  // Called directly instead of running a frame, so a change of position can come only from the
  // pin.
  pin->PreRender();
  EXPECT_EQ(root->transform()->position(), engine::Vector3(0, 0.5f, 0)) << "the take's own moves only";

  group->DoPostPlaybackTasks();
  EXPECT_TRUE(pin->IsPinned());
  // The pin took hold again with the camera at x 2, so this is a shift of one unit from there, and
  // the character has to follow.
  camera->transform()->SetPosition(engine::Vector3(3, 1, -10));
  pin->PreRender();
  EXPECT_NE(root->transform()->position().x, 0.0f) << "pinned again, it keeps to its spot on the ground";
}

}  // namespace
}  // namespace Skitmaster
