/*
 * Copies a world pose between transforms, tests a local pose against the identity, and converts
 * points and vectors between local and world space. The Vorlo functions pass their transforms
 * through Required, which throws for a null or destroyed one. The Skitmaster functions go straight
 * to the transform's own methods, so their callers must pass live transforms.
 */
#include "framework/objects/transform_extensions.h"

#include "engine/core/exception.h"
#include "framework/math/math_utils.h"

namespace Vorlo::Core::Extensions {

using MathUtils::Approximately;

namespace {
engine::Transform* Required(engine::Transform* t) {
  if (!t || t->IsDestroyed()) throw engine::MissingException("the transform has been destroyed or was never set");
  return t;
}
}  // namespace

void TransformExtensions::CopyWorldPositionRotationFrom(engine::Transform* dst, engine::Transform* src) {
  // Both transforms are checked before SetPosition runs, so a missing source leaves the
  // destination unmoved.
  Required(dst)->SetPosition(Required(src)->position());
  dst->SetRotation(src->rotation());
}

bool TransformExtensions::IsIdentity(engine::Transform* transform) {
  Required(transform);
  const auto& p = transform->localPosition();
  if (!Approximately(p.x, 0.0f) || !Approximately(p.y, 0.0f) || !Approximately(p.z, 0.0f)) return false;
  const auto& s = transform->localScale();
  if (!Approximately(s.x, 1.0f) || !Approximately(s.y, 1.0f) || !Approximately(s.z, 1.0f)) return false;
  const auto& q = transform->localRotation();
  // The components themselves are compared, so the same turn stored with w = -1 answers false.
  return Approximately(q.x, 0.0f) && Approximately(q.y, 0.0f) && Approximately(q.z, 0.0f) &&
         Approximately(q.w, 1.0f);
}

}  // namespace Vorlo::Core::Extensions

namespace Skitmaster {

engine::Vector3 TransformExtensions::WorldToLocalPoint(engine::Transform* t, const engine::Vector3& point) {
  return t->InverseTransformPoint(point);
}
engine::Vector3 TransformExtensions::LocalToWorldPoint(engine::Transform* t, const engine::Vector3& point) {
  return t->TransformPoint(point);
}
engine::Vector3 TransformExtensions::WorldToLocalVector(engine::Transform* t, const engine::Vector3& vector) {
  return t->InverseTransformVector(vector);
}
engine::Vector3 TransformExtensions::LocalToWorldVector(engine::Transform* t, const engine::Vector3& vector) {
  return t->TransformVector(vector);
}
void TransformExtensions::SetPositionRelative(engine::Transform* parent, engine::Transform* child,
                                              const engine::Vector3& position) {
  // Shifts the parent by the child's distance to the target. With the parent at x = 10, the child
  // at 12 and a target of 5, the parent goes to 3 and the child lands on 5.
  parent->SetPosition(parent->position() - child->position() + position);
}

}  // namespace Skitmaster
