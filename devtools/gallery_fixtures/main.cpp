// The mock gallery's two items, made by the build with the app's own export:
// the drawn character "Mr. Quillow" and the drawn setting "Quillow Den", each
// written from a scratch library as a shared-item zip named by its gallery
// resource name ("MrQuillow.zip", "QuillowDen.zip") into the folder given.
//
//   gallery_fixtures OUT_DIR
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "data/db/rows.h"
#include "data/share/character_serializer.h"
#include "data/testing/stored_rows.h"
#include "engine/core/application.h"
#include "engine/render/png.h"

namespace fs = std::filesystem;

namespace {

// A picture drawn by a function of the pixel: RGBA, bottom row first.
template <typename Paint>
engine::render::Image Picture(int width, int height, Paint paint) {
  engine::render::Image image;
  image.width = width;
  image.height = height;
  image.pixels.resize(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto c = paint(x, y);
      std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * width + x) * 4];
      for (int i = 0; i < 4; ++i) p[i] = c[i];
    }
  }
  return image;
}

using RGBA = std::array<std::uint8_t, 4>;

// A round purple friend with two big eyes, on nothing.
RGBA Quillow(int x, int y, int size) {
  const float cx = size * 0.5f, cy = size * 0.45f, r = size * 0.38f;
  const auto in = [&](float ex, float ey, float er) { return std::hypot(x - ex, y - ey) < er; };
  if (in(cx - r * 0.35f, cy + r * 0.3f, r * 0.1f) || in(cx + r * 0.35f, cy + r * 0.3f, r * 0.1f)) return {30, 20, 60, 255};
  if (in(cx - r * 0.35f, cy + r * 0.3f, r * 0.22f) || in(cx + r * 0.35f, cy + r * 0.3f, r * 0.22f)) return {255, 255, 255, 255};
  if (in(cx, cy, r)) return {150, 90, 220, 255};
  if (in(cx, cy + r * 1.05f, r * 0.25f)) return {255, 170, 60, 255};  // a tuft on top
  return {0, 0, 0, 0};
}

// A cosy den: a warm wall, a round window with the moon, a green floor.
RGBA Den(int x, int y, int w, int h) {
  if (y < h / 4) return {90, 170, 90, 255};
  const float wx = w * 0.7f, wy = h * 0.65f, wr = h * 0.18f;
  const float d = std::hypot(x - wx, y - wy);
  if (d < wr * 0.3f) return {255, 240, 170, 255};
  if (d < wr) return {40, 50, 110, 255};
  if (d < wr * 1.12f) return {140, 90, 50, 255};
  return {250, 200, 150, 255};
}

void Write(const fs::path& data, const std::string& rel, const engine::render::Image& image) {
  fs::create_directories((data / rel).parent_path());
  engine::render::png::WriteFile((data / rel).string(), image);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gallery_fixtures OUT_DIR\n");
    return 2;
  }
  const fs::path out = fs::absolute(argv[1]);
  const fs::path scratch = out / ".gallery-fixtures";
  try {
    fs::remove_all(scratch);
    fs::create_directories(scratch / "data");
    fs::create_directories(scratch / "cache");
    engine::Application::Config config;
    config.dataPath = (scratch / "data").string();
    config.cachePath = (scratch / "cache").string();
    engine::Application::Configure(config);
    const fs::path data = scratch / "data";

    // The character: its drawing, thumbnail and medallion, and its rows.
    Write(data, "drawn-characters/quillow.png", Picture(256, 256, [](int x, int y) { return Quillow(x, y, 256); }));
    Write(data, "custom-characters/quillow-thumb.png", Picture(120, 160, [](int x, int y) { return Quillow(x, y - 20, 120); }));
    Write(data, "custom-characters/quillow-medal.png", Picture(128, 128, [](int x, int y) { return Quillow(x, y, 128); }));
    Cartoons::Character quillow;
    quillow.BundleName = Cartoons::Character::TEMPLATE_BUNDLENAME;
    quillow.HumanReadableName_en = std::string("Mr. Quillow");
    quillow.ThumbnailName = std::string("custom-characters/quillow-thumb.png");
    quillow.MedallionName = std::string("custom-characters/quillow-medal.png");
    quillow.IsCustom = true;
    Cartoons::testing::Add(quillow);
    Cartoons::DrawnCharacter drawing{0, quillow.Id, std::string("drawn-characters/quillow.png"), 0.3f};
    Cartoons::testing::Add(drawing);

    // The setting: its picture and thumbnail, and its rows.
    Write(data, "custom-backgrounds/den.png", Picture(512, 288, [](int x, int y) { return Den(x, y, 512, 288); }));
    Write(data, "custom-backgrounds/den-thumb.png", Picture(256, 144, [](int x, int y) { return Den(x, y, 256, 144); }));
    Cartoons::Background den;
    den.BundleName = Cartoons::Background::TEMPLATE_BUNDLENAME;
    den.HumanReadableName_en = std::string("Quillow Den");
    den.ThumbnailName = std::string("custom-backgrounds/den-thumb.png");
    Cartoons::testing::Add(den);
    Cartoons::BackgroundEdit edit{0, den.Id, std::string("custom-backgrounds/den.png")};
    Cartoons::testing::Add(edit);

    fs::remove(out / "MrQuillow.zip");
    fs::remove(out / "QuillowDen.zip");
    Cartoons::CharacterSerializer::VorloExportFromApp(quillow.Id, (out / "MrQuillow.zip").string());
    Cartoons::BackgroundSerializer::VorloExportFromApp(den.Id, (out / "QuillowDen.zip").string());
    Cartoons::DB::CloseForTesting();
    fs::remove_all(scratch);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gallery_fixtures: %s\n", e.what());
    return 1;
  }
  return 0;
}
