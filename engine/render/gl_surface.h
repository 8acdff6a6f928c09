#pragma once
// Where the renderer draws: an SDL2 window with an OpenGL 3.3 core context,
// or, headless, an EGL surfaceless context (no display at all) drawing into
// an off-screen framebuffer that stands for the screen. The host makes the
// program's surface and makes it current; tests and tools make a headless one
// of their own:
//   auto surface = render::CreateHeadlessSurface(64, 64, error);
//   render::SetCurrentSurface(surface.get());
#include <memory>
#include <string>

namespace engine::render {

class GlSurface {
 public:
  virtual ~GlSurface() = default;
  int width() const { return width_; }
  int height() const { return height_; }
  // The framebuffer that is "the screen" (0 for a window).
  virtual unsigned screenFramebuffer() const = 0;
  // Shows the frame (swaps a window's buffers; headless: finishes drawing).
  virtual void Present() = 0;
  virtual bool headless() const = 0;
  // Follows a window resize (headless surfaces keep their size).
  virtual void Resize(int width, int height) {
    width_ = width;
    height_ = height;
  }

 protected:
  int width_ = 0;
  int height_ = 0;
};

// Both return nullptr and set `error` when the context can't be made.
std::unique_ptr<GlSurface> CreateHeadlessSurface(int width, int height, std::string& error);
std::unique_ptr<GlSurface> CreateWindowSurface(int width, int height, const std::string& title, std::string& error);

// The surface the app is drawing on (nullptr in logic-only tests).
GlSurface* CurrentSurface();
void SetCurrentSurface(GlSurface* surface);

}  // namespace engine::render
