// Genre select's layout: a clear canvas over the studio's little theatre,
// a title at the top and the row of posters, each in a golden frame with a
// blob shadow under it.
#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "framework/localisation/localized_canvas.h"
#include "framework/objects/drive_transform.h"
#include "screens/genre/genre_cell.h"
#include "screens/genre/genre_select_controller.h"
#include "screens/layout/screen_layout.h"
#include "ui/graphics/decorations.h"
#include "ui/graphics/drawn_graphics.h"

namespace Skitmaster {

namespace {

using engine::Color;
using engine::SceneObject;
using engine::Vector2;
using engine::ui::CanvasGroup;
using engine::ui::RectTransform;
using S = UIStyles;
using ScrollingMachine::ScrollerController;

// A framed poster measures 300 + 2 * 16 = 332 by 400 + 2 * 16 = 432.
constexpr float kPosterWidth = 300.0f, kPosterHeight = 400.0f, kFrame = 16.0f, kGap = 70.0f;
// The controller's SetupCell shares these out by cell index modulo their number.
constexpr int kBlobShadows = 4;

// Builds the cell that the scroller takes as its template. It is created outside the scene, so the
// returned pointer has to keep it alive.
std::shared_ptr<SceneObject> PosterTemplate() {
  auto root = SceneObject::CreateDetached("GenreCell");
  auto* rect = root->AddComponent<RectTransform>();
  rect->PlaceAt(Vector2(0.5f), Vector2(0.0f), Vector2(kPosterWidth + 2.0f * kFrame, kPosterHeight + 2.0f * kFrame));
  GenreCell::Parts parts;
  parts.PosterRect = rect;
  // The driver sits on the root, whereas the intro slide is applied to Container, so the shadow
  // follows the cell and not the slide.
  parts.ShadowDriveTransform = root->AddComponent<Vorlo::Core::SceneObjectUtils::DriveTransform>();
  auto* container = SceneObject::Create("Container", root.get());
  container->AddComponent<RectTransform>()->StretchBetween(Vector2(0.0f), Vector2(1.0f));
  parts.Container = container->AddComponent<CanvasGroup>();
  // Back to front: frame, mat, poster. The mat is 306 by 406, which leaves 13 units of gold around
  // it and a 3 unit rim around the picture.
  Decorations::RoundedPanel(container, "Frame", Vector2(0.0f), Vector2(kPosterWidth + 2.0f * kFrame, kPosterHeight + 2.0f * kFrame),
                            26.0f, Color(1.0f, 0.8f, 0.25f, 1.0f));
  Decorations::RoundedPanel(container, "Mat", Vector2(0.0f), Vector2(kPosterWidth + 6.0f, kPosterHeight + 6.0f), 16.0f,
                            Color(1.0f, 0.97f, 0.88f, 1.0f));
  auto* poster = SceneObject::Create("Poster", container);
  poster->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f), Vector2(0.0f), Vector2(kPosterWidth, kPosterHeight));
  auto* image = poster->AddComponent<engine::ui::RawImage>();
  image->SetRaycastTarget(false);
  parts.Poster = image;
  root->AddComponent<GenreCell>()->SetParts(std::move(parts));
  return root;
}


}  // namespace

void GenreSelectController::BuildScene(engine::Scene& scene, const Cartoons::ApplicationData& content) {
  ScreenLayout::ScreenRoot r = ScreenLayout::MakeScreenRoot(scene, "GenreSelect");
  Layout layout;
  // Created before the posters so that the shadows are drawn behind them.
  auto* shadowsObject = SceneObject::Create("Shadows", r.root);
  // OnStateFlowEnterState passes the same (0, 600) to AnimateOn; change both together.
  shadowsObject->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f), Vector2(0.0f, 600.0f), Vector2(1280.0f, 800.0f));
  CanvasGroup* shadows = shadowsObject->AddComponent<CanvasGroup>();
  // The last argument is 200 + 16 + 20 = 236, which is 20 more than half the framed height of 216.
  for (int i = 0; i < kBlobShadows; ++i) layout.BlobShadows.emplace_back(
      ScreenLayout::BlobShadow(shadowsObject, "BlobShadow" + std::to_string(i), kPosterWidth, kPosterHeight / 2.0f + kFrame + 20.0f));
  layout.ShadowsCanvasGroup = shadows;

  auto* row = SceneObject::Create("Posters", r.root);
  // The row is 480 high, enough for a selected poster at 432 * 1.08 = 466.56.
  row->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f), Vector2(0.0f, -20.0f), Vector2(1280.0f, kPosterHeight + 80.0f));
  // The clear image gives the whole row, gaps included, a surface for touches; the poster pictures
  // are not raycast targets.
  row->AddComponent<engine::ui::Image>()->SetColor(Color::Clear());
  layout.ScrollerCanvasGroup = row->AddComponent<CanvasGroup>();
  ScrollerController::Settings settings;
  settings.cellTemplate = PosterTemplate();
  settings.itemWidth = kPosterWidth + 2.0f * kFrame;
  settings.bufferWidth = kGap;
  settings.selectedItemScale = 1.08f;
  // Eases in and out, and clamps outside 0 to 1: 0.25 gives 0.0625 * 2.5 = 0.15625, and 0.5 gives
  // 0.5.
  settings.selectedItemScaleCurve = [](float x) { return x < 0.0f ? 0.0f : x > 1.0f ? 1.0f : x * x * (3.0f - 2.0f * x); };
  layout.GenreScroller = row->AddComponent<ScrollerController>(settings);

  auto* title = SceneObject::Create("Title", r.root);
  // Anchor and pivot are both at the top centre, so the title's upper edge stays 32 units below
  // the top.
  title->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f, 1.0f), Vector2(0.0f, -32.0f), Vector2(560.0f, 90.0f),
                                                Vector2(0.5f, 1.0f));
  Decorations::Pill(title, "Badge", Vector2(0.0f), Vector2(560.0f, 90.0f), Color(1.0f, 0.97f, 0.88f, 0.96f));
  ScreenLayout::Label(title, "Pick a story!", S::EFontStyles::Display1, S::EColorStyles::Dark, Vector2(0.0f, -2.0f),
                      Vector2(540.0f, 84.0f));

  r.root->AddComponent<LocalizedCanvas>()->SetContextName(LOCALE_CONTEXT);
  auto* controller = r.root->AddComponent<GenreSelectController>(r.eventSystem);
  // SetupGenres reads through this pointer, which is null until here, so it must be set before the
  // screen is entered.
  controller->_content = &content;
  controller->SetLayout(std::move(layout));
}

}  // namespace Skitmaster
