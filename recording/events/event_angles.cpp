#include "recording/events/event_angles.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Skitmaster::EventAngles {

namespace {

// Eight floats (or their comparison masks) handled as one, lane by lane.
// Where the processor has 256-bit vectors the conversions below are built a
// second time to use them (chosen once, when the program loads); elsewhere
// the compiler takes each as two halves. The results are the same, bit for
// bit: the same operations in the same order, none fused.
typedef float Lanes __attribute__((vector_size(32)));
typedef std::int32_t Masks __attribute__((vector_size(32)));
constexpr std::size_t kLanes = sizeof(Lanes) / sizeof(float);
#define SKIT_EVENT_ANGLES_CLONES __attribute__((target_clones("avx2", "default")))
#define SKIT_LANE_INLINE [[gnu::always_inline]] inline
// The helpers that take and give whole vectors are always inlined, so the
// way such vectors would be passed between functions never arises. For the
// same reason their bits are reinterpreted with the builtin, not
// std::bit_cast: without optimisation that is a call, shared between the
// clones, which pass and return vectors in different ways.
#pragma GCC diagnostic ignored "-Wpsabi"

constexpr float kPi = 3.14159265358979f;
constexpr float kHalfPi = 1.57079632679490f;
constexpr float kQuarterPi = 0.78539816339745f;
constexpr float kTanEighthPi = 0.41421356237310f;

SKIT_LANE_INLINE Lanes Splat(float v) { return Lanes{} + v; }
SKIT_LANE_INLINE Masks SplatMask(std::int32_t v) { return Masks{} + v; }

SKIT_LANE_INLINE Lanes Abs(Lanes v) { return __builtin_bit_cast(Lanes, __builtin_bit_cast(Masks, v) & SplatMask(0x7fffffff)); }

// atan2(y, x) of each lane: the quotient of the smaller and the larger
// magnitude is brought into [0, tan(pi/8)], where a short odd polynomial
// gives the arc tangent to within a float's rounding.
SKIT_LANE_INLINE Lanes Atan2(Lanes y, Lanes x) {
  const Lanes ax = Abs(x), ay = Abs(y);
  const Masks steep = ay > ax;
  const Lanes big = steep ? ay : ax;
  const Lanes small = steep ? ax : ay;
  // Above tan(pi/8), the quotient q is taken as pi/4 + atan((q - 1) / (q + 1)):
  // one division either way.
  const Masks upper = small > big * kTanEighthPi;
  const Lanes num = upper ? small - big : small;
  const Lanes den = upper ? small + big : big;
  const Lanes t = big > Splat(0.0f) ? num / den : Splat(0.0f);
  const Lanes base = upper ? Splat(kQuarterPi) : Splat(0.0f);
  const Lanes z = t * t;
  const Lanes poly = (((8.05374449538e-2f * z - 1.38776856032e-1f) * z + 1.99777106478e-1f) * z - 3.33329491539e-1f);
  Lanes r = base + (poly * z * t + t);
  r = steep ? kHalfPi - r : r;
  r = x < Splat(0.0f) ? kPi - r : r;
  // The sign of y, -0 included, as atan2 has it.
  const Masks negative = (__builtin_bit_cast(Masks, y) & SplatMask(INT32_MIN)) != 0;
  return negative ? -r : r;
}

typedef double Doubles __attribute__((vector_size(32)));
typedef std::int64_t Longs __attribute__((vector_size(32)));
typedef float Floats4 __attribute__((vector_size(16)));

// Sine and cosine of each lane of `n` vectors, in double precision, so that
// each rounds to the float nearest the true value: the maths library's
// single-precision functions give the same float but for about one value in
// a hundred, which they give one unit in the last place away. The angle is
// reduced by whole quarter turns (pi/2 in two parts, so that the remainder
// is exact to far below a float's precision), then the series on
// [-pi/4, pi/4]. Each step is taken for all the vectors before the next, so
// that their chains of steps run side by side.
template <std::size_t n>
SKIT_LANE_INLINE void SinCos(const Doubles (&a)[n], Doubles (&sine)[n], Doubles (&cosine)[n]) {
  constexpr double kTwoOverPi = 6.36619772367581382433e-01;
  constexpr double kHalfPiHi = 1.57079632673412561417e+00;  // the first 33 bits of pi/2
  constexpr double kHalfPiLo = 6.07710050650619224932e-11;  // the rest
  Doubles x[n], z[n], s[n], c[n];
  Longs quadrant[n];
#define SKIT_EACH _Pragma("GCC unroll 8") for (std::size_t k = 0; k < n; ++k)
  SKIT_EACH {
    // Adding and taking away 1.5 x 2^52 rounds to the nearest whole number
    // of quarter turns, whose low bits are then those of the sum's mantissa.
    const Doubles shifted = a[k] * kTwoOverPi + 6755399441055744.0;
    const Doubles quarters = shifted - 6755399441055744.0;
    quadrant[k] = __builtin_bit_cast(Longs, shifted) & (Longs{} + 3);
    x[k] = (a[k] - quarters * kHalfPiHi) - quarters * kHalfPiLo;
    z[k] = x[k] * x[k];
  }
  // The series to x^11 and x^10: a remainder below 1e-10, far under the
  // half unit of a float that the rounding to float then takes. Horner's
  // way, innermost first.
  SKIT_EACH s[k] = 2.75573192239858906526e-06 - z[k] * 2.50521083854417187751e-08;
  SKIT_EACH c[k] = 2.48015873015873015873e-05 - z[k] * 2.75573192239858906526e-07;
  SKIT_EACH s[k] = -1.98412698412698412698e-04 + z[k] * s[k];
  SKIT_EACH c[k] = -1.38888888888888888889e-03 + z[k] * c[k];
  SKIT_EACH s[k] = 8.33333333333333333333e-03 + z[k] * s[k];
  SKIT_EACH c[k] = 4.16666666666666666667e-02 + z[k] * c[k];
  SKIT_EACH s[k] = -1.66666666666666666667e-01 + z[k] * s[k];
  SKIT_EACH c[k] = (1.0 - 0.5 * z[k]) + z[k] * z[k] * c[k];
  SKIT_EACH s[k] = x[k] + x[k] * z[k] * s[k];
  SKIT_EACH {
    const Longs swap = (quadrant[k] & 1) != 0;
    const Doubles sw = swap ? c[k] : s[k];
    const Doubles cw = swap ? s[k] : c[k];
    // The sine is negative in quadrants 2 and 3, the cosine in 1 and 2:
    // the quadrant's second bit, and that of the quadrant after it, moved to
    // the sign.
    sine[k] = __builtin_bit_cast(Doubles, __builtin_bit_cast(Longs, sw) ^ ((quadrant[k] & 2) << 62));
    cosine[k] = __builtin_bit_cast(Doubles, __builtin_bit_cast(Longs, cw) ^ (((quadrant[k] + 1) & 2) << 62));
  }
#undef SKIT_EACH
}

// How many rotations RotationsOf rebuilds at a time: groups of four, each
// angle of a group a vector of doubles, the steps of all of them side by
// side. One group: the three sines and cosines of a second would hold more
// vectors than the processor has registers for, and what is spilled to the
// stack costs more than the overlap gains (a take reads about a tenth
// slower with two).
constexpr std::size_t kGroups = 1;
constexpr std::size_t kAtOnce = 4 * kGroups;

// kAtOnce rotations from their angles, lane by lane: the half angles in
// radians, rounded as floats on the way as the engine's Euler does, their
// sines and cosines rounded to the nearest float, then the axis turns
// composed y * x * z, multiplied out: the products and sums of the engine's
// Euler, in its order, without its terms of zero.
SKIT_LANE_INLINE void RotationsOf(const engine::Vector3* angles, engine::Quaternion* rotations) {
  static_assert(sizeof(engine::Quaternion) == 16 && offsetof(engine::Quaternion, x) == 0 &&
                offsetof(engine::Quaternion, w) == 12);
  constexpr std::size_t n = 3 * kGroups;
  Doubles half[n], sine[n], cosine[n];
  for (std::size_t g = 0; g < kGroups; ++g) {
    const engine::Vector3* a = angles + 4 * g;
    for (int k = 0; k < 3; ++k) {
      half[3 * g + k] =
          __builtin_convertvector(Floats4{a[0][k], a[1][k], a[2][k], a[3][k]} * engine::kDeg2Rad * 0.5f, Doubles);
    }
  }
  SinCos(half, sine, cosine);
  typedef std::int32_t Picks __attribute__((vector_size(16)));
  for (std::size_t g = 0; g < kGroups; ++g) {
    Floats4 s[3], c[3];
    for (int k = 0; k < 3; ++k) {
      s[k] = __builtin_convertvector(sine[3 * g + k], Floats4);
      c[k] = __builtin_convertvector(cosine[3 * g + k], Floats4);
    }
    const Floats4 &sx = s[0], &sy = s[1], &sz = s[2], &cx = c[0], &cy = c[1], &cz = c[2];
    const Floats4 w = cy * cx * cz + sy * sx * sz;
    const Floats4 x = cy * sx * cz + sy * cx * sz;
    const Floats4 y = sy * cx * cz - cy * sx * sz;
    const Floats4 z = cy * cx * sz - sy * sx * cz;
    // From four vectors of one component each to four quaternions, each
    // stored x, y, z, w.
    const Floats4 xy01 = __builtin_shuffle(x, y, Picks{0, 4, 1, 5}), zw01 = __builtin_shuffle(z, w, Picks{0, 4, 1, 5});
    const Floats4 xy23 = __builtin_shuffle(x, y, Picks{2, 6, 3, 7}), zw23 = __builtin_shuffle(z, w, Picks{2, 6, 3, 7});
    const Floats4 out[4] = {
        __builtin_shuffle(xy01, zw01, Picks{0, 1, 4, 5}), __builtin_shuffle(xy01, zw01, Picks{2, 3, 6, 7}),
        __builtin_shuffle(xy23, zw23, Picks{0, 1, 4, 5}), __builtin_shuffle(xy23, zw23, Picks{2, 3, 6, 7})};
    std::memcpy(rotations + 4 * g, out, sizeof out);
  }
}

}  // namespace

SKIT_EVENT_ANGLES_CLONES
void FromRotations(const engine::Quaternion* rotations, engine::Vector3* angles, std::size_t count) {
  // Three arc tangents per rotation, laid out flat so that each step of the
  // loop below takes a vector of them, and the steps do not wait on each
  // other.
  constexpr std::size_t kChunk = kBatch * 3;
  float ys[kChunk + kLanes], xs[kChunk + kLanes], out[kChunk + kLanes];
  // A plain loop, not a lambda: the body of a lambda would be built once,
  // for the processor in general, not in each clone of this function.
  for (std::size_t first = 0; first < count; first += kBatch) {
    const std::size_t n = std::min(kBatch, count - first);
    for (std::size_t i = 0; i < n; ++i) {
      // The entries of the rotation matrix R = Ry Rx Rz that the angles
      // need (row, column), times the squared norm of the quaternion,
      // which leaves their arc tangents as they are.
      const engine::Quaternion& q = rotations[first + i];
      float norm = q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z;
      const bool zero = !(norm > 0.0f);
      const float w = zero ? 1.0f : q.w, x = zero ? 0.0f : q.x, y = zero ? 0.0f : q.y, z = zero ? 0.0f : q.z;
      if (zero) norm = 1.0f;
      const float xx = x * x, yy = y * y, zz = z * z;
      const float xy = x * y, xz = x * z, yz = y * z;
      const float wx = w * x, wy = w * y, wz = w * z;
      // x from its sine (minus row 1, column 2) and its cosine, the length
      // of row 0 and row 2 of column 2: well conditioned even close to a
      // quarter turn, where an arc sine is not.
      const float r02 = 2.0f * (xz + wy), r22 = norm - 2.0f * (xx + yy);
      const float sx = -2.0f * (yz - wx);
      ys[3 * i] = sx;
      xs[3 * i] = std::sqrt(r02 * r02 + r22 * r22);
      if (std::fabs(sx) < 0.9999999f * norm) {
        ys[3 * i + 1] = r02;
        xs[3 * i + 1] = r22;
        ys[3 * i + 2] = 2.0f * (xy + wz);          // row 1, column 0
        xs[3 * i + 2] = norm - 2.0f * (xx + zz);   // row 1, column 1
      } else {
        // Gimbal lock: the whole turn goes into y.
        ys[3 * i + 1] = -2.0f * (xz - wy);         // minus row 2, column 0
        xs[3 * i + 1] = norm - 2.0f * (yy + zz);   // row 0, column 0
        ys[3 * i + 2] = 0.0f;
        xs[3 * i + 2] = 1.0f;
      }
    }
    for (std::size_t k = 3 * n; k < 3 * n + kLanes; ++k) ys[k] = 0.0f, xs[k] = 1.0f;
    for (std::size_t k = 0; k < 3 * n; k += kLanes) {
      Lanes y, x;
      std::memcpy(&y, ys + k, sizeof y);
      std::memcpy(&x, xs + k, sizeof x);
      Lanes degrees = Atan2(y, x) * (180.0f / kPi);
      degrees = degrees < Splat(0.0f) ? degrees + 360.0f : degrees;
      degrees = degrees >= Splat(360.0f) ? degrees - 360.0f : degrees;
      // Adding +0 turns -0 into 0, so that a level rotation is stored as
      // zeros.
      degrees += 0.0f;
      std::memcpy(out + k, &degrees, sizeof degrees);
    }
    for (std::size_t i = 0; i < n; ++i) angles[first + i] = {out[3 * i], out[3 * i + 1], out[3 * i + 2]};
  }
}

SKIT_EVENT_ANGLES_CLONES
void ToRotations(const engine::Vector3* angles, engine::Quaternion* rotations, std::size_t count) {
  std::size_t i = 0;
  for (; i + kAtOnce <= count; i += kAtOnce) RotationsOf(angles + i, rotations + i);
  if (i == count) return;
  // The last few, with level turns after them.
  engine::Vector3 rest[kAtOnce] = {};
  engine::Quaternion restRotations[kAtOnce];
  std::copy(angles + i, angles + count, rest);
  RotationsOf(rest, restRotations);
  std::copy(restRotations, restRotations + (count - i), rotations + i);
}

engine::Vector3 FromRotation(const engine::Quaternion& rotation) {
  engine::Vector3 angles;
  FromRotations(&rotation, &angles, 1);
  return angles;
}

engine::Quaternion ToRotation(const engine::Vector3& degrees) {
  engine::Quaternion rotation;
  ToRotations(&degrees, &rotation, 1);
  return rotation;
}

}  // namespace Skitmaster::EventAngles
