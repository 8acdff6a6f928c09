/*
 * Checks world and local poses along a parent chain, the changed flag, and the Euler angle
 * convention. The TransformTest cases need the engine fixture because they build scene objects,
 * while EulerTest is pure arithmetic. Poses are read straight after a setter, with no frame in
 * between, so a parent's change must reach its children at once.
 */
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/testing/engine_fixture.h"

namespace engine {
namespace {

using engine::testing::EngineTest;

// The tolerance applies to each axis on its own, not to the distance between the points.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class TransformTest : public EngineTest {};

TEST_F(TransformTest, WorldPoseFollowsParentChain) {
  auto* parent = SceneObject::Create("p");
  auto* child = SceneObject::Create("c", parent);
  parent->transform()->SetLocalPosition({10, 0, 0});
  parent->transform()->SetLocalRotation(quat::Euler(0, 90, 0));
  parent->transform()->SetLocalScale({2, 2, 2});
  child->transform()->SetLocalPosition({0, 0, 1});
  // +z turned by 90 degrees about y is +x; scaled by 2.
  ExpectNear(child->transform()->position(), {12, 0, 0});
  ExpectNear(child->transform()->forward(), {1, 0, 0});
  // The inverse undoes the steps backwards: 12 - 10 leaves (2, 0, 0), turning back gives (0, 0,
  // 2), and halving gives (0, 0, 1).
  ExpectNear(parent->transform()->InverseTransformPoint({12, 0, 0}), {0, 0, 1});
  ExpectNear(child->transform()->InverseTransformPoint({12, 0, 0}), {0, 0, 0});
  parent->transform()->SetLocalPosition({0, 5, 0});
  // The child's offset of (2, 0, 0) from its parent is unchanged and is now added to (0, 5, 0).
  ExpectNear(child->transform()->position(), {2, 5, 0});
}

TEST_F(TransformTest, SetParentKeepsWorldPoseOrLocalValues) {
  auto* parent = SceneObject::Create("p");
  parent->transform()->SetPosition({1, 2, 3});
  auto* a = SceneObject::Create("a");
  a->transform()->SetPosition({5, 5, 5});
  // With true the world position stays, so the local one becomes (5, 5, 5) - (1, 2, 3) = (4, 3,
  // 2). With false, as for "b" below, the local (5, 5, 5) stays and the world position moves to
  // (6, 7, 8).
  a->SetParent(parent, true);
  ExpectNear(a->transform()->position(), {5, 5, 5});
  ExpectNear(a->transform()->localPosition(), {4, 3, 2});
  auto* b = SceneObject::Create("b");
  b->transform()->SetPosition({5, 5, 5});
  b->SetParent(parent, false);
  ExpectNear(b->transform()->position(), {6, 7, 8});
}

TEST_F(TransformTest, HasChangedIsSetOnDescendantsAndOnlyCodeClearsIt) {
  auto* parent = SceneObject::Create("p");
  auto* child = SceneObject::Create("c", parent);
  child->transform()->SetHasChanged(false);
  parent->transform()->SetHasChanged(false);
  // Frames alone neither set the flag nor are needed to set it; the move below shows up at once.
  engine::testing::RunFrames(3);
  EXPECT_FALSE(child->transform()->hasChanged());
  parent->transform()->SetLocalPosition({1, 0, 0});
  EXPECT_TRUE(child->transform()->hasChanged());
  child->transform()->SetHasChanged(false);
  parent->transform()->SetLocalPosition({2, 0, 0});
  EXPECT_TRUE(child->transform()->hasChanged()) << "a cleared flag is set again by the next change";
}

TEST(EulerTest, RoundTripAndConvention) {
  struct Case {
    Vector3 euler;
  } cases[] = {{{0, 0, 0}}, {{10, 20, 30}}, {{350, 45, 5}}, {{80, 200, 300}}, {{0, 270, 0}}};
  for (auto& c : cases) {
    // Different angles can describe the same rotation, so the result is compared as a quaternion
    // and not angle by angle.
    Vector3 back = quat::EulerAngles(quat::Euler(c.euler));
    Quaternion q1 = quat::Euler(c.euler), q2 = quat::Euler(back);
    // q and -q are the same rotation, hence the absolute value: a dot product of 1 or -1 both
    // count as equal.
    EXPECT_NEAR(std::abs(glm::dot(q1, q2)), 1.0f, 1e-5f) << ToString(c.euler) << " -> " << ToString(back);
  }
  // z is applied first, then x, then y.
  Vector3 v = quat::Euler(90, 90, 0) * Vector3(0, 0, 1);
  ExpectNear(v, {0, -1, 0});
  // Here z comes first and takes +x to +y, which y then leaves alone; with y first the result
  // would be (0, 0, -1).
  Vector3 w = quat::Euler(0, 90, 90) * Vector3(1, 0, 0);
  ExpectNear(w, {0, 1, 0});
}

}  // namespace
}  // namespace engine
