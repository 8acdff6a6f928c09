/*
 * Registers a builder for each scene of the app and turns a scene name from the command line into
 * the scene to load. RegisterAll has to run before the first LoadScene, and its closures keep a
 * reference to the context, so the context must outlive them. BuildGlobal puts together the scene
 * that holds the styles, the stage, the screen flow and the global buttons, while BuildScreen
 * hands a screen's scene to the screen's controller with the parts of the context it needs.
 * CheckSceneName and FirstScene work as a pair: the second expects a name that the first has
 * accepted.
 */
#include "app/app_scenes.h"

#include "bridge/gallery/asset_importer.h"
#include "data/share/temp_directory.h"
#include "drawing/character/drawn_character_files.h"
#include "drawing/mesh/mesh_cache.h"
#include "engine/animation/animator.h"
#include "engine/core/scene_object.h"
#include "export/export_clips.h"
#include "framework/anim/generic_tweener.h"
#include "framework/build_settings/dev_options.h"
#include "platform/analytics/analytics_tracker.h"
#include "screens/app_start/app_start_controller.h"
#include "screens/app_start/global_controller.h"
#include "screens/background_select/background_select_controller.h"
#include "screens/character_select/character_select_controller.h"
#include "screens/clapboard/clapboard_controller.h"
#include "screens/customize/customize_character_controller.h"
#include "screens/devtools/debug_console.h"
#include "screens/devtools/debug_lines_overlay.h"
#include "screens/devtools/developer_scenes.h"
#include "screens/draw_character/draw_character_controller.h"
#include "screens/draw_setting/draw_background_controller.h"
#include "screens/export/export_title_screen.h"
#include "screens/export/export_video_controller.h"
#include "screens/extrude/extrude_drawn_character_controller.h"
#include "screens/flow/app_screen_flow.h"
#include "screens/genre/genre_select_controller.h"
#include "screens/interstitial/interstitial_controller.h"
#include "screens/menu/main_menu_controller.h"
#include "screens/music/music_select_controller.h"
#include "screens/placeholder/placeholder_screen.h"
#include "screens/player/export_scene_controller.h"
#include "screens/player/player_controller.h"
#include "screens/preferences/app_credits.h"
#include "screens/preferences/preferences_controller.h"
#include "screens/record/animation_controller.h"
#include "screens/share/share_controller.h"
#include "screens/story_arc/story_arc_controller.h"
#include "stage/canvas/skit_canvas_scene_controller.h"
#include "ui/globalui/global_ui.h"
#include "ui/styles/ui_styles.h"

namespace Skitmaster {

using engine::SceneObject;
using Skitmaster::AppScreensEnum;
using Skitmaster::EScreens;

// Scenes with a builder of their own are registered by name first, and the loop over the flow
// table fills in the rest. The sweeps in between belong here because StartApp and the boots of the
// tests call this before they load a scene, so no screen of the new run has begun to write files
// yet.
void AppScenes::RegisterAll(AppContext& context) {
  if (!engine::SceneManager::IsRegistered(GLOBAL)) {
    engine::SceneManager::RegisterScene(GLOBAL, [&context](engine::Scene& s) { BuildGlobal(s, context); });
  }
  // The export's clip scenes (the credits clip's is no screen of the flow;
  // the title's is also a screen opened on its own).
  if (!engine::SceneManager::IsRegistered(CartoonExporter::TITLE_SCENE)) {
    // Registered ahead of the loop below, which skips names that are taken, so this builder stays
    // the title's even if a state of the flow table is backed by the same scene.
    engine::SceneManager::RegisterScene(CartoonExporter::TITLE_SCENE, &ExportTitleScreenController::BuildScene);
  }
  RegisterExportScenes();
  // The share panel, which no screen opens.
  ShareController::RegisterScene(context.ExportAttempts());
  // The credits card, which no screen opens.
  CreditsController::RegisterScene();
  // The developer scenes (development builds only).
  DeveloperScenes::RegisterAll(context.AppData(), context.DrawnCharacters());
  // Drawings taken back for more work in an earlier run are gone.
  DrawnCharacterFiles::EmptyReturnedDrawings();
  MeshCache::SweepPartials();
  Assets::AssetImporter::SweepDownloads();
  Cartoons::TempDirectory::SweepLeftovers();
  for (const auto& state : Skitmaster::AppScreenFlow::Table().states) {
    // A state without a backing scene has nothing to load. Where two states name the same scene,
    // the first in the table decides which screen is built in it.
    if (state.backingScene.empty() || engine::SceneManager::IsRegistered(state.backingScene)) continue;
    const EScreens screen = AppScreensEnum::ParseScreenEnum(state.name);
    // The screen is captured by value because it is a local of this turn of the loop; the context
    // is captured by reference, so the builder sees its state at the time the scene is built.
    engine::SceneManager::RegisterScene(state.backingScene,
                                        [screen, &context](engine::Scene& s) { BuildScreen(s, screen, context); });
  }
}

// The order of creation matters here: the styles must be loaded before the fog colour is looked
// up, and a component that is handed to another has to exist first.
void AppScenes::BuildGlobal(engine::Scene& scene, AppContext& context) {
  using namespace Skitmaster;
  // The look of every screen comes first: the global buttons read it.
  auto* look = SceneObject::Create("UIStyles", &scene);
  auto* styles = look->AddComponent<UIStyles>();
  styles->LoadBuiltIn();
  look->AddComponent<Vorlo::Core::AnimUtils::GenericTweenerManager>();

  // The stage: its controller and its display below every screen, with the
  // menus' studio fog in the style's colour.
  const auto* fog = styles->GetColorStyle(UIStyles::EColorStyles::MainMenuFog);
  // The fog style may be missing; the stage then gets an opaque light blue. It is given pointers
  // into the context, not copies, so the context may not be moved or destroyed while this scene
  // lives.
  SkitCanvasSceneController::Create(SceneObject::Create("Stage", &scene),
                                    fog ? fog->Color : engine::Color(0.56f, 0.83f, 1.0f, 1.0f), &context.AppData(),
                                    &context.DrawnCharacters());

  auto* screens = SceneObject::Create("AppScreens", &scene);
  // Kept in a variable because the state flow manager, added to the same object below, is told to
  // use this component for its state names.
  auto* screensEnum = screens->AddComponent<AppScreensEnum>();
  screens->AddComponent<RequiredDataManager>();
  // The controller is made by AppScreenFlow, whose table also drives the registration above, so
  // the flow's states and the registered scenes come from one class.
  screens->AddComponent<engine::Animator>(AppScreenFlow::BuildController());
  screens->AddComponent<Vorlo::StateFlow::StateFlowManager>()->SetStateEnumScript(screensEnum);
  screens->AddComponent<AppScreensManager>();

  auto* globalUi = SceneObject::Create("GlobalUI", &scene);
  GlobalUI::Create(globalUi);

  // Made before the global controller, which is handed the pointer on the next line.
  auto* analytics = SceneObject::Create("Analytics", &scene)->AddComponent<platform::analytics::AnalyticsTracker>();
  SceneObject::Create("GlobalController", &scene)->AddComponent<GlobalController>()->SetAnalytics(analytics);

  // The developer aids of development builds: the debug lines overlay and
  // the console's launcher (neither exists in any other build).
  DebugLinesOverlay::Create(&scene);
  DebugConsole::Launch();
}

// Picks the builder by the screen's enum value. A controller that needs shared data receives it
// here as a reference, so a screen with a new need gets another argument in its case instead of
// reaching for a global.
void AppScenes::BuildScreen(engine::Scene& scene, EScreens screen, AppContext& context) {
  switch (screen) {
    case EScreens::AppStart: Skitmaster::AppStartController::BuildScene(scene, context.AppData(), context.Traces()); return;
    case EScreens::MainMenu: Skitmaster::MainMenuController::BuildScene(scene, context.AppData(), context.Importer(), context.Traces()); return;
    case EScreens::Animation: Skitmaster::AnimationController::BuildScene(scene); return;
    case EScreens::Player: Skitmaster::PlayerController::BuildScene(scene); return;
    case EScreens::ExportTitle: Skitmaster::ExportTitleScreenController::BuildScene(scene); return;
    case EScreens::ExportVideo: Skitmaster::ExportVideoController::BuildScene(scene, context.ExportAttempts()); return;
    case EScreens::ExportScene: Skitmaster::ExportSceneController::BuildScene(scene); return;
    case EScreens::StoryArc: Skitmaster::StoryArcController::BuildScene(scene, context.AppData()); return;
    case EScreens::Clapboard: Skitmaster::ClapboardController::BuildScene(scene); return;
    case EScreens::GenreSelect: Skitmaster::GenreSelectController::BuildScene(scene, context.AppData()); return;
    case EScreens::Preferences: Skitmaster::PreferencesController::BuildScene(scene, context.AppData()); return;
    case EScreens::AppCredits: Skitmaster::AppCreditsController::BuildScene(scene); return;
    case EScreens::MusicSelect: Skitmaster::MusicSelectController::BuildScene(scene); return;
    case EScreens::BackgroundSelect: Skitmaster::BackgroundSelectController::BuildScene(scene, context.AppData()); return;
    case EScreens::CharacterSelect: Skitmaster::CharacterSelectController::BuildScene(scene, context.AppData()); return;
    case EScreens::DrawBackground: Skitmaster::DrawBackgroundController::BuildScene(scene); return;
    case EScreens::DrawCharacter: Skitmaster::DrawCharacterController::BuildScene(scene); return;
    case EScreens::ExtrudeDrawnCharacter: Skitmaster::ExtrudeDrawnCharacterController::BuildScene(scene); return;
    case EScreens::CustomizeCharacter: Skitmaster::CustomizeCharacterController::BuildScene(scene, context.AppData(), context.DrawnCharacters()); return;
    // Both interstitials share a controller, which is passed the screen to tell them apart.
    case EScreens::StoryArcInterstitial:
    case EScreens::GenreInterstitial: Skitmaster::InterstitialController::BuildScene(scene, screen); return;
    // Values without a case, Invalid among them, get the plain screen. A screen newly added to the
    // enum and the flow table therefore opens as a placeholder until it has a case here.
    default: Skitmaster::PlaceholderScreenController::BuildScene(scene, screen); return;
  }
}

// An empty result means that the name is accepted, so a caller must not read it as a failure. An
// empty name passes too, since it asks for the normal boot.
std::string AppScenes::CheckSceneName(const std::string& name) {
  if (name.empty() || name == GLOBAL) return {};
  // "Invalid" is turned away by name because it is a value of the enum and not a screen that can
  // be opened.
  if (AppScreensEnum::IsScreenDefined(name) && name != "Invalid") return {};
  if (DebugBuild::isDebugBuild() && DeveloperScenes::IsDeveloperScene(name)) return {};
  std::string list;
  // The separator goes before a name unless the list is still empty: states A, B and C give "A, B,
  // C".
  for (const auto& state : Skitmaster::AppScreenFlow::Table().states) list += (list.empty() ? "" : ", ") + state.name;
  if (DebugBuild::isDebugBuild()) {
    for (const auto& developer : DeveloperScenes::Names()) list += ", " + developer;
  }
  return "--scene: there is no screen '" + name + "'; the screens are " + list;
}

// Maps an accepted name to a scene. An empty name, "Global", the start screen and a developer
// scene all give "Global", as the app starts from there in those cases; another screen gives the
// backing scene of its state, which is then loaded without "Global" being asked for here.
std::string AppScenes::FirstScene(const std::string& name) {
  // The start screen opened on its own is the normal start.
  if (name.empty() || name == GLOBAL || name == Skitmaster::AppStartController::SCREEN_NAME) return GLOBAL;
  // A developer scene opens over the app once it has started.
  if (DeveloperScenes::IsDeveloperScene(name)) return GLOBAL;
  return Skitmaster::AppScreenFlow::BackingSceneName(AppScreensEnum::ParseScreenEnum(name));
}

}  // namespace Skitmaster
