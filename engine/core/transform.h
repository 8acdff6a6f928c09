#pragma once
// Transform: local position, rotation and scale, and the world matrices that
// follow from the parent chain. Every scene object has exactly one, first in
// its component list.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

enum class Space { World, Self };

class Transform : public Component {
 public:
  Transform() { updatable_ = false; }
  Transform(const Transform& other);

  // Local pose.
  const Vector3& localPosition() const { return localPosition_; }
  void SetLocalPosition(const Vector3& p);
  const Quaternion& localRotation() const { return localRotation_; }
  void SetLocalRotation(const Quaternion& q);
  const Vector3& localScale() const { return localScale_; }
  void SetLocalScale(const Vector3& s);
  Vector3 localEulerAngles() const;
  void SetLocalEulerAngles(const Vector3& degrees);

  // World pose.
  Vector3 position() const;
  void SetPosition(const Vector3& p);
  Quaternion rotation() const;
  void SetRotation(const Quaternion& q);
  Vector3 eulerAngles() const;
  void SetEulerAngles(const Vector3& degrees);
  Vector3 lossyScale() const;
  void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

  Vector3 forward() const;
  Vector3 right() const;
  Vector3 up() const;

  const Matrix4x4& localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const;

  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 InverseTransformPoint(const Vector3& p) const;
  Vector3 TransformDirection(const Vector3& d) const;
  Vector3 InverseTransformDirection(const Vector3& d) const;
  Vector3 TransformVector(const Vector3& v) const;
  Vector3 InverseTransformVector(const Vector3& v) const;

  void Translate(const Vector3& delta, Space space = Space::Self);
  void Rotate(const Vector3& eulerDegrees, Space space = Space::Self);
  void LookAt(const Vector3& target, const Vector3& worldUp = {0, 1, 0});

  // Hierarchy (delegates to the scene object).
  Transform* parent() const;
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const;
  Transform* GetChild(int index) const;
  Transform* Find(std::string_view name) const;  // direct child, or "a/b" path
  Transform* root() const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling();
  void SetAsLastSibling();
  bool IsChildOf(const Transform* other) const;

  // Set whenever this transform or an ancestor changes; only code clears it.
  bool hasChanged() const { return hasChanged_; }
  void SetHasChanged(bool value) { hasChanged_ = value; }

  // Counts the pose changes of all transforms (main thread): while it stays
  // the same, no world matrix has changed, so a cache of world shapes taken
  // at one count holds for as long as the count does.
  static std::uint64_t PoseChanges() { return s_poseChanges; }

 protected:
  // Called when the pose of this transform or an ancestor changed.
  virtual void OnTransformChanged() {}

 private:
  friend class SceneObject;
  void MarkChanged();
  void SetWorldMatrixDirty();

  Vector3 localPosition_{0.0f};
  Quaternion localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Vector3 localScale_{1.0f};
  mutable Matrix4x4 localToWorld_{1.0f};
  mutable bool worldDirty_ = true;
  bool hasChanged_ = true;
  static inline std::uint64_t s_poseChanges = 0;
};

}  // namespace engine
