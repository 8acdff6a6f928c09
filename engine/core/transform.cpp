/*
 * Keeps a local pose per scene object and derives the world pose from it on demand. The setters
 * end in MarkChanged, which flags the cached world matrices below the changed node;
 * localToWorldMatrix rebuilds a flagged one at its next read, going up through the parents.
 * World-space setters first convert their value into the parent's space and then use the local
 * setters. Parent and child links belong to the owning scene object, so the hierarchy methods go
 * through owner_.
 */
#include "engine/core/transform.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/scene_object.h"

namespace engine {

// The cached matrix is not copied: worldDirty_ starts true, so the copy builds its own at the
// first read.
Transform::Transform(const Transform& other)
    : Component(other),
      localPosition_(other.localPosition_),
      localRotation_(other.localRotation_),
      localScale_(other.localScale_),
      hasChanged_(other.hasChanged_) {
  updatable_ = false;
}

void Transform::MarkChanged() {
  // Rises once per change, however many nodes the walk below flags.
  ++s_poseChanges;
  if (!owner_) {
    hasChanged_ = true;
    worldDirty_ = true;
    return;
  }
  owner_->ForEachInHierarchy([](SceneObject& node) {
    Transform* t = node.transform();
    t->hasChanged_ = true;
    t->worldDirty_ = true;
    // Runs in the middle of the walk: this node's flags are set, but nodes visited later still
    // carry their old ones.
    t->OnTransformChanged();
  });
}

void Transform::SetLocalPosition(const Vector3& p) {
  localPosition_ = p;
  MarkChanged();
}

void Transform::SetLocalRotation(const Quaternion& q) {
  localRotation_ = q;
  MarkChanged();
}

void Transform::SetLocalScale(const Vector3& s) {
  localScale_ = s;
  MarkChanged();
}

Vector3 Transform::localEulerAngles() const { return quat::EulerAngles(localRotation_); }
void Transform::SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(quat::Euler(degrees)); }

const Matrix4x4& Transform::localToWorldMatrix() const {
  // A clear flag returns the cache without looking at the parents, which is why MarkChanged has to
  // flag the descendants too.
  if (worldDirty_) {
    // Scale applies first, then rotation, then translation. With scale 2, a quarter turn about z
    // and position (5,0,0), the point (1,0,0) goes to (2,0,0), (0,2,0) and then (5,2,0).
    Matrix4x4 local = glm::translate(Matrix4x4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                      glm::scale(Matrix4x4(1.0f), localScale_);
    Transform* p = parent();
    localToWorld_ = p ? p->localToWorldMatrix() * local : local;
    worldDirty_ = false;
  }
  return localToWorld_;
}

Matrix4x4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vector3 Transform::position() const { return Vector3(localToWorldMatrix()[3]); }

void Transform::SetPosition(const Vector3& p) {
  Transform* parentT = parent();
  // Under an unrotated parent at (10,0,0) with scale 2, the world position (14,0,0) is stored as
  // the local (2,0,0).
  SetLocalPosition(parentT ? parentT->InverseTransformPoint(p) : p);
}

Quaternion Transform::rotation() const {
  Transform* p = parent();
  // Multiplied up the parent chain at each call, not taken from the matrix, so scale never mixes
  // into it.
  return p ? p->rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(const Quaternion& q) {
  Transform* p = parent();
  // World is parent times local, so local is the parent's inverse times world; the order of the
  // factors matters.
  SetLocalRotation(p ? glm::inverse(p->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
  // Both conversions depend only on the parent, so neither call upsets the other. They count as
  // two pose changes.
  SetRotation(q);
  SetPosition(p);
}

Vector3 Transform::eulerAngles() const { return quat::EulerAngles(rotation()); }
void Transform::SetEulerAngles(const Vector3& degrees) { SetRotation(quat::Euler(degrees)); }

Vector3 Transform::lossyScale() const {
  Transform* p = parent();
  // A product per component that ignores rotation: a parent scale of (2,1,1) stays (2,1,1) even
  // for a child turned 90 degrees about z.
  return p ? p->lossyScale() * localScale_ : localScale_;
}

Vector3 Transform::forward() const { return rotation() * Vector3(0, 0, 1); }
Vector3 Transform::right() const { return rotation() * Vector3(1, 0, 0); }
Vector3 Transform::up() const { return rotation() * Vector3(0, 1, 0); }

Vector3 Transform::TransformPoint(const Vector3& p) const {
  // The w of 1 brings in the translation; the vector versions below pass 0 to leave it out but
  // keep the scale.
  return Vector3(localToWorldMatrix() * Vector4(p, 1.0f));
}
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  return Vector3(worldToLocalMatrix() * Vector4(p, 1.0f));
}
Vector3 Transform::TransformDirection(const Vector3& d) const { return rotation() * d; }
Vector3 Transform::InverseTransformDirection(const Vector3& d) const { return glm::inverse(rotation()) * d; }
Vector3 Transform::TransformVector(const Vector3& v) const {
  return Vector3(localToWorldMatrix() * Vector4(v, 0.0f));
}
Vector3 Transform::InverseTransformVector(const Vector3& v) const {
  return Vector3(worldToLocalMatrix() * Vector4(v, 0.0f));
}

void Transform::Translate(const Vector3& delta, Space space) {
  // A Self delta is rotated but not scaled, so its length is in world units.
  SetPosition(position() + (space == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const Vector3& eulerDegrees, Space space) {
  Quaternion r = quat::Euler(eulerDegrees);
  if (space == Space::Self) {
    // Multiplying on the right turns about the object's own axes, on the left (below) about the
    // world's.
    SetLocalRotation(localRotation_ * r);
  } else {
    SetRotation(r * rotation());
  }
}

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
  Vector3 dir = target - position();
  // A target at this position gives no direction to normalise, so the rotation stays as it is.
  if (glm::length(dir) < 1e-6f) return;
  // The left-handed form points +z at the target, which matches forward().
  SetRotation(glm::quatLookAtLH(glm::normalize(dir), worldUp));
}

Transform* Transform::parent() const {
  return owner_ && owner_->parent() ? owner_->parent()->transform() : nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (owner_) owner_->SetParent(parent ? parent->sceneObject() : nullptr, worldPositionStays);
}

int Transform::childCount() const { return owner_ ? static_cast<int>(owner_->children().size()) : 0; }

Transform* Transform::GetChild(int index) const {
  if (!owner_ || index < 0 || index >= childCount()) throw MissingException("child index out of bounds");
  return owner_->children()[index]->transform();
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* node = this;
  while (!path.empty() && node) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    // Takes the first live child of that name and does not come back to try a namesake if the rest
    // of the path fails. For "a/b" the first round finds "a" and leaves "b" for the second.
    for (auto& child : node->owner_->children()) {
      if (!child->IsDestroyed() && child->name() == part) {
        next = child->transform();
        break;
      }
    }
    node = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  // An empty path never leaves this node and gives null, as a missing name does.
  return const_cast<Transform*>(node == this ? nullptr : node);
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (Transform* p = t->parent()) t = p;
  return const_cast<Transform*>(t);
}

int Transform::GetSiblingIndex() const { return owner_ ? owner_->GetSiblingIndex() : 0; }
void Transform::SetSiblingIndex(int index) {
  if (owner_) owner_->SetSiblingIndex(index);
}
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

bool Transform::IsChildOf(const Transform* other) const {
  // Starts at this transform, so it counts as a child of itself.
  for (const Transform* t = this; t; t = t->parent()) {
    if (t == other) return true;
  }
  return false;
}

}  // namespace engine
