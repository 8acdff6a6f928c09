// RawImageExtensions on a UI raw image.
#include "engine/core/exception.h"
#include "engine/core/transform.h"
#include "engine/render/texture.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "framework/math/math_utils.h"

namespace Skitmaster {

void RawImageExtensions::ScaleUVToBestFitRenderTexture(engine::ui::RawImage* rawImage) {
  if (!rawImage || rawImage->IsDestroyed()) throw engine::ArgumentException("best-fit UVs need a raw image");
  const auto& texture = rawImage->texture();
  const engine::ui::RectTransform* rectTransform = rawImage->rectTransform();
  if (!texture || !rectTransform) return;
  const engine::Rect rect = rectTransform->rect();
  const engine::Vector3 scale = rawImage->transform()->lossyScale();
  const float shownWidth = rect.width * scale.x;
  const float shownHeight = rect.height * scale.y;
  // Written as negated comparisons so that a NaN size returns here too, as does a negative one
  // from a mirrored scale.
  if (!(shownWidth > 0.0f) || !(shownHeight > 0.0f)) return;
  const float textureAspect = static_cast<float>(texture->width()) / static_cast<float>(texture->height());
  // The crop is computed from the two aspects, not from the previous rectangle, so repeated calls
  // do not shrink it further. The current rectangle is passed only as the result for a NaN ratio.
  rawImage->SetUVRect(BestFitUVRect(textureAspect, shownWidth / shownHeight, rawImage->uvRect()));
}

}  // namespace Skitmaster
