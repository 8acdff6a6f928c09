#pragma once
// Look-ups and maintenance of cartoons, scenes and the rows of their takes.
// Operations without a connection argument work on DB::Connection().
// Every file path comes from the data folder through the shared path check:
// a path that is empty or refused gives nothing.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/bundles/catalog_components.h"
#include "data/db/rows.h"
#include "engine/render/sprite.h"
#include "platform/sqlite/connection.h"
#include "engine/tasks/frame_task.h"

namespace engine::render {
class Camera;
}

namespace Cartoons {

using Path = std::optional<std::filesystem::path>;
using SpriteCallback = std::function<void(std::shared_ptr<engine::render::Sprite>)>;

class CartoonMethods {
 public:
  static std::optional<CartoonScene> Scene(const Cartoon& cartoon, int index);
  // The cartoon's scenes by Index; every scene whose Index is not its
  // position logs "cartoon ({id}) has corrupt scene indices".
  static std::vector<CartoonScene> Scenes(const Cartoon& cartoon);
  // Clears every take, deletes the scenes and the cartoon, as one change;
  // the files go once it has committed.
  static void Delete(const Cartoon& cartoon, SQLite::SQLiteConnection& connection);
  // Clears the scene's take, deletes it and closes the gap in the indices of
  // `scenes` (the cartoon's scenes by Index; read when null), as one change.
  // The objects in the list get their new indices.
  static void DeleteScene(const Cartoon& cartoon, const CartoonScene& scene, std::vector<CartoonScene>* scenes);
  // Swaps the scenes at positions a and b of `scenes` (the cartoon's scenes
  // by Index) and their indexes, as one change; the list changes only once
  // it has committed.
  static void SwapScenes(std::vector<CartoonScene>& scenes, int a, int b);
  // Inserts `scene` at position `index` of `scenes`, moving the later scenes
  // up by one, as one change; `scene` gets its id and that index.
  static void InsertScene(std::vector<CartoonScene>& scenes, int index, CartoonScene& scene);
  static std::optional<Cartoons::Genre> Genre(const Cartoon& cartoon);
  // The level-0 thumbnail of the first recorded scene.
  static std::optional<Cartoons::Thumbnail> Thumbnail(const Cartoon& cartoon);
  // The picture of Thumbnail(cartoon), read at once; null when no scene is
  // recorded. Throws as ThumbnailMethods::LoadSprite does.
  static std::shared_ptr<engine::render::Sprite> LoadThumbnailSprite(const Cartoon& cartoon);
  // The same without stalling the frame: `callback` runs exactly once, with
  // the picture or with null (no recorded scene, or a picture that cannot
  // be read).
  static engine::FrameTask LoadThumbnailSpriteCoroutine(Cartoon cartoon, SpriteCallback callback);
  static bool HasAnyRecordedScenes(const Cartoon& cartoon);
  // Seconds: the scenes' durations added in scene order, in single precision.
  static float Duration(const Cartoon& cartoon);
  // The distinct characters of the takes, first appearance first.
  static std::vector<Character> Cast(const Cartoon& cartoon);
  static std::vector<std::string> Cast_en(const Cartoon& cartoon);
  // The distinct names of the scenes' settings, in scene order.
  static std::vector<std::string> Settings(const Cartoon& cartoon);
};

class CartoonSceneMethods {
 public:
  static bool IsRecorded(const CartoonScene& scene) { return scene.AudioRecordingPath.has_value(); }
  static std::optional<Cartoons::Thumbnail> Thumbnail(const CartoonScene& scene, int mipLevel);
  static std::vector<Cartoons::Thumbnail> Thumbnails(const CartoonScene& scene);
  static std::vector<Video> Videos(const CartoonScene& scene);
  static std::vector<CharacterScript> CharacterScripts(const CartoonScene& scene);
  static std::vector<int> Characters(const CartoonScene& scene);
  static std::optional<Cartoons::Background> Background(const CartoonScene& scene);
  static std::optional<Cartoons::SceneType> SceneType(const CartoonScene& scene);
  // 0 when not recorded; otherwise the voice recording's length in seconds
  // (SavWav::GetLength: waits while the take's save is in progress). A
  // missing or unreadable recording logs an error and counts as 0.
  static float Duration(const CartoonScene& scene);
  static Path AbsoluteAudioRecordingPath(const CartoonScene& scene);
  static Path AbsoluteBackgroundScriptPath(const CartoonScene& scene);
  static Path AbsoluteCameraScriptPath(const CartoonScene& scene);
  static bool HasMusic(const CartoonScene& scene) { return scene.MusicThemeId != 0 && scene.MusicMoodIndex >= 0; }
  // On the object only; the caller saves the row.
  static void ClearMusic(CartoonScene& scene);
  static std::optional<MusicTheme> GetMusicTheme(const CartoonScene& scene);
  // The scene's mood of its music theme; nothing without a theme row, a
  // loadable theme, or a mood index inside the theme's moods.
  static std::optional<Skitmaster::MusicTheme::Mood> GetMusicMood(const CartoonScene& scene);
};

class CharacterScriptMethods {
 public:
  static Path AbsScriptPath(const CharacterScript& script);
  static bool HasReferencingCharacterScripts(SQLite::SQLiteConnection& connection, const Character& character);
  // Deletes the row and its event file; after the last script of a hidden
  // user-made character, that character too.
  static void Delete(const CharacterScript& script, SQLite::SQLiteConnection& connection);
};

class ThumbnailMethods {
 public:
  static Path AbsPath(const Cartoons::Thumbnail& thumbnail);
  // The picture read at once, pivot (0, 0), 100 pixels per unit. Throws
  // engine::render::ImageFormatException for a picture that is missing,
  // unreadable or refused by the path check.
  static std::shared_ptr<engine::render::Sprite> LoadSprite(const Cartoons::Thumbnail& thumbnail);
  // The same picture decoded off the main thread; `callback` runs exactly
  // once, with null when it cannot be read.
  static engine::FrameTask LoadCoroutine(Cartoons::Thumbnail thumbnail, SpriteCallback callback);
  static void Delete(const Cartoons::Thumbnail& thumbnail, SQLite::SQLiteConnection& connection);
  // The scene's two thumbnails as `camera` sees it now: `height` pixels high
  // and round(height x aspect) wide (level 0) and half that (level 1), each
  // a PNG under "thumbnails" named by a new GUID, written before its row.
  // Throws when the picture cannot be taken or a file or row cannot be
  // written; the files and rows already written stay (a take clears them).
  static void SaveSceneThumbnails(SQLite::SQLiteConnection& connection, engine::render::Camera* camera, int sceneId,
                                  int height, float aspect);
};

class MusicThemeMethods {
 public:
  // The MusicTheme component of the built-in resource that the row's
  // BundleName names (it keeps the loaded resource alive); null when the
  // resource has none. Throws engine::MissingException when the resource
  // does not exist.
  static std::shared_ptr<Skitmaster::MusicTheme> LoadMusicTheme(const MusicTheme& row);
};

class VideoMethods {
 public:
  static Path AbsPath(const Video& video);
  static void Delete(const Video& video, SQLite::SQLiteConnection& connection);
};

class CartoonPresentableNames {
 public:
  static const std::string DEFAULT_TITLE;
  static const std::string DEFAULT_DIRECTOR;
  static std::string PresentableTitle(const Cartoon& cartoon);
  static std::string PresentableDirector(const Cartoon& cartoon);
};

}  // namespace Cartoons
