#pragma once
// Settings on the stage from their rows: a stock setting is the template
// its bundle holds; a drawn setting is the template setting dressed with the
// child's picture, stretched to the picture's shape; and their thumbnails
// for setting select.
//
// These extend the row utilities of the data layer with what needs the
// stage setting, so that callers use one name for each.
#include <functional>
#include <memory>

#include "data/bundles/asset_providers.h"
#include "data/db/background_methods.h"
#include "engine/core/scene_object.h"
#include "engine/render/sprite.h"
#include "engine/tasks/frame_task.h"

namespace Skitmaster {

class BackgroundMethods : public Cartoons::BackgroundMethods {
 public:
  using SceneObjectCallback = std::function<void(engine::SceneObject*)>;
  using SpriteCallback = std::function<void(std::shared_ptr<engine::render::Sprite>)>;

  // The frame task of `content`'s asset provider. `callback` runs once: with
  // a new copy of the setting's template, dressed when it is a drawn
  // setting, or with null when the template is missing or cannot be dressed
  // (logged). The provider is read at the call.
  static engine::FrameTask LoadSceneObject(const Cartoons::ApplicationData& content, Cartoons::Background bg,
                                           SceneObjectCallback callback);
  // Puts the drawn setting's picture on a copy of the template setting and
  // stretches the backdrop and the camera bounds to its shape. Without an
  // edit row the copy stays as authored. Throws for a picture that cannot
  // be read or a copy that lacks its parts.
  static void ProcessTemplateBackgroundObject(const Cartoons::Background& bg, engine::SceneObject* copy);
  // `callback` runs once, with the thumbnail (a stock one from `content`'s
  // asset provider) or null.
  static engine::FrameTask LoadThumbnailSprite(const Cartoons::ApplicationData& content, Cartoons::Background bg,
                                               SpriteCallback callback);
};

}  // namespace Skitmaster
