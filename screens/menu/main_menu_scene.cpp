// The main menu's layout: a clear canvas over the studio on the stage, with
// the title at the top, the carousel of cards in the middle, the blob
// shadows under the cards, the three cartoon buttons below them and the
// corner buttons.
#include <array>

#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "framework/localisation/localized_canvas.h"
#include "framework/objects/drive_transform.h"
#include "screens/layout/screen_layout.h"
#include "screens/menu/main_menu_cell.h"
#include "screens/menu/main_menu_controller.h"
#include "ui/graphics/decorations.h"
#include "ui/graphics/drawn_graphics.h"
#include "ui/graphics/ui_icons.h"
#include "ui/styles/styled_label.h"

namespace Skitmaster {

namespace {

using engine::Color;
using engine::SceneObject;
using engine::Vector2;
using engine::ui::CanvasGroup;
using engine::ui::RectTransform;
using S = UIStyles;
using ScrollingMachine::ScrollerController;

// Card plus gap gives a pitch of 476. These constants feed the cell, the scroller settings, the
// blob shadows and the title anchor. The picture and label sizes inside the card are plain
// numbers, so a new card size needs those changed by hand.
constexpr float kCardWidth = 420.0f, kCardHeight = 320.0f, kCardGap = 56.0f;
// The row sits 40 above the centre, which puts a card's lower edge at 40 - 160 = -120, or about
// -133 at the selected scale of 1.08. The cartoon buttons begin at -145, so raising the scale or
// lowering the row soon makes them overlap.
constexpr float kRowY = 40.0f;
// At a pitch of 476, cards 420 wide can touch the 1280 wide panel only while their centres lie
// within a span of 1280 + 420 = 1700. That is 3.57 pitches, so at most four cards need a shadow at
// once.
constexpr int kBlobShadows = 4;

// The anchor is a point on the parent and the pivot the point of the panel laid there, shifted by
// position. With both at (0.5, 1) and position (0, -32), the panel's top edge hangs 32 below the
// parent's. It returns the group rather than the object because the layout keeps groups.
CanvasGroup* Panel(SceneObject* parent, const char* name, Vector2 anchor, Vector2 position, Vector2 size, Vector2 pivot) {
  auto* o = SceneObject::Create(name, parent);
  o->AddComponent<RectTransform>()->PlaceAt(anchor, position, size, pivot);
  return o->AddComponent<CanvasGroup>();
}

// Makes an image with no sprite yet. It ignores pointer hits, so a tap on the picture reaches
// whatever lies beneath it.
engine::ui::Image* Picture(SceneObject* parent, const char* name, Vector2 at, Vector2 size) {
  auto* o = SceneObject::Create(name, parent);
  o->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f), at, size);
  auto* image = o->AddComponent<engine::ui::Image>();
  image->SetRaycastTarget(false);
  image->SetPreserveAspect(true);
  return image;
}

// Each cell carries both faces, CartoonCard and NewCartoon, stretched over the same container, so
// one template serves entry 0 as well as the saved cartoons. The root has no parent to hold it,
// hence the shared pointer.
std::shared_ptr<SceneObject> CellTemplate() {
  auto root = SceneObject::CreateDetached("MainMenuCell");
  root->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f), Vector2(0.0f), Vector2(kCardWidth, kCardHeight));
  MainMenuCell::Parts parts;
  parts.ShadowDriveTransform = root->AddComponent<Vorlo::Core::SceneObjectUtils::DriveTransform>();
  auto* container = SceneObject::Create("Container", root.get());
  container->AddComponent<RectTransform>()->StretchBetween(Vector2(0.0f), Vector2(1.0f));
  parts.ContainerCanvasGroup = container->AddComponent<CanvasGroup>();

  // A saved cartoon: its picture in a white frame, its title and genre.
  auto* card = SceneObject::Create("CartoonCard", container);
  card->AddComponent<RectTransform>()->StretchBetween(Vector2(0.0f), Vector2(1.0f));
  Decorations::RoundedPanel(card, "Frame", Vector2(0.0f), Vector2(kCardWidth, kCardHeight), 34.0f, Color::White());
  // The bed is 4 larger than the thumbnail each way, which leaves a rim of 2 around the picture.
  // It spans -72 to 148 in height. The title below takes -126 to -86 and the genre -154 to -126,
  // so the two labels touch and end just inside the frame's edge at -160.
  Decorations::RoundedPanel(card, "PictureBed", Vector2(0.0f, 38.0f), Vector2(388.0f, 220.0f), 20.0f,
                            Color(0.86f, 0.82f, 0.98f, 1.0f));
  engine::ui::Image* thumbnail = Picture(card, "Thumbnail", Vector2(0.0f, 38.0f), Vector2(384.0f, 216.0f));
  // Undoes what Picture set: the thumbnail fills its 384 by 216 box exactly. A 16:9 picture keeps
  // its shape, any other is stretched.
  thumbnail->SetPreserveAspect(false);
  parts.Thumbnail = thumbnail;
  parts.CartoonTitle = Decorations::CardLabel(card, "CartoonTitle", S::EFontStyles::Title, S::EColorStyles::Dark,
                                              Vector2(0.0f, -106.0f), Vector2(390.0f, 40.0f))
                           .style;
  parts.GenreTitle = Decorations::CardLabel(card, "GenreTitle", S::EFontStyles::Caption, S::EColorStyles::Grey,
                                            Vector2(0.0f, -140.0f), Vector2(390.0f, 28.0f))
                         .style;
  parts.CartoonCard = card;

  // The add cell: three friends around the new-cartoon button.
  auto* add = SceneObject::Create("NewCartoon", container);
  // This face covers the same area as the card and comes later among the siblings, so it would
  // hide the card if both were shown.
  add->AddComponent<RectTransform>()->StretchBetween(Vector2(0.0f), Vector2(1.0f));
  Decorations::RoundedPanel(add, "Glow", Vector2(0.0f), Vector2(kCardWidth, kCardHeight), 34.0f,
                            Color(1.0f, 0.86f, 0.32f, 0.96f));
  Decorations::RoundedPanel(add, "Inner", Vector2(0.0f), Vector2(kCardWidth - 24.0f, kCardHeight - 24.0f), 26.0f,
                            Color(1.0f, 0.95f, 0.72f, 1.0f));
  Decorations::Confetti(add, 33u, 14);
  const std::array<Vector2, 3> spots = {Vector2(-128.0f, 44.0f), Vector2(0.0f, 68.0f), Vector2(128.0f, 44.0f)};
  const std::array<const char*, 3> names = {"CharacterLeft", "CharacterMiddle", "CharacterRight"};
  // Left, middle and right are pushed in that order, and the index picks both spot and name, so
  // the two arrays must stay the same length. The middle picture is larger and overlaps each
  // neighbour by 32: it reaches from -85 to 85, the left one from -203 to -53.
  for (std::size_t i = 0; i < spots.size(); ++i) {
    parts.CharacterThumbnails.emplace_back(Picture(add, names[i], spots[i], Vector2(i == 1 ? 170.0f : 150.0f)));
  }
  auto* buttonObject = SceneObject::Create("AddButtonPrefabber", add);
  buttonObject->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f), Vector2(0.0f, -96.0f));
  auto* button = buttonObject->AddComponent<ButtonPrefabber>();
  // No tap action is attached here, unlike the screen's other buttons. The cell receives the
  // button through its parts instead.
  button->UpdateButtonStyle(S::EButtonStyles::ScrollerActionHighlight, UIIcons::Get(UIIcons::EIcon::Star), "NEW CARTOON",
                            Color::White());
  parts.NewCartoonButton = button;
  // A bright dot that calls the eye to the button.
  auto* crumb = SceneObject::Create("BreadCrumb", add);
  crumb->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f), Vector2(150.0f, -62.0f), Vector2(30.0f));
  auto* dot = crumb->AddComponent<UICircle>();
  dot->SetColor(Color(1.0f, 0.33f, 0.42f, 1.0f));
  // The dot sits close to the button, so it must not catch taps meant for what is under it.
  dot->SetRaycastTarget(false);
  parts.BreadCrumb = crumb;
  // Its headline, above it.
  auto* title = Panel(add, "Title", Vector2(0.5f), Vector2(0.0f, kCardHeight / 2.0f + 36.0f), Vector2(420.0f, 56.0f),
                      Vector2(0.5f));
  ScreenLayout::Label(title->sceneObject(), "Let\u2019s make a cartoon!", S::EFontStyles::Headline2, S::EColorStyles::Dark,
        Vector2(0.0f), Vector2(520.0f, 56.0f));
  // The headline is centred 196 above the cell's centre, beyond the card's upper edge at 160, and
  // has a group of its own so that it can fade apart from the rest of the cell.
  parts.TitleCanvasGroup = title;
  parts.NewCartoon = add;

  // The parts are moved away here, so every pointer has to be filled in before this line.
  root->AddComponent<MainMenuCell>()->SetParts(std::move(parts));
  return root;
}


}  // namespace

// Panels are created from back to front, so changing the order changes what covers what. Each one
// is noted in the layout, and the controller is added last, when the layout is complete.
void MainMenuController::BuildScene(engine::Scene& scene, const Cartoons::ApplicationData& content,
                                    Assets::AssetImporter& importer, PerformanceTracker& traces) {
  using namespace ScreenLayout;
  ScreenRoot r = MakeScreenRoot(scene, "MainMenu");
  // The buttons are built before the controller exists, so their callbacks share this empty
  // reference, which the last line of the method fills. Until then, or whenever the reference is
  // empty, a tap does nothing.
  auto controller = std::make_shared<engine::Ref<MainMenuController>>();
  auto call = [controller](void (MainMenuController::*action)()) {
    return [controller, action] {
      if (*controller) ((*controller).Get()->*action)();
    };
  };
  Layout layout;

  // The shadows lie under the cards.
  CanvasGroup* shadows = Panel(r.root, "Shadows", Vector2(0.5f), Vector2(0.0f, 600.0f), Vector2(1280.0f, 800.0f), Vector2(0.5f));
  for (int i = 0; i < kBlobShadows; ++i) layout.BlobShadows.emplace_back(
      ScreenLayout::BlobShadow(shadows->sceneObject(), "BlobShadow" + std::to_string(i), kCardWidth, kCardHeight / 2.0f + 22.0f));
  layout.ShadowsCanvasGroup = shadows;

  CanvasGroup* scrollerPanel =
      Panel(r.root, "Scroller", Vector2(0.5f), Vector2(0.0f, kRowY), Vector2(1280.0f, kCardHeight + 140.0f), Vector2(0.5f));
  // A clear image draws nothing but gives the whole panel a surface for the pointer, including the
  // gaps between cards.
  scrollerPanel->sceneObject()->AddComponent<engine::ui::Image>()->SetColor(Color::Clear());
  ScrollerController::Settings settings;
  settings.cellTemplate = CellTemplate();
  settings.itemWidth = kCardWidth;
  settings.bufferWidth = kCardGap;
  // The selected card grows from 420 to 453.6 wide, 16.8 on each side, which still leaves about 39
  // of the gap of 56.
  settings.selectedItemScale = 1.08f;
  // A smooth step with no slope at either end: 0.25 gives about 0.16 and 0.5 gives 0.5. The clamps
  // matter, since the bare formula falls again past 1 and would return 0 at 1.5.
  settings.selectedItemScaleCurve = [](float x) { return x < 0.0f ? 0.0f : x > 1.0f ? 1.0f : x * x * (3.0f - 2.0f * x); };
  layout.CartoonScroller = scrollerPanel->sceneObject()->AddComponent<ScrollerController>(settings);
  layout.ScrollerCanvasGroup = scrollerPanel;
  auto* anchor = SceneObject::Create("TitleAnchor", scrollerPanel->sceneObject());
  layout.TitleAnchor = anchor->AddComponent<RectTransform>();
  // Same offset and size as the Title panel in the add cell, measured here from the scroller
  // panel's centre. Change both together.
  layout.TitleAnchor->PlaceAt(Vector2(0.5f), Vector2(0.0f, kCardHeight / 2.0f + 36.0f), Vector2(420.0f, 56.0f));

  // The title, from the top.
  CanvasGroup* top = Panel(r.root, "Top", Vector2(0.5f, 1.0f), Vector2(0.0f, -32.0f), Vector2(520.0f, 96.0f), Vector2(0.5f, 1.0f));
  Decorations::Pill(top->sceneObject(), "Badge", Vector2(0.0f), Vector2(520.0f, 96.0f), Color(1.0f, 0.97f, 0.88f, 0.96f));
  Label(top->sceneObject(), "Skitmaster", S::EFontStyles::Display2, S::EColorStyles::Dark, Vector2(0.0f, -2.0f),
        Vector2(500.0f, 90.0f));
  layout.TopCanvasGroup = top;

  // Stars along the bottom.
  CanvasGroup* bottom =
      Panel(r.root, "Bottom", Vector2(0.5f, 0.0f), Vector2(0.0f, 24.0f), Vector2(600.0f, 40.0f), Vector2(0.5f, 0.0f));
  StarRow(bottom->sceneObject(), Vector2(0.0f), 7, 52.0f, 30.0f);
  layout.BottomCanvasGroup = bottom;

  // Edit, export and delete under the centred card.
  CanvasGroup* buttons = Panel(r.root, "CartoonButtons", Vector2(0.5f), Vector2(0.0f, -200.0f), Vector2(900.0f, 110.0f), Vector2(0.5f));
  // A row that sets them side by side as wide as their labels ask.
  auto* row = ScreenLayout::ButtonRow(buttons->sceneObject());
  // All three buttons are given position zero because the row places them; their order of creation
  // is their order in the row.
  Button(buttons->sceneObject(), "EditButton", S::EButtonStyles::ScrollerActionHighlight, UIIcons::EIcon::Star, "EDIT",
         Vector2(0.0f), call(&MainMenuController::OnEditClicked));
  Button(buttons->sceneObject(), "ExportButton", S::EButtonStyles::ScrollerActionHighlight, UIIcons::EIcon::Play,
         "SAVE VIDEO", Vector2(0.0f), call(&MainMenuController::OnExportClicked));
  Button(buttons->sceneObject(), "DeleteButton", S::EButtonStyles::ScrollerActionHighlight, UIIcons::EIcon::Trash,
         "DELETE", Vector2(0.0f), call(&MainMenuController::OnDeleteClicked));
  layout.CartoonButtons = buttons;
  layout.CartoonButtonsLayout = row;

  // The corners: settings at the bottom left, and the add button in its
  // place once the carousel has left its start.
  CanvasGroup* settingsCorner =
      Panel(r.root, "SettingsCorner", Vector2(0.0f), Vector2(0.0f, 16.0f), Vector2(280.0f, 100.0f), Vector2(0.0f));
  Button(settingsCorner->sceneObject(), "SettingsButton", S::EButtonStyles::CornerActionLight, std::nullopt, "SETTINGS",
         Vector2(0.0f, 0.0f), call(&MainMenuController::OnSettings));
  layout.SettingsButtonCanvasGroup = settingsCorner;
  // The shared gallery at the top left, while the carousel is at its start.
  CanvasGroup* galleryCorner =
      Panel(r.root, "VorloCorner", Vector2(0.0f, 1.0f), Vector2(0.0f, 0.0f), Vector2(340.0f, 140.0f), Vector2(0.0f, 1.0f));
  Button(galleryCorner->sceneObject(), "VorloButton", S::EButtonStyles::CornerActionLight, UIIcons::EIcon::Star, "GALLERY",
         Vector2(0.0f, 0.0f), call(&MainMenuController::OnVorlo));
  layout.VorloButtonCanvasGroup = galleryCorner;
  CanvasGroup* addCorner =
      Panel(r.root, "AddCorner", Vector2(0.0f), Vector2(24.0f, 0.0f), Vector2(300.0f, 132.0f), Vector2(0.0f));
  // This corner overlaps the settings corner, from 24 to 280 across and 16 to 116 up, and lies on
  // top of it. Only one of the two groups should take taps at a time.
  Button(addCorner->sceneObject(), "AddCartoon", S::EButtonStyles::CornerActionHighlight, UIIcons::EIcon::Star, "NEW CARTOON",
         Vector2(0.0f), call(&MainMenuController::OnAddCartoon));
  layout.AddButtonCanvasGroup = addCorner;

  r.root->AddComponent<LocalizedCanvas>()->SetContextName(LOCALE_CONTEXT);
  auto* menu = r.root->AddComponent<MainMenuController>(r.eventSystem);
  // Addresses are stored, not copies. These members are still null, and the layout empty, while
  // AddComponent runs, so the constructor cannot rely on them.
  menu->_content = &content;
  menu->_importer = &importer;
  menu->_traces = &traces;
  menu->SetLayout(std::move(layout));
  *controller = menu;
}

}  // namespace Skitmaster
