/*
 * Saves a newly drawn character as files and rows, and looks after the temporary folders of
 * drawings taken back for more work. A save goes from MakeTextureInfos through ScaleTex to the PNG
 * files, then to the rows that name them, with the images and rows handled inside one transaction.
 * The list of written paths is what lets a failed save clean up after itself. The remaining
 * functions size the canvas and move or clear files.
 */
#include "drawing/character/drawn_character_files.h"

#include <cmath>
#include <system_error>

#include "data/catalog/asset_catalog.h"
#include "data/db/data_files.h"
#include "data/db/rows.h"
#include "data/images/image_files.h"
#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "framework/files/file_utils.h"
#include "framework/localisation/localized.h"

namespace Skitmaster {

namespace fs = std::filesystem;
using engine::render::Texture2D;
using Vorlo::Core::FileUtils::FileUtils;

// The order matters: SaveNewCharacter takes index 0 as the picture, 1 as the thumbnail and 2 as
// the medallion.
std::vector<DrawnCharacterFiles::TextureInfo> DrawnCharacterFiles::MakeTextureInfos(const std::string& guid) {
  return {{guid + ".png", {}, {}, 1}, {guid + "-thumbnail.png", {}, {}, 4}, {guid + "-medallion.png", {}, {}, 4}};
}

std::shared_ptr<Texture2D> DrawnCharacterFiles::ScaleTex(const Texture2D& texture, int divisor) {
  if (divisor < 1) throw engine::ArgumentException("the divisor must be at least 1");
  // Whole-number division drops the remainder, so 1023 / 4 gives 255; a side shorter than the
  // divisor gives 0 and is refused below.
  const int w = texture.width() / divisor;
  const int h = texture.height() / divisor;
  if (w < 1 || h < 1) throw engine::ArgumentException("the picture is too small to scale down");
  auto copy = std::make_shared<Texture2D>(w, h, engine::render::TextureFormat::RGBA32, false, "ScaledDrawing");
  std::vector<engine::Color32> pixels(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    // A single row would divide by h - 1 = 0, so it samples the middle instead. With 512 rows, y =
    // 511 gives exactly 1.
    const float v = h > 1 ? static_cast<float>(y) / static_cast<float>(h - 1) : 0.5f;
    for (int x = 0; x < w; ++x) {
      const float u = w > 1 ? static_cast<float>(x) / static_cast<float>(w - 1) : 0.5f;
      pixels[static_cast<std::size_t>(y) * w + x] = engine::Color32(texture.GetPixelBilinear(u, v));
    }
  }
  copy->SetPixels32(pixels);
  copy->Apply(false);
  return copy;
}

// A height of 2048 on a 1024 x 768 screen gives 2730.67, so 2730 before the cap. Without a usable
// screen height the canvas is square, unless maxWidth is smaller.
int DrawnCharacterFiles::CanvasWidth(int screenWidth, int screenHeight, int height, int maxWidth) {
  if (screenHeight <= 0) return std::min(height, maxWidth);
  const float w = std::floor(static_cast<float>(height) * static_cast<float>(screenWidth) / static_cast<float>(screenHeight));
  const int width = static_cast<int>(w);
  return std::max(1, std::min(width, maxWidth));
}

DrawnCharacterFiles::Saved DrawnCharacterFiles::SaveNewCharacter(Cartoons::CharacterQueries rows,
                                                                 const Texture2D& drawing, const Texture2D* picker) {
  const std::string guid = Cartoons::NewGuid();
  const fs::path folder = fs::path(FileUtils::PersistentDataPath()) / DRAWN_CHARACTERS_FOLDER;
  std::vector<fs::path> written;
  try {
    fs::create_directories(folder);
    if (picker) {
      const fs::path pickerPath = folder / (guid + ".picker");
      // Listed before it is written, as the pictures are below, so that a file left half-written
      // by a failure is deleted too.
      written.push_back(pickerPath);
      TexturePNG::SavePNG(*picker, pickerPath.string());
    }
    std::vector<TextureInfo> infos = MakeTextureInfos(guid);
    for (TextureInfo& info : infos) {
      // The rows store this relative form, joined with a plain slash; the absolute form serves for
      // writing only.
      info.RelPath = std::string(DRAWN_CHARACTERS_FOLDER) + "/" + info.Artifact;
      info.AbsPath = (folder / info.Artifact).string();
    }
    Saved saved;
    saved.imageRelPath = infos[0].RelPath;
    // The pictures are written before the rows are added, so a picture that cannot be scaled or
    // saved throws before there is a row to name it.
    rows.RunInTransaction([&] {
      for (const TextureInfo& info : infos) {
        written.emplace_back(info.AbsPath);
        if (info.Divisor == 1) {
          TexturePNG::SavePNG(drawing, info.AbsPath);
        } else {
          std::shared_ptr<Texture2D> copy = ScaleTex(drawing, info.Divisor);
          TexturePNG::SavePNG(*copy, info.AbsPath);
          engine::Object::DestroyImmediate(copy.get());
        }
      }
      Cartoons::Character ch;
      ch.BundleName = Cartoons::Character::TEMPLATE_BUNDLENAME;
      ch.ThumbnailName = infos[1].RelPath;
      ch.MedallionName = infos[2].RelPath;
      ch.HumanReadableName_en = std::string(Localized::Str(DEFAULT_NAME));
      ch.IsCustom = true;
      ch.IsHidden = true;  // until it is finished
      // Has to precede the drawn-character row, which takes its CharacterId from ch.Id after this
      // call.
      rows.Add(ch);
      Cartoons::DrawnCharacter drawn;
      drawn.CharacterId = ch.Id;
      drawn.ImagePath = infos[0].RelPath;
      drawn.ExtrudeAmount = 1.0f;
      rows.Add(drawn);
      if (!rows.JoinOnlyPlayset(ch, Cartoons::AssetCatalog::MY_CREATIONS_PLAYSET_NAME)) {
        // Thrown inside the transaction on purpose: it undoes both rows, and the handler below
        // then removes the files.
        throw engine::MissingException("there is no playset of the child's own creations");
      }
      saved.characterId = ch.Id;
    });
    return saved;
  } catch (...) {
    for (const fs::path& file : written) Cartoons::DeleteFileQuietly(file);
    throw;
  }
}

fs::path DrawnCharacterFiles::Move(const fs::path& absPath, const fs::path& dstDir) {
  const fs::path target = dstDir / absPath.filename();
  std::error_code ec;
  fs::rename(absPath, target, ec);
  // Any rename error leads here, whatever its cause. The copy replaces a file of the same name in
  // the target folder, and failure is reported only if the copy fails.
  if (ec) {
    // Another file system: copy, then remove the original.
    std::error_code copyError;
    fs::copy_file(absPath, target, fs::copy_options::overwrite_existing, copyError);
    if (copyError) throw engine::IOException("cannot move " + absPath.string() + ": " + copyError.message());
    fs::remove(absPath, copyError);
  }
  return target;
}

fs::path DrawnCharacterFiles::NewReturnedDrawingFolder() {
  const fs::path folder = fs::path(FileUtils::TemporaryCachePath()) / RETURNED_DRAWINGS_FOLDER / Cartoons::NewGuid();
  fs::create_directories(folder);
  return folder;
}

void DrawnCharacterFiles::EmptyReturnedDrawings() {
  try {
    const fs::path root = fs::path(FileUtils::TemporaryCachePath()) / RETURNED_DRAWINGS_FOLDER;
    std::error_code ec;
    // A missing folder means nothing was taken back, so it ends quietly; the error code keeps the
    // test from throwing.
    if (!fs::is_directory(root, ec)) return;
    FileUtils::CheckDeletableFolder(root);
    for (const auto& entry : fs::directory_iterator(root)) {
      // Takes an error code so that one entry that cannot be deleted is logged and the others are
      // still tried.
      fs::remove_all(entry.path(), ec);
      if (ec) engine::Log::Warning("cannot delete " + entry.path().string() + ": " + ec.message());
    }
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
  }
}

}  // namespace Skitmaster
