#include "framework/objects/rect_transform_extensions.h"

#include "engine/core/application.h"
#include "engine/core/exception.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace Vorlo::Core::Extensions {

namespace {
template <typename T>
T* Required(T* rect) {
  if (!rect || rect->IsDestroyed()) {
    throw engine::MissingException("the rect transform has been destroyed or was never set");
  }
  return rect;
}
}  // namespace

engine::Vector3 RectTransformExtensions::GetLocalScaleForFullScreen(const engine::ui::RectTransform* rect) {
  Required(rect);
  const auto* scaler = rect->sceneObject()->GetComponentInParent<engine::ui::CanvasScaler>();
  if (!scaler) {
    throw engine::InvalidOperationException("\"" + rect->sceneObject()->name() +
                                            "\" has no canvas scaler above it to scale to the screen with");
  }
  const engine::Vector2 size = rect->size();
  if (!(size.x > 0.0f) || !(size.y > 0.0f)) {
    throw engine::ArgumentException("\"" + rect->sceneObject()->name() + "\" has no area to scale to the screen");
  }
  const float screenWidth = static_cast<float>(engine::Screen::width());
  const float screenHeight = static_cast<float>(engine::Screen::height());
  const float referenceHeight = scaler->referenceResolution().y;
  const float pixelsPerUnit = screenHeight / referenceHeight;
  return {screenWidth / (pixelsPerUnit * size.x), screenHeight / (pixelsPerUnit * size.y), 1.0f};
}

void RectTransformExtensions::FillParent(engine::ui::RectTransform* rect) {
  Required(rect);
  rect->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
  rect->SetOffsetMin({0.0f, 0.0f});
  rect->SetOffsetMax({1.0f, 1.0f});
}

}  // namespace Vorlo::Core::Extensions
