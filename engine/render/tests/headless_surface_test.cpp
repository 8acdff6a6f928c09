/*
 * Clears a headless surface to orange and reads one pixel back through OpenGL, which shows that a
 * context and its framebuffer work with no display attached.
 */
#include <gtest/gtest.h>
#include <epoxy/gl.h>

#include "engine/render/gl_surface.h"

namespace engine::render {
namespace {

TEST(HeadlessSurfaceTest, DrawsWithoutAnyDisplay) {
  std::string error;
  auto surface = CreateHeadlessSurface(64, 32, error);
  ASSERT_NE(surface, nullptr) << error;
  EXPECT_TRUE(surface->headless());
  EXPECT_EQ(surface->width(), 64);
  glBindFramebuffer(GL_FRAMEBUFFER, surface->screenFramebuffer());
  glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  unsigned char px[4] = {};
  glReadPixels(3, 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
  EXPECT_EQ(px[0], 255);
  // Green 0.5 scales to 127.5, which a driver may round either way, hence the tolerance of 1.
  EXPECT_NEAR(px[1], 128, 1);
  EXPECT_EQ(px[2], 0);
  EXPECT_EQ(px[3], 255);
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  ASSERT_NE(version, nullptr);
  EXPECT_GE(epoxy_gl_version(), 33) << version;
}

}  // namespace
}  // namespace engine::render
