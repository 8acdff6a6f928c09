/*
 * Moves merged mesh vertices by Verlet integration and then pulls them back into shape with
 * distance constraints. The first Simulate that finds a mesh takes a private copy and has Build
 * turn it into particles, stretch pairs and bend pairs. Each Simulate then refreshes the targets
 * and collider shapes, runs a few Steps of fixed length and writes the positions back in mesh
 * space. Between frames x_ and prev_ stay in world space, and their difference is the velocity.
 * Setting reset_ makes the next Simulate discard both and start from the targets.
 */
#include "engine/physics/cloth.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "engine/core/exception.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/shapes.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace engine {

namespace {

// The share of a constraint's error that one solver pass removes, so that
// `iterations` passes together remove `stiffness` of it.
float PassStiffness(float stiffness, int iterations) {
  const float k = std::clamp(stiffness, 0.0f, 1.0f);
  // Each pass leaves (1 - k)^(1/n) of the error, and n passes multiply up to 1 - k. With stiffness
  // 0.5 and 3 passes a pass removes about 0.206, since 0.794 cubed is 0.5.
  return 1.0f - std::pow(1.0f - k, 1.0f / static_cast<float>(iterations));
}

}  // namespace

// Copies the settings alone. The mesh copies and particles stay empty, so the new cloth builds
// them from its own MeshFilter.
Cloth::Cloth(const Cloth& other) : Component(other), settings_(other.settings_) {}

void Cloth::SetSettings(Settings settings) {
  // Checked before anything is assigned, so a refused list leaves the old settings in force.
  // Before the first build the vertex count is unknown and Build does the check instead.
  if (!vertexToParticle_.empty() && !settings.coefficients.empty() &&
      settings.coefficients.size() != vertexToParticle_.size()) {
    throw ArgumentException("a cloth needs one coefficient per vertex of its mesh");
  }
  const bool coefficientsChanged = settings.coefficients != settings_.coefficients;
  settings_ = std::move(settings);
  // Only the coefficients are baked into the particles and constraints, so only they need a
  // rebuild, which also restarts the motion. Build reads settings_, hence the assignment first.
  if (coefficientsChanged && restMesh_) Build(*restMesh_);
}

void Cloth::ClearTransformMotion() { reset_ = true; }

void Cloth::RemapReferences(const ReferenceMap& map) {
  for (auto& c : settings_.capsuleColliders) map.Remap(c);
  for (auto& p : settings_.sphereColliders) {
    map.Remap(p.first);
    map.Remap(p.second);
  }
}

void Cloth::OnEnable() { reset_ = true; }

void Cloth::OnDisable() {
  if (!ownMesh_ || !restMesh_) return;
  ownMesh_->SetVertices(restMesh_->vertices());
  ownMesh_->SetNormals(restMesh_->normals());
  ownMesh_->RecalculateBounds();
}

// A false result is not remembered: each Simulate tries again until the object has a mesh.
bool Cloth::EnsureBuilt() {
  if (ownMesh_) return true;
  auto* filter = GetComponent<render::MeshFilter>();
  if (!filter || !filter->sharedMesh()) return false;
  // The object's own copy: written every frame, never the shared template.
  ownMesh_ = filter->mesh();
  ownMesh_->MarkDynamic();
  restMesh_ = std::make_shared<render::Mesh>(*ownMesh_);
  Build(*restMesh_);
  return true;
}

void Cloth::Build(const render::Mesh& rest) {
  const auto& verts = rest.vertices();
  vertexToParticle_.assign(verts.size(), -1);
  restLocal_.clear();
  // Vertices split for different normals or texture coordinates share an exact position. Giving
  // them one particle keeps the cloth from tearing open along such seams.
  std::map<std::tuple<float, float, float>, int> byPosition;
  for (std::size_t i = 0; i < verts.size(); ++i) {
    const auto key = std::make_tuple(verts[i].x, verts[i].y, verts[i].z);
    auto [it, added] = byPosition.emplace(key, static_cast<int>(restLocal_.size()));
    if (added) restLocal_.push_back(verts[i]);
    vertexToParticle_[i] = it->second;
  }
  const std::size_t n = restLocal_.size();
  maxDistance_.assign(n, 0.0f);
  if (!settings_.coefficients.empty() && settings_.coefficients.size() != verts.size()) {
    throw ArgumentException("a cloth needs one coefficient per vertex of its mesh");
  }
  std::vector<bool> seen(n, false);
  for (std::size_t i = 0; i < verts.size(); ++i) {
    const int p = vertexToParticle_[i];
    const float d = settings_.coefficients.empty() ? 0.0f : std::max(0.0f, settings_.coefficients[i].maxDistance);
    // The strictest vertex decides: limits of 0.2 and 0 at one position pin the particle. The seen
    // flag is needed because the initial 0 would otherwise win every minimum.
    maxDistance_[p] = seen[p] ? std::min(maxDistance_[p], d) : d;
    seen[p] = true;
  }

  // Edges, and for each edge the corners opposite it.
  std::map<std::pair<int, int>, std::vector<int>> edges;
  const auto tris = rest.triangles();
  for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
    const int c[3] = {vertexToParticle_[tris[t]], vertexToParticle_[tris[t + 1]], vertexToParticle_[tris[t + 2]]};
    for (int e = 0; e < 3; ++e) {
      int a = c[e], b = c[(e + 1) % 3];
      if (a == b) continue;
      // Ordering the ends makes both triangles beside an edge use the same key, whichever way
      // round they list it.
      if (a > b) std::swap(a, b);
      edges[{a, b}].push_back(c[(e + 2) % 3]);
    }
  }
  stretch_.clear();
  bend_.clear();
  auto add = [this](std::vector<Constraint>& list, int a, int b) {
    // A free end weighs 1 and a pinned one 0. Two free ends therefore take half of a correction
    // each, while a free end tied to a pinned one takes all of it.
    const float wa = maxDistance_[static_cast<std::size_t>(a)] > 0.0f ? 1.0f : 0.0f;
    const float wb = maxDistance_[static_cast<std::size_t>(b)] > 0.0f ? 1.0f : 0.0f;
    if (wa + wb == 0.0f) return;  // both ends pinned: nothing to solve
    list.push_back({a, b, glm::length(restLocal_[static_cast<std::size_t>(a)] - restLocal_[static_cast<std::size_t>(b)]),
                    wa / (wa + wb), wb / (wa + wb)});
  };
  std::map<std::pair<int, int>, bool> bendSeen;
  // For a quad cut into triangles 0-1-2 and 0-2-3, the diagonal 0-2 has the opposite corners 1 and
  // 3. That gives five stretch constraints and one bend constraint, 1-3.
  for (const auto& [edge, opposite] : edges) {
    add(stretch_, edge.first, edge.second);
    for (std::size_t i = 0; i < opposite.size(); ++i) {
      for (std::size_t j = i + 1; j < opposite.size(); ++j) {
        int a = opposite[i], b = opposite[j];
        if (a == b) continue;
        if (a > b) std::swap(a, b);
        // Skips pairs that already form an edge, and pairs found before across another edge, which
        // would otherwise be corrected twice per pass.
        if (edges.count({a, b}) || !bendSeen.emplace(std::make_pair(a, b), true).second) continue;
        add(bend_, a, b);
      }
    }
  }
  x_.clear();
  prev_.clear();
  reset_ = true;
}

void Cloth::Targets(std::vector<Vector3>& out) const {
  const Matrix4x4& m = transform()->localToWorldMatrix();
  out.resize(restLocal_.size());
  for (std::size_t i = 0; i < restLocal_.size(); ++i) out[i] = Vector3(m * Vector4(restLocal_[i], 1.0f));
}

void Cloth::GatherColliders() {
  colliders_.clear();
  for (const auto& ref : settings_.capsuleColliders) {
    if (const CapsuleCollider* cap = ref.Get(); cap && cap->isActiveAndEnabled()) {
      Capsule c;
      cap->WorldSegment(c.a, c.b, c.radius);
      colliders_.push_back(c);
    }
  }
  for (const auto& pair : settings_.sphereColliders) {
    const SphereCollider* s1 = pair.first.Get();
    if (!s1 || !s1->isActiveAndEnabled()) continue;
    Capsule c;
    s1->WorldSphere(c.a, c.radius);
    // Equal ends make the capsule a plain sphere, which is what remains when the second collider
    // is absent or disabled.
    c.b = c.a;
    const SphereCollider* s2 = pair.second.Get();
    if (s2 && s2->isActiveAndEnabled()) {
      float r2;
      s2->WorldSphere(c.b, r2);
      // The capsule has one radius along its whole length, so radii of 0.1 and 0.3 give 0.3
      // throughout.
      c.radius = std::max(c.radius, r2);
    }
    colliders_.push_back(c);
  }
}

void Cloth::Collide(Vector3& p) const {
  for (const Capsule& c : colliders_) {
    const Vector3 closest = physics::ClosestPointOnSegment(p, c.a, c.b);
    const Vector3 d = p - closest;
    const float len2 = glm::dot(d, d);
    if (len2 >= c.radius * c.radius) continue;
    const float len = std::sqrt(len2);
    // A particle on the axis itself has no outward direction, so it is pushed along world -z
    // rather than divided by a length near zero.
    p = len > 1e-6f ? closest + d * (c.radius / len) : closest + Vector3(0.0f, 0.0f, -c.radius);
  }
}

void Cloth::Step(float h, const std::vector<Vector3>& targets) {
  const Settings& s = settings_;
  Vector3 accel = s.externalAcceleration;
  if (s.useGravity) accel += Physics::gravity();
  // Applied per solver step, not per second: damping 0.1 keeps 0.9 of the velocity each step,
  // about 0.35 after ten. A higher solver frequency thus damps faster.
  const float keep = 1.0f - std::clamp(s.damping, 0.0f, 1.0f);
  const std::size_t n = x_.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (maxDistance_[i] <= 0.0f) {
      // Writing both positions leaves a pinned particle without velocity.
      x_[i] = prev_[i] = targets[i];
      continue;
    }
    Vector3 a = accel;
    if (s.randomAcceleration != Vector3(0.0f)) {
      auto rnd = [this] {
        random_ = random_ * 1664525u + 1013904223u;
        // The top 24 bits divided by 2^23 span 0 to just under 2, so the result runs from -1 to
        // just under 1.
        return static_cast<float>(random_ >> 8) / 8388608.0f - 1.0f;
      };
      a += Vector3(rnd(), rnd(), rnd()) * s.randomAcceleration;
    }
    const Vector3 velocity = (x_[i] - prev_[i]) * keep;
    prev_[i] = x_[i];
    x_[i] += velocity + a * (h * h);
  }
  const float kStretch = PassStiffness(s.stretchingStiffness, kIterations);
  const float kBend = PassStiffness(s.bendingStiffness, kIterations);
  Vector3* x = x_.data();
  auto solve = [x](const std::vector<Constraint>& list, float k) {
    if (k <= 0.0f) return;
    for (const Constraint& c : list) {
      const Vector3 d = x[c.b] - x[c.a];
      const float len2 = glm::dot(d, d);
      if (len2 < 1e-14f) continue;
      const float len = std::sqrt(len2);
      // Two free ends 1.2 apart with rest length 1.0 and k = 1 give a correction of 0.2, and each
      // end moves 0.1. Corrections land at once, so later constraints in the list see them.
      const Vector3 corr = d * (k * (len - c.rest) / len);
      x[c.a] += corr * c.wa;
      x[c.b] -= corr * c.wb;
    }
  };
  for (int it = 0; it < kIterations; ++it) {
    solve(stretch_, kStretch);
    solve(bend_, kBend);
    for (std::size_t i = 0; i < n; ++i) {
      const float md = maxDistance_[i];
      if (md <= 0.0f) continue;
      if (!colliders_.empty()) Collide(x_[i]);
      const Vector3 off = x_[i] - targets[i];
      const float len2 = glm::dot(off, off);
      // Runs after the collision, so the distance limit has the last word where a collider would
      // push the particle farther out.
      if (len2 > md * md) x_[i] = targets[i] + off * (md / std::sqrt(len2));
    }
  }
}

void Cloth::Simulate(float dt) {
  if (!EnsureBuilt() || restLocal_.empty()) return;
  std::vector<Vector3>& targets = targets_;
  // Keeps last frame's targets before Targets overwrites them; the difference is the object's
  // motion.
  before_ = targets;
  const std::vector<Vector3>& before = before_;
  Targets(targets);
  GatherColliders();
  if (reset_ || x_.size() != targets.size()) {
    x_ = targets;
    prev_ = targets;
    reset_ = false;
  } else {
    // Carry the cloth along with its object; what is left over of the
    // object's motion swings it.
    const float carried = 1.0f - std::clamp(settings_.worldVelocityScale, 0.0f, 1.0f);
    for (std::size_t i = 0; i < x_.size(); ++i) {
      const Vector3 moved = targets[i] - before[i];
      // Shifting x_ and prev_ equally moves the cloth without changing its velocity. With a scale
      // of 0.5 and a move of 1 unit, 0.5 is carried and the constraints have to pull in the rest.
      x_[i] += moved * carried;
      prev_[i] += moved * carried;
    }
  }
  const float h = 1.0f / std::max(1.0f, settings_.clothSolverFrequency);
  pending_ += std::max(0.0f, dt);
  // At 120 steps per second, 0.02 s gives 2 steps and leaves about 0.0033 s for the next frame. A
  // frame of 0.05 s would need 6, so it runs 4 and drops the remainder, which stops slow frames
  // from piling up work.
  int steps = static_cast<int>(pending_ / h);
  if (steps > kMaxStepsPerFrame) {
    steps = kMaxStepsPerFrame;
    pending_ = 0.0f;
  } else {
    pending_ -= static_cast<float>(steps) * h;
  }
  for (int i = 0; i < steps; ++i) Step(h, targets);
  WriteBack();
}

void Cloth::WriteBack() {
  const Matrix4x4 toLocal = transform()->worldToLocalMatrix();
  std::vector<Vector3> verts(vertexToParticle_.size());
  // Every vertex reads its shared particle, so the mesh keeps its vertex count and order and its
  // triangles stay valid.
  for (std::size_t i = 0; i < verts.size(); ++i) verts[i] = Vector3(toLocal * Vector4(x_[vertexToParticle_[i]], 1.0f));
  ownMesh_->SetVertices(std::move(verts));
  ownMesh_->RecalculateNormals();
  ownMesh_->RecalculateBounds();
}

void Cloth::LateUpdate() { Simulate(Time::deltaTime()); }

}  // namespace engine
