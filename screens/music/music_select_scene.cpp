// The music screen's scene: the stage shows through in the middle (its live
// preview, letterboxed in the mood colour, with a sunny progress bar), a
// title across the top, the small story arc over the preview, and the bar
// of mood cells along the bottom. Each cell is a rounded tile with the
// mood's picture and name, the level's word, and a chunky slider.
#include <algorithm>

#include "engine/core/application.h"
#include "engine/core/scene_object.h"
#include "engine/render/material.h"
#include "engine/render/shader.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "framework/localisation/localized_canvas.h"
#include "screens/layout/screen_layout.h"
#include "screens/music/music_select_controller.h"
#include "screens/story_arc/story_arc_curve.h"
#include "ui/graphics/decorations.h"
#include "ui/graphics/drawn_graphics.h"
#include "ui/graphics/ui_icons.h"
#include "ui/styles/styled_label.h"
#include "ui/widgets/widgets.h"

namespace Skitmaster {

using engine::Color;
using engine::SceneObject;
using engine::Vector2;
using engine::ui::CanvasGroup;
using engine::ui::RectTransform;
using S = UIStyles;

namespace {

constexpr float kCellWidth = 250.0f, kCellHeight = 96.0f, kCellGap = 14.0f;
constexpr Color kSun(1.0f, 0.82f, 0.2f, 1.0f);
constexpr Color kMood(0.42f, 0.3f, 0.88f, 1.0f);

SceneObject* Stretched(SceneObject* parent, const std::string& name) {
  auto* o = SceneObject::Create(name, parent);
  o->AddComponent<RectTransform>()->StretchToParent();
  return o;
}

// A pill of the decorations, which takes no touches, with as few rim
// segments as its size needs.
UICircle* Disc(SceneObject* parent, const std::string& name, const Vector2& center, const Vector2& size, const Color& colour) {
  UICircle* c = Decorations::Pill(parent, name, center, size, colour);
  c->SetSubdivisions(Decorations::SlicesFor(std::min(size.x, size.y)));
  return c;
}

// The template of a mood cell, cloned by the carousel.
std::shared_ptr<SceneObject> MakeCellTemplate() {
  auto cell = SceneObject::CreateDetached("MusicCell");
  cell->AddComponent<RectTransform>()->SetSizeDelta(Vector2(kCellWidth, kCellHeight));
  MusicCell::Parts parts;
  parts.root = cell->AddComponent<CanvasGroup>();
  // A soft white tile under every mood; the chosen one glows in the genre's colour.
  Disc(cell.get(), "Tile", Vector2(0.0f), Vector2(kCellWidth - 6.0f, kCellHeight - 6.0f), Color(1.0f, 1.0f, 1.0f, 0.22f));
  parts.background = Disc(cell.get(), "Background", Vector2(0.0f), Vector2(kCellWidth - 6.0f, kCellHeight - 6.0f),
                          Color(1.0f, 0.8f, 0.3f, 0.0f));
  Disc(cell.get(), "IconDisc", Vector2(-kCellWidth / 2.0f + 50.0f, 0.0f), Vector2(74.0f), Color(1.0f, 1.0f, 1.0f, 0.95f));
  auto* icon = SceneObject::Create("Icon", cell.get());
  icon->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f), Vector2(-kCellWidth / 2.0f + 50.0f, 0.0f), Vector2(58.0f));
  parts.icon = icon->AddComponent<engine::ui::Image>();
  parts.icon->SetRaycastTarget(false);
  parts.icon->SetPreserveAspect(true);

  StyledLabel name = StyledLabel::Create(cell.get(), "Name", "", S::EFontStyles::ButtonSm, S::EColorStyles::Light,
                                         engine::ui::TextAnchor::MiddleLeft);
  name.rect->PlaceAt(Vector2(0.5f), Vector2(47.0f, 24.0f), Vector2(146.0f, 32.0f));
  name.style->SetShrinkToFit(true);
  parts.name = name.style;
  StyledLabel label = StyledLabel::Create(cell.get(), "MoodLabel", "", S::EFontStyles::Caption, S::EColorStyles::Light,
                                          engine::ui::TextAnchor::MiddleLeft);
  label.rect->PlaceAt(Vector2(0.5f), Vector2(47.0f, -1.0f), Vector2(146.0f, 24.0f));
  parts.moodLabel = label.style;

  // The slider: a track, its sunny fill and a big round handle.
  auto* group = SceneObject::Create("SliderGroup", cell.get());
  group->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f), Vector2(40.0f, -28.0f), Vector2(160.0f, 30.0f));
  parts.sliderGroup = group->AddComponent<CanvasGroup>();
  parts.sliderBackground = Disc(group, "SliderBackground", Vector2(0.0f), Vector2(172.0f, 30.0f), kSun);
  Disc(group, "Track", Vector2(0.0f), Vector2(150.0f, 12.0f), Color(0.15f, 0.1f, 0.35f, 0.45f));
  auto* sliderObject = SceneObject::Create("Slider", group);
  sliderObject->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f), Vector2(0.0f), Vector2(150.0f, 30.0f));
  auto* hit = sliderObject->AddComponent<engine::ui::Image>();
  hit->SetColor(Color::Clear());
  // The knob is small to the eye; the finger gets the full height.
  TouchTarget::Grow(sliderObject);
  auto* slider = sliderObject->AddComponent<engine::ui::Slider>();
  auto* fillArea = SceneObject::Create("FillArea", sliderObject);
  auto* fillAreaRect = fillArea->AddComponent<RectTransform>();
  fillAreaRect->PlaceAt(Vector2(0.5f), Vector2(0.0f), Vector2(150.0f, 12.0f));
  parts.sliderFillGroup = fillArea->AddComponent<CanvasGroup>();
  auto* fill = SceneObject::Create("Fill", fillArea);
  auto* fillRect = fill->AddComponent<RectTransform>();
  fillRect->StretchToParent();
  auto* fillPill = fill->AddComponent<UICircle>();
  fillPill->SetPillWhenNonSquare(UICircle::PillTypes::Horizontally);
  fillPill->SetSubdivisions(Decorations::SlicesFor(fillAreaRect->sizeDelta().y));
  fillPill->SetColor(Color::White());
  fillPill->SetRaycastTarget(false);
  auto* handleArea = SceneObject::Create("HandleArea", sliderObject);
  handleArea->AddComponent<RectTransform>()->StretchToParent();
  auto* handle = SceneObject::Create("Handle", handleArea);
  auto* handleRect = handle->AddComponent<RectTransform>();
  handleRect->PlaceAt(Vector2(0.0f, 0.5f), Vector2(0.0f), Vector2(30.0f));
  Disc(handle, "HandleRing", Vector2(0.0f), Vector2(30.0f), Color::White());
  Disc(handle, "HandleDot", Vector2(0.0f), Vector2(14.0f), kMood);
  slider->SetFillRect(fillRect);
  slider->SetHandleRect(handleRect);
  slider->SetMinValue(0.0f);
  slider->SetMaxValue(1.0f);
  parts.slider = slider;
  parts.sliderHandle = handleRect;

  auto* musicCell = cell->AddComponent<MusicCell>();
  musicCell->SetParts(parts);
  sliderObject->AddComponent<MusicSliderPress>()->SetCell(musicCell);
  return cell;
}

}  // namespace

void MusicSelectController::BuildScene(engine::Scene& scene) {
  using namespace ScreenLayout;
  ScreenRoot r = MakeScreenRoot(scene, "MusicSelect");
  const float screenW = static_cast<float>(engine::Screen::width() > 0 ? engine::Screen::width() : 1280);
  const float screenH = static_cast<float>(engine::Screen::height() > 0 ? engine::Screen::height() : 800);

  SceneObject* root = Stretched(r.root, "Root");
  auto* rootGroup = root->AddComponent<CanvasGroup>();

  // Letterbox bars in the mood colour around the stage's 16:9 picture.
  SceneObject* borders = Stretched(root, "Border16x9");
  borders->AddComponent<CanvasGroup>();
  Border16x9* border = Border16x9::Letterbox(borders, kMood);
  // The stage shows through all round the picture in the mood colour, with
  // a sprinkle of confetti.
  Decorations::Confetti(borders, 4242u, 22);

  // The live preview: full screen at first, a 16:9 box between the bars later.
  auto* preview = SceneObject::Create("LivePreview", root);
  auto* previewRect = preview->AddComponent<RectTransform>();
  previewRect->StretchToParent();
  const float gap = (screenH - ComputeHeightFromWidth16x9(screenW)) / 2.0f;
  previewRect->SetOffsetMin(Vector2(0.0f, gap));
  previewRect->SetOffsetMax(Vector2(0.0f, -gap));
  auto* previewImage = preview->AddComponent<engine::ui::RawImage>();
  previewImage->SetColor(Color(1.0f, 1.0f, 1.0f, 0.0f));
  previewImage->SetRaycastTarget(false);
  SceneObject* blackout = Stretched(preview, "Blackout");
  auto* blackoutImage = blackout->AddComponent<engine::ui::Image>();
  blackoutImage->SetColor(Color(0.08f, 0.04f, 0.2f, 0.72f));
  blackoutImage->SetRaycastTarget(false);
  auto* blackoutGroup = blackout->AddComponent<CanvasGroup>();
  blackoutGroup->SetBlocksRaycasts(false);
  blackout->SetActive(false);
  // The progress of the take along the preview's bottom edge.
  auto* track = SceneObject::Create("ProgressTrack", preview);
  auto* trackRect = track->AddComponent<RectTransform>();
  trackRect->SetAnchorMin(Vector2(0.0f, 0.0f));
  trackRect->SetAnchorMax(Vector2(1.0f, 0.0f));
  trackRect->SetPivot(Vector2(0.5f, 0.0f));
  trackRect->SetSizeDelta(Vector2(0.0f, 8.0f));
  auto* trackImage = track->AddComponent<engine::ui::Image>();
  trackImage->SetColor(Color(1.0f, 1.0f, 1.0f, 0.25f));
  trackImage->SetRaycastTarget(false);
  auto* progress = SceneObject::Create("Progress", track);
  // Over the whole track: its anchored position too, which a new rectangle
  // takes from the track's pivot at the bottom edge.
  progress->AddComponent<RectTransform>()->StretchToParent();
  auto* progressImage = progress->AddComponent<engine::ui::Image>();
  progressImage->SetColor(kSun);
  progressImage->SetRaycastTarget(false);
  // Filled by a value: the bar grows every frame without the UI being built again.
  progressImage->SetMaterial(engine::render::Material::Create(engine::render::shaders::kUIFillHorizontal));
  progressImage->material()->SetFloat("_Fill", 0.0f);

  // The top bar: what to do here.
  auto* top = SceneObject::Create("TopBar", root);
  auto* topRect = top->AddComponent<RectTransform>();
  topRect->SetAnchorMin(Vector2(0.0f, 1.0f));
  topRect->SetAnchorMax(Vector2(1.0f, 1.0f));
  topRect->SetPivot(Vector2(0.5f, 1.0f));
  topRect->SetSizeDelta(Vector2(0.0f, PREVIEW_TOP_MARGIN));
  auto* topGroup = top->AddComponent<CanvasGroup>();
  Label(top, "Pick some music!", S::EFontStyles::Headline1, S::EColorStyles::Light, Vector2(0.0f, 4.0f),
        Vector2(760.0f, 70.0f));
  StarRow(top, Vector2(0.0f, -38.0f), 5, 40.0f, 18.0f);

  // The small story arc shown while a slider is held.
  auto* arcGroupObject = SceneObject::Create("StoryArcPreviewGroup", root);
  auto* arcGroupRect = arcGroupObject->AddComponent<RectTransform>();
  arcGroupRect->PlaceAt(Vector2(0.5f, 0.0f), Vector2(0.0f, PREVIEW_BOTTOM_MARGIN + 120.0f), Vector2(320.0f, 170.0f));
  auto* arcGroup = arcGroupObject->AddComponent<CanvasGroup>();
  arcGroup->SetBlocksRaycasts(false);
  Decorations::Pill(arcGroupObject, "Card", Vector2(0.0f), Vector2(300.0f, 160.0f), Color(0.2f, 0.12f, 0.5f, 0.92f));
  Label(arcGroupObject, "Your story", S::EFontStyles::Caption, S::EColorStyles::Light, Vector2(0.0f, 62.0f),
        Vector2(260.0f, 26.0f));
  auto* arcObject = SceneObject::Create("StoryArcPreview", arcGroupObject);
  arcObject->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f), Vector2(0.0f), Vector2(240.0f, 110.0f));
  auto* curveObject = SceneObject::Create("Curve", arcObject);
  curveObject->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f), Vector2(0.0f), Vector2(0.0f));
  auto* curve = curveObject->AddComponent<StoryArcCurve>();
  curve->SetWidth(6.0f);
  auto* arcPreview = arcObject->AddComponent<StoryArcPreview>();
  arcPreview->SetCurve(curve);

  // The bottom bar with the carousel of moods.
  auto* bottom = SceneObject::Create("BottomBar", root);
  auto* bottomRect = bottom->AddComponent<RectTransform>();
  bottomRect->SetAnchorMin(Vector2(0.0f, 0.0f));
  bottomRect->SetAnchorMax(Vector2(1.0f, 0.0f));
  bottomRect->SetPivot(Vector2(0.5f, 0.0f));
  bottomRect->SetSizeDelta(Vector2(0.0f, BOTTOM_BAR_HEIGHT));
  auto* bottomGroup = bottom->AddComponent<CanvasGroup>();
  auto* carouselObject = Stretched(bottom, "MoodCarousel");
  carouselObject->AddComponent<engine::ui::Image>()->SetColor(Color::Clear());
  ScrollingMachine::ScrollerController::Settings settings;
  settings.cellTemplate = MakeCellTemplate();
  settings.itemWidth = kCellWidth;
  settings.bufferWidth = kCellGap;
  settings.paginated = false;
  auto* carousel = carouselObject->AddComponent<ScrollingMachine::ScrollerController>(settings);

  r.root->AddComponent<LocalizedCanvas>()->SetContextName(LOCALE_CONTEXT);
  auto* c = r.root->AddComponent<MusicSelectController>(r.eventSystem);
  c->_rootCanvasGroup = rootGroup;
  c->_topCanvasGroup = topGroup;
  c->_bottomCanvasGroup = bottomGroup;
  c->_musicScroller = carousel;
  c->_livePreview = previewRect;
  c->_livePreviewImage = previewImage;
  c->_livePreviewBlackoutOverlay = blackoutGroup;
  c->_storyArcPreview = arcPreview;
  c->_storyArcPreviewGroup = arcGroup;
  c->_storyArcPreviewTransform = arcGroupRect;
  c->_progressBar = progressImage;
  c->_border = border;
  c->_startOverIcon = UIIcons::Get(UIIcons::EIcon::Replay);
}

}  // namespace Skitmaster
