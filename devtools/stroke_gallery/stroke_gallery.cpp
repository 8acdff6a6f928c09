/*
 * Draws a fixed 1600 by 1000 sheet of strokes off screen, saves it as a PNG and then checks that
 * each card on it really holds some ink. The helper functions lay their strokes out in sheet
 * pixels, with y up, and hand them to one Sheet, which owns them until the picture has been read
 * back. Strokes in game mode are drawn together by one loop at the end, while the canvas stroke is
 * drawn by the function that makes it. The camera is set so that one world unit is one pixel, so
 * the same numbers serve for strokes, cards and the ink check.
 */
#include "devtools/stroke_gallery/stroke_gallery.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/gl_surface.h"
#include "engine/render/graphics.h"
#include "engine/render/material.h"
#include "engine/render/png.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"
#include "engine/testing/engine_fixture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "strokes/line.h"
#include "strokes/lines.h"
#include "strokes/points.h"

namespace Skitmaster::DevTools {

namespace {

using Brushworks::Cap;
using engine::Color;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;
namespace render = engine::render;

// The positions in the drawing functions are plain numbers chosen for this size, so a change here
// means laying the cards out again. The camera and the labels follow the constants by themselves.
constexpr int kWidth = 1600, kHeight = 1000;

// The sheet's colours: a warm paper, pale cards, bright inks.
const Color kPaper(0.99f, 0.95f, 0.86f, 1.0f);
// Inked tells ink from background by comparing pixels with this colour and kPaper, so a stroke in
// a colour close to either would count as empty.
const Color kCard(1.0f, 0.99f, 0.96f, 1.0f);
const Color kInk(0.2f, 0.16f, 0.32f, 1.0f);
const Color kBerry(0.91f, 0.2f, 0.45f, 1.0f);
const Color kSky(0.15f, 0.6f, 0.95f, 1.0f);
const Color kLeaf(0.25f, 0.75f, 0.35f, 1.0f);
const Color kSun(1.0f, 0.7f, 0.1f, 1.0f);
const Color kGrape(0.55f, 0.3f, 0.85f, 1.0f);
const Color kCoral(1.0f, 0.45f, 0.3f, 1.0f);

// Six stops make five equal spans. For t = 0.5, x is 2.5 and i is 2, which gives the colour
// halfway between kSun and kLeaf.
Color Rainbow(float t) {
  const Color stops[] = {kBerry, kCoral, kSun, kLeaf, kSky, kGrape};
  const float x = std::clamp(t, 0.0f, 1.0f) * 5.0f;
  // At t = 1, x is 5 and would index one stop too far; capping i at 4 keeps stops[i + 1] inside
  // the array and the blend of 1 still lands on kGrape.
  const int i = std::min(static_cast<int>(x), 4);
  return Color::Lerp(stops[i], stops[i + 1], x - static_cast<float>(i));
}

// A soft-edged disc: point strokes draw it as round dabs of ink.
std::shared_ptr<render::Texture2D> Disc() {
  constexpr int n = 64;
  auto t = render::Texture2D::Create(n, n);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      // Pixel centres, not corners, are mapped to -1..1, which keeps the disc symmetrical in the
      // texture.
      const float dx = (static_cast<float>(x) + 0.5f) / n * 2.0f - 1.0f, dy = (static_cast<float>(y) + 0.5f) / n * 2.0f - 1.0f;
      // The distance to the rim is turned into pixels (the radius is n / 2 = 32), so only the
      // outermost pixel fades. At 0.98 of the radius alpha is 0.02 * 32 = 0.64; further in it is
      // clamped to 1.
      const float a = std::clamp((1.0f - std::sqrt(dx * dx + dy * dy)) * n * 0.5f, 0.0f, 1.0f);
      t->SetPixel(x, y, engine::Color32(255, 255, 255, static_cast<std::uint8_t>(a * 255.0f)));
    }
  }
  t->Apply(false);
  return t;
}

// The caps' texture: its left half a half-disc (Left caps end round), its
// right half an arrowhead (Right caps end in a point).
std::shared_ptr<render::Texture2D> CapsTexture() {
  // Twice as wide as high, so each half is a 64 by 64 square and the half-disc's radius of 32
  // fills the full height.
  constexpr int w = 128, h = 64;
  auto t = render::Texture2D::Create(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Both run from 0 to 1 across the whole texture, sampled at pixel centres; u < 0.5 picks the
      // round cap.
      const float u = (static_cast<float>(x) + 0.5f) / w, v = (static_cast<float>(y) + 0.5f) / h;
      float inside;
      if (u < 0.5f) {
        // Centre at (0.5, 0.5); radius half the height, in pixels.
        const float dx = (0.5f - u) * w, dy = (v - 0.5f) * h;
        // Signed distance to the outline in pixels: positive inside the half-disc, negative
        // outside it.
        inside = h * 0.5f - std::sqrt(dx * dx + dy * dy);
      } else {
        // The point at u = 1: half the height at u = 0.5, none at u = 1.
        const float half = (1.0f - u) * h;
        // The arrowhead's half height shrinks evenly: 32 pixels at u = 0.5, 16 at u = 0.75 and
        // none at u = 1. The distance is measured straight up or down, not square to the slanted
        // edge.
        inside = half - std::abs(v - 0.5f) * h;
      }
      // The half pixel centres the fade on the outline: a pixel exactly on the edge gets alpha
      // 0.5.
      const float a = std::clamp(inside + 0.5f, 0.0f, 1.0f);
      t->SetPixel(x, y, engine::Color32(255, 255, 255, static_cast<std::uint8_t>(a * 255.0f)));
    }
  }
  t->Apply(false);
  return t;
}

// With a null texture "_MainTex" is left as the new material has it; the ribbon material is made
// this way and takes its look from the stroke colours.
std::shared_ptr<render::Material> Ink(const std::shared_ptr<render::Texture>& texture) {
  auto m = render::Material::Create(render::shaders::kSprite);
  if (texture) m->SetTexture("_MainTex", texture);
  return m;
}

// Gathers what the drawing functions share. It owns the strokes, but `labels` only points to the
// canvas object that texts are made under, and must be set before the first Label or Card call.
struct Sheet {
  std::shared_ptr<render::Material> dots, ribbon, caps;
  std::vector<std::unique_ptr<Brushworks::StrokeObject>> strokes;
  SceneObject* labels = nullptr;
  std::vector<engine::Rect> panels;  // pixels, y up, for the check

  // The returned pointer is borrowed. It stays valid when `strokes` grows, because the vector
  // moves the unique_ptrs and not the strokes they own.
  template <typename T>
  T* Add(std::unique_ptr<T> stroke) {
    T* raw = stroke.get();
    strokes.push_back(std::move(stroke));
    return raw;
  }
  Brushworks::Points* NewPoints(const char* name) {
    std::unique_ptr<Brushworks::Points> p;
    Brushworks::Points::Create_Game(p, name);
    p->Apply_Material(dots);
    return Add(std::move(p));
  }
  // A line takes two materials, one for its body and one for its caps, so the cap shapes come from
  // CapsTexture even though the body has no texture.
  Brushworks::Line* NewLine(const char* name) {
    std::unique_ptr<Brushworks::Line> l;
    Brushworks::Line::Create_Game(l, name);
    l->Apply_Material(ribbon);
    l->Apply_Material_Caps(caps);
    return Add(std::move(l));
  }
  Brushworks::Lines* NewLines(const char* name) {
    std::unique_ptr<Brushworks::Lines> l;
    Brushworks::Lines::Create_Game(l, name);
    l->Apply_Material(ribbon);
    l->Apply_Material_Caps(caps);
    return Add(std::move(l));
  }

  // A text whose box has its top-left corner `topLeft` pixels from the
  // screen's top-left corner.
  void Label(const std::string& text, Vector2 topLeft, Vector2 size, int fontSize, const Color& color,
             engine::ui::TextAnchor align = engine::ui::TextAnchor::MiddleLeft) {
    auto* o = SceneObject::Create("Label", labels);
    // Labels are measured down from the top while the canvas has y up, hence the minus sign: the
    // heading at {40, 14} is placed at (40, -14) from the top-left anchor.
    o->AddComponent<engine::ui::RectTransform>()->PlaceAt(Vector2(0.0f, 1.0f), Vector2(topLeft.x, -topLeft.y), size,
                                                           Vector2(0.0f, 1.0f));
    auto* t = o->AddComponent<engine::ui::Text>();
    t->SetFontSize(fontSize);
    t->SetColor(color);
    t->SetAlignment(align);
    t->SetVerticalOverflow(engine::ui::Text::VerticalWrapMode::Overflow);
    t->SetText(text);
  }

  // A pale card with a title, drawn as one wide segment behind the strokes.
  void Card(const std::string& title, float x, float y, float w, float h) {
    auto* card = NewLines("Card");
    // The segment runs along the card's middle and its width is the card's height. At z = 1 it
    // lies farther from the camera, which is at z = -10, than the strokes at z = 0.
    card->Positions(0, std::vector<Vector3>{{x, y + h / 2, 1}, {x + w, y + h / 2, 1}});
    card->Change_Width(0, h);
    card->Change_Color(0, kCard);
    // The card's y is its bottom edge counted upwards, so its top is y + h and has to be turned
    // over for Label. For y = 650 and h = 270 the title starts 1000 - 920 + 8 = 88 pixels from the
    // top.
    Label(title, {x + 18, static_cast<float>(kHeight) - (y + h) + 8}, {w - 36, 34}, 24, kInk);
    // The top 44 pixels are left out because the title sits there (8 of margin and 34 of box);
    // counted as ink, it would help an empty card to pass.
    panels.push_back(engine::Rect(x, y, w, h - 44));
  }
  // Here y is the top of the caption's box counted from the bottom of the sheet, so the text lies
  // in the 24 pixels below it.
  void Caption(const std::string& text, float x, float y, float w) {
    Label(text, {x, static_cast<float>(kHeight) - y}, {w, 24}, 17, Color(0.42f, 0.38f, 0.5f, 1.0f),
          engine::ui::TextAnchor::MiddleCenter);
  }
};

// Sets the joins of stroke 0 only, after the caller has given it positions and a width. `last` is
// passed as true for the closed shapes, where the end meets the start.
void BrushworksJoin(Brushworks::Line* line, bool miter, int round, bool bevel, bool last = false) {
  Brushworks::BrushworksExtensions::Change_Joins(*line, 0, {miter, round, bevel, last, 200.0f, 0.2f, 0.01f});
}

// Points evenly spaced in x along 1.2 turns of a sine. `height` is the swing to each side of y0,
// and `count` must be at least 2, as the step divides by count - 1.
std::vector<Vector3> Wave(float x0, float y0, float length, float height, int count, float phase) {
  std::vector<Vector3> p;
  for (int i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(count - 1);
    p.push_back({x0 + t * length, y0 + height * std::sin(t * 6.2831855f * 1.2f + phase), 0});
  }
  return p;
}

// Point strokes: a finger's few points re-sampled along a Catmull-Rom curve,
// with its points shown as small dark dots; then the same with widths that
// swell, and one sampled evenly; a tap; Bezier curves; an ellipse.
void PointStrokes(Sheet& s) {
  s.Card("Point strokes: Catmull-Rom, Bezier, ellipse", 40, 650, 1520, 270);
  const auto finger = Wave(90, 800, 560, 50, 7, 0.0f);
  auto* stroke = s.NewPoints("Catmull-Rom");
  // The 90 is the number of positions made from the seven finger points, and the colour loop below
  // has to use the same number. The last argument chooses the sampling: false for the caption "by
  // length", true for "evenly".
  stroke->Positions_CatmullRom(0, finger, 90, false);
  stroke->Change_Width(0, 22.0f);
  for (int i = 0; i < 90; ++i) stroke->Change_Color_Positions(0, i, Rainbow(static_cast<float>(i) / 89.0f));
  auto* marks = s.NewPoints("Finger");
  std::vector<Vector3> raised;
  // Moved half a unit towards the camera, so the marks show on top of the wide stroke they belong
  // to.
  for (const Vector3& p : finger) raised.push_back(p - Vector3(0, 0, 0.5f));
  marks->Positions(0, raised);
  marks->Change_Width(0, 9.0f);
  marks->Change_Color(0, kInk);
  s.Caption("by length, rainbow colours", 90, 695, 560);

  auto* swell = s.NewPoints("Swell");
  swell->Positions_CatmullRom(0, Wave(700, 800, 380, 40, 5, 1.5f), 61, true);
  swell->Change_Color(0, kSky);
  for (int i = 0; i < 61; ++i) {
    // Half a sine over the stroke: width 6 at both ends and 32 at the middle position, i = 30.
    swell->Change_Width_Positions(0, i, 6.0f + 26.0f * std::sin(3.1415927f * static_cast<float>(i) / 60.0f));
  }
  s.Caption("evenly, swelling widths", 700, 695, 380);

  // One object holds four separate strokes. The first argument of each call is the stroke's index,
  // so width and colour are set for each index in turn.
  auto* curves = s.NewPoints("Curves");
  curves->Positions_QuadraticBezier(
      0, std::vector<Vector3>{{1140, 770, 0}, {1200, 850, 0}, {1260, 770, 0}, {1320, 690, 0}, {1380, 770, 0}}, 34, false);
  curves->Change_Width(0, 12.0f);
  curves->Change_Color(0, kLeaf);
  curves->Positions_CubicBezier(1, std::vector<Vector3>{{1140, 850, 0}, {1220, 910, 0}, {1300, 790, 0}, {1380, 850, 0}}, 26,
                               false);
  curves->Change_Width(1, 10.0f);
  curves->Change_Color(1, kGrape);
  curves->Positions_Ellipse(2, Vector3(1415, 745, 0), 110.0f, 24);
  curves->Change_Width(2, 14.0f);
  curves->Change_Color(2, kCoral);
  // Three equal points make a curve of no length; its five positions fall on one spot and show as
  // a single dab 36 wide.
  curves->Positions_CatmullRom(3, std::vector<Vector3>(3, Vector3(1470, 800, 0)), 5, false);  // a tap
  curves->Change_Width(3, 36.0f);
  curves->Change_Color(3, kSun);
  s.Caption("Bezier curves, an ellipse, a tap", 1140, 695, 400);
}

// Ribbon joins: the same zigzag mitred, rounded and bevelled, each with a
// round start cap and a pointed end cap.
void RibbonJoins(Sheet& s) {
  s.Card("Ribbon lines: joins and caps", 40, 350, 1520, 290);
  struct Kind {
    const char* name;
    bool miter;
    int round;
    bool bevel;
    Color color;
  };
  const Kind kinds[] = {{"mitred", true, 0, false, kBerry}, {"rounded", false, 400, false, kSky}, {"bevelled", false, 0, true, kLeaf}};
  // The zigzags start at x = 110, 610 and 1110; each is 340 wide, which leaves 160 between them
  // for the caps and the thick ends.
  for (int k = 0; k < 3; ++k) {
    const float x0 = 110.0f + 500.0f * static_cast<float>(k);
    auto* line = s.NewLine(kinds[k].name);
    line->Positions(0, std::vector<Vector3>{{x0, 430, 0}, {x0 + 90, 560, 0}, {x0 + 180, 440, 0}, {x0 + 270, 555, 0}, {x0 + 340, 450, 0}});
    line->Change_Width(0, 30.0f);
    BrushworksJoin(line, kinds[k].miter, kinds[k].round, kinds[k].bevel);
    line->Change_Caps(0, Cap::Left, Cap::Right);
    line->Change_Color(0, kinds[k].color);
    // Position 4 is the last of the five points. Its darker tint has to come after the colour of
    // the whole line, or it would be painted over.
    line->Change_Color_Positions(0, 4, Color::Lerp(kinds[k].color, kInk, 0.45f));
    s.Caption(kinds[k].name, x0, 410, 340);
  }
}

// Closed ribbons, every pair of caps, and segment sets.
void ShapesCapsAndSegments(Sheet& s) {
  s.Card("Closed ribbons", 40, 40, 440, 290);
  auto* box = s.NewLine("Rectangle");
  box->Positions_Rectangle(0, Vector3(80, 95, 0), 150.0f, 120.0f);
  box->Change_Width(0, 22.0f);
  // The final true asks for a join at the closing corner as well, so that all four corners look
  // alike.
  BrushworksJoin(box, true, 0, false, true);
  box->Change_Color(0, kGrape);
  auto* ring = s.NewLine("Ellipse");
  ring->Positions_Ellipse(0, Vector3(280, 90, 0), 160.0f, 140.0f, 16);
  ring->Change_Width(0, 20.0f);
  BrushworksJoin(ring, false, 300, true, true);
  // Sixteen positions run through the whole rainbow and end on kGrape; the closing position, index
  // 16, is set on its own afterwards.
  for (int i = 0; i < 16; ++i) ring->Change_Color_Positions(0, i, Rainbow(static_cast<float>(i) / 15.0f));
  ring->Change_Color_Positions(0, 16, Rainbow(0.0f));  // the ring closes on its first colour
  s.Caption("mitred rectangle, rounded ellipse", 60, 72, 400);

  s.Card("Caps", 500, 40, 440, 290);
  struct Pair {
    Cap start, end;
    const char* name;
  };
  const Pair pairs[] = {{Cap::None, Cap::None, "None, None"},
                        {Cap::Left, Cap::Left, "Left, Left"},
                        {Cap::Right, Cap::Right, "Right, Right"},
                        {Cap::Left, Cap::Right, "Left, Right"}};
  for (int i = 0; i < 4; ++i) {
    const float y = 245.0f - 52.0f * static_cast<float>(i);
    auto* cap = s.NewLine(pairs[i].name);
    cap->Positions(0, std::vector<Vector3>{{600, y, 0}, {780, y, 0}});
    cap->Change_Width(0, 28.0f);
    cap->Change_Caps(0, pairs[i].start, pairs[i].end);
    cap->Change_Color(0, Rainbow(static_cast<float>(i) / 3.0f));
    // Half the 24 pixel box is taken off so that the name is centred on its line: for y = 245 the
    // box runs from 257 down to 233.
    s.Label(pairs[i].name, {820, static_cast<float>(kHeight) - y - 12}, {120, 24}, 17, kInk);
  }

  s.Card("Segment sets", 960, 40, 600, 290);
  // Again one object with several strokes: the grid is 0, the cross 1, the parallel sides 2 and
  // the tapers 3.
  auto* grid = s.NewLines("Grid");
  grid->Positions_Grid(0, Vector3(1000, 80, 0), 180.0f, 180.0f, 4, 4);
  grid->Change_Width(0, 7.0f);
  grid->Change_Color(0, kSky);
  grid->Change_Caps(0, Cap::Left, Cap::Right);
  grid->Positions_Cross(1, Vector3(1215, 110, 0), 120.0f);
  grid->Change_Width(1, 16.0f);
  grid->Change_Color(1, kBerry);
  grid->Change_Caps(1, Cap::Left, Cap::Left);
  grid->Positions_Parallel(2, Vector3(1370, 95, 0), 60.0f, 150.0f);
  grid->Change_Width(2, 14.0f);
  grid->Change_Color(2, kLeaf);
  grid->Change_Caps(2, Cap::Right, Cap::Right);
  // Tapered segments, each of its own colour.
  grid->Positions(3, std::vector<Vector3>{{1470, 90, 0}, {1470, 250, 0}, {1510, 250, 0}, {1510, 90, 0}});
  // In a segment set each pair of points is a segment of its own, so these four points make two.
  // Both go from width 30 to 6, the first on its way up and the second on its way down, so their
  // thin ends are at opposite ends.
  grid->Change_Width_Positions(3, 0, 30.0f);
  grid->Change_Width_Positions(3, 1, 6.0f);
  grid->Change_Width_Positions(3, 2, 30.0f);
  grid->Change_Width_Positions(3, 3, 6.0f);
  grid->Change_Color_Segments(3, 0, kSun);
  grid->Change_Color_Segments(3, 1, kCoral);
  // The second index counts segments here, not positions: only the downward taper gets a point, at
  // its thin end.
  grid->Change_Caps_Segments(3, 1, Cap::None, Cap::Right);
  s.Caption("a capped grid, a cross, parallel sides, tapers", 980, 72, 560);
}

// A ribbon of bright dots beside the title, drawn as a UI canvas's vertices.
void CanvasSparks(Sheet& s, SceneObject* canvas) {
  std::unique_ptr<Brushworks::Points> sparks;
  // The canvas is given by name, so it must already exist when this runs.
  Brushworks::Points::Create_Canvas(sparks, "Sparks", canvas->name());
  sparks->Apply_Material(s.dots);
  sparks->Positions_CatmullRom(0, Wave(420, 962, 300, 10, 5, 0.0f), 25, true);
  for (int i = 0; i < 25; ++i) {
    sparks->Change_Color_Positions(0, i, Rainbow(static_cast<float>(i) / 24.0f));
    sparks->Change_Width_Positions(0, i, i % 2 ? 9.0f : 15.0f);
  }
  // Drawn here because the loop in Render takes game strokes only. The sheet still takes
  // ownership, which keeps the sparks alive until the picture is read.
  sparks->Draw_Canvas();
  s.strokes.push_back(std::move(sparks));
}

// How much of a panel is inked: pixels that are neither paper nor card.
int Inked(const render::Image& img, const engine::Rect& r) {
  int n = 0;
  for (int y = static_cast<int>(r.yMin()); y < static_cast<int>(r.yMax()); ++y) {
    for (int x = static_cast<int>(r.xMin()); x < static_cast<int>(r.xMax()); ++x) {
      // Three bytes to a pixel, with rows counted from the bottom to match the panels' y.
      const std::uint8_t* p = &img.pixels[(static_cast<std::size_t>(y) * img.width + x) * 3];
      const engine::Color32 card(kCard), paper(kPaper);
      auto near = [&](const engine::Color32& c) {
        // The bytes are widened to int before the subtraction, so a darker pixel gives a negative
        // difference and does not wrap. The margin of 8 absorbs small rounding in the rendered
        // colours.
        return std::abs(p[0] - c.r) < 8 && std::abs(p[1] - c.g) < 8 && std::abs(p[2] - c.b) < 8;
      };
      n += !near(card) && !near(paper);
    }
  }
  return n;
}

}  // namespace

// If no surface can be made it returns at once, with the reason that CreateHeadlessSurface was
// given `error` to fill.
bool StrokeGallery::Render(const std::string& folder, const std::string& resources, std::string& error) {
  auto surface = render::CreateHeadlessSurface(kWidth, kHeight, error);
  if (!surface) return false;
  render::SetCurrentSurface(surface.get());
  engine::Application::Config config;
  config.resourcesPath = resources;
  engine::Application::Configure(config);
  engine::Screen::SetSize(kWidth, kHeight);
  bool ok = true;
  {
    // The engine lives in its own block, so that it and the sheet declared after it are destroyed
    // while the surface is still current.
    engine::Engine engine;
    render::RenderSystem::Install(engine);
    auto* eye = SceneObject::Create("Camera");
    eye->transform()->SetPosition(Vector3(kWidth / 2.0f, kHeight / 2.0f, -10.0f));
    auto* camera = eye->AddComponent<render::Camera>();
    camera->SetOrthographic(true);
    // The orthographic size is half the visible height: 500 shows 1000 units over 1000 pixels.
    // With the camera over the sheet's centre, world (0, 0) is the bottom-left pixel.
    camera->SetOrthographicSize(kHeight / 2.0f);
    camera->SetBackgroundColor(kPaper);
    auto* ui = SceneObject::Create("Gallery Canvas");
    ui->AddComponent<engine::ui::RectTransform>();
    ui->AddComponent<engine::ui::Canvas>();

    Sheet s;
    s.dots = Ink(Disc());
    s.ribbon = Ink(nullptr);
    s.caps = Ink(CapsTexture());
    s.labels = ui;
    s.Label("The stroke engine", {40, 14}, {800, 50}, 40, kInk);
    PointStrokes(s);
    RibbonJoins(s);
    ShapesCapsAndSegments(s);
    CanvasSparks(s, ui);
    for (auto& stroke : s.strokes) {
      if (stroke->mode() == Brushworks::Mode::Game) stroke->Draw_Game();
    }
    // The texts and the canvas belong to the scene, so frames have to run before the screen is
    // read.
    engine::testing::RunFrames(3);
    const render::Image sheet = render::RenderSystem::ReadScreen();
    std::filesystem::create_directories(folder);
    // Written before the check, so a sheet that fails can still be looked at.
    render::png::WriteFile(folder + "/stroke_gallery.png", sheet);
    for (std::size_t i = 0; i < s.panels.size(); ++i) {
      // A low bar that only catches a card with next to nothing on it: the first panel has 1520 *
      // 226 = 343,520 pixels. Panels are numbered from 1 in the order the cards were made, and if
      // several fail the last one is reported.
      if (Inked(sheet, s.panels[i]) < 2000) {
        error = "panel " + std::to_string(i + 1) + " of the sheet is nearly empty";
        ok = false;
      }
    }
  }
  // `surface` is destroyed when the function returns, so it must not stay the current one.
  render::SetCurrentSurface(nullptr);
  return ok;
}

}  // namespace Skitmaster::DevTools
