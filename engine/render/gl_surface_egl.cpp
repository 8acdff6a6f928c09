/*
 * Keeps the pointer to the current surface and builds the headless one, an EGL context without a
 * window that draws into its own framebuffer. Init makes the context current and then creates the
 * GL objects. SetCurrentSurface only changes the pointer and leaves EGL's current context as it
 * is.
 */
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include "engine/render/gl_surface.h"

namespace engine::render {

namespace {

// Not owned: whoever created the surface keeps it alive while it is set here.
GlSurface* g_current = nullptr;

class HeadlessSurface : public GlSurface {
 public:
  ~HeadlessSurface() override {
    if (display_ != EGL_NO_DISPLAY) {
      // GL names belong to a context, so deleting them under another one could hit that context's
      // objects.
      if (context_ != EGL_NO_CONTEXT && eglGetCurrentContext() == context_) {
        glDeleteFramebuffers(1, &fbo_);
        glDeleteRenderbuffers(2, buffers_);
      }
      eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
      eglTerminate(display_);
    }
    // Keeps CurrentSurface from returning a destroyed surface.
    if (g_current == this) g_current = nullptr;
  }

  bool Init(int width, int height, std::string& error) {
    width_ = width;
    height_ = height;
    // Asked without a display, since the extension is what makes it possible to get one.
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
      error = "EGL has no surfaceless platform (is Mesa's EGL installed?)";
      return false;
    }
    display_ = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, &major, &minor)) {
      error = "EGL surfaceless display could not be initialised";
      return false;
    }
    // Must come before the context is created: EGL's default API is OpenGL ES.
    if (!eglBindAPI(EGL_OPENGL_API)) {
      error = "EGL does not offer desktop OpenGL";
      return false;
    }
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                    EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                    EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // Finding no config is not fatal: the context is then requested without one, as drawing goes
    // to the framebuffer made below.
    if (!eglChooseConfig(display_, configAttribs, &config, 1, &count) || count == 0) config = nullptr;
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    context_ = eglCreateContext(display_, config ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttribs);
    if (context_ == EGL_NO_CONTEXT) {
      error = "EGL could not create an OpenGL 3.3 core context";
      return false;
    }
    if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) {
      error = "EGL could not make the context current";
      return false;
    }
    // GL calls need a current context, so this can't move above eglMakeCurrent.
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(2, buffers_);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers_[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers_[1]);
    // Depth and stencil share one buffer, attached below at the combined point.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers_[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, buffers_[1]);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      error = "the off-screen framebuffer is incomplete";
      return false;
    }
    // There is no window surface to give the viewport a size. The framebuffer also stays bound on
    // return.
    glViewport(0, 0, width, height);
    return true;
  }

  unsigned screenFramebuffer() const override { return fbo_; }
  // With no buffers to swap, this submits the commands without waiting for them to finish.
  void Present() override { glFlush(); }
  bool headless() const override { return true; }
  void Resize(int, int) override {}

 private:
  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLContext context_ = EGL_NO_CONTEXT;
  GLuint fbo_ = 0;
  GLuint buffers_[2] = {0, 0};
};

}  // namespace

std::unique_ptr<GlSurface> CreateHeadlessSurface(int width, int height, std::string& error) {
  auto surface = std::make_unique<HeadlessSurface>();
  // Returning here destroys the surface, and its destructor releases whatever Init had acquired.
  if (!surface->Init(width, height, error)) return nullptr;
  return surface;
}

GlSurface* CurrentSurface() { return g_current; }
void SetCurrentSurface(GlSurface* surface) { g_current = surface; }

}  // namespace engine::render
