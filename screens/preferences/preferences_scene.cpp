// The preferences screen's layout: a card in the studio's cosy corner with
// the version, the two-way easy-mode switch and the page buttons.
#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "framework/build_settings/dev_options.h"
#include "framework/localisation/localized_canvas.h"
#include "screens/layout/screen_layout.h"
#include "screens/preferences/preferences_controller.h"
#include "ui/graphics/decorations.h"
#include "ui/graphics/drawn_graphics.h"
#include "ui/styles/styled_label.h"

namespace Skitmaster {

using engine::Color;
using engine::SceneObject;
using engine::Vector2;
using engine::ui::CanvasGroup;
using engine::ui::RectTransform;
using S = UIStyles;

// Lays out the whole screen first and adds the controller last, so the callbacks are made before
// the object they call exists. The parts the controller needs later are gathered in `layout` on
// the way and handed over at the end.
void PreferencesController::BuildScene(engine::Scene& scene, const Cartoons::ApplicationData& data) {
  ScreenLayout::ScreenRoot r = ScreenLayout::MakeScreenRoot(scene, "Preferences");
  // An empty Ref shared by the callbacks below and filled on the controller's creation. They look
  // through it at the time of the tap, so a tap does nothing while the Ref is empty.
  auto controller = std::make_shared<engine::Ref<PreferencesController>>();
  auto call = [controller](void (PreferencesController::*action)()) {
    return [controller, action] {
      if (*controller) ((*controller).Get()->*action)();
    };
  };
  Layout layout;
  // The shadow stands under its own group, apart from the card's, so the two can fade separately.
  // Its place adds up to 600 - 900 = -300, while the card, 560 high and centred at 40, ends at
  // -240: the blob's centre lies 60 units below the card.
  auto* shadows = SceneObject::Create("Shadows", r.root);
  shadows->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f), Vector2(0.0f, 600.0f), Vector2(1280.0f, 800.0f));
  layout.ShadowsCanvasGroup = shadows->AddComponent<CanvasGroup>();
  Decorations::Pill(shadows, "Blob", Vector2(0.0f, -900.0f), Vector2(700.0f, 50.0f), Color(0.1f, 0.04f, 0.24f, 0.3f));

  auto* rootPanel = SceneObject::Create("Root", r.root);
  rootPanel->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f), Vector2(0.0f, 40.0f), Vector2(760.0f, 560.0f));
  layout.RootCanvasGroup = rootPanel->AddComponent<CanvasGroup>();
  Decorations::RoundedPanel(rootPanel, "Card", Vector2(0.0f), Vector2(760.0f, 560.0f), 36.0f, Color(1.0f, 0.97f, 0.9f, 0.97f));
  ScreenLayout::Label(rootPanel, "Grown-ups\u2019 corner", S::EFontStyles::Headline1, S::EColorStyles::Dark,
                      Vector2(0.0f, 220.0f), Vector2(700.0f, 70.0f));
  // The label starts without its final text; its style is kept because the version line is written
  // through it later.
  layout.VersionText = Decorations::CardLabel(rootPanel, "Version", S::EFontStyles::Caption, S::EColorStyles::Grey,
                                              Vector2(0.0f, 168.0f), Vector2(700.0f, 32.0f))
                           .style;

  // The switch: a track with a sliding highlight under the chosen label.
  auto* switchObject = SceneObject::Create("EasyModeToggle", rootPanel);
  auto* switchRect = switchObject->AddComponent<RectTransform>();
  switchRect->PlaceAt(Vector2(0.5f), Vector2(0.0f, 70.0f), Vector2(560.0f, 90.0f));
  Decorations::Pill(switchObject, "Track", Vector2(0.0f), Vector2(560.0f, 90.0f), Color(0.86f, 0.82f, 0.98f, 1.0f));
  auto* highlight = SceneObject::Create("Highlight", switchObject);
  auto* highlightRect = highlight->AddComponent<RectTransform>();
  // The highlight starts under the left label, at a quarter of the track's width from the centre:
  // 560 / 4 = 140. Changing the track's width means moving the highlight and both labels too.
  highlightRect->PlaceAt(Vector2(0.5f), Vector2(-140.0f, 0.0f), Vector2(270.0f, 76.0f));
  Decorations::Pill(highlight, "Pill", Vector2(0.0f), Vector2(270.0f, 76.0f), Color(1.0f, 0.55f, 0.2f, 1.0f));
  layout.EasyModeHighlight = highlightRect;
  auto label = [&](const char* name, const char* text, float x) {
    auto* o = SceneObject::Create(name, switchObject);
    o->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f), Vector2(x, 0.0f), Vector2(270.0f, 76.0f));
    auto* group = o->AddComponent<CanvasGroup>();
    // The labels lie over the switch, so they must let touches through to the toggle beneath them.
    group->SetBlocksRaycasts(false);
    ScreenLayout::Label(o, text, S::EFontStyles::ButtonLrg, S::EColorStyles::Dark, Vector2(0.0f), Vector2(260.0f, 70.0f));
    return group;
  };
  layout.FullMotionGroup = label("FullMotion", "FULL MOTION", -140.0f);
  layout.EasyModeGroup = label("EasyMode", "EASY MODE", 140.0f);
  // The clear image covers the switch's whole area, so a touch anywhere on the track has something
  // to hit.
  switchObject->AddComponent<engine::ui::Image>()->SetColor(Color::Clear());
  auto* toggle = switchObject->AddComponent<engine::ui::Toggle>();
  // The new value is dropped here, as OnEasyModeToggle takes no argument.
  toggle->onValueChanged().Add([controller](bool) {
    if (*controller) (*controller)->OnEasyModeToggle();
  });
  layout.EasyModeToggle = toggle;

  ScreenLayout::Button(rootPanel, "CreditsButton", S::EButtonStyles::ScrollerActionHighlight, UIIcons::EIcon::Star, "CREDITS",
                       Vector2(-170.0f, -40.0f), call(&PreferencesController::OnAppCredits));
  ScreenLayout::Button(rootPanel, "LicensesButton", S::EButtonStyles::CornerActionLight, std::nullopt, "LICENSES",
                       Vector2(170.0f, -40.0f), call(&PreferencesController::OnThirdPartyLicenses));
  ScreenLayout::Button(rootPanel, "PrivacyButton", S::EButtonStyles::CornerActionLight, std::nullopt, "PRIVACY",
                       Vector2(-170.0f, -170.0f), call(&PreferencesController::OnPrivacyPolicy));
  ScreenLayout::Button(rootPanel, "TermsButton", S::EButtonStyles::CornerActionLight, std::nullopt, "TERMS",
                       Vector2(170.0f, -170.0f), call(&PreferencesController::OnTermsOfService));
  // Decided once, while the scene is built: these buttons don't exist at all in a release build,
  // and a later change of the build kind leaves a built scene as it is.
  if (DevOptions::IsDevelopmentBuild()) {
    ScreenLayout::Button(rootPanel, "DebugButton", S::EButtonStyles::DarkIconOnly, UIIcons::EIcon::Star, "",
                         Vector2(330.0f, 230.0f), call(&PreferencesController::OnDebugSettings));
    ScreenLayout::Button(rootPanel, "CharacterExporterButton", S::EButtonStyles::DarkIconOnly, UIIcons::EIcon::Camera, "",
                         Vector2(330.0f, 120.0f), call(&PreferencesController::OnCharacterExporter));
    ScreenLayout::Button(rootPanel, "BackgroundExporterButton", S::EButtonStyles::DarkIconOnly, UIIcons::EIcon::Home, "",
                         Vector2(330.0f, 10.0f), call(&PreferencesController::OnBackgroundExporter));
  }

  r.root->AddComponent<LocalizedCanvas>()->SetContextName(LOCALE_CONTEXT);
  auto* preferences = r.root->AddComponent<PreferencesController>(r.eventSystem);
  // `layout` is moved from here and must not be read afterwards.
  preferences->SetLayout(std::move(layout));
  *controller = preferences;
  preferences->_data = &data;
}

}  // namespace Skitmaster
