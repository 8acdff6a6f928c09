#pragma once
// The UI event system: turns the fingers (and, on a device without touch,
// the mouse as pointer -1) into pointer events on the UI objects under them.
// Pointer ids are the fingers' ids and positions the touches' positions,
// exactly. Handlers are components that implement the handler interfaces;
// an event goes to the first object, from the one hit upwards, that handles
// it. A handler that throws is logged; the others still run.
#include <functional>
#include <map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine::ui {

class Graphic;

struct RaycastResult {
  SceneObject* gameObject = nullptr;
  Graphic* graphic = nullptr;
  Vector2 screenPosition{0.0f};
  int sortingOrder = 0;
  int depth = 0;  // drawing order within its canvas: higher is in front
  bool isValid() const { return gameObject != nullptr; }
};

struct PointerEventData {
  int pointerId = 0;
  Vector2 position{0.0f};
  Vector2 delta{0.0f};
  Vector2 pressPosition{0.0f};
  int button = 0;  // 0 left (and every finger), 1 right, 2 middle
  Vector2 scrollDelta{0.0f};
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  Ref<SceneObject> pointerEnter;
  Ref<SceneObject> pointerPress;
  Ref<SceneObject> rawPointerPress;
  Ref<SceneObject> pointerDrag;
  std::vector<Ref<SceneObject>> hovered;
  bool eligibleForClick = false;
  bool dragging = false;
  bool useDragThreshold = true;
  // Set while the pointer ends by a cancel (the system took the finger, or
  // it vanished, or the event system went away) rather than by lifting.
  bool canceled = false;
  int clickCount = 0;
  double clickTime = 0.0;
  bool used = false;
  void Use() { used = true; }
};

class IPointerEnterHandler { public: virtual ~IPointerEnterHandler() = default; virtual void OnPointerEnter(PointerEventData& e) = 0; };
class IPointerExitHandler { public: virtual ~IPointerExitHandler() = default; virtual void OnPointerExit(PointerEventData& e) = 0; };
class IPointerDownHandler { public: virtual ~IPointerDownHandler() = default; virtual void OnPointerDown(PointerEventData& e) = 0; };
class IPointerUpHandler { public: virtual ~IPointerUpHandler() = default; virtual void OnPointerUp(PointerEventData& e) = 0; };
class IPointerClickHandler { public: virtual ~IPointerClickHandler() = default; virtual void OnPointerClick(PointerEventData& e) = 0; };
class IInitializePotentialDragHandler { public: virtual ~IInitializePotentialDragHandler() = default; virtual void OnInitializePotentialDrag(PointerEventData& e) = 0; };
class IBeginDragHandler { public: virtual ~IBeginDragHandler() = default; virtual void OnBeginDrag(PointerEventData& e) = 0; };
class IDragHandler { public: virtual ~IDragHandler() = default; virtual void OnDrag(PointerEventData& e) = 0; };
class IEndDragHandler { public: virtual ~IEndDragHandler() = default; virtual void OnEndDrag(PointerEventData& e) = 0; };
class IScrollHandler { public: virtual ~IScrollHandler() = default; virtual void OnScroll(PointerEventData& e) = 0; };
class ISelectHandler { public: virtual ~ISelectHandler() = default; virtual void OnSelect() = 0; };
class IDeselectHandler { public: virtual ~IDeselectHandler() = default; virtual void OnDeselect() = 0; };

namespace ExecuteEvents {
// Calls `f` on every enabled handler of type H on `target` (an active
// object); true when there was one. Exceptions are logged.
template <typename H>
bool Execute(SceneObject* target, const std::function<void(H&)>& f);
// The first object from `start` upwards with an enabled handler of type H.
template <typename H>
SceneObject* GetEventHandler(SceneObject* start);
// Execute on GetEventHandler(start); returns the object that handled it.
template <typename H>
SceneObject* ExecuteHierarchy(SceneObject* start, const std::function<void(H&)>& f);
}  // namespace ExecuteEvents

class EventSystem : public Component {
 public:
  // The event system that processes input: the most recently enabled one
  // that is still enabled; null when none is.
  static EventSystem* current();

  int pixelDragThreshold() const { return dragThreshold_; }
  void SetPixelDragThreshold(int px) { dragThreshold_ = px < 0 ? 0 : px; }

  // UI elements under a screen point, front first.
  void RaycastAll(const Vector2& screenPoint, std::vector<RaycastResult>& out) const;
  static void RaycastAllCanvases(const Vector2& screenPoint, std::vector<RaycastResult>& out);

  // Whether the pointer (a finger id, or -1 for the mouse) is over a UI
  // element, at its position this frame.
  bool IsPointerOverGameObject(int pointerId) const;
  bool IsPointerOverGameObject() const { return IsPointerOverGameObject(-1); }

  SceneObject* currentSelectedGameObject() const { return selected_.Get(); }
  void SetSelectedGameObject(SceneObject* object);

  // The state of a pointer that is down or hovering; null for others.
  const PointerEventData* GetPointerData(int pointerId) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void ProcessPointer(PointerEventData& p, bool pressed, bool released, bool canceled, bool hover);
  void HandleEnterExit(PointerEventData& p, SceneObject* newEnter);
  void Release(PointerEventData& p, bool allowClick);
  void ReleaseAll();

  int dragThreshold_ = 10;
  std::map<int, PointerEventData> pointers_;
  Ref<SceneObject> selected_;
};

}  // namespace engine::ui

#include "engine/ui/event_system_impl.h"
