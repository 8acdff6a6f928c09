/*
 * Renders UI toolkit pages headless and writes the pictures as PNG files. RenderAll makes one GL
 * surface and reads the style table once as text; then, page by page, it starts a new engine with
 * its managers, has Build make the page, and reads the screen back through a small lambda. Build
 * puts a backdrop and the page's content under one canvas, adds the navigation buttons if a
 * GlobalUI exists, and presents the page's alert last. The style table has to be loaded into
 * UIStyles before Build runs, because the backdrop, labels and buttons take their looks from it.
 */
#include "devtools/ui_gallery/ui_gallery.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/render/gl_surface.h"
#include "engine/render/graphics.h"
#include "engine/render/png.h"
#include "engine/testing/engine_fixture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/anim/generic_tweener.h"
#include "platform/dialogs/native_dialogs.h"
#include "platform/tween/tween.h"
#include "devtools/ui_gallery/carousel_page.h"
#include "engine/input/scripted_input.h"
#include "ui/alerts/alert.h"
#include "ui/buttons/button_prefabber.h"
#include "ui/globalui/global_ui.h"
#include "ui/graphics/drawn_graphics.h"
#include "ui/graphics/ui_icons.h"
#include "ui/styles/styled_label.h"
#include "ui/styles/ui_styles.h"

namespace Skitmaster::DevTools {

namespace {

using engine::Color;
using engine::SceneObject;
using engine::Vector2;
using engine::ui::RectTransform;
using S = UIStyles;

// Places a rectangle by its top-left corner, `topLeft` from the page's
// top-left corner (y down), as a page layout is drawn. Its pivot stays in
// its middle, where drawn graphics and new children have their origin.
void PlaceTopLeft(RectTransform* rt, Vector2 topLeft, Vector2 size) {
  // The anchor (0, 1) is the parent's top-left corner with y growing upward, so the y is negated,
  // and half the size is added because the position is that of the middle. A box at {170, 18} of
  // size {800, 84} is placed at (570, -60).
  rt->PlaceAt(Vector2(0.0f, 1.0f), Vector2(topLeft.x + size.x / 2.0f, -(topLeft.y + size.y / 2.0f)), size);
}

// Adds the RectTransform itself, so it is meant for an object fresh from SceneObject::Create. A
// label already comes with its rectangle, which is why Label calls PlaceTopLeft directly.
void At(SceneObject* o, Vector2 topLeft, Vector2 size) { PlaceTopLeft(o->AddComponent<RectTransform>(), topLeft, size); }

void Label(SceneObject* parent, const std::string& s, S::EFontStyles style, S::EColorStyles color, Vector2 at,
           Vector2 size, engine::ui::TextAnchor align = engine::ui::TextAnchor::MiddleLeft) {
  PlaceTopLeft(StyledLabel::Create(parent, "Label", s, style, color, align).rect, at, size);
}

// Takes the middle of the button, y down, where At and Label take the top-left corner. A null
// `icon` gives a button without a picture.
void Button(SceneObject* parent, S::EButtonStyles style, UIIcons::EIcon* icon, const std::string& text, Vector2 center) {
  auto* o = SceneObject::Create("Button", parent);
  o->AddComponent<RectTransform>()->PlaceAt(Vector2(0.0f, 1.0f), Vector2(center.x, -center.y));
  auto* b = o->AddComponent<ButtonPrefabber>();
  b->UpdateButtonStyle(style, icon ? UIIcons::Get(*icon) : nullptr, text, Color::White());
}

// Every page's backdrop: a sky that fades into warm sand.
void Backdrop(SceneObject* root) {
  // Build calls this before it adds anything else to the root, so the backdrop is the root's first
  // child.
  auto* bg = SceneObject::Create("Backdrop", root);
  bg->AddComponent<RectTransform>()->StretchToParent();
  auto* quad = bg->AddComponent<DrawSystem::UIQuad>();
  quad->SetTopColor(UIStyles::Instance()->ColorOrDefault(S::EColorStyles::MainMenuFog));
  quad->SetBottomColor(Color(1.0f, 0.93f, 0.8f, 1.0f));
}

// The coordinates are written for the 1280 x 800 screen that RenderAll sets: title and swatches on
// top, fonts at the left, arc and pills at the right, button rows below.
void BuildStyles(SceneObject* root) {
  UIStyles* styles = UIStyles::Instance();
  Label(root, "Skitmaster toolkit", S::EFontStyles::Display1, S::EColorStyles::Dark, {170, 18}, {800, 84});

  // Colour styles as swatches.
  for (int i = 0; i <= 16; ++i) {
    // The loop counter is cast straight to the colour enum, so a style numbered above 16 appears
    // only when the bound is raised. Swatches are 56 wide at a step of 66, which leaves gaps of 10
    // and ends the last one at 40 + 16 * 66 + 56 = 1152.
    auto* sw = SceneObject::Create("Swatch", root);
    At(sw, {40.0f + 66.0f * static_cast<float>(i), 118.0f}, {56, 56});
    auto* ring = sw->AddComponent<UICircle>();
    ring->SetColor(Color(1, 1, 1, 1));
    auto* inner = SceneObject::Create("Fill", sw);
    auto* irt = inner->AddComponent<RectTransform>();
    // 46 inside the ring's 56 leaves a white rim 5 wide around the centred fill, so that pale
    // colours still stand out from the backdrop.
    irt->SetSizeDelta(Vector2(46.0f));
    inner->AddComponent<UICircle>()->SetColor(styles->ColorOrDefault(static_cast<S::EColorStyles>(i)));
  }

  // Font styles.
  const std::pair<S::EFontStyles, const char*> fonts[] = {
      {S::EFontStyles::Headline3, "Once upon a time"}, {S::EFontStyles::Headline1, "A brave little robot"},
      {S::EFontStyles::Subhead, "found a shiny red balloon."}, {S::EFontStyles::Name, "Director: Maya"},
      {S::EFontStyles::Caption, "Caption: tap a scene to begin"}};
  float y = 196.0f;
  for (auto& [f, s] : fonts) {
    // The row height follows the size in the style table, and y advances by that same height, so
    // rows stay apart when the table changes. A size of 40 gives a row of 54.
    const float h = static_cast<float>(styles->FontStyleOrDefault(f).Size) * 1.35f;
    Label(root, s, f, S::EColorStyles::Dark, {40.0f, y}, {560.0f, h});
    y += h;
  }

  // Drawn graphics: a story-arc ribbon and pills.
  auto* arc = SceneObject::Create("Arc", root);
  // The curve's points count from the middle of this rectangle, (950, 330) on the page. The ends
  // at x -290 and 290 stay within its half width of 300.
  At(arc, {650, 215}, {600, 230});
  auto* curve = arc->AddComponent<BezierCurve>();
  curve->SetA({-290, -80});
  curve->SetB({-120, 140});
  curve->SetC({90, -160});
  curve->SetD({290, 90});
  curve->SetWidth(18.0f);
  curve->SetSubdivisions(64);
  curve->SetColorSegments({{-150.0f, Color(1.0f, 0.54f, 0.24f, 1)}, {0.0f, Color(1.0f, 0.35f, 0.43f, 1)},
                           {150.0f, Color(0.42f, 0.3f, 0.88f, 1)}, {400.0f, Color(0.18f, 0.76f, 0.48f, 1)}});
  const Color pillColors[] = {Color(1.0f, 0.82f, 0.2f, 1), Color(0.56f, 0.83f, 1.0f, 1), Color(0.18f, 0.76f, 0.48f, 1)};
  for (int i = 0; i < 3; ++i) {
    auto* pill = SceneObject::Create("Pill", root);
    // A width of 160 at a step of 190 leaves 30 between pills; the third ends at 680 + 380 + 160 =
    // 1220.
    At(pill, {680.0f + 190.0f * static_cast<float>(i), 440.0f}, {160, 52});
    auto* c = pill->AddComponent<UICircle>();
    c->SetPillWhenNonSquare(UICircle::PillTypes::Horizontally);
    c->SetColor(pillColors[i]);
  }

  // Buttons, every style.
  UIIcons::EIcon icons[] = {UIIcons::EIcon::Play, UIIcons::EIcon::Star, UIIcons::EIcon::Home, UIIcons::EIcon::CheckMark,
                            UIIcons::EIcon::Trash, UIIcons::EIcon::X};
  // Indexed by the button style's number, so it needs an entry for each value of the loop below,
  // skipped styles included. An empty word makes a button with an icon alone.
  const char* words[] = {"PLAY", "NEW", "HOME", "DONE", "", "", "GO", "", "MORE", "", "3", "", "", "", "", "", "STUDIO",
                         "", "DRAW", "EDIT", "EDIT", "", "", "NEXT"};
  float x = 40.0f;
  y = 530.0f;
  for (int i = 0; i <= 23; ++i) {
    const auto style = static_cast<S::EButtonStyles>(i);
    if (style == S::EButtonStyles::CornerActionTransparentShadow || style == S::EButtonStyles::CornerActionTransparentWhite ||
        style == S::EButtonStyles::GlobalNavLightContentLight || style == S::EButtonStyles::GlobalNavLight ||
        style == S::EButtonStyles::GlobalNavHighlight) {
      // Leaves before x moves, so a skipped style makes no gap in the row.
      continue;  // shown by the global buttons, or invisible on a light page
    }
    const S::ButtonStyle b = styles->ButtonStyleOrDefault(style);
    const std::string word = words[i];
    // An estimate from the number of letters, not a measured width. With a height of 80, "PLAY"
    // gets 80 + 4 * 22 + 30 = 198, while an empty word gives a square of 80.
    const float width = word.empty() ? static_cast<float>(b.Height) : static_cast<float>(b.Height) + 22.0f * static_cast<float>(word.size()) + 30.0f;
    // Tests the right edge before placing. At x = 1100 a button 198 wide would end at 1298, so it
    // starts the next row at x = 40 instead.
    if (x + width > 1250.0f) {
      x = 40.0f;
      y += 112.0f;
    }
    Button(root, style, &icons[i % 6], word, {x + width / 2.0f, y});
    x += width + 24.0f;
  }
}

}  // namespace

// Pages other than the carousel all get the style sheet, so an alert is pictured lying over real
// content.
engine::SceneObject* UIGallery::Build(EPage page) {
  auto* root = SceneObject::Create("Gallery");
  root->AddComponent<RectTransform>();
  root->AddComponent<engine::ui::Canvas>();
  Backdrop(root);
  if (page == EPage::Carousel) {
    CarouselPage::Build(root);
  } else {
    BuildStyles(root);
  }
  GlobalUI* ui = GlobalUI::Instance();
  // Without a GlobalUI the page is still built, just without navigation. RenderAll creates one
  // before it calls Build.
  if (ui) {
    // The callbacks are empty because these buttons are here to be seen, not to lead anywhere.
    ui->SetBackButtonCallback([] {}, UIUtils::EDirection::Right, GlobalUI::EButtonTypes::BackArrow,
                              S::EButtonStyles::GlobalNavLight, "");
    ui->SetForwardButtonCallback([] {}, UIUtils::EDirection::Left, GlobalUI::EButtonTypes::ForwardArrow,
                                 S::EButtonStyles::GlobalNavHighlight, "NEXT", std::nullopt, true);
  }
  // Lists every EPage and has no default, so a compiler that warns about unhandled enumerators
  // will point here when a page is added.
  switch (page) {
    case EPage::Styles:
    case EPage::Carousel:
      break;
    case EPage::StandardAlert:
      Alert::Present("StandardAlert", "Unable to Record Cartoon", "We were unable to run the cartoon video recorder.");
      break;
    case EPage::DeleteOrCancelAlert:
      Alert::Present("DeleteOrCancelAlert", "Delete this scene?", "You can't undo this", "", [] {});
      break;
    case EPage::TimedMessageAlert:
      Alert::Present("TimedMessageAlert", "Hold up, Cinemorn", "You\u2019ve got a full cast");
      break;
    case EPage::NativeDialog:
      SystemAlert::Present("Welcome!",
                           "Skitmaster is a storytelling tool that lets you draw, animate, narrate, and record stories. "
                           "At this time, Skitmaster doesn't support assistive tools, like screen readers.",
                           "Continue", {}, std::string("Exit"), {}, {});
      break;
    case EPage::NativeAlert:
      SystemAlert::Present("Skitmaster didn\u2019t download correctly", "Please uninstall and re-download it from the Storlyx",
                           "QUIT", {}, {});
      break;
  }
  return root;
}

bool UIGallery::RenderAll(const std::string& folder, const std::string& styleTablePath, std::string& error) {
  auto surface = engine::render::CreateHeadlessSurface(1280, 800, error);
  if (!surface) return false;
  // The pointer is borrowed: `surface` owns the context and serves all pages, and the current
  // surface is set back to null before the function returns true.
  engine::render::SetCurrentSurface(surface.get());
  std::ifstream in(styleTablePath);
  if (!in) {
    error = "cannot read the style table " + styleTablePath;
    return false;
  }
  // Kept as text because each page has a new UIStyles that must parse it again.
  std::stringstream table;
  table << in.rdbuf();
  const std::pair<EPage, const char*> pages[] = {{EPage::Styles, "styles"},
                                                 {EPage::StandardAlert, "standard_alert"},
                                                 {EPage::DeleteOrCancelAlert, "delete_or_cancel_alert"},
                                                 {EPage::TimedMessageAlert, "timed_message_alert"},
                                                 {EPage::NativeDialog, "native_dialog"},
                                                 {EPage::NativeAlert, "native_alert"},
                                                 {EPage::Carousel, "carousel"}};
  // The resources: the folder above the style table's "UI" folder.
  engine::Application::Config config;
  // Two steps up: "res/UI/styles.yaml" gives "res/UI" and then "res".
  config.resourcesPath = std::filesystem::path(styleTablePath).parent_path().parent_path().string();
  engine::Application::Configure(config);
  for (auto& [page, name] : pages) {
    engine::Screen::SetSize(1280, 800);
    engine::Screen::SetDpi(160.0f);
    // Local to the loop body, so each page starts with an engine of its own and must install its
    // managers again.
    engine::Engine engine;
    engine::render::RenderSystem::Install(engine);
    platform::tween::Tweens::Init({});
    platform::dialogs::NativeDialogs::SetBackend(nullptr);
    auto* global = SceneObject::Create("Global");
    global->AddComponent<Vorlo::Core::AnimUtils::GenericTweenerManager>();
    auto* styles = global->AddComponent<UIStyles>();
    // Has to come before GlobalUI::Create and Build, which make styled widgets.
    styles->LoadFromYaml(table.str(), "");
    auto fingers = std::make_shared<engine::ScriptedInputSource>();
    // Input and the carousel's Play share this one source: what Play scripts into it is what the
    // engine reads as fingers and keys.
    engine::Input::SetSource(fingers);
    SceneObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
    GlobalUI::Create();
    SceneObject* root = Build(page);
    // Captures by reference, so it must not outlive this turn of the loop. The carousel calls it
    // with two picture names of its own; the other pages pass the name from the table.
    auto shoot = [&](const std::string& picture) {
      engine::render::png::WriteFile(folder + "/ui_gallery_" + picture + ".png",
                                     engine::render::RenderSystem::ReadScreen());
    };
    if (page == EPage::Carousel) {
      CarouselPage::Play(root, *fingers, shoot);
    } else {
      engine::testing::RunFrames(45);  // slides and fades have settled
      shoot(name);
    }
    // Takes the scripted source away again, so no finger or key is carried into the next page.
    engine::Input::SetSource(nullptr);
    platform::dialogs::NativeDialogs::SetBackend(nullptr);
  }
  engine::render::SetCurrentSurface(nullptr);
  return true;
}

}  // namespace Skitmaster::DevTools
