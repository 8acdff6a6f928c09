/*
 * Puts the stored settings on a headless stage one after another, reads the screen back after each
 * and saves it as a PNG. RenderAll owns the run: it makes the harness, merges the catalog, then
 * reads the settings from the database, and stops at the first failure with the files written so
 * far left in place. Shoot brings a setting up, and the cast pictures build on that, so ShootCast
 * and ShootCharacters need a Shoot that succeeded just before them. Copies of chosen screens
 * gather in one list, which becomes the contact sheet once the stage has faded out.
 */
#include "devtools/stage_gallery/stage_gallery.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "data/db/data_files.h"
#include "data/db/db.h"
#include "data/testing/stored_rows.h"
#include "devtools/stage_gallery/contact_sheet.h"
#include "engine/render/png.h"
#include "engine/render/texture.h"
#include "stage/canvas/character_layout.h"
#include "stage/canvas/skit_canvas.h"
#include "stage/canvas/skit_canvas_scene_controller.h"
#include "stage/characters/character.h"
#include "stage/characters/thumbnailer.h"
#include "stage/loading/character_methods.h"
#include "stage/testing/stage_harness.h"
#include "stage/testing/stage_touch_driver.h"

namespace Skitmaster::DevTools {

namespace {

namespace fs = std::filesystem;
using engine::Color;
using Skitmaster::testing::StageHarness;

// A child's drawing in a 4:3 picture: sky, grass, a sun and a house, drawn
// with round crayon dots.
engine::render::Image Drawing(int w, int h) {
  // Rows count upwards from the foot of the picture: the grass fills the low rows and the sun sits
  // at 0.8 of the height. At 1200 x 900 the grass is rows 0 to 299 and the sun a disc of radius 90
  // around (936, 720).
  engine::render::Image img;
  img.width = w, img.height = h, img.channels = 3;
  img.pixels.resize(static_cast<std::size_t>(w) * h * 3);
  auto put = [&](int x, int y, Color c) {
    // Points outside the picture are dropped, so a disc may overlap an edge without writing past
    // the pixel buffer.
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    auto* p = &img.pixels[(static_cast<std::size_t>(y) * w + x) * 3];
    // The cast cuts the fraction off, so 0.5 becomes 127; the colours must stay within 0 to 1 to
    // fit a byte.
    p[0] = static_cast<std::uint8_t>(c.r * 255), p[1] = static_cast<std::uint8_t>(c.g * 255), p[2] = static_cast<std::uint8_t>(c.b * 255);
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) put(x, y, y < h / 3 ? Color(0.5f, 0.85f, 0.35f) : Color(0.97f, 0.97f, 1.0f));
  }
  // Walks the square around the circle and keeps the points within r of the centre, the rim
  // included.
  auto disc = [&](float cx, float cy, float r, Color c) {
    for (int y = static_cast<int>(cy - r); y <= static_cast<int>(cy + r); ++y) {
      for (int x = static_cast<int>(cx - r); x <= static_cast<int>(cx + r); ++x) {
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) put(x, y, c);
      }
    }
  };
  disc(w * 0.78f, h * 0.8f, h * 0.1f, Color(1.0f, 0.82f, 0.1f));
  for (int i = 0; i < 60; ++i) {  // walls and roof, dot by dot like a crayon line
    // Dividing by 59, not 60, makes t reach exactly 1 on the last dot, so the lines meet at the
    // corners. At 1200 x 900 the floor runs from x 300 to 600 in steps of about 5 pixels, less
    // than the radius of 6, so the dots join into a line.
    const float t = static_cast<float>(i) / 59.0f;
    disc(w * (0.25f + 0.25f * t), h * 0.33f, 6, Color(0.9f, 0.3f, 0.25f));
    disc(w * (0.25f + 0.25f * t), h * 0.55f, 6, Color(0.9f, 0.3f, 0.25f));
    disc(w * 0.25f, h * (0.33f + 0.22f * t), 6, Color(0.9f, 0.3f, 0.25f));
    disc(w * 0.5f, h * (0.33f + 0.22f * t), 6, Color(0.9f, 0.3f, 0.25f));
    // The two slopes of the roof start outside the walls and meet at 0.375 of the width and 0.72
    // of the height: 0.23 + 0.145 from the left, 0.52 - 0.145 from the right.
    disc(w * (0.23f + 0.145f * t), h * (0.56f + 0.16f * t), 6, Color(0.3f, 0.35f, 0.9f));
    disc(w * (0.52f - 0.145f * t), h * (0.56f + 0.16f * t), 6, Color(0.3f, 0.35f, 0.9f));
  }
  return img;
}

// Makes a file name part from the last piece of a bundle name: "characters/pip/pip" gives "pip",
// and other characters than letters and digits become underscores. Without a slash rfind gives
// npos, which wraps to 0 when 1 is added, so the whole name is used. Bundles need distinct last
// pieces to get files of their own.
std::string Slug(const std::string& bundle) {
  std::string s = bundle.substr(bundle.rfind('/') + 1);
  for (auto& c : s) c = std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_';
  return s;
}

// Puts the setting on the stage under `look` and writes what the screen shows.
bool Shoot(StageHarness& h, const Cartoons::Background& row, const SkitCanvasVisualTarget& look, const fs::path& file,
           std::string& error, std::vector<Shot>* sheet = nullptr) {
  auto* controller = h.Controller();
  bool loaded = false;
  // The callback sets the flag only when the controller hands over a canvas, and IsShown is asked
  // as well, so a setting that loaded but is not on show counts as a failure too.
  h.Run(controller->SetAndFadeInCoroutine(row, look, [&loaded](SkitCanvas*) { loaded = true; }, StageHarness::HiddenLook()));
  if (!loaded || !controller->IsShown()) {
    error = "the setting " + row.BundleName.value_or("") + " did not reach the screen";
    return false;
  }
  h.RunFrames(3);
  engine::render::Image screen = h.Screen();
  engine::render::png::WriteFile(file.string(), screen);
  // The picture is moved into the sheet, so this has to come after the file is written. The title
  // falls back from the English name to the bundle name, then to nothing.
  if (sheet) sheet->push_back({row.HumanReadableName_en.value_or(row.BundleName.value_or("")), std::move(screen)});
  return true;
}

// A full cast of seven, short and tall, set out on the setting shown, as
// the record screen sets a cast out: they stand on its ground.
bool ShootCast(StageHarness& h, const Cartoons::Background& row, const fs::path& file, std::string& error) {
  SkitCanvas* canvas = h.Controller()->SkitCanvas();
  auto rows =
      Cartoons::testing::StockCharacters();
  // Only ever shortens the list: resize on a list of fewer than seven would add blank rows, which
  // name no character to load.
  if (rows.size() > 7) rows.resize(7);
  std::size_t placed = 0;
  h.Run(Skitmaster::testing::StageTouchDriver::SetOutCastAsync(
      canvas, rows, [&placed](std::vector<Character*> cast) { placed = cast.size(); }));
  // The count stays 0 if the callback never comes, so both a failed load and a cast that is only
  // partly there end here.
  if (placed != rows.size()) {
    error = "the cast did not reach " + row.BundleName.value_or("");
    return false;
  }
  h.RunFrames(3);
  engine::render::png::WriteFile(file.string(), h.Screen());
  // The stage is emptied and a frame run before returning, as RenderAll goes on to put the next
  // setting up with the same harness.
  canvas->DestroyAllCharacters();
  h.RunFrames(1);
  return true;
}

// The stock characters on the stage shown: the cast in a row, then each one
// alone with its thumbnail and medallion picture, photographed there.
bool ShootCharacters(StageHarness& h, const fs::path& folder, std::string& error) {
  SkitCanvas* canvas = h.Controller()->SkitCanvas();
  auto rows =
      Cartoons::testing::StockCharacters();
  if (rows.empty()) {
    error = "the content holds no character";
    return false;
  }
  std::vector<std::pair<std::string, Character*>> cast;
  for (const auto& row : rows) {
    engine::SceneObject* object = nullptr;
    h.Run(CharacterMethods::LoadSceneObject(row, h.Content(), nullptr, [&object](engine::SceneObject* o) { object = o; }));
    auto* character = object ? object->GetComponent<Character>() : nullptr;
    if (!character) {
      error = "the character " + row.BundleName.value_or("") + " did not load";
      return false;
    }
    object->transform()->SetParent(canvas->Characters()->transform(), false);
    character->Initialize(canvas->Bounds(), canvas->RenderCamera());
    // The size is read before the character is added, so the first gets 0, the second 1 and so on,
    // each its own number.
    character->SetSortingLayer(static_cast<int>(cast.size()));
    cast.emplace_back(Slug(*row.BundleName), character);
  }
  canvas->SetCharacterCount(static_cast<int>(cast.size()));
  // Lays the row out afresh for each picture, because the loop below changes which characters
  // stand under Characters() between calls.
  auto shoot = [&](const std::string& name) {
    CharacterLayout::Layout(*canvas);
    h.RunFrames(3);
    engine::render::png::WriteFile((folder / ("stage_gallery_" + name + ".png")).string(), h.Screen());
  };
  shoot("cast");
  // A switched-off parent for the characters that are not in the picture. They are parked, not
  // destroyed, since each still has its own turn to come.
  engine::SceneObject* offstage = engine::SceneObject::Create("Offstage");
  offstage->SetActive(false);
  for (const auto& [slug, character] : cast) {
    // Alone in the row: the others wait outside it.
    for (const auto& [other, o] : cast) {
      // Every character is placed again on each pass, so the one from the pass before leaves and
      // the current one returns. With three characters, the second pass parks the first, brings in
      // the second and leaves the third parked.
      o->transform()->SetParent(o == character ? canvas->Characters()->transform() : offstage->transform(), false);
    }
    shoot("character_" + slug);
    for (bool medallion : {false, true}) {
      // Declared inside the loop so that it starts empty each time: a failed medallion can't pass
      // for the thumbnail taken before it.
      std::shared_ptr<engine::render::Texture2D> picture;
      auto keep = [&picture](std::shared_ptr<engine::render::Texture2D> t) { picture = std::move(t); };
      // The thumbnail comes first, then the medallion, both while the character is still alone on
      // the stage; "pip" gives stage_gallery_character_pip_thumbnail.png and then the same name
      // ending in _medallion.png.
      h.Run(medallion ? Thumbnailer::TakeMedallion(character, keep) : Thumbnailer::TakeThumbnail(character, keep));
      if (!picture) {
        error = "the photograph of " + character->CharacterName + " failed";
        return false;
      }
      const std::string kind = medallion ? "medallion" : "thumbnail";
      engine::render::png::WriteFile((folder / ("stage_gallery_character_" + slug + "_" + kind + ".png")).string(),
                                     picture->ToImage());
    }
  }
  // Everyone goes back to the canvas first, so that nothing hangs under the offstage object when
  // it is destroyed and DestroyAllCharacters finds the whole cast.
  for (const auto& [slug, character] : cast) character->transform()->SetParent(canvas->Characters()->transform(), false);
  engine::Object::Destroy(offstage);
  canvas->DestroyAllCharacters();
  return true;
}

}  // namespace

bool StageGallery::RenderAll(const std::string& folder, const std::string& contentDir, std::string& error) {
  StageHarness h(contentDir);
  if (!h.HasGl()) {
    error = "no headless GL context can be made here";
    return false;
  }
  // The merge has to come before the settings are queried below.
  if (!h.MergeCatalog()) {
    error = "the content catalog did not merge";
    return false;
  }
  fs::create_directories(folder);
  auto& db = Cartoons::DB::Connection();
  auto settings = Cartoons::testing::VisibleSettings(db);
  if (settings.empty()) {
    error = "the content holds no setting";
    return false;
  }
  // Holds one picture for each setting. The loop and the drawn setting pass it to Shoot; the
  // second shot of the first setting, the bare template and the looks leave it out, so no setting
  // appears twice.
  std::vector<Shot> sheet;
  for (const auto& row : settings) {
    // The setting must be up before its cast is set out, and || keeps that order while skipping
    // the cast when the setting fails.
    if (!Shoot(h, row, StageHarness::SceneLook(), fs::path(folder) / ("stage_gallery_" + Slug(*row.BundleName) + ".png"), error,
               &sheet) ||
        !ShootCast(h, row, fs::path(folder) / ("stage_gallery_" + Slug(*row.BundleName) + "_cast.png"), error)) {
      return false;
    }
  }

  // The characters stand on the first setting.
  if (!Shoot(h, settings.front(), StageHarness::SceneLook(),
             fs::path(folder) / ("stage_gallery_" + Slug(*settings.front().BundleName) + ".png"), error) ||
      !ShootCharacters(h, folder, error)) {
    return false;
  }

  // The template setting: bare, and dressed with a drawing in a 4:3 picture.
  Cartoons::Background bare = h.SettingRow(Cartoons::Background::TEMPLATE_BUNDLENAME);
  if (!Shoot(h, bare, StageHarness::SceneLook(), fs::path(folder) / "stage_gallery_template.png", error)) return false;
  Cartoons::Background drawn;
  drawn.BundleName = Cartoons::Background::TEMPLATE_BUNDLENAME;
  drawn.HumanReadableName_en = "My Drawing";
  // The setting is stored before the edit is made, because the edit refers to it by its Id.
  Cartoons::testing::Add(drawn, db);
  const std::string picture = Cartoons::NewRelPath("custom-backgrounds", ".png");
  fs::create_directories((h.Folder().data() / picture).parent_path());
  // The edit keeps only the relative path, while the file itself goes under the harness's data
  // folder. It must be written before Shoot puts the drawn setting up.
  engine::render::png::WriteFile((h.Folder().data() / picture).string(), Drawing(1200, 900));
  Cartoons::BackgroundEdit edit;
  edit.BackgroundId = drawn.Id;
  edit.ReplacementImagePath = picture;
  Cartoons::testing::Add(edit, db);
  if (!Shoot(h, drawn, StageHarness::SceneLook(), fs::path(folder) / "stage_gallery_drawn.png", error, &sheet)) return false;

  // Every look, on the first stock setting.
  auto* ui = h.Controller()->GetSkitCanvasUI();
  SkitCanvasVisualTarget dimmed = StageHarness::SceneLook();
  dimmed.ColorPreMultiply = Color(0.55f, 0.55f, 0.6f, 1.0f);
  // This look and the next differ in three things: the second argument, whether the tint stands in
  // the third or the fourth place, and the layer named last. The arguments go by position, so a
  // shifted tint would change the look without a compile error.
  SkitCanvasVisualTarget overBackground(SkitCanvasVisualTarget::EType::None, Color(1, 1, 1, 0.45f), Color(1.0f, 0.85f, 0.55f, 1),
                                        std::nullopt, 0, 0, 0, 1.75f, std::nullopt, 0.25f, std::nullopt, std::nullopt, false,
                                        SkitCanvasUI::OVER_BACKGROUND);
  SkitCanvasVisualTarget overForeground(SkitCanvasVisualTarget::EType::None, Color::White(), std::nullopt,
                                        Color(0.35f, 0.2f, 0.6f, 0.35f), 0, 0, 0, 1.75f, std::nullopt, 0.25f, std::nullopt,
                                        std::nullopt, false, SkitCanvasUI::OVER_FOREGROUND);
  const std::pair<const char*, SkitCanvasVisualTarget> looks[] = {
      {"scene", StageHarness::SceneLook()},          {"studio_fog", ui->StudioFogVisualTarget()},
      {"faded_studio_fog", ui->FadedStudioFogVisualTarget()}, {"dimmed", dimmed},
      {"over_background", overBackground},           {"over_foreground", overForeground}};
  for (const auto& [name, look] : looks) {
    // The table is const, so a copy takes the common fade time of 0.25; the rest of each look
    // stays as it was defined.
    SkitCanvasVisualTarget quick = look;
    quick.EffectFadeTime = 0.25f;
    if (!Shoot(h, settings.front(), quick, fs::path(folder) / (std::string("stage_gallery_look_") + name + ".png"), error)) {
      return false;
    }
  }
  h.Run(h.Controller()->UnsetAndFadeOutCoroutine(StageHarness::HiddenLook()));
  // Every setting on one screen, three to a row; the stage is down by now,
  // so only the sheet shows.
  constexpr std::size_t kColumns = 3;
  std::vector<std::vector<Shot>> rows;
  for (std::size_t i = 0; i < sheet.size(); ++i) {
    // Opens a new row at every third picture: seven pictures give rows of three, three and one.
    if (i % kColumns == 0) rows.emplace_back();
    rows.back().push_back(std::move(sheet[i]));
  }
  // Read only for its size, from which the tiles are worked out.
  const engine::render::Image screen = h.Screen();
  const float W = static_cast<float>(screen.width), H = static_cast<float>(screen.height), gap = 8.0f;
  const float tileW = (W - gap * (kColumns + 1)) / kColumns;
  // The tiles are 16:9 unless the rows would then run off the screen. At 1280 x 720 a tile is
  // (1280 - 32) / 3 = 416 wide and 234 high; three rows leave only (720 - 32) / 3, about 229, so
  // the height shrinks while the width stays. There is at least one row to divide by, as the sheet
  // holds a setting by now.
  const float tileH = std::min(tileW * 9.0f / 16.0f, (H - gap * static_cast<float>(rows.size() + 1)) / static_cast<float>(rows.size()));
  WriteContactSheet(h, rows, {tileW, tileH}, gap, fs::path(folder) / "stage_gallery_settings.png");
  return true;
}

}  // namespace Skitmaster::DevTools
