/*
 * Runs the preferences screen: its easy mode switch, its links to the credits, legal pages and
 * developer tools, and its animated entry and exit. Entering shows the studio, waits for the
 * camera, fades the panel in and only then connects the navigation buttons; exiting undoes this in
 * reverse, except towards the credits, where the studio stays as it is. The coroutines hold a Ref
 * to the controller and test it after waits, because the screen may be gone by then. OnBack and
 * OnAppCredits share _leaving, so one accepted screen change blocks the other.
 */
#include "screens/preferences/preferences_controller.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "data/bundles/asset_providers.h"
#include "data/db/app_queries.h"
#include "data/db/rows.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "framework/anim/animation_constants.h"
#include "framework/async/async.h"
#include "framework/build_settings/build_settings.h"
#include "framework/build_settings/dev_options.h"
#include "framework/localisation/localized.h"
#include "framework/localisation/text_resources.h"
#include "framework/web_view/web_view.h"
#include "platform/tween/ui_tweens.h"
#include "screens/menu/main_menu_controller.h"
#include "screens/menu/studio_stage.h"
#include "screens/preferences/app_credits.h"
#include "screens/preferences/settings_controller.h"
#include "stage/canvas/skit_canvas_scene_controller.h"
#include "ui/alerts/alert.h"
#include "ui/motion/ui_utils.h"

namespace Skitmaster {

namespace tw = platform::tween;
using Dir = UIUtils::EDirection;

bool PreferencesController::ProceedToScreen() {
  // Back from the credits (which never sleep) the screen sleeps as usual.
  return AppScreensManager::ProceedToScreen(SCREEN_NAME, nullptr, AppScreensManager::SLEEP_TIMEOUT);
}

// With version 1.2 and a resource holding "abc", an English text reads "Version 1.2 - abc".
// Missing build settings or a missing resource leave their place empty rather than failing.
std::string PreferencesController::VersionText(const Cartoons::ApplicationData& data) {
  const std::string version = data.BuildSettings ? data.BuildSettings->Version : std::string();
  return std::string(Localized::Str("Version")) + " " + version + " - " + TextResources::Load(BUILD_INFO_RESOURCE).value_or("");
}

// Puts the language code in place of every "{0}". With "de", "{0}/a/{0}" becomes "de/a/de"; an
// address without the mark comes back unchanged.
std::string PreferencesController::LocalizedAddress(const std::string& address, const std::string& languageCode) {
  // The code ends up inside an address and may stem from an environment variable, so only 1 to 16
  // letters, digits, hyphens or underscores are let in. Anything else, such as "../x", is replaced
  // by "en".
  const bool plain = !languageCode.empty() && languageCode.size() <= 16 &&
                     std::all_of(languageCode.begin(), languageCode.end(), [](unsigned char c) {
                       return std::isalnum(c) || c == '-' || c == '_';
                     });
  const std::string code = plain ? languageCode : "en";
  // Only the literal "{0}": no other braces are read.
  std::string out;
  for (std::size_t from = 0;;) {
    const std::size_t at = address.find("{0}", from);
    // Copies the text between two marks, or the whole rest when no further mark is found.
    out.append(address, from, at == std::string::npos ? std::string::npos : at - from);
    if (at == std::string::npos) return out;
    out += code;
    // Steps over the three characters of "{0}". The search goes on in the address, not in the
    // output, so inserted text is never scanned again.
    from = at + 3;
  }
}

std::string PreferencesController::DeviceLanguageCode() {
  // "de_DE.UTF-8" -> "de"; the C and POSIX locales say nothing.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    std::string locale(value);
    if (locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0) return "en";
    // Cuts at the first separator: "pt_BR.UTF-8" gives "pt" and "sr@latin" gives "sr". Without a
    // separator find_first_of returns npos and the whole value is kept.
    return locale.substr(0, locale.find_first_of("_.@"));
  }
  return "en";
}

// Both groups start fully transparent, so the panel stays unseen until the enter state animates it
// on.
void PreferencesController::SetLayout(Layout layout) {
  _layout = std::move(layout);
  for (auto* group : {_layout.ShadowsCanvasGroup.Get(), _layout.RootCanvasGroup.Get()}) {
    if (group) group->SetAlpha(0.0f);
  }
}

void PreferencesController::ScreenStart() {
  if (auto* text = _layout.VersionText.Get()) text->SetTextString(VersionText(*_data));
  // If the database can't be read, the error is logged and the switch shows easy mode as off.
  bool easy = false;
  try {
    easy = Cartoons::AppDatabase().state.Momentos().EasyModeEnabled;
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
  }
  // Showing the stored value is no user choice, so it must not raise the toggle's change event.
  if (auto* toggle = _layout.EasyModeToggle.Get()) toggle->SetIsOnWithoutNotify(easy);
  ApplyEasyModeLook(easy, false);
}

// Moves the highlight to the chosen half of the switch and dims the label of the other. The
// animated path also has to make the toggle interactable again, since OnEasyModeToggle locks it
// beforehand.
void PreferencesController::ApplyEasyModeLook(bool easyMode, bool animate) {
  engine::ui::RectTransform* highlight = _layout.EasyModeHighlight.Get();
  auto* toggleRect = _layout.EasyModeToggle ? dynamic_cast<engine::ui::RectTransform*>(_layout.EasyModeToggle->transform()) : nullptr;
  const float width = toggleRect ? toggleRect->sizeDelta().x : 0.0f;
  // A quarter of the width from the middle is the centre of one half: for a toggle 200 wide, easy
  // mode sits at 50 and full motion at -50. Without a toggle rect the width is 0 and the highlight
  // goes to the middle.
  const engine::Vector2 to((easyMode ? 0.25f : -0.25f) * width, 0.0f);
  const float fullAlpha = easyMode ? DEHIGHLIGHT_ALPHA : 1.0f, easyAlpha = easyMode ? 1.0f : DEHIGHLIGHT_ALPHA;
  engine::ui::CanvasGroup* full = _layout.FullMotionGroup.Get();
  engine::ui::CanvasGroup* easy = _layout.EasyModeGroup.Get();
  if (!animate) {
    if (highlight) highlight->SetAnchoredPosition(to);
    if (full) full->SetAlpha(fullAlpha);
    if (easy) easy->SetAlpha(easyAlpha);
    return;
  }
  const float duration = AnimationConstants::DEFAULT_ANIMATION_DURATION;
  // The completion callback runs later, when the toggle may already be destroyed, so it holds a
  // Ref and tests it.
  engine::Ref<engine::ui::Toggle> toggle(_layout.EasyModeToggle.Get());
  if (highlight) {
    tw::AnchorPosTo(highlight, to, duration)
        .SetEase(AnimationConstants::ONSCREEN_TWEEN_EASE())
        .SetTarget(highlight)
        .OnComplete([toggle] {
          if (toggle) toggle->SetInteractable(true);
        });
  } else if (toggle) {
    // With no highlight there is no tween whose end could unlock the toggle, so it is unlocked at
    // once.
    toggle->SetInteractable(true);
  }
  if (full) tw::FadeTo(full, fullAlpha, duration).SetEase(AnimationConstants::ONSCREEN_TWEEN_EASE()).SetTarget(full);
  if (easy) tw::FadeTo(easy, easyAlpha, duration).SetEase(AnimationConstants::ONSCREEN_TWEEN_EASE()).SetTarget(easy);
}

void PreferencesController::OnEasyModeToggle() {
  engine::ui::Toggle* toggle = _layout.EasyModeToggle.Get();
  if (!toggle) return;
  // Locked until the highlight has arrived, so that a second tap can't start a competing
  // animation.
  toggle->SetInteractable(false);
  const bool easy = toggle->isOn();
  try {
    Cartoons::AppStateQueries db = Cartoons::AppDatabase().state;
    // Loads the whole record, changes one field and saves it back, so the other stored values are
    // kept.
    Cartoons::AppMomentos momentos = db.Momentos();
    momentos.EasyModeEnabled = easy;
    db.Save(momentos);
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
  }
  // Runs after a failed save too, as this call is what unlocks the toggle.
  ApplyEasyModeLook(easy, true);
}

engine::FrameTask PreferencesController::OnStateFlowEnterState(std::string previousState, std::string /*currentState*/) {
  engine::Ref<PreferencesController> self(this);
  co_await AppScreensManager::PreScreenEnterCoroutine(this);
  if (!self) co_return;
  SkitCanvasSceneController* stage = SkitCanvasSceneController::Instance();
  // With a stage present its own studio fog is the target look; otherwise StudioStage::HideLook()
  // stands in.
  const SkitCanvasVisualTarget look = stage ? stage->GetSkitCanvasUI()->StudioFogVisualTarget() : StudioStage::HideLook();
  engine::FrameTask show = StudioStage::Show(
      "PreferencesController", look,
      [self, previousState](SkitCanvas* skitCanvas) {
        if (self) self->OnStudioLoaded(skitCanvas, previousState);
      },
      [self] {
        if (self) self->_camera.Fix();
      });
  co_await std::move(show);
  if (!self) co_return;

  // Holds the panel back for the camera. Once the controller is gone, the lambdas answer with a
  // null animator and true, so neither touches a dead object.
  WaitWhile cameraWait = StudioStage::CameraWait(
      "PreferencesController.WaitForPreferencesCamera", CAMERA_STATE,
      [self]() -> engine::Animator* { return self ? self->_camera.Animator() : nullptr; },
      [self] { return !self || self->_camera.Fixed(); }, CAMERA_WAIT_PERIOD);
  co_await std::move(cameraWait);
  if (!self) co_return;

  if (auto* shadows = _layout.ShadowsCanvasGroup.Get()) {
    // Started as a task of its own and not awaited, so the shadows come on alongside the panel
    // below, which is awaited.
    StartTask(UIUtils::AnimateOn(shadows, Dir::None, engine::Vector2(0.0f, 600.0f), UIUtils::ELEMENT_TWEEN_DISTANCE, true,
                                 AnimationConstants::SHADOW_FADE_ON));
  }
  if (auto* root = _layout.RootCanvasGroup.Get()) {
    engine::FrameTask on = UIUtils::AnimateOn(root, Dir::None, engine::Vector2(0.0f, 40.0f), UIUtils::ELEMENT_TWEEN_DISTANCE, true);
    co_await std::move(on);
    if (!self) co_return;
  }
  if (GlobalUI* ui = GlobalUI::Instance()) {
    ui->SetForwardButtonCallback(
        engine::WhileAlive(self, &PreferencesController::OnBack),
        Dir::Left, GlobalUI::EButtonTypes::ForwardArrow, UIStyles::EButtonStyles::GlobalNavLight, "");
    // The hardware back key presses the on-screen forward button, so both take the same route to
    // OnBack. The token is kept so that the exit state can remove the handler.
    _backKeyToken = ui->PushHardwareBackButtonHandler([] {
      if (GlobalUI* g = GlobalUI::Instance()) g->PressForwardButton();
    });
  }
  _entered = true;
  AppScreensManager::PostScreenEnter(_eventSystem.Get(), true);
}

// Picks the camera move by the screen we come from. From the main menu it plays the opening move;
// from the credits it sends no trigger, because the exit towards them left the camera in place;
// from elsewhere it jumps.
void PreferencesController::OnStudioLoaded(SkitCanvas* skitCanvas, const std::string& previousState) {
  if (!_camera.Attach("PreferencesController", skitCanvas, CAMERA_STATE)) return;
  if (previousState == "MainMenu") {
    _camera.Animator()->SetTrigger("OpenPreferences");
  } else if (previousState != "AppCredits") {
    _camera.Animator()->SetTrigger("JumpToPreferences");
  }
}

engine::FrameTask PreferencesController::OnStateFlowExitState(std::string /*currentState*/, std::string nextState) {
  engine::Ref<PreferencesController> self(this);
  AppScreensManager::PreScreenExit(_eventSystem.Get());
  // Removed before any waiting, so the back key no longer reaches this screen while it animates
  // off. A token of 0 means that no handler is registered.
  if (GlobalUI* ui = GlobalUI::Instance(); ui && _backKeyToken) ui->RemoveHardwareBackButtonHandler(_backKeyToken);
  _backKeyToken = 0;
  _entered = false;
  // To the credits the studio and its camera stay as they are.
  if (nextState == "AppCredits") co_return;
  // Both fades are started first and awaited afterwards, so they overlap and the wait lasts as
  // long as the longer one, not their sum. A handle that has already finished passes its check
  // directly.
  std::vector<engine::TaskHandle> running;
  if (auto* root = _layout.RootCanvasGroup.Get()) running.push_back(StartTask(UIUtils::AnimateOff(root, Dir::None, 128.0f, true)));
  if (auto* shadows = _layout.ShadowsCanvasGroup.Get()) {
    running.push_back(StartTask(UIUtils::AnimateOff(shadows, Dir::None, 128.0f, true)));
  }
  for (const engine::TaskHandle& handle : running) {
    auto done = engine::Until([handle] { return !handle.IsRunning(); });
    co_await done;
    if (!self) co_return;
  }
  // The camera leaves only after the panel has gone. A fixed camera has no closing move to play,
  // so both the trigger and the wait are skipped.
  if (auto* animator = _camera.Animator(); animator && !_camera.Fixed()) {
    animator->SetTrigger("ClosePreferences");
    engine::Ref<engine::Animator> animatorRef(animator);
    WaitWhile leave(
        "PreferencesController.WaitForNotPreferencesTag",
        [animatorRef] { return animatorRef && animatorRef->GetCurrentAnimatorStateInfo(0).IsTag("Preferences"); },
        CAMERA_WAIT_PERIOD);
    co_await std::move(leave);
  }
}

void PreferencesController::OnBack() {
  if (_leaving) return;
  // A refused change leaves _leaving false, so the buttons keep working.
  _leaving = MainMenuController::ProceedToScreen(false, std::nullopt, nullptr);
}

void PreferencesController::OnAppCredits() {
  if (_leaving) return;
  _leaving = AppCreditsController::ProceedToScreen();
}

// Fallback when a page can't be shown: the alert spells out the address or file path so that the
// user can open it by hand.
void PreferencesController::SayWhereThePageIs(const std::string& title, const std::string& address) {
  Alert::Present("StandardAlert", title, std::string(NO_BROWSER_MESSAGE) + "\n" + address, "OK");
}

void PreferencesController::OnThirdPartyLicenses() {
  if (WebView::ShowLocalWebPage(LICENSES_PAGE)) return;
  // The alert needs the full path, while the web view is given the page relative to the streaming
  // assets.
  SayWhereThePageIs("Licenses",
                    (std::filesystem::path(engine::Application::streamingAssetsPath()) / LICENSES_PAGE).string());
}

void PreferencesController::OnPrivacyPolicy() { OpenPrivacyPolicy(); }

void PreferencesController::OpenPrivacyPolicy() {
  // The same localized address goes to the web view and, if that fails, into the alert.
  const std::string address = LocalizedAddress(BuildPages::PrivacyPolicyURL(), DeviceLanguageCode());
  if (!WebView::ShowWebPage(address)) SayWhereThePageIs("Privacy Policy", address);
}

void PreferencesController::OnTermsOfService() {
  const std::string address = LocalizedAddress(BuildPages::TermsOfServiceURL(), DeviceLanguageCode());
  if (!WebView::ShowWebPage(address)) SayWhereThePageIs("Terms of Service", address);
}

void PreferencesController::OnDebugSettings() {
  // In other builds the call does nothing, even if something still triggers it.
  if (!DevOptions::IsDevelopmentBuild()) return;
  SettingsController* panel = SettingsController::Create(sceneObject());
  if (!panel) return;
  // Once the panel reports that the user's content is deleted, the app goes to the main menu.
  panel->OnDeleteUserContentEvent.Add([] { MainMenuController::ProceedToScreen(false, std::nullopt, nullptr); });
}

void PreferencesController::OnCharacterExporter() {
  // Loads the exporter scene directly through the SceneManager, not as an app screen, and only in
  // development builds.
  if (DevOptions::IsDevelopmentBuild()) engine::SceneManager::LoadScene(CHARACTER_EXPORTER_SCENE);
}

void PreferencesController::OnBackgroundExporter() {
  if (DevOptions::IsDevelopmentBuild()) engine::SceneManager::LoadScene(BACKGROUND_EXPORTER_SCENE);
}

}  // namespace Skitmaster
