#include "screens/menu/main_menu_controller.h"

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "framework/localisation/localized_canvas.h"
#include "framework/traces/performance_tracker.h"
#include "screens/layout/screen_layout.h"
#include "ui/alerts/alert.h"
#include "ui/motion/ui_utils.h"

namespace Skitmaster {

bool MainMenuController::ProceedToScreen(bool showCartoonSavedMessage, std::optional<Cartoons::Cartoon> highlightedCartoon,
                                         platform::video::MediaPlayer* appIntroMediaPlayer) {
  return AppScreensManager::ProceedToScreen(
      EScreens::MainMenu,
      std::make_shared<RequiredData>(showCartoonSavedMessage, std::move(highlightedCartoon), appIntroMediaPlayer),
      AppScreensManager::SLEEP_TIMEOUT);
}

engine::FrameTask MainMenuController::OnStateFlowEnterState(std::string previousState, std::string /*currentState*/) {
  PerformanceTracker::Trace(TRACE_NAME, "mainmenu enter state");
  co_await AppScreensManager::PreScreenEnterCoroutine(this);

  RequiredDataManager* store = RequiredDataManager::Instance();
  _requiredData = store ? store->Pop<RequiredData>() : nullptr;
  if (!_requiredData) _requiredData = std::make_shared<RequiredData>();
  if (_requiredData->ShowCartoonSavedMessage) {
    Alert::Present("StandardAlert", "That's a wrap!", "Exported to your photo library");
  }

  // Fresh from start-up, the intro video plays on over the menu; it goes
  // once it has ended (or was tapped away).
  if (previousState == "AppStart") StartTask(WaitForIntroVideo(_requiredData->AppIntroMediaPlayer));
  PerformanceTracker::Trace(TRACE_NAME, "main menu canvas should be visible");

  if (GlobalUI* ui = GlobalUI::Instance()) {
    engine::Ref<MainMenuController> self(this);
    _backKeyToken = ui->PushHardwareBackButtonHandler([self] {
      if (self) self->OnHardwareBackButton();
    });
  }
  AppScreensManager::PostScreenEnter(_eventSystem.Get(), true);
}

engine::FrameTask MainMenuController::OnStateFlowExitState(std::string, std::string) {
  AppScreensManager::PreScreenExit(_eventSystem.Get());
  if (GlobalUI* ui = GlobalUI::Instance(); ui && _backKeyToken) ui->RemoveHardwareBackButtonHandler(_backKeyToken);
  _backKeyToken = 0;
  co_await engine::EndOfFrame();
}

bool MainMenuController::IsIntroStillPlaying(const platform::video::MediaPlayer* player) {
  if (!player || !player->HasControl() || player->IsFinished()) return false;
  if (player->LastError() != platform::video::MediaPlayer::ErrorCode::None) return false;
  return player->IsPlaying() || !player->HasMetaData();
}

engine::FrameTask MainMenuController::WaitForIntroVideo(engine::Ref<platform::video::MediaPlayer> player) {
  if (!player) co_return;
  while (player && IsIntroStillPlaying(player.Get())) co_await engine::NextFrame();
  if (!player) co_return;
  engine::SceneObject* root = player->sceneObject();
  while (root->parent()) root = root->parent();
  engine::Object::Destroy(root);
}

void MainMenuController::OnAppIntroVideoTap(AppIntroVideo* introVideo) {
  if (introVideo) introVideo->StopAndFadeToWhite();
}

bool MainMenuController::IsAddButtonShown() const {
  const engine::ui::CanvasGroup* group = _addButtonCanvasGroup.Get();
  return group && UIUtils::IsAnimatedOn(group);
}

void MainMenuController::OnHardwareBackButton() {
  if (IsAddButtonShown()) {
    if (GlobalUI* ui = GlobalUI::Instance()) ui->PressBackButton();
    return;
  }
  engine::Log::Info("MainMenuController: the back key leaves the app");
  engine::Application::Quit();
}

void MainMenuController::OnAddCartoon() { AppScreensManager::ProceedToScreen(EScreens::GenreSelect); }

void MainMenuController::OnSettings() { AppScreensManager::ProceedToScreen(EScreens::Preferences); }

void MainMenuController::BuildScene(engine::Scene& scene) {
  using namespace ScreenLayout;
  using S = UIStyles;
  ScreenRoot r = MakeScreenRoot(scene, "MainMenu");
  const S* styles = S::Instance();
  const engine::Color sky = styles ? styles->ColorOrDefault(S::EColorStyles::MainMenuFog) : engine::Color(0.56f, 0.83f, 1.0f, 1.0f);
  Backdrop(r.root, sky, engine::Color(1.0f, 0.93f, 0.8f, 1.0f));
  Confetti(r.root, 2024u, 34);
  Label(r.root, "Skitmaster", S::EFontStyles::Display3, S::EColorStyles::Dark, engine::Vector2(0.0f, 150.0f),
        engine::Vector2(1000.0f, 140.0f));
  Label(r.root, "Let\u2019s make a cartoon!", S::EFontStyles::Headline2, S::EColorStyles::Dark,
        engine::Vector2(0.0f, 50.0f), engine::Vector2(1000.0f, 70.0f));

  // Handlers reach the controller through a handle: the buttons are made
  // before it, so that it is the last thing the scene adds.
  auto controller = std::make_shared<engine::Ref<MainMenuController>>();
  Button(r.root, "AddCartoon", S::EButtonStyles::ScrollerActionHighlight, UIIcons::EIcon::Star, "NEW CARTOON",
         engine::Vector2(0.0f, -110.0f), [controller] {
           if (*controller) (*controller)->OnAddCartoon();
         });
  Button(r.root, "Settings", S::EButtonStyles::CornerActionLight, std::nullopt, "SETTINGS",
         engine::Vector2(-480.0f, -330.0f), [controller] {
           if (*controller) (*controller)->OnSettings();
         });
  r.root->AddComponent<LocalizedCanvas>()->SetContextName(LOCALE_CONTEXT);
  *controller = r.root->AddComponent<MainMenuController>(r.eventSystem);
}

}  // namespace Skitmaster
