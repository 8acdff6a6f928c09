#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics2d.h"
#include "engine/render/mesh.h"
#include "engine/testing/engine_fixture.h"

namespace engine {
namespace {

using engine::testing::EngineTest;

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class PhysicsTest : public EngineTest {
 protected:
  SceneObject* At(const char* name, Vector3 p, Vector3 euler = {0, 0, 0}, Vector3 scale = {1, 1, 1}) {
    auto* o = SceneObject::Create(name);
    o->transform()->SetLocalPosition(p);
    o->transform()->SetLocalEulerAngles(euler);
    o->transform()->SetLocalScale(scale);
    return o;
  }
  static MeshCollider* mc(SceneObject* o) { return o->GetComponent<MeshCollider>(); }
  std::shared_ptr<render::Mesh> Quad() {
    auto mesh = render::Mesh::Create("quad");
    mesh->SetVertices({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}});
    mesh->SetTriangles({0, 1, 2, 0, 2, 3});
    return mesh;
  }
};

// Each shape sits at x = 10 (turned and scaled where it matters); a ray
// along +x from the origin must find the hand-computed surface point.
TEST_F(PhysicsTest, RayHitsEachShapeAtItsSurface) {
  struct Case {
    const char* name;
    std::function<void(SceneObject*)> make;
    Vector3 euler, scale, rayOrigin;
    float distance;
    Vector3 normal;
    int triangle;
  };
  const Case cases[] = {
      {"box", [](SceneObject* o) { o->AddComponent<BoxCollider>()->SetSize({2, 2, 2}); }, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, 9.0f, {-1, 0, 0}, -1},
      // Scaled 2x along x: the near face moves to x = 8.
      {"box scaled", [](SceneObject* o) { o->AddComponent<BoxCollider>()->SetSize({2, 2, 2}); }, {0, 0, 0}, {2, 1, 1}, {0, 0, 0}, 8.0f, {-1, 0, 0}, -1},
      // Turned 45 degrees about y: a corner edge points at the ray.
      {"box turned", [](SceneObject* o) { o->AddComponent<BoxCollider>()->SetSize({2, 2, 2}); }, {0, 45, 0}, {1, 1, 1}, {0, 0, 0}, 10.0f - std::sqrt(2.0f), {-0.7071f, 0, 0.7071f}, -1},
      {"sphere", [](SceneObject* o) { o->AddComponent<SphereCollider>()->SetRadius(1.5f); }, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, 8.5f, {-1, 0, 0}, -1},
      {"sphere off centre", [](SceneObject* o) { o->AddComponent<SphereCollider>()->SetRadius(1.0f); }, {0, 0, 0}, {1, 1, 1}, {0, 0.6f, 0}, 9.2f, {-0.8f, 0.6f, 0}, -1},
      // A capsule lying along x (direction 0), 4 long with radius 1: its cap tip is at x = 8.
      {"capsule", [](SceneObject* o) { auto* c = o->AddComponent<CapsuleCollider>(); c->SetDirection(0); c->SetHeight(4); c->SetRadius(1); }, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, 8.0f, {-1, 0, 0}, -1},
      // An upright capsule seen from the side: its body at x = 9.
      {"capsule side", [](SceneObject* o) { auto* c = o->AddComponent<CapsuleCollider>(); c->SetHeight(4); c->SetRadius(1); }, {0, 0, 0}, {1, 1, 1}, {0, 0.9f, 0}, 9.0f, {-1, 0, 0}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* o = At(c.name, {10, 0, 0}, c.euler, c.scale);
    c.make(o);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray(c.rayOrigin, {1, 0, 0}), hit));
    EXPECT_EQ(hit.transform(), o->transform());
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
    ExpectNear(hit.point, c.rayOrigin + Vector3(c.distance, 0, 0));
    ExpectNear(hit.normal, c.normal);
    EXPECT_EQ(hit.triangleIndex, c.triangle);
    // Too short a ray, and a ray from inside, miss.
    EXPECT_FALSE(Physics::Raycast(Ray(c.rayOrigin, {1, 0, 0}), hit, c.distance - 0.01f));
    EXPECT_FALSE(Physics::Raycast(Ray({10, 0, 0}, {1, 0, 0}), hit));
    Object::DestroyImmediate(o);
  }
}

TEST_F(PhysicsTest, MeshColliderReportsTheTriangleAndFollowsItsTransform) {
  auto* o = At("quad", {0, 0, 5});
  auto* mc = o->AddComponent<MeshCollider>();
  mc->SetSharedMesh(Quad());
  RaycastHit hit;
  // (0.5, -0.5) lies in triangle 0 (below the diagonal), (-0.5, 0.5) in triangle 1.
  ASSERT_TRUE(Physics::Raycast(Ray({0.5f, -0.5f, 0}, {0, 0, 1}), hit));
  EXPECT_EQ(hit.triangleIndex, 0);
  EXPECT_NEAR(hit.distance, 5.0f, 1e-5f);
  ExpectNear(hit.normal, {0, 0, -1});
  ASSERT_TRUE(Physics::Raycast(Ray({-0.5f, 0.5f, 10}, {0, 0, -1}), hit));  // from behind: both faces hit
  EXPECT_EQ(hit.triangleIndex, 1);
  ExpectNear(hit.normal, {0, 0, 1});

  // Moved and scaled: bounds and hits follow.
  o->transform()->SetLocalPosition({20, 0, 5});
  o->transform()->SetLocalScale({3, 3, 3});
  ExpectNear(mc->bounds().min(), {17, -3, 5});
  ExpectNear(mc->bounds().max(), {23, 3, 5});
  EXPECT_FALSE(Physics::Raycast(Ray({0.5f, -0.5f, 0}, {0, 0, 1}), hit));
  ASSERT_TRUE(Physics::Raycast(Ray({22.5f, 2.5f, 0}, {0, 0, 1}), hit));
  EXPECT_EQ(hit.triangleIndex, 1);

  // A changed mesh is picked up.
  mc->sharedMesh()->SetVertices({{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}});
  ASSERT_TRUE(Physics::Raycast(Ray({22.5f, 2.5f, 0}, {0, 0, 1}), hit));
  EXPECT_NEAR(hit.distance, 8.0f, 1e-4f);
  mc->SetConvex(true);
  ASSERT_TRUE(Physics::Raycast(Ray({22.5f, 2.5f, 0}, {0, 0, 1}), hit));
  EXPECT_EQ(hit.triangleIndex, -1);
}

// A slab 1 deep (z from -0.5 to 0.5) stretched along z by its object and by
// a parent scaled unevenly, as a figure's depth is: hits follow the stretch,
// also when it changes after the first query.
TEST_F(PhysicsTest, MeshColliderFollowsAnUnevenDepthScale) {
  auto mesh = render::Mesh::Create("slab");
  mesh->SetVertices({{-1, -1, -0.5f}, {1, -1, -0.5f}, {1, 1, -0.5f}, {-1, 1, -0.5f},
                     {-1, -1, 0.5f}, {1, -1, 0.5f}, {1, 1, 0.5f}, {-1, 1, 0.5f}});
  mesh->SetTriangles({0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 1, 2, 6, 1, 6, 5, 0, 4, 7, 0, 7, 3,
                      3, 7, 6, 3, 6, 2, 0, 1, 5, 0, 5, 4});
  auto* figure = At("figure", {0, 0, 0}, {0, 0, 0}, {2, 2, 2});
  auto* part = At("part", {0, 0, 0}, {0, 0, 0}, {1, 1, 2});
  part->transform()->SetParent(figure->transform(), false);
  part->AddComponent<MeshCollider>()->SetSharedMesh(mesh);
  // Depth 2 x 2 = 4: the front face at z = -2, the sides reach z = +-2.
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Ray({0.5f, 0.5f, -10}, {0, 0, 1}), hit));
  EXPECT_NEAR(hit.distance, 8.0f, 1e-4f);
  ExpectNear(hit.normal, {0, 0, -1});
  ASSERT_TRUE(Physics::Raycast(Ray({10, 0, 1.8f}, {-1, 0, 0}), hit));
  EXPECT_NEAR(hit.distance, 8.0f, 1e-4f);
  ExpectNear(hit.normal, {1, 0, 0});
  EXPECT_FALSE(Physics::Raycast(Ray({10, 0, 2.2f}, {-1, 0, 0}), hit));
  // The figure made deeper (a slider): 2 x 2 x 1.5 = 6, so z reaches +-3.
  figure->transform()->SetLocalScale({2, 2, 3});
  ASSERT_TRUE(Physics::Raycast(Ray({10, 0, 2.8f}, {-1, 0, 0}), hit));
  EXPECT_NEAR(hit.distance, 8.0f, 1e-4f);
  ASSERT_TRUE(Physics::Raycast(Ray({0.5f, 0.5f, -10}, {0, 0, 1}), hit));
  EXPECT_NEAR(hit.distance, 7.0f, 1e-4f);
  ExpectNear(mc(part)->bounds().min(), {-2, -2, -3});
  // A sphere cast grazes the stretched side, not the unstretched one.
  ASSERT_TRUE(Physics::SphereCast(Ray({10, 0, 3.2f}, {-1, 0, 0}), 0.5f, hit));
  EXPECT_FALSE(Physics::SphereCast(Ray({10, 0, 3.6f}, {-1, 0, 0}), 0.5f, hit));
}

TEST_F(PhysicsTest, LayerMasksAllHitsAndDisabledColliders) {
  auto* nearBox = At("near", {5, 0, 0});
  nearBox->AddComponent<BoxCollider>();
  auto* farSphere = At("far", {10, 0, 0});
  farSphere->AddComponent<SphereCollider>();
  auto* ignored = At("ignored", {3, 0, 0});
  ignored->AddComponent<SphereCollider>();
  ignored->SetLayer(Physics::kIgnoreRaycastLayer);
  farSphere->SetLayer(8);

  auto hits = Physics::RaycastAll(Ray({0, 0, 0}, {1, 0, 0}));
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].collider->sceneObject(), nearBox);
  EXPECT_EQ(hits[1].collider->sceneObject(), farSphere);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 0}, {1, 0, 0}), hit, Physics::kInfinity, 1 << 8));
  EXPECT_EQ(hit.collider->sceneObject(), farSphere);
  ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 0}, {1, 0, 0}), hit, Physics::kInfinity, Physics::AllLayers));
  EXPECT_EQ(hit.collider->sceneObject(), ignored);

  nearBox->GetComponent<BoxCollider>()->SetEnabled(false);
  farSphere->SetActive(false);
  EXPECT_TRUE(Physics::RaycastAll(Ray({0, 0, 0}, {1, 0, 0})).empty());
  EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 0}).origin, Vector3(0.0f), hit));  // no direction: no hit
}

// Casts between which nothing moves reuse the colliders' world shapes; any
// change in between (a parent moved, an object put under another parent, a
// resized shape) is seen by the next cast, and the first hit is the nearest
// whatever order the colliders were made in.
TEST_F(PhysicsTest, CastsSeeEveryChangeMadeBetweenThem) {
  auto* parent = At("parent", {0, 0, 0});
  auto* box = At("box", {10, 0, 0});
  box->SetParent(parent);
  box->AddComponent<BoxCollider>()->SetSize({2, 2, 2});
  for (float x : {40.0f, 30.0f, 20.0f}) At("far", {x, 0, 0})->AddComponent<SphereCollider>();
  const Ray ray({0, 0, 0}, {1, 0, 0});
  RaycastHit hit;
  auto firstHit = [&](float expected, SceneObject* expectedObject) {
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_NEAR(hit.distance, expected, 1e-4f);
    if (expectedObject) {
      EXPECT_EQ(hit.collider->sceneObject(), expectedObject);
    }
    ASSERT_TRUE(Physics::SphereCast(ray, 0.25f, hit));
    EXPECT_NEAR(hit.distance, expected - 0.25f, 1e-4f);
  };
  firstHit(9.0f, box);
  firstHit(9.0f, box);
  parent->transform()->SetLocalPosition({5, 0, 0});
  firstHit(14.0f, box);
  box->GetComponent<BoxCollider>()->SetSize({4, 4, 4});
  firstHit(13.0f, box);
  auto* other = At("other parent", {-4, 0, 0});
  box->SetParent(other, false);
  firstHit(4.0f, box);
  EXPECT_EQ(Physics::RaycastAll(ray).size(), 4u);
  other->transform()->SetLocalPosition({-30, 0, 0});
  firstHit(19.5f, nullptr);  // the nearest sphere
  // Two colliders at the same distance: the one made first.
  auto* twin = At("twin", {20, 0, 0});
  twin->AddComponent<SphereCollider>();
  ASSERT_TRUE(Physics::Raycast(ray, hit));
  EXPECT_NE(hit.collider->sceneObject(), twin);
}

TEST_F(PhysicsTest, SphereAndCapsuleCastsTouchTheSurface) {
  auto* box = At("box", {0, 0, 0});
  box->AddComponent<BoxCollider>();
  RaycastHit hit;
  // A ball of radius 0.5 passing 0.4 below the box's top edge meets the edge (-0.5, 0.5).
  ASSERT_TRUE(Physics::SphereCast(Ray({-5, 0.9f, 0}, {1, 0, 0}), 0.5f, hit));
  EXPECT_NEAR(hit.distance, 4.2f, 1e-4f);
  ExpectNear(hit.point, {-0.5f, 0.5f, 0});
  ExpectNear(hit.normal, {-0.6f, 0.8f, 0});
  // Face on: the ball's front touches the face.
  ASSERT_TRUE(Physics::SphereCast(Ray({-5, 0.2f, 0.1f}, {1, 0, 0}), 0.5f, hit));
  EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);
  ExpectNear(hit.point, {-0.5f, 0.2f, 0.1f});
  // Passing 0.6 above: a miss. Overlapping at the start: not found.
  EXPECT_FALSE(Physics::SphereCast(Ray({-5, 1.1f, 0}, {1, 0, 0}), 0.5f, hit));
  EXPECT_FALSE(Physics::SphereCast(Ray({-0.8f, 0, 0}, {1, 0, 0}), 0.5f, hit));
  Object::DestroyImmediate(box);

  auto* ball = At("ball", {0, 0, 0});
  ball->AddComponent<SphereCollider>()->SetRadius(1.0f);
  // A capsule lying across the path, its middle in line with the ball.
  ASSERT_TRUE(Physics::CapsuleCast({-5, 0, -1}, {-5, 0, 1}, 0.5f, {1, 0, 0}, hit));
  EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
  ExpectNear(hit.point, {-1, 0, 0}, 1e-3f);
  // Its end cap passes 1.2 from the ball's centre: a touch at 1.5 would be needed.
  ASSERT_TRUE(Physics::CapsuleCast({-5, 0, 1.2f}, {-5, 0, 3}, 0.5f, {1, 0, 0}, hit));
  EXPECT_NEAR(hit.distance, 5.0f - std::sqrt(1.5f * 1.5f - 1.2f * 1.2f), 1e-3f);
  EXPECT_FALSE(Physics::CapsuleCast({-5, 0, 1.6f}, {-5, 0, 3}, 0.5f, {1, 0, 0}, hit));

  // Against a mesh, a ball lands on the face.
  auto* floor = At("floor", {0, -3, 0}, {90, 0, 0}, {5, 5, 5});
  floor->AddComponent<MeshCollider>()->SetSharedMesh(Quad());
  ASSERT_TRUE(Physics::SphereCast(Ray({2, 5, 2}, {0, -1, 0}), 0.25f, hit, 100, ~0));
  EXPECT_EQ(hit.collider->sceneObject(), floor);
  EXPECT_NEAR(hit.distance, 7.75f, 1e-4f);
  ExpectNear(hit.point, {2, -3, 2});
  EXPECT_GE(hit.triangleIndex, 0);
}

TEST_F(PhysicsTest, TwoDimensionalOverlaps) {
  auto* box = At("box", {10, 0, 0}, {0, 0, 45}, {2, 2, 1});
  box->AddComponent<BoxCollider2D>()->SetSize({1, 1});  // a diamond reaching sqrt(2) from its centre
  auto* circle = At("circle", {0, 0, 0}, {0, 0, 0}, {3, 1, 1});
  circle->AddComponent<CircleCollider2D>()->SetRadius(1);  // radius 3 (the largest scale)
  auto* poly = At("poly", {0, 10, 0});
  auto* pc = poly->AddComponent<PolygonCollider2D>();
  pc->SetPath(0, {{0, 0}, {2, 0}, {0, 2}});
  pc->SetPath(1, {{-2, 0}, {-1, 0}, {-1, 1}});
  poly->SetLayer(5);

  EXPECT_EQ(Physics2D::OverlapPoint({10, 1.4f}), box->GetComponent<Collider2D>());
  EXPECT_EQ(Physics2D::OverlapPoint({11, 1}), nullptr);
  EXPECT_EQ(Physics2D::OverlapPoint({2.9f, 0}), circle->GetComponent<Collider2D>());
  EXPECT_EQ(Physics2D::OverlapPoint({0.5f, 10.5f}), pc);
  EXPECT_EQ(Physics2D::OverlapPoint({-1.2f, 10.1f}), pc);
  EXPECT_EQ(Physics2D::OverlapPoint({1.5f, 11.5f}), nullptr);
  EXPECT_EQ(Physics2D::OverlapPoint({0.5f, 10.5f}, ~(1 << 5)), nullptr);
  // A circle reaching across the gap between two colliders finds both, in the order they were enabled.
  auto all = Physics2D::OverlapCircleAll({6, 0}, 3.2f);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0], box->GetComponent<Collider2D>());
  EXPECT_EQ(all[1], circle->GetComponent<Collider2D>());
  EXPECT_EQ(Physics2D::OverlapCircle({1.5f, 12.0f}, 0.3f), nullptr);
  // The hypotenuse x + y = 2 lies 1.5 / sqrt(2) = 1.06 away.
  EXPECT_EQ(Physics2D::OverlapCircle({1.5f, 12.0f}, 1.05f), nullptr);
  EXPECT_EQ(Physics2D::OverlapCircle({1.5f, 12.0f}, 1.07f), pc);
}

}  // namespace
}  // namespace engine
