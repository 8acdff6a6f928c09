#pragma once
// The stroke engine's shared vocabulary: its modes, join sides and caps, its
// error log, the one exception it raises and its default material.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/exception.h"

namespace engine::render {
class Material;
}

namespace Brushworks {

// Where a stroke object draws: a scene object of its own (Game), an
// off-screen preview texture (Editor) or a UI canvas (Canvas).
enum class Mode : std::int32_t { Game = 0, Editor = 1, Canvas = 2 };
// The side on which a ribbon line's join was built.
enum class Orientation : std::int32_t { None = 0, Right = 1, Left = 2 };
// The cap at an end of a ribbon or a segment: which half of the caps
// texture it shows.
enum class Cap : std::int32_t { None = 0, Right = 1, Left = 2 };

// Refused calls and build warnings go to the engine's error and warning logs.
class Log {
 public:
  static void Error(const std::string& text);
  static void Warning(const std::string& text);
};

// The default material of every stroke object, the built-in resource
// "BrushworksSolidBlack", loaded anew on every call (null when the app's
// resources are not there).
class SolidBlackMaterial {
 public:
  static constexpr const char* kResource = "BrushworksSolidBlack";
  static std::shared_ptr<engine::render::Material> Load();
};

// A point stroke whose mesh would pass the vertex limit: the draw fails with
// this and leaves the mesh empty, and the pen ends its stroke on it.
class TooManyVerticesException : public engine::InvalidOperationException {
 public:
  TooManyVerticesException() : engine::InvalidOperationException("too many vertices") {}
};

}  // namespace Brushworks
