/*
 * Looks up genres and scene types in the app database and fetches their pictures from the genre's
 * asset bundle. The two picture coroutines share WithGenreBundle, which loads the bundle's root
 * object and hands its GenreBundle, or null, to a function that picks out the poster or icon.
 * Colour getters parse the stored text and fall back to black, so a bad value costs a log line
 * rather than a failure.
 */
#include "data/db/genre_methods.h"

#include "data/bundles/asset_providers.h"
#include "data/bundles/catalog_components.h"
#include "data/db/db.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace Cartoons {

namespace {

// Asks `provider` for the genre bundle's root object and calls
// `use` with its GenreBundle, or with none when the bundle cannot be
// delivered (logged with `what`).
engine::FrameTask WithGenreBundle(std::shared_ptr<IAssetProvider> provider, std::string bundleName, std::string what,
                                  std::function<void(const GenreBundle*)> use) {
  // Without a provider there is nothing to wait for, so the caller hears null at once and the task
  // ends.
  if (!provider) {
    engine::Log::Error("No asset provider for the " + what + " of genre bundle '" + bundleName + "'");
    use(nullptr);
    co_return;
  }
  // Ensures that `use` is called a single time: the first answer sets it, later ones are ignored,
  // and if it is still false when the request ends, null is reported. It lives in this coroutine's
  // frame, which the provider's callback refers to.
  bool answered = false;
  engine::FrameTask request = provider->Get<engine::SceneObject>(
      bundleName, [&answered, &use, &bundleName, &what](std::shared_ptr<engine::SceneObject> object) {
        if (answered) return;
        answered = true;
        // A missing object and an object without the component both become null here; the log line
        // below tells them apart.
        const GenreBundle* genre = object ? object->GetComponent<GenreBundle>() : nullptr;
        if (!genre) {
          engine::Log::Error("Genre bundle '" + bundleName + "' " + (object ? "has no GenreBundle component" : "cannot be loaded") +
                             "; no " + what);
        }
        // The pointer leads into `object`, which this callback holds only while it runs, so `use`
        // must take what it needs during the call and not keep the pointer.
        use(genre);
      });
  co_await std::move(request);
  if (!answered) {
    engine::Log::Error("Genre bundle '" + bundleName + "' gave no answer; no " + what);
    use(nullptr);
  }
}

}  // namespace

std::vector<Genre> GenreMethods::Genres() { return DB::Connection().Table<Genre>().OrderBy(&Genre::UISortKey).ToList(); }

std::optional<Genre> GenreMethods::GetGenre(int genreId) {
  return DB::Connection().Table<Genre>().Where(&Genre::Id, genreId).FirstOrDefault();
}

std::optional<SceneType> GenreMethods::GetSceneType(const Genre& genre, int startIndex) {
  // Turns away values such as -1 before the connection is touched.
  if (startIndex < 0) return std::nullopt;
  // Both conditions must hold, because different genres can have scene types with the same start
  // index.
  return DB::Connection()
      .Table<SceneType>()
      .Where(&SceneType::Genre, genre.Id)
      .Where(&SceneType::StartIndex, startIndex)
      .FirstOrDefault();
}

std::vector<SceneType> GenreMethods::GetSceneTypes(const Genre& genre) {
  return DB::Connection().Table<SceneType>().Where(&SceneType::Genre, genre.Id).OrderBy(&SceneType::StartIndex).ToList();
}

// The genre serves only to name the culprit in the log; it has no effect on the colour returned.
engine::Color GenreMethods::ParseHtmlString(const std::string& htmlColor, const Genre& genre) {
  if (auto c = engine::ParseHtmlColor(htmlColor)) return *c;
  engine::Log::Error("Couldn't parse color: " + htmlColor + " for genre: " + genre.HumanReadableTitle_en.value_or(""));
  return engine::Color::Black();
}

// A null column is passed on as empty text, here and in the four getters below, so the optional is
// never read while empty.
engine::Color GenreMethods::GetBackgroundLightColor(const Genre& g) { return ParseHtmlString(g.BackgroundLightHexColor.value_or(""), g); }
engine::Color GenreMethods::GetBackgroundDarkColor(const Genre& g) { return ParseHtmlString(g.BackgroundDarkHexColor.value_or(""), g); }
engine::Color GenreMethods::GetButtonLightColor(const Genre& g) { return ParseHtmlString(g.ButtonLightHexColor.value_or(""), g); }
engine::Color GenreMethods::GetButtonDarkColor(const Genre& g) { return ParseHtmlString(g.ButtonDarkHexColor.value_or(""), g); }
engine::Color GenreMethods::GetSceneCardLightColor(const Genre& g) { return ParseHtmlString(g.SceneCardLightHexColor.value_or(""), g); }

engine::FrameTask GenreMethods::LoadPosterSpriteCoroutine(std::shared_ptr<IAssetProvider> provider, Genre genre,
                                                          TextureCallback callback) {
  // The lambda may refer to `callback` because the coroutine owns its parameters and stays alive
  // until the awaited load ends.
  engine::FrameTask load =
      WithGenreBundle(std::move(provider), genre.BundleName.value_or(""), "poster", [&callback](const GenreBundle* bundle) {
        if (callback) callback(bundle ? bundle->Poster : nullptr);
      });
  co_await std::move(load);
}

void SceneTypeMethods::LoadSplash(const SceneType&, const SpriteCallback& callback) {
  if (callback) callback(nullptr);
}

engine::FrameTask SceneTypeMethods::LoadStoryArcPlaceholderCoroutine(std::shared_ptr<IAssetProvider> provider,
                                                                   SceneType sceneType, SpriteCallback callback) {
  // The bundle name is stored on the genre, not on the scene type, so the genre row is needed
  // before anything can be loaded.
  const std::optional<Genre> genre = GenreMethods::GetGenre(sceneType.Genre);
  if (!genre) {
    engine::Log::Error("Scene type '" + sceneType.HumanReadableTitle_en.value_or("") + "' has no genre row; no story arc icon");
    if (callback) callback(nullptr);
    co_return;
  }
  const std::string title = sceneType.HumanReadableTitle_en.value_or("");
  engine::FrameTask load = WithGenreBundle(std::move(provider), genre->BundleName.value_or(""), "story arc icon", [&](const GenreBundle* bundle) {
    // WithGenreBundle has already logged the reason, so only the callback is left to do.
    if (!bundle) {
      if (callback) callback(nullptr);
      return;
    }
    for (const auto& entry : bundle->SceneTypes) {
      // Titles link the database row to the bundle entry and must match exactly, including case.
      // The first match wins, and returning here skips the error line below.
      if (entry.Title == title) {
        if (callback) callback(entry.Icon);
        return;
      }
    }
    engine::Log::Error("Missing story arc icon: " + title);
  });
  co_await std::move(load);
}

// Parses by the same rules as GenreMethods::ParseHtmlString but does not go through it, since that
// needs a Genre and this error line names the scene type instead.
engine::Color SceneTypeMethods::GetCurveColor(const SceneType& sceneType) {
  const std::string text = sceneType.StoryArcCurveHexColor.value_or("");
  if (auto c = engine::ParseHtmlColor(text)) return *c;
  engine::Log::Error("Couldn't parse curve color: " + text + " for scenetype: " + sceneType.HumanReadableTitle_en.value_or(""));
  return engine::Color::Black();
}

}  // namespace Cartoons
