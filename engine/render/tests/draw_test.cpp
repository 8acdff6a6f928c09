// Known scenes rendered headless and read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/layers.h"
#include "engine/render/sprite.h"
#include "engine/render/testing/render_fixture.h"

namespace engine::render::testing {
namespace {

void ExpectNear(Color32 got, Color32 want, int tolerance) {
  EXPECT_LE(std::abs(got.r - want.r), tolerance) << "r " << int(got.r) << " vs " << int(want.r);
  EXPECT_LE(std::abs(got.g - want.g), tolerance) << "g " << int(got.g) << " vs " << int(want.g);
  EXPECT_LE(std::abs(got.b - want.b), tolerance) << "b " << int(got.b) << " vs " << int(want.b);
  EXPECT_LE(std::abs(got.a - want.a), tolerance) << "a " << int(got.a) << " vs " << int(want.a);
}

using DrawTest = RenderTest;

TEST_F(DrawTest, ScreenWithoutCameraIsSkyBlue) {
  engine::testing::RunFrames(1);
  Image screen = RenderSystem::ReadScreen();
  ASSERT_EQ(screen.channels, 3);
  const std::uint8_t* p = &screen.pixels[(10 * screen.width + 10) * 3];
  EXPECT_EQ(p[0], 115);
  EXPECT_EQ(p[1], 199);
  EXPECT_EQ(p[2], 250);
}

TEST_F(DrawTest, UnlitQuadIsByteExactAndClearKeepsAlpha) {
  auto rt = RenderTexture::Create(64, 64);
  Camera* cam = AddOrthoCamera(rt);
  cam->SetBackgroundColor(Color(0.2f, 0.4f, 0.6f, 0.0f));
  AddMesh(Quad(2.5f, 2.5f), Unlit(Color32(255, 51, 102, 204)), {0, 0, 0});
  engine::testing::RunFrames(1);
  EXPECT_EQ(ReadPixel(*rt, 32, 32), Color32(255, 51, 102, 204));  // opaque material: alpha written as is
  EXPECT_EQ(ReadPixel(*rt, 2, 2), Color32(51, 102, 153, 0));
  // The quad spans world -2.5..2.5 of -5..5: target pixels 16..47.
  EXPECT_EQ(ReadPixel(*rt, 16, 16), Color32(255, 51, 102, 204));
  EXPECT_EQ(ReadPixel(*rt, 15, 32), Color32(51, 102, 153, 0));
  EXPECT_EQ(ReadPixel(*rt, 48, 32), Color32(51, 102, 153, 0));
}

TEST_F(DrawTest, ClearFlagsAndSeveralCamerasShareOneTarget) {
  auto rt = RenderTexture::Create(64, 32);
  Camera* first = AddOrthoCamera(rt);
  first->SetBackgroundColor(Color(1, 0, 0, 1));
  first->SetDepth(0);
  Camera* second = AddOrthoCamera(rt);
  second->SetRect(Rect(0, 0, 0.5f, 1));
  second->SetBackgroundColor(Color(0, 1, 0, 0.5f));
  second->SetDepth(1);
  engine::testing::RunFrames(1);
  ExpectNear(ReadPixel(*rt, 10, 10), Color32(0, 255, 0, 128), 1);
  EXPECT_EQ(ReadPixel(*rt, 50, 10), Color32(255, 0, 0, 255));

  // Depth-only and nothing keep the colour already there.
  for (CameraClearFlags flags : {CameraClearFlags::Depth, CameraClearFlags::Nothing}) {
    first->SetEnabled(false);
    second->SetClearFlags(flags);
    second->SetRect(Rect(0, 0, 1, 1));
    engine::testing::RunFrames(1);
    EXPECT_EQ(ReadPixel(*rt, 50, 10), Color32(255, 0, 0, 255));
  }
}

TEST_F(DrawTest, CullingMaskSkipsOtherLayers) {
  auto rt = RenderTexture::Create(32, 32);
  Camera* cam = AddOrthoCamera(rt);
  MeshRenderer* r = AddMesh(Quad(5, 5), Unlit(Color::White()), {0, 0, 0});
  r->sceneObject()->SetLayer(LayerMask::NameToLayer("Character"));
  cam->SetCullingMask(LayerMask::GetMask({"Default", "UI"}));
  engine::testing::RunFrames(1);
  EXPECT_EQ(ReadPixel(*rt, 16, 16), Color32(0, 0, 0, 0));
  cam->SetCullingMask(LayerMask::GetMask({"Character"}));
  engine::testing::RunFrames(1);
  EXPECT_EQ(ReadPixel(*rt, 16, 16), Color32(255, 255, 255, 255));
}

TEST_F(DrawTest, DisabledInactiveAndDestroyedRenderersDrawNothing) {
  auto rt = RenderTexture::Create(32, 32);
  AddOrthoCamera(rt);
  MeshRenderer* r = AddMesh(Quad(5, 5), Unlit(Color::White()), {0, 0, 0});
  std::size_t registered = RenderSystem::renderers().size();
  r->SetEnabled(false);
  engine::testing::RunFrames(1);
  EXPECT_EQ(ReadPixel(*rt, 16, 16), Color32(0, 0, 0, 0));
  EXPECT_EQ(RenderSystem::renderers().size(), registered - 1);
  r->SetEnabled(true);
  r->sceneObject()->SetActive(false);
  engine::testing::RunFrames(1);
  EXPECT_EQ(ReadPixel(*rt, 16, 16), Color32(0, 0, 0, 0));
  r->sceneObject()->SetActive(true);
  engine::testing::RunFrames(1);
  EXPECT_EQ(ReadPixel(*rt, 16, 16), Color32(255, 255, 255, 255));
  Object::Destroy(r->sceneObject());
  engine::testing::RunFrames(1);
  EXPECT_EQ(RenderSystem::renderers().size(), registered - 1);
}

TEST_F(DrawTest, SortingLayersThenOrderDecideTransparentOverlap) {
  auto rt = RenderTexture::Create(32, 32);
  AddOrthoCamera(rt);
  auto tex = Texture2D::Create(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) tex->SetPixel(x, y, Color32(255, 255, 255, 255));
  tex->Apply();
  auto sprite = Sprite::Create(tex, Rect(0, 0, 4, 4), {0.5f, 0.5f}, 0.5f);  // 8 world units wide
  struct Case {
    const char* layerA;
    int orderA;
    float zA;
    const char* layerB;
    int orderB;
    float zB;
    bool aOnTop;
  };
  const Case cases[] = {
      {"Character7", 0, 5.0f, "Character1", 9, -5.0f, true},   // the later layer wins over order and distance
      {"Character1", 0, -5.0f, "Character7", 0, 5.0f, false},
      {"Character3", 2, 5.0f, "Character3", 1, -5.0f, true},   // same layer: higher order wins
      {"Character3", 1, -5.0f, "Character3", 1, 5.0f, true},   // same order: nearer draws last
  };
  for (const Case& c : cases) {
    SceneObject* a = SceneObject::Create("a");
    a->transform()->SetPosition({0, 0, c.zA});
    auto* ra = a->AddComponent<SpriteRenderer>();
    ra->SetSprite(sprite);
    ra->SetColor(Color(1, 0, 0, 1));
    ra->SetSortingLayerName(c.layerA);
    ra->SetSortingOrder(c.orderA);
    SceneObject* b = SceneObject::Create("b");
    b->transform()->SetPosition({0, 0, c.zB});
    auto* rb = b->AddComponent<SpriteRenderer>();
    rb->SetSprite(sprite);
    rb->SetColor(Color(0, 0, 1, 1));
    rb->SetSortingLayerName(c.layerB);
    rb->SetSortingOrder(c.orderB);
    engine::testing::RunFrames(1);
    EXPECT_EQ(ReadPixel(*rt, 16, 16), c.aOnTop ? Color32(255, 0, 0, 255) : Color32(0, 0, 255, 255))
        << c.layerA << "/" << c.orderA << " against " << c.layerB << "/" << c.orderB;
    Object::DestroyImmediate(a);
    Object::DestroyImmediate(b);
  }
}

TEST_F(DrawTest, StencilReferenceKeepsTheFrontCharacterInFront) {
  auto rt = RenderTexture::Create(32, 32);
  AddOrthoCamera(rt);
  auto character = Material::Create(shaders::kCharacterVertexColor);
  // The front character (reference 7) is drawn first; the back one (1), drawn
  // later at the same depth, must not cover it. A reference of 8 (the
  // setting's foreground) covers both.
  struct Case {
    float backRef;
    Color32 expected;
  };
  for (Case c : {Case{1.0f, Color32(255, 0, 0, 255)}, Case{8.0f, Color32(0, 0, 255, 255)}}) {
    MeshRenderer* front = AddMesh(Quad(5, 5), character, {0, 0, 0}, "front");
    front->material()->SetColor(Color(1, 0, 0, 1));
    front->material()->SetFloat("_StencilRefForStacking", 7.0f);
    front->SetSortingLayerName("Character1");
    MeshRenderer* back = AddMesh(Quad(5, 5), character, {0, 0, 0}, "back");
    back->material()->SetColor(Color(0, 0, 1, 1));
    MaterialPropertyBlock block;  // the reference also comes from a property block
    block.SetFloat("_StencilRefForStacking", c.backRef);
    back->SetPropertyBlock(block);
    back->SetSortingLayerName("Character7");
    engine::testing::RunFrames(1);
    EXPECT_EQ(ReadPixel(*rt, 16, 16), c.expected) << "back reference " << c.backRef;
    Object::DestroyImmediate(front->sceneObject());
    Object::DestroyImmediate(back->sceneObject());
  }
  EXPECT_EQ(character->GetFloat("_StencilRefForStacking"), 0.0f);  // the shared material is untouched
}

TEST_F(DrawTest, OpaqueDepthHidesFartherQuadWhateverTheOrder) {
  auto rt = RenderTexture::Create(32, 32);
  AddOrthoCamera(rt);
  AddMesh(Quad(5, 5), Unlit(Color(0, 1, 0, 1)), {0, 0, 1}, "far");
  AddMesh(Quad(5, 5), Unlit(Color(1, 0, 0, 1)), {0, 0, -1}, "near");
  engine::testing::RunFrames(1);
  EXPECT_EQ(ReadPixel(*rt, 16, 16), Color32(255, 0, 0, 255));
}

TEST_F(DrawTest, MirroredObjectStillShowsWithBackFaceCulling) {
  auto rt = RenderTexture::Create(32, 32);
  AddOrthoCamera(rt);
  MeshRenderer* r = AddMesh(Quad(5, 5), Unlit(Color::White()), {0, 0, 0});
  r->transform()->SetLocalScale({-1, 1, 1});
  engine::testing::RunFrames(1);
  EXPECT_EQ(ReadPixel(*rt, 16, 16), Color32(255, 255, 255, 255));
  // Turned away from the camera, it is culled.
  r->transform()->SetLocalScale({1, 1, 1});
  r->transform()->SetEulerAngles({0, 180, 0});
  engine::testing::RunFrames(1);
  EXPECT_EQ(ReadPixel(*rt, 16, 16), Color32(0, 0, 0, 0));
}

TEST_F(DrawTest, ViewportTallerThanTargetIsClipped) {
  auto rt = RenderTexture::Create(64, 64);
  Camera* cam = AddOrthoCamera(rt);
  cam->SetRect(Rect(0, 0, 1, 2));  // 64 x 128 pixels: world y -5..5 maps to pixels 0..128
  EXPECT_FLOAT_EQ(cam->aspect(), 0.5f);
  // The view is 5 world units wide (aspect 0.5): x -1.25..1.25 is pixels 16..48.
  AddMesh(Quad(1.25f, 2.5f), Unlit(Color::White()), {0, -2.5f, 0});  // world y -5..0: pixels 0..64
  AddMesh(Quad(1.25f, 2.5f), Unlit(Color(1, 0, 0, 1)), {0, 2.5f, 0});  // pixels 64..128: outside
  engine::testing::RunFrames(1);
  EXPECT_EQ(ReadPixel(*rt, 32, 2), Color32(255, 255, 255, 255));
  EXPECT_EQ(ReadPixel(*rt, 32, 62), Color32(255, 255, 255, 255));
  EXPECT_EQ(ReadPixel(*rt, 2, 32), Color32(0, 0, 0, 0));
}

TEST_F(DrawTest, MultisampledTargetResolvesForReadBack) {
  auto rt = RenderTexture::Create(32, 32);
  rt->SetAntiAliasing(8);
  Camera* cam = AddOrthoCamera(rt);
  AddMesh(Quad(2.5f, 2.5f), Unlit(Color32(10, 200, 30, 255)), {0, 0, 0});
  cam->SetEnabled(false);
  cam->Render();
  EXPECT_EQ(ReadPixel(*rt, 16, 16), Color32(10, 200, 30, 255));
  EXPECT_EQ(ReadPixel(*rt, 1, 1), Color32(0, 0, 0, 0));
  EXPECT_THROW(rt->SetAntiAliasing(4), InvalidOperationException);
}

TEST_F(DrawTest, RenderHooksRunAroundEachRendering) {
  auto rt = RenderTexture::Create(16, 16);
  Camera* cam = AddOrthoCamera(rt);
  std::vector<std::string> calls;
  cam->onPreRender.Add([&](Camera*) { calls.push_back("pre"); });
  cam->onPostRender.Add([&](Camera* c) {
    calls.push_back("post");
    EXPECT_EQ(c, cam);
  });
  engine::testing::RunFrames(1);
  cam->SetEnabled(false);
  cam->Render();
  EXPECT_EQ(calls, (std::vector<std::string>{"pre", "post", "pre", "post"}));
}

TEST_F(DrawTest, ReadPixelsIntoFormatsAndOffsets) {
  auto rt = RenderTexture::Create(16, 16);
  Camera* cam = AddOrthoCamera(rt);
  cam->SetBackgroundColor(Color32(20, 40, 60, 80));
  cam->Render();
  RenderTexture::SetActive(rt.get());
  Texture2D rgb(8, 8, TextureFormat::RGB24);
  rgb.ReadPixels(Rect(0, 0, 4, 4), 2, 3);
  EXPECT_EQ(rgb.GetPixel32(2, 3), Color32(20, 40, 60, 255));
  EXPECT_EQ(rgb.GetPixel32(5, 6), Color32(20, 40, 60, 255));
  EXPECT_EQ(rgb.GetPixel32(6, 7), Color32(0, 0, 0, 255));
  // A rectangle past the source reads only the part inside.
  Texture2D rgba(4, 4);
  rgba.ReadPixels(Rect(14, 14, 4, 4), 0, 0);
  EXPECT_EQ(rgba.GetPixel32(1, 1), Color32(20, 40, 60, 80));
  EXPECT_EQ(rgba.GetPixel32(2, 2), Color32(0, 0, 0, 0));
  // Into the middle of a wider picture: its rows, and nothing beside them.
  Texture2D wide(10, 6);
  wide.ReadPixels(Rect(3, 3, 4, 2), 5, 1);
  EXPECT_EQ(wide.GetPixel32(5, 1), Color32(20, 40, 60, 80));
  EXPECT_EQ(wide.GetPixel32(8, 2), Color32(20, 40, 60, 80));
  EXPECT_EQ(wide.GetPixel32(9, 1), Color32(0, 0, 0, 0));
  EXPECT_EQ(wide.GetPixel32(4, 1), Color32(0, 0, 0, 0));
  EXPECT_EQ(wide.GetPixel32(5, 3), Color32(0, 0, 0, 0));
  RenderTexture::SetActive(nullptr);
}

TEST_F(DrawTest, AScissoredCameraDrawsOnlyInsideAndKeepsTheRest) {
  auto rt = RenderTexture::Create(32, 32);
  Camera* cam = AddOrthoCamera(rt);
  cam->SetBackgroundColor(Color32(0, 0, 255, 255));
  cam->Render();  // all blue
  AddMesh(Quad(5, 5), Unlit(Color32(255, 0, 0, 255)), {0, 0, 0});
  cam->SetScissorRect(Rect(4, 6, 8, 10));
  cam->SetBackgroundColor(Color32(0, 255, 0, 255));
  cam->Render();
  EXPECT_EQ(ReadPixel(*rt, 4, 6), Color32(255, 0, 0, 255));    // inside: cleared and drawn
  EXPECT_EQ(ReadPixel(*rt, 11, 15), Color32(255, 0, 0, 255));
  EXPECT_EQ(ReadPixel(*rt, 12, 10), Color32(0, 0, 255, 255));  // outside: as it was
  EXPECT_EQ(ReadPixel(*rt, 8, 16), Color32(0, 0, 255, 255));
  EXPECT_EQ(ReadPixel(*rt, 3, 10), Color32(0, 0, 255, 255));
  cam->SetScissorRect(Rect(10, 10, 0, 0));  // empty: nothing at all
  cam->SetBackgroundColor(Color32(255, 255, 255, 255));
  cam->Render();
  EXPECT_EQ(ReadPixel(*rt, 10, 10), Color32(255, 0, 0, 255));
  EXPECT_EQ(ReadPixel(*rt, 20, 20), Color32(0, 0, 255, 255));
  cam->SetScissorRect(std::nullopt);
  cam->Render();
  EXPECT_EQ(ReadPixel(*rt, 20, 20), Color32(255, 0, 0, 255));
}

TEST_F(DrawTest, ARegionAppliedSendsOnlyItsPixels) {
  auto rt = RenderTexture::Create(16, 16);
  AddOrthoCamera(rt);
  auto tex = Texture2D::Create(16, 16);
  tex->SetFilterMode(FilterMode::Point);
  auto fill = [&](Color32 c) {
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) tex->SetPixel(x, y, c);
  };
  fill(Color32(255, 0, 0, 255));
  tex->ApplyRegion(0, 0, 1, 1);  // never sent yet: all of it goes
  auto mat = Unlit(Color::White());
  mat->SetMainTexture(tex);
  AddMesh(Quad(5, 5), mat, {0, 0, 0});  // covers the whole target, texel for pixel
  engine::testing::RunFrames(1);
  EXPECT_EQ(ReadPixel(*rt, 12, 12), Color32(255, 0, 0, 255));

  fill(Color32(0, 255, 0, 255));
  tex->ApplyRegion(2, 3, 5, 4);
  tex->ApplyRegion(9, 9, 2, 2);  // two regions: their union goes
  engine::testing::RunFrames(1);
  EXPECT_EQ(ReadPixel(*rt, 2, 3), Color32(0, 255, 0, 255));
  EXPECT_EQ(ReadPixel(*rt, 10, 10), Color32(0, 255, 0, 255));
  EXPECT_EQ(ReadPixel(*rt, 1, 3), Color32(255, 0, 0, 255));
  EXPECT_EQ(ReadPixel(*rt, 11, 11), Color32(255, 0, 0, 255));
  EXPECT_EQ(ReadPixel(*rt, 14, 2), Color32(255, 0, 0, 255));

  tex->Apply(false);  // a whole change after a region: everything
  tex->ApplyRegion(0, 0, 1, 1);
  engine::testing::RunFrames(1);
  EXPECT_EQ(ReadPixel(*rt, 14, 2), Color32(0, 255, 0, 255));

  // A region asked for, then every pixel replaced before the next upload:
  // the replacement goes whole.
  tex->ApplyRegion(0, 0, 1, 1);
  std::vector<std::uint8_t> blue(16 * 16 * 4);
  for (std::size_t i = 0; i < blue.size(); i += 4) blue[i + 2] = blue[i + 3] = 255;
  tex->LoadRawTextureData(blue.data(), blue.size());
  engine::testing::RunFrames(1);
  EXPECT_EQ(ReadPixel(*rt, 14, 2), Color32(0, 0, 255, 255));
}

TEST_F(DrawTest, PointAndBilinearFiltering) {
  auto rt = RenderTexture::Create(64, 64);
  AddOrthoCamera(rt);
  auto tex = Texture2D::Create(2, 1);
  tex->SetPixel(0, 0, Color32(255, 0, 0, 255));
  tex->SetPixel(1, 0, Color32(0, 0, 255, 255));
  tex->Apply();
  auto mat = Unlit(Color::White());
  mat->SetMainTexture(tex);
  AddMesh(Quad(5, 5), mat, {0, 0, 0});
  tex->SetFilterMode(FilterMode::Point);
  engine::testing::RunFrames(1);
  EXPECT_EQ(ReadPixel(*rt, 31, 32), Color32(255, 0, 0, 255));
  EXPECT_EQ(ReadPixel(*rt, 32, 32), Color32(0, 0, 255, 255));
  tex->SetFilterMode(FilterMode::Bilinear);
  engine::testing::RunFrames(1);
  Color32 mid = ReadPixel(*rt, 31, 32);
  EXPECT_NEAR(mid.r, 132, 4);
  EXPECT_NEAR(mid.b, 123, 4);
}

TEST_F(DrawTest, CharacterShaderUsesAmbientLightsAndVertexColours) {
  auto rt = RenderTexture::Create(32, 32);
  AddOrthoCamera(rt);
  auto mesh = Quad(5, 5);
  mesh->SetColors32({{200, 100, 50, 255}, {200, 100, 50, 255}, {200, 100, 50, 255}, {200, 100, 50, 255}});
  AddMesh(mesh, Material::Create(shaders::kCharacterVertexColor), {0, 0, 0});
  engine::testing::RunFrames(1);
  ExpectNear(ReadPixel(*rt, 16, 16), Color32(200, 100, 50, 255), 1);  // white ambient: the colours as they are

  RenderSettings::SetAmbientMode(AmbientMode::Trilight);
  RenderSettings::SetAmbientEquatorColor(Color(0.5f, 0.5f, 0.5f));
  RenderSettings::SetAmbientSkyColor(Color::Black());
  RenderSettings::SetAmbientGroundColor(Color::Black());
  RenderSettings::SetAmbientIntensity(0.5f);
  engine::testing::RunFrames(1);
  ExpectNear(ReadPixel(*rt, 16, 16), Color32(50, 25, 13, 255), 1);  // the quad faces the horizon: equator × 0.5

  SceneObject* lightObject = SceneObject::Create("light");  // shines along +z, onto the quad's face
  auto* light = lightObject->AddComponent<Light>();
  light->SetColor(Color(1, 1, 1));
  light->SetIntensity(0.5f);
  engine::testing::RunFrames(1);
  ExpectNear(ReadPixel(*rt, 16, 16), Color32(150, 75, 38, 255), 1);
}

TEST_F(DrawTest, PerspectiveCameraCullsWhatLiesOutsideItsFrustum) {
  auto rt = RenderTexture::Create(32, 32);
  SceneObject* o = SceneObject::Create("camera");
  auto* cam = o->AddComponent<Camera>();
  cam->SetTargetTexture(rt);
  cam->SetFieldOfView(90);
  AddMesh(Quad(1, 1), Unlit(Color::White()), {0, 0, 5});
  AddMesh(Quad(1, 1), Unlit(Color::White()), {50, 0, 5});
  AddMesh(Quad(1, 1), Unlit(Color::White()), {0, 0, -5});
  engine::testing::RunFrames(1);
  EXPECT_EQ(RenderSystem::lastCameraStats().visibleRenderers, 1);
  EXPECT_EQ(RenderSystem::lastCameraStats().culledRenderers, 2);
  EXPECT_EQ(ReadPixel(*rt, 16, 16), Color32(255, 255, 255, 255));
  // The quad covers tan⁻¹(1/5) each way: about a fifth of the half-width.
  EXPECT_EQ(ReadPixel(*rt, 16 + 2, 16), Color32(255, 255, 255, 255));
  EXPECT_EQ(ReadPixel(*rt, 16 + 5, 16).a, 0);
}

TEST_F(DrawTest, BlitCopiesATextureExactly) {
  auto tex = Texture2D::Create(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) tex->SetPixel(x, y, Color32(x * 60, y * 60, 7, 255 - x * 10));
  tex->SetFilterMode(FilterMode::Point);
  tex->Apply();
  auto rt = RenderTexture::Create(4, 4, 0);
  RenderSystem::Blit(*tex, rt.get());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(ReadPixel(*rt, x, y), tex->GetPixel32(x, y)) << x << "," << y;
}

TEST_F(DrawTest, AnAlphaTextureTakesRawBytesAsCoverage) {
  // A 4 x 2 mask, one byte per pixel, row 0 at the bottom: drawn white with
  // the byte as alpha.
  auto mask = Texture2D::Create(4, 2, TextureFormat::Alpha8);
  const std::vector<std::uint8_t> bytes = {0, 127, 255, 0, 255, 255, 0, 127};
  mask->LoadRawTextureData(bytes);
  mask->SetFilterMode(FilterMode::Point);
  mask->Apply(false);
  EXPECT_EQ(mask->GetRawTextureData(), bytes);
  EXPECT_THROW(mask->LoadRawTextureData(std::vector<std::uint8_t>(7, 0)), ArgumentException);
  EXPECT_EQ(mask->GetRawTextureData(), bytes);
  auto rt = RenderTexture::Create(4, 2, 0);
  RenderSystem::Blit(*mask, rt.get());
  for (int i = 0; i < 8; ++i) EXPECT_EQ(ReadPixel(*rt, i % 4, i / 4), Color32(255, 255, 255, bytes[i])) << i;
}

TEST_F(DrawTest, ABrokenShaderIsLoggedAndTheRestStillDraws) {
  ShaderSource bad;
  bad.name = "Test/Broken";
  bad.vertex = "#version 330 core\nvoid main() { this is not glsl }";
  bad.fragment = "#version 330 core\nout vec4 o; void main() { o = vec4(1); }";
  Shader::Register(bad);
  auto rt = RenderTexture::Create(32, 32);
  AddOrthoCamera(rt);
  AddMesh(Quad(5, 5), Material::Create("Test/Broken"), {0, 0, -1});
  AddMesh(Quad(5, 5), Unlit(Color(0, 1, 0, 1)), {0, 0, 0});
  engine::testing::LogCapture log;
  engine::testing::RunFrames(1);
  EXPECT_TRUE(log.Contains(LogType::Exception, "Test/Broken"));
  EXPECT_EQ(ReadPixel(*rt, 16, 16), Color32(0, 255, 0, 255));
}

Color32 ScreenPixel(int x, int y) {
  Image screen = RenderSystem::ReadScreen();
  const std::uint8_t* p = &screen.pixels[(static_cast<std::size_t>(y) * screen.width + x) * 3];
  return Color32(p[0], p[1], p[2], 255);
}

TEST_F(DrawTest, TheScreenIsClearedToSkyBlueUnlessItsFirstCameraClearsAllOfIt) {
  const Color32 sky(115, 199, 250, 255), red(255, 0, 0, 255);
  struct Case {
    const char* name;
    Rect rect;
    CameraClearFlags flags;
    Color32 left, right;  // at x 10 and x 80 of 96
  } cases[] = {
      {"whole screen", Rect(0, 0, 1, 1), CameraClearFlags::SolidColor, red, red},
      {"left half", Rect(0, 0, 0.5f, 1), CameraClearFlags::SolidColor, red, sky},
      {"right half", Rect(0.5f, 0, 0.5f, 1), CameraClearFlags::SolidColor, sky, red},
      {"depth only", Rect(0, 0, 1, 1), CameraClearFlags::Depth, sky, sky},
  };
  Camera* cam = AddOrthoCamera(nullptr);
  cam->SetBackgroundColor(Color(1, 0, 0, 1));
  for (const Case& c : cases) {
    // Paint the screen over first, so that a missing clear shows.
    RenderSystem::ClearActive(true, true, Color(0, 1, 0, 1));
    cam->SetRect(c.rect);
    cam->SetClearFlags(c.flags);
    engine::testing::RunFrames(1);
    EXPECT_EQ(ScreenPixel(10, 10), c.left) << c.name;
    EXPECT_EQ(ScreenPixel(80, 10), c.right) << c.name;
  }
}

// The frame's counts of what it asked of the driver: two quads of one
// material switch program and material once, their meshes go to the GPU
// once and again only when they change, and a frame that is not drawn asks
// for nothing.
TEST_F(DrawTest, TheFrameCountsWhatItAskedOfTheDriver) {
  auto rt = RenderTexture::Create(32, 32);
  AddOrthoCamera(rt);
  auto material = Unlit(Color(1, 0, 0, 1));
  auto changing = Quad(1.0f, 1.0f);
  MeshRenderer* left = AddMesh(Quad(1.0f, 1.0f), material, {-2, 0, 0});
  AddMesh(changing, material, {2, 0, 0});
  engine::testing::RunFrames(1);
  RenderStats first = RenderSystem::lastFrameStats();
  EXPECT_EQ(first.drawCalls, 2);
  EXPECT_EQ(first.programChanges, 1);
  EXPECT_EQ(first.materialChanges, 1);
  EXPECT_EQ(first.meshUploads, 2);
  EXPECT_GE(first.uniformUploads, 3) << "the colour once, a matrix a draw";

  engine::testing::RunFrames(1);
  EXPECT_EQ(RenderSystem::lastFrameStats().drawCalls, 0) << "at rest nothing is drawn";

  left->transform()->SetPosition({-3, 0, 0});
  engine::testing::RunFrames(1);
  EXPECT_EQ(RenderSystem::lastFrameStats().drawCalls, 2);
  EXPECT_EQ(RenderSystem::lastFrameStats().meshUploads, 0) << "a moved mesh is not sent again";

  changing->SetVertices({{1, -1, 0}, {1, 1, 0}, {3, 1, 0}, {3, -1, 0}});
  engine::testing::RunFrames(1);
  EXPECT_EQ(RenderSystem::lastFrameStats().meshUploads, 1) << "only the changed mesh is sent";
  EXPECT_EQ(ReadPixel(*rt, 30, 16), Color32(255, 0, 0, 255)) << "and drawn as it is now";
}

// Draws sent together share what they can: each still gets its own blending,
// values and scissor.
TEST_F(DrawTest, DrawsSentTogetherEachGetWhatTheyNeedAndShareTheRest) {
  engine::testing::RunFrames(1);  // the screen (96 x 64) in sky blue
  auto plain = [](Color c, BlendMode blend) {
    auto m = Unlit(c);
    RenderState& state = m->renderState();
    state.blend = blend;
    state.zTest = CompareFunction::Always;
    state.zWrite = false;
    state.cull = CullMode::Off;
    return m;
  };
  auto red = plain(Color(1, 0, 0, 1), BlendMode::Opaque);
  auto halfBlue = plain(Color(0, 0, 1, 0.5f), BlendMode::Alpha);
  MaterialPropertyBlock green;
  green.SetColor("_Color", Color(0, 1, 0, 0.5f));
  auto quad = Quad(0.5f, 0.5f);
  // A unit quad over columns [x0, x1) and rows [y0, y1) of the screen.
  auto draw = [&](Material& m, float x0, float x1, float y0, float y1) {
    RenderSystem::ImmediateDraw d;
    d.mesh = quad.get();
    d.material = &m;
    d.model = glm::scale(glm::translate(Matrix4x4(1.0f), Vector3((x0 + x1) / 2, (y0 + y1) / 2, 0)),
                         Vector3(x1 - x0, y1 - y0, 1));
    return d;
  };
  std::vector<RenderSystem::ImmediateDraw> draws = {
      draw(*red, 0, 32, 0, 64),
      draw(*halfBlue, 16, 48, 0, 64),  // blended over the red and the sky
      draw(*halfBlue, 48, 64, 0, 64),  // in the block's green
      draw(*halfBlue, 64, 80, 0, 64),  // in its own blue again
      draw(*red, 80, 88, 0, 64),       // only inside the scissor's lower half
      draw(*halfBlue, 88, 96, 0, 64),  // all of its height again
  };
  draws[2].block = &green;
  draws[4].scissor = Rect(0, 0, 96, 32);
  // Drawn over the screen in a frame, as overlays draw.
  const Connection overlay = RenderSystem::afterCameras().Add(
      [&] { RenderSystem::DrawMeshesNow(draws, Matrix4x4(1.0f), glm::ortho(0.0f, 96.0f, 0.0f, 64.0f, -10.0f, 10.0f)); });
  RenderSystem::RequestRedraw();
  engine::testing::RunFrames(1);
  RenderSystem::afterCameras().Remove(overlay);
  const RenderStats asked = RenderSystem::lastFrameStats();

  const Color32 sky(115, 199, 250, 255), blueOverSky(57, 99, 253, 255);
  const std::pair<Color32, Color32> seen[] = {
      {ScreenPixel(8, 48), Color32(255, 0, 0, 255)},     {ScreenPixel(24, 48), Color32(128, 0, 128, 255)},
      {ScreenPixel(40, 48), blueOverSky},                {ScreenPixel(56, 48), Color32(57, 227, 125, 255)},
      {ScreenPixel(72, 48), blueOverSky},                {ScreenPixel(84, 16), Color32(255, 0, 0, 255)},
      {ScreenPixel(84, 48), sky},                        {ScreenPixel(92, 48), blueOverSky},
  };
  for (std::size_t i = 0; i < std::size(seen); ++i) ExpectNear(seen[i].first, seen[i].second, 2);
  EXPECT_EQ(asked.drawCalls, 6);
  EXPECT_EQ(asked.programChanges, 1) << "one program for all";
  EXPECT_EQ(asked.stateChanges, 4) << "set at first, then only where the blending changes";
}

TEST_F(DrawTest, AMatrixTheProgramHoldsIsNotSentAgainAndAnyOtherIs) {
  engine::testing::RunFrames(1);  // the screen (96 x 64) in sky blue
  auto red = Unlit(Color(1, 0, 0, 1));
  auto blue = Unlit(Color(0, 0, 1, 1));
  auto quad = Quad(0.5f, 0.5f);
  // A unit quad over columns [x0, x1) of the screen, all of its height.
  auto at = [](float x0, float x1) {
    return glm::scale(glm::translate(Matrix4x4(1.0f), Vector3((x0 + x1) / 2, 32, 0)), Vector3(x1 - x0, 64, 1));
  };
  auto drawFrame = [&](std::vector<RenderSystem::ImmediateDraw> draws, const Matrix4x4& projection) {
    const Connection overlay =
        RenderSystem::afterCameras().Add([&] { RenderSystem::DrawMeshesNow(draws, Matrix4x4(1.0f), projection); });
    RenderSystem::RequestRedraw();
    engine::testing::RunFrames(1);
    RenderSystem::afterCameras().Remove(overlay);
    return RenderSystem::lastFrameStats().uniformUploads;
  };
  const Matrix4x4 screen = glm::ortho(0.0f, 96.0f, 0.0f, 64.0f, -10.0f, 10.0f);
  auto draw = [&](Material& m, const Matrix4x4& model) {
    RenderSystem::ImmediateDraw d;
    d.mesh = quad.get();
    d.material = &m;
    d.model = model;
    return d;
  };

  // Two materials of one program: the second draw at the same place sends
  // its colour but not the place again; at another place it sends both.
  const int apart = drawFrame({draw(*red, at(0, 32)), draw(*blue, at(32, 64))}, screen);
  EXPECT_EQ(ScreenPixel(16, 32), Color32(255, 0, 0, 255));
  EXPECT_EQ(ScreenPixel(48, 32), Color32(0, 0, 255, 255));
  const int together = drawFrame({draw(*red, at(0, 32)), draw(*blue, at(0, 32))}, screen);
  EXPECT_EQ(ScreenPixel(16, 32), Color32(0, 0, 255, 255)) << "the second draw covers the first";
  EXPECT_EQ(ScreenPixel(48, 32), Color32(115, 199, 250, 255));
  EXPECT_LT(together, apart);

  // The same model under another projection lands where that one puts it.
  drawFrame({draw(*red, at(0, 32))}, glm::ortho(-32.0f, 64.0f, 0.0f, 64.0f, -10.0f, 10.0f));
  EXPECT_EQ(ScreenPixel(48, 32), Color32(255, 0, 0, 255));
  EXPECT_EQ(ScreenPixel(16, 32), Color32(115, 199, 250, 255));
  // And back under the first, in the next frame, where it was.
  drawFrame({draw(*blue, at(0, 32))}, screen);
  EXPECT_EQ(ScreenPixel(16, 32), Color32(0, 0, 255, 255));
  EXPECT_EQ(ScreenPixel(48, 32), Color32(115, 199, 250, 255));
}

TEST_F(DrawTest, AFrameThatWouldShowThePictureOnTheScreenIsNotDrawn) {
  engine::testing::RunFrames(1);
  EXPECT_TRUE(RenderSystem::frameDrawn()) << "the first frame draws";
  engine::testing::RunFrames(1);
  EXPECT_FALSE(RenderSystem::frameDrawn()) << "no camera, nothing changed";

  // Each of these draws the next frame, and only that one.
  auto tex = Texture2D::Create(2, 2);
  auto mesh = Quad();
  auto material = Unlit(Color::White());
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"asked", [] { RenderSystem::RequestRedraw(); }},
      {"texture pixels", [&] { tex->SetPixel(0, 0, Color32(1, 2, 3, 4)); }},
      {"texture sampling", [&] { tex->SetFilterMode(FilterMode::Point); }},
      {"drawn outside the frame",
       [&] { RenderSystem::DrawMeshNow(*mesh, Matrix4x4(1.0f), *material, 0, Matrix4x4(1.0f), Matrix4x4(1.0f)); }},
      {"screen cleared outside the frame", [] { RenderSystem::ClearActive(true, true, Color(1, 0, 0, 1)); }},
  };
  for (const auto& [name, change] : changes) {
    change();
    engine::testing::RunFrames(1);
    EXPECT_TRUE(RenderSystem::frameDrawn()) << name;
    EXPECT_EQ(ScreenPixel(10, 10), Color32(115, 199, 250, 255)) << name;
    engine::testing::RunFrames(1);
    EXPECT_FALSE(RenderSystem::frameDrawn()) << name;
  }

  // A camera draws when what it sees changes, also into a texture of its
  // own (which the screen then shows); a picture at rest is not drawn again.
  Camera* cam = AddOrthoCamera(RenderTexture::Create(8, 8));
  MeshRenderer* quad = AddMesh(mesh, Unlit(Color(0, 0, 1, 1)), Vector3(0.0f));
  engine::testing::RunFrames(1);
  EXPECT_TRUE(RenderSystem::frameDrawn()) << "a new camera draws";
  int pictures = RenderSystem::picturesDrawn();
  engine::testing::RunFrames(3);
  EXPECT_EQ(RenderSystem::picturesDrawn(), pictures) << "at rest";
  EXPECT_FALSE(RenderSystem::frameDrawn()) << "at rest";
  auto other = Quad(2.0f, 2.0f);
  auto* light = SceneObject::Create("light")->AddComponent<Light>();
  const std::pair<const char*, std::function<void()>> seen[] = {
      {"moved", [&] { quad->transform()->SetLocalPosition(Vector3(0.5f, 0.0f, 0.0f)); }},
      {"turned", [&] { quad->transform()->SetLocalEulerAngles(Vector3(0.0f, 0.0f, 10.0f)); }},
      {"material colour", [&] { quad->sharedMaterial()->SetColor(Color(0, 1, 0, 1)); }},
      {"property block", [&] {
         MaterialPropertyBlock block;
         block.SetColor("_Color", Color(1, 0, 1, 1));
         quad->SetPropertyBlock(block);
       }},
      {"mesh", [&] { quad->GetComponent<MeshFilter>()->SetSharedMesh(other); }},
      {"mesh edited", [&] { other->SetColors(std::vector<Color>(other->vertexCount(), Color(1, 1, 0, 1))); }},
      {"sorting order", [&] { quad->SetSortingOrder(3); }},
      {"renderer disabled", [&] { quad->SetEnabled(false); }},
      {"renderer enabled", [&] { quad->SetEnabled(true); }},
      {"camera moved", [&] { cam->transform()->SetLocalPosition(Vector3(0.25f, 0.0f, -10.0f)); }},
      {"camera background", [&] { cam->SetBackgroundColor(Color(0, 0, 0, 1)); }},
      {"light", [&] { light->SetIntensity(0.5f); }},
      {"ambient", [] { RenderSettings::SetAmbientSkyColor(Color(0.5f, 0.5f, 0.5f, 1)); }},
  };
  for (const auto& [name, change] : seen) {
    change();
    engine::testing::RunFrames(1);
    EXPECT_GT(RenderSystem::picturesDrawn(), pictures) << name;
    EXPECT_TRUE(RenderSystem::frameDrawn()) << name << ": the screen shows the texture's new picture";
    pictures = RenderSystem::picturesDrawn();
    engine::testing::RunFrames(1);
    EXPECT_EQ(RenderSystem::picturesDrawn(), pictures) << name << ": then at rest again";
  }
  // The same value set again changes nothing.
  quad->sharedMaterial()->SetColor(quad->sharedMaterial()->color());
  engine::testing::RunFrames(1);
  EXPECT_EQ(RenderSystem::picturesDrawn(), pictures);
  // Whoever reads each picture back gets one every frame.
  const Connection reader = cam->onPostRender.Add([](Camera*) {});
  engine::testing::RunFrames(2);
  EXPECT_EQ(RenderSystem::picturesDrawn(), pictures + 2);
  cam->onPostRender.Remove(reader);
  Object::DestroyImmediate(quad->sceneObject());
  cam->SetEnabled(false);
  engine::testing::RunFrames(2);
  EXPECT_FALSE(RenderSystem::frameDrawn());

  // A camera whose picture only code reads (a capture's) draws in the frames
  // it wants, and never makes the screen draw.
  auto picture = RenderTexture::Create(8, 8);
  picture->SetReadBackOnly(true);
  Camera* film = AddOrthoCamera(picture);
  film->SetBackgroundColor(Color(1, 0, 0, 1));
  int asked = 0, drawn = 0;
  film->SetDrawsWhen([&] { return ++asked % 2 == 0; });
  film->onPostRender.Add([&](Camera*) { ++drawn; });
  for (int i = 0; i < 4; ++i) {
    engine::testing::RunFrames(1);
    EXPECT_FALSE(RenderSystem::frameDrawn()) << "frame " << i;
  }
  EXPECT_EQ(asked, 4);
  EXPECT_EQ(drawn, 2);
  EXPECT_EQ(ReadPixel(*picture, 4, 4), Color32(255, 0, 0, 255));
  RenderSystem::RequestRedraw();
  engine::testing::RunFrames(1);
  EXPECT_TRUE(RenderSystem::frameDrawn()) << "the screen still draws when it changes";
  EXPECT_EQ(ScreenPixel(10, 10), Color32(115, 199, 250, 255)) << "without the film's picture";

  // A screen camera that skips a frame neither draws nor clears the screen.
  Camera* screen = AddOrthoCamera(nullptr);
  screen->SetBackgroundColor(Color(0, 1, 0, 1));
  bool wanted = false;
  screen->SetDrawsWhen([&] { return wanted; });
  engine::testing::RunFrames(1);
  EXPECT_EQ(ScreenPixel(10, 10), Color32(115, 199, 250, 255));
  wanted = true;
  engine::testing::RunFrames(1);
  EXPECT_EQ(ScreenPixel(10, 10), Color32(0, 255, 0, 255));
}


// At rest, moves draw at the pace asked for; any other change draws at
// once, and a read of the screen always shows what stands there now.
TEST_F(DrawTest, AtRestMovesDrawAtTheirPaceAndAReadShowsTheCurrentPicture) {
  struct PaceReset {
    ~PaceReset() { RenderSystem::SetRestingPace(0.0f, 1); }
  } reset;
  // 32 target pixels over 10 units: 3.2 pixels a unit.
  AddOrthoCamera(RenderTexture::Create(32, 32));
  MeshRenderer* quad = AddMesh(Quad(), Unlit(Color(0, 0, 1, 1)), Vector3(0.0f));
  engine::testing::RunFrames(1);
  RenderSystem::SetRestingPace(1.0f, 3);
  struct Case {
    const char* name;
    float step;  // units a frame
    int drawn;   // pictures drawn over 12 frames
  };
  const Case cases[] = {
      {"standing still", 0.0f, 0},
      {"a slow drift, a pixel at a time", 0.1f, 3},  // 0.32 pixels a frame: every 4th
      {"a steady motion, every third frame", 0.4f, 4},
  };
  for (const Case& c : cases) {
    float x = 0.0f;
    quad->transform()->SetLocalPosition(Vector3(0.0f));
    engine::testing::RunFrames(4);
    const int before = RenderSystem::picturesDrawn();
    for (int i = 0; i < 12; ++i) {
      x += c.step;
      quad->transform()->SetLocalPosition(Vector3(x, 0.0f, 0.0f));
      engine::testing::RunFrames(1);
    }
    EXPECT_EQ(RenderSystem::picturesDrawn() - before, c.drawn) << c.name;
  }
  // A change of what is drawn does not wait for the pace.
  engine::testing::RunFrames(1);
  int before = RenderSystem::picturesDrawn();
  quad->sharedMaterial()->SetColor(Color(1, 0, 0, 1));
  engine::testing::RunFrames(1);
  EXPECT_EQ(RenderSystem::picturesDrawn(), before + 1);

  // On the screen (96 x 64 pixels, 6.4 a unit): a move under the step is
  // not drawn, but a read of the screen shows the quad where it stands.
  Object::DestroyImmediate(quad->sceneObject());
  AddOrthoCamera(nullptr)->SetBackgroundColor(Color(1, 1, 1, 1));
  MeshRenderer* onScreen = AddMesh(Quad(), Unlit(Color(0, 0, 1, 1)), Vector3(0.0f));
  engine::testing::RunFrames(1);
  EXPECT_EQ(ScreenPixel(58, 32), Color32(255, 255, 255, 255));
  RenderSystem::SetRestingPace(8.0f, 1);
  onScreen->transform()->SetLocalPosition(Vector3(1.0f, 0.0f, 0.0f));
  engine::testing::RunFrames(1);
  EXPECT_FALSE(RenderSystem::frameDrawn()) << "6.4 pixels: under the step";
  EXPECT_EQ(ScreenPixel(58, 32), Color32(0, 0, 255, 255)) << "the read shows the quad where it is now";
  before = RenderSystem::picturesDrawn();
  engine::testing::RunFrames(1);
  EXPECT_EQ(RenderSystem::picturesDrawn(), before) << "what the read drew is current";
}

// At rest, a texture that only saw moves draws again round what came to its
// pace and keeps the rest; a renderer that moved less stays where it was
// drawn until its own pace. Drawing every move at once draws it whole.
TEST_F(DrawTest, AtRestATextureDrawsAgainOnlyRoundWhatMoved) {
  struct PaceReset {
    ~PaceReset() { RenderSystem::SetRestingPace(0.0f, 1); }
  } reset;
  // 64 target pixels over 10 units: 6.4 pixels a unit, world x -5 at pixel 0.
  auto rt = RenderTexture::Create(64, 64);
  AddOrthoCamera(rt)->SetBackgroundColor(Color(1, 1, 1, 1));
  AddMesh(Quad(1.5f, 4.0f), Unlit(Color(0, 0, 1, 1)), Vector3(-3.0f, 0.0f, 0.0f));
  MeshRenderer* mover = AddMesh(Quad(0.5f, 0.5f), Unlit(Color(1, 0, 0, 1)), Vector3(2.0f, 2.0f, 0.0f));
  MeshRenderer* slow = AddMesh(Quad(0.5f, 0.5f), Unlit(Color(0, 1, 0, 1)), Vector3(2.0f, -2.0f, 0.0f));
  engine::testing::RunFrames(1);
  const long long whole = 64 * 64;
  EXPECT_EQ(RenderSystem::lastFrameStats().pixelsCovered, whole);
  RenderSystem::SetRestingPace(1.0f, 1);

  // The mover goes 6.4 pixels to the right, the slow one 0.64.
  mover->transform()->SetLocalPosition(Vector3(3.0f, 2.0f, 0.0f));
  slow->transform()->SetLocalPosition(Vector3(2.1f, -2.0f, 0.0f));
  engine::testing::RunFrames(1);
  const long long covered = RenderSystem::lastFrameStats().pixelsCovered;
  EXPECT_GT(covered, 0);
  EXPECT_LT(covered, whole / 8) << "only round the mover";
  EXPECT_EQ(ReadPixel(*rt, 43, 45), Color32(255, 255, 255, 255)) << "where the mover was";
  EXPECT_EQ(ReadPixel(*rt, 51, 45), Color32(255, 0, 0, 255)) << "where it is";
  EXPECT_EQ(ReadPixel(*rt, 10, 32), Color32(0, 0, 255, 255)) << "what stood still is kept";
  EXPECT_EQ(ReadPixel(*rt, 48, 19), Color32(255, 255, 255, 255)) << "the slow one waits for its pace";

  // Once the slow one has come a pixel further, it draws where it is.
  slow->transform()->SetLocalPosition(Vector3(2.3f, -2.0f, 0.0f));
  engine::testing::RunFrames(1);
  EXPECT_LT(RenderSystem::lastFrameStats().pixelsCovered, whole / 8);
  EXPECT_EQ(ReadPixel(*rt, 48, 19), Color32(0, 255, 0, 255));
  EXPECT_EQ(ReadPixel(*rt, 42, 19), Color32(255, 255, 255, 255));
  EXPECT_EQ(ReadPixel(*rt, 51, 45), Color32(255, 0, 0, 255));

  // Every move at once (a headless run, a finger at work): drawn whole.
  RenderSystem::SetRestingPace(0.0f, 1);
  mover->transform()->SetLocalPosition(Vector3(2.0f, 2.0f, 0.0f));
  engine::testing::RunFrames(1);
  EXPECT_EQ(RenderSystem::lastFrameStats().pixelsCovered, whole);
  EXPECT_EQ(ReadPixel(*rt, 43, 45), Color32(255, 0, 0, 255));
}

}  // namespace
}  // namespace engine::render::testing
