// Camera conversions against hand-computed values.
#include <gtest/gtest.h>

#include "engine/render/testing/render_fixture.h"

namespace engine::render::testing {
namespace {

void ExpectVec(const Vector3& got, const Vector3& want) {
  EXPECT_NEAR(got.x, want.x, 1e-4f);
  EXPECT_NEAR(got.y, want.y, 1e-4f);
  EXPECT_NEAR(got.z, want.z, 1e-4f);
}

class CameraTest : public engine::testing::EngineTest {
 protected:
  Camera* Make(bool ortho, int w, int h) {
    SceneObject* o = SceneObject::Create("camera");
    o->transform()->SetPosition({0, 0, -10});
    Camera* c = o->AddComponent<Camera>();
    c->SetOrthographic(ortho);
    c->SetTargetTexture(RenderTexture::Create(w, h));  // no GL needed: buffers are made on first draw
    return c;
  }
};

TEST_F(CameraTest, OrthographicConversions) {
  Camera* c = Make(true, 200, 100);
  EXPECT_FLOAT_EQ(c->aspect(), 2.0f);
  ExpectVec(c->ScreenToWorldPoint({100, 50, 10}), {0, 0, 0});
  ExpectVec(c->ScreenToWorldPoint({200, 100, 10}), {10, 5, 0});
  ExpectVec(c->ScreenToWorldPoint({0, 0, 4}), {-10, -5, -6});
  ExpectVec(c->WorldToScreenPoint({5, -2.5f, 3}), {150, 25, 13});
  Ray r = c->ScreenPointToRay({150, 25, 0});
  ExpectVec(r.origin, {5, -2.5f, -9.7f});
  ExpectVec(r.direction, {0, 0, 1});
  ExpectVec(Vector3(c->worldToCameraMatrix() * Vector4(1, 2, 3, 1)), {1, 2, -13});  // looks down −z
  auto planes = c->CalculateFrustumPlanes();
  // Left plane x = −10 facing +x; top plane y = 5 facing −y; near z = −9.7.
  ExpectVec(planes[0].normal, {1, 0, 0});
  EXPECT_NEAR(planes[0].distance, 10, 1e-4f);
  ExpectVec(planes[3].normal, {0, -1, 0});
  EXPECT_NEAR(planes[3].distance, 5, 1e-4f);
  ExpectVec(planes[4].normal, {0, 0, 1});
  EXPECT_NEAR(planes[4].distance, 9.7f, 1e-3f);
}

TEST_F(CameraTest, PerspectiveConversionsAndRays) {
  Camera* c = Make(false, 100, 100);
  c->SetFieldOfView(90);
  ExpectVec(c->ScreenToWorldPoint({100, 100, 1}), {1, 1, -9});
  ExpectVec(c->ScreenToWorldPoint({75, 50, 4}), {2, 0, -6});
  ExpectVec(c->WorldToScreenPoint({2, 0, -6}), {75, 50, 4});
  Ray r = c->ScreenPointToRay({100, 50, 0});
  ExpectVec(r.direction, glm::normalize(Vector3(1, 0, 1)));
  ExpectVec(r.origin, {0.3f, 0, -9.7f});
  auto planes = c->CalculateFrustumPlanes();
  EXPECT_TRUE(TestPlanesAABB(planes, Bounds({0, 0, 0}, {1, 1, 1})));
  EXPECT_FALSE(TestPlanesAABB(planes, Bounds({20, 0, 0}, {1, 1, 1})));  // beyond the right plane at z = 0
  EXPECT_FALSE(TestPlanesAABB(planes, Bounds({0, 0, -20}, {1, 1, 1})));  // behind
}

TEST_F(CameraTest, TurnedCameraAndTallViewport) {
  Camera* c = Make(true, 100, 100);
  c->transform()->SetEulerAngles({0, 90, 0});  // looks along +x
  ExpectVec(c->ScreenToWorldPoint({50, 50, 5}), {5, 0, -10});
  ExpectVec(c->WorldToScreenPoint({5, 0, -10}), {50, 50, 5});
  c->SetRect(Rect(0, 0, 1, 1.25f));
  EXPECT_FLOAT_EQ(c->pixelRect().height, 125.0f);
  EXPECT_FLOAT_EQ(c->aspect(), 0.8f);
  // The top of the view lies past the target: pixel 125 is the world top.
  ExpectVec(c->ScreenToWorldPoint({50, 125, 5}), {5, 5, -10});
}

}  // namespace
}  // namespace engine::render::testing
