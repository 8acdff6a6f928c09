/*
 * Builds the start screen and takes the app from launch to its first real screen. BuildScene wires
 * the intro video to the controller. When the flow enters the state, the controller awaits
 * InitializeApplication, then either hands the intro to the main menu or opens the screen asked
 * for beforehand. Initialisation keeps steps whose failure is only logged, run through Guard,
 * apart from those whose exception ends start-up with a native alert. ApplicationData is filled in
 * along the way and belongs to the caller.
 */
#include "screens/app_start/app_start_controller.h"

#include <exception>

#include "bridge/analytics/events.h"
#include "bridge/analytics/log.h"
#include "bridge/crash/crash_reporting.h"
#include "data/catalog/asset_catalog.h"
#include "data/db/app_queries.h"
#include "data/db/rows.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "framework/build_settings/build_settings.h"
#include "framework/device/device_services.h"
#include "framework/localisation/localized_canvas.h"
#include "framework/logging/log_handler.h"
#include "framework/quality/quality_settings_adjuster.h"
#include "framework/traces/performance_tracker.h"
#include "platform/capture/av_audio_session.h"
#include "platform/tween/tween.h"
#include "screens/app_start/global_controller.h"
#include "screens/interstitial/interstitial_controller.h"
#include "screens/layout/screen_layout.h"
#include "screens/menu/main_menu_controller.h"
#include "ui/alerts/alert.h"
#include "ui/styles/ui_styles.h"

namespace Skitmaster {

namespace {

void Trace(PerformanceTracker& traces, const char* event) { traces.Trace(AppStartController::TRACE_NAME, event); }

// Runs one step of a guarded block: a failure is logged with its stack
// trace and reported to the caller.
template <typename F>
bool Guard(F&& step) {
  // The exception stops here, so the rest of the failed step is skipped while the caller goes on.
  // If the audio session throws, for example, the quality level and frame rate set before it stay
  // in force.
  try {
    step();
    return true;
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
  } catch (...) {
    engine::Log::Error("AppStartController: a start-up step failed with a non-standard exception");
  }
  return false;
}

// Exceptions logged on the main thread go to analytics as error reports.
void ReportToAnalytics(const engine::LogEntry& entry) {
  // Without an analytics log there is nowhere to send the report, so the entry is dropped.
  // GlobalController::Start is what sets that log.
  Qanalytics::ILog* log = Qanalytics::Log::Instance();
  if (!log) return;
  const Qanalytics::ReportedException exception(entry.message, entry.stackTrace);
  log->LogError(QanalyticsEvents::Session::ERROR, std::nullopt, &exception);
}

// Above the screens and the global buttons, below native dialogs.
constexpr int INTRO_SORTING_ORDER = 200;

}  // namespace

void AppStartController::BuildScene(engine::Scene& scene, Cartoons::ApplicationData& data, PerformanceTracker& traces) {
  using engine::SceneObject;
  ScreenLayout::ScreenRoot r = ScreenLayout::MakeScreenRoot(scene, SCREEN_NAME);
  ScreenLayout::Backdrop(r.root, engine::Color(0.56f, 0.83f, 1.0f, 1.0f), engine::Color(1.0f, 0.93f, 0.8f, 1.0f));
  ScreenLayout::Label(r.root, "Skitmaster", UIStyles::EFontStyles::Display3, UIStyles::EColorStyles::Dark,
                      engine::Vector2(0.0f, 20.0f), engine::Vector2(1000.0f, 140.0f));

  // Created at the root of the scene, not under the screen root, so that OnStateFlowEnterState can
  // keep this canvas alive by itself when the main menu takes over.
  auto* canvas = SceneObject::Create("AppIntroCanvas", &scene);
  canvas->AddComponent<engine::ui::RectTransform>()->StretchToParent();
  canvas->AddComponent<engine::ui::Canvas>()->SetSortingOrder(INTRO_SORTING_ORDER);
  auto* intro = canvas->AddComponent<AppIntroVideo>();

  auto* videoObject = SceneObject::Create("Video", canvas);
  videoObject->AddComponent<engine::ui::RectTransform>()->StretchToParent();
  auto* display = videoObject->AddComponent<engine::ui::RawImage>();
  // The handler holds a Ref and tests it, so a tap that comes after the intro is gone does
  // nothing.
  engine::Ref<AppIntroVideo> introRef(intro);
  videoObject->AddComponent<engine::ui::Button>()->onClick().Add([introRef] {
    if (introRef) introRef->OnTap();
  });

  auto* fadeObject = SceneObject::Create("FadeToWhite", canvas);
  fadeObject->AddComponent<engine::ui::RectTransform>()->StretchToParent();
  auto* fade = fadeObject->AddComponent<engine::ui::Image>();
  // The fade image covers the same area as the video. As a raycast target it would take the taps
  // meant for the video's button.
  fade->SetRaycastTarget(false);
  fadeObject->SetActive(false);

  auto* player = SceneObject::Create("VideoPlayer", canvas)->AddComponent<platform::video::MediaPlayer>();
  // The intro gets its parts before the file is opened, so it already knows its player, fade and
  // picture by then.
  intro->SetParts(player, fade, display);
  player->OpenVideoFromFile(platform::video::MediaPlayer::FileLocation::RelativeToStreamingAssetsFolder, INTRO_VIDEO,
                            true);

  r.root->AddComponent<LocalizedCanvas>()->SetContextName(LOCALE_CONTEXT);
  // The start screen takes taps from the start, so that the intro can be
  // tapped away while the app gets ready.
  auto* controller = r.root->AddComponent<AppStartController>(traces);
  // The tracker went in through the constructor because Awake already traces with it. The intro
  // parts and _data can follow here, as they are first read in ScreenStart and on entering the
  // state. _data is dereferenced there without a test, so it has to be set before the flow gets
  // that far.
  controller->SetEventSystem(r.eventSystem);
  controller->SetIntro(canvas, player, display);
  controller->_data = &data;
}

void AppStartController::SetIntro(engine::SceneObject* appIntroCanvas, platform::video::MediaPlayer* appIntroMediaPlayer,
                                  engine::ui::RawImage* appIntroDisplay) {
  _appIntroCanvas = appIntroCanvas;
  _appIntroMediaPlayer = appIntroMediaPlayer;
  _appIntroDisplay = appIntroDisplay;
}

void AppStartController::Awake() {
  // The start screen never waits for the app to start: it is the start.
  Trace(*_traces, "app start controller awake");
  // Start-up's steps wait a frame each, mostly while the intro shows no new
  // picture: those frames are not held to the frame rate until the first
  // screen after this one enters (or start-up fails).
  engine::Application::SetPaceUndrawnFrames(false);
}

// Fits the picture in a task of its own: the wait for the video's size then holds up neither this
// method nor start-up.
void AppStartController::ScreenStart() {
  StartTask(SetVideoDisplayFullScreenUVRect(_appIntroMediaPlayer.Get(), _appIntroDisplay.Get()));
}

engine::FrameTask AppStartController::OnStateFlowEnterState(std::string /*previousState*/, std::string /*currentState*/) {
  Trace(*_traces, "app start controller enter state");
  co_await AppScreensManager::PreScreenEnterCoroutine(this);

  // The handlers only record the outcome and the branch after them acts on it. damagedInstall
  // picks the alert that asks for a new download over the one that asks to open the app again.
  bool initialized = false;
  bool damagedInstall = false;
  try {
    co_await InitializeApplication(this, *_data, *_traces);
    initialized = true;
  } catch (const Cartoons::UnreadableCatalogException& e) {
    engine::Log::Exception(e);
    damagedInstall = true;
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
  } catch (...) {
    engine::Log::Error("AppStartController: start-up failed with a non-standard exception");
  }
  if (!initialized) {
    // No other screen will enter after a failure and turn pacing back on, so it is restored here.
    engine::Application::SetPaceUndrawnFrames(true);
    // The app stays on the start screen, not initialised; the child is told
    // instead of watching a frozen intro.
    if (damagedInstall) GlobalController::ShowInstallError();
    else ShowStartupError();
    co_return;
  }

  // Set before either way out, so the flag is already true when the next screen enters.
  AppScreensManager::SetIsAppInitialized(true);
  if (AppScreensManager::JumpToScreen() == EScreens::Invalid) {
    // The canvas has to survive the scene change for the intro to go on playing over the menu,
    // which is handed the player. The jump branch does not keep it.
    if (engine::SceneObject* canvas = _appIntroCanvas.Get()) engine::SceneManager::DontDestroyOnLoad(canvas);
    MainMenuController::ProceedToScreen(false, std::nullopt, _appIntroMediaPlayer.Get());
  } else {
    AppScreensManager* screens = AppScreensManager::Instance();
    JumpToScreen(screens ? screens->StateFlowManager() : nullptr, AppScreensManager::JumpToScreen());
  }
}

engine::FrameTask AppStartController::OnStateFlowExitState(std::string /*currentState*/, std::string /*nextState*/) {
  co_await engine::NextFrame();
}

void AppStartController::OnAppIntroVideoTap(AppIntroVideo* introVideo) {
  if (introVideo) introVideo->StopAndFadeToWhite();
}

// The Guard blocks are plain lambdas, so awaited work cannot sit inside them. The catalog merge
// therefore runs unguarded, and its exception travels to whoever awaits this task. The steps below
// it are then skipped: a failed merge means no sweeps, no log handler and no recorded launch.
engine::FrameTask AppStartController::InitializeApplication(engine::Component* runner, Cartoons::ApplicationData& data,
                                                            PerformanceTracker& traces) {
  Trace(traces, "initializeapplication");
  engine::Log::Info("Initializing application...");

  Guard([] {
    QualitySettingsAdjuster::ApplySettings();
    engine::Application::SetTargetFrameRate(TARGET_FRAME_RATE);
    Reelcatch::AVAudioSession::Initialize();
  });

  data.BuildSettings = BuildSettingsReader::ReadSettings();
  // Has to come before the merge, which is handed data.AssetProvider.
  CalcAssetProviders(data.AssetProvider, data.CharacterAssetProvider);
  Cartoons::AppQueries db = Cartoons::AppDatabase();
  // The hook is static and holds a reference to the tracker after this task ends, so the tracker
  // must outlive later catalog work. It is set first so that the merge can already trace through
  // it.
  Cartoons::AssetCatalog::s_trace = [&traces](std::string_view trace, std::string_view event) {
    traces.Trace(std::string(trace), std::string(event));
  };
  auto merge = Cartoons::AssetCatalog::LoadAndMergeAppCatalog(runner, data.AssetProvider);
  co_await std::move(merge);
  // A take cut off by the app's end (a kill, a crash) leaves no half take.
  Guard([&db] { db.cartoons.SweepInterruptedTakes(); });
  // Nor does a drawn character that was never finished.
  Guard([&db] { db.characters.SweepUnfinishedDrawings(); });
  // Nor does a customised character's save: its pictures are written before
  // its rows, and those that no row names go.
  Guard([&db] { db.characters.SweepUnnamedPictures(); });

  // One guard covers the whole block, so the first step to throw skips those after it. If
  // RecordLaunch throws, the tween library is not initialised here, yet start-up still counts as
  // complete. The log handler comes first so that exceptions logged from then on can reach
  // ReportToAnalytics.
  Guard([] {
    // Static, so that this reference to the handler lasts beyond the lambda.
    static std::shared_ptr<LogHandler> s_logHandler;
    s_logHandler = LogHandler::Install(&ReportToAnalytics);
    CrashReporting::SetupCrashReports();
    DetectScreenReaders();
    RecordLaunch();
    platform::tween::Tweens::Init({platform::tween::LogLevel::Errors});
  });

  engine::Log::Info("Application is initialized!");
  Trace(traces, "initializeapplication done");
}

void AppStartController::RecordLaunch() {
  Cartoons::AppStateQueries state = Cartoons::AppDatabase().state;
  Cartoons::AppMomentos momentos = state.Momentos();
  // Read once, so that on a first launch the session start and the initial launch time are exactly
  // equal.
  const Cartoons::DateTime now = Cartoons::UtcNow();
  momentos.SessionStartTime = now;
  // Tested before the increment, while the event test below comes after it. A stored count of 0
  // sets the initial time, becomes 1 and sends both INITIAL_LAUNCH and LAUNCH; a stored 4 becomes
  // 5 and sends only LAUNCH.
  if (momentos.LaunchCount == 0) momentos.InitialLaunchTime = now;
  momentos.LaunchCount += 1;
  // Without the stored permission nothing is called, and uploading stays as SetupCrashReports left
  // it.
  if (momentos.HasCrashReportUploadPermissions) CrashReporting::SetUploadingCrashReportsEnabledTrue();
  state.Save(momentos);

  using Qanalytics::Extensions::ILogMethods;
  if (momentos.LaunchCount == 1) {
    ILogMethods::LogEvent(Qanalytics::Log::Instance(), QanalyticsEvents::Session::CATEGORY,
                          QanalyticsEvents::Session::INITIAL_LAUNCH);
  }
  ILogMethods::LogEvent(Qanalytics::Log::Instance(), QanalyticsEvents::Session::CATEGORY,
                        QanalyticsEvents::Session::LAUNCH);
}

void AppStartController::CalcAssetProviders(std::shared_ptr<Cartoons::IAssetProvider>& assetProvider,
                                            std::shared_ptr<Cartoons::IAssetProvider>& characterAssetProvider) {
  auto provider =
      std::make_shared<Cartoons::AssetFromBundle>(std::make_shared<Cartoons::StreamingAssetsBundleProvider>());
  // Both outputs share one provider, and so one bundle provider behind it.
  assetProvider = provider;
  characterAssetProvider = provider;
}

void AppStartController::DetectScreenReaders() {
  if (!Accessibility::ScreenReaderIsOn()) {
    engine::Log::Info("Screen reader is OFF.");
    return;
  }
  engine::Log::Info("Screen reader is ON.");
  // Only Exit has an effect. The other callbacks are empty, so start-up does not depend on the
  // answer.
  SystemAlert::Present(SCREEN_READER_TITLE, SCREEN_READER_MESSAGE, SCREEN_READER_CONTINUE, [] {},
                       std::string(SCREEN_READER_EXIT), &GlobalController::QuitApp, [] {});
}

void AppStartController::JumpToScreen(Vorlo::StateFlow::StateFlowManager* manager, EScreens jumpToScreen) {
  if (manager) {
    manager->TriggerStateChange(std::string(AppScreensEnum::Name(jumpToScreen)), true, true);
  } else {
    engine::Log::Error("AppStartController: no screen flow to open " + std::string(AppScreensEnum::Name(jumpToScreen)));
  }
  // Cleared even when there was no flow to trigger, so a request is used once. Invalid is the
  // value that sends OnStateFlowEnterState to the main menu.
  AppScreensManager::SetJumpToScreen(EScreens::Invalid);
}

engine::FrameTask AppStartController::SetVideoDisplayFullScreenUVRect(platform::video::MediaPlayer* mediaPlayer,
                                                                      engine::ui::RawImage* videoDisplay) {
  // The wait below can span many frames in which either object may be destroyed, so both are held
  // as Refs and tested again after it.
  engine::Ref<platform::video::MediaPlayer> player(mediaPlayer);
  engine::Ref<engine::ui::RawImage> display(videoDisplay);
  // A video that failed to open never gets its size: stop waiting then.
  while (player && !(player->HasControl() && player->HasMetaData()) &&
         player->LastError() == platform::video::MediaPlayer::ErrorCode::None) {
    co_await engine::NextFrame();
  }
  // Both heights are divisors below and must be positive. When a test fails, the picture keeps the
  // UV rectangle it had.
  if (!player || !display || !player->HasMetaData() || player->VideoHeight() <= 0 || engine::Screen::height() <= 0) {
    co_return;
  }
  // The casts come before the division to keep the fraction. A 2048 by 1536 screen gives 1.333 and
  // a 1920 by 1080 video 1.778; AspectFillUVRect then returns a width of 0.75 starting at 0.125,
  // which crops an eighth of the picture on each side.
  const float screenAspect = static_cast<float>(engine::Screen::width()) / static_cast<float>(engine::Screen::height());
  const float videoAspect = static_cast<float>(player->VideoWidth()) / static_cast<float>(player->VideoHeight());
  display->SetUVRect(InterstitialController::AspectFillUVRect(screenAspect, videoAspect));
}

void AppStartController::ShowStartupError() {
  GlobalController::ShowStartupFailure(STARTUP_ERROR_TITLE, STARTUP_ERROR_MESSAGE);
}

}  // namespace Skitmaster
