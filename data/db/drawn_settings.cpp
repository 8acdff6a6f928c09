/*
 * Turns a child's drawing into a stored setting and finds its picture again. SaveNewBackground
 * flattens the drawing with AddBackground, writes the picture and thumbnail files, then inserts
 * the rows that name them. Files come first, so committed rows name pictures already written.
 */
#include "data/db/drawn_settings.h"

#include <vector>

#include "data/db/background_methods.h"
#include "data/db/data_files.h"
#include "data/images/image_files.h"
#include "data/images/screenshot.h"
#include "engine/core/log.h"
#include "framework/files/file_utils.h"

namespace Cartoons {

namespace fs = std::filesystem;
using engine::Color32;
using engine::render::Texture2D;

std::shared_ptr<Texture2D> DrawnSettings::AddBackground(const Texture2D& drawing) {
  auto image = std::make_shared<Texture2D>(drawing.width(), drawing.height(), engine::render::TextureFormat::RGBA32,
                                           true, "DrawnSetting");
  // The width is widened before multiplying, so the pixel count is computed in size_t rather than
  // int.
  std::vector<Color32> out(static_cast<std::size_t>(drawing.width()) * drawing.height(), Color32(255, 255, 255, 255));
  Skitmaster::AlphaBlend(drawing.GetPixels32(), out);
  image->SetPixels32(out);
  image->Apply(true);
  return image;
}

int DrawnSettings::SaveNewBackground(SQLite::SQLiteConnection& connection, const Texture2D& drawing) {
  std::shared_ptr<Texture2D> image = AddBackground(drawing);
  const fs::path data = Vorlo::Core::FileUtils::FileUtils::PersistentDataPath();
  std::vector<fs::path> written;
  try {
    fs::create_directories(data / CUSTOM_BACKGROUNDS_FOLDER);
    std::string imagePath, thumbnailPath;
    // Level 0 is the full picture and the next level the half-size thumbnail: a 1024 by 768
    // drawing gives a 512 by 384 thumbnail.
    for (const auto& level : Skitmaster::TextureMipMapper::CreateMipMaps(image, 1)) {
      const std::string rel = NewRelPath(CUSTOM_BACKGROUNDS_FOLDER, ".png");
      const fs::path file = data / rel;
      // Noted before the write, so that a file left half written by a failed save is also deleted
      // below.
      written.push_back(file);
      Skitmaster::TexturePNG::SavePNG(*level.texture, file.string());
      (level.mipLevel == 0 ? imagePath : thumbnailPath) = rel;
    }
    Background bg;
    bg.BundleName = Background::TEMPLATE_BUNDLENAME;
    bg.ThumbnailName = thumbnailPath;
    bg.HumanReadableName_en = std::string(DEFAULT_NAME);
    connection.RunInTransaction([&] {
      connection.Insert(bg);
      BackgroundEdit edit;
      // The id exists only once the setting row has been inserted, so the edit row has to come
      // second.
      edit.BackgroundId = bg.Id;
      edit.ReplacementImagePath = imagePath;
      connection.Insert(edit);
    });
    return bg.Id;
  } catch (...) {
    // Files are outside the database transaction, so a rollback does not remove them; this does.
    for (const auto& f : written) DeleteFileQuietly(f);
    throw;
  }
}

std::optional<fs::path> DrawnSettings::PicturePath(const Background& background) {
  const std::vector<BackgroundEdit> edits = BackgroundMethods::GetBackgroundEdits(background);
  if (edits.empty()) return std::nullopt;
  // Also gives nothing when the stored path is empty or refused.
  return DataFilePath(edits.front().ReplacementImagePath);
}

}  // namespace Cartoons
