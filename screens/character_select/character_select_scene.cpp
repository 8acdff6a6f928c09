// Character select's scene, built in code: the strip over the stage where
// the medallions stand, the character's name, the draw button in the
// corner, and along the bottom the playset names over the character cards
// with the fast-scroll strip and its bubble; and the templates of a card, a
// playset name and a medallion.
#include "engine/audio/audio_source.h"
#include "framework/localisation/localized.h"
#include "framework/localisation/localized_canvas.h"
#include "screens/background_select/selection_layout.h"
#include "screens/character_select/character_select_cells.h"
#include "screens/character_select/character_select_controller.h"
#include "screens/character_select/selected_character.h"
#include "screens/layout/screen_layout.h"
#include "ui/graphics/ui_icons.h"
#include "ui/motion/ui_utils.h"
#include "ui/styles/styled_label.h"
#include "ui/widgets/widgets.h"

namespace Skitmaster {

using engine::Color;
using engine::SceneObject;
using Vec2 = engine::Vector2;
using namespace SelectionLayout;
using S = UIStyles;

namespace {

// The card width is used twice, for the template's root and as a size argument of the character
// carousel, so changing it here keeps both in step. The medallion's size drives its discs, its
// picture and the place of its edit button.
constexpr float kCardWidth = 150.0f, kCardHeight = 200.0f, kPogSize = 150.0f;

// Builds the card outside any scene. It is handed to the character carousel as its cell template.
std::shared_ptr<SceneObject> CharacterCellTemplate() {
  auto root = SceneObject::CreateDetached("CharacterCell");
  Place(root.get(), Vec2(0.5f), Vec2(0.0f), Vec2(kCardWidth, kCardHeight));
  auto* group = root->AddComponent<engine::ui::CanvasGroup>();
  // Half the card height is 100, so the shadow sits at y = -94, just inside the card's bottom
  // edge, and is 120 wide against the card's 150. It is created before the thumbnail so that the
  // picture covers its upper part.
  Disc(root.get(), "Shadow", Vec2(0.0f, -kCardHeight / 2.0f + 6.0f), Vec2(kCardWidth * 0.8f, 20.0f),
       Color(0.12f, 0.07f, 0.29f, 0.25f));
  engine::ui::Image* thumb = Picture(root.get(), "Thumbnail", Vec2(0.0f), Vec2(kCardWidth, kCardHeight), Color::White(), true);
  thumb->SetPreserveAspect(true);
  // The null stands for the title, since the card creates no text of its own. The name label lives
  // in the CharacterInfo panel instead.
  root->AddComponent<TitledImageCell>()->SetParts(thumb, nullptr, group);
  root->AddComponent<CharacterSelectCell>();
  return root;
}

std::shared_ptr<SceneObject> PlaysetCellTemplate() {
  auto root = SceneObject::CreateDetached("PlaysetCell");
  Place(root.get(), Vec2(0.5f), Vec2(0.0f), Vec2(300.0f, 56.0f));
  // The clear image draws nothing, but gives the whole 300 by 56 cell a graphic that can receive
  // the pointer, not just the letters of the name.
  root->AddComponent<engine::ui::Image>()->SetColor(Color::Clear());
  StyledLabel label = StyledLabel::Create(root.get(), "Name", "", S::EFontStyles::Title, S::EColorStyles::Light);
  label.rect->PlaceAt(Vec2(0.5f), Vec2(0.0f), Vec2(300.0f, 56.0f));
  // Playset names come from data and vary in length while the box stays 300 wide, so a long name
  // gets smaller type.
  label.style->SetShrinkToFit(true);
  root->AddComponent<PlaysetCell>()->SetFontStyle(label.style);
  return root;
}

// Builds the one medallion that SelectedCharacter::Create clones for each cast member. The
// template stays detached and inactive; its parts are wired here and redirected to the clone's own
// objects by RemapReferences.
std::shared_ptr<SceneObject> PogTemplate() {
  auto root = SceneObject::CreateDetached("SelectedCharacter");
  Place(root.get(), Vec2(0.5f), Vec2(0.0f), Vec2(kPogSize));
  SelectedCharacter::Parts parts;
  parts.canvasGroup = root->AddComponent<engine::ui::CanvasGroup>();
  // A clone stays invisible until its picture load calls back and FadeIn raises this alpha.
  parts.canvasGroup->SetAlpha(0.0f);
  Disc(root.get(), "Shadow", Vec2(5.0f, -7.0f), Vec2(kPogSize), Color(0.12f, 0.07f, 0.29f, 0.3f));
  parts.background = Disc(root.get(), "Background", Vec2(0.0f), Vec2(kPogSize), Color::White(), true);
  // At 134 across on a 150 disc, the picture leaves a rim of 8 units of background showing all
  // round.
  parts.thumbnail = Picture(root.get(), "Thumbnail", Vec2(0.0f), Vec2(kPogSize - 16.0f), Color::White());
  parts.thumbnail->SetPreserveAspect(true);
  // The icon hides through the alpha of its own colour, which ShowRemovalFeedback fades between 0
  // and 1. The canvas group cannot serve for this, as it fades the whole medallion.
  parts.removePogIcon = Picture(root.get(), "RemoveIcon", Vec2(0.0f), Vec2(70.0f), Color(1.0f, 0.35f, 0.43f, 0.0f));
  parts.removePogIcon->SetSprite(UIIcons::Get(UIIcons::EIcon::X));
  auto* edit = SceneObject::Create("EditButton", root.get());
  // The offset works out at (61, -61) from the centre, which puts the button over the lower right
  // of the disc.
  Place(edit, Vec2(0.5f), Vec2(kPogSize / 2.0f - 14.0f, -kPogSize / 2.0f + 14.0f), Vec2(56.0f));
  // No click handler is given here because it has to refer to one particular clone. Create adds it
  // after cloning.
  ScreenLayout::Button(edit, "Button", S::EButtonStyles::EditCharacter, UIIcons::EIcon::Star, "", Vec2(0.0f), nullptr);
  parts.editButton = edit;
  root->AddComponent<SelectedCharacter>()->SetParts(parts);
  // Create switches each clone on again, so the template itself never has to be active.
  root->SetActive(false);
  return root;
}

engine::AudioSource* Sound(SceneObject* parent, const std::string& name, S::ESoundStyles key) {
  auto* o = SceneObject::Create(name, parent);
  auto* source = o->AddComponent<engine::AudioSource>();
  o->AddComponent<UISoundStyle>()->SetSoundKey(key);
  return source;
}

}  // namespace

// Builds the parts first and adds the controller last, collecting what it needs in a Layout on the
// way. Sibling order matters: objects created later under the same parent are drawn over earlier
// ones.
void CharacterSelectController::BuildScene(engine::Scene& scene, const Cartoons::ApplicationData& content) {
  using namespace ScreenLayout;
  ScreenRoot r = MakeScreenRoot(scene, "CharacterSelect");
  Layout layout;

  // The upper part over the stage: the strip with its medallions.
  layout.RootCanvasGroup = Panel(r.root, "RootPanel");
  SceneObject* top = layout.RootCanvasGroup->sceneObject();
  Words(top, "Title", Localized::Str("Who is in it?"), S::EFontStyles::Display2, S::EColorStyles::Light,
        Vec2(0.0f, 330.0f), Vec2(760.0f, 80.0f));
  auto* strip = SceneObject::Create("CharacterRoot", top);
  layout.CharacterRoot = Place(strip, Vec2(0.5f), Vec2(0.0f, 165.0f), Vec2(1180.0f, 230.0f));
  UICircle* tray = Disc(strip, "Tray", Vec2(0.0f, -70.0f), Vec2(1120.0f, 60.0f), Color(1.0f, 1.0f, 1.0f, 0.22f));
  // The tray is decoration, so it must not take pointer events.
  tray->SetRaycastTarget(false);
  // Narrower than the 1180 strip, leaving 40 units on each side. Seven medallions of 150 need
  // 1050, so a full cast fits at full size with little room between.
  layout.CharacterStageWidth = 1100.0f;

  layout.CharacterInfoCanvasGroup = Panel(top, "CharacterInfo");
  layout.SelectedCharacterName = Words(layout.CharacterInfoCanvasGroup->sceneObject(), "Name", "", S::EFontStyles::Headline2,
                                       S::EColorStyles::Light, Vec2(0.0f, -10.0f), Vec2(700.0f, 60.0f));
  // The buttons are made before the controller exists, so their handlers share this holder, which
  // is filled at the very end of the function. Each handler tests the reference first, so a click
  // without a live controller does nothing.
  auto controllerRef = std::make_shared<engine::Ref<CharacterSelectController>>();
  ButtonPrefabber* del = Button(layout.CharacterInfoCanvasGroup->sceneObject(), "DeleteCharacterButton",
                                S::EButtonStyles::CornerActionHighlight, UIIcons::EIcon::Trash, "", Vec2(300.0f, -10.0f),
                                [controllerRef] {
                                  if (auto* c = controllerRef->Get()) c->OnDeleteCharacter();
                                });
  layout.DeleteCharacterButton = del->sceneObject();
  // The button starts hidden, as no character's details are shown yet.
  del->sceneObject()->SetActive(false);

  // The lower panel: playsets over characters, and the fast-scroll strip.
  auto* bottom = SceneObject::Create("BottomPanel", r.root);
  auto* bottomRect = bottom->AddComponent<engine::ui::RectTransform>();
  // Both anchors lie on the bottom edge, so the panel spans the full width but has no height of
  // its own. With the pivot at the bottom, the 370 units set below extend upwards from the screen
  // edge.
  bottomRect->StretchBetween(Vec2(0.0f), Vec2(1.0f, 0.0f));
  bottomRect->SetPivot(Vec2(0.5f, 0.0f));
  bottomRect->SetSizeWithCurrentAnchors(engine::ui::RectTransform::Axis::Vertical, 370.0f);
  layout.BottomCanvasGroup = bottom->AddComponent<engine::ui::CanvasGroup>();
  auto* band = SceneObject::Create("Band", bottom);
  band->AddComponent<engine::ui::RectTransform>()->StretchToParent();
  auto* bandQuad = band->AddComponent<DrawSystem::UIQuad>();
  // Top and bottom share one colour and differ only in alpha, so the band melts into the stage
  // without a visible edge.
  bandQuad->SetTopColor(Color(0.25f, 0.16f, 0.55f, 0.0f));
  bandQuad->SetBottomColor(Color(0.25f, 0.16f, 0.55f, 0.75f));
  bandQuad->SetRaycastTarget(false);

  layout.PlaysetScrollerController =
      Carousel(bottom, "PlaysetScroller", Vec2(0.5f, 0.0f), Vec2(0.0f, 300.0f), 60.0f, PlaysetCellTemplate(), 300.0f, 20.0f, 1.0f);
  layout.CharacterScrollerController = Carousel(bottom, "CharacterScroller", Vec2(0.5f, 0.0f), Vec2(0.0f, 160.0f), 230.0f,
                                                CharacterCellTemplate(), kCardWidth, 26.0f, 1.15f);
  SceneObject* characterRow = layout.CharacterScrollerController->sceneObject();

  // The fast scroller: its marker on a track, its bubble, its strip.
  auto* track = SceneObject::Create("FastScrollTrack", bottom);
  Place(track, Vec2(0.5f, 0.0f), Vec2(0.0f, 26.0f), Vec2(1000.0f, 12.0f));
  UICircle* rail = Disc(track, "Rail", Vec2(0.0f), Vec2(1000.0f, 8.0f), Color(1.0f, 1.0f, 1.0f, 0.35f));
  rail->SetRaycastTarget(false);
  auto* marker = SceneObject::Create("Marker", track);
  Place(marker, Vec2(0.5f), Vec2(0.0f), Vec2(60.0f, 24.0f));
  // The marker and the bubble below both start transparent and carry an ActivationFadeIn next to
  // their canvas group.
  marker->AddComponent<engine::ui::CanvasGroup>()->SetAlpha(0.0f);
  Disc(marker, "Knob", Vec2(0.0f), Vec2(60.0f, 24.0f), Color::White());
  marker->AddComponent<ActivationFadeIn>();
  auto* indicator = marker->AddComponent<ScrollingMachine::FastScrollerIndicator>();
  auto* bubble = SceneObject::Create("Zoom", bottom);
  Place(bubble, Vec2(0.5f, 0.0f), Vec2(0.0f, 180.0f), Vec2(220.0f, 260.0f));
  bubble->AddComponent<engine::ui::CanvasGroup>()->SetAlpha(0.0f);
  Disc(bubble, "Bubble", Vec2(0.0f), Vec2(220.0f, 260.0f), Color::White());
  engine::ui::CanvasGroup* buffers[2];
  // Two identical panels, both transparent at first, let the bubble fade from one character's
  // picture and name to the next, with one panel filled while the other is still showing.
  for (int i = 0; i < 2; ++i) {
    buffers[i] = Panel(bubble, i == 0 ? "BufferA" : "BufferB");
    buffers[i]->SetAlpha(0.0f);
    engine::ui::Image* picture = Picture(buffers[i]->sceneObject(), "Picture", Vec2(0.0f, 20.0f), Vec2(150.0f, 200.0f), Color::White());
    picture->SetPreserveAspect(true);
    Words(buffers[i]->sceneObject(), "Name", "", S::EFontStyles::ButtonSm, S::EColorStyles::Dark, Vec2(0.0f, -100.0f),
          Vec2(200.0f, 36.0f));
  }
  bubble->AddComponent<CrossFadeCanvasGroups>()->SetGroups(buffers[0], buffers[1]);
  bubble->AddComponent<ActivationFadeIn>();
  auto* zoom = bubble->AddComponent<ScrollingMachine::FastScrollerZoom>();
  // Placed on the character carousel's own object, so it sits beside the ScrollerController of
  // that row and not of the playset row.
  layout.FastScrollerController = characterRow->AddComponent<ScrollingMachine::FastScrollerController>();
  layout.FastScrollerController->SetParts(indicator, zoom);
  auto* fastStrip = SceneObject::Create("FastScrollStrip", bottom);
  // The touch area shares the track's anchor and offset but is larger, 1100 by 44 against 1000 by
  // 12, so a finger can miss the thin rail, or overshoot either end by 50 units, and still scroll.
  Place(fastStrip, Vec2(0.5f, 0.0f), Vec2(0.0f, 26.0f), Vec2(1100.0f, 44.0f));
  fastStrip->AddComponent<engine::ui::Image>()->SetColor(Color::Clear());
  fastStrip->AddComponent<ScrollingMachine::FastScrollStrip>()->SetController(layout.FastScrollerController.Get());

  // The draw button on the right, clear of the forward button above it.
  auto* drawPanel = SceneObject::Create("DrawCharacterButtonPanel", r.root);
  // The anchor is on the right edge at 62 percent of the height, so the panel keeps to that edge
  // whatever the screen's width.
  Place(drawPanel, Vec2(1.0f, 0.62f), Vec2(-28.0f, -96.6f), Vec2(200.0f, 80.0f));
  layout.DrawCharacterButtonCanvasGroup = drawPanel->AddComponent<engine::ui::CanvasGroup>();
  layout.DrawCharacterButton = Button(drawPanel, "DrawButton", S::EButtonStyles::CustomDrawingLeft, UIIcons::EIcon::Star,
                                      Localized::Str("DRAW"), Vec2(-70.0f, 0.0f), [controllerRef] {
                                        if (auto* c = controllerRef->Get()) c->OnDrawCharacterClicked();
                                      });

  // A lifted medallion rides above everything.
  auto* dragRoot = SceneObject::Create("DragRoot", r.root);
  auto* dragRect = dragRoot->AddComponent<engine::ui::RectTransform>();
  dragRect->StretchToParent();
  // Holds a medallion only during a drag: OnBeginDrag moves it here and OnEndDrag moves it back to
  // the strip unless it was dropped outside.
  layout.DragRoot = dragRect;
  layout.CharacterPogTemplate = PogTemplate();
  layout.AddCharacterAudioSource = Sound(r.root, "AddSound", S::ESoundStyles::AddCharacter);
  layout.RemoveCharacterAudioSource = Sound(r.root, "RemoveSound", S::ESoundStyles::RemoveCharacter);

  r.root->AddComponent<LocalizedCanvas>()->SetContextName(LOCALE_CONTEXT);
  auto* c = r.root->AddComponent<CharacterSelectController>();
  c->_content = &content;
  c->SetEventSystem(r.eventSystem);
  // The layout is moved from here, so nothing after this call may read it.
  c->SetLayout(std::move(layout));
  *controllerRef = c;
}

}  // namespace Skitmaster
