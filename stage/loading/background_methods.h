#pragma once
// Settings from their rows: a stock setting is the template its bundle
// holds; a drawn setting is the template setting dressed with the child's
// picture, stretched to the picture's shape. Their thumbnails for setting
// select, and their deletion: soft while a scene still uses them, and files
// removed only once the rows' change has committed and no other row names
// them.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/db/rows.h"
#include "engine/core/scene_object.h"
#include "engine/render/sprite.h"
#include "engine/tasks/frame_task.h"

namespace Cartoons {

class BackgroundMethods {
 public:
  using SceneObjectCallback = std::function<void(engine::SceneObject*)>;
  using SpriteCallback = std::function<void(std::shared_ptr<engine::render::Sprite>)>;

  static std::optional<Background> BackgroundWithBundleName(const std::string& name);
  // The frame task of the asset provider. `callback` runs once: with a new
  // copy of the setting's template, dressed when it is a drawn setting, or
  // with null when the template is missing or cannot be dressed (logged).
  static engine::FrameTask LoadSceneObject(Background bg, SceneObjectCallback callback);
  // Puts the drawn setting's picture on a copy of the template setting and
  // stretches the backdrop and the camera bounds to its shape. Without an
  // edit row the copy stays as authored. Throws for a picture that cannot
  // be read or a copy that lacks its parts.
  static void ProcessTemplateBackgroundObject(const Background& bg, engine::SceneObject* copy);
  // `callback` runs once, with the thumbnail or null.
  static engine::FrameTask LoadThumbnailSprite(Background bg, SpriteCallback callback);
  // The data folder joined with ThumbnailName; nothing for a path the path
  // check refuses.
  static std::optional<std::string> AbsoluteThumbnailPath(const Background& bg);
  static bool IsCustom(const Background& bg);
  static bool IsUsedInAnyScene(const Background& bg);
  static std::vector<BackgroundEdit> GetBackgroundEdits(const Background& bg);
  // Hides a setting that a scene uses; otherwise removes it with its edit
  // rows, as one change, and then the pictures that no row names any more.
  static void Delete(Background& bg);
};

class BackgroundEditMethods {
 public:
  // Removes the row; its picture goes after the commit unless another row
  // names it.
  static void Delete(const BackgroundEdit& edit);
};

}  // namespace Cartoons
