/*
 * Exercises the scene-object helpers that need neither cameras nor renderers: hierarchy walks,
 * transform copies, checked destruction, scope guards, driven transforms, movement events and the
 * field-of-view conversion. Each test builds its objects from scratch. Where a helper does its
 * work in LateUpdate, or a destruction has to take effect, the test calls RunFrames between the
 * change and the check, so the order of those calls is part of what is tested.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/testing/engine_fixture.h"
#include "framework/objects/animator_extensions.h"
#include "framework/objects/camera_utils.h"
#include "framework/objects/destroy_safe.h"
#include "framework/objects/drive_transform.h"
#include "framework/objects/scene_object_extensions.h"
#include "framework/objects/scope_guard.h"
#include "framework/objects/screen_movement_tracker.h"
#include "framework/objects/transform_extensions.h"

namespace {

using engine::SceneObject;
using engine::testing::EngineTest;
using engine::testing::LogCapture;
using engine::testing::RunFrames;
using namespace Vorlo::Core::Extensions;
using namespace Vorlo::Core::SceneObjectUtils;
using Vorlo::Core::CameraUtils::CameraUtils;
using Vorlo::Core::CameraUtils::ScreenMovementTracker;
using Vorlo::Core::ErrorHandlingUtils::ScopeGuard;

class SceneObjectUtilsTest : public EngineTest {};

TEST_F(SceneObjectUtilsTest, WalksAndFinds) {
  auto* root = SceneObject::Create("root");
  auto* a = SceneObject::Create("a", root);
  auto* b = SceneObject::Create("b", a);
  SceneObject::Create("c", root);
  // Inactive on purpose: the walk, the search by name and the layer change below must all still
  // reach it.
  b->SetActive(false);
  std::vector<std::string> paths;
  SceneObjectExtensions::RecurseSceneObject(root, "root", [&](const std::string& p, SceneObject*) {
    paths.push_back(p);
  });
  // Depth first: b, under a, comes before a's sibling c. The root's path is the string passed in,
  // not derived from its name.
  EXPECT_EQ(paths, (std::vector<std::string>{"root", "root/a", "root/a/b", "root/c"}));
  EXPECT_EQ(SceneObjectExtensions::FindChildSceneObjectByName(root, "b"), b);
  EXPECT_EQ(SceneObjectExtensions::FindChildSceneObjectByName(root, "root"), root);
  EXPECT_EQ(SceneObjectExtensions::FindChildSceneObjectByName(root, "z"), nullptr);
  SceneObjectExtensions::SetLayerRecursively(root, 5);
  EXPECT_EQ(b->layer(), 5);
  // The leading null must be skipped, not dereferenced, for the search to get to a.
  EXPECT_EQ(SceneObjectExtensions::GetFirstComponentInObjects<engine::Transform>({nullptr, a}), a->transform());
}

TEST_F(SceneObjectUtilsTest, TransformsCopiesAndTests) {
  auto* parent = SceneObject::Create("parent");
  auto* child = SceneObject::Create("child", parent);
  parent->transform()->SetPosition({5, 0, 0});
  child->transform()->SetPosition({1, 0, 0});
  // The child sits at world x = 1 and must land on (0, 2, 0), a shift of (-1, 2, 0). The parent
  // takes the same shift, from (5, 0, 0) to (4, 2, 0), and the child keeps its local offset of -4
  // in x.
  Skitmaster::TransformExtensions::SetPositionRelative(parent->transform(), child->transform(), {0, 2, 0});
  EXPECT_EQ(parent->transform()->position(), engine::Vector3(4, 2, 0));
  EXPECT_EQ(child->transform()->position(), engine::Vector3(0, 2, 0));

  auto* plain = SceneObject::Create("plain");
  EXPECT_TRUE(TransformExtensions::IsIdentity(plain->transform()));
  // One axis off by 0.001 must already fail, so any tolerance in IsIdentity has to be smaller than
  // that.
  plain->transform()->SetLocalScale({1, 1.001f, 1});
  EXPECT_FALSE(TransformExtensions::IsIdentity(plain->transform()));
  EXPECT_EQ(Skitmaster::AnimatorExtensions::Clamp(3 + 5, 0, 6), 6);
  EXPECT_EQ(Skitmaster::AnimatorExtensions::Clamp(3 - 10, 0, 6), 0);
}

// The master's world scale becomes the copy's local scale, whatever the
// copy's parent: under a scaled parent the copy ends up larger than the master.
TEST_F(SceneObjectUtilsTest, CopyWorldTransformTakesTheMastersWorldScaleAsLocalScale) {
  struct Case {
    const char* name;
    engine::Vector3 copyParentScale;  // (0, 0, 0): no parent
    engine::Vector3 copyLocalScale;
    engine::Vector3 expectedLocalScale;
    engine::Vector3 expectedWorldScale;
  };
  const engine::Vector3 none(0.0f);
  // The master's world scale is (3, 1.5, 2): (1.5, 0.75, 4) under a parent of (2, 2, 0.5).
  const Case cases[] = {
      {"no parent", none, {1, 1, 1}, {3, 1.5f, 2}, {3, 1.5f, 2}},
      {"no parent, flat scale reset first", none, {0, 1, 1}, {3, 1.5f, 2}, {3, 1.5f, 2}},
      {"scaled parent", {2, 4, 0.5f}, {5, 5, 5}, {3, 1.5f, 2}, {6, 6, 1}},
      {"parent scaled to nothing", {2, 0, 1}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    auto* masterParent = SceneObject::Create("master parent");
    masterParent->transform()->SetLocalScale({2, 2, 0.5f});
    auto* master = SceneObject::Create("master", masterParent);
    master->transform()->SetLocalScale({1.5f, 0.75f, 4});
    master->transform()->SetPosition({1, 2, 3});
    master->transform()->SetRotation(engine::quat::Euler(0, 90, 0));

    SceneObject* copyParent = nullptr;
    // A zero scale in the table stands for no parent, so a row cannot ask for a parent that is
    // zero on every axis; the last row uses zero on y alone.
    if (c.copyParentScale != none) {
      copyParent = SceneObject::Create("copy parent");
      copyParent->transform()->SetLocalScale(c.copyParentScale);
    }
    auto* copy = SceneObject::Create("copy", copyParent);
    copy->transform()->SetLocalScale(c.copyLocalScale);

    SceneObjectExtensions::CopyWorldTransformFrom(copy, master);
    // In the scaled-parent row the local scale (3, 1.5, 2) times the parent's (2, 4, 0.5) gives
    // the world scale (6, 6, 1).
    EXPECT_EQ(copy->transform()->localScale(), c.expectedLocalScale) << c.name;
    EXPECT_EQ(copy->transform()->lossyScale(), c.expectedWorldScale) << c.name;
    // The row whose parent is flat on y skips the pose checks, as such a parent cannot be inverted
    // to reach a given world position.
    if (c.expectedWorldScale != none) {
      EXPECT_LT(glm::distance(copy->transform()->position(), engine::Vector3(1, 2, 3)), 1e-5f) << c.name;
      // A quaternion and its negative are the same rotation, so the dot product may be near 1 or
      // -1; hence the absolute value.
      EXPECT_GT(std::abs(glm::dot(copy->transform()->rotation(), master->transform()->rotation())), 0.99999f) << c.name;
    }
  }
}

TEST_F(SceneObjectUtilsTest, DestroySafeRefusesMissingObjects) {
  // Held through a Ref, since a raw pointer would not tell after the frame that the object is
  // gone.
  engine::Ref<SceneObject> o(SceneObject::Create("o"));
  DestroySafe::Destroy(o.Get());
  RunFrames(1);
  try {
    DestroySafe::Destroy(o.Get());  // the handle reads as empty now
    FAIL();
  } catch (const engine::MissingException& e) {
    EXPECT_STREQ(e.what(), "attempt to destroy null");
  }
  // Destroy is overloaded for objects and components, so a bare nullptr would be ambiguous; the
  // cast picks the component version.
  EXPECT_THROW(DestroySafe::Destroy(static_cast<engine::Component*>(nullptr)), engine::MissingException);
  EXPECT_THROW(DestroySafe::DestroyImmediate(nullptr), engine::MissingException);
}

TEST_F(SceneObjectUtilsTest, ScopeGuardRunsOnce) {
  int runs = 0;
  {
    ScopeGuard g([&] { ++runs; });
    g.Dispose();
    // The second Dispose finds no action left, and so does the destructor at the end of the block:
    // the count stays at 1.
    g.Dispose();
  }
  EXPECT_EQ(runs, 1);
  { ScopeGuard g([&] { ++runs; }); }
  EXPECT_EQ(runs, 2);
  ScopeGuard throwing([&] {
    ++runs;
    throw std::runtime_error("cleanup failed");
  });
  EXPECT_THROW(throwing.Dispose(), std::runtime_error);
  // The action was used up although it threw, so this call neither throws nor counts, and runs
  // stays at 3.
  throwing.Dispose();
  EXPECT_EQ(runs, 3);
  // Must exist before the next guard is destroyed, as the exception is reported only through the
  // log.
  LogCapture log;
  { ScopeGuard g([] { throw std::runtime_error("in destructor"); }); }
  EXPECT_TRUE(log.Contains(engine::LogType::Exception, "in destructor"));
}

TEST_F(SceneObjectUtilsTest, DriveTransformFollowsItsDriver) {
  auto* driver = SceneObject::Create("driver");
  auto* drive = driver->AddComponent<DriveTransform>();
  auto* slave = SceneObject::Create("slave");
  auto* gone = SceneObject::Create("gone");
  drive->AddSlave(gone);
  drive->AddSlave(slave);
  // Adding the same object twice keeps one entry, so the count below is 2: gone and slave.
  drive->AddSlave(slave);
  int count = 0;
  drive->ForEachSlave([&](SceneObject*) { ++count; });
  EXPECT_EQ(count, 2);
  // A destroyed follower must not keep the remaining one from being driven in the next frame.
  engine::Object::Destroy(gone);
  driver->transform()->SetPosition({3, 0, 0});
  RunFrames(1);
  EXPECT_EQ(slave->transform()->position(), engine::Vector3(3, 0, 0));
}

TEST_F(SceneObjectUtilsTest, ScreenMovementTrackerAndFov) {
  auto* tracker = SceneObject::Create("t")->AddComponent<ScreenMovementTracker>();
  std::vector<std::string> events;
  tracker->AnyMovementBegan.Add([&] { events.push_back("began"); });
  tracker->AllMovementFinished.Add([&] { events.push_back("finished"); });
  RunFrames(1);
  tracker->StartMovement();
  tracker->StartMovement();
  RunFrames(1);
  tracker->FinishMovement();
  RunFrames(1);
  tracker->FinishMovement();
  RunFrames(1);
  // Started and finished with no frame between, so the tracker sees a count of 0 on both sides and
  // raises finished without began.
  tracker->StartMovement();
  tracker->FinishMovement();
  RunFrames(1);
  // The two overlapping starts give one began; the first finish leaves the count at 1 and raises
  // nothing, the second brings it to 0.
  EXPECT_EQ(events, (std::vector<std::string>{"began", "finished", "finished"}));

  EXPECT_FLOAT_EQ(CameraUtils::GetVerticalFov(1.0f, 60.0f), 60.0f);
  // The aspect divides the tangent of the half angle: tan 45° = 1, times 9/16 is 0.5625, whose
  // arctangent is about 29.36°, doubled to 58.7°.
  EXPECT_NEAR(CameraUtils::GetVerticalFov(16.0f / 9.0f, 90.0f), 58.7f, 0.05f);
}

}  // namespace
