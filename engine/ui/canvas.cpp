/*
 * Lays out the canvases and flattens each one's subtree into a draw list. Setters and enable hooks
 * do no layout themselves: they report to UiChanges, and UpdateCanvases compares its layout count
 * and the screen size with what the last layout saw. A pass fits each root canvas to its target,
 * then runs the layout groups below it. CollectGraphics walks the tree separately, carrying group
 * state and clip rectangle down to the graphics. The canvas registry and the last-layout record
 * are statics shared by all canvases.
 */
#include "engine/ui/canvas.h"

#include "engine/ui/camera_canvas.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/application.h"
#include "engine/core/scene_object.h"
#include "engine/ui/fast_cast.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_changes.h"
#include "engine/ui/ui_draw.h"

namespace engine::ui {

namespace {

// Enabled canvases in the order they were enabled. The pointers do not own: OnEnable adds one and
// OnDisable has to take it out again.
std::vector<Canvas*>& Registry() {
  static std::vector<Canvas*> canvases;
  return canvases;
}

constexpr float kInf = std::numeric_limits<float>::infinity();

// Rectangles that do not meet give a size of zero, never a negative one: x spans 0 to 10 and 20 to
// 30 give x0 = 20, x1 = 10 and so width 0.
Rect Intersect(const Rect& a, const Rect& b) {
  float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
  float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
  return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

// Parents come before their children, so an outer group places its children before an inner group
// lays out its own. An inactive object drops its whole subtree; a disabled group drops only
// itself.
void CollectLayoutGroups(SceneObject& node, std::vector<LayoutGroup*>& out) {
  if (!node.activeSelf()) return;
  ForEachComponent<LayoutGroup>(node, [&](LayoutGroup* g) {
    if (g->enabled()) out.push_back(g);
  });
  for (auto& child : node.children()) {
    if (!child->IsDestroyed()) CollectLayoutGroups(*child, out);
  }
}

// What the last layout saw.
struct LayoutState {
  std::uint64_t changes = 0;
  // No screen has size -1, so the first UpdateCanvases finds a difference and lays out.
  int screenWidth = -1, screenHeight = -1;
  std::uint64_t passes = 0;
};

LayoutState& LastLayout() {
  static LayoutState state;
  return state;
}

}  // namespace

void Canvas::RunLayout() {
  ++LastLayout().passes;
  std::vector<LayoutGroup*> groups;
  for (Canvas* c : allCanvases()) {
    // Nested canvases are skipped because the walk from their root already goes through them;
    // otherwise their groups would run twice.
    if (!c->isRootCanvas()) continue;
    c->FitToScreen();
    groups.clear();
    CollectLayoutGroups(*c->sceneObject(), groups);
    for (auto* g : groups) g->SetLayout();
  }
}

void Canvas::OnEnable() {
  // FitToScreen gives up without a RectTransform, so a plain transform is replaced before the
  // canvas is registered.
  if (!dynamic_cast<RectTransform*>(transform())) sceneObject()->AddComponent<RectTransform>();
  Registry().push_back(this);
  UiChanges::Layout();
  UiDraw::Attach();
}

void Canvas::OnDisable() {
  auto& reg = Registry();
  reg.erase(std::remove(reg.begin(), reg.end(), this), reg.end());
  UiChanges::Layout();
}

void CameraCanvas::SetWorldCamera(render::Camera* camera) {
  if (camera == worldCamera_.Get()) return;
  worldCamera_ = camera;
  // The camera decides the root rectangle's size, so a new one needs a layout and not just a
  // redraw.
  UiChanges::Layout();
}

void CameraCanvas::OnEnable() { UiChanges::Layout(); }
void CameraCanvas::OnDisable() { UiChanges::Layout(); }

CameraCanvas* CameraCanvas::Of(const Canvas& canvas) {
  auto* c = canvas.GetComponent<CameraCanvas>();
  return c && c->enabled() ? c : nullptr;
}

// A camera canvas without a camera falls back to the screen's size, so its layout still has a size
// to work with although it is drawn nowhere.
Vector2 CameraCanvas::TargetSize(const Canvas& canvas) {
  if (CameraCanvas* c = Of(canvas)) {
    if (render::Camera* camera = c->worldCamera()) {
      return Vector2(static_cast<float>(camera->pixelWidth()), static_cast<float>(camera->pixelHeight()));
    }
  }
  return Vector2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
}

void Canvas::SetSortingOrder(int order) {
  if (order == sortingOrder_) return;
  sortingOrder_ = order;
  UiChanges::Graphics();
}

void Canvas::SetScaleFactor(float f) {
  // Written as a negation so that NaN is refused too. FitToScreen divides by this factor, so zero
  // must not get in.
  if (!(f > 0.0f) || !std::isfinite(f)) throw ArgumentException("a canvas scale factor must be a positive number");
  // The scaler sets the factor again in every pass. Without this return each pass would count as a
  // change, and UpdateCanvases would always run to its pass limit.
  if (f == scaleFactor_) return;
  scaleFactor_ = f;
  UiChanges::Layout();
}

bool Canvas::isRootCanvas() const {
  SceneObject* p = sceneObject()->parent();
  return !p || !p->GetComponentInParent<Canvas>();
}

// Goes on to the top instead of stopping at the first hit, so the highest enabled canvas wins;
// with none above, the canvas is its own root.
Canvas* Canvas::rootCanvas() const {
  Canvas* root = const_cast<Canvas*>(this);
  for (SceneObject* p = sceneObject()->parent(); p; p = p->parent()) {
    if (auto* c = p->GetComponent<Canvas>(); c && c->enabled()) root = c;
  }
  return root;
}

RectTransform* Canvas::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

void Canvas::FitToScreen() {
  // Must come first: it may change scaleFactor_, which the scale and size below use.
  if (auto* scaler = GetComponent<CanvasScaler>(); scaler && scaler->enabled()) scaler->Apply();
  auto* rt = rectTransform();
  if (!rt) return;
  const Vector2 size = CameraCanvas::TargetSize(*this);
  const float w = size.x, h = size.y;
  rt->SetAnchors(Vector2(0.0f), Vector2(0.0f));
  rt->SetPivot(Vector2(0.0f));
  // Setting a pose marks the whole tree as moved: only set what differs.
  if (rt->localRotation() != quat::Identity()) rt->SetLocalRotation(quat::Identity());
  Vector3 scale(scaleFactor_, scaleFactor_, 1.0f);
  if (rt->localScale() != scale) rt->SetLocalScale(scale);
  if (rt->localPosition() != Vector3(0.0f)) rt->SetLocalPosition(Vector3(0.0f));
  // With both anchors on one point the size delta is the size itself. A 1920x1080 target at factor
  // 2 gets 960x540 units, which the scale of 2 brings back to 1920x1080 pixels.
  rt->SetSizeDelta(Vector2(w, h) / scaleFactor_);
}

std::vector<Canvas*> Canvas::allCanvases() {
  std::vector<Canvas*> out;
  for (Canvas* c : Registry()) {
    if (c->isRootCanvas()) out.push_back(c);
  }
  // Stable, so canvases of equal order stay in the order they were enabled. Nested ones follow
  // unsorted.
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder() < b->sortingOrder(); });
  for (Canvas* c : Registry()) {
    if (!c->isRootCanvas()) out.push_back(c);
  }
  return out;
}

void Canvas::ForceUpdateCanvases() {
  RunLayout();
  LayoutState& last = LastLayout();
  // Read after the pass, so that changes the pass itself made count as seen.
  last.changes = UiChanges::layoutCount();
  last.screenWidth = Screen::width();
  last.screenHeight = Screen::height();
}

std::uint64_t Canvas::layoutPassCount() { return LastLayout().passes; }

bool Canvas::UpdateCanvases() {
  LayoutState& last = LastLayout();
  if (last.changes == UiChanges::layoutCount() && last.screenWidth == Screen::width() &&
      last.screenHeight == Screen::height()) {
    return false;
  }
  // A pass that changes nothing leaves the count as it was: then it is done.
  constexpr int kMaxPasses = 4;
  // If the first pass re-wraps a text and moves the count from 10 to 13, a second runs; if that
  // leaves 13, the loop ends. A layout that never settles is left as it stands after the last
  // pass.
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    std::uint64_t before = UiChanges::layoutCount();
    RunLayout();
    if (UiChanges::layoutCount() == before) break;
  }
  last.changes = UiChanges::layoutCount();
  last.screenWidth = Screen::width();
  last.screenHeight = Screen::height();
  return true;
}

void Canvas::CollectGraphics(std::vector<DrawItem>& out) const {
  struct Walker {
    std::vector<DrawItem>& out;
    // One buffer serves the whole walk: each object copies its graphics to `out` before the visits
    // to its children clear it.
    std::vector<Graphic*> graphics{};
    void Visit(SceneObject& node, CanvasGroup::State state, Rect clip, bool clipped) {
      if (!node.activeSelf()) return;
      Rect childClip = clip;
      bool childClipped = clipped;
      bool hideOwn = false;
      graphics.clear();
      for (auto& c : node.components()) {
        if (c->IsDestroyed() || !c->enabled()) continue;
        if (auto* g = FastCast<Graphic>(c.get())) {
          graphics.push_back(g);
        } else if (auto* cg = FastCast<CanvasGroup>(c.get())) {
          // The reset comes before the group's own values. Under an inherited alpha of 0.5, a
          // group of 0.8 gives 0.4, or 0.8 when it ignores its parents.
          if (cg->ignoreParentGroups()) state = CanvasGroup::State{};
          state.alpha *= cg->alpha();
          state.interactable = state.interactable && cg->interactable();
          state.blocksRaycasts = state.blocksRaycasts && cg->blocksRaycasts();
        } else if (auto* m = FastCast<Mask>(c.get())) {
          // The first mask replaces the infinite rectangle instead of intersecting it, as minus
          // infinity plus an infinite width is not a number. Only children get the new clip;
          // graphics on the mask's own object keep the outer one.
          childClip = clipped ? Intersect(clip, m->screenRect()) : m->screenRect();
          childClipped = true;
          hideOwn = !m->showMaskGraphic();
        }
      }
      // Pushed only after all components are read, so a group or mask listed behind a graphic on
      // the same object still affects it.
      for (Graphic* g : graphics) {
        // A hidden mask graphic still takes raycasts: alpha 0 marks it not drawn.
        out.push_back({g, hideOwn ? 0.0f : state.alpha, state.blocksRaycasts, clip, clipped});
      }
      for (std::size_t i = 0; i < node.children().size(); ++i) {
        auto keep = node.children()[i];
        if (!keep->IsDestroyed()) Visit(*keep, state, childClip, childClipped);
      }
    }
  };
  if (!sceneObject()->activeInHierarchy()) return;
  // Starts at the parent because Visit applies this object's own groups; counting them here too
  // would turn an alpha of 0.5 into 0.25.
  CanvasGroup::State state = CanvasGroup::Resolve(sceneObject()->parent());
  Walker{out}.Visit(*sceneObject(), state, Rect(-kInf, -kInf, kInf, kInf), false);
}

// --- CanvasScaler ------------------------------------------------------

float CanvasScaler::ComputeScale(float w, float h) const {
  if (mode_ == ScaleMode::ConstantPixelSize) return scaleFactor_;
  // Also catches NaN, and keeps the logarithms below away from zero, as with a window of no
  // height.
  if (!(reference_.x > 0.0f) || !(reference_.y > 0.0f) || !(w > 0.0f) || !(h > 0.0f)) return 1.0f;
  float m = std::clamp(match_, 0.0f, 1.0f);
  float logW = std::log2(w / reference_.x), logH = std::log2(h / reference_.y);
  // With reference 800x600 and a 1600x600 screen, logW is 1 and logH is 0: match 0 gives 2, match
  // 1 gives 1, and 0.5 gives about 1.41.
  return std::pow(2.0f, logW + (logH - logW) * m);
}

void CanvasScaler::SetUiScaleMode(ScaleMode m) {
  mode_ = m;
  UiChanges::Layout();
}
void CanvasScaler::SetScaleFactor(float f) {
  scaleFactor_ = f;
  UiChanges::Layout();
}
void CanvasScaler::SetReferenceResolution(const Vector2& r) {
  reference_ = r;
  UiChanges::Layout();
}
void CanvasScaler::SetMatchWidthOrHeight(float m) {
  match_ = m;
  UiChanges::Layout();
}
void CanvasScaler::OnEnable() { UiChanges::Layout(); }
void CanvasScaler::OnDisable() { UiChanges::Layout(); }

void CanvasScaler::Apply() {
  auto* canvas = GetComponent<Canvas>();
  if (!canvas) return;
  float s = ComputeScale(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
  // SetScaleFactor throws on such values, so they are dropped here and the canvas keeps its
  // previous factor.
  if (s > 0.0f && std::isfinite(s)) canvas->SetScaleFactor(s);
}

// --- CanvasGroup -------------------------------------------------------

void CanvasGroup::SetAlpha(float a) {
  // NaN needs its own test, since clamp would let it through; it becomes fully transparent.
  a = std::isnan(a) ? 0.0f : std::clamp(a, 0.0f, 1.0f);
  if (a == alpha_) return;
  alpha_ = a;
  UiChanges::Graphics();
}

void CanvasGroup::SetIgnoreParentGroups(bool v) {
  ignoreParentGroups_ = v;
  UiChanges::Graphics();
}

void CanvasGroup::OnEnable() { UiChanges::Graphics(); }
void CanvasGroup::OnDisable() { UiChanges::Graphics(); }

CanvasGroup::State CanvasGroup::Resolve(const SceneObject* object) {
  // Collected from the object upwards; a group that ignores its parents stops the walk.
  State s;
  for (const SceneObject* node = object; node; node = node->parent()) {
    bool stop = false;
    // Selectables ask this every frame: no dynamic_cast per component.
    ForEachComponent<CanvasGroup>(*node, [&](CanvasGroup* g) {
      if (!g->enabled()) return;
      s.alpha *= g->alpha();
      s.interactable = s.interactable && g->interactable();
      s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts();
      // The group that ignores its parents still counts itself; the walk ends only once this
      // object's groups are done.
      stop = stop || g->ignoreParentGroups();
    });
    if (stop) break;
  }
  return s;
}

// --- Mask --------------------------------------------------------------

void Mask::SetShowMaskGraphic(bool v) {
  showMaskGraphic_ = v;
  UiChanges::Graphics();
}

void Mask::OnEnable() { UiChanges::Graphics(); }
void Mask::OnDisable() { UiChanges::Graphics(); }

// The box around all four corners, so a rotated mask clips to more than its own shape: a 100 unit
// square turned by 45 degrees gives a box about 141 wide.
Rect Mask::screenRect() const {
  auto* rt = dynamic_cast<RectTransform*>(transform());
  if (!rt) return Rect();
  auto c = rt->GetWorldCorners();
  Vector2 mn(c[0]), mx(c[0]);
  for (auto& p : c) {
    mn = glm::min(mn, Vector2(p));
    mx = glm::max(mx, Vector2(p));
  }
  return Rect(mn.x, mn.y, mx.x - mn.x, mx.y - mn.y);
}

}  // namespace engine::ui
