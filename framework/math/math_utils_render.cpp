// ScreenUtils' conversions between device-screen and camera pixels.
#include "engine/core/application.h"
#include "engine/core/exception.h"
#include "engine/render/camera.h"
#include "framework/math/math_utils.h"

namespace Skitmaster {

namespace {
// Null is tested before IsDestroyed is called through the pointer. Both conversions call this
// first, so neither reads a camera's size without the check.
const engine::render::Camera& Required(const engine::render::Camera* camera) {
  if (!camera || camera->IsDestroyed()) throw engine::ArgumentException("screen conversion needs a camera");
  return *camera;
}
}  // namespace

engine::Vector2 ScreenUtils::DeviceScreenToCameraScreen(const engine::render::Camera* camera,
                                                        const engine::Vector2& point) {
  const auto& c = Required(camera);
  // The casts come before the division because an integer 960 / 1920 would be 0. With that camera
  // width and screen width the factor is 0.5, and x = 800 becomes 400.
  const float sx = static_cast<float>(c.pixelWidth()) / static_cast<float>(engine::Screen::width());
  const float sy = static_cast<float>(c.pixelHeight()) / static_cast<float>(engine::Screen::height());
  return {point.x * sx, point.y * sy};
}

engine::Vector2 ScreenUtils::CameraScreenToDeviceScreen(const engine::render::Camera* camera,
                                                        const engine::Vector2& point) {
  const auto& c = Required(camera);
  // These factors are the reciprocals of those in DeviceScreenToCameraScreen, so 400 goes back to
  // 800. Neither direction adds an offset: (0, 0) stays (0, 0).
  const float sx = static_cast<float>(engine::Screen::width()) / static_cast<float>(c.pixelWidth());
  const float sy = static_cast<float>(engine::Screen::height()) / static_cast<float>(c.pixelHeight());
  return {point.x * sx, point.y * sy};
}

}  // namespace Skitmaster
