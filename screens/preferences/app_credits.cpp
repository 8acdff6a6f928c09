/*
 * Builds and runs a credits roll that leads back to the preferences screen. BuildScene lays out
 * the column, parses the credits text into AppCredits::Sections and hands that component to the
 * controller. ScreenStart turns the sections into scene objects and starts the roll, while the
 * enter state darkens the stage and sets up the X button. The end of the roll and the button both
 * go through OnBack, where _leaving lets only the first accepted request through.
 */
#include "screens/preferences/app_credits.h"

#include <yaml-cpp/yaml.h>

#include <stdexcept>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "export/credits/end_credits.h"
#include "export/credits/player_credits.h"
#include "framework/localisation/localized_canvas.h"
#include "framework/localisation/text_resources.h"
#include "framework/objects/scene_object_extensions.h"
#include "screens/layout/screen_layout.h"
#include "screens/player/player_controller.h"
#include "screens/preferences/preferences_controller.h"
#include "stage/canvas/skit_canvas_scene_controller.h"
#include "ui/globalui/global_ui.h"

namespace Skitmaster {

// Strict by design of its checks: one malformed section rejects the whole text, so a caller gets
// either the full list or an exception. Empty text loads as a null node, which is no map, and
// throws as well. An empty Items list is accepted and gives a section with a header alone.
std::vector<AppCredits::SectionData> AppCredits::ReadSections(const std::string& yaml) {
  YAML::Node root;
  try {
    root = YAML::Load(yaml);
  } catch (const YAML::Exception& e) {
    throw std::runtime_error(std::string("app credits: ") + e.what());
  }
  if (!root.IsMap() || !root["Sections"] || !root["Sections"].IsSequence()) {
    throw std::runtime_error("app credits: a list 'Sections' is expected");
  }
  std::vector<SectionData> sections;
  for (const auto& s : root["Sections"]) {
    // The size check turns away any key besides Header and Items, so a misspelt extra key is
    // reported instead of being ignored.
    if (!s.IsMap() || !s["Header"] || !s["Items"] || !s["Items"].IsSequence() || s.size() != 2) {
      throw std::runtime_error("app credits: each section has a Header and a list of Items");
    }
    SectionData section{s["Header"].as<std::string>(), {}};
    for (const auto& item : s["Items"]) section.Items.push_back(item.as<std::string>());
    sections.push_back(std::move(section));
  }
  return sections;
}

bool AppCreditsController::ProceedToScreen() {
  // NeverSleep keeps the display on, since the roll plays without any touch from the viewer.
  return AppScreensManager::ProceedToScreen(SCREEN_NAME, nullptr, engine::Screen::NeverSleep);
}

void AppCreditsController::ScreenStart() {
  // The sections go in after the container's two leading children.
  AppCredits* credits = _appCredits.Get();
  if (credits && credits->SectionPrefab) {
    int at = 2;
    for (const auto& section : credits->Sections) {
      PlayerCredits::AddCreditSection(*credits->SectionPrefab, section.Header, section.Items, credits->sceneObject(), at);
    }
    PlayerCredits::AdjustCreditsHeight(credits->sceneObject());
  }
  auto* rect = _appCredits ? dynamic_cast<engine::ui::RectTransform*>(_appCredits->transform()) : nullptr;
  // Without a rect there is nothing to roll and no automatic return; the back button is then the
  // way out.
  if (!rect) return;
  engine::Ref<AppCreditsController> self(this);
  _roll = platform::tween::Tweens::NewSequence();
  // The steps play in order: the roll, a pause on the final lines, then OnBack.
  _roll.Append(PlayerCredits::RollCredits(rect))
      .AppendInterval(PlayerController::END_CREDITS_HANG_TIME)
      .AppendCallback(engine::WhileAlive(self, &AppCreditsController::OnBack));
  _roll.SetTarget(this);
}

void AppCreditsController::OnDestroy() {
  // The roll ends with the screen: its return never runs after the child has left.
  _roll.Kill();
  ScreenController::OnDestroy();
}

engine::FrameTask AppCreditsController::OnStateFlowEnterState(std::string, std::string) {
  engine::Ref<AppCreditsController> self(this);
  co_await AppScreensManager::PreScreenEnterCoroutine(this);
  // The controller can be destroyed while the coroutine is suspended, so self is tested after each
  // wait before members are touched.
  if (!self) co_return;
  if (SkitCanvasSceneController* stage = SkitCanvasSceneController::Instance()) {
    const SkitCanvasVisualTarget dark(SkitCanvasVisualTarget::EType::None, engine::Color(0.0f, 0.0f, 0.0f, 1.0f),
                                      std::nullopt, std::nullopt, 0.0f, 0.0f, 0.0f, 1.75f, std::nullopt, std::nullopt,
                                      std::nullopt, std::nullopt, false,
                                      SkitCanvasUI::ColorPreMultiply | SkitCanvasUI::Vignette | SkitCanvasUI::OverBackground);
    engine::FrameTask fade = stage->FadeOutCoroutine(dark);
    co_await std::move(fade);
    if (!self) co_return;
  }
  // Set up after the fade has been awaited, so the X button isn't offered while the stage is still
  // darkening.
  if (GlobalUI* ui = GlobalUI::Instance()) {
    ui->SetBackButtonCallback(
        engine::WhileAlive(self, &AppCreditsController::OnBack),
        UIUtils::EDirection::Right, GlobalUI::EButtonTypes::X, UIStyles::EButtonStyles::GlobalNavLight, "");
  }
  AppScreensManager::PostScreenEnter(_eventSystem.Get(), true);
}

engine::FrameTask AppCreditsController::OnStateFlowExitState(std::string, std::string) {
  AppScreensManager::PreScreenExit(_eventSystem.Get());
  co_await engine::NextFrame();
}

void AppCreditsController::OnBack() {
  if (_leaving) return;
  // The result is stored, not a plain true: if the screen change is refused, a later press can try
  // again.
  _leaving = PreferencesController::ProceedToScreen();
}

void AppCreditsController::BuildScene(engine::Scene& scene) {
  ScreenLayout::ScreenRoot r = ScreenLayout::MakeScreenRoot(scene, "AppCredits");
  // The night over the studio once its lights have gone down.
  ScreenLayout::Backdrop(r.root, engine::Color(0.04f, 0.03f, 0.14f, 1.0f), engine::Color(0.13f, 0.07f, 0.27f, 1.0f));
  const float screenHeight = static_cast<float>(engine::Screen::height());
  // The offset follows the screen height: at 1080 it is 540 plus THE_END_DROP.
  EndCredits* column = EndCredits::Create(r.root, screenHeight * 0.5f + EndCredits::THE_END_DROP);
  if (UIFontStyle* title = column->Title()) title->SetTextString("Skitmaster");
  if (auto* end = Vorlo::Core::Extensions::SceneObjectExtensions::FindChildSceneObjectByName(column->sceneObject(),
                                                                                             "TheEndText")) {
    if (auto* style = end->GetComponent<UIFontStyle>()) style->SetTextString("THANK YOU!");
  }
  auto* credits = column->sceneObject()->AddComponent<AppCredits>();
  credits->SectionPrefab = EndCredits::MakeSectionPrefab();
  // Sections is assigned only once ReadSections has returned. If it throws, the error is logged,
  // the list stays empty and the screen still opens with its title and closing line.
  try {
    if (const auto text = TextResources::Load(AppCredits::RESOURCE)) credits->Sections = AppCredits::ReadSections(*text);
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
  }
  r.root->AddComponent<LocalizedCanvas>()->SetContextName("AppCredits");
  auto* controller = engine::SceneObject::Create("AppCreditsController", r.root)->AddComponent<AppCreditsController>(r.eventSystem);
  // ScreenStart takes both the sections and the rolling rect from this component, so the
  // controller needs it before it starts.
  controller->SetAppCredits(credits);
}

}  // namespace Skitmaster
