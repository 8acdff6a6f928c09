// The cloth: pinned rows follow their object, free ones hang and swing
// within their distance and stay out of colliders.
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/physics/cloth.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_shapes.h"
#include "engine/render/renderer.h"
#include "engine/testing/engine_fixture.h"

namespace engine {
namespace {

using engine::testing::EngineTest;

class ClothTest : public EngineTest {
 protected:
  // A 1 x 1 cape of 4 x 4 cells hanging from its top row, pinned there.
  Cloth* Cape(SceneObject* o, float freeDistance = 2.0f) {
    render::MeshBuilder b;
    b.Grid({1.0f, 1.0f}, 4, 4);
    template_ = b.ToMesh("cape");
    o->AddComponent<render::MeshFilter>()->SetSharedMesh(template_);
    o->AddComponent<render::MeshRenderer>();
    auto* cloth = o->AddComponent<Cloth>();
    Cloth::Settings s;
    for (const auto& v : template_->vertices()) s.coefficients.push_back({v.y > -0.01f ? 0.0f : freeDistance, 0.0f});
    cloth->SetSettings(s);
    return cloth;
  }
  float LowestY(const Cloth& c) const {
    float y = 1e9f;
    for (const auto& p : c.particles()) y = std::min(y, p.y);
    return y;
  }
  std::shared_ptr<render::Mesh> template_;
};

TEST_F(ClothTest, PinnedRowFollowsTheObjectAndTheRestKeepsItsLength) {
  auto* o = SceneObject::Create("cape");
  o->transform()->SetRotation(quat::Euler(90, 0, 0));  // lying flat: gravity pulls it down
  Cloth* cloth = Cape(o);
  for (int i = 0; i < 120; ++i) cloth->Simulate(1.0f / 60.0f);
  ASSERT_EQ(cloth->particles().size(), 25u);
  // It hangs: the lowest point is about one cape length below the pinned row.
  EXPECT_LT(LowestY(*cloth), -0.8f);
  EXPECT_GT(LowestY(*cloth), -1.15f);
  // The pinned row stays where the object puts it.
  o->transform()->SetPosition({3, 0, 0});
  cloth->Simulate(1.0f / 60.0f);
  const auto& verts = template_->vertices();
  for (std::size_t i = 0; i < verts.size(); ++i) {
    if (verts[i].y > -0.01f) {
      const Vector3 expected = o->transform()->TransformPoint(verts[i]);
      EXPECT_NEAR(glm::length(cloth->particles()[static_cast<std::size_t>(cloth->vertexParticles()[i])] - expected), 0.0f, 1e-4f);
    }
  }
  // The template mesh is never written; the object's own copy is.
  EXPECT_FLOAT_EQ(template_->vertices().back().z, 0.0f);
  auto* filter = o->GetComponent<render::MeshFilter>();
  EXPECT_NE(filter->sharedMesh(), template_);
}

TEST_F(ClothTest, MaxDistanceAndCollidersBoundTheParticles) {
  auto* o = SceneObject::Create("cape");
  o->transform()->SetRotation(quat::Euler(90, 0, 0));
  Cloth* cloth = Cape(o, 0.3f);
  auto* ball = SceneObject::Create("ball");
  ball->transform()->SetPosition({0, -0.2f, 0.6f});
  auto* sphere = ball->AddComponent<SphereCollider>();
  sphere->SetRadius(0.25f);
  Cloth::Settings s = cloth->settings();
  s.sphereColliders.push_back({sphere, nullptr});
  cloth->SetSettings(s);
  for (int i = 0; i < 120; ++i) cloth->Simulate(1.0f / 60.0f);
  const auto& verts = template_->vertices();
  for (std::size_t i = 0; i < verts.size(); ++i) {
    const Vector3 target = o->transform()->TransformPoint(verts[i]);
    const Vector3 p = cloth->particles()[static_cast<std::size_t>(cloth->vertexParticles()[i])];
    EXPECT_LE(glm::length(p - target), 0.3f + 1e-4f);
    EXPECT_GE(glm::length(p - Vector3(0, -0.2f, 0.6f)), 0.25f - 1e-3f);
  }
}

TEST_F(ClothTest, ACoefficientListOfTheWrongLengthIsRefused) {
  auto* o = SceneObject::Create("cape");
  Cloth* cloth = Cape(o);
  cloth->Simulate(0.02f);
  Cloth::Settings s = cloth->settings();
  s.coefficients.pop_back();
  EXPECT_THROW(cloth->SetSettings(s), ArgumentException);
}

TEST_F(ClothTest, SwitchedOffItLeavesTheMeshInItsRestShape) {
  auto* o = SceneObject::Create("cape");
  o->transform()->SetRotation(quat::Euler(90, 0, 0));
  Cloth* cloth = Cape(o);
  for (int i = 0; i < 30; ++i) cloth->Simulate(1.0f / 60.0f);
  auto mesh = o->GetComponent<render::MeshFilter>()->sharedMesh();
  EXPECT_NE(mesh->vertices(), template_->vertices());
  cloth->SetEnabled(false);
  EXPECT_EQ(mesh->vertices(), template_->vertices());
}

}  // namespace
}  // namespace engine
