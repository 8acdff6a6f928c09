#pragma once
// AppStartController: the start screen. When the flow enters it, it runs
// the one-time initialisation of the app in a fixed order, marks the app
// initialised and opens the main menu with the intro video still playing
// over it, or the screen that was opened on its own before start-up.
//
//   1. quality level, 60 frames per second, audio session    (guarded)
//   2. build settings, asset providers, database, catalog merge
//   3. log handler, crash reports, screen-reader notice,
//      app-state row and launch events, tween library        (guarded as one)
//
// A failure in 2 leaves the app on the start screen, not initialised, and
// says so in a native alert whose only button quits. A failure in a guarded
// step is logged and start-up goes on.
#include <memory>
#include <string>

#include "data/bundles/asset_providers.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/ui/graphic.h"
#include "framework/traces/performance_tracker.h"
#include "platform/video/media_player.h"
#include "screens/flow/app_screens.h"
#include "screens/intro/app_intro_video.h"

namespace Skitmaster {

class AppStartController : public ScreenController, public IAppIntroVideoTapHandler {
 public:
  static constexpr const char* SCREEN_NAME = "AppStart";
  static constexpr const char* TRACE_NAME = "startup";
  // The context of the start screen's texts in the locale table.
  static constexpr const char* LOCALE_CONTEXT = "AppStart";
  static constexpr int TARGET_FRAME_RATE = 60;
  // The intro video, in the read-only assets folder.
  static constexpr const char* INTRO_VIDEO = "Video/Intro.mp4";

  static constexpr const char* SCREEN_READER_TITLE = "Welcome!";
  static constexpr const char* SCREEN_READER_MESSAGE =
      "Skitmaster is a storytelling tool that lets you draw, animate, narrate, and record stories. At this time, "
      "Skitmaster doesn't support assistive tools, like screen readers.";
  static constexpr const char* SCREEN_READER_CONTINUE = "Continue";
  static constexpr const char* SCREEN_READER_EXIT = "Exit";

  static constexpr const char* STARTUP_ERROR_TITLE = "Skitmaster couldn\u2019t get ready";
  static constexpr const char* STARTUP_ERROR_MESSAGE =
      "Something went wrong while Skitmaster was getting ready. Please quit and open it again.";
  static constexpr const char* QUIT_BUTTON = "QUIT";

  EScreens GetScreenName() const override { return EScreens::AppStart; }

  // Scene wiring: the intro's canvas (its root object), its player and the
  // picture that shows the video.
  void SetIntro(engine::SceneObject* appIntroCanvas, platform::video::MediaPlayer* appIntroMediaPlayer,
                engine::ui::RawImage* appIntroDisplay);
  engine::SceneObject* AppIntroCanvas() const { return _appIntroCanvas.Get(); }
  platform::video::MediaPlayer* AppIntroMediaPlayer() const { return _appIntroMediaPlayer.Get(); }

  // The initialisation, which fills `data` in (the build settings and the
  // asset providers) and traces its steps in `traces`; the catalog merge
  // runs its frame tasks on `runner`.
  static engine::FrameTask InitializeApplication(engine::Component* runner, Cartoons::ApplicationData& data,
                                                 PerformanceTracker& traces);
  static void CalcAssetProviders(std::shared_ptr<Cartoons::IAssetProvider>& assetProvider,
                                 std::shared_ptr<Cartoons::IAssetProvider>& characterAssetProvider);
  static void DetectScreenReaders();
  static void JumpToScreen(Vorlo::StateFlow::StateFlowManager* manager, EScreens jumpToScreen);
  static engine::FrameTask SetVideoDisplayFullScreenUVRect(platform::video::MediaPlayer* mediaPlayer,
                                                           engine::ui::RawImage* videoDisplay);
  // The notice that start-up could not finish; its button and the back key quit.
  static void ShowStartupError();

  engine::FrameTask OnStateFlowEnterState(std::string previousState, std::string currentState) override;
  engine::FrameTask OnStateFlowExitState(std::string currentState, std::string nextState) override;
  void OnAppIntroVideoTap(AppIntroVideo* introVideo) override;

  // Builds the start screen's scene: a sunny sky with the app's name behind
  // the intro video, which has a canvas of its own so that it can stay over
  // the main menu. Start-up fills `data` in and traces into `traces`; both
  // outlive the scene.
  static void BuildScene(engine::Scene& scene, Cartoons::ApplicationData& data, PerformanceTracker& traces);

  explicit AppStartController(PerformanceTracker& traces) : _traces(&traces) {}

 protected:
  void Awake() override;
  void ScreenStart() override;

 private:
  // The app-state row and the launch events.
  static void RecordLaunch();

  engine::Ref<engine::SceneObject> _appIntroCanvas;
  engine::Ref<platform::video::MediaPlayer> _appIntroMediaPlayer;
  engine::Ref<engine::ui::RawImage> _appIntroDisplay;
  Cartoons::ApplicationData* _data = nullptr;
  PerformanceTracker* _traces = nullptr;
};

}  // namespace Skitmaster
