// Setting select's scene, built in code: a sunny backdrop, the title, the
// card carousel with the cards' shadow line, the hovered setting's name and
// playset with the edit and delete buttons of a drawn setting, and the draw
// button in the corner.
#include "engine/audio/audio_source.h"
#include "engine/core/application.h"
#include "framework/localisation/localized.h"
#include "framework/localisation/localized_canvas.h"
#include "screens/background_select/background_select_controller.h"
#include "screens/background_select/selection_layout.h"
#include "screens/layout/screen_layout.h"
#include "ui/graphics/ui_icons.h"
#include "ui/widgets/widgets.h"

namespace Skitmaster {

using engine::Color;
using engine::SceneObject;
using Vec2 = engine::Vector2;
using namespace SelectionLayout;
using S = UIStyles;

namespace {

// The frame adds 10 on each side, so a card with its frame measures 620 by 358.
constexpr float kCardWidth = 600.0f, kCardHeight = 338.0f, kFrame = 10.0f;
// Height from the screen's middle. At the centre scale of 1.1 a card's framed half height is 179 x
// 1.1, about 197; with the carousel raised by 10, the bottom edge of a card centred in its row
// comes to about -187, still clear of this line.
constexpr float kShadowLineY = -205.0f;

// Builds the card the carousel makes its cells from, so it stays detached from the scene. The
// parts go in from back to front: shadow, frame, thumbnail, live picture, badge. A new part's
// place in that order decides what it covers.
std::shared_ptr<SceneObject> CardTemplate() {
  auto root = SceneObject::CreateDetached("BackgroundCell");
  Place(root.get(), Vec2(0.5f), Vec2(0.0f), Vec2(kCardWidth, kCardHeight));
  BackgroundCell::Parts parts;
  // The shadow stays on the screen's shadow line, whatever the card does.
  UICircle* shadow = Disc(root.get(), "Shadow", Vec2(0.0f, -kCardHeight / 2.0f - 18.0f), Vec2(kCardWidth * 0.8f, 22.0f),
                          Color(0.12f, 0.07f, 0.29f, 0.13f));
  // The line to follow belongs to the screen, not to this template, so no target is given here.
  // Only the vertical flag is on: the shadow still moves sideways with its card.
  parts.shadowPositioningScript = shadow->sceneObject()->AddComponent<UIMatchRectTransformPosition>();
  parts.shadowPositioningScript->SetMatch(false, true);
  Picture(root.get(), "Frame", Vec2(0.0f), Vec2(kCardWidth + 2.0f * kFrame, kCardHeight + 2.0f * kFrame), Color::White());
  // The one part of the card that takes touches; shadow, frame, live picture and badge all let
  // them through.
  parts.thumbnail = Picture(root.get(), "Thumbnail", Vec2(0.0f), Vec2(kCardWidth, kCardHeight), Color::White(), true);
  // The thumbnail is stretched to the card's exact size, so it lines up with the live picture laid
  // over it.
  parts.thumbnail->SetPreserveAspect(false);
  auto* live = SceneObject::Create("LiveRender", root.get());
  Place(live, Vec2(0.5f), Vec2(0.0f), Vec2(kCardWidth, kCardHeight));
  parts.liveRender = live->AddComponent<engine::ui::RawImage>();
  parts.liveRender->SetRaycastTarget(false);
  // Off until there is a stage picture to show, as it covers the whole thumbnail.
  live->SetActive(false);
  // Centred at (270, 145) and 124 wide, the badge reaches (332, 207) and so hangs over the card's
  // top right corner at (300, 169).
  parts.badge = Picture(root.get(), "Badge", Vec2(kCardWidth / 2.0f - 30.0f, kCardHeight / 2.0f - 24.0f), Vec2(124.0f),
                        Color::White());
  parts.badge->SetPreserveAspect(true);
  // A setting may have no badge, so the picture starts hidden.
  parts.badge->sceneObject()->SetActive(false);
  root->AddComponent<BackgroundCell>()->SetParts(parts);
  return root;
}

}  // namespace

// Puts each group of parts on its own full-size panel with its own alpha, so that the controller
// can fade them separately. The controller is added last, when the parts it is handed exist.
void BackgroundSelectController::BuildScene(engine::Scene& scene, const Cartoons::ApplicationData& content) {
  using namespace ScreenLayout;
  ScreenRoot r = MakeScreenRoot(scene, "BackgroundSelect");
  // One unit a pixel, as on every screen; the picked card measures the
  // screen against it when it grows to cover it.
  auto* scaler = r.root->AddComponent<engine::ui::CanvasScaler>();
  scaler->SetUiScaleMode(engine::ui::CanvasScaler::ScaleMode::ConstantPixelSize);
  scaler->SetScaleFactor(1.0f);
  scaler->SetReferenceResolution(
      Vec2(static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height())));
  Backdrop(r.root, Color(0.55f, 0.82f, 1.0f, 1.0f), Color(1.0f, 0.9f, 0.72f, 1.0f));
  Confetti(r.root, 4451u, 18);
  Layout layout;

  // Made before the carousel's panel, so it lies behind the cards.
  layout.ShadowsCanvasGroup = Panel(r.root, "Shadows");
  auto* line = SceneObject::Create("ShadowLine", layout.ShadowsCanvasGroup->sceneObject());
  // This object gets a rectangle and no graphic: it is only a height for the shadows to follow.
  layout.ShadowYAnchor = Place(line, Vec2(0.5f), Vec2(0.0f, kShadowLineY), Vec2(1280.0f, 2.0f));

  layout.TitleCanvasGroup = Panel(r.root, "Title");
  auto* title = SceneObject::Create("Text", layout.TitleCanvasGroup->sceneObject());
  Place(title, Vec2(0.5f, 1.0f), Vec2(0.0f, -70.0f), Vec2(900.0f, 90.0f));
  Words(title, "Label", Localized::Str("Where does it happen?"), S::EFontStyles::Display2, S::EColorStyles::Light, Vec2(0.0f),
        Vec2(900.0f, 90.0f));

  layout.ScrollerCanvasGroup = Panel(r.root, "ScrollerPanel");
  // The row is 430 high, which leaves room for a framed card at centre size, 358 x 1.1 or about
  // 394. Cards 600 wide with gaps of 70 have their middles 670 apart.
  layout.ScrollerController = Carousel(layout.ScrollerCanvasGroup->sceneObject(), "Scroller", Vec2(0.5f), Vec2(0.0f, 10.0f),
                                       430.0f, CardTemplate(), kCardWidth, 70.0f, 1.1f);

  layout.BackgroundInfoCanvasGroup = Panel(r.root, "BackgroundInfo");
  SceneObject* info = layout.BackgroundInfoCanvasGroup->sceneObject();
  layout.SelectedBackgroundTitle = Words(info, "Name", "", S::EFontStyles::Headline2, S::EColorStyles::Dark,
                                         Vec2(0.0f, -262.0f), Vec2(700.0f, 60.0f));
  layout.SelectedBackgroundPlayset = Words(info, "Playset", "", S::EFontStyles::Subhead, S::EColorStyles::Dark,
                                           Vec2(0.0f, -312.0f), Vec2(600.0f, 40.0f));
  // A child of the information panel, so it fades along with the name and playset, while its own
  // group allows a separate alpha.
  auto* actions = SceneObject::Create("CustomBackgroundActions", info);
  Place(actions, Vec2(0.5f), Vec2(0.0f), Vec2(1280.0f, 800.0f));
  layout.CustomBackgroundActionsGroup = actions->AddComponent<engine::ui::CanvasGroup>();
  // The buttons are made before the controller exists. Their callbacks share this one empty
  // reference, which the last line of the method fills; a plain reference captured by value would
  // stay empty. A tap that finds no controller does nothing.
  auto controllerRef = std::make_shared<engine::Ref<BackgroundSelectController>>();
  Button(actions, "EditButton", S::EButtonStyles::EditCustomDrawn, std::nullopt, Localized::Str("EDIT"),
         Vec2(-420.0f, -280.0f), [controllerRef] {
           if (auto* c = controllerRef->Get()) c->OnEditClicked();
         });
  Button(actions, "DeleteButton", S::EButtonStyles::CornerActionHighlight, UIIcons::EIcon::Trash, "", Vec2(420.0f, -280.0f),
         [controllerRef] {
           if (auto* c = controllerRef->Get()) c->OnDeleteClicked();
         });
  // Edit and delete apply only to drawn settings, so they start switched off.
  actions->SetActive(false);

  layout.DrawButtonCanvasGroup = Panel(r.root, "DrawButtonPanel");
  layout.DrawButtonPrefabber =
      Button(layout.DrawButtonCanvasGroup->sceneObject(), "DrawButton", S::EButtonStyles::CustomDrawingLeft,
             UIIcons::EIcon::Star, Localized::Str("DRAW"), Vec2(540.0f, 330.0f), [controllerRef] {
               if (auto* c = controllerRef->Get()) c->OnDrawBackgroundClicked();
             });

  r.root->AddComponent<LocalizedCanvas>()->SetContextName(LOCALE_CONTEXT);
  auto* c = r.root->AddComponent<BackgroundSelectController>();
  c->SetEventSystem(r.eventSystem);
  // The layout is moved away here, so every part must be filled in before this call.
  c->SetLayout(std::move(layout));
  c->_content = &content;
  *controllerRef = c;
}

}  // namespace Skitmaster
