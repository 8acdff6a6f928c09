// A recoloured stock character shared as a zip and imported back comes
// onto the stage in its colours, beside the stock character it was made
// from.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/db/db.h"
#include "data/share/character_serializer.h"
#include "data/testing/stored_rows.h"
#include "engine/render/png.h"
#include "engine/testing/test_files.h"
#include "stage/canvas/skit_canvas.h"
#include "stage/characters/character.h"
#include "stage/loading/character_methods.h"
#include "stage/testing/stage_harness.h"
#include "stage/testing/stage_touch_driver.h"

namespace Skitmaster {
namespace {

using Skitmaster::testing::StageHarness;

constexpr int kLoadFrames = 8000;

// Pixels of the picture's left and right halves that are strongly magenta.
std::pair<int, int> MagentaPixels(const engine::render::Image& img) {
  int left = 0, right = 0;
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * img.width + x) * img.channels;
      const int r = img.pixels[i], g = img.pixels[i + 1], b = img.pixels[i + 2];
      if (r > 90 && b > 90 && g * 3 < std::min(r, b) && std::abs(r - b) < 60) (x < img.width / 2 ? left : right)++;
    }
  }
  return {left, right};
}

std::string Png(engine::Color32 c) {
  engine::render::Image img{4, 4, 4, {}};
  for (int i = 0; i < 16; ++i) img.pixels.insert(img.pixels.end(), {c.r, c.g, c.b, c.a});
  const auto bytes = engine::render::png::Encode(img);
  return {bytes.begin(), bytes.end()};
}

TEST(ImportedCharacter, ARecolouredCharacterFromAZipShowsItsColoursOnTheStage) {
  StageHarness h(SKIT_CONTENT_DIR);
  if (!h.HasGl()) GTEST_SKIP() << "no headless GL here";
  ASSERT_TRUE(h.MergeCatalog());
  auto& conn = Cartoons::DB::Connection();
  const auto settings = Cartoons::testing::VisibleSettings(conn);
  const auto stock = Cartoons::testing::FirstVisibleStockCharacter(conn);
  ASSERT_FALSE(settings.empty());
  ASSERT_TRUE(stock);

  // The regions the stock character can be recoloured in.
  std::vector<std::string> regions;
  engine::SceneObject* probe = nullptr;
  ASSERT_TRUE(h.Run(CharacterMethods::LoadSceneObject(*stock, h.Content(), nullptr, [&](engine::SceneObject* o) { probe = o; }), kLoadFrames));
  ASSERT_NE(probe, nullptr);
  for (const auto& region : probe->GetComponent<Character>()->Mapper()->Regions()) regions.push_back(region.MaterialName());
  engine::Object::DestroyImmediate(probe);
  ASSERT_FALSE(regions.empty());

  // A copy recoloured all over in magenta, as the customise screen saves
  // it, shared as a zip and removed from the library.
  engine::testing::TempDir out;
  const std::string zipPath = out.File("magenta.zip");
  {
    h.Folder().Write("custom-characters/m-thumb.png", Png({255, 0, 255, 255}));
    h.Folder().Write("custom-characters/m-medal.png", Png({255, 0, 255, 255}));
    Cartoons::Character copy = *stock;
    copy.ThumbnailName = "custom-characters/m-thumb.png";
    copy.MedallionName = "custom-characters/m-medal.png";
    copy.HumanReadableName_en = "Magenta";
    copy.IsCustom = true;
    Cartoons::testing::Add(copy, conn);
    for (const auto& region : regions) {
      Cartoons::CharacterCustomColor color{0, copy.Id, region, 255, 0, 255};
      Cartoons::testing::Add(color, conn);
    }
    Cartoons::CharacterSerializer::VorloExport(conn, copy.Id, zipPath);
    Cartoons::CharacterMethods::ForceDelete(copy, conn);
  }
  const int imported = Cartoons::CharacterSerializer::VorloImport(zipPath, conn, "gallery-magenta");
  const auto row = *Cartoons::testing::Stored<Cartoons::Character>(imported, conn);
  EXPECT_EQ(row.HumanReadableName_en, "Magenta");

  SkitCanvas* stage = nullptr;
  ASSERT_TRUE(h.Run(h.Controller()->SetAndFadeInCoroutine(settings.front(), StageHarness::SceneLook(),
                                                          [&](SkitCanvas* s) { stage = s; }, StageHarness::HiddenLook()),
                    kLoadFrames));
  ASSERT_NE(stage, nullptr);
  std::vector<Character*> cast;
  ASSERT_TRUE(h.Run(testing::StageTouchDriver::SetOutCastAsync(stage, {*stock, row}, [&](auto c) { cast = c; }),
                    kLoadFrames));
  ASSERT_EQ(cast.size(), 2u);
  EXPECT_EQ(cast[1]->CharacterId(), imported);
  for (const auto& region : regions) EXPECT_EQ(cast[1]->Mapper()->GetVertexColor(region), engine::Color(1, 0, 1));
  h.RunFrames(30);
  const engine::render::Image shot = h.Screen();
  engine::render::png::WriteFile(out.File("imported_on_stage.png"), shot);
  if (const char* keep = std::getenv("SKIT_KEEP_SCREENSHOTS")) {
    std::filesystem::copy_file(out.File("imported_on_stage.png"), std::filesystem::path(keep) / "imported_on_stage.png",
                               std::filesystem::copy_options::overwrite_existing);
  }
  // The stock character stands on the left in its own colours, the
  // imported one on the right in magenta.
  const auto [left, right] = MagentaPixels(shot);
  EXPECT_GT(right, 2000) << "left " << left << ", right " << right;
  EXPECT_LT(left, right / 20) << "left " << left << ", right " << right;
}

}  // namespace
}  // namespace Skitmaster
