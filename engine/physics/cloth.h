#pragma once
// Cloth: a small position-based simulation of the mesh beside it, for capes,
// skirts, ears and tails. Each distinct vertex position of the mesh is a
// particle; a particle whose coefficient has a max distance of 0 is pinned
// to where the animated mesh puts it, any other may swing up to that far
// from there. Edges keep their length (stretching stiffness), vertices two
// edges apart keep theirs more loosely (bending stiffness), and particles
// stay outside the sphere and capsule colliders given.
//
// The cloth runs after the frame's animation (LateUpdate) in world space and
// writes the result into its object's own copy of the mesh.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

namespace render {
class Mesh;
class MeshFilter;
}  // namespace render

class SphereCollider;
class CapsuleCollider;

// Per vertex: how far it may leave its animated place (0: pinned), and the
// sphere distance of its collisions (unused by this solver, kept with the
// settings).
struct ClothSkinningCoefficient {
  float maxDistance = 0.0f;
  float collisionSphereDistance = 0.0f;
  bool operator==(const ClothSkinningCoefficient&) const = default;
};

// A capsule made of two spheres, or a single sphere when `second` is empty.
struct ClothSphereColliderPair {
  Ref<SphereCollider> first;
  Ref<SphereCollider> second;
};

class Cloth : public Component {
 public:
  // Everything that describes a cloth apart from its object and state: what
  // a saved cloth takes with it.
  struct Settings {
    float bendingStiffness = 0.5f;
    float stretchingStiffness = 1.0f;
    float damping = 0.1f;
    float friction = 0.5f;
    float collisionMassScale = 0.0f;
    float sleepThreshold = 0.001f;
    float clothSolverFrequency = 120.0f;  // steps per second
    float useVirtualParticles = 0.0f;
    float worldVelocityScale = 0.5f;
    float worldAccelerationScale = 1.0f;
    Vector3 externalAcceleration{0.0f};
    Vector3 randomAcceleration{0.0f};
    bool useGravity = true;
    bool enableContinuousCollision = false;
    std::vector<ClothSkinningCoefficient> coefficients;  // one per mesh vertex
    std::vector<Ref<CapsuleCollider>> capsuleColliders;
    std::vector<ClothSphereColliderPair> sphereColliders;
  };

  static constexpr int kIterations = 3;
  static constexpr int kMaxStepsPerFrame = 4;

  Cloth() = default;
  Cloth(const Cloth& other);

  const Settings& settings() const { return settings_; }
  // Replaces every setting; a coefficient list of the wrong length is
  // refused (engine::ArgumentException) once the mesh is known.
  void SetSettings(Settings settings);

  // Current particle positions in world space (for tests and debugging);
  // empty before the first step.
  const std::vector<Vector3>& particles() const { return x_; }
  // The vertex -> particle map: vertices at one position share a particle.
  const std::vector<int>& vertexParticles() const { return vertexToParticle_; }

  // Starts again from the animated pose (after a teleport).
  void ClearTransformMotion();

  // One simulation step of `dt` seconds (LateUpdate calls it with the
  // frame's delta, split into solver steps).
  void Simulate(float dt);

  void RemapReferences(const ReferenceMap& map) override;

 protected:
  void OnEnable() override;
  // A cloth switched off leaves its mesh in the animated shape.
  void OnDisable() override;
  void LateUpdate() override;

 private:
  struct Constraint {
    int a, b;
    float rest;
    float wa, wb;  // each end's share of a correction (0 for a pinned end)
  };
  struct Capsule {
    Vector3 a, b;
    float radius;
  };
  bool EnsureBuilt();
  void Build(const render::Mesh& rest);
  void Targets(std::vector<Vector3>& out) const;
  void Step(float h, const std::vector<Vector3>& targets);
  void GatherColliders();
  void Collide(Vector3& p) const;
  void WriteBack();

  Settings settings_;
  // Built from the mesh on first use.
  std::shared_ptr<render::Mesh> restMesh_;  // the template's mesh, unchanged
  std::shared_ptr<render::Mesh> ownMesh_;   // the copy written each frame
  std::vector<int> vertexToParticle_;
  std::vector<Vector3> restLocal_;          // per particle, mesh space
  std::vector<float> maxDistance_;          // per particle (smallest of its vertices)
  std::vector<Constraint> stretch_, bend_;
  std::vector<Vector3> x_, prev_, targets_, before_;
  std::vector<Capsule> colliders_;  // this step's collider shapes
  float pending_ = 0.0f;
  unsigned random_ = 12345u;
  bool reset_ = true;
};

}  // namespace engine
