#pragma once
// Settings the child drew: the picture saved as two PNG files in
// "custom-backgrounds" (the picture and its half-size thumbnail) with a
// setting row and its edit row; and the picture a drawn setting starts an
// edit from.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "data/db/rows.h"
#include "engine/render/texture.h"
#include "platform/sqlite/connection.h"

namespace Cartoons {

class DrawnSettings {
 public:
  static constexpr const char* CUSTOM_BACKGROUNDS_FOLDER = "custom-backgrounds";
  static constexpr const char* DEFAULT_NAME = "Drawn Setting";

  // A new opaque ARGB texture of the drawing's size with a mip chain: white,
  // with the drawing blended over it.
  static std::shared_ptr<engine::render::Texture2D> AddBackground(const engine::render::Texture2D& drawing);
  // Writes the picture and its thumbnail and, in one transaction, the
  // setting row ("Drawn Setting") and its edit row; returns the setting's
  // id. On any failure the files this save wrote are deleted and nothing
  // stays; the failure is passed on.
  static int SaveNewBackground(SQLite::SQLiteConnection& connection, const engine::render::Texture2D& drawing);
  // The picture of a drawn setting (its first edit row), or nothing.
  static std::optional<std::filesystem::path> PicturePath(const Background& background);
};

}  // namespace Cartoons
