#pragma once
// Vectors, quaternions, matrices and colours. Left-handed, y up, angles in
// degrees at the API (as the content and the app code expect).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Vector2Int = glm::ivec2;
using Matrix4x4 = glm::mat4;
using Quaternion = glm::quat;

constexpr float kDeg2Rad = 0.017453292519943295f;
constexpr float kRad2Deg = 57.29577951308232f;

namespace quat {
inline Quaternion Identity() { return Quaternion(1.0f, 0.0f, 0.0f, 0.0f); }
// Rotation by z, then x, then y (degrees): the engine's Euler convention.
Quaternion Euler(const Vector3& degrees);
inline Quaternion Euler(float x, float y, float z) { return Euler(Vector3(x, y, z)); }
// Inverse of Euler: each angle in [0, 360).
Vector3 EulerAngles(const Quaternion& q);
Quaternion AngleAxis(float degrees, const Vector3& axis);
}  // namespace quat

struct Color32;

struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  Color(const Color32& c);  // NOLINT: implicit, as colours convert freely
  bool operator==(const Color&) const = default;
  Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
  Vector4 ToVector4() const { return {r, g, b, a}; }
  static Color Lerp(const Color& a, const Color& b, float t);
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

struct Color32 {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  constexpr Color32() = default;
  constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_ = 255)
      : r(r_), g(g_), b(b_), a(a_) {}
  Color32(const Color& c);  // NOLINT: implicit, as colours convert freely
  bool operator==(const Color32&) const = default;
};

// A colour in HTML notation: "#RRGGBB" (opaque) or "#RRGGBBAA", two
// hexadecimal digits per channel, either case. Nothing for any other text.
std::optional<Color> ParseHtmlColor(std::string_view text);

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  Vector2 size() const { return {width, height}; }
  bool Contains(const Vector2& p) const {
    return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax();
  }
  bool operator==(const Rect&) const = default;
};

// Axis-aligned bounds by centre and extents.
struct Bounds {
  Vector3 center{0.0f};
  Vector3 extents{0.0f};
  Bounds() = default;
  Bounds(const Vector3& c, const Vector3& size) : center(c), extents(size * 0.5f) {}
  Vector3 size() const { return extents * 2.0f; }
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  void SetMinMax(const Vector3& mn, const Vector3& mx) {
    extents = (mx - mn) * 0.5f;
    center = mn + extents;
  }
  void Encapsulate(const Vector3& p);
  void Encapsulate(const Bounds& b);
  bool Contains(const Vector3& p) const;
  bool Intersects(const Bounds& b) const;
  bool operator==(const Bounds&) const = default;
};

// A half-line from `origin` along the unit vector `direction`.
struct Ray {
  Vector3 origin{0.0f};
  Vector3 direction{0.0f, 0.0f, 1.0f};
  Ray() = default;
  Ray(const Vector3& o, const Vector3& d) : origin(o), direction(glm::normalize(d)) {}
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// The plane dot(normal, p) + distance = 0; the normal's side is "in front".
struct Plane {
  Vector3 normal{0.0f, 1.0f, 0.0f};
  float distance = 0.0f;
  Plane() = default;
  Plane(const Vector3& n, float d) : normal(n), distance(d) {}
  Plane(const Vector3& n, const Vector3& point) : normal(glm::normalize(n)), distance(-glm::dot(normal, point)) {}
  float GetDistanceToPoint(const Vector3& p) const { return glm::dot(normal, p) + distance; }
  bool GetSide(const Vector3& p) const { return GetDistanceToPoint(p) > 0.0f; }
  // Distance along the ray to the plane; false when the ray runs parallel to it or points away.
  bool Raycast(const Ray& ray, float& enter) const {
    float denom = glm::dot(ray.direction, normal);
    float num = -glm::dot(ray.origin, normal) - distance;
    if (denom == 0.0f) {
      enter = 0.0f;
      return false;
    }
    enter = num / denom;
    return enter > 0.0f;
  }
};

std::string ToString(const Vector3& v);

// The unit vector along `v` in single precision, or the zero vector when `v`
// is no longer than 1e-5 (the direction between two points that coincide).
Vector3 NormalizeOrZero(const Vector3& v);

// A floating-point colour as 8-bit channels: each clamped to [0, 1], times
// 255, truncated toward zero (the constructor of Color32 rounds instead).
Color32 TruncateToColor32(const Color& c);

}  // namespace engine
