#pragma once
// The intro video that plays over the start screen and, after start-up,
// over the main menu until it ends or is tapped. A tap goes to every live
// component that answers IAppIntroVideoTapHandler (the start screen and the
// main menu); they fade it to white and stop it.
#include "engine/core/component.h"
#include "engine/ui/graphic.h"
#include "platform/video/media_player.h"

namespace Skitmaster {

class AppIntroVideo;

class IAppIntroVideoTapHandler {
 public:
  virtual ~IAppIntroVideoTapHandler() = default;
  virtual void OnAppIntroVideoTap(AppIntroVideo* introVideo) = 0;
};

class AppIntroVideo : public engine::Component {
 public:
  static constexpr float FADE_TO_WHITE_DURATION = 0.25f;

  platform::video::MediaPlayer* MediaPlayer() const { return _mediaPlayer.Get(); }
  engine::ui::Image* FadeToWhite() const { return _fadeToWhite.Get(); }
  // Scene wiring: the player, the full-screen fade image, and the picture
  // that shows the player's frames.
  void SetParts(platform::video::MediaPlayer* mediaPlayer, engine::ui::Image* fadeToWhite,
                engine::ui::RawImage* display);

  // Bound to a tap on the video.
  void OnTap();
  // Fades a white sheet in over the video, then stops the video.
  void StopAndFadeToWhite();
  bool IsFadingToWhite() const { return _fading; }

 protected:
  void LateUpdate() override;

 private:
  engine::Ref<platform::video::MediaPlayer> _mediaPlayer;
  engine::Ref<engine::ui::Image> _fadeToWhite;
  engine::Ref<engine::ui::RawImage> _display;
  bool _fading = false;
};

}  // namespace Skitmaster
