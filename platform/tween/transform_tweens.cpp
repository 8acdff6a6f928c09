/*
 * Builds tweens that move, scale and turn a transform. Most go through one template that stores
 * the start value when the tween starts and writes a blend of start and end at each step, so they
 * set absolute values. The relative turn instead adds the change since its last step, and the
 * punch adds a passing offset to the stored scale. Each keeps its state in a shared heap object,
 * because the start and step callbacks are separate closures.
 */
#include "platform/tween/transform_tweens.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "engine/core/exception.h"

namespace platform::tween {

namespace {

// Runs before the tween is built, so a missing or destroyed transform throws at the call and
// leaves no tween behind.
engine::Transform* Checked(engine::Transform* t) {
  if (!t || t->IsDestroyed()) throw engine::ArgumentException("a transform tween needs a transform");
  return t;
}

template <typename T, typename Get, typename Set>
Tween TransformTween(engine::Transform* transform, const T& end, float duration, Get get, Set set) {
  engine::Ref<engine::Transform> ref(Checked(transform));
  auto start = std::make_shared<T>();
  return MakeCustomTween([ref, start, get] { *start = get(*ref); },
                         [ref, start, end, set](float e) {
                           if (auto* t = ref.Get()) set(*t, TweenLerp(*start, end, e));
                         },
                         duration, transform);
}

}  // namespace

Tween MoveTo(engine::Transform* transform, const engine::Vector3& end, float duration) {
  return TransformTween(transform, end, duration, [](engine::Transform& t) { return t.position(); },
                        [](engine::Transform& t, const engine::Vector3& v) { t.SetPosition(v); });
}

Tween LocalMoveTo(engine::Transform* transform, const engine::Vector3& end, float duration) {
  return TransformTween(transform, end, duration, [](engine::Transform& t) { return t.localPosition(); },
                        [](engine::Transform& t, const engine::Vector3& v) { t.SetLocalPosition(v); });
}

Tween ScaleTo(engine::Transform* transform, const engine::Vector3& end, float duration) {
  return TransformTween(transform, end, duration, [](engine::Transform& t) { return t.localScale(); },
                        [](engine::Transform& t, const engine::Vector3& v) { t.SetLocalScale(v); });
}

Tween RotateTo(engine::Transform* transform, const engine::Quaternion& end, float duration) {
  return TransformTween(transform, end, duration, [](engine::Transform& t) { return t.rotation(); },
                        [](engine::Transform& t, const engine::Quaternion& q) { t.SetRotation(q); });
}

Tween LocalRotateTo(engine::Transform* transform, const engine::Quaternion& end, float duration) {
  return TransformTween(transform, end, duration, [](engine::Transform& t) { return t.localRotation(); },
                        [](engine::Transform& t, const engine::Quaternion& q) { t.SetLocalRotation(q); });
}

// Adds only the progress gained since the last step, so several turns can overlap: 30 and 60
// degrees about one axis end at 90. An ease that runs backwards gives a negative delta and takes
// the excess back.
Tween LocalRotateBy(engine::Transform* transform, const engine::Vector3& eulerDegrees, float duration) {
  engine::Ref<engine::Transform> ref(Checked(transform));
  auto applied = std::make_shared<float>(0.0f);  // progress already added
  return MakeCustomTween([applied] { *applied = 0.0f; },
                         [ref, applied, eulerDegrees](float e) {
                           auto* t = ref.Get();
                           if (!t) return;
                           const float delta = e - *applied;
                           *applied = e;
                           if (delta == 0.0f) return;
                           // Multiplying on the right applies the turn in the transform's own
                           // local frame.
                           t->SetLocalRotation(t->localRotation() * engine::quat::Euler(eulerDegrees * delta));
                         },
                         duration, transform);
}

// For two swings and elasticity 0.5, t = 0.25 gives the first peak, 1, and t = 0.75 the second,
// 0.5 * -0.5 = -0.25.
float PunchOffset(float t, int swings, float elasticity) {
  if (t <= 0.0f || t >= 1.0f) return 0.0f;
  const int n = std::max(swings, 1);
  const float x = t * static_cast<float>(n);
  // The cap keeps the index on the last swing should x round up to n.
  const int swing = std::min(static_cast<int>(x), n - 1);
  // Each half wave is a swing; the later ones shrink linearly, the ones that
  // go the other way by the elasticity as well.
  float amplitude = 1.0f - static_cast<float>(swing) / static_cast<float>(n);
  if (swing % 2 == 1) amplitude *= -std::clamp(elasticity, 0.0f, 1.0f);
  return amplitude * std::sin((x - static_cast<float>(swing)) * std::numbers::pi_v<float>);
}

Tween PunchScale(engine::Transform* transform, const engine::Vector3& punch, float duration, int vibrato,
                 float elasticity) {
  engine::Ref<engine::Transform> ref(Checked(transform));
  auto base = std::make_shared<engine::Vector3>();
  // The vibrato counts swings per second, cut to a whole number: 10 over 0.35 s gives 3. Short
  // punches still get one.
  const int swings = std::max(1, static_cast<int>(static_cast<float>(vibrato) * duration));
  // The punch runs on the linear progress; the tween's ease shapes its pace.
  return MakeCustomTween([ref, base] { *base = ref->localScale(); },
                         [ref, base, punch, swings, elasticity](float e) {
                           // Built from the stored scale each time, so no error adds up and the
                           // zero offset at the end restores that scale.
                           if (auto* t = ref.Get()) t->SetLocalScale(*base + punch * PunchOffset(e, swings, elasticity));
                         },
                         duration, transform);
}

}  // namespace platform::tween
