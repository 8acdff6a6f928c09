#pragma once
// The interstitial screens: a short full-screen video between the story arc
// and the first screen of a scene (and, switched off, a tutorial between
// genre select and the story arc). The video fills the screen, cropped
// rather than stretched; when it ends, fails or is tapped, the screen runs
// the action that opens the next screen, once.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "data/db/rows.h"
#include "engine/core/math.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "platform/video/media_player.h"
#include "screens/flow/app_screens.h"

namespace Skitmaster {

class InterstitialController : public ScreenController {
 public:
  static constexpr bool STORY_ARC_INTERSTITIALS_ENABLED = true;
  static constexpr bool GENRE_INTERSTITIALS_ENABLED = false;
  static constexpr const char* TUTORIAL_VIDEO = "Interstitials/Tutorial.mp4";

  class RequiredData : public IRequiredData {
   public:
    RequiredData(std::string videoPath, std::function<bool()> proceed)
        : VideoPath(std::move(videoPath)), ProceedToNextScreenDelegate(std::move(proceed)) {}
    bool Verify() const override { return static_cast<bool>(ProceedToNextScreenDelegate); }
    // Relative to the read-only assets folder.
    std::string VideoPath;
    // Opens the screen after the video; true when the flow took the request.
    std::function<bool()> ProceedToNextScreenDelegate;
  };

  InterstitialController(engine::Component* eventSystem) { _eventSystem = eventSystem; }

  // The scene's video, then setting select for the scene. True when the
  // flow took the request.
  static bool ProceedToStoryArcInterstitialScreen(const Cartoons::Cartoon& cartoon,
                                                  const std::optional<Cartoons::Genre>& genre,
                                                  const Cartoons::CartoonScene& scene);
  static bool ProceedToGenreInterstitialScreen(const Cartoons::Genre& genre);
  // Without `showInterstitial` the next screen opens at once.
  static bool ProceedToScreen(std::shared_ptr<RequiredData> requiredData, EScreens interstitialScreen,
                              bool showInterstitial);

  // "GENRES/{genre title without spaces}/GENRE-{same}-{ToPascalCase(scene type title)}-Video.mp4".
  static std::string StoryArcVideoPath(const std::string& genreTitle, const std::string& sceneTypeTitle);
  // Lower case but for the first character: "THE END" gives "The end".
  static std::string ToPascalCase(const std::string& text);
  // Screen wider than the content: the middle band of the content's height;
  // otherwise the middle band of its width.
  static engine::Rect AspectFillUVRect(float screenAspectRatio, float contentAspectRatio);

  // The screen it stands for (one component serves both interstitials).
  EScreens GetScreenName() const override { return _screen; }
  engine::FrameTask OnStateFlowEnterState(std::string previousState, std::string currentState) override;
  engine::FrameTask OnStateFlowExitState(std::string currentState, std::string nextState) override;

  void OnClick() { ProceedToNextScreen(); }
  void ProceedToNextScreen();

  const std::shared_ptr<RequiredData>& Record() const { return _requiredData; }
  platform::video::MediaPlayer* Player() const { return _mediaPlayer.Get(); }

  // The screen for `screen` (one of the two interstitial screens).
  static void BuildScene(engine::Scene& scene, EScreens screen);

 protected:
  void ScreenStart() override;
  void LateUpdate() override;

 private:
  void OnMediaPlayerEvent(platform::video::MediaPlayer::EventType type, platform::video::MediaPlayer::ErrorCode code);

  EScreens _screen = EScreens::StoryArcInterstitial;
  engine::Ref<engine::ui::CanvasGroup> _rootCanvasGroup;
  engine::Ref<platform::video::MediaPlayer> _mediaPlayer;
  engine::Ref<engine::ui::RawImage> _display;
  std::shared_ptr<RequiredData> _requiredData;
  bool _proceeded = false;
};

}  // namespace Skitmaster
