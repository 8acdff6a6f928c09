#pragma once
// The Euler angles that event files store for a rotation, in the engine's
// convention (engine::quat::Euler and EulerAngles: z, then x, then y, in
// degrees; angles taken from a rotation lie in [0, 360)). Every rotation
// record of a take goes through one of these, so they avoid the maths
// library and convert several angles at a time, lane by lane, with
// polynomials. Rotations are rebuilt as the engine's Euler does, with sines
// and cosines rounded to the nearest float (the maths library is one unit
// in the last place away for about one value in a hundred); angles agree
// with the engine's to float rounding, closer still near a quarter turn
// about x, where an arc sine loses precision.
#include <cstddef>

#include "engine/core/math.h"

namespace Skitmaster::EventAngles {

// How many rotations FromRotations converts at a time: enough that the
// steps of one conversion overlap those of the others.
inline constexpr std::size_t kBatch = 8;
// How many rotations a reader gathers to rebuild with one call.
inline constexpr std::size_t kRun = 64;

// The Euler angles of `rotation` (normalised first; a zero quaternion gives
// 0, 0, 0), each in [0, 360), never -0.
engine::Vector3 FromRotation(const engine::Quaternion& rotation);

// The rotation of the angles `degrees`. Any finite angle is taken; a NaN or
// infinite angle gives a quaternion that is not finite.
engine::Quaternion ToRotation(const engine::Vector3& degrees);

// The same for `count` rotations or angle triples at a time, which is
// several times faster than one by one.
void FromRotations(const engine::Quaternion* rotations, engine::Vector3* angles, std::size_t count);
void ToRotations(const engine::Vector3* angles, engine::Quaternion* rotations, std::size_t count);

}  // namespace Skitmaster::EventAngles
