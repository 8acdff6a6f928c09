#pragma once
// The GL context that render objects live in. GPU objects are made lazily,
// on first use, so that meshes, textures and materials also work (on the CPU
// side) in code that has no context; they are released only while the
// context they were made in is still current.
#include <cstdint>

namespace engine::render {

class GlContext {
 public:
  // A number that changes whenever the current surface changes (0: none).
  static std::uintptr_t Current();
  static bool Available() { return Current() != 0; }
  // Throws InvalidOperationException naming `what` when there is no context.
  static void Require(const char* what);
  // The largest texture side the context takes (GL_MAX_TEXTURE_SIZE); 4096
  // without a context.
  static int MaxTextureSize();
};

}  // namespace engine::render
