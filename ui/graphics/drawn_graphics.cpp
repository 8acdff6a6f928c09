/*
 * Builds the meshes of the drawn UI graphics and cross-fades a pile of images. The OnPopulateMesh
 * methods clear the helper and rebuild the whole shape: a curve as a strip of quads, a circle or
 * pill as triangle fans, a quad with a vertical gradient. UICircle gets its soft rim from a
 * texture, not from geometry: u runs from 0 at the centre to 1 at the rim, and GenerateTexture
 * fades the texels at the far end. ImagePile starts its cycle in OnEnable, and NextCard works on
 * the list that Start builds, kept in order from bottom to top.
 */
#include "ui/graphics/drawn_graphics.h"

#include <cmath>
#include <map>

#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/rect_transform.h"
#include "framework/anim/animation_constants.h"
#include "framework/math/curve_utils.h"
#include "framework/objects/rect_transform_extensions.h"
#include "platform/tween/tween.h"

namespace Skitmaster {

using engine::Color;
using engine::Color32;
using engine::Vector2;
using engine::Vector3;
using engine::ui::VertexHelper;
using Vorlo::Core::MathUtils::CubicBezier;

// --- BezierCurve ----------------------------------------------------------

Color BezierCurve::GetColor(float x) const {
  if (_colorSegments.empty()) return Color::White();
  // X is the right end of a segment, so the list must be in ascending order. With ends at 10 and
  // 20, x = 5 takes the first colour, x = 10 the second, and x = 25 the last one too.
  for (auto& s : _colorSegments) {
    if (s.X > x) return s.Color;
  }
  return _colorSegments.back().Color;
}

void BezierCurve::OnPopulateMesh(VertexHelper& vh) {
  vh.Clear();
  if (_subdivisions <= 0) return;
  Vector2 prev(0.0f);
  Vector3 lastThird(0.0f), lastFourth(0.0f);
  // The first pass only records the start point, so n subdivisions give n + 1 points and n quads.
  for (int i = 0; i <= _subdivisions; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(_subdivisions);
    const Vector2 p(CubicBezier::Evaluate(_a.x, _b.x, _c.x, _d.x, t), CubicBezier::Evaluate(_a.y, _b.y, _c.y, _d.y, t));
    if (i >= 1) {
      Vector2 dir = p - prev;
      Vector2 n(dir.y, -dir.x);
      const float len = std::sqrt(n.x * n.x + n.y * n.y);
      // Two equal points have no direction; a zero normal avoids dividing by zero and gives the
      // new edge no width.
      n = len > 0.0f ? n / len : Vector2(0.0f);
      n *= _width / 2.0f;
      Vector3 v0, v1;
      if (i == 1) {
        v0 = Vector3(prev + n, 0.0f);
        v1 = Vector3(prev - n, 0.0f);
      } else {
        // Starts from the far edge of the previous quad instead of a fresh one, so the strip has
        // no gaps where the curve bends. The order swaps: the last fourth corner, on the +n side,
        // becomes the first here.
        v0 = lastFourth;
        v1 = lastThird;
      }
      const Vector3 v2(p - n, 0.0f), v3(p + n, 0.0f);
      // One colour for the whole quad, picked at its starting edge, so colours change in steps
      // between quads and do not blend.
      const Color32 c = GetColor(v0.x);
      engine::ui::UIVertex quad[4] = {{v0, c, {0, 0}}, {v1, c, {0, 0}}, {v2, c, {0, 0}}, {v3, c, {0, 0}}};
      vh.AddUIVertexQuad(quad);
      lastThird = v2;
      lastFourth = v3;
    }
    prev = p;
  }
}

// --- UICircle --------------------------------------------------------------

UICircle::UICircle(const UICircle& other)
    : Graphic(other),
      _subdivisions(other._subdivisions),
      _fadeWidth(other._fadeWidth),
      _pillWhenNonSquare(other._pillWhenNonSquare) {}

void UICircle::SetFadeWidth(int n) {
  _fadeWidth = n;
  // Without a texture there is nothing to replace; mainTexture makes one with the new width when
  // it is next asked for.
  if (_tex) GenerateTexture();
  SetVerticesDirty();  // drawn with another edge texture
}

// Adds a fan of one centre vertex and slices + 1 rim vertices, and reports their indices so that
// PopulatePill can join two fans. In an empty helper, 50 slices give centre 0, start 1 and end 51.
// The sweep is divided by slices, so it must be at least 1.
void UICircle::PopulateOvalArc(VertexHelper& vh, int& centerVert, int& startVert, int& endVert, float horzRadius,
                               float vertRadius, const Vector2& center, float startRad, float endRad, int slices,
                               const Color32& color) {
  centerVert = vh.currentVertCount();
  vh.AddVert(Vector3(center, 0.0f), color, Vector2(0.0f, 0.0f));
  startVert = vh.currentVertCount();
  endVert = startVert + slices;
  for (int i = 0; i <= slices; ++i) {
    const float angle = startRad + (endRad - startRad) / static_cast<float>(slices) * static_cast<float>(i);
    vh.AddVert(Vector3(center.x + std::cos(angle) * horzRadius, center.y + std::sin(angle) * vertRadius, 0.0f),
               color, Vector2(1.0f, 0.0f));
  }
  for (int i = 0; i < slices; ++i) vh.AddTriangle(centerVert, startVert + i, startVert + i + 1);
}

void UICircle::PopulateOval(VertexHelper& vh, float width, float height, const Vector2& middle) {
  int c, s, e;
  PopulateOvalArc(vh, c, s, e, width / 2.0f, height / 2.0f, middle, 0.0f, 6.2831855f, _subdivisions,
                  Color32(color()));
  _meshWidth = width;
  _meshHeight = height;
}

void UICircle::PopulatePill(VertexHelper& vh, float width, float height, const Vector2& middle) {
  const float d = std::abs(width - height) / 2.0f;
  const float pi = 3.14159265f;
  Vector2 center(0.0f);
  float r, a0, a1, b0, b1;
  if (_pillWhenNonSquare == PillTypes::Horizontally) {
    // For 200 by 100, d and r are both 50: the cap centres lie 50 either side of the middle and
    // the caps reach out to 100.
    if (width > height) center = Vector2(d, 0.0f);
    r = height / 2.0f;
    a0 = -pi / 2.0f, a1 = pi / 2.0f, b0 = pi / 2.0f, b1 = 3.0f * pi / 2.0f;
  } else {
    if (height > width) center = Vector2(0.0f, d);
    r = width / 2.0f;
    a0 = 0.0f, a1 = pi, b0 = pi, b1 = 2.0f * pi;
  }
  const Color32 col(color());
  // The caps share the segments, so the count should be even to use them all.
  const int slices = _subdivisions / 2;
  int c1, s1, e1, c2, s2, e2;
  PopulateOvalArc(vh, c1, s1, e1, r, r, middle + center, a0, a1, slices, col);
  PopulateOvalArc(vh, c2, s2, e2, r, r, middle - center, b0, b1, slices, col);
  // Four triangles fill the space between the caps. In the horizontal case s1 and e2 are the
  // bottom corners and e1 and s2 the top ones. They reuse the fans' vertices, with u = 0 on the
  // centre line and u = 1 on the straight sides, so the soft edge continues along those sides.
  vh.AddTriangle(c1, s1, c2);
  vh.AddTriangle(e2, s1, c2);
  vh.AddTriangle(c1, c2, e1);
  vh.AddTriangle(s2, c2, e1);
  _meshWidth = 2.0f * r + 2.0f * center.x;
  _meshHeight = 2.0f * r + 2.0f * center.y;
}

void UICircle::OnPopulateMesh(VertexHelper& vh) {
  vh.Clear();
  const engine::Rect r = rectTransform() ? rectTransform()->rect() : engine::Rect();
  const float w = r.width, h = r.height;
  // Around the rect's middle, wherever the pivot puts the rect.
  if (w == h || _pillWhenNonSquare == PillTypes::None) {
    PopulateOval(vh, w, h, r.center());
  } else {
    PopulatePill(vh, w, h, r.center());
  }
}

void UICircle::GenerateTexture() {
  DestroyTexture();
  // Circles with the same soft edge share one texture, so they draw in one batch.
  static std::map<int, std::weak_ptr<engine::render::Texture2D>> shared;
  if (auto existing = shared[_fadeWidth].lock()) {
    _tex = existing;
    return;
  }
  auto tex = engine::render::Texture2D::Create(TEXTURE_WIDTH, 1, engine::render::TextureFormat::RGBA32, false);
  tex->SetWrapMode(engine::render::TextureWrapMode::Clamp);
  for (int x = 0; x < TEXTURE_WIDTH; ++x) tex->SetPixel(x, 0, Color32(255, 255, 255, 255));
  for (int i = 0; i < _fadeWidth; ++i) {
    // Counts inwards from the rim: a width of 5 gives alphas 0, 0.25, 0.5, 0.75 and 1. A width of
    // 1 clears just the last texel without dividing by zero, and 0 leaves a hard edge. The width
    // must not exceed TEXTURE_WIDTH.
    const float a = static_cast<float>(i) / static_cast<float>(std::max(1, _fadeWidth - 1));
    tex->SetPixel(TEXTURE_WIDTH - 1 - i, 0, Color32(Color(1.0f, 1.0f, 1.0f, a)));
  }
  tex->Apply(false);
  shared[_fadeWidth] = tex;
  _tex = tex;
}

void UICircle::DestroyTexture() { _tex.reset(); }

std::shared_ptr<engine::render::Texture> UICircle::mainTexture() const {
  // Made on demand because OnDisable lets the texture go; the cast is needed as this getter is
  // const.
  if (!_tex) const_cast<UICircle*>(this)->GenerateTexture();
  return _tex;
}

void UICircle::OnDisable() {
  DestroyTexture();
  Graphic::OnDisable();
}

// --- ImagePile -------------------------------------------------------------

engine::ui::Image* ImagePile::CreateImage(const std::string& name, engine::Transform* parent,
                                          std::shared_ptr<engine::render::Sprite> sprite) {
  auto* o = engine::SceneObject::Create(name, parent ? parent->sceneObject() : nullptr);
  auto* rt = o->AddComponent<engine::ui::RectTransform>();
  Vorlo::Core::Extensions::RectTransformExtensions::FillParent(rt);
  auto* image = o->AddComponent<engine::ui::Image>();
  image->SetSprite(std::move(sprite));
  return image;
}

void ImagePile::Start() {
  if (_built) return;
  _built = true;
  // A spare, transparent image goes under the pictures, so the pile has one more image than
  // sprites. NextCard fades the outgoing picture in there.
  auto* bottom = CreateImage("Image", transform(), nullptr);
  Color c = bottom->color();
  c.a = 0.0f;
  bottom->SetColor(c);
  _images.push_back(bottom);
  for (auto& s : _sprites) _images.push_back(CreateImage("Image", transform(), s));
}

void ImagePile::OnEnable() { StartTask(Cycle()); }

engine::FrameTask ImagePile::Cycle() {
  for (;;) {
    co_await engine::Seconds(CARD_DURATION);
    NextCard();
  }
}

// Moves the top picture to the bottom of the pile. With sprites A, B, C the list is spare, A, B,
// C: the spare takes C and fades in while the top C fades out, and the emptied image then becomes
// the new spare, giving spare, C, A, B.
void ImagePile::NextCard() {
  // A pile without pictures has nothing to cycle.
  if (_images.size() < 2) return;
  engine::ui::Image* bottom = _images.front().Get();
  engine::ui::Image* top = _images.back().Get();
  if (!bottom || !top) return;
  using platform::tween::Tweens;
  auto ease = platform::tween::EaseFromCurve(Skitmaster::AnimationConstants::ONSCREEN_TWEEN_CURVE);
  bottom->SetSprite(top->sprite());
  engine::Ref<engine::ui::Image> b(bottom), t(top);
  // The images can be destroyed during the fade, so the tween holds Refs and checks them. The
  // getter's fallback is the end value, 1 here and 0 for the top image.
  Tweens::To<float>([b] { return b ? b->color().a : 1.0f; },
                    [b](const float& a) { if (b) { Color c = b->color(); c.a = a; b->SetColor(c); } }, 1.0f, FADE_TIME)
      .SetTarget(bottom)
      .SetEase(ease);
  Tweens::To<float>([t] { return t ? t->color().a : 0.0f; },
                    [t](const float& a) { if (t) { Color c = t->color(); c.a = a; t->SetColor(c); } }, 0.0f, FADE_TIME)
      .SetTarget(top)
      .SetEase(ease)
      .OnComplete([this, t] {
        if (!t) return;
        // The sibling order and _images must change together, since NextCard takes front and back
        // of the list as bottom and top on screen. This waits for the end of the fade; a NextCard
        // before then would pick the same pair again.
        t->transform()->SetAsFirstSibling();
        for (auto it = _images.begin(); it != _images.end(); ++it) {
          if (*it == t) {
            // Copied first, because erase destroys the element; the iterators are invalid
            // afterwards, hence the break.
            auto keep = *it;
            _images.erase(it);
            _images.insert(_images.begin(), keep);
            break;
          }
        }
      });
}

}  // namespace Skitmaster

namespace DrawSystem {

void UIQuad::OnPopulateMesh(engine::ui::VertexHelper& vh) {
  vh.Clear();
  const engine::Rect r = rectTransform() ? rectTransform()->rect() : engine::Rect();
  // The graphic's own colour multiplies both ends, so tinting or fading it keeps the gradient. The
  // corners run from bottom left through bottom right and top right to top left, and the colours
  // blend between bottom and top.
  const engine::Color32 bottom(_bottomColor * color()), top(_topColor * color());
  engine::ui::UIVertex quad[4] = {{{r.xMin(), r.yMin(), 0}, bottom, {0, 0}},
                                  {{r.xMax(), r.yMin(), 0}, bottom, {0, 0}},
                                  {{r.xMax(), r.yMax(), 0}, top, {0, 0}},
                                  {{r.xMin(), r.yMax(), 0}, top, {0, 0}}};
  vh.AddUIVertexQuad(quad);
}

}  // namespace DrawSystem
