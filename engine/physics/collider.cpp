/*
 * Answers ray, sphere-sweep and sphere-overlap queries for box, sphere, capsule and mesh shapes.
 * The public queries on Collider first call Refresh, which rebuilds the cached world shape and
 * bounds when the pose or shape has changed, then reject by bounding box and hand over to the
 * shape's own Sweep or Overlap. Those overrides read the cached fields directly, so they rely on
 * Refresh having run. A mesh adds a triangle tree in mesh space, which outlives movement of the
 * object and is searched by transforming the query instead. Enabled colliders are listed in the
 * shared Registry.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/transform.h"
#include "engine/physics/shapes.h"
#include "engine/render/mesh.h"

namespace engine {

namespace physics {
std::vector<Collider*>& Registry();
}

using namespace physics;

namespace {

// Needs at least one point, since p[0] seeds both corners.
Bounds BoundsOfPoints(const Vector3* p, int count) {
  Vector3 mn = p[0], mx = p[0];
  for (int i = 1; i < count; ++i) {
    mn = glm::min(mn, p[i]);
    mx = glm::max(mx, p[i]);
  }
  Bounds b;
  b.SetMinMax(mn, mx);
  return b;
}

// World bounds of a local box (centre, half extents) under m.
Bounds TransformBox(const Matrix4x4& m, const Vector3& center, const Vector3& half) {
  Vector3 c = Vector3(m * Vector4(center, 1.0f));
  Vector3 e(0.0f);
  // Adds up how far each scaled axis reaches along x, y and z. The absolute value keeps opposite
  // signs from cancelling: a box of half size 1 turned 45 degrees about z reaches 0.707 + 0.707 =
  // 1.414 along x.
  for (int i = 0; i < 3; ++i) e += glm::abs(Vector3(m[i]) * half[i]);
  Bounds b;
  b.center = c;
  b.extents = e;
  return b;
}

}  // namespace

Transform* RaycastHit::transform() const { return collider ? collider->transform() : nullptr; }

void Collider::OnEnable() {
  auto& reg = Registry();
  // Taken before the push, so it is the index this collider is about to occupy.
  slot_ = static_cast<int>(reg.size());
  reg.push_back(this);
  cacheValid_ = false;
}

void Collider::OnDisable() {
  auto& reg = Registry();
  // Keeps the order of the remaining colliders, and does nothing to the list when this one is not
  // in it.
  reg.erase(std::remove(reg.begin(), reg.end(), this), reg.end());
  slot_ = -1;
}

void Collider::Refresh() const {
  // No transform has moved since the last look: only the shape's own data
  // can have changed (casts run many times between two poses).
  const std::uint64_t poses = Transform::PoseChanges();
  if (cacheValid_ && checkedAt_ == poses && !ShapeStale()) return;
  const Matrix4x4& m = transform()->localToWorldMatrix();
  // Recorded even when the matrix turns out unchanged, so that the next query leaves by the cheap
  // test above.
  checkedAt_ = poses;
  // Some other object may have moved the counter. The bytes are compared, so 0.0 against -0.0
  // counts as a change, which costs a rebuild but gives no wrong result.
  if (cacheValid_ && std::memcmp(&m, &matrix_, sizeof(Matrix4x4)) == 0 && !ShapeStale()) return;
  matrix_ = m;
  bounds_ = BuildWorldShape(m);
  cacheValid_ = true;
}

Bounds Collider::bounds() const {
  Refresh();
  return bounds_;
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
  // A ray is a sweep of radius 0; the box and mesh shapes switch to their plain ray tests for it.
  return SweepSphere(ray.origin, ray.direction, 0.0f, maxDistance, hit);
}

bool Collider::SweepSphere(const Vector3& o, const Vector3& d, float radius, float maxDistance, RaycastHit& hit) const {
  return SweepSphere(o, d, 1.0f / d, radius, maxDistance, hit);
}

// `inv` must be the reciprocal of `d` per component; passing it in lets one division serve many
// colliders.
bool Collider::SweepSphere(const Vector3& o, const Vector3& d, const Vector3& inv, float radius, float maxDistance,
                           RaycastHit& hit) const {
  Refresh();
  Vector3 pad(radius);
  // Growing the box by the radius turns the sphere's path into a ray. The grown box also covers
  // some space at its corners that the sphere cannot touch, so a pass here still needs the exact
  // test.
  if (!RayHitsAabb(o, inv, bounds_.min() - pad, bounds_.max() + pad, maxDistance)) return false;
  // The shape fills a local hit, so the caller's `hit` stays untouched on a miss.
  RaycastHit h;
  if (!Sweep(o, d, radius, maxDistance, h)) return false;
  h.collider = const_cast<Collider*>(this);
  h.distance = std::max(h.distance, 0.0f);
  hit = h;
  return true;
}

bool Collider::OverlapsSphere(const Vector3& center, float radius) const {
  Refresh();
  // The point of the bounds nearest to the centre. If even that lies beyond the radius, the shape
  // inside cannot be touched; a distance equal to the radius goes on to the exact test.
  Vector3 q = glm::clamp(center, bounds_.min(), bounds_.max());
  if (glm::dot(q - center, q - center) > radius * radius) return false;
  return Overlap(center, radius);
}

// --- Box ---------------------------------------------------------------

Bounds BoxCollider::BuildWorldShape(const Matrix4x4& m) const {
  worldCenter_ = Vector3(m * Vector4(center_, 1.0f));
  for (int i = 0; i < 3; ++i) {
    Vector3 axis(m[i]);
    float len = glm::length(axis);
    // Scale moves out of the axes into the half extents: size 2 under scale 3 gives a unit axis
    // and a half extent of 3. A zero scale would divide by zero, so it yields a zero axis.
    axes_[i] = len > 0.0f ? axis / len : Vector3(0.0f);
    half_[i] = std::fabs(size_[i] * 0.5f) * len;
  }
  return TransformBox(m, center_, glm::abs(size_ * 0.5f));
}

bool BoxCollider::Sweep(const Vector3& o, const Vector3& d, float r, float maxT, RaycastHit& hit) const {
  // The transpose serves as the inverse, which holds for perpendicular unit axes. Lengths are then
  // equal in both frames, so the radius, maxT and t need no conversion.
  glm::mat3 toLocal = glm::transpose(axes_);
  Vector3 lo = toLocal * (o - worldCenter_);
  Vector3 ld = toLocal * d;
  float t;
  Vector3 n;
  bool ok = r > 0.0f ? SweepSphereBox(lo, ld, r, half_, maxT, t, n) : RayBox(lo, ld, half_, maxT, t, n);
  if (!ok) return false;
  hit.distance = t;
  hit.normal = axes_ * n;
  // At t the sphere's centre is at o + d * t; going back by r along the normal gives the contact
  // point on the box.
  hit.point = o + d * t - hit.normal * r;
  return true;
}

bool BoxCollider::Overlap(const Vector3& c, float r) const {
  Vector3 lc = glm::transpose(axes_) * (c - worldCenter_);
  Vector3 q = ClosestPointOnBox(lc, half_);
  return glm::dot(q - lc, q - lc) <= r * r;
}

// --- Sphere ------------------------------------------------------------

Bounds SphereCollider::BuildWorldShape(const Matrix4x4& m) const {
  worldCenter_ = Vector3(m * Vector4(center_, 1.0f));
  // A sphere stays a sphere under uneven scale by taking the largest axis: radius 0.5 under scale
  // (1, 2, 1) becomes 1.
  float s = std::max({glm::length(Vector3(m[0])), glm::length(Vector3(m[1])), glm::length(Vector3(m[2]))});
  worldRadius_ = std::fabs(radius_) * s;
  // This constructor takes the full size, hence the diameter.
  return Bounds(worldCenter_, Vector3(worldRadius_ * 2.0f));
}

bool SphereCollider::Sweep(const Vector3& o, const Vector3& d, float r, float maxT, RaycastHit& hit) const {
  float t;
  Vector3 n;
  // Sweeping a sphere of radius r against this one equals casting a ray at a sphere grown by r: 1
  // and 0.5 make 1.5. The contact point below uses the collider's own radius again.
  if (!RaySphere(o, d, worldCenter_, worldRadius_ + r, maxT, t, n)) return false;
  hit.distance = t;
  hit.normal = n;
  hit.point = worldCenter_ + n * worldRadius_;
  return true;
}

bool SphereCollider::Overlap(const Vector3& c, float r) const {
  float rr = worldRadius_ + r;
  return glm::dot(c - worldCenter_, c - worldCenter_) <= rr * rr;
}

// --- Capsule -----------------------------------------------------------

void CapsuleCollider::SetDirection(int axis) {
  // The value later picks a matrix column, so anything outside 0 to 2 is refused before the field
  // changes.
  if (axis < 0 || axis > 2) throw ArgumentException("a capsule's direction is 0 (x), 1 (y) or 2 (z)");
  direction_ = axis;
  ShapeChanged();
}

Bounds CapsuleCollider::BuildWorldShape(const Matrix4x4& m) const {
  Vector3 c = Vector3(m * Vector4(center_, 1.0f));
  float radial = 0.0f;
  for (int i = 0; i < 3; ++i) {
    // Only the two axes across the capsule scale its radius; the one along it scales the height.
    if (i != direction_) radial = std::max(radial, glm::length(Vector3(m[i])));
  }
  worldRadius_ = std::fabs(radius_) * radial;
  Vector3 axis(m[direction_]);
  float axisLen = glm::length(axis);
  // The height includes both round caps: height 2 and radius 0.5 leave a half segment of 0.5. When
  // the caps use up the whole height it stops at 0 and the capsule becomes a sphere.
  float halfSegment = std::max(0.0f, std::fabs(height_) * 0.5f * axisLen - worldRadius_);
  Vector3 u = axisLen > 0.0f ? axis / axisLen : Vector3(0.0f);
  a_ = c - u * halfSegment;
  b_ = c + u * halfSegment;
  Vector3 pts[2] = {a_, b_};
  Bounds b = BoundsOfPoints(pts, 2);
  b.extents += Vector3(worldRadius_);
  return b;
}

bool CapsuleCollider::Sweep(const Vector3& o, const Vector3& d, float r, float maxT, RaycastHit& hit) const {
  float t;
  Vector3 n;
  if (!RayCapsule(o, d, a_, b_, worldRadius_ + r, maxT, t, n)) return false;
  hit.distance = t;
  hit.normal = n;
  hit.point = o + d * t - n * r;
  return true;
}

bool CapsuleCollider::Overlap(const Vector3& c, float r) const {
  Vector3 q = ClosestPointOnSegment(c, a_, b_);
  float rr = worldRadius_ + r;
  return glm::dot(c - q, c - q) <= rr * rr;
}

// --- Mesh --------------------------------------------------------------

// A bounding-volume tree over the mesh's triangles, in mesh space, rebuilt
// when the mesh changes (not when the object moves).
struct MeshCollider::Tree {
  struct Node {
    Vector3 mn, mx;
    int first;  // leaf: first triangle in `order`; inner: left child
    int count;  // leaf: triangle count; inner: 0
    int right;  // inner: right child
  };
  // Kept for comparison only. Together with the version it tells whether the tree still matches
  // the collider's mesh; the queries use the copies below.
  const render::Mesh* mesh = nullptr;
  std::uint64_t version = 0;
  std::vector<Vector3> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<int> order;
  std::vector<Node> nodes;

  void Build() {
    int triCount = static_cast<int>(indices.size() / 3);
    order.resize(triCount);
    for (int i = 0; i < triCount; ++i) order[i] = i;
    std::vector<Vector3> centroids(triCount);
    for (int i = 0; i < triCount; ++i) {
      centroids[i] = (vertices[indices[3 * i]] + vertices[indices[3 * i + 1]] + vertices[indices[3 * i + 2]]) / 3.0f;
    }
    nodes.clear();
    if (triCount == 0) return;
    // A binary tree with at most one leaf per triangle has fewer than twice as many nodes as
    // triangles, so this reservation suffices.
    nodes.reserve(2 * triCount);
    BuildNode(0, triCount, centroids);
  }

  // Builds the node for order[first, first + count) and returns its index. The slot is claimed
  // before the children, which puts the root at 0, and is filled by index because the recursion
  // appends to the same vector.
  int BuildNode(int first, int count, const std::vector<Vector3>& centroids) {
    int index = static_cast<int>(nodes.size());
    nodes.push_back({});
    Vector3 mn(std::numeric_limits<float>::infinity()), mx(-std::numeric_limits<float>::infinity());
    // The centroids get their own bounds: they choose the split axis, while the vertex bounds
    // become the node's box.
    Vector3 cmn = mn, cmx = mx;
    for (int i = first; i < first + count; ++i) {
      int tri = order[i];
      for (int k = 0; k < 3; ++k) {
        const Vector3& v = vertices[indices[3 * tri + k]];
        mn = glm::min(mn, v);
        mx = glm::max(mx, v);
      }
      cmn = glm::min(cmn, centroids[tri]);
      cmx = glm::max(cmx, centroids[tri]);
    }
    if (count <= 4) {
      nodes[index] = {mn, mx, first, count, -1};
      return index;
    }
    Vector3 ext = cmx - cmn;
    int axis = ext.x >= ext.y && ext.x >= ext.z ? 0 : (ext.y >= ext.z ? 1 : 2);
    int mid = first + count / 2;
    // Only partitions around the median, which is cheaper than sorting. Splitting by count halves
    // the range even when all centroids coincide, so the recursion ends: 10 triangles become 5 and
    // 5, then 2 and 3.
    std::nth_element(order.begin() + first, order.begin() + mid, order.begin() + first + count,
                     [&](int a, int b) { return centroids[a][axis] < centroids[b][axis]; });
    int left = BuildNode(first, mid - first, centroids);
    int right = BuildNode(mid, first + count - mid, centroids);
    nodes[index] = {mn, mx, left, 0, right};
    return index;
  }
};

// The tree is not copied; the new collider builds its own on its first Refresh.
MeshCollider::MeshCollider(const MeshCollider& other) : Collider(other), mesh_(other.mesh_), convex_(other.convex_) {}
MeshCollider::MeshCollider() = default;
// Defined here, where Tree is complete, because destroying the owned tree needs its full type.
MeshCollider::~MeshCollider() = default;

void MeshCollider::SetSharedMesh(std::shared_ptr<render::Mesh> mesh) {
  mesh_ = std::move(mesh);
  tree_.reset();
  ShapeChanged();
}

bool MeshCollider::ShapeStale() const {
  // Without a mesh only a leftover tree counts as stale. EnsureTree removes it, after which the
  // cache can be valid again.
  if (!mesh_) return tree_ != nullptr;
  return !tree_ || tree_->mesh != mesh_.get() || tree_->version != mesh_->version();
}

void MeshCollider::EnsureTree() const {
  if (!mesh_) {
    tree_.reset();
    return;
  }
  if (tree_ && tree_->mesh == mesh_.get() && tree_->version == mesh_->version()) return;
  // Built aside and moved in at the end, so an exception on the way leaves the previous tree in
  // place.
  auto t = std::make_unique<Tree>();
  t->mesh = mesh_.get();
  t->version = mesh_->version();
  t->vertices = mesh_->vertices();
  t->indices = mesh_->triangles();
  // Indices past the vertices would read out of bounds: drop such triangles.
  std::size_t n = t->vertices.size();
  std::vector<std::uint32_t> clean;
  clean.reserve(t->indices.size());
  for (std::size_t i = 0; i + 2 < t->indices.size(); i += 3) {
    if (t->indices[i] < n && t->indices[i + 1] < n && t->indices[i + 2] < n) {
      clean.insert(clean.end(), {t->indices[i], t->indices[i + 1], t->indices[i + 2]});
    } else {
      clean.insert(clean.end(), {0, 0, 0});  // keeps triangle numbering; degenerate, never hit
    }
  }
  // Without vertices even the 0, 0, 0 placeholder would point past the end.
  if (n == 0) clean.clear();
  t->indices = std::move(clean);
  t->Build();
  tree_ = std::move(t);
}

Bounds MeshCollider::BuildWorldShape(const Matrix4x4& m) const {
  EnsureTree();
  inverse_ = glm::inverse(m);
  float minScale = std::min({glm::length(Vector3(m[0])), glm::length(Vector3(m[1])), glm::length(Vector3(m[2]))});
  // Converts a world radius to mesh units by the smallest scale, which gives the widest padding:
  // scale (1, 2, 0.5) yields 2 mesh units per world unit. The exact tests then run in world space.
  localPadPerUnit_ = minScale > 0.0f ? 1.0f / minScale : 0.0f;
  // A mesh without triangles gets bounds of zero size at the object's position.
  if (!tree_ || tree_->nodes.empty()) return Bounds(Vector3(m[3]), Vector3(0.0f));
  const auto& root = tree_->nodes[0];
  return TransformBox(m, (root.mn + root.mx) * 0.5f, (root.mx - root.mn) * 0.5f);
}

// Calls `f` for each triangle in the leaves the padded ray reaches. `f` returns the new distance
// limit, so a hit shortens the ray and prunes the boxes still on the stack.
template <typename F>
void MeshCollider::Visit(const Vector3& o, const Vector3& d, float maxT, float pad, F&& f) const {
  if (!tree_ || tree_->nodes.empty()) return;
  // The ray in mesh space keeps its parameter: p(t) = o + t d maps to lo + t ld.
  Vector3 lo = Vector3(inverse_ * Vector4(o, 1.0f));
  // Left unnormalized on purpose: under scale 2 a unit direction becomes 0.5 long, so t = 4 still
  // names the same point in both spaces.
  Vector3 ld = Vector3(inverse_ * Vector4(d, 0.0f));
  Vector3 inv = 1.0f / ld;
  Vector3 p(pad * localPadPerUnit_);
  int stack[64];
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const auto& node = tree_->nodes[stack[--top]];
    if (!RayHitsAabb(lo, inv, node.mn - p, node.mx + p, maxT)) continue;
    if (node.count > 0) {
      for (int i = node.first; i < node.first + node.count; ++i) maxT = f(tree_->order[i], maxT);
    } else {
      // Depth is about log2(triangles / 4); 64 levels are never reached.
      stack[top++] = node.right;
      stack[top++] = node.first;
    }
  }
}

bool MeshCollider::Sweep(const Vector3& o, const Vector3& d, float r, float maxT, RaycastHit& hit) const {
  bool found = false;
  const Tree& tree = *tree_;
  const Matrix4x4& m = cachedMatrix();
  Visit(o, d, maxT, r, [&](int tri, float best) {
    // Corners go to world space because a sphere would turn into an ellipsoid in the space of an
    // unevenly scaled mesh.
    Vector3 a = Vector3(m * Vector4(tree.vertices[tree.indices[3 * tri]], 1.0f));
    Vector3 b = Vector3(m * Vector4(tree.vertices[tree.indices[3 * tri + 1]], 1.0f));
    Vector3 c = Vector3(m * Vector4(tree.vertices[tree.indices[3 * tri + 2]], 1.0f));
    float t;
    Vector3 n;
    bool ok = r > 0.0f ? SweepSphereTriangle(o, d, r, a, b, c, best, t, n) : RayTriangle(o, d, a, b, c, best, t, n);
    // A miss hands the limit back unchanged, so the search continues with the nearest hit so far.
    if (!ok) return best;
    found = true;
    hit.distance = t;
    hit.normal = n;
    hit.point = o + d * t - n * r;
    // `tri` is the number in the mesh's own triangle list, since the tree reorders `order` and not
    // the indices. Convex colliders report -1.
    hit.triangleIndex = convex_ ? -1 : tri;
    return t;
  });
  return found;
}

bool MeshCollider::Overlap(const Vector3& c, float r) const {
  if (!tree_ || tree_->nodes.empty()) return false;
  Vector3 lc = Vector3(inverse_ * Vector4(c, 1.0f));
  Vector3 p(r * localPadPerUnit_);
  const Tree& tree = *tree_;
  const Matrix4x4& m = cachedMatrix();
  int stack[64];
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const auto& node = tree.nodes[stack[--top]];
    Vector3 q = glm::clamp(lc, node.mn - p, node.mx + p);
    // Clamping leaves the centre unchanged exactly when it lies within the padded box; otherwise
    // the whole subtree is skipped.
    if (q != lc) continue;
    if (node.count == 0) {
      stack[top++] = node.right;
      stack[top++] = node.first;
      continue;
    }
    for (int i = node.first; i < node.first + node.count; ++i) {
      int tri = tree.order[i];
      Vector3 a = Vector3(m * Vector4(tree.vertices[tree.indices[3 * tri]], 1.0f));
      Vector3 b = Vector3(m * Vector4(tree.vertices[tree.indices[3 * tri + 1]], 1.0f));
      Vector3 cc = Vector3(m * Vector4(tree.vertices[tree.indices[3 * tri + 2]], 1.0f));
      Vector3 cp = ClosestPointOnTriangle(c, a, b, cc);
      // Any one triangle within reach settles the answer, so there is no search for the nearest.
      if (glm::dot(cp - c, cp - c) <= r * r) return true;
    }
  }
  return false;
}

// Refreshes first because the cached values may predate the latest move. The cloth solver reads
// its sphere colliders through this.
void SphereCollider::WorldSphere(Vector3& center, float& radius) const {
  Refresh();
  center = worldCenter_;
  radius = worldRadius_;
}

void CapsuleCollider::WorldSegment(Vector3& a, Vector3& b, float& radius) const {
  Refresh();
  a = a_;
  b = b_;
  radius = worldRadius_;
}

}  // namespace engine
