#pragma once
// Numeric and geometric helpers: snapping, wrapping, point in polygon,
// rotations, capsules, packed colours, rectangle borders, screen rules and
// analytics slugs.
//
// The members that work on engine components are defined beside the module
// they need, and built with it: the camera conversions of ScreenUtils in
// math_utils_render.cpp, PolygonCollider2DExtensions in
// math_utils_physics.cpp, RawImageExtensions' image form in math_utils_ui.cpp.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {
class PolygonCollider2D;
}
namespace engine::render {
class Camera;
class Sprite;
}  // namespace engine::render
namespace engine::ui {
class RawImage;
}

namespace Vorlo::Core::MathUtils {

// The engine's approximate comparisons: floats within a relative 1e-6 (or
// eight times the smallest normal float), vectors whose difference is
// shorter than 1e-5.
bool Approximately(float a, float b);
bool ApproximatelyEqual(const engine::Vector3& a, const engine::Vector3& b);

class MathUtils {
 public:
  // Rounds x / multiple half to even, times multiple.
  static float RoundToNearestMultiple(float x, float multiple);
  // Throws engine::ArgumentException for a rangeSize of 0 or less.
  static int WrapInt(int val, int min, int rangeSize);
  static float WrapFloat(float val, float min, float rangeSize);
  // Even-odd rule with a ray towards growing x; a vertex counts as inside.
  static bool PolygonContainsPoint(const std::vector<engine::Vector2>& perimeter, const engine::Vector2& query);
};

class QuaternionUtils {
 public:
  static engine::Quaternion RoundToNearestAngle(const engine::Quaternion& rotation, float angleIncrement);
  static bool AlmostEqualAngles(const engine::Quaternion& a, const engine::Quaternion& b);
  static bool ExactlyEqualQuaternions(const engine::Quaternion& a, const engine::Quaternion& b);
  static engine::Quaternion NormalizeQuaternion(const engine::Quaternion& q);
};

}  // namespace Vorlo::Core::MathUtils

struct Capsule {
  engine::Vector3 point1{0.0f};
  engine::Vector3 point2{0.0f};
  float radius = 0.0f;
  // Centred on `center`, `height` long along the unit vector `axis`.
  static Capsule CreateCentered(const engine::Vector3& center, const engine::Vector3& axis, float radius, float height);
  // Standing on `position`, reaching `height` along the unit vector `up`.
  static Capsule CreateOver(const engine::Vector3& position, const engine::Vector3& up, float radius, float height);
};

class ColorUtils {
 public:
  // Red in the top byte, alpha in the lowest.
  static int Color32ToIntRGBA(const engine::Color32& color);
  static engine::Color32 IntToColor32RGBA(int value);
};

// TOP is the edge at the smallest y, BOTTOM the one at the largest.
enum class QuadSide { TOP = 0, BOTTOM = 1, LEFT = 2, RIGHT = 3 };
const char* ToString(QuadSide side);

class RectExtensions {
 public:
  struct PerimeterEdge {
    engine::Vector3 point{0.0f};
    QuadSide quadSide = QuadSide::TOP;
    std::string ToString() const;
  };
  // The border point nearest to `point`, and its side; ties go to BOTTOM,
  // TOP, RIGHT, LEFT in that order.
  static PerimeterEdge PerimeterClosestPoint(const engine::Rect& rect, const engine::Vector2& point);
};

namespace Skitmaster {

class Vector2Extensions {
 public:
  static engine::Vector2 GetWithX(const engine::Vector2& v, float x) { return {x, v.y}; }
  static engine::Vector2 GetWithY(const engine::Vector2& v, float y) { return {v.x, y}; }
};

class Vector3Extensions {
 public:
  static engine::Vector3 GetWithX(const engine::Vector3& v, float x) { return {x, v.y, v.z}; }
  static engine::Vector3 GetWithY(const engine::Vector3& v, float y) { return {v.x, y, v.z}; }
  static engine::Vector3 GetWithZ(const engine::Vector3& v, float z) { return {v.x, v.y, z}; }
};

class PolygonCollider2DExtensions {
 public:
  // One path per triangle of the sprite's mesh, holding the triangle's three
  // vertices in the sprite's local units. Throws ArgumentException for a
  // missing collider or sprite.
  static void SetPath(engine::PolygonCollider2D* collider, const engine::render::Sprite* sprite);
};

class RawImageExtensions {
 public:
  // Crops the image's texture rectangle so that its texture fills the image
  // as shown on screen (its rectangle times its world scale) without
  // distortion, evenly on the two sides that are too long. An image without
  // a texture, or shown with no area, is left as it is; a missing image
  // throws ArgumentException.
  static void ScaleUVToBestFitRenderTexture(engine::ui::RawImage* rawImage);
  // The texture rectangle that shows a texture of aspect `textureAspect`
  // filling an image shown at aspect `shownAspect` without distortion: the
  // whole texture when the aspects match, `current` when either is not a
  // number.
  static engine::Rect BestFitUVRect(float textureAspect, float shownAspect, const engine::Rect& current);
};

class ScreenUtils {
 public:
  static constexpr float MAXIMUM_SMALL_SCREEN_SIZE_INCHES = 6.5f;
  static constexpr float FINGER_WIDTH_INCHES = 0.375f;
  // The screen's dots per inch; 100 when the platform reports about 0.
  static float ScreenDPI();
  static bool IsSmallScreen();
  static bool IsAndroidPhone() { return IsSmallScreen(); }
  // The same rules for given figures.
  static float DpiOrDefault(float dpi);
  static bool IsSmallScreen(int width, int height, float dpi);
  // Between device-screen pixels and the pixels of a camera's viewport (the
  // same when the camera draws the whole screen). Throw ArgumentException
  // for a missing camera.
  static engine::Vector2 DeviceScreenToCameraScreen(const engine::render::Camera* camera,
                                                    const engine::Vector2& point);
  static engine::Vector2 CameraScreenToDeviceScreen(const engine::render::Camera* camera,
                                                    const engine::Vector2& point);
};

class TextUtils {
 public:
  static std::string GetSlug(std::string_view identifier);
  // `value` with `decimals` digits after a point, whatever the process's
  // locale ("0.50"); halves round to even as printf does.
  static std::string FormatFixed(float value, int decimals);
};

}  // namespace Skitmaster
