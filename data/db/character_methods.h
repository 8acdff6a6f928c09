#pragma once
// Character rows and the files they name: look-ups by id and bundle name,
// the thumbnail and medallion pictures (a file in the data folder, else an
// image of the content bundles), new pictures for customised characters,
// and deletion with the edit rows: a character that a recorded take still
// names is only hidden, and a picture file goes only after the change has
// committed and when no other row names it any more.
//
// What puts a character on the stage from its rows builds on these in the
// stage (stage/loading/character_methods.h).
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/bundles/asset_providers.h"
#include "data/db/data_files.h"
#include "data/db/rows.h"
#include "engine/core/math.h"
#include "engine/render/png.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/tasks/frame_task.h"

namespace Cartoons {

using OptionalPath = std::optional<std::filesystem::path>;

class CharacterMethods {
 public:
  using SpriteCallback = std::function<void(std::shared_ptr<engine::render::Sprite>)>;
  static constexpr const char* CUSTOM_CHARACTERS_FOLDER = "custom-characters";

  // Exact, case-sensitive.
  static std::optional<Character> CharacterWithBundleName(const std::string& name);
  static bool IsDrawn(const Character& ch) { return ch.BundleName == Character::TEMPLATE_BUNDLENAME; }

  // The sizes of a character's portrait thumbnail and medallion pictures; a
  // larger file is refused.
  static constexpr engine::render::png::MaxSize THUMBNAIL_PICTURE_SIZE{330, 440};
  static constexpr engine::render::png::MaxSize MEDALLION_PICTURE_SIZE{512, 512};

  // `callback` runs once: with the picture, or with null (logged as
  // "unable to load thumbnail for:" / "unable to load medallion for:").
  // A thumbnail comes from the character provider of `content`, a
  // medallion from its asset provider (read at the call).
  static engine::FrameTask LoadThumbnailSprite(const ApplicationData& content, Character ch, SpriteCallback callback);
  static engine::FrameTask LoadMedallionSprite(const ApplicationData& content, Character ch, SpriteCallback callback);
  // The file at the data folder joined with `name` when there is one (pivot
  // (0, 0), 100 pixels per unit), else the provider's texture of that name.
  // `callback` runs once, with null on any failure (logged), also for a
  // picture larger than `max`.
  static engine::FrameTask LoadSprite(std::shared_ptr<IAssetProvider> provider, Character ch, std::string name,
                                      SpriteCallback callback, engine::render::png::MaxSize max = {});

  // "custom-characters/<new GUID>.png"; the folder is made, the file is not.
  static std::string GenCustomCharactersPNGRelPath();
  static OptionalPath AbsThumbnailPath(const Character& ch) { return DataFilePath(ch.ThumbnailName); }
  static OptionalPath AbsMedallionPath(const Character& ch) { return DataFilePath(ch.MedallionName); }
  // Writes the picture to a new file in "custom-characters" that no row
  // names yet; its stored (relative) name. Throws when it cannot be written.
  static std::string WriteCustomCharacterPicture(const engine::render::Texture2D& texture);
  // Deletes the pictures in "custom-characters", and the pictures cut off
  // while being written, that no row names: what a save stopped before its
  // rows committed (a kill, a crash) left. For the start, before anything
  // can be saving. The number of files deleted.
  static int SweepUnnamedCustomCharacterPictures(SQLite::SQLiteConnection& connection);
  // Write the picture to a new file and point the row at it; the old file
  // goes once no row names it. A failed write throws before the row changes.
  static void UpdateThumbnail(Character& newChar, const engine::render::Texture2D& texture);
  static void UpdateMedallion(Character& newChar, const engine::render::Texture2D& texture);
  // Deletes the data file `relPath` (after the current change commits)
  // unless a row of T matches `isUsing`, or any other row names it; false
  // when a row of T matched.
  template <typename T>
  static bool FileDeleteUnusedRelativePath(SQLite::SQLiteConnection& connection,
                                           const std::function<bool(const T&)>& isUsing, const std::string& relPath) {
    for (const T& row : connection.Table<T>().ToList()) {
      if (isUsing(row)) return false;
    }
    DeleteRowFileWhenUnused(connection, relPath);
    return true;
  }

  // A picture file as a texture (any PNG becomes RGB or RGBA). Throws
  // engine::render::ImageFormatException for a file that cannot be read or
  // decoded, or that is larger than `max` (seen from its header).
  static std::shared_ptr<engine::render::Texture2D> LoadPicture(const std::filesystem::path& path,
                                                                engine::render::png::MaxSize max = {});

  // A visible custom character's row, not yet inserted.
  static Character NewCustomCharacter(const Text& bundleName, const Text& thumbnailName, const Text& medallionName,
                                      const Text& humanReadableName);
  // A custom character with one replacement image (copied into
  // "custom-characters"); its id.
  static int SaveCustomCharacter(const std::string& bundleName, const std::string& thumbnailName,
                                 const std::string& medallionName, const std::string& humanReadableName,
                                 const std::string& inReplacementPath);

  // Hides the character while a CharacterScript names it, else ForceDelete.
  static void Delete(Character& character, SQLite::SQLiteConnection& connection);
  // Removes the character with its edit rows and playset memberships as one
  // change, then the files they named that no row names any more.
  static void ForceDelete(const Character& character, SQLite::SQLiteConnection& connection);
  // These run inside the caller's transaction, if any.
  static void ForceDeleteCustomColors(const Character& ch, SQLite::SQLiteConnection& connection);
  static void ForceDeletePlaysetMemberships(const Character& ch, SQLite::SQLiteConnection& connection);
  static void ForceDeleteFacePlaceTextureOverrides(const Character& ch, const std::string& facePlateName,
                                                   SQLite::SQLiteConnection& connection);

  // What a character's edits are made of, in the order they are replayed
  // onto a copy of its template: borrowed pieces, then colours, then
  // pictures.
  struct Edits {
    std::vector<CharacterMixAndMatch> mixAndMatch;
    std::vector<CharacterCustomColor> customColors;
    std::vector<CharacterTextureReplace> textureReplaces;
  };
  static Edits EditsOf(int characterId);
  // Whether a drawn-character row stands for the character.
  static bool HasDrawing(int characterId);

 private:
  static void UpdatePicture(Character& ch, Text Character::*field, const engine::render::Texture2D& texture);
};

class CharacterCustomColorMethods {
 public:
  // The row's colour, each channel clamped to 0..255 (rows from shared
  // items may hold any number), opaque.
  static engine::Color ColorOf(const CharacterCustomColor& row);
  static void Delete(const CharacterCustomColor& row, SQLite::SQLiteConnection& connection);
};

class CharacterTextureReplaceMethods {
 public:
  static std::optional<CharacterTextureReplace> GetCharacterTextureReplace(const Character& ch,
                                                                          const std::string& pieceName,
                                                                          SQLite::SQLiteConnection& connection);
  static OptionalPath AbsReplacementImagePath(const CharacterTextureReplace& row);
  // Beside the image: same folder and name, extension ".picker".
  static OptionalPath AbsPickerImagePath(const CharacterTextureReplace& row);
  // The row, then (after the commit, unless another row names them) its
  // image and picking mask.
  static void Delete(const CharacterTextureReplace& row, SQLite::SQLiteConnection& connection);
};

class CharacterMixAndMatchMethods {
 public:
  // Borrowed pieces show nothing; the row goes with its character.
  static void Delete(const CharacterMixAndMatch& row, SQLite::SQLiteConnection& connection);
};

class CharacterPlaysetMembershipMethods {
 public:
  static void Delete(const CharacterPlaysetMembership& row, SQLite::SQLiteConnection& connection);
};

class DrawnCharacterMethods {
 public:
  // The folder of the drawings and their pictures.
  static constexpr const char* DRAWN_CHARACTERS_FOLDER = "drawn-characters";
  static OptionalPath AbsImagePath(const DrawnCharacter& row) { return DataFilePath(row.ImagePath); }
  static OptionalPath AbsPickerImagePath(const DrawnCharacter& row);
  static void Delete(const DrawnCharacter& row, SQLite::SQLiteConnection& connection);
  // A drawn character joins the library only when it is finished (named on
  // the extrude screen); until then its row is hidden. Removes, with their
  // rows and pictures, the drawn characters that a run left unfinished:
  // hidden, custom and named by no recorded take. The number removed.
  static int SweepUnfinished(SQLite::SQLiteConnection& connection);
};

}  // namespace Cartoons
