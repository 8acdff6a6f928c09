// Settings from their rows, with the settings the build made: every stock
// setting keeps what the stage relies on, a drawn setting is stretched to its
// picture, thumbnails of both kinds, and deletion that hides what a scene
// uses and removes pictures only nobody else names.
#include "stage/loading/background_methods.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "data/db/db.h"
#include "data/testing/stored_rows.h"
#include "engine/animation/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/render/layers.h"
#include "engine/render/lighting.h"
#include "engine/render/png.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/testing/engine_fixture.h"
#include "stage/characters/limb.h"
#include "stage/loading/stage_components.h"
#include "stage/settings/background.h"
#include "stage/settings/override_ambient_lighting.h"
#include "stage/settings/sync_scripts.h"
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
    Cartoons::testing::Add(bg, db());
    BackgroundEdit edit;
    edit.BackgroundId = bg.Id;
    edit.ReplacementImagePath = "custom-backgrounds/" + std::to_string(w) + ".png";
    Cartoons::testing::Add(edit, db());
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
    EXPECT_TRUE(h.Run(Skitmaster::BackgroundMethods::LoadSceneObject(h.Content(), bg, [&](SceneObject* o) {
      loaded = o;
      ++calls;
    })));
    EXPECT_EQ(calls, 1);
    return loaded;
  }
  std::shared_ptr<engine::render::Sprite> Thumbnail(const Background& bg) {
    std::shared_ptr<engine::render::Sprite> sprite;
    int calls = 0;
    h.Run(Skitmaster::BackgroundMethods::LoadThumbnailSprite(h.Content(), bg, [&](std::shared_ptr<engine::render::Sprite> s) {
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
  Cartoons::testing::Add(bg);
  BackgroundEdit edit;
  edit.BackgroundId = bg.Id;
  edit.ReplacementImagePath = "custom-backgrounds/p.png";
  Cartoons::testing::Add(edit);

  auto* root = SceneObject::Create("Template");
  root->AddComponent<Skitmaster::Background>();
  auto* backdrop = SceneObject::Create("Backdrop", root);
  backdrop->transform()->SetLocalScale(Vector3(1, 5, 1));
  backdrop->AddComponent<engine::render::MeshFilter>();
  backdrop->AddComponent<engine::render::MeshRenderer>()->SetSharedMaterial(
      engine::render::Material::Create(Skitmaster::StageShaders::kTemplateBackdrop));
  auto* bounds = SceneObject::Create("Bounds", root)->AddComponent<Skitmaster::BackgroundBounds>();
  Skitmaster::BackgroundMethods::ProcessTemplateBackgroundObject(bg, root);
  EXPECT_NEAR(backdrop->transform()->localScale().x, 8.888889f, 1e-5f);
  EXPECT_EQ(backdrop->transform()->localScale().y, 5.0f);
  EXPECT_NEAR(bounds->Width(), 8.888889f, 1e-5f);
  EXPECT_EQ(bounds->Height(), 5.0f);
  EXPECT_EQ(bounds->Center(), Vector3(0.0f));
  auto texture = backdrop->GetComponent<engine::render::MeshRenderer>()->material()->GetTexture("_TextureMap");
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->width(), 1600);
}

// Walks every stock setting the catalog lists, so that a content change
// cannot break one quietly.
TEST_F(SettingRows, EveryStockSettingKeepsTheStageContract) {
  ASSERT_TRUE(h.MergeCatalog());
  std::vector<Background> rows;
  for (const auto& row : Cartoons::testing::Every<Background>(db())) {
    if (row.BundleName != Background::TEMPLATE_BUNDLENAME) rows.push_back(row);
  }
  ASSERT_GE(rows.size(), 8u);
  std::set<std::string> playsets;
  const int foregroundLayer = engine::render::LayerMask::NameToLayer("EnvironmentForeground");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.BundleName.value_or(""));
    // The studio is hidden: no card offers it, and its view is the menus' camera rig.
    if (!row.IsHidden) playsets.insert(row.PlaysetName.value_or(""));
    SceneObject* o = Load(row);
    ASSERT_TRUE(o);
    auto* bg = o->GetComponent<Skitmaster::Background>();
    ASSERT_TRUE(bg);

    // Camera limits in which a character of any allowed height (up to 5)
    // stands on the ground, and a camera spot.
    auto* bounds = bg->CameraBounds();
    ASSERT_TRUE(bounds && bounds->WideZoomCamera());
    EXPECT_GT(bounds->Width(), 0.0f);
    EXPECT_LT(bounds->MinCameraZ(), bounds->MaxCameraZ());
    EXPECT_LE(bounds->Center().y - bounds->Height() / 2, 0.0f) << "the ground line shows";
    EXPECT_GE(bounds->Center().y + bounds->Height() / 2, 5.0f) << "the tallest character fits";
    bg->SetupDefaultLocation();
    ASSERT_TRUE(bg->CurrentLocation());
    EXPECT_TRUE(bg->CurrentLocation()->PositionCamera());

    // A foreground that draws over every character, and the setting's light.
    int foreground = 0;
    for (auto* r : o->GetComponentsInChildren<engine::render::Renderer>(true)) {
      if (r->sceneObject()->layer() != foregroundLayer) continue;
      ++foreground;
      EXPECT_EQ(r->material()->GetFloat(Skitmaster::Background::kStencilRefProperty), 8.0f);
    }
    EXPECT_GE(foreground, 1);
    EXPECT_TRUE(o->GetComponent<Skitmaster::OverrideAmbientLighting>());
    EXPECT_TRUE(o->GetComponentInChildren<engine::render::Light>());

    // The studio view's marker starts off, so that nothing moves the camera,
    // and once switched on (a live preview) it moves in a slow loop.
    SceneObject* marker = bg->RenderCameraMarker();
    ASSERT_TRUE(marker);
    if (!row.IsHidden) {
      EXPECT_FALSE(marker->activeSelf());
      const Vector3 markerStart = marker->transform()->position();
      marker->SetActive(true);
      EXPECT_TRUE(h.RunUntil([&] { return glm::length(marker->transform()->position() - markerStart) > 0.05f; }, 120))
          << "the marker does not move";
    }

    // A looping ambient sound that is heard and loops without a click.
    auto* ambience = o->GetComponent<Skitmaster::SkitCanvasAmbientAudio>();
    ASSERT_TRUE(ambience && ambience->AudioSource() && ambience->AudioSource()->clip());
    EXPECT_TRUE(ambience->AudioSource()->loop());
    auto clip = ambience->AudioSource()->clip();
    ASSERT_TRUE(h.RunUntil([&] { return clip->loadState() != engine::AudioClip::LoadState::Loading; }));
    const std::vector<float> samples = clip->GetData();
    ASSERT_GT(samples.size(), 1000u);
    double energy = 0;
    for (float v : samples) energy += static_cast<double>(v) * v;
    EXPECT_GT(std::sqrt(energy / static_cast<double>(samples.size())), 0.005) << "not silent";
    EXPECT_LT(std::fabs(samples.back() - samples.front()), 0.05f) << "the end meets the start";

    // Props that answer a tap with an animation.
    const auto pieces = o->GetComponentsInChildren<Skitmaster::InteractivePiece>();
    ASSERT_GE(pieces.size(), 1u);
    for (auto* piece : pieces) {
      EXPECT_EQ(piece->sceneObject()->tag(), Skitmaster::InteractivePiece::TAG);
      EXPECT_TRUE(piece->GetComponent<engine::Collider>()) << "a finger can pick it";
      auto* animator = piece->GetComponent<engine::Animator>();
      ASSERT_TRUE(animator);
      piece->Interact();
      h.RunFrames(3);
      EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Tapped")) << piece->sceneObject()->name();
    }

    // Ambient animations that start again with every take.
    ASSERT_FALSE(bg->RecordingSyncronizedAmbientAnimators().empty());
    h.RunFrames(10);
    for (const auto& animator : bg->RecordingSyncronizedAmbientAnimators()) {
      ASSERT_TRUE(animator);
      EXPECT_GT(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
    }
    bg->ResetAmbientAnimators();
    for (const auto& animator : bg->RecordingSyncronizedAmbientAnimators()) {
      EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
    }

    // A thumbnail for setting select that shows a picture, not a blank.
    auto thumbnail = Thumbnail(row);
    ASSERT_TRUE(thumbnail && thumbnail->texture());
    const auto& t = *thumbnail->texture();
    std::set<std::uint32_t> colours;
    for (int y = 0; y < t.height(); y += 9) {
      for (int x = 0; x < t.width(); x += 9) {
        const auto c = t.GetPixel32(x, y);
        colours.insert((static_cast<std::uint32_t>(c.r) >> 4) << 8 | (static_cast<std::uint32_t>(c.g) >> 4) << 4 | (c.b >> 4));
      }
    }
    EXPECT_GT(colours.size(), 40u);
    engine::Object::DestroyImmediate(o);
  }
  // Every setting names a playset of the catalog (character select opens
  // on it), and the four crews each have settings.
  std::set<std::string> catalog;
  for (const auto& p : Cartoons::testing::Every<Playset>(db())) catalog.insert(p.HumanReadableName_en.value_or(""));
  for (const auto& name : playsets) EXPECT_TRUE(catalog.count(name)) << name;
  for (const char* playset : {"Best Friends", "Space Crew", "Sea Crew", "Castle Crew"}) EXPECT_TRUE(playsets.count(playset)) << playset;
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
  Cartoons::testing::Add(scene, db());
  BackgroundMethods::Delete(used);
  EXPECT_TRUE(Cartoons::testing::Stored<Background>(used.Id, db())->IsHidden);
  EXPECT_TRUE(h.Folder().Exists("custom-backgrounds/1200.png"));

  Background unused = Drawn(1000, 750);
  // Another setting shares its thumbnail file.
  Background sharing;
  sharing.BundleName = Background::TEMPLATE_BUNDLENAME;
  sharing.ThumbnailName = unused.ThumbnailName;
  Cartoons::testing::Add(sharing, db());
  BackgroundMethods::Delete(unused);
  EXPECT_FALSE(Cartoons::testing::Stored<Background>(unused.Id, db()));
  EXPECT_TRUE(BackgroundMethods::GetBackgroundEdits(unused).empty());
  EXPECT_FALSE(h.Folder().Exists("custom-backgrounds/1000.png"));
  EXPECT_TRUE(h.Folder().Exists(*unused.ThumbnailName)) << "another row still names it";
}

}  // namespace
}  // namespace Cartoons
