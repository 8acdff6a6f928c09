/*
 * Implements stateless helpers for numbers, polygons, rotations, capsules, packed colours,
 * rectangle borders, texture crops, screen size and text. Larger operations build on smaller ones:
 * rotation snapping rounds each Euler angle with RoundToNearestMultiple, and the screen rules pass
 * their dpi through DpiOrDefault, which relies on Approximately. Results depend on the arguments
 * alone, except for the ScreenUtils overloads that read engine::Screen.
 */
#include "framework/math/math_utils.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/core/application.h"
#include "engine/core/exception.h"

namespace Vorlo::Core::MathUtils {

bool Approximately(float a, float b) {
  // The absolute floor matters near zero: for two zeros the relative bound is 0, and the strict
  // comparison 0 < 0 would call them different.
  return std::abs(b - a) <
         std::max(1e-6f * std::max(std::abs(a), std::abs(b)), std::numeric_limits<float>::min() * 8.0f);
}

bool ApproximatelyEqual(const engine::Vector3& a, const engine::Vector3& b) {
  const engine::Vector3 d = a - b;
  return d.x * d.x + d.y * d.y + d.z * d.z < 9.99999944e-11f;
}

float MathUtils::RoundToNearestMultiple(float x, float multiple) { return std::nearbyint(x / multiple) * multiple; }

int MathUtils::WrapInt(int val, int min, int rangeSize) {
  if (rangeSize <= 0) throw engine::ArgumentException("WrapInt needs a positive range size");
  // Widening to long long keeps val - min from overflowing. The remainder takes the sign of the
  // dividend, so a negative one is moved up by one range: val -1, min 0, size 5 gives -1, then 4.
  const long long r = (static_cast<long long>(val) - min) % rangeSize;
  return static_cast<int>(r < 0 ? min + r + rangeSize : min + r);
}

float MathUtils::WrapFloat(float val, float min, float rangeSize) {
  // std::fmod also keeps the sign of its first argument: -0.5 in a range of 2 from 0 leaves -0.5,
  // which is raised to 1.5. A rangeSize of 0 gives NaN.
  const float r = std::fmod(val - min, rangeSize);
  return (r < 0.0f ? r + rangeSize : r) + min;
}

bool MathUtils::PolygonContainsPoint(const std::vector<engine::Vector2>& perimeter, const engine::Vector2& query) {
  // Vertices are matched exactly before the crossing count, because the half-open edge test below
  // would not treat all corners alike.
  for (const auto& v : perimeter) {
    if (v.x == query.x && v.y == query.y) return true;
  }
  if (perimeter.empty()) return false;
  bool inside = false;
  // Starting from the last vertex makes the first pass test the closing edge, so the perimeter
  // need not repeat its first point.
  engine::Vector2 p = perimeter.back();
  for (const auto& c : perimeter) {
    // Excluding the lower end and including the upper one counts a vertex shared by a rising pair
    // of edges once, not twice. Horizontal edges drop out, so the division by c.y - p.y below
    // never sees zero.
    if (std::min(p.y, c.y) < query.y && query.y <= std::max(p.y, c.y) && p.y != c.y) {
      if (query.x <= std::max(p.x, c.x) &&
          (p.x == c.x || query.x <= p.x + (query.y - p.y) * (c.x - p.x) / (c.y - p.y))) {
        inside = !inside;
      }
    }
    p = c;
  }
  return inside;
}

engine::Quaternion QuaternionUtils::RoundToNearestAngle(const engine::Quaternion& rotation, float angleIncrement) {
  const engine::Vector3 e = engine::quat::EulerAngles(rotation);
  return engine::quat::Euler(MathUtils::RoundToNearestMultiple(e.x, angleIncrement),
                             MathUtils::RoundToNearestMultiple(e.y, angleIncrement),
                             MathUtils::RoundToNearestMultiple(e.z, angleIncrement));
}

bool QuaternionUtils::AlmostEqualAngles(const engine::Quaternion& a, const engine::Quaternion& b) {
  if (ApproximatelyEqual(engine::quat::EulerAngles(a), engine::quat::EulerAngles(b))) return true;
  // q and -q describe the same rotation, hence the absolute dot product: identity against (-1, 0,
  // 0, 0) gives -1, then 1, and passes. This also accepts equal rotations whose Euler angles come
  // out differently.
  return std::abs(1.0f - std::abs(glm::dot(a, b))) < 0.0001f;
}

bool QuaternionUtils::ExactlyEqualQuaternions(const engine::Quaternion& a, const engine::Quaternion& b) {
  // Compares components, not rotations, so q and -q count as different and a NaN component makes
  // the result false.
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

engine::Quaternion QuaternionUtils::NormalizeQuaternion(const engine::Quaternion& q) {
  // The length must not be zero, or the divisions give NaN. The constructor below takes w first.
  const float m = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  return engine::Quaternion(q.w / m, q.x / m, q.y / m, q.z / m);
}

}  // namespace Vorlo::Core::MathUtils

Capsule Capsule::CreateCentered(const engine::Vector3& center, const engine::Vector3& axis, float radius,
                                float height) {
  // The distance between the two end-sphere centres is the height less one radius at each end:
  // height 1.5 and radius 0.4 give 0.7, so the points lie 0.35 either side of the centre. A height
  // below the diameter gives 0, which makes a sphere.
  const float s = std::max(height - 2.0f * radius, 0.0f);
  return {center + axis * (s / 2.0f), center - axis * (s / 2.0f), radius};
}

Capsule Capsule::CreateOver(const engine::Vector3& position, const engine::Vector3& up, float radius, float height) {
  const float s = std::max(height - 2.0f * radius, 0.0f);
  // The lower centre sits one radius above position so that the cap touches it; with height 1.5
  // and radius 0.4 the centres are at 0.4 and 1.1.
  return {position + up * radius, position + up * (s + radius), radius};
}

int ColorUtils::Color32ToIntRGBA(const engine::Color32& c) {
  // Each channel is widened before shifting, since a red of 128 or more shifted by 24 would not
  // fit a signed int. Such a red makes the returned int negative.
  const std::uint32_t v = (std::uint32_t{c.r} << 24) | (std::uint32_t{c.g} << 16) | (std::uint32_t{c.b} << 8) | c.a;
  return static_cast<int>(v);
}

engine::Color32 ColorUtils::IntToColor32RGBA(int value) {
  // Going through unsigned makes the right shifts bring in zeros instead of copies of the sign
  // bit.
  const auto v = static_cast<std::uint32_t>(value);
  return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
          static_cast<std::uint8_t>(v)};
}

const char* ToString(QuadSide side) {
  switch (side) {
    case QuadSide::TOP: return "TOP";
    case QuadSide::BOTTOM: return "BOTTOM";
    case QuadSide::LEFT: return "LEFT";
    case QuadSide::RIGHT: return "RIGHT";
  }
  return "?";
}

std::string RectExtensions::PerimeterEdge::ToString() const {
  // The leading :: is needed because the member ToString hides the free function of that name.
  return "(PerimeterEdge point:" + engine::ToString(point) + " quadSize:" + ::ToString(quadSide) + ")";
}

RectExtensions::PerimeterEdge RectExtensions::PerimeterClosestPoint(const engine::Rect& rect,
                                                                    const engine::Vector2& point) {
  const float d0 = rect.yMax() - point.y;
  const float d1 = point.y - rect.yMin();
  const float d2 = rect.xMax() - point.x;
  const float d3 = point.x - rect.xMin();
  // Distances are signed, so a point outside has a negative one and the smallest picks the side it
  // lies furthest beyond. For (-3, 4) and a rectangle from 0 to 10 they are 6, 4, 13 and -3: LEFT,
  // at (0, 4). Comparing with == is exact because m is a copy of one of the four.
  const float m = std::min({d0, d1, d2, d3});
  const float cx = std::clamp(point.x, rect.xMin(), rect.xMax());
  const float cy = std::clamp(point.y, rect.yMin(), rect.yMax());
  if (d0 == m) return {{cx, rect.yMax(), 0.0f}, QuadSide::BOTTOM};
  if (d1 == m) return {{cx, rect.yMin(), 0.0f}, QuadSide::TOP};
  if (d2 == m) return {{rect.xMax(), cy, 0.0f}, QuadSide::RIGHT};
  return {{rect.xMin(), cy, 0.0f}, QuadSide::LEFT};
}

namespace Skitmaster {

engine::Rect RawImageExtensions::BestFitUVRect(float textureAspect, float shownAspect, const engine::Rect& current) {
  // Above 1 the texture is relatively wider than the image and loses width; below 1 it loses
  // height. A 16:9 texture in a 4:3 image gives r = 4/3, so the crop is 0.75 wide and starts at
  // 0.125.
  const float r = textureAspect / shownAspect;
  if (r < 1.0f) return {0.0f, (1.0f - r) / 2.0f, 1.0f, r};
  if (r > 1.0f) return {(1.0f - 1.0f / r) / 2.0f, 0.0f, 1.0f / r, 1.0f};
  // Matching aspects show the whole texture: keeping an earlier crop would
  // distort it. Only a ratio that is not a number keeps the current rectangle.
  if (r == 1.0f) return {0.0f, 0.0f, 1.0f, 1.0f};
  return current;
}

float ScreenUtils::DpiOrDefault(float dpi) {
  return Vorlo::Core::MathUtils::Approximately(dpi, 0.0f) ? 100.0f : dpi;
}

float ScreenUtils::ScreenDPI() { return DpiOrDefault(engine::Screen::dpi()); }

bool ScreenUtils::IsSmallScreen(int width, int height, float dpi) {
  const float d = DpiOrDefault(dpi);
  // Pixels over dots per inch give inches: 1920 by 1080 at 440 dpi has a diagonal of about 5.0 and
  // is small, while at the fallback of 100 it is about 22 and is not.
  const float w = static_cast<float>(width) / d;
  const float h = static_cast<float>(height) / d;
  return std::sqrt(w * w + h * h) <= MAXIMUM_SMALL_SCREEN_SIZE_INCHES;
}

bool ScreenUtils::IsSmallScreen() { return IsSmallScreen(engine::Screen::width(), engine::Screen::height(), engine::Screen::dpi()); }

std::string TextUtils::FormatFixed(float value, int decimals) {
  char buffer[64];
  // With at most 9 decimals the longest finite float needs a sign, 39 digits, a point and 9 more
  // digits, 50 characters in all, which fits the buffer.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, std::clamp(decimals, 0, 9));
  if (result.ec != std::errc()) return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
  return std::string(buffer, result.ptr);
}

std::string TextUtils::GetSlug(std::string_view identifier) {
  std::string text;
  for (char ch : identifier) {
    // The cast keeps a negative char out of std::isspace, whose behaviour is undefined for such
    // values.
    if (!std::isspace(static_cast<unsigned char>(ch))) text += ch;
  }
  const auto slash = text.rfind('/');
  std::string piece = slash == std::string::npos ? text : text.substr(slash + 1);
  auto upper = [](std::string s) {
    for (auto& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
  };
  const auto dash = piece.find('-');
  // Without a dash, or with a leading one, there is no prefix to set apart, so the whole piece is
  // upper-cased: "-odd" becomes "-ODD".
  if (dash == std::string::npos || dash == 0) return upper(piece);
  std::string rest = piece.substr(dash + 1);
  bool startOfWord = true;
  for (auto& ch : rest) {
    const auto u = static_cast<unsigned char>(ch);
    if (std::isalpha(u)) {
      ch = static_cast<char>(startOfWord ? std::toupper(u) : std::tolower(u));
      startOfWord = false;
    } else {
      // A digit does not begin a new word but other non-letters do, so "y2k" becomes "Y2k" and
      // "wave_y" becomes "Wave_Y".
      startOfWord = !std::isdigit(u);
    }
  }
  return upper(piece.substr(0, dash)) + "-" + rest;
}

}  // namespace Skitmaster
