/*
 * Opens a resizable SDL window with an OpenGL 3.3 core context and hands it out as a GlSurface, or
 * returns null with the reason in `error`.
 */
#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include "engine/render/gl_surface.h"

namespace engine::render {

namespace {

class WindowSurface : public GlSurface {
 public:
  // The context goes before the window it was made for. Either may be null after a failed Init.
  ~WindowSurface() override {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (CurrentSurface() == this) SetCurrentSurface(nullptr);
  }

  bool Init(int width, int height, const std::string& title, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      error = std::string("SDL could not start its video: ") + SDL_GetError();
      return false;
    }
    // SDL reads these attributes while creating the window and context, so they must be set before
    // both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
      error = std::string("SDL could not open a window: ") + SDL_GetError();
      return false;
    }
    // This also makes the context current, which the swap interval call below needs.
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
      error = std::string("SDL could not create an OpenGL 3.3 core context: ") + SDL_GetError();
      return false;
    }
    SDL_GL_SetSwapInterval(1);
    // Size in pixels, not window units: 800x600 on a 2x high-DPI display gives 1600x1200.
    SDL_GL_GetDrawableSize(window_, &width_, &height_);
    return true;
  }

  unsigned screenFramebuffer() const override { return 0; }
  void Present() override { SDL_GL_SwapWindow(window_); }
  // False makes ReadScreen redraw when the last frame drew nothing.
  bool headless() const override { return false; }

 private:
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
};

}  // namespace

std::unique_ptr<GlSurface> CreateWindowSurface(int width, int height, const std::string& title, std::string& error) {
  auto surface = std::make_unique<WindowSurface>();
  // Returning here destroys the surface, which frees a window left without a context.
  if (!surface->Init(width, height, title, error)) return nullptr;
  return surface;
}

}  // namespace engine::render
