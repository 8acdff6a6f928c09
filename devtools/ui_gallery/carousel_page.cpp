/*
 * Builds a page with two scrollers, a row of 200 cards and a paint box below it, and plays touches
 * and typing on them through a scripted input source. Build comes first, since TapColor finds the
 * paint box by its object name under the same root. The gestures aim at fixed points of a 1280 by
 * 800 screen with y up, worked out from the same constants that place the rows. Each one pushes an
 * event and then runs frames, so that the page takes in one step before the next arrives.
 */
#include "devtools/ui_gallery/carousel_page.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/unicode.h"
#include "engine/testing/engine_fixture.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "ui/carousel/scroller_controller.h"
#include "ui/graphics/decorations.h"
#include "ui/graphics/drawn_graphics.h"
#include "ui/graphics/ui_icons.h"
#include "ui/styles/styled_label.h"
#include "ui/styles/ui_styles.h"
#include "ui/textinput/titling_dialog.h"
#include "ui/widgets/palette.h"

namespace Skitmaster::DevTools {

namespace {

using engine::Color;
using engine::InputEvent;
using engine::SceneObject;
using engine::Vector2;
using engine::ui::RectTransform;
using ScrollingMachine::ScrollerController;
using S = UIStyles;

constexpr int kCards = 200;
constexpr float kCardWidth = 230.0f, kCardHeight = 300.0f, kCardGap = 40.0f;
constexpr float kRowY = 330.0f;      // the card row's middle, from the top of the page
constexpr float kPaletteY = 672.0f;  // the paint box's middle
// Distance between the middles of neighbouring swatches: Build splits it into a 92 wide item and a
// gap of 12, and TapColor uses it to find the swatch to tap.
constexpr float kSwatchStep = 104.0f;

// Eight colours against twelve names, so the pairs repeat after 24 cards: cards 1 and 25 are both
// a red "Robot".
const std::array<Color, 8> kCardColors = {Color(1.0f, 0.42f, 0.38f, 1), Color(1.0f, 0.69f, 0.13f, 1),
                                          Color(0.18f, 0.76f, 0.48f, 1), Color(0.24f, 0.61f, 1.0f, 1),
                                          Color(0.64f, 0.42f, 0.96f, 1), Color(1.0f, 0.49f, 0.71f, 1),
                                          Color(0.08f, 0.64f, 0.55f, 1), Color(1.0f, 0.54f, 0.24f, 1)};
const std::array<const char*, 12> kCardNames = {"Robot",  "Dragon", "Kitten", "Rocket", "Pirate", "Unicorn",
                                                "Dino",   "Wizard", "Octopus", "Knight", "Panda", "Comet"};

// A rounded card body, `shift` from the parent's middle.
void RoundedCard(SceneObject* parent, const char* name, Vector2 size, float radius, const Color& color, Vector2 shift) {
  Decorations::RoundedPanel(parent, name, shift, size, radius, color);
}

// Builds the pattern that the scroller is given for its cells. SetupCell looks the parts up by the
// names used here ("Body", "Sticker/Star", "Number", "Name") and skips a part it cannot find, so a
// renamed part would silently keep its template look.
std::shared_ptr<SceneObject> CardTemplate() {
  auto root = SceneObject::CreateDetached("Card");
  root->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f), Vector2(0.0f), Vector2(kCardWidth, kCardHeight));
  // Takes the touches that start on the card.
  root->AddComponent<engine::ui::Image>()->SetColor(Color::Clear());
  // Made before the body so that it lies beneath it, and 9 lower so that its edge shows.
  RoundedCard(root.get(), "Shadow", Vector2(kCardWidth, kCardHeight), 34.0f, Color(0.12f, 0.07f, 0.29f, 0.16f),
              Vector2(0.0f, -9.0f));
  RoundedCard(root.get(), "Body", Vector2(kCardWidth, kCardHeight), 34.0f, Color::White(), Vector2(0.0f));
  // A white sun of a sticker with a star on it.
  auto* sticker = SceneObject::Create("Sticker", root.get());
  sticker->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f), Vector2(0.0f, 62.0f), Vector2(120.0f));
  auto* disc = sticker->AddComponent<UICircle>();
  disc->SetColor(Color(1.0f, 1.0f, 1.0f, 0.92f));
  // The sticker's graphics take no touches, which leaves them to the clear image on the card
  // itself.
  disc->SetRaycastTarget(false);
  auto* star = SceneObject::Create("Star", sticker);
  star->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f), Vector2(0.0f), Vector2(78.0f));
  auto* starImage = star->AddComponent<engine::ui::Image>();
  starImage->SetSprite(UIIcons::Get(UIIcons::EIcon::Star));
  starImage->SetRaycastTarget(false);
  // Number and name start empty, as SetupCell writes them for each card.
  StyledLabel number = StyledLabel::Create(root.get(), "Number", "", S::EFontStyles::Display2, S::EColorStyles::Light);
  number.rect->PlaceAt(Vector2(0.5f), Vector2(0.0f, -42.0f), Vector2(kCardWidth, 90.0f));
  StyledLabel label = StyledLabel::Create(root.get(), "Name", "", S::EFontStyles::Title, S::EColorStyles::Light);
  label.rect->PlaceAt(Vector2(0.5f), Vector2(0.0f, -108.0f), Vector2(kCardWidth, 44.0f));
  return root;
}

// Numbered cards in bright colours, each with a friendly name.
class CardDeck : public engine::Component, public ScrollerController::IDataSource {
 public:
  int GetItemCount() override { return kCards; }
  // Fills a cell from its index alone. Index 13 gets colour 13 % 8 = 5 (pink), the number "14" and
  // the name 13 % 12 = 1, "Dragon".
  void SetupCell(SceneObject* cell, int index) override {
    const Color color = kCardColors[static_cast<std::size_t>(index) % kCardColors.size()];
    if (engine::Transform* body = cell->transform()->Find("Body")) {
      // The body is tinted through all the graphics below it, inactive ones included. The shadow
      // is a separate child and keeps its own colour.
      for (auto* g : body->sceneObject()->GetComponentsInChildren<engine::ui::Graphic>(true)) g->SetColor(color);
    }
    if (engine::Transform* star = cell->transform()->Find("Sticker/Star")) {
      star->sceneObject()->GetComponent<engine::ui::Image>()->SetColor(color);
    }
    if (engine::Transform* n = cell->transform()->Find("Number")) {
      n->sceneObject()->GetComponent<UIFontStyle>()->SetTextString(std::to_string(index + 1));
    }
    if (engine::Transform* n = cell->transform()->Find("Name")) {
      n->sceneObject()->GetComponent<UIFontStyle>()->SetTextString(kCardNames[static_cast<std::size_t>(index) % kCardNames.size()]);
    }
  }
  // A cell whose transform is not a RectTransform contains no point.
  bool CellContainsPoint(SceneObject* cell, const engine::Vector3& point) override {
    auto* rt = dynamic_cast<RectTransform*>(cell->transform());
    return rt && rt->ContainsWorldPoint(Vector2(point));
  }
};

}  // namespace

void CarouselPage::Build(SceneObject* root) {  StyledLabel title = StyledLabel::Create(root, "Title", "Pick a card!", S::EFontStyles::Display1, S::EColorStyles::Dark);
  title.rect->PlaceAt(Vector2(0.5f, 1.0f), Vector2(0.0f, -62.0f), Vector2(900.0f, 84.0f));

  // The card row: the centred card stands a little larger.
  auto* row = SceneObject::Create("Cards", root);
  row->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f, 1.0f), Vector2(0.0f, -kRowY), Vector2(1280.0f, 400.0f));
  // An invisible image gives the whole row a surface for touches, the gaps between cards included.
  row->AddComponent<engine::ui::Image>()->SetColor(Color::Clear());
  ScrollerController::Settings cards;
  cards.cellTemplate = CardTemplate();
  cards.itemWidth = kCardWidth;
  cards.bufferWidth = kCardGap;
  cards.selectedItemScale = 1.16f;
  // Smoothstep: 0 stays 0, 0.25 becomes about 0.16 and 1 stays 1. It is flat at both ends, so a
  // card's growth starts and stops gently.
  cards.selectedItemScaleCurve = [](float x) {
    const float t = std::clamp(x, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
  };
  auto* carousel = row->AddComponent<ScrollerController>(cards);
  // The deck sits on the same object as the scroller that reads from it, so the two share one
  // lifetime.
  auto* deck = row->AddComponent<CardDeck>();
  carousel->SetDataSource(deck);

  // The paint box along the bottom.
  StyledLabel paint = StyledLabel::Create(root, "PaintLabel", "Paint box", S::EFontStyles::Title, S::EColorStyles::Dark,
                                          engine::ui::TextAnchor::MiddleLeft);
  paint.rect->PlaceAt(Vector2(0.0f, 1.0f), Vector2(170.0f, -556.0f), Vector2(300.0f, 44.0f));
  auto* box = SceneObject::Create("Paint", root);
  box->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f, 1.0f), Vector2(0.0f, -kPaletteY), Vector2(1280.0f, 210.0f));
  box->AddComponent<engine::ui::Image>()->SetColor(Color::Clear());
  ScrollerController::Settings swatches;
  // An 88 wide swatch in a 92 wide item; with the gap of 12 that makes the step of 104.
  swatches.cellTemplate = Palette::BuildCellTemplate(88.0f);
  swatches.itemWidth = 92.0f;
  swatches.bufferWidth = kSwatchStep - 92.0f;
  swatches.paginated = false;
  box->AddComponent<ScrollerController>(swatches);
  box->AddComponent<Palette>("UI/Palettes/Paint");
}

void CarouselPage::Flick(engine::ScriptedInputSource& fingers) {
  // Lets the page run before the first touch lands on it.
  engine::testing::RunFrames(2);
  // A quick swipe to the left across the middle card, then the glide settles.
  Vector2 p(1000.0f, 800.0f - kRowY);
  fingers.Push(InputEvent::TouchDown(1, p));
  engine::testing::RunFrames(1);
  for (int i = 0; i < 4; ++i) {
    // Four moves of 90 carry the finger from x = 1000 to 640, the middle of the screen. With a
    // frame after each, the scroller sees a moving finger and not one jump.
    p.x -= 90.0f;
    fingers.Push(InputEvent::TouchMove(1, p));
    engine::testing::RunFrames(1);
  }
  fingers.Push(InputEvent::TouchUp(1, p));
  engine::testing::RunFrames(90);
}

void CarouselPage::TapColor(SceneObject* root, engine::ScriptedInputSource& fingers) {
  // The paint box opens in the middle of its colours.
  Palette* palette = nullptr;
  if (engine::Transform* box = root->transform()->Find("Paint")) {
    palette = box->sceneObject()->GetComponent<Palette>();
    // Puts item 12 in the middle at once, so the tap below always meets the same swatch.
    box->sceneObject()->GetComponent<ScrollerController>()->CutToItem(12.0f);
  }
  engine::testing::RunFrames(2);
  // The second swatch right of the middle one stands high: tap it, and ring another.
  const Vector2 at(640.0f + 2.0f * kSwatchStep, 800.0f - kPaletteY + 25.0f);
  fingers.Push(InputEvent::TouchDown(1, at));
  engine::testing::RunFrames(1);
  fingers.Push(InputEvent::TouchUp(1, at));
  engine::testing::RunFrames(1);
  // This colour does not depend on the tap, so the ring appears on a swatch of the gallery's
  // choosing.
  if (palette) palette->HighlightColor(Color(0.24f, 0.61f, 1.0f, 1.0f));
  engine::testing::RunFrames(45);
}

// The callback ignores its text: the page shows the dialog and does nothing with the name.
void CarouselPage::OpenDialog(SceneObject* root) { TitlingDialog::Display("Name this character", root, [](const std::string&) {}, {}); }

void CarouselPage::Type(engine::ScriptedInputSource& fingers, const std::string& text) {
  engine::testing::RunFrames(40);  // the field takes the keyboard after half a second
  // Goes by code point and not by byte, so a letter of several bytes, such as é, arrives as one
  // whole text event.
  for (char32_t c : engine::unicode::Decode(text)) {
    std::string one;
    engine::unicode::Append(one, c);
    fingers.Push(InputEvent::Text(one));
    engine::testing::RunFrames(2);
  }
  engine::testing::RunFrames(40);
}

}  // namespace Skitmaster::DevTools
