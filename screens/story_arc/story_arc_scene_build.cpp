// The story arc's scene, built in code: the genre's title over the arc,
// the scroller with the curve and the cards, the add panel at the bottom
// and the edit button, and the templates of a card and of an add card.
#include "engine/core/scene_object.h"
#include "engine/ui/layout.h"
#include "engine/ui/widgets.h"
#include "framework/localisation/localized.h"
#include "framework/localisation/localized_canvas.h"
#include "screens/layout/screen_layout.h"
#include "screens/story_arc/story_arc_controller.h"
#include "ui/graphics/drawn_graphics.h"
#include "ui/graphics/ui_icons.h"
#include "ui/styles/styled_label.h"
#include "ui/widgets/widgets.h"

namespace Skitmaster {

using engine::Color;
using engine::SceneObject;
using Vec2 = engine::Vector2;
using engine::ui::RectTransform;
using S = UIStyles;

namespace {

// The picture leaves a border of (188 - 172) / 2 = 8 at each side of the card. MakeCard places the
// parts with fixed offsets, so a new card size means checking those too.
constexpr float kCardWidth = 188.0f, kCardHeight = 148.0f;
constexpr float kPictureWidth = 172.0f, kPictureHeight = 97.0f;
constexpr float kAddCardWidth = 150.0f, kAddCardHeight = 118.0f;

// Adds the RectTransform itself, so call it once for an object; code that needs the rect later
// fetches it with GetComponent.
RectTransform* Place(SceneObject* o, const Vec2& anchor, const Vec2& at, const Vec2& size) {
  auto* rect = o->AddComponent<RectTransform>();
  rect->PlaceAt(anchor, at, size);
  return rect;
}

// Raycasts are off unless asked for, so decoration laid over a button does not take its touches.
engine::ui::Image* Box(SceneObject* parent, const std::string& name, const Vec2& at, const Vec2& size,
                       const Color& color, bool raycast = false) {
  auto* o = SceneObject::Create(name, parent);
  Place(o, Vec2(0.5f), at, size);
  auto* image = o->AddComponent<engine::ui::Image>();
  image->SetColor(color);
  image->SetRaycastTarget(raycast);
  return image;
}

// The size picks the shape: 48 by 48 stays a circle, while 118 by 50 becomes a pill with its round
// ends left and right.
UICircle* Round(SceneObject* parent, const std::string& name, const Vec2& at, const Vec2& size, const Color& color,
                bool raycast = false) {
  auto* o = SceneObject::Create(name, parent);
  Place(o, Vec2(0.5f), at, size);
  auto* circle = o->AddComponent<UICircle>();
  circle->SetPillWhenNonSquare(UICircle::PillTypes::Horizontally);
  circle->SetColor(color);
  circle->SetRaycastTarget(raycast);
  return circle;
}

// Returns the style and not the label, since callers change the text through it later. The size is
// a limit: shrink-to-fit makes a long text smaller instead of letting it run over.
UIFontStyle* Text(SceneObject* parent, const std::string& name, const std::string& text, S::EFontStyles font,
                  S::EColorStyles color, const Vec2& at, const Vec2& size) {
  StyledLabel label = StyledLabel::Create(parent, name, text, font, color);
  label.rect->PlaceAt(Vec2(0.5f), at, size);
  label.style->SetShrinkToFit(true);
  return label.style;
}

// A pill-shaped button with a word on it.
engine::ui::Button* PillButton(SceneObject* parent, const std::string& name, const std::string& text, const Color& color,
                               const Vec2& at, const Vec2& size) {
  // The pill must be a raycast target because the Button is added to the same object; the word is
  // a child of the pill and has the pill's full size to fit in.
  UICircle* pill = Round(parent, name, at, size, color, true);
  Text(pill->sceneObject(), "Label", text, S::EFontStyles::ButtonSm, S::EColorStyles::Light, Vec2(0.0f), size);
  return pill->sceneObject()->AddComponent<engine::ui::Button>();
}

engine::ui::Image* Icon(SceneObject* parent, const std::string& name, UIIcons::EIcon icon, const Vec2& at, float size,
                        const Color& color) {
  // No raycast flag is passed, so a touch on the icon goes to whatever lies beneath, such as the
  // delete button's circle.
  engine::ui::Image* image = Box(parent, name, at, Vec2(size), color);
  image->SetSprite(UIIcons::Get(icon));
  return image;
}

// Builds one card below `parent` and returns its component. The root carries two layers: the Card
// child holds what wobbles, while popover, pill and star hang on the root and stay still when Card
// is turned.
StoryArcScene* MakeCard(SceneObject* parent) {
  auto* root = SceneObject::Create("StoryArcScene", parent);
  // Anchored to the parent's lower left corner, as NewSceneDot is, so card positions count from
  // the same origin as the arc's points.
  Place(root, Vec2(0.0f), Vec2(0.0f), Vec2(kCardWidth, kCardHeight));
  StoryArcScene::Parts parts;
  parts.RootCanvasGroup = root->AddComponent<engine::ui::CanvasGroup>();

  // The pill under the card carries the popover of a recorded scene.
  auto* popover = SceneObject::Create("Popover", root);
  // Measured from the card's centre, the parts stack downwards without touching: the card ends at
  // -74, the pill runs from -78 to -94 and the popover from -95 to -149.
  parts.PopoverTransform = Place(popover, Vec2(0.5f), Vec2(0.0f, -122.0f), Vec2(250.0f, 54.0f));
  // Two buttons 118 wide at -62 and 62 leave a gap of 6 between them and 4 at each end of the 250
  // wide popover.
  parts.EditMusicButton = PillButton(popover, "EditMusic", "MUSIC", Color(0.42f, 0.3f, 0.88f, 1.0f), Vec2(-62.0f, 0.0f),
                                     Vec2(118.0f, 50.0f));
  parts.EditSceneButton = PillButton(popover, "EditScene", "START OVER", Color(1.0f, 0.35f, 0.43f, 1.0f),
                                     Vec2(62.0f, 0.0f), Vec2(118.0f, 50.0f));
  UICircle* pill = Round(root, "Pill", Vec2(0.0f, -86.0f), Vec2(64.0f, 16.0f), Color::White());
  parts.PillCircle = pill;
  // Round has already added the rect through Place, so it is looked up here and not added again.
  parts.PillTransform = pill->sceneObject()->GetComponent<RectTransform>();
  parts.PillArrowImage = Box(pill->sceneObject(), "PillArrow", Vec2(0.0f, -10.0f), Vec2(12.0f, 6.0f), Color::White());

  // The card that wobbles: a white frame with the picture and the title.
  auto* card = SceneObject::Create("Card", root);
  parts.Card = Place(card, Vec2(0.5f), Vec2(0.0f), Vec2(kCardWidth, kCardHeight));
  // Same size as the frame and created before it, so only the offset of 6 right and 7 down shows
  // as a shadow.
  Box(card, "Shadow", Vec2(6.0f, -7.0f), Vec2(kCardWidth, kCardHeight), Color(0.1f, 0.05f, 0.25f, 0.28f));
  // The frame takes the touches for the whole card; the picture and the icon above it leave
  // raycasts off so that SceneButton still gets them.
  engine::ui::Image* frame = Box(card, "Frame", Vec2(0.0f), Vec2(kCardWidth, kCardHeight), Color::White(), true);
  parts.SceneButton = frame->sceneObject()->AddComponent<engine::ui::Button>();
  parts.BackgroundImage = Box(card, "Picture", Vec2(0.0f, 17.0f), Vec2(kPictureWidth, kPictureHeight), Color::White());
  // The picture is stretched to fill its 172 by 97 area exactly, whereas the icon below keeps its
  // proportions inside 84 by 84.
  parts.BackgroundImage->SetPreserveAspect(false);
  engine::ui::Image* icon = Box(card, "Icon", Vec2(0.0f, 17.0f), Vec2(84.0f), Color::White());
  icon->SetPreserveAspect(true);
  parts.IconImage = icon;
  parts.Label = Text(card, "Title", "", S::EFontStyles::ButtonSm, S::EColorStyles::Dark, Vec2(0.0f, -54.0f),
                     Vec2(kCardWidth - 14.0f, 30.0f));

  // Edit mode's delete button, on the card's top-left corner.
  UICircle* del = Round(card, "DeleteButton", Vec2(-kCardWidth / 2.0f + 6.0f, kCardHeight / 2.0f - 6.0f), Vec2(48.0f),
                        Color(1.0f, 0.35f, 0.43f, 1.0f), true);
  Icon(del->sceneObject(), "X", UIIcons::EIcon::X, Vec2(0.0f), 30.0f, Color::White());
  // The circle's centre is 6 inside the corner at (-88, 68), and with a radius of 24 it sticks out
  // 18 past the card's left and top edges.
  parts.DeleteButtonTransform = del->sceneObject()->GetComponent<RectTransform>();
  parts.DeleteButton = del->sceneObject()->AddComponent<engine::ui::Button>();
  TouchTarget::Grow(del->sceneObject());

  // The star over the next scene to record.
  auto* crumb = SceneObject::Create("BreadCrumb", root);
  // The centre is 74 + 34 = 108 above the card's, so the 56 high star ends at 80, 6 clear of the
  // card's top edge.
  Place(crumb, Vec2(0.5f), Vec2(0.0f, kCardHeight / 2.0f + 34.0f), Vec2(56.0f));
  Icon(crumb, "Star", UIIcons::EIcon::Star, Vec2(0.0f), 56.0f, Color(1.0f, 0.82f, 0.2f, 1.0f));
  // Starts hidden, so a fresh card shows no star until something activates this object.
  crumb->SetActive(false);
  parts.BreadCrumb = crumb;

  auto* click = SceneObject::Create("Click", root);
  parts.ButtonClickAudioSource = click->AddComponent<engine::AudioSource>();
  click->AddComponent<UISoundStyle>();

  // The component comes last, when each part it needs exists. `parts` is moved into it, so nothing
  // may read `parts` after SetParts.
  auto* component = root->AddComponent<StoryArcScene>();
  component->SetParts(std::move(parts));
  return component;
}

// Builds one add card the same way as MakeCard, but wires its click here instead of handing a
// button over in the parts.
NewSceneCard* MakeAddCard(SceneObject* parent) {
  auto* root = SceneObject::Create("NewSceneCard", parent);
  Place(root, Vec2(0.5f), Vec2(0.0f), Vec2(kAddCardWidth, kAddCardHeight));
  NewSceneCard::Parts parts;
  parts.Root = root->AddComponent<engine::ui::CanvasGroup>();
  Box(root, "Shadow", Vec2(4.0f, -5.0f), Vec2(kAddCardWidth, kAddCardHeight), Color(0.1f, 0.05f, 0.25f, 0.25f));
  parts.BackgroundImage = Box(root, "Background", Vec2(0.0f), Vec2(kAddCardWidth, kAddCardHeight), Color::White(), true);
  engine::ui::Image* icon = Box(root, "Icon", Vec2(0.0f, 14.0f), Vec2(62.0f), Color::White());
  icon->SetPreserveAspect(true);
  // The box has no sprite yet and would show as a plain white square, so the image stays disabled
  // for now.
  icon->SetEnabled(false);
  parts.Icon = icon;
  parts.Title = Text(root, "Title", "", S::EFontStyles::ButtonSm, S::EColorStyles::Dark, Vec2(0.0f, -40.0f),
                     Vec2(kAddCardWidth - 10.0f, 30.0f));
  Icon(root, "Plus", UIIcons::EIcon::Star, Vec2(kAddCardWidth / 2.0f - 14.0f, kAddCardHeight / 2.0f - 14.0f), 26.0f,
       Color(1.0f, 0.62f, 0.2f, 1.0f));
  // Fetched before `parts` is moved from below, because the button is added to this object only
  // after SetParts.
  engine::SceneObject* background = parts.BackgroundImage->sceneObject();
  auto* component = root->AddComponent<NewSceneCard>();
  component->SetParts(std::move(parts));
  // The handler keeps a Ref and tests it at each click, so a click that comes when the card is
  // gone does nothing.
  engine::Ref<NewSceneCard> ref(component);
  background->AddComponent<engine::ui::Button>()->onClick().Add([ref] {
    if (ref) ref->OnCardClicked();
  });
  return component;
}

// Fills the parent and returns the group, through which a caller can fade the whole panel or reach
// its object to add children.
engine::ui::CanvasGroup* Panel(SceneObject* parent, const std::string& name) {
  auto* o = SceneObject::Create(name, parent);
  o->AddComponent<RectTransform>()->StretchToParent();
  return o->AddComponent<engine::ui::CanvasGroup>();
}

}  // namespace

// Builds the objects from back to front, collecting what the controller needs in `layout`, and
// adds the controller only at the end. The controller keeps a pointer to `appData`, so `appData`
// must outlive it.
void StoryArcController::BuildScene(engine::Scene& scene, const Cartoons::ApplicationData& appData) {
  using namespace ScreenLayout;
  ScreenRoot r = MakeScreenRoot(scene, "StoryArc");
  Layout layout;
  auto* backdrop = SceneObject::Create("Backdrop", r.root);
  backdrop->AddComponent<RectTransform>()->StretchToParent();
  layout.Backdrop = backdrop->AddComponent<DrawSystem::UIQuad>();
  layout.Backdrop->SetRaycastTarget(false);
  Confetti(backdrop, 3217u, 14);

  // The shadows have a group of their own, apart from RootPanel's, so the two can be faded
  // independently.
  layout.ShadowsCanvasGroup = Panel(r.root, "Shadows");
  UICircle* blob = Round(layout.ShadowsCanvasGroup->sceneObject(), "BlobShadow", Vec2(0.0f, -205.0f),
                         Vec2(1160.0f, 60.0f), Color(0.1f, 0.05f, 0.25f, 0.16f));
  layout.BlobShadow = blob->sceneObject();

  // The upper panel: titles, the arc and the edit button.
  engine::ui::CanvasGroup* root = Panel(r.root, "RootPanel");
  layout.RootCanvasGroup = root;
  SceneObject* top = root->sceneObject();
  // Hands the group and the rect back through its reference parameters and returns the text's
  // style. Both titles get the same place and size, so at most one should be visible at a time.
  auto titleGroup = [&](const std::string& name, const std::string& text, engine::Ref<engine::ui::CanvasGroup>& group,
                        engine::Ref<RectTransform>& rect) {
    auto* o = SceneObject::Create(name, top);
    rect = Place(o, Vec2(0.5f, 1.0f), Vec2(0.0f, -78.0f), Vec2(820.0f, 90.0f));
    group = o->AddComponent<engine::ui::CanvasGroup>();
    return Text(o, "Text", text, S::EFontStyles::Display2, S::EColorStyles::Light, Vec2(0.0f), Vec2(820.0f, 90.0f));
  };
  layout.NormalTitleFontStyle = titleGroup("NormalTitle", "", layout.NormalTitleGroup, layout.NormalTitle);
  titleGroup("EditArcTitle", Localized::Str("Edit your story"), layout.EditArcTitleGroup, layout.EditArcTitle);
  // The edit title lies exactly on the normal one and starts out transparent.
  layout.EditArcTitleGroup->SetAlpha(0.0f);

  auto* scrollerObject = SceneObject::Create("Scroller", top);
  Place(scrollerObject, Vec2(0.5f), Vec2(0.0f, 40.0f), Vec2(1280.0f, 420.0f));
  auto* catcher = scrollerObject->AddComponent<engine::ui::Image>();
  // Alpha 0 keeps the image invisible, yet it gives drags that start between the cards something
  // to hit over the whole 1280 by 420 area.
  catcher->SetColor(Color(1.0f, 1.0f, 1.0f, 0.0f));
  auto* scrollRect = scrollerObject->AddComponent<engine::ui::ScrollRect>();
  scrollRect->SetVertical(false);
  auto* contentObject = SceneObject::Create("Content", scrollerObject);
  auto* content = contentObject->AddComponent<RectTransform>();
  // Stretched in height but fixed to the left edge, with the pivot there too, so a new width
  // extends the content to the right and leaves the first slot where it is. It starts as wide as
  // the scroller.
  content->StretchBetween(Vec2(0.0f), Vec2(0.0f, 1.0f));
  content->SetPivot(Vec2(0.0f, 0.5f));
  content->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 1280.0f);
  scrollRect->SetContent(content);
  auto* scroller = scrollerObject->AddComponent<StoryArcScroller>();
  scroller->SetParts(content, scrollRect);
  layout.Scroller = scroller;

  // Leaves a band 420 - 110 - 150 = 160 high for the arc. The 150 below has room for a popover,
  // which reaches 149 under its card's centre. Curve and cards share these insets and a lower left
  // pivot, so a point has the same coordinates in both; change them together.
  const engine::ui::Insets band{.left = 0.0f, .right = 0.0f, .top = 110.0f, .bottom = 150.0f};
  auto* curveObject = SceneObject::Create("StoryArcCurve", contentObject);
  auto* curveRect = curveObject->AddComponent<RectTransform>();
  curveRect->StretchToParent(band);
  curveRect->SetPivot(Vec2(0.0f));
  auto* curve = curveObject->AddComponent<StoryArcCurve>();
  curve->SetWidth(26.0f);
  curve->SetBezierSubdivisions(24);
  layout.Curve = curve;
  auto* scenesObject = SceneObject::Create("StoryArcScenes", contentObject);
  auto* scenes = scenesObject->AddComponent<RectTransform>();
  scenes->StretchToParent(band);
  scenes->SetPivot(Vec2(0.0f));
  layout.ScenesParent = scenes;
  UICircle* dot = Round(scenesObject, "NewSceneDot", Vec2(0.0f), Vec2(34.0f), Color::White());
  // Round anchors to the parent's centre, so the dot is placed again from the lower left corner,
  // where the cards' coordinates start.
  dot->sceneObject()->GetComponent<RectTransform>()->PlaceAt(Vec2(0.0f), Vec2(0.0f), Vec2(34.0f));
  dot->sceneObject()->SetActive(false);
  layout.NewSceneDot = dot->sceneObject();

  engine::Ref<StoryArcController> controller;
  auto* editObject = SceneObject::Create("EditButton", top);
  Place(editObject, Vec2(0.5f, 0.0f), Vec2(0.0f, 85.0f), Vec2(220.0f, 64.0f));
  // The group sits on a wrapper around the pill, so fading it takes the button and its word
  // together.
  layout.EditButton = editObject->AddComponent<engine::ui::CanvasGroup>();
  // The button is built before the controller exists. A Ref copied into the handler now would stay
  // empty, so the handler shares this one, which is filled on the last line; until then a click
  // does nothing.
  auto controllerRef = std::make_shared<engine::Ref<StoryArcController>>();
  engine::ui::Button* edit = PillButton(editObject, "Button", Localized::Str("EDIT"), Color(1.0f, 0.62f, 0.2f, 1.0f),
                                        Vec2(0.0f), Vec2(200.0f, 60.0f));
  edit->onClick().Add([controllerRef] {
    if (StoryArcController* c = controllerRef->Get()) c->OnEdit();
  });

  // The lower panel: the add cards of edit mode.
  auto* bottomObject = SceneObject::Create("BottomPanel", r.root);
  auto* bottomRect = bottomObject->AddComponent<RectTransform>();
  // Spans the full width along the bottom edge; with the pivot at the bottom, the height of 170
  // extends upwards from there.
  bottomRect->StretchBetween(Vec2(0.0f), Vec2(1.0f, 0.0f));
  bottomRect->SetPivot(Vec2(0.5f, 0.0f));
  bottomRect->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 170.0f);
  layout.BottomCanvasGroup = bottomObject->AddComponent<engine::ui::CanvasGroup>();
  engine::ui::CanvasGroup* add = Panel(bottomObject, "AddScenePanel");
  auto* tray = SceneObject::Create("Tray", add->sceneObject());
  tray->AddComponent<RectTransform>()->StretchToParent();
  auto* trayQuad = tray->AddComponent<DrawSystem::UIQuad>();
  trayQuad->SetTopColor(Color(1.0f, 1.0f, 1.0f, 0.15f));
  trayQuad->SetBottomColor(Color(1.0f, 1.0f, 1.0f, 0.45f));
  trayQuad->SetRaycastTarget(false);
  ScreenLayout::ButtonRow(add->sceneObject());
  // The tray is a sibling of the add cards inside the row, so it opts out of the layout to stay
  // stretched behind them instead of taking a place among them.
  tray->AddComponent<engine::ui::LayoutElement>()->SetIgnoreLayout(true);
  layout.AddScenePanel = add;

  auto* click = SceneObject::Create("Click", r.root);
  layout.ButtonClickAudioSource = click->AddComponent<engine::AudioSource>();
  click->AddComponent<UISoundStyle>();
  layout.StartOverIcon = UIIcons::Get(UIIcons::EIcon::Replay);
  // These are functions, not finished objects: each call builds a new card below the parent it is
  // given.
  layout.StoryArcScenePrefab = &MakeCard;
  layout.NewSceneCardPrefab = &MakeAddCard;

  r.root->AddComponent<LocalizedCanvas>()->SetContextName(LOCALE_CONTEXT);
  StoryArcController* c = r.root->AddComponent<StoryArcController>(r.eventSystem);
  // Set before SetLayout, so the content is already there when the controller receives its parts.
  // `layout` is moved from on the next line and must not be used after it.
  c->_content = &appData;
  c->SetLayout(std::move(layout));
  *controllerRef = c;
}

}  // namespace Skitmaster
