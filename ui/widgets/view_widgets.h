#pragma once
// Widgets that follow a view: a video that plays an intro and then loops a
// segment, the bars that frame what the record camera captures, and a quad
// scaled to fill an orthographic camera's view.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/render/camera.h"
#include "engine/ui/graphic.h"
#include "platform/video/media_player.h"

namespace Skitmaster {

// Keeps a video player inside its segments: it plays from StartFrom once and
// then loops between StartLoopFrom and EndAt (all in milliseconds).
class VideoSegments : public engine::Component {
 public:
  std::int32_t StartFrom = 0;
  std::int32_t StartLoopFrom = 0;
  std::int32_t EndAt = 0;

  void SetMediaPlayer(platform::video::MediaPlayer* player) { _mediaPlayer = player; }
  platform::video::MediaPlayer* MediaPlayer() const { return _mediaPlayer.Get(); }

 protected:
  void Start() override;
  void Update() override;

 private:
  engine::Ref<platform::video::MediaPlayer> _mediaPlayer;
};

// Four bars over the full view that leave open the part the record camera
// captures. They are laid out once, before the first frame, in the reference
// resolution of the canvas scaler of the canvas that holds the left bar.
class RecordBorder : public engine::Component {
 public:
  void SetBars(engine::ui::Image* left, engine::ui::Image* right, engine::ui::Image* top,
               engine::ui::Image* bottom) {
    _left = left;
    _right = right;
    _top = top;
    _bottom = bottom;
  }
  void SetCameras(engine::render::Camera* fullCamera, engine::render::Camera* recordCamera) {
    _fullCamera = fullCamera;
    _recordCamera = recordCamera;
  }
  // Lays the bars out now; false (logged) when a part it needs is missing.
  bool LayOut();

 protected:
  void Start() override { LayOut(); }

 private:
  engine::Ref<engine::ui::Image> _left, _right, _top, _bottom;
  engine::Ref<engine::render::Camera> _fullCamera, _recordCamera;
};

// Scales its object every frame so that a unit quad under it fills the
// camera's orthographic view.
class FillCamera : public engine::Component {
 public:
  void SetCamera(engine::render::Camera* camera) { _camera = camera; }
  static engine::Vector3 ScaleFor(const engine::render::Camera& camera);

 protected:
  void Update() override;

 private:
  engine::Ref<engine::render::Camera> _camera;
};

}  // namespace Skitmaster
