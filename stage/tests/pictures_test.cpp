// Pictures of cameras: a camera's picture written as PNG and read back, the
// transparent and opaque forms, the scene thumbnail's two sizes, and the
// camera left as it was.
#include <gtest/gtest.h>

#include "data/images/image_files.h"
#include "data/images/screenshot.h"
#include "engine/core/scene_object.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "stage/cameras/cameras.h"
#include "stage/testing/stage_harness.h"

namespace Skitmaster {
namespace {

using engine::Color32;
using engine::SceneObject;
using engine::Vector3;
using engine::render::Camera;
using testing::StageHarness;

// Draws a scene whose colours are known at each pixel tested. Without GL the skip in SetUp keeps
// the test bodies from running, so they may use the camera without checking it for null.
class CameraPictures : public ::testing::Test {
 protected:
  CameraPictures() : h(SKIT_CONTENT_DIR, 640, 360) {}
  void SetUp() override {
    if (!h.HasGl()) GTEST_SKIP() << "no headless GL here";
    // An orthographic camera seeing a red quad on its left half only.
    camera = SceneObject::Create("Camera")->AddComponent<Camera>();
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(5.0f);
    camera->transform()->SetPosition(Vector3(0, 0, -10));
    // The camera is switched off, so the tests also show that a picture can be taken from a camera
    // that is not enabled.
    camera->SetEnabled(false);
    auto mesh = engine::render::Mesh::Create("quad");
    // The right edge lies at x = 0, straight ahead of the camera, so red ends in the middle of a
    // picture of any width: between columns 31 and 32 of 64.
    mesh->SetVertices({{-20, -10, 0}, {-20, 10, 0}, {0, 10, 0}, {0, -10, 0}});
    mesh->SetTriangles({0, 1, 2, 0, 2, 3});
    auto* quad = SceneObject::Create("Quad");
    quad->AddComponent<engine::render::MeshFilter>()->SetSharedMesh(mesh);
    auto material = engine::render::Material::Create(engine::render::shaders::kUnlitTexture);
    material->SetColor(engine::Color(1, 0, 0, 1));
    quad->AddComponent<engine::render::MeshRenderer>()->SetSharedMaterial(material);
    // Its size differs from that of the pictures taken, and the tests compare the pointer, so a
    // target left behind by a capture would show.
    original = std::make_shared<engine::render::RenderTexture>(32, 18, 24);
    camera->SetTargetTexture(original);
  }

  StageHarness h;
  Camera* camera = nullptr;
  std::shared_ptr<engine::render::RenderTexture> original;
};

TEST_F(CameraPictures, ACameraPictureSurvivesAPngRoundTrip) {
  for (bool transparent : {true, false}) {
    auto picture = CameraScreenshot::TakeScreenShot(*camera, 64, 36, false, transparent);
    ASSERT_EQ(picture->width(), 64);
    EXPECT_EQ(picture->GetPixel32(10, 18), Color32(255, 0, 0, 255));
    // The two forms differ only in the alpha of the empty part; the red quad is opaque in both.
    EXPECT_EQ(picture->GetPixel32(50, 18), transparent ? Color32(0, 0, 0, 0) : Color32(0, 0, 0, 255))
        << "where nothing is drawn";
    EXPECT_EQ(camera->targetTexture(), original) << "the camera renders where it did before";

    const std::string path = (h.Folder().data() / "camera.png").string();
    TexturePNG::SavePNG(*picture, path);
    auto back = TexturePNG::Load(path);
    ASSERT_EQ(back->width(), 64);
    // The columns take in both outer edges and the two pixels on either side of the colour change,
    // where a shifted or smoothed picture would differ first.
    for (int x : {0, 10, 31, 32, 50, 63}) EXPECT_EQ(back->GetPixel32(x, 18), picture->GetPixel32(x, 18)) << x;
  }
}

TEST_F(CameraPictures, SceneThumbnailsComeInTwoSizes) {
  auto* shot = camera->sceneObject()->AddComponent<Screenshot>();
  std::shared_ptr<engine::render::Texture2D> picture;
  shot->Capture(853, 480, [&](std::shared_ptr<engine::render::Texture2D> t) { picture = t; }, true, false);
  // No frame is run in between, so the callback must have been called before Capture returned.
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->format(), engine::render::TextureFormat::RGB24);
  EXPECT_GT(picture->mipmapCount(), 1);
  EXPECT_EQ(camera->targetTexture(), original);
  EXPECT_EQ(camera->clearFlags(), engine::render::CameraClearFlags::SolidColor);

  std::vector<std::pair<int, int>> sizes;
  int level = 0;
  // Asking for 1 gives two levels, the full picture as level 0 and the half-size one as level 1,
  // in that order.
  for (const auto& mip : TextureMipMapper::CreateMipMaps(picture, 1)) {
    EXPECT_EQ(mip.mipLevel, level++);
    sizes.emplace_back(mip.texture->width(), mip.texture->height());
    if (mip.mipLevel == 1) {
      EXPECT_EQ(mip.texture->format(), engine::render::TextureFormat::RGBA32);
      // Level 1 is 426 wide with its middle at 213, so column 100 is in the red half and 300 in
      // the empty one, which is opaque black here.
      EXPECT_EQ(mip.texture->GetPixel32(100, 120), Color32(255, 0, 0, 255));
      EXPECT_EQ(mip.texture->GetPixel32(300, 120), Color32(0, 0, 0, 255));
    }
  }
  // Half of 853 is 426.5, rounded down to 426.
  EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{853, 480}, {426, 240}}));
}

}  // namespace
}  // namespace Skitmaster
