/*
 * Builds a modal panel that shows gallery items as cards, one page at a time, and reports taps
 * through the caller's callbacks. Show creates the root object, puts an OverlayView on it with the
 * items and callbacks, lays out the panel and finishes with ShowPage. ShowPage drops the cards in
 * view, has BuildCards make those of the new page, then fits texts and pictures to their
 * rectangles. Mark stores a card's state in the view by resource name, so it outlasts the card
 * objects and comes back with the page. Done and the back key just call the close callback; Close
 * destroys the objects.
 */
#include "platform/gallery/gallery_overlay.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/unicode.h"
#include "engine/input/input.h"
#include "engine/render/png.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/bold_font.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/text_fit.h"
#include "engine/ui/widgets.h"

namespace platform::gallery {

namespace {

using engine::Color;
using engine::SceneObject;
using engine::Vector2;
using engine::ui::RectTransform;

// The app's colours (its style table's Dark, BackgroundDark, Highlight,
// HighlightAffirmative, BackgroundGrey, BackgroundVignette and DropShadow),
// and a warm red for what did not work.
const Color kInk(0.180f, 0.165f, 0.310f);
const Color kNight(0.169f, 0.129f, 0.349f);
const Color kOrange(1.0f, 0.541f, 0.239f);
const Color kGreen(0.184f, 0.761f, 0.478f);
const Color kRed(0.902f, 0.255f, 0.298f);
const Color kPanel(0.925f, 0.918f, 0.965f);
const Color kDim(0.106f, 0.078f, 0.251f, 0.70f);
const Color kShadow(0.118f, 0.071f, 0.290f, 0.28f);
// The cards take turns in four soft colours.
const Color kCardColors[] = {Color(1.0f, 0.890f, 0.780f), Color(0.847f, 0.953f, 0.898f), Color(0.863f, 0.922f, 1.0f),
                             Color(0.957f, 0.882f, 1.0f)};

constexpr int kMinFontSize = 14;
constexpr int kMaxThumbnailSide = 1024;
constexpr int kSortingOrder = 29000;  // above the app, below the native dialogs
constexpr float kPlusSize = 64.0f;    // 10 mm at 160 dpi

// The RectTransform is added here because callers use the result of GetComponent<RectTransform>()
// without a null check.
SceneObject* Child(SceneObject* parent, const std::string& name) {
  auto* o = SceneObject::Create(name, parent);
  o->AddComponent<RectTransform>();
  return o;
}

// min and max are fractions of the parent's rectangle with y growing upwards; insets then pull the
// edges inwards, and a negative inset pushes an edge out. The shadows use a positive and a
// negative inset on opposite sides to shift without changing size.
engine::ui::Image* Fill(SceneObject* parent, const std::string& name, const Color& color, Vector2 min, Vector2 max,
                        const engine::ui::Insets& insets = {}) {
  auto* o = Child(parent, name);
  o->GetComponent<RectTransform>()->StretchBetween(min, max, insets);
  auto* img = o->AddComponent<engine::ui::Image>();
  img->SetColor(color);
  return img;
}

// The match is case-sensitive and "character" is tried first, so a type holding both words is a
// "Character". An empty or unfamiliar type falls through to "Item".
std::string KindOf(const std::string& contentType) {
  if (contentType.find("character") != std::string::npos) return "Character";
  if (contentType.find("setting") != std::string::npos) return "Setting";
  return "Item";
}

// Null means there is no picture to show, and BuildCards then draws a letter instead. A
// std::exception from reading, decoding or making the texture ends here as a warning, so one bad
// file does not stop the rest of the page from being built.
std::shared_ptr<engine::render::Texture2D> LoadThumbnail(const GalleryItem& item) {
  if (item.thumbnail.empty()) return nullptr;
  try {
    // A card's picture is a few hundred pixels across: a larger one is
    // refused before it is decoded.
    auto image = engine::render::png::ReadFile(item.thumbnail.string(), {kMaxThumbnailSide, kMaxThumbnailSide});
    auto texture = engine::render::Texture2D::Create(image.width, image.height);
    texture->LoadImage(std::move(image));
    return texture;
  } catch (const std::exception& e) {
    engine::Log::Warning("Gallery: the picture of " + item.resourceName + " cannot be shown: " + e.what());
    return nullptr;
  }
}

// A white disc, for round badges.
std::shared_ptr<engine::render::Sprite> Disc() {
  // The cache is a weak reference and does not keep the sprite alive by itself. Once the last
  // owner lets go, the next call draws the disc again.
  static std::weak_ptr<engine::render::Sprite> cached;
  if (auto s = cached.lock()) return s;
  constexpr int kSize = 64;
  auto texture = engine::render::Texture2D::Create(kSize, kSize);
  std::vector<engine::Color32> pixels(kSize * kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const float dx = static_cast<float>(x) + 0.5f - kSize / 2.0f, dy = static_cast<float>(y) + 0.5f - kSize / 2.0f;
      // Alpha falls from full to zero across the last pixel of the radius, which smooths the rim.
      // Pixel (63, 32) has its centre about 31.5 from the middle, so edge is about 0.496 and alpha
      // 126; the corner pixel, about 44.5 away, clamps to 0.
      const float edge = std::clamp(kSize / 2.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
      pixels[static_cast<std::size_t>(y * kSize + x)] = engine::Color32(255, 255, 255, static_cast<std::uint8_t>(edge * 255.0f));
    }
  }
  texture->SetPixels32(pixels);
  texture->Apply();
  auto sprite = engine::render::Sprite::Create(texture, engine::Rect(0, 0, kSize, kSize), engine::Vector2(0.5f));
  cached = sprite;
  return sprite;
}

// Declared ahead because ShowPage calls BuildCards from inside the class, while the body of
// BuildCards needs the complete class.
class OverlayView;
// Makes the cards of the view's page, with their pictures.
void BuildCards(OverlayView* view);

// The overlay's own behaviour: the back key, the page arrows, fitting texts
// and pictures to their rectangles.
class OverlayView : public engine::Component {
 public:
  OverlayActions actions;
  std::vector<GalleryItem> items;
  // What the view has to reach again after a card is built. The references are checked before use,
  // and an empty picture reference means that the card shows a letter.
  struct Card {
    std::string resourceName;
    engine::Ref<SceneObject> root;
    engine::Ref<SceneObject> adding;
    engine::Ref<SceneObject> added;
    engine::Ref<SceneObject> failed;
    engine::Ref<SceneObject> plus;
    engine::Ref<engine::ui::RawImage> picture;
    // Width divided by height of the picture; it stays 1 on a card without one.
    float aspect = 1.0f;
  };
  // The cards of the page in view. A page's cards, and the pictures they
  // decode, are made when it comes into view and go when it leaves, so a
  // gallery of any length holds one page of them.
  std::vector<Card> cards;
  // What the tapped cards say, kept while their page is out of view.
  std::map<std::string, GalleryOverlay::CardState> marks;
  engine::Ref<SceneObject> grid;
  // Rows the grid's height is divided into, set by Show before the first page is built. Paging
  // still counts with kPerPage; the two agree because a gallery laid out in one row has a single
  // page.
  int rows = GalleryOverlay::kRows;
  engine::Ref<engine::ui::Text> pageLabel;
  // The page arrows show only where there is a page to turn to.
  std::vector<engine::Ref<SceneObject>> previous, next;
  // Counted from zero; the label adds one.
  int page = 0;
  // Set by whichever comes first, the Done button or the back key, and not reset here. From then
  // on card taps and further close requests are ignored, so the close callback runs at most once.
  bool closing = false;

  static constexpr int kPerPage = GalleryOverlay::kColumns * GalleryOverlay::kRows;
  // Rounds up, and gives at least 1 so that the clamp in ShowPage has a valid range for an empty
  // gallery. With 8 cards per page, 0 items give 1 page, 8 give (8 + 7) / 8 = 1 and 9 give 16 / 8
  // = 2.
  int PageCount() const { return std::max(1, (static_cast<int>(items.size()) + kPerPage - 1) / kPerPage); }
  void ShowPage(int p) {
    // Clamping lets the arrow handlers pass page - 1 or page + 1 without checking the ends.
    page = std::clamp(p, 0, PageCount() - 1);
    // The page that leaves shows no more from now, and goes at the end of
    // the frame.
    for (auto& c : cards) {
      if (auto* o = c.root.Get()) {
        o->SetActive(false);
        engine::Object::Destroy(o);
      }
    }
    // Both lists refer to the objects just sent to be destroyed. They are emptied before
    // BuildCards fills them again, so Fit and Mark deal with the new page's cards alone.
    cards.clear();
    pageTexts.clear();
    // While this is set, AddText files new labels under pageTexts, which go with the page. Labels
    // made at other times land in texts and stay through page turns.
    buildingPage = true;
    BuildCards(this);
    buildingPage = false;
    // The label exists just for a gallery of several pages; otherwise the reference is empty and
    // this is skipped.
    if (auto* t = pageLabel.Get()) t->SetText(std::to_string(page + 1) + " / " + std::to_string(PageCount()));
    for (auto& o : previous) {
      if (o) o->SetActive(page > 0);
    }
    for (auto& o : next) {
      if (o) o->SetActive(page < PageCount() - 1);
    }
    // Laid out at once, so that it is right in the frame it first shows.
    engine::ui::Canvas::ForceUpdateCanvases();
    // Has to follow the layout above, because Fit works from the sizes the rectangles have now.
    Fit();
  }
  // Takes the text's present font size as its design size, so the size must be set before this
  // call. The fittedTo of -1 matches no laid-out rectangle, which makes the first Fit handle the
  // text.
  void AddText(engine::ui::Text* t) {
    (buildingPage ? pageTexts : texts).push_back({engine::Ref<engine::ui::Text>(t), t->fontSize(), Vector2(-1.0f)});
  }
  // Runs after a page is built and again in every LateUpdate, so it follows later changes of size.
  // Texts whose rectangle has not changed are skipped, which keeps the per-frame work small.
  void Fit() {
    for (auto* list : {&texts, &pageTexts}) {
      for (auto& t : *list) {
        auto* text = t.text.Get();
        auto* rt = text ? text->rectTransform() : nullptr;
        if (!rt || rt->size() == t.fittedTo) continue;
        // Fitting starts from the design size, not from the last fitted one, so a text made small
        // for a narrow rectangle can grow again when there is more room.
        engine::ui::FitTextToRect(*text, t.designSize, kMinFontSize);
        t.fittedTo = rt->size();
      }
    }
    // A picture keeps its shape inside its frame.
    for (auto& c : cards) {
      auto* pic = c.picture.Get();
      auto* rt = pic ? pic->rectTransform() : nullptr;
      auto* frame = rt ? rt->parentRect() : nullptr;
      if (!frame) continue;
      // The picture is centred, so 16 units less in each direction leave a margin of 8 on every
      // side.
      const Vector2 room = frame->size() - Vector2(16.0f);
      Vector2 size(room.x, room.x / c.aspect);
      // Full width is tried first, then full height if that came out too tall. In a room of 200 by
      // 150, an aspect of 2 gives 200 by 100 and stays; an aspect of 1 gives 200 by 200, which
      // becomes 150 by 150.
      if (size.y > room.y) size = Vector2(room.y * c.aspect, room.y);
      if (rt->size() != size) rt->PlaceAt(Vector2(0.5f), Vector2(0.0f), size);
    }
  }

 protected:
  void Update() override {
    if (!closing && engine::Input::GetKeyDown(engine::KeyCode::Escape)) {
      // Set before the callback runs, so that nothing the callback leads to can report the close a
      // second time. The argument true stands for the back key; the Done button passes false.
      closing = true;
      if (actions.close) actions.close(true);
    }
  }
  void LateUpdate() override { Fit(); }

 private:
  struct Fitted {
    engine::Ref<engine::ui::Text> text;
    int designSize;
    Vector2 fittedTo;
  };
  // The overlay's own texts, and those of the page's cards.
  std::vector<Fitted> texts, pageTexts;
  bool buildingPage = false;
};

// Shows on the card what it says once tapped.
void ShowMark(const OverlayView::Card& c, GalleryOverlay::CardState state) {
  using State = GalleryOverlay::CardState;
  // The three bands cover the same strip of the card, so one is switched on and the others off. A
  // card without a mark does not come through here and keeps what BuildCards gave it: no band and
  // a visible "+".
  if (auto* o = c.adding.Get()) o->SetActive(state == State::Adding);
  if (auto* o = c.added.Get()) o->SetActive(state == State::Added);
  if (auto* o = c.failed.Get()) o->SetActive(state == State::Failed);
  // The "+" comes back on a card that can be tapped again.
  if (auto* p = c.plus.Get()) p->SetActive(state == State::Failed);
}

// Makes a text that ignores raycasts, so a tap on the words reaches the button beneath, and
// registers it with the view for fitting. AddText comes after SetFontSize because it records that
// size.
engine::ui::Text* Label(OverlayView* view, SceneObject* parent, const std::string& name, const std::string& s,
                        int size, const Color& color, Vector2 min, Vector2 max, const engine::ui::Insets& insets,
                        bool bold, engine::ui::TextAnchor anchor = engine::ui::TextAnchor::MiddleCenter) {
  auto* o = Child(parent, name);
  o->GetComponent<RectTransform>()->StretchBetween(min, max, insets);
  auto* t = o->AddComponent<engine::ui::Text>();
  t->SetFont(bold ? engine::ui::BoldFont() : engine::ui::Font::Default());
  t->SetFontSize(size);
  t->SetColor(color);
  t->SetAlignment(anchor);
  t->SetRaycastTarget(false);
  t->SetText(s);
  view->AddText(t);
  return t;
}

engine::ui::Button* MakeButton(OverlayView* view, SceneObject* parent, const std::string& name, const std::string& label,
                               const Color& color, Vector2 min, Vector2 max, const engine::ui::Insets& insets,
                               int fontSize, std::vector<engine::Ref<SceneObject>>* parts = nullptr) {
  // The shadow repeats the button's rectangle, moved 4 to the right and 6 down, and is created
  // first so that it lies behind. It is a sibling of the button, not a child, so hiding the button
  // would leave it on screen; that is why parts receives both objects.
  auto* shadow = Fill(parent, name + "Shadow", kShadow, min, max,
                      {.left = insets.left + 4, .right = insets.right - 4, .top = insets.top + 6, .bottom = insets.bottom - 6});
  auto* img = Fill(parent, name, color, min, max, insets);
  if (parts) {
    parts->emplace_back(shadow->sceneObject());
    parts->emplace_back(img->sceneObject());
  }
  auto* button = img->sceneObject()->AddComponent<engine::ui::Button>();
  button->SetTargetGraphic(img);
  Label(view, img->sceneObject(), "Label", label, fontSize, Color(1.0f, 1.0f, 1.0f), Vector2(0.0f), Vector2(1.0f),
        {.left = 8, .right = 8}, true);
  return button;
}

// Reads view->page, view->rows and view->grid, so these must be set beforehand, and appends to
// view->cards, which ShowPage has emptied. Without a grid it builds nothing.
void BuildCards(OverlayView* view) {
  constexpr int kColumns = GalleryOverlay::kColumns, kRows = GalleryOverlay::kRows;
  auto* grid = view->grid.Get();
  if (!grid) return;
  // The last page may be short: with 10 items, page 1 runs from index 8 up to, but not including,
  // 10.
  const std::size_t first = static_cast<std::size_t>(view->page) * OverlayView::kPerPage;
  const std::size_t end = std::min(view->items.size(), first + OverlayView::kPerPage);
  for (std::size_t i = first; i < end; ++i) {
    const GalleryItem& item = view->items[i];
    const int slot = static_cast<int>(i) % (kColumns * kRows);
    const int col = slot % kColumns, row = slot / kColumns;
    // Row 0 is at the top while y grows upwards, hence the subtraction from 1. Item 13 has slot 5,
    // so column 1 and row 1; with two rows its cell spans 0.25 to 0.5 across and 0 to 0.5 in
    // height.
    const Vector2 min(static_cast<float>(col) / kColumns, 1.0f - static_cast<float>(row + 1) / static_cast<float>(view->rows));
    const Vector2 max(static_cast<float>(col + 1) / kColumns, 1.0f - static_cast<float>(row) / static_cast<float>(view->rows));
    auto* cell = Child(grid, "Item " + item.resourceName);
    cell->GetComponent<RectTransform>()->StretchBetween(min, max, engine::ui::Insets::All(14));
    Fill(cell, "Shadow", kShadow, Vector2(0.0f), Vector2(1.0f), {.left = 5, .right = -5, .top = 8, .bottom = -8});
    auto* card = Fill(cell, "Card", kCardColors[i % 4], Vector2(0.0f), Vector2(1.0f));
    auto* button = card->sceneObject()->AddComponent<engine::ui::Button>();
    button->SetTargetGraphic(card);
    const std::size_t itemIndex = i;
    // The handler keeps an index and looks the item up when tapped. The raw view pointer holds
    // because the button sits in the object tree of the view's own root. The card's mark is not
    // consulted, so a repeated tap calls pick again.
    button->onClick().Add([view, itemIndex] {
      if (!view->closing && view->actions.pick) view->actions.pick(view->items[itemIndex]);
    });
    auto* frame = Fill(card->sceneObject(), "Frame", Color(1.0f, 1.0f, 1.0f), Vector2(0.0f, 0.30f), Vector2(1.0f, 1.0f),
                       {.left = 14, .right = 14, .top = 14});
    frame->SetRaycastTarget(false);
    OverlayView::Card c;
    c.resourceName = item.resourceName;
    c.root = engine::Ref<SceneObject>(cell);
    if (auto texture = LoadThumbnail(item)) {
      auto* pic = Child(frame->sceneObject(), "Picture");
      auto* raw = pic->AddComponent<engine::ui::RawImage>();
      raw->SetTexture(texture);
      raw->SetRaycastTarget(false);
      c.picture = engine::Ref<engine::ui::RawImage>(raw);
      // The lower bound of 1 on the height rules out a division by zero.
      c.aspect = static_cast<float>(texture->width()) / static_cast<float>(std::max(1, texture->height()));
    } else {
      // No picture: the title's first letter, large.
      Color letter = kCardColors[(i + 2) % 4] * 0.7f;
      letter.a = 1.0f;
      Label(view, frame->sceneObject(), "Initial", engine::unicode::TruncateCodePoints(item.title, 1), 96, letter,
            Vector2(0.0f), Vector2(1.0f), {}, true);
    }
    Label(view, card->sceneObject(), "Kind", KindOf(item.contentType), 20, Color(0.604f, 0.592f, 0.690f),
          Vector2(0.0f, 0.19f), Vector2(1.0f, 0.30f), {.left = 10, .right = 10}, false);
    Label(view, card->sceneObject(), "Title", item.title, 28, kInk, Vector2(0.0f, 0.02f), Vector2(1.0f, 0.20f),
          {.left = 10, .right = 10}, true);
    // A round "+" in the corner says the card adds something; the whole
    // card takes the tap, and the "+" is as big as a fingertip.
    auto* plus = Fill(card->sceneObject(), "Plus", kOrange, Vector2(1.0f), Vector2(1.0f));
    plus->rectTransform()->PlaceAt(Vector2(1.0f), Vector2(-6.0f), Vector2(kPlusSize));
    plus->SetSprite(Disc());
    plus->SetRaycastTarget(false);
    c.plus = engine::Ref<SceneObject>(plus->sceneObject());
    Label(view, plus->sceneObject(), "Label", "+", 50, Color(1.0f, 1.0f, 1.0f), Vector2(0.0f), Vector2(1.0f),
          {.bottom = 4}, true);
    // The bands a tapped card shows: being added, added, not added.
    auto band = [&](const char* name, const Color& color, const char* text, int size) {
      auto* b = Fill(card->sceneObject(), name, color, Vector2(0.0f, 0.0f), Vector2(1.0f, 0.30f));
      b->SetRaycastTarget(false);
      Label(view, b->sceneObject(), "Label", text, size, Color(1.0f, 1.0f, 1.0f), Vector2(0.0f), Vector2(1.0f),
            {.left = 6, .right = 6}, true);
      b->sceneObject()->SetActive(false);
      return engine::Ref<SceneObject>(b->sceneObject());
    };
    c.adding = band("Adding", kOrange, "Adding...", 32);
    c.added = band("Added", kGreen, "Added!", 32);
    c.failed = band("NotAdded", kRed, "Oops! Not added", 26);
    // Brings back the state of a card tapped earlier, whose objects went away when its page was
    // left.
    if (auto mark = view->marks.find(item.resourceName); mark != view->marks.end()) ShowMark(c, mark->second);
    view->cards.push_back(std::move(c));
  }
}

}  // namespace

SceneObject* GalleryOverlay::Show(const GalleryIndex& index, OverlayActions actions) {
  auto* root = SceneObject::Create("StandInGallery");
  root->AddComponent<RectTransform>();
  root->AddComponent<engine::ui::Canvas>()->SetSortingOrder(kSortingOrder);
  // The gallery takes every touch while it is up.
  root->AddComponent<engine::ui::EventSystem>();
  auto* view = root->AddComponent<OverlayView>();
  view->actions = std::move(actions);
  // The items are copied, so the overlay does not depend on the caller's index after Show returns.
  view->items = index.items;
  engine::SceneManager::DontDestroyOnLoad(root);

  // The dim layer under the panel takes the touches outside it.
  Fill(root, "Dim", kDim, Vector2(0.0f), Vector2(1.0f));
  Fill(root, "PanelShadow", kShadow, Vector2(0.05f, 0.05f), Vector2(0.95f, 0.95f), {.left = 6, .right = -6, .top = 10, .bottom = -10});
  auto* panel = Fill(root, "Panel", kPanel, Vector2(0.05f, 0.05f), Vector2(0.95f, 0.95f))->sceneObject();

  auto* header = Fill(panel, "Header", kNight, Vector2(0.0f, 0.80f), Vector2(1.0f, 1.0f))->sceneObject();
  Label(view, header, "Title", "Gallery", 52, Color(1.0f, 1.0f, 1.0f), Vector2(0.0f, 0.42f), Vector2(0.75f, 1.0f),
        {.left = 40, .top = 8}, true, engine::ui::TextAnchor::MiddleLeft);
  Label(view, header, "Hint", "Tap a character or a setting to add it!", 26, Color(0.561f, 0.827f, 1.0f),
        Vector2(0.0f, 0.0f), Vector2(0.75f, 0.45f), {.left = 42, .bottom = 12}, false, engine::ui::TextAnchor::MiddleLeft);
  auto* done = MakeButton(view, header, "Done", "Done", kOrange, Vector2(0.78f, 0.0f), Vector2(1.0f, 1.0f),
                          {.left = 16, .right = 28, .top = 26, .bottom = 26}, 34);
  done->onClick().Add([view] {
    if (view->closing) return;
    view->closing = true;
    if (view->actions.close) view->actions.close(false);
  });

  // With 4 columns and 2 rows, 8 items still fit on one page and the ninth brings the arrows. Up
  // to 4 items, or none, use the single row, so paged and oneRow are never both true.
  const bool paged = static_cast<int>(index.items.size()) > kColumns * kRows;
  // A few items stand in one row of larger cards in the middle.
  const bool oneRow = static_cast<int>(index.items.size()) <= kColumns;
  const int rows = oneRow ? 1 : kRows;
  // A paged gallery gives up 8 percent of the width on each side for the arrows, and the same
  // share of the height at the bottom for the page number.
  const float gridLeft = paged ? 0.08f : 0.02f, gridRight = paged ? 0.92f : 0.98f;
  view->rows = rows;
  auto* grid = Child(panel, "Items");
  view->grid = engine::Ref<SceneObject>(grid);
  grid->GetComponent<RectTransform>()->StretchBetween(Vector2(gridLeft, oneRow ? 0.14f : paged ? 0.08f : 0.02f),
                                                      Vector2(gridRight, oneRow ? 0.70f : 0.79f));
  if (index.items.empty()) {
    Label(view, grid, "Empty", "Nothing has been shared yet. Come back soon!", 34, kInk, Vector2(0.0f), Vector2(1.0f),
          {.left = 40, .right = 40}, true);
  }
  if (paged) {
    // The arrows are made before any page is built, so their labels belong to the lasting texts.
    // The view collects each arrow together with its shadow, and ShowPage switches them on and
    // off.
    auto* prev = MakeButton(view, panel, "Previous", "<", kOrange, Vector2(0.0f, 0.35f), Vector2(0.08f, 0.55f),
                            {.left = 14, .right = 10}, 48, &view->previous);
    prev->onClick().Add([view] { view->ShowPage(view->page - 1); });
    auto* next = MakeButton(view, panel, "Next", ">", kOrange, Vector2(0.92f, 0.35f), Vector2(1.0f, 0.55f),
                            {.left = 10, .right = 14}, 48, &view->next);
    next->onClick().Add([view] { view->ShowPage(view->page + 1); });
    // Starts blank; ShowPage writes the number on the first page and at each turn.
    view->pageLabel = engine::Ref<engine::ui::Text>(Label(view, panel, "Page", "", 24, kInk, Vector2(0.4f, 0.0f),
                                                          Vector2(0.6f, 0.08f), {}, true));
  }
  // Comes last because it uses the grid, the row count, the arrows and the page label set up
  // above.
  view->ShowPage(0);
  return root;
}

// An item on another page counts as listed too: its state is stored and appears once its page is
// built. The result is false for a null overlay, an object without an OverlayView or a name that
// is not among the items, and then nothing is stored.
bool GalleryOverlay::Mark(SceneObject* overlay, const std::string& resourceName, CardState state) {
  auto* view = overlay ? overlay->GetComponent<OverlayView>() : nullptr;
  if (!view) return false;
  const bool listed = std::any_of(view->items.begin(), view->items.end(),
                                  [&](const GalleryItem& item) { return item.resourceName == resourceName; });
  if (!listed) return false;
  view->marks[resourceName] = state;
  // The loop goes on after a match, so cards that share a resource name all change together.
  for (auto& c : view->cards) {
    if (c.resourceName == resourceName) ShowMark(c, state);
  }
  return true;
}

void GalleryOverlay::Close(SceneObject* overlay) {
  // A null overlay is accepted and does nothing.
  if (overlay) engine::Object::Destroy(overlay);
}

}  // namespace platform::gallery
