/*
 * Turns the frame's touches and mouse state into calls on the handler components of UI objects.
 * Once per frame the current system updates the canvases and runs its pointers one after another:
 * a raycast finds the front object, and enter, exit, press, drag or release events follow from it.
 * What a pointer has entered, pressed or begun to drag is carried between frames in pointers_,
 * keyed by pointer id. A handler may disable this system or enable another, so Update checks that
 * it is still current after each touch and after the mouse.
 */
#include "engine/ui/event_system.h"

#include "engine/ui/camera_canvas.h"

#include <algorithm>
#include <unordered_set>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace engine::ui {

namespace {

// Enabled systems in the order they were enabled. The last one is current, so disabling it hands
// input back to the one before.
std::vector<EventSystem*>& Systems() {
  static std::vector<EventSystem*> systems;
  return systems;
}

constexpr double kDoubleClickSeconds = 0.3;

using namespace ExecuteEvents;

}  // namespace

EventSystem* EventSystem::current() {
  auto& s = Systems();
  return s.empty() ? nullptr : s.back();
}

void EventSystem::OnEnable() {
  Systems().push_back(this);
  Input::Attach();
}

// Pointers are ended and the selection is dropped while this system is still listed, so those
// handlers run before current() can move on to another system.
void EventSystem::OnDisable() {
  ReleaseAll();
  SetSelectedGameObject(nullptr);
  auto& s = Systems();
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
}

// Both loops run backwards because later items are drawn over earlier ones: item 5 of a canvas is
// listed before item 4. Only root canvases without a CameraCanvas are searched, and whatever out
// held before is discarded.
void EventSystem::RaycastAllCanvases(const Vector2& point, std::vector<RaycastResult>& out) {
  out.clear();
  std::vector<Canvas::DrawItem> items;
  auto canvases = Canvas::allCanvases();
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    Canvas* canvas = *it;
    if (!canvas->isRootCanvas() || CameraCanvas::Of(*canvas)) continue;
    items.clear();
    canvas->CollectGraphics(items);
    for (int i = static_cast<int>(items.size()) - 1; i >= 0; --i) {
      const auto& item = items[i];
      Graphic* g = item.graphic;
      if (!g->raycastTarget() || !item.blocksRaycasts || !g->isActiveAndEnabled()) continue;
      // Only clipped items are tested against the clip rectangle, and a point exactly on its edge
      // still hits.
      if (item.clipped && !(point.x >= item.clip.xMin() && point.x <= item.clip.xMax() && point.y >= item.clip.yMin() &&
                            point.y <= item.clip.yMax())) {
        continue;
      }
      RectTransform* rt = g->rectTransform();
      if (!rt || !rt->ContainsWorldPoint(point) || !g->IsRaycastLocationValid(point)) continue;
      out.push_back({g->sceneObject(), g, point, canvas->sortingOrder(), i});
    }
  }
}

void EventSystem::RaycastAll(const Vector2& point, std::vector<RaycastResult>& out) const {
  RaycastAllCanvases(point, out);
}

// Casts at the current input position instead of reading the stored pointer, so the answer does
// not depend on whether Update has run yet. A finger id with no touch this frame gives false.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  Vector2 pos;
  bool found = false;
  if (pointerId < 0) {
    pos = Vector2(Input::mousePosition());
    found = true;
  } else {
    for (const Touch& t : Input::touches()) {
      if (t.fingerId == pointerId) {
        pos = t.position;
        found = true;
        break;
      }
    }
  }
  if (!found) return false;
  std::vector<RaycastResult> hits;
  RaycastAllCanvases(pos, hits);
  return !hits.empty();
}

// The result points into pointers_ and lasts only until Update next takes that entry out. A
// pointer's own enter, press and drag handlers get null for its id, because its data is out of the
// map while they run.
const PointerEventData* EventSystem::GetPointerData(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it == pointers_.end() ? nullptr : &it->second;
}

void EventSystem::SetSelectedGameObject(SceneObject* object) {
  SceneObject* old = selected_.Get();
  if (old == object) return;
  // Stored before the handlers run: if OnDeselect selects something else, the check below sees a
  // different selection and skips OnSelect for the outdated object.
  selected_ = object;
  if (old) Execute<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
  if (object && selected_.Get() == object) Execute<ISelectHandler>(object, [](ISelectHandler& h) { h.OnSelect(); });
}

// Exits run from the old object upwards to the first ancestor shared with the new one, then enters
// run from the new object up to that same ancestor. Moving between two buttons of one panel thus
// exits the first and enters the second, while the panel hears nothing. A null newEnter exits the
// whole chain.
void EventSystem::HandleEnterExit(PointerEventData& p, SceneObject* newEnter) {
  SceneObject* old = p.pointerEnter.Get();
  if (old == newEnter) return;
  std::unordered_set<SceneObject*> newChain;
  for (SceneObject* n = newEnter; n; n = n->parent()) newChain.insert(n);
  SceneObject* common = nullptr;
  for (SceneObject* n = old; n; n = n->parent()) {
    if (newChain.count(n)) {
      common = n;
      break;
    }
    Execute<IPointerExitHandler>(n, [&](IPointerExitHandler& h) { h.OnPointerExit(p); });
  }
  // A destroyed or moved object may no longer be on the old chain: drop the rest.
  p.hovered.erase(std::remove_if(p.hovered.begin(), p.hovered.end(),
                                 [&](const Ref<SceneObject>& r) { return !r || !newChain.count(r.Get()); }),
                  p.hovered.end());
  p.pointerEnter = newEnter;
  for (SceneObject* n = newEnter; n && n != common; n = n->parent()) {
    p.hovered.emplace_back(n);
    Execute<IPointerEnterHandler>(n, [&](IPointerEnterHandler& h) { h.OnPointerEnter(p); });
  }
}

void EventSystem::Release(PointerEventData& p, bool allowClick) {
  SceneObject* press = p.pointerPress.Get();
  if (press) Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(p); });
  SceneObject* clickTarget = GetEventHandler<IPointerClickHandler>(p.pointerCurrentRaycast.gameObject);
  // A click needs the pointer to end over the object it pressed: pressing a button and lifting
  // elsewhere gives OnPointerUp alone. eligibleForClick is read after OnPointerUp, so that handler
  // can still veto the click. The press and drag fields are reset only at the end because the
  // handlers here may read them.
  if (allowClick && press && press == clickTarget && p.eligibleForClick) {
    Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(p); });
  }
  if (SceneObject* drag = p.pointerDrag.Get(); drag && p.dragging) {
    Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(p); });
  }
  p.pointerPress.Reset();
  p.rawPointerPress.Reset();
  p.pointerDrag.Reset();
  p.dragging = false;
  p.eligibleForClick = false;
}

void EventSystem::ReleaseAll() {
  // The pointers move to a local map first, so handlers that look at or change pointers_ do not
  // disturb this loop. The clear is needed because a moved-from map has no guaranteed content.
  auto pointers = std::move(pointers_);
  pointers_.clear();
  for (auto& [id, p] : pointers) {
    p.pointerCurrentRaycast = RaycastResult{};
    p.canceled = true;
    Release(p, false);
    HandleEnterExit(p, nullptr);
  }
}

void EventSystem::ProcessPointer(PointerEventData& p, bool pressed, bool released, bool canceled, bool hover) {
  std::vector<RaycastResult> hits;
  RaycastAllCanvases(p.position, hits);
  p.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
  SceneObject* hit = p.pointerCurrentRaycast.gameObject;
  p.used = false;

  if (pressed) {
    p.pressPosition = p.position;
    p.pointerPressRaycast = p.pointerCurrentRaycast;
    p.delta = Vector2(0.0f);
    p.eligibleForClick = true;
    p.dragging = false;
    p.useDragThreshold = true;
    HandleEnterExit(p, hit);
    // Pressing where nothing upwards handles selection yields null here, which clears the current
    // selection.
    SceneObject* selectable = GetEventHandler<ISelectHandler>(hit);
    if (selectable != currentSelectedGameObject()) SetSelectedGameObject(selectable);
    SceneObject* newPress =
        ExecuteHierarchy<IPointerDownHandler>(hit, [&](IPointerDownHandler& h) { h.OnPointerDown(p); });
    // An object that handles clicks but not OnPointerDown still has to become the press target, or
    // Release would find nothing to click.
    if (!newPress) newPress = GetEventHandler<IPointerClickHandler>(hit);
    double now = Time::realtimeSinceStartup();
    if (newPress && newPress == p.rawPointerPress.Get() && now - p.clickTime < kDoubleClickSeconds) {
      ++p.clickCount;
    } else {
      p.clickCount = 1;
    }
    p.clickTime = now;
    p.pointerPress = newPress;
    p.rawPointerPress = hit;
    // Looked up separately from the press target, so a button inside a draggable list can take the
    // press while the list takes the drag.
    p.pointerDrag = GetEventHandler<IDragHandler>(hit);
    if (SceneObject* d = p.pointerDrag.Get()) {
      Execute<IInitializePotentialDragHandler>(d, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(p); });
    }
  } else if (hover) {
    HandleEnterExit(p, hit);
  }

  p.canceled = canceled;
  // A release returns before the drag code, so movement in the pointer's last frame raises no
  // OnDrag.
  if (released) {
    Release(p, !canceled);
    return;
  }

  SceneObject* drag = p.pointerDrag.Get();
  if (!drag || p.delta == Vector2(0.0f)) return;
  if (!p.dragging) {
    float threshold = static_cast<float>(dragThreshold_);
    Vector2 d = p.position - p.pressPosition;
    // Measured from the press position, not per frame, and compared as squares to avoid a root:
    // with a threshold of 10, a move of (6, 8) gives 36 + 64 = 100 and starts the drag.
    // OnInitializePotentialDrag can clear useDragThreshold to start on the first movement.
    if (!p.useDragThreshold || glm::dot(d, d) >= threshold * threshold) {
      Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(p); });
      p.dragging = true;
    }
  }
  if (p.dragging) {
    // Once a drag runs, a different press target gets its OnPointerUp now and loses the click. An
    // object that is both press and drag target keeps its press and can still be clicked on
    // release.
    if (SceneObject* press = p.pointerPress.Get(); press && press != drag) {
      Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(p); });
      p.eligibleForClick = false;
      p.pointerPress.Reset();
      p.rawPointerPress.Reset();
    }
    // Read again because the handlers above may have destroyed the drag target.
    if (SceneObject* dd = p.pointerDrag.Get()) Execute<IDragHandler>(dd, [&](IDragHandler& h) { h.OnDrag(p); });
  }
}

void EventSystem::Update() {
  if (current() != this) return;
  Canvas::UpdateCanvases();
  std::unordered_set<int> seen;
  // Each pointer is taken out of the map while its events run, so that a
  // handler that disables this event system cannot pull it from under us.
  auto run = [&](int id, Vector2 pos, bool pressed, bool released, bool canceled, bool hovers) {
    seen.insert(id);
    auto node = pointers_.extract(id);
    bool isNew = node.empty();
    PointerEventData p = isNew ? PointerEventData{} : std::move(node.mapped());
    p.pointerId = id;
    p.button = 0;
    // A new or freshly pressed pointer has no meaningful previous position, so a finger landing
    // far from the last one does not report a jump.
    p.delta = isNew || pressed ? Vector2(0.0f) : pos - p.position;
    p.position = pos;
    ProcessPointer(p, pressed, released, canceled, true);
    bool live = isActiveAndEnabled() && current() == this;
    // A handler took this system out of charge, so the pointer is canceled here instead of stored.
    // ReleaseAll could not reach it while it was out of the map.
    if (!live) {
      p.pointerCurrentRaycast = RaycastResult{};
      p.canceled = true;
      Release(p, false);
    }
    if ((released && !hovers) || !live) {
      // The finger is gone: it leaves what it was over.
      HandleEnterExit(p, nullptr);
      return false;
    }
    pointers_[id] = std::move(p);
    return true;
  };
  std::vector<Touch> touches = Input::touches();
  for (const Touch& t : touches) {
    bool released = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    run(t.fingerId, t.position, t.phase == TouchPhase::Began, released, t.phase == TouchPhase::Canceled, false);
    if (!isActiveAndEnabled() || current() != this) return;
  }
  if (!Input::touchSupported()) {
    // The mouse keeps hovering after its button goes up.
    bool kept = run(Input::kMouseFingerId, Vector2(Input::mousePosition()), Input::GetMouseButtonDown(0),
                    Input::GetMouseButtonUp(0), false, true);
    if (!isActiveAndEnabled() || current() != this) return;
    Vector2 wheel = Input::mouseScrollDelta();
    if (kept && wheel != Vector2(0.0f)) {
      // kept guarantees that the entry exists. Handlers get a copy, so the wheel movement does not
      // linger in the stored pointer.
      PointerEventData p = pointers_[Input::kMouseFingerId];
      p.scrollDelta = wheel;
      ExecuteHierarchy<IScrollHandler>(p.pointerCurrentRaycast.gameObject, [&](IScrollHandler& h) { h.OnScroll(p); });
    }
  }
  // Pointers whose finger vanished without an up (or the mouse, once touch
  // arrived) end without a click.
  for (auto it = pointers_.begin(); it != pointers_.end();) {
    if (seen.count(it->first)) {
      ++it;
      continue;
    }
    PointerEventData p = std::move(it->second);
    it = pointers_.erase(it);
    p.pointerCurrentRaycast = RaycastResult{};
    p.canceled = true;
    Release(p, false);
    HandleEnterExit(p, nullptr);
  }
}

}  // namespace engine::ui
