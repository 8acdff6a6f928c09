#include "app/app_scenes.h"

#include "engine/animation/animator.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "framework/anim/generic_tweener.h"
#include "framework/flow/app_screen_flow.h"
#include "framework/startup/app_intro_video.h"
#include "framework/startup/app_start_controller.h"
#include "framework/startup/global_controller.h"
#include "platform/analytics/analytics_tracker.h"
#include "platform/video/media_player.h"
#include "screens/main_menu_controller.h"
#include "screens/placeholder_screen.h"
#include "screens/screen_layout.h"
#include "ui/globalui/global_ui.h"
#include "ui/styles/ui_styles.h"

namespace Skitmaster {

using engine::SceneObject;
using engine::Vector2;
using Skitmaster::AppScreensEnum;
using Skitmaster::EScreens;

namespace {

engine::ui::RectTransform* FullScreen(SceneObject* o) {
  auto* rt = o->AddComponent<engine::ui::RectTransform>();
  rt->SetAnchors(Vector2(0.0f), Vector2(1.0f));
  rt->SetSizeDelta(Vector2(0.0f));
  return rt;
}

// Above the screens and the global buttons, below native dialogs.
constexpr int INTRO_SORTING_ORDER = 200;

}  // namespace

void AppScenes::RegisterAll() {
  if (!engine::SceneManager::IsRegistered(GLOBAL)) engine::SceneManager::RegisterScene(GLOBAL, &BuildGlobal);
  for (const auto& state : Skitmaster::AppScreenFlow::Table().states) {
    if (state.backingScene.empty() || engine::SceneManager::IsRegistered(state.backingScene)) continue;
    const EScreens screen = AppScreensEnum::ParseScreenEnum(state.name);
    engine::SceneManager::RegisterScene(state.backingScene, [screen](engine::Scene& s) { BuildScreen(s, screen); });
  }
}

void AppScenes::BuildGlobal(engine::Scene& scene) {
  using namespace Skitmaster;
  // The look of every screen comes first: the global buttons read it.
  auto* look = SceneObject::Create("UIStyles", &scene);
  look->AddComponent<UIStyles>()->LoadBuiltIn();
  look->AddComponent<Vorlo::Core::AnimUtils::GenericTweenerManager>();

  auto* screens = SceneObject::Create("AppScreens", &scene);
  auto* screensEnum = screens->AddComponent<AppScreensEnum>();
  screens->AddComponent<RequiredDataManager>();
  screens->AddComponent<engine::Animator>(AppScreenFlow::BuildController());
  screens->AddComponent<Vorlo::StateFlow::StateFlowManager>()->SetStateEnumScript(screensEnum);
  screens->AddComponent<AppScreensManager>();

  auto* globalUi = SceneObject::Create("GlobalUI", &scene);
  GlobalUI::Create(globalUi);

  auto* analytics = SceneObject::Create("Analytics", &scene)->AddComponent<platform::analytics::AnalyticsTracker>();
  SceneObject::Create("GlobalController", &scene)->AddComponent<GlobalController>()->SetAnalytics(analytics);
}

void AppScenes::BuildAppStart(engine::Scene& scene) {
  using namespace Skitmaster;
  // The start screen: a sunny sky behind the intro while the app gets ready.
  ScreenLayout::ScreenRoot r = ScreenLayout::MakeScreenRoot(scene, "AppStart");
  ScreenLayout::Backdrop(r.root, engine::Color(0.56f, 0.83f, 1.0f, 1.0f), engine::Color(1.0f, 0.93f, 0.8f, 1.0f));
  ScreenLayout::Label(r.root, "Skitmaster", UIStyles::EFontStyles::Display3, UIStyles::EColorStyles::Dark,
                      Vector2(0.0f, 20.0f), Vector2(1000.0f, 140.0f));

  // The intro: its own canvas, so that it can stay over the main menu.
  auto* canvas = SceneObject::Create("AppIntroCanvas", &scene);
  FullScreen(canvas);
  canvas->AddComponent<engine::ui::Canvas>()->SetSortingOrder(INTRO_SORTING_ORDER);
  auto* intro = canvas->AddComponent<AppIntroVideo>();

  auto* videoObject = SceneObject::Create("Video", canvas);
  FullScreen(videoObject);
  auto* display = videoObject->AddComponent<engine::ui::RawImage>();
  engine::Ref<AppIntroVideo> introRef(intro);
  videoObject->AddComponent<engine::ui::Button>()->onClick().Add([introRef] {
    if (introRef) introRef->OnTap();
  });

  auto* fadeObject = SceneObject::Create("FadeToWhite", canvas);
  FullScreen(fadeObject);
  auto* fade = fadeObject->AddComponent<engine::ui::Image>();
  fade->SetRaycastTarget(false);
  fadeObject->SetActive(false);

  auto* player = SceneObject::Create("VideoPlayer", canvas)->AddComponent<platform::video::MediaPlayer>();
  intro->SetParts(player, fade, display);
  player->OpenVideoFromFile(platform::video::MediaPlayer::FileLocation::RelativeToStreamingAssetsFolder, INTRO_VIDEO,
                            true);

  // The start screen takes taps from the start, so that the intro can be
  // tapped away while the app gets ready.
  auto* controller = r.root->AddComponent<AppStartController>();
  controller->SetEventSystem(r.eventSystem);
  controller->SetIntro(canvas, player, display);
}

void AppScenes::BuildScreen(engine::Scene& scene, EScreens screen) {
  switch (screen) {
    case EScreens::AppStart: BuildAppStart(scene); return;
    case EScreens::MainMenu: Skitmaster::MainMenuController::BuildScene(scene); return;
    default: Skitmaster::PlaceholderScreenController::BuildScene(scene, screen); return;
  }
}

std::string AppScenes::CheckSceneName(const std::string& name) {
  if (name.empty() || name == GLOBAL) return {};
  if (AppScreensEnum::IsScreenDefined(name) && name != "Invalid") return {};
  std::string list;
  for (const auto& state : Skitmaster::AppScreenFlow::Table().states) list += (list.empty() ? "" : ", ") + state.name;
  return "--scene: there is no screen '" + name + "'; the screens are " + list;
}

std::string AppScenes::FirstScene(const std::string& name) {
  // The start screen opened on its own is the normal start.
  if (name.empty() || name == GLOBAL || name == Skitmaster::AppStartController::SCREEN_NAME) return GLOBAL;
  return Skitmaster::AppScreenFlow::BackingSceneName(AppScreensEnum::ParseScreenEnum(name));
}

}  // namespace Skitmaster
