// The clapboard's scene: a chalky slate board with its black-and-white
// clapper tilted open on top, the cartoon's picture in a white frame, and
// the title and director fields written on the slate.
#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "framework/localisation/localized_canvas.h"
#include "screens/clapboard/clapboard_controller.h"
#include "screens/layout/screen_layout.h"
#include "ui/graphics/decorations.h"

namespace Skitmaster {

using engine::Color;
using engine::SceneObject;
using engine::Vector2;
using engine::ui::CanvasGroup;
using engine::ui::RectTransform;
using S = UIStyles;

namespace {

constexpr Color kSlate(0.17f, 0.16f, 0.26f, 1.0f);
constexpr Color kChalk(1.0f, 1.0f, 1.0f, 1.0f);

// Makes a plain rectangle of one colour, placed by its centre relative to the middle of the
// parent. Callers add a frame before the thing it surrounds, so that the later block lies on top.
engine::ui::Image* Block(SceneObject* parent, const std::string& name, const Vector2& center, const Vector2& size,
                         const Color& colour) {
  auto* o = SceneObject::Create(name, parent);
  o->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f), center, size);
  auto* image = o->AddComponent<engine::ui::Image>();
  image->SetColor(colour);
  // Decoration takes no pointer hits, so it cannot catch presses meant for the fields.
  image->SetRaycastTarget(false);
  return image;
}

// The striped clapper: a bar of slanted stripes, white and sunny.
void Clapper(SceneObject* parent, const Vector2& center, float width) {
  auto* o = SceneObject::Create("Clapper", parent);
  // The last argument moves the pivot to the middle of the left edge, so `center` is in fact the
  // bar's left end. BuildScene passes x = -462 with a width of 924, and the bar runs to 462.
  o->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f), center, Vector2(width, 70.0f), Vector2(0.0f, 0.5f));
  // The mask trims the stripes to the bar, since they are taller than it and run past its right
  // end.
  o->AddComponent<engine::ui::Mask>()->SetShowMaskGraphic(true);
  o->AddComponent<engine::ui::Image>()->SetColor(Color(0.1f, 0.1f, 0.12f, 1.0f));
  for (int i = 0; i < 12; ++i) {
    // Positions count from the middle of the bar. At a width of 924 the first stripe stands at
    // -422 and the twelfth at 568, beyond the edge at 462. A much wider bar would need more
    // stripes.
    auto* stripe = Block(o, "Stripe", Vector2(-width / 2.0f + 40.0f + 90.0f * static_cast<float>(i), 0.0f),
                         Vector2(44.0f, 140.0f), i % 2 ? Color(1.0f, 0.82f, 0.2f, 1.0f) : kChalk);
    // Stripes 140 high still cross the whole bar when slanted: their lower corner reaches about 70
    // * cos 30 - 22 * sin 30 = 49.6 from the middle, and the bar ends at 35.
    stripe->transform()->SetLocalEulerAngles(engine::Vector3(0.0f, 0.0f, -30.0f));
  }
}

}  // namespace

void ClapboardController::BuildScene(engine::Scene& scene) {
  using namespace ScreenLayout;
  ScreenRoot r = MakeScreenRoot(scene, "Clapboard");

  auto* root = SceneObject::Create("Root", r.root);
  root->AddComponent<RectTransform>()->StretchToParent();
  // The controller fades and slides this one group, so whatever should move with the board has to
  // be a child of Root.
  auto* rootGroup = root->AddComponent<CanvasGroup>();

  // The rows are placed relative to kBoardY, so changing it moves the board and its contents
  // together. The slate reaches from -350 to 210.
  constexpr float kBoardWidth = 900.0f, kBoardHeight = 560.0f, kBoardY = -70.0f;
  // The clapper sits on the slate.
  Clapper(root, Vector2(-kBoardWidth / 2.0f - 12.0f, kBoardY + kBoardHeight / 2.0f + 50.0f), kBoardWidth + 24.0f);
  // A slate in a wooden frame.
  Block(root, "BoardFrame", Vector2(0.0f, kBoardY), Vector2(kBoardWidth + 24.0f, kBoardHeight + 24.0f),
        Color(0.62f, 0.42f, 0.25f, 1.0f));
  Block(root, "Board", Vector2(0.0f, kBoardY), Vector2(kBoardWidth, kBoardHeight), kSlate);
  // Chalk lines between the rows, as on a real slate.
  Block(root, "Line", Vector2(0.0f, kBoardY + 76.0f), Vector2(kBoardWidth - 80.0f, 3.0f), Color(1.0f, 1.0f, 1.0f, 0.35f));

  // The cartoon's picture in a white frame.
  auto* shot = SceneObject::Create("ScreenshotContainer", root);
  shot->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f), Vector2(0.0f, kBoardY + 175.0f), Vector2(300.0f, 176.0f));
  auto* shotGroup = shot->AddComponent<CanvasGroup>();
  Block(shot, "Frame", Vector2(0.0f), Vector2(300.0f, 176.0f), kChalk);
  // Leaves 8 units of the white frame on each side. The image is clear until ScreenStart has a
  // sprite for it.
  engine::ui::Image* picture = Block(shot, "Screenshot", Vector2(0.0f), Vector2(284.0f, 160.0f), Color::Clear());
  picture->SetPreserveAspect(true);

  auto makeField = [&](const char* name, const std::string& placeholder, const std::string& caption, float y) {
    auto* o = SceneObject::Create(name, root);
    o->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f), Vector2(0.0f, y), Vector2(720.0f, 96.0f));
    return o->AddComponent<VorloInputField>(VorloInputField::StandardSettings(placeholder, caption));
  };
  VorloInputField* title = makeField("TitleField", "My Cartoon", "TITLE", kBoardY + 20.0f);
  VorloInputField* director = makeField("DirectorField", "Your Name", "DIRECTOR", kBoardY - 125.0f);
  Decorations::StarRow(root, Vector2(0.0f, kBoardY - kBoardHeight / 2.0f + 24.0f), 5, 46.0f, 20.0f);

  auto* focus = SceneObject::Create("FocusTarget", root);
  auto* focusRect = focus->AddComponent<RectTransform>();
  // Draws nothing: only its position matters, which MoveRootPanel negates to find how far the
  // panel moves during typing.
  focusRect->PlaceAt(Vector2(0.5f), Vector2(0.0f, -60.0f), Vector2(10.0f));

  r.root->AddComponent<LocalizedCanvas>()->SetContextName(LOCALE_CONTEXT);
  auto* c = r.root->AddComponent<ClapboardController>(r.eventSystem);
  // The controller does not search for its parts, so each reference it uses is set here. Its
  // methods test for null and skip a part that was not set.
  c->_rootCanvasGroup = rootGroup;
  c->_screenshotContainer = shotGroup;
  c->_titleField = title;
  c->_directorField = director;
  c->_screenshot = picture;
  c->_focusTarget = focusRect;
}

}  // namespace Skitmaster
