#pragma once
// The main menu, the home screen: a new cartoon starts here, and the
// settings are a tap away. After start-up it opens while the intro video
// still plays over it; a tap on the video fades it to white. The back key
// quits the app from here.
#include <optional>
#include <string>

#include "data/db/rows.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "platform/video/media_player.h"
#include "screens/flow/app_screens.h"
#include "screens/intro/app_intro_video.h"
#include "ui/globalui/global_ui.h"

namespace Skitmaster {

class MainMenuController : public ScreenController, public IAppIntroVideoTapHandler {
 public:
  class RequiredData : public IRequiredData {
   public:
    RequiredData() = default;
    RequiredData(bool showCartoonSavedMessage, std::optional<Cartoons::Cartoon> highlightedCartoon,
                 platform::video::MediaPlayer* appIntroMediaPlayer)
        : ShowCartoonSavedMessage(showCartoonSavedMessage),
          HighlightedCartoon(std::move(highlightedCartoon)),
          AppIntroMediaPlayer(appIntroMediaPlayer) {}
    bool Verify() const override { return true; }

    bool ShowCartoonSavedMessage = false;
    std::optional<Cartoons::Cartoon> HighlightedCartoon;
    // Set only by start-up: the intro video that still plays.
    engine::Ref<platform::video::MediaPlayer> AppIntroMediaPlayer;
  };

  static constexpr const char* TRACE_NAME = "startup";
  // The context of its texts in the locale table.
  static constexpr const char* LOCALE_CONTEXT = "MainMenu";

  MainMenuController() = default;
  explicit MainMenuController(engine::Component* eventSystem) { _eventSystem = eventSystem; }

  // Opens the main menu with its record; false when the flow refuses.
  static bool ProceedToScreen(bool showCartoonSavedMessage, std::optional<Cartoons::Cartoon> highlightedCartoon,
                              platform::video::MediaPlayer* appIntroMediaPlayer);

  EScreens GetScreenName() const override { return EScreens::MainMenu; }
  engine::FrameTask OnStateFlowEnterState(std::string previousState, std::string currentState) override;
  engine::FrameTask OnStateFlowExitState(std::string currentState, std::string nextState) override;
  void OnAppIntroVideoTap(AppIntroVideo* introVideo) override;

  // The back key while the main menu shows: presses the global back button
  // while the corner add button is shown, and quits the app otherwise.
  void OnHardwareBackButton();
  bool IsAddButtonShown() const;
  bool IsBackKeyHandlerPushed() const { return _backKeyToken != 0; }
  const std::shared_ptr<RequiredData>& Record() const { return _requiredData; }

  void OnAddCartoon();
  void OnSettings();

  // Whether the intro video is still on its way: opening or playing.
  static bool IsIntroStillPlaying(const platform::video::MediaPlayer* player);

  static void BuildScene(engine::Scene& scene);

 private:
  engine::FrameTask WaitForIntroVideo(engine::Ref<platform::video::MediaPlayer> player);

  std::shared_ptr<RequiredData> _requiredData;
  engine::Ref<engine::ui::CanvasGroup> _addButtonCanvasGroup;
  GlobalUI::HandlerToken _backKeyToken = 0;
};

}  // namespace Skitmaster
