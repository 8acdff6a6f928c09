#pragma once
// One poster of genre select's carousel: the genre's poster in a frame,
// with a blob shadow that follows it.
#include <memory>
#include <optional>

#include "data/db/rows.h"
#include "engine/core/component.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "framework/objects/drive_transform.h"

namespace Skitmaster {

class GenreCell : public engine::Component {
 public:
  struct Parts {
    engine::Ref<engine::ui::RawImage> Poster;
    engine::Ref<engine::ui::CanvasGroup> Container;
    engine::Ref<Vorlo::Core::SceneObjectUtils::DriveTransform> ShadowDriveTransform;
    engine::Ref<engine::ui::RectTransform> PosterRect;
  };

  void SetParts(Parts parts) { _parts = std::move(parts); }
  const Parts& GetParts() const { return _parts; }

  // Shows `genre` with its poster (none: an empty frame); `shadow` may be
  // null. During the intro the poster slides in from below.
  void SetupCell(const Cartoons::Genre& genre, engine::ui::CanvasGroup* shadow, bool isInIntro,
                 std::shared_ptr<engine::render::Texture2D> poster);
  bool ContainsPoint(const engine::Vector3& worldPoint) const;
  const std::optional<Cartoons::Genre>& Genre() const { return _genre; }

  void RemapReferences(const engine::ReferenceMap& map) override;

 protected:
  void OnDisable() override;

 private:
  Parts _parts;
  std::optional<Cartoons::Genre> _genre;
};

}  // namespace Skitmaster
