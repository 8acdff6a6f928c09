#pragma once
// The files and rows of a character the child drew: the drawing saved as
// three PNG files in "drawn-characters" (the picture, and quarter-size
// placeholders for the thumbnail and the medallion) beside its ".picker"
// picking mask, with the character row, its drawn-character row and its
// membership of the own-creations playset; and the cache folder that keeps
// a drawing taken back from the extrude screen while the child works on it.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/db/character_methods.h"
#include "data/db/character_queries.h"
#include "engine/render/texture.h"

namespace Skitmaster {

class DrawnCharacterFiles {
 public:
  static constexpr const char* DRAWN_CHARACTERS_FOLDER = Cartoons::DrawnCharacterMethods::DRAWN_CHARACTERS_FOLDER;
  // Under the cache folder: one folder per drawing taken back for more work.
  static constexpr const char* RETURNED_DRAWINGS_FOLDER = "returned-drawings";
  static constexpr const char* DEFAULT_NAME = "Drawn Character";

  // One image file of a save: the drawing scaled down by `Divisor` in each
  // direction.
  struct TextureInfo {
    std::string Artifact;  // the file name
    std::string RelPath;   // under the data folder
    std::string AbsPath;
    int Divisor = 1;
  };
  // The three pictures of a save under `guid`, paths empty: the drawing
  // ("<guid>.png", 1), the thumbnail ("<guid>-thumbnail.png", 4) and the
  // medallion ("<guid>-medallion.png", 4).
  static std::vector<TextureInfo> MakeTextureInfos(const std::string& guid);

  struct Saved {
    int characterId = 0;
    std::string imageRelPath;
  };
  // Writes the picker (when given) and the three pictures, and inserts the
  // character ("Drawn Character", custom, hidden until FINISH names it), its
  // drawn-character row (depth 1) and its own-creations membership in one
  // transaction. On any
  // failure no row stays, every file this save wrote is deleted and the
  // failure passes on.
  static Saved SaveNewCharacter(Cartoons::CharacterQueries rows, const engine::render::Texture2D& drawing,
                                const engine::render::Texture2D* picker);

  // A (width / divisor) x (height / divisor) ARGB copy without mips, each
  // pixel sampled bilinearly at (x / (w - 1), y / (h - 1)) so that the edges
  // sample the source's edges (0.5 for a dimension of 1); applied.
  static std::shared_ptr<engine::render::Texture2D> ScaleTex(const engine::render::Texture2D& texture, int divisor);

  // The drawing canvas's width for a screen: floor(2048 x width / height) in
  // single precision, at most `maxWidth`.
  static int CanvasWidth(int screenWidth, int screenHeight, int height, int maxWidth);

  // Moves a file into `dstDir`, keeping its name; the new path. Throws when
  // the file cannot be moved.
  static std::filesystem::path Move(const std::filesystem::path& absPath, const std::filesystem::path& dstDir);
  // A new empty folder named by a GUID under the returned-drawings folder.
  static std::filesystem::path NewReturnedDrawingFolder();
  // Deletes every drawing taken back (the folder stays); failures are logged.
  static void EmptyReturnedDrawings();
};

}  // namespace Skitmaster
