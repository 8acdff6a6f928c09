#pragma once
// Headless GL for tests and tools: one EGL surface for the whole program,
// and for render tests a fresh engine with the render phase for each test.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/gl_surface.h"
#include "engine/render/graphics.h"
#include "engine/render/lighting.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/testing/engine_fixture.h"

namespace engine::render::testing {

// The program's one headless GL surface, made and made current by the first
// call at the size it asks for; later calls get the same surface whatever
// they ask. Null when no headless GL can be made here.
GlSurface* HeadlessGl(int width = 96, int height = 64);
// True when the program has a headless GL surface (made on first call).
inline bool EnsureGl() { return HeadlessGl() != nullptr; }

class RenderTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override { RenderSettings::Reset(); }

  // A quad in the xy plane facing the camera (which looks along +z).
  static std::shared_ptr<Mesh> Quad(float halfWidth = 1.0f, float halfHeight = 1.0f);
  // An object drawing `mesh` with `material` at `position`.
  static MeshRenderer* AddMesh(const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& material,
                               const Vector3& position, const char* name = "quad");
  // An orthographic camera at z = -10 looking along +z into `target`.
  static Camera* AddOrthoCamera(const std::shared_ptr<RenderTexture>& target, float size = 5.0f);
  static std::shared_ptr<Material> Unlit(const Color& c);
  static Color32 ReadPixel(RenderTexture& rt, int x, int y);
};

}  // namespace engine::render::testing
