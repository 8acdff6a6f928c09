// Settings from their rows, with the settings the build made: a drawn
// setting stretched to its picture, thumbnails of both kinds, and deletion
// that hides what a scene uses and removes pictures only nobody else names.
#include "stage/background_methods.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "data/db/db.h"
#include "engine/core/scene_object.h"
#include "engine/render/png.h"
#include "engine/render/renderer.h"
#include "engine/testing/engine_fixture.h"
#include "stage/background.h"
#include "stage/stage_components.h"
#include "stage/testing/stage_harness.h"

namespace Cartoons {
namespace {

using engine::SceneObject;
using engine::Vector3;
using Skitmaster::testing::StageHarness;

engine::render::Image Picture(int w, int h) {
  engine::render::Image img;
  img.width = w, img.height = h, img.channels = 3;
  img.pixels.assign(static_cast<std::size_t>(w) * h * 3, 200);
  return img;
}

class SettingRows : public ::testing::Test {
 protected:
  SettingRows() : h(SKIT_CONTENT_DIR, 640, 360) {}
  SQLite::SQLiteConnection& db() { return DB::Connection(); }
  // A drawn setting with its picture and its half-size thumbnail on disk.
  Background Drawn(int w, int height) {
    Background bg;
    bg.BundleName = Background::TEMPLATE_BUNDLENAME;
    bg.ThumbnailName = "custom-backgrounds/" + std::to_string(w) + "-thumb.png";
    db().Insert(bg);
    BackgroundEdit edit;
    edit.BackgroundId = bg.Id;
    edit.ReplacementImagePath = "custom-backgrounds/" + std::to_string(w) + ".png";
    db().Insert(edit);
    Write(*edit.ReplacementImagePath, Picture(w, height));
    Write(*bg.ThumbnailName, Picture(w / 2, height / 2));
    return bg;
  }
  void Write(const std::string& rel, const engine::render::Image& img) {
    std::filesystem::create_directories((h.Folder().data() / rel).parent_path());
    engine::render::png::WriteFile((h.Folder().data() / rel).string(), img);
  }
  SceneObject* Load(const Background& bg) {
    SceneObject* loaded = nullptr;
    int calls = 0;
    EXPECT_TRUE(h.Run(BackgroundMethods::LoadSceneObject(bg, [&](SceneObject* o) {
      loaded = o;
      ++calls;
    })));
    EXPECT_EQ(calls, 1);
    return loaded;
  }
  std::shared_ptr<engine::render::Sprite> Thumbnail(const Background& bg) {
    std::shared_ptr<engine::render::Sprite> sprite;
    int calls = 0;
    h.Run(BackgroundMethods::LoadThumbnailSprite(bg, [&](std::shared_ptr<engine::render::Sprite> s) {
      sprite = std::move(s);
      ++calls;
    }));
    EXPECT_EQ(calls, 1);
    return sprite;
  }

  StageHarness h;
};

TEST(DrawnSettingShape, APictureStretchesTheBackdropAndTheCameraLimits) {
  // 1600 x 900 on a backdrop of scale (1, 5, 1): width 5 x 16/9.
  engine::testing::LogCapture quiet;
  Cartoons::testing::TempDataFolder folder;
  std::filesystem::create_directories(folder.data() / "custom-backgrounds");
  engine::render::png::WriteFile((folder.data() / "custom-backgrounds/p.png").string(), Picture(1600, 900));
  engine::Engine engine;
  Skitmaster::RegisterStageComponents();
  Background bg;
  bg.BundleName = Background::TEMPLATE_BUNDLENAME;
  DB::Connection().Insert(bg);
  BackgroundEdit edit;
  edit.BackgroundId = bg.Id;
  edit.ReplacementImagePath = "custom-backgrounds/p.png";
  DB::Connection().Insert(edit);

  auto* root = SceneObject::Create("Template");
  root->AddComponent<Skitmaster::Background>();
  auto* backdrop = SceneObject::Create("Backdrop", root);
  backdrop->transform()->SetLocalScale(Vector3(1, 5, 1));
  backdrop->AddComponent<engine::render::MeshFilter>();
  backdrop->AddComponent<engine::render::MeshRenderer>()->SetSharedMaterial(
      engine::render::Material::Create(Skitmaster::StageShaders::kTemplateBackdrop));
  auto* bounds = SceneObject::Create("Bounds", root)->AddComponent<Skitmaster::BackgroundBounds>();
  BackgroundMethods::ProcessTemplateBackgroundObject(bg, root);
  EXPECT_NEAR(backdrop->transform()->localScale().x, 8.888889f, 1e-5f);
  EXPECT_EQ(backdrop->transform()->localScale().y, 5.0f);
  EXPECT_NEAR(bounds->Width(), 8.888889f, 1e-5f);
  EXPECT_EQ(bounds->Height(), 5.0f);
  EXPECT_EQ(bounds->Center(), Vector3(0.0f));
  auto texture = backdrop->GetComponent<engine::render::MeshRenderer>()->material()->GetTexture("_TextureMap");
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->width(), 1600);
}

TEST_F(SettingRows, StockAndDrawnSettingsLoadFromTheirRows) {
  SceneObject* park = Load(h.SettingRow("backgrounds/park/park"));
  ASSERT_TRUE(park);
  EXPECT_TRUE(park->GetComponent<Skitmaster::Background>());

  // The template as authored, then with a 4:3 drawing.
  const Background bare = h.SettingRow(Background::TEMPLATE_BUNDLENAME);
  EXPECT_FALSE(BackgroundMethods::IsCustom(bare)) << "the template's name alone makes no drawn setting";
  SceneObject* plain = Load(bare);
  ASSERT_TRUE(plain);
  const Background drawn = Drawn(1200, 900);
  EXPECT_TRUE(BackgroundMethods::IsCustom(drawn));
  SceneObject* dressed = Load(drawn);
  ASSERT_TRUE(dressed);
  auto* backdrop = dressed->GetComponentInChildren<engine::render::MeshRenderer>();
  EXPECT_NEAR(backdrop->transform()->localScale().x, 5.0f * 4.0f / 3.0f, 1e-4f);
  EXPECT_NEAR(dressed->GetComponentInChildren<Skitmaster::BackgroundBounds>()->Width(), 5.0f * 4.0f / 3.0f, 1e-4f);

  // A picture that is gone: logged, nothing handed over.
  const Background broken = Drawn(800, 600);
  std::filesystem::remove(h.Folder().data() / "custom-backgrounds/800.png");
  engine::testing::LogCapture log;
  EXPECT_EQ(Load(broken), nullptr);
  EXPECT_EQ(Load(h.SettingRow("backgrounds/nothing/nothing")), nullptr);
}

TEST_F(SettingRows, ThumbnailsOfBothKinds) {
  ASSERT_TRUE(h.MergeCatalog());
  const auto park = BackgroundMethods::BackgroundWithBundleName("backgrounds/park/park");
  ASSERT_TRUE(park);
  EXPECT_EQ(park->ThumbnailName, "backgrounds/park/thumbnail");
  auto stock = Thumbnail(*park);
  ASSERT_TRUE(stock) << "from the thumbnail bundle";
  EXPECT_EQ(stock->texture()->width(), 480);

  auto drawn = Thumbnail(Drawn(1200, 900));
  ASSERT_TRUE(drawn) << "from the picture file";
  EXPECT_EQ(drawn->texture()->width(), 600);
  EXPECT_EQ(drawn->normalizedPivot(), engine::Vector2(0.0f));

  Background noAssetInfo = *park;
  noAssetInfo.ThumbnailName = "backgrounds/park/park";  // a bundle without AssetInfo
  EXPECT_EQ(Thumbnail(noAssetInfo), nullptr);
}

TEST_F(SettingRows, DeletingHidesWhatASceneUsesAndRemovesOnlyUnsharedPictures) {
  Background used = Drawn(1200, 900);
  CartoonScene scene;
  scene.BackgroundId = used.Id;
  db().Insert(scene);
  BackgroundMethods::Delete(used);
  EXPECT_TRUE(db().Find<Background>(used.Id)->IsHidden);
  EXPECT_TRUE(h.Folder().Exists("custom-backgrounds/1200.png"));

  Background unused = Drawn(1000, 750);
  // Another setting shares its thumbnail file.
  Background sharing;
  sharing.BundleName = Background::TEMPLATE_BUNDLENAME;
  sharing.ThumbnailName = unused.ThumbnailName;
  db().Insert(sharing);
  BackgroundMethods::Delete(unused);
  EXPECT_FALSE(db().Find<Background>(unused.Id));
  EXPECT_TRUE(BackgroundMethods::GetBackgroundEdits(unused).empty());
  EXPECT_FALSE(h.Folder().Exists("custom-backgrounds/1000.png"));
  EXPECT_TRUE(h.Folder().Exists(*unused.ThumbnailName)) << "another row still names it";
}

}  // namespace
}  // namespace Cartoons
