/*
 * Builds small scenes for render tests and reads their pixels back. SetUp obtains the process-wide
 * GL surface, then installs the render system in the test's engine; the helpers add quads and a
 * camera, and ReadPixel fetches what was drawn.
 */
#include "engine/render/testing/render_fixture.h"

#include "engine/render/gl_surface.h"

namespace engine::render::testing {

GlSurface* HeadlessGl(int width, int height) {
  // Initialised once, so a failed creation is remembered as null and not tried again.
  static std::unique_ptr<GlSurface> surface = [&] {
    std::string error;
    auto s = CreateHeadlessSurface(width, height, error);
    if (s) SetCurrentSurface(s.get());
    return s;
  }();
  return surface.get();
}

void RenderTest::SetUp() {
  // GTEST_SKIP returns from SetUp, so nothing is installed without GL.
  if (!EnsureGl()) GTEST_SKIP() << "no headless GL here";
  RenderSystem::Install(engine());
}

std::shared_ptr<Mesh> RenderTest::Quad(float hw, float hh) {
  auto m = Mesh::Create("quad");
  m->SetVertices({{-hw, -hh, 0}, {-hw, hh, 0}, {hw, hh, 0}, {hw, -hh, 0}});
  m->SetUVs({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  // Clockwise as seen from -z, where AddOrthoCamera stands; turned half round, the quad is culled.
  m->SetTriangles({0, 1, 2, 0, 2, 3});
  m->RecalculateNormals();
  return m;
}

MeshRenderer* RenderTest::AddMesh(const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& material,
                                  const Vector3& position, const char* name) {
  SceneObject* o = SceneObject::Create(name);
  o->transform()->SetPosition(position);
  o->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
  auto* r = o->AddComponent<MeshRenderer>();
  r->SetSharedMaterial(material);
  return r;
}

Camera* RenderTest::AddOrthoCamera(const std::shared_ptr<RenderTexture>& target, float size) {
  SceneObject* o = SceneObject::Create("camera");
  o->transform()->SetPosition({0, 0, -10});
  auto* c = o->AddComponent<Camera>();
  c->SetOrthographic(true);
  // Half the view's height: 5 shows y -5 to 5, or 6.4 pixels a unit on a 64-pixel target.
  c->SetOrthographicSize(size);
  c->SetTargetTexture(target);
  c->SetBackgroundColor(Color::Clear());
  return c;
}

std::shared_ptr<Material> RenderTest::Unlit(const Color& c) {
  auto m = Material::Create(shaders::kUnlitTexture);
  m->SetColor(c);
  return m;
}

Color32 RenderTest::ReadPixel(RenderTexture& rt, int x, int y) {
  RenderTexture* previous = RenderTexture::active();
  RenderTexture::SetActive(&rt);
  Texture2D tex(1, 1);
  tex.ReadPixels(Rect(static_cast<float>(x), static_cast<float>(y), 1, 1), 0, 0);
  // Puts back the target that was active, so reading a pixel leaves the test's own choice in
  // place.
  RenderTexture::SetActive(previous);
  return tex.GetPixel32(0, 0);
}

}  // namespace engine::render::testing
