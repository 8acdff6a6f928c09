/*
 * Answers questions about the current context through the current surface, whose address serves as
 * the context's number.
 */
#include "engine/render/gl_context.h"

#include <epoxy/gl.h>

#include <string>

#include "engine/core/exception.h"
#include "engine/render/gl_surface.h"

namespace engine::render {

std::uintptr_t GlContext::Current() { return reinterpret_cast<std::uintptr_t>(CurrentSurface()); }

void GlContext::Require(const char* what) {
  if (!Available()) throw InvalidOperationException(std::string(what) + " needs a GL surface, and there is none");
}

int GlContext::MaxTextureSize() {
  if (!Available()) return 4096;
  GLint size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
  // A query that yields nothing usable gets the same fallback as having no context.
  return size > 0 ? size : 4096;
}

}  // namespace engine::render
