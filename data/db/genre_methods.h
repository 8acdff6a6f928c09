#pragma once
// Genres and their scene types: look-ups over the Genre and SceneType rows,
// their stored hex colours as colours, and the poster and scene-type icons
// fetched back out of the genre's bundle. Everything runs on the main thread
// through DB::Connection().
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/bundles/asset_providers.h"
#include "data/db/rows.h"
#include "engine/core/math.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/tasks/frame_task.h"

namespace Cartoons {

class GenreMethods {
 public:
  using TextureCallback = std::function<void(std::shared_ptr<engine::render::Texture2D>)>;

  // Every genre, in the order genre select shows them (by sort key).
  static std::vector<Genre> Genres();
  static std::optional<Genre> GetGenre(int genreId);
  // Nothing for a start index below 0 (without asking the database).
  static std::optional<SceneType> GetSceneType(const Genre& genre, int startIndex);
  // The genre's scene types by StartIndex.
  static std::vector<SceneType> GetSceneTypes(const Genre& genre);

  static engine::Color GetBackgroundLightColor(const Genre& genre);
  static engine::Color GetBackgroundDarkColor(const Genre& genre);
  static engine::Color GetButtonLightColor(const Genre& genre);
  static engine::Color GetButtonDarkColor(const Genre& genre);
  static engine::Color GetSceneCardLightColor(const Genre& genre);
  // The colour of "#RRGGBB" or "#RRGGBBAA"; for any other text an error
  // line naming the genre, and opaque black.
  static engine::Color ParseHtmlString(const std::string& htmlColor, const Genre& genre);

  // Calls back once with the genre's poster from `provider`, or with none
  // when its bundle cannot be delivered (logged).
  static engine::FrameTask LoadPosterSpriteCoroutine(std::shared_ptr<IAssetProvider> provider, Genre genre,
                                                     TextureCallback callback);
};

class SceneTypeMethods {
 public:
  using SpriteCallback = std::function<void(std::shared_ptr<engine::render::Sprite>)>;

  // Scene types have no splash picture: calls back at once with none.
  static void LoadSplash(const SceneType& sceneType, const SpriteCallback& callback);
  // Calls back with the scene type's icon, found in its genre's bundle (from
  // `provider`) by title. A title that the bundle lacks is logged and gets no call; a
  // bundle (or genre) that cannot be delivered calls back with none.
  static engine::FrameTask LoadStoryArcPlaceholderCoroutine(std::shared_ptr<IAssetProvider> provider, SceneType sceneType,
                                                            SpriteCallback callback);
  static engine::Color GetCurveColor(const SceneType& sceneType);
};

}  // namespace Cartoons
