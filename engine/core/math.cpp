/*
 * Does the arithmetic behind the rotation, colour and bounds types. Angles come in and go out in
 * degrees and are radians only inside. Euler and EulerAngles must agree on one rotation order.
 * Bounds grow through their corners, which are then stored again as centre and extents.
 */
#include "engine/core/math.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine {

namespace quat {

Quaternion AngleAxis(float degrees, const Vector3& axis) {
  return glm::angleAxis(degrees * kDeg2Rad, glm::normalize(axis));
}

Quaternion Euler(const Vector3& d) {
  // The same values as AngleAxis about each unit axis, without normalising
  // axes that are already unit length.
  auto half = [](float degrees, float& s, float& c) {
    float a = degrees * kDeg2Rad * 0.5f;
    s = std::sin(a);
    c = std::cos(a);
  };
  float sx, cx, sy, cy, sz, cz;
  half(d.x, sx, cx);
  half(d.y, sy, cy);
  half(d.z, sz, cz);
  Quaternion qx(cx, sx, 0.0f, 0.0f);
  Quaternion qy(cy, 0.0f, sy, 0.0f);
  Quaternion qz(cz, 0.0f, 0.0f, sz);
  // The rightmost factor turns first. EulerAngles takes the angles apart in this same order, so
  // the two must change together.
  return qy * qx * qz;
}

namespace {
float Wrap360(float degrees) {
  if (degrees >= 0.0f && degrees < 360.0f) return degrees;
  float w = std::fmod(degrees, 360.0f);
  // fmod keeps the sign, so -30 arrives here as -30 and becomes 330.
  if (w < 0) w += 360.0f;
  // A tiny negative such as -1e-9 plus 360 rounds to exactly 360, which lies outside the range.
  if (w >= 360.0f) w -= 360.0f;
  return w;
}
}  // namespace

Vector3 EulerAngles(const Quaternion& qIn) {
  // R = Ry * Rx * Rz. Row 1, column 2 of R is -sin(x).
  glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
  // glm is column-major: m[col][row].
  float sx = -m[2][1];
  // Rounding can push the sine just past 1, where asin gives NaN.
  sx = std::clamp(sx, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::fabs(sx) < 0.9999999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: put the whole turn into y.
    y = std::atan2(-m[0][2], m[0][0]);
    // At x = 90 only y - z shows in the matrix: y 30 with z 10 reads back as y 20, z 0.
    z = 0.0f;
  }
  return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

}  // namespace quat

namespace {
std::uint8_t ToByte(float v) {
  v = std::clamp(v, 0.0f, 1.0f);
  // Rounds to nearest: 0.5 gives 127.5 and so 128, where TruncateToColor32 gives 127.
  return static_cast<std::uint8_t>(std::nearbyint(v * 255.0f));
}
}  // namespace

Vector3 NormalizeOrZero(const Vector3& v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // Negated so that a NaN length, which fails the comparison, gives zero as well.
  if (!(length > 1e-5f)) return Vector3(0.0f);
  return Vector3(v.x / length, v.y / length, v.z / length);
}

Color32 TruncateToColor32(const Color& c) {
  auto byte = [](float v) {
    // NaN clamps to 0 rather than reaching the cast.
    const float clamped = v > 0.0f ? std::min(v, 1.0f) : 0.0f;
    return static_cast<std::uint8_t>(clamped * 255.0f);
  };
  return Color32(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

Color::Color(const Color32& c) : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}

Color32::Color32(const Color& c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}

std::optional<Color> ParseHtmlColor(std::string_view text) {
  // Testing the size first keeps text[0] valid for empty text, and leaves the digits in whole
  // pairs.
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
  auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::uint8_t ch[4] = {0, 0, 0, 255};
  for (std::size_t i = 1; i + 1 < text.size(); i += 2) {
    const int hi = digit(text[i]), lo = digit(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // i runs 1, 3, 5, 7, so i / 2 picks channels 0 to 3; "#FF8000" gives 255, 128, 0 and keeps
    // alpha at 255.
    ch[i / 2] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return Color(Color32(ch[0], ch[1], ch[2], ch[3]));
}

Color Color::Lerp(const Color& a, const Color& b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// A default Bounds is a point at the origin, not an empty box: adding (4, 0, 0) gives center x 2
// and extents x 2.
void Bounds::Encapsulate(const Vector3& p) { SetMinMax(glm::min(min(), p), glm::max(max(), p)); }

void Bounds::Encapsulate(const Bounds& b) {
  SetMinMax(glm::min(min(), b.min()), glm::max(max(), b.max()));
}

bool Bounds::Contains(const Vector3& p) const {
  Vector3 mn = min(), mx = max();
  // Both faces count as inside, unlike Rect::Contains, which leaves out the far edges.
  return p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y && p.z >= mn.z && p.z <= mx.z;
}

bool Bounds::Intersects(const Bounds& b) const {
  Vector3 a0 = min(), a1 = max(), b0 = b.min(), b1 = b.max();
  // Boxes that only touch count as intersecting.
  return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
}

std::string ToString(const Vector3& v) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
  return buf;
}

}  // namespace engine
