#pragma once
// The painted pictures of the settings: backdrops, grounds, props and
// foreground layers, each a motif painted at the size a recipe asks for.
// Cut-out pictures (props, foregrounds, clouds) are transparent around
// their subject. Deterministic: the same motif and size, the same pixels.
#include <string>

#include "engine/render/png.h"

namespace tools::content {

// Throws std::runtime_error for a motif this tool cannot paint.
engine::render::Image SettingPicture(const std::string& motif, int width, int height);

}  // namespace tools::content
