#pragma once
// The interface's icons, drawn at start-up into textures instead of being
// shipped as pictures: white shapes with soft edges, tinted by whoever
// shows them.
#include <memory>

namespace engine::render {
class Sprite;
}

namespace Skitmaster {

class UIIcons {
 public:
  enum class EIcon { BackArrow = 0, ForwardArrow = 1, Home = 2, X = 3, CheckMark = 4, Play = 5, Trash = 6, Star = 7, Pause = 8, Replay = 9, Camera = 10, Undo = 11 };
  static constexpr int SIZE = 96;
  // The icon as a sprite of SIZE x SIZE pixels (one pixel per UI unit);
  // made once and shared.
  static std::shared_ptr<engine::render::Sprite> Get(EIcon icon);
};

}  // namespace Skitmaster
