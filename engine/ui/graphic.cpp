/*
 * Builds and caches the meshes of UI graphics. GetMesh refills the mesh through the virtual
 * OnPopulateMesh when the graphic is dirty or its rectangle changed, and otherwise returns the
 * cached one. Setters mark the mesh dirty when its content depends on them, while material and
 * tint changes are only reported through UiChanges. Image chooses between a full quad, a cropped
 * quad and a radial fan.
 */
#include "engine/ui/graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/fast_cast.h"

namespace engine::ui {

// Vertices must be added before the triangles that use them. The check comes before the insert, so
// a call that throws leaves the indices as they were.
void VertexHelper::AddTriangle(int a, int b, int c) {
  int n = currentVertCount();
  if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) {
    throw ArgumentException("AddTriangle: an index is past the " + std::to_string(n) + " vertices");
  }
  indices_.insert(indices_.end(), {static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b),
                                   static_cast<std::uint32_t>(c)});
}

// The two triangles share the diagonal from the first to the third corner: with 4 vertices already
// present they are (4, 5, 6) and (6, 7, 4).
void VertexHelper::AddUIVertexQuad(const UIVertex (&quad)[4]) {
  int start = currentVertCount();
  for (const auto& v : quad) AddVert(v);
  AddTriangle(start, start + 1, start + 2);
  AddTriangle(start + 2, start + 3, start);
}

// The mesh, tint and fade are left at their defaults, so a copy starts dirty, with a white tint
// and no fade running, even when the source is in mid-fade.
Graphic::Graphic(const Graphic& other)
    : Component(other),
      color_(other.color_),
      raycastTarget_(other.raycastTarget_),
      material_(other.material_) {}

void Graphic::SetColor(const Color& c) {
  if (c == color_) return;
  color_ = c;
  SetVerticesDirty();
}

void Graphic::SetMaterial(std::shared_ptr<render::Material> m) {
  if (m == material_) return;
  material_ = std::move(m);
  UiChanges::Graphics();
}

void Graphic::OnEnable() { UiChanges::Layout(); }
void Graphic::OnDisable() { UiChanges::Layout(); }

// A duration of zero or less applies the target at once and stops a running fade. Otherwise the
// fade starts from the tint shown now, so interrupting another fade causes no jump.
void Graphic::CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale) {
  if (duration <= 0.0f) {
    if (tint_ != target) UiChanges::Graphics();
    tint_ = target;
    fadeDuration_ = 0.0f;
    return;
  }
  fadeFrom_ = tint_;
  fadeTo_ = target;
  fadeTime_ = 0.0f;
  fadeDuration_ = duration;
  fadeUnscaled_ = ignoreTimeScale;
}

void Graphic::Update() {
  if (fadeDuration_ <= 0.0f) return;
  fadeTime_ += fadeUnscaled_ ? Time::unscaledDeltaTime() : Time::deltaTime();
  // Capped so that a long frame lands exactly on the target: 0.6 s into a 0.5 s fade gives 1, not
  // 1.2. A fadeDuration_ of 0 then marks the fade as finished.
  float t = std::min(1.0f, fadeTime_ / fadeDuration_);
  Color tint = Color::Lerp(fadeFrom_, fadeTo_, t);
  if (tint != tint_) UiChanges::Graphics();
  tint_ = tint;
  if (t >= 1.0f) fadeDuration_ = 0.0f;
}

RectTransform* Graphic::rectTransform() const { return FastCast<RectTransform>(transform()); }

Canvas* Graphic::canvas() const { return sceneObject() ? sceneObject()->GetComponentInParent<Canvas>() : nullptr; }

const VertexHelper& Graphic::GetMesh() {
  // Must come before the dirty check, because it may mark the mesh dirty.
  PrepareMesh();
  RectTransform* rt = rectTransform();
  Rect r = rt ? rt->rect() : Rect();
  if (dirty_ || !(r == builtRect_)) {
    mesh_.Clear();
    OnPopulateMesh(mesh_);
    builtRect_ = r;
    // Cleared only after filling, so an OnPopulateMesh that throws is tried again next time.
    // Marking the graphic dirty from inside OnPopulateMesh has no lasting effect.
    dirty_ = false;
  }
  return mesh_;
}

namespace {

void AddRectQuad(VertexHelper& vh, const Rect& r, const Color32& c, const Rect& uv) {
  UIVertex q[4] = {
      {{r.xMin(), r.yMin(), 0}, c, {uv.xMin(), uv.yMin()}},
      {{r.xMin(), r.yMax(), 0}, c, {uv.xMin(), uv.yMax()}},
      {{r.xMax(), r.yMax(), 0}, c, {uv.xMax(), uv.yMax()}},
      {{r.xMax(), r.yMin(), 0}, c, {uv.xMax(), uv.yMin()}},
  };
  vh.AddUIVertexQuad(q);
}

}  // namespace

void Graphic::OnPopulateMesh(VertexHelper& vh) {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  AddRectQuad(vh, rt->rect(), color_, Rect(0, 0, 1, 1));
}

// --- Image -------------------------------------------------------------

void Image::SetSprite(std::shared_ptr<render::Sprite> s) {
  sprite_ = std::move(s);
  SetVerticesDirty();
}

void Image::SetFillAmount(float amount) {
  // NaN needs its own test because std::clamp would let it through.
  float a = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
  if (a == fillAmount_) return;
  fillAmount_ = a;
  SetVerticesDirty();
}

std::shared_ptr<render::Texture> Image::mainTexture() const { return sprite_ ? sprite_->texture() : nullptr; }

Vector2 Image::preferredSize() const {
  if (!sprite_) return Vector2(0.0f);
  // 100 pixels per unit maps one sprite pixel to one UI unit; at 50, a sprite 64 pixels wide
  // becomes 128 units wide.
  return sprite_->rect().size() * (100.0f / sprite_->pixelsPerUnit());
}

void Image::SetNativeSize() {
  RectTransform* rt = rectTransform();
  if (!rt || !sprite_) return;
  Vector2 s = preferredSize();
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, s.x);
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, s.y);
}

void Image::OnPopulateMesh(VertexHelper& vh) {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  Rect r = rt->rect();
  Rect uv(0, 0, 1, 1);
  if (sprite_ && sprite_->texture()) {
    const auto& tex = *sprite_->texture();
    Rect sr = sprite_->rect();
    // The sprite's part of the texture as fractions: x 64 and width 32 in a texture 256 wide give
    // 0.25 and 0.125.
    uv = Rect(sr.x / tex.width(), sr.y / tex.height(), sr.width / tex.width(), sr.height / tex.height());
    if (preserveAspect_ && sr.width > 0 && sr.height > 0 && r.width > 0 && r.height > 0) {
      float spriteAspect = sr.width / sr.height, rectAspect = r.width / r.height;
      Vector2 pivot = rt->pivot();
      // The rectangle shrinks along one axis and the pivot divides the spare room. A 200 by 100
      // sprite in a 100 by 100 rectangle gets height 50, and a pivot of 0.5 moves it up by 25.
      if (spriteAspect > rectAspect) {
        float h = r.width / spriteAspect;
        r = Rect(r.x, r.y + (r.height - h) * pivot.y, r.width, h);
      } else {
        float w = r.height * spriteAspect;
        r = Rect(r.x + (r.width - w) * pivot.x, r.y, w, r.height);
      }
    }
  }
  Color32 c = color();
  if (type_ == Type::Simple || fillAmount_ >= 1.0f) {
    AddRectQuad(vh, r, c, uv);
    return;
  }
  // Past this point the amount lies strictly between 0 and 1, so the radial sweep used as a
  // divisor below is never zero.
  if (fillAmount_ <= 0.0f) return;
  auto uvAt = [&](const Vector2& p) {
    Vector2 t((p.x - r.x) / r.width, (p.y - r.y) / r.height);
    return Vector2(uv.x + t.x * uv.width, uv.y + t.y * uv.height);
  };
  if (fillMethod_ == FillMethod::Horizontal || fillMethod_ == FillMethod::Vertical) {
    // Rectangle and texture part are cut by the same fraction, so the image is uncovered rather
    // than squeezed. At 0.25 from origin 1, a width of 200 leaves the rightmost 50.
    Rect f = r;
    Rect fu = uv;
    if (fillMethod_ == FillMethod::Horizontal) {
      f.width = r.width * fillAmount_;
      if (fillOrigin_ == 1) f.x = r.xMax() - f.width;
      fu.width = uv.width * fillAmount_;
      if (fillOrigin_ == 1) fu.x = uv.xMax() - fu.width;
    } else {
      f.height = r.height * fillAmount_;
      if (fillOrigin_ == 1) f.y = r.yMax() - f.height;
      fu.height = uv.height * fillAmount_;
      if (fillOrigin_ == 1) fu.y = uv.yMax() - fu.height;
    }
    AddRectQuad(vh, f, c, fu);
    return;
  }
  // Radial: a fan from the centre over the swept part of the rectangle's
  // outline. Angles run counter-clockwise from +x, in the rectangle's shape.
  static constexpr float kPi = 3.14159265358979f;
  float start = kPi * 1.5f;  // bottom
  if (fillOrigin_ == 1) start = 0.0f;
  if (fillOrigin_ == 2) start = kPi * 0.5f;
  if (fillOrigin_ == 3) start = kPi;
  // The sign carries the direction: a clockwise quarter from the bottom runs from 270 down to 180
  // degrees, towards the left side.
  float sweep = fillAmount_ * 2.0f * kPi * (fillClockwise_ ? -1.0f : 1.0f);
  Vector2 center = r.center();
  Vector2 half = r.size() * 0.5f;
  // A point on the outline at angle a, for a square outline mapped to the rectangle.
  auto outline = [&](float a) {
    Vector2 d(std::cos(a), std::sin(a));
    // Dividing by the larger component pushes the circle point out to the square: 45 degrees lands
    // on the corner (1, 1), and 0 degrees on (1, 0).
    float m = std::max(std::fabs(d.x), std::fabs(d.y));
    return center + Vector2(d.x / m * half.x, d.y / m * half.y);
  };
  std::vector<float> angles{start};
  // The corners (at odd multiples of 45 degrees) inside the sweep.
  for (int k = -8; k <= 8; ++k) {
    float a = kPi * 0.25f + k * kPi * 0.5f;
    // The position as a fraction of the sweep works for both directions. Corners need their own
    // points, since a straight line between points on two sides would cut them off. One that
    // coincides with an end of the sweep is left out.
    float rel = (a - start) / sweep;
    if (rel > 0.0f && rel < 1.0f) angles.push_back(a);
  }
  angles.push_back(start + sweep);
  // Corners were found by rising angle, which is backwards for a clockwise sweep. The start and
  // end points stay in place.
  std::sort(angles.begin() + 1, angles.end() - 1,
            [&](float a, float b) { return (a - start) / sweep < (b - start) / sweep; });
  int centerIndex = vh.currentVertCount();
  vh.AddVert(Vector3(center, 0), c, uvAt(center));
  for (float a : angles) {
    Vector2 p = outline(a);
    vh.AddVert(Vector3(p, 0), c, uvAt(p));
  }
  for (std::size_t i = 1; i + 1 <= angles.size() - 1; ++i) {
    vh.AddTriangle(centerIndex, centerIndex + static_cast<int>(i), centerIndex + static_cast<int>(i) + 1);
  }
}

// --- RawImage ----------------------------------------------------------

void RawImage::OnPopulateMesh(VertexHelper& vh) {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  AddRectQuad(vh, rt->rect(), color(), uvRect_);
}

}  // namespace engine::ui
