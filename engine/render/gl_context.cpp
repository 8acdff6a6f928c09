#include "engine/render/gl_context.h"

#include <string>

#include "engine/core/exception.h"
#include "engine/render/gl_surface.h"

namespace engine::render {

std::uintptr_t GlContext::Current() { return reinterpret_cast<std::uintptr_t>(CurrentSurface()); }

void GlContext::Require(const char* what) {
  if (!Available()) throw InvalidOperationException(std::string(what) + " needs a GL surface, and there is none");
}

}  // namespace engine::render
