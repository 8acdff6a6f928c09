#pragma once
// The carousel of every list screen: the items of a data source shown in a
// small pool of recycled cells laid side by side, one item centred at a
// time. The finger drags the row, a flick glides on and slows down, and the
// row settles: a paginated carousel snaps to the nearest item, a free one
// springs back when pulled past an end. Taps, drags that leave the row
// upwards from a cell, and the arrival or loss of a centred item are raised
// as events, synchronously, inside the call or frame that causes them.
//
// Geometry: the step is item width + gap; item i is centred at offset
// -(i * step) and its centre lies at local x = i * step + offset from the
// centre of the carousel's rectangle.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "platform/tween/tween.h"
#include "ui/carousel/scroller_controller_cell.h"
#include "ui/carousel/scrolling_machine.h"
#include "ui/carousel/selector.h"

namespace ScrollingMachine {

class ScrollerController : public engine::Component,
                           public IScrollable,
                           public engine::ui::IPointerDownHandler,
                           public engine::ui::IPointerUpHandler,
                           public engine::ui::IInitializePotentialDragHandler,
                           public engine::ui::IDragHandler {
 public:
  static constexpr float MIN_DRAG_MAGNITUDE = 2.0f;  // screen pixels before a drag-out is judged
  static constexpr float SNAP_SPEED_FACTOR = 666.0f;
  static constexpr float END_SPRING_COEFFICENT = 3.0f;
  static constexpr float GLIDE_DECELERATION = 20000.0f;
  static constexpr float GLIDE_SPEED_LIMIT = 10000.0f;
  static constexpr float TAP_SECONDS = 0.5f;         // a tap is shorter
  static constexpr float TAP_DISTANCE = 20.0f;       // and moves less (screen pixels)
  static constexpr float DRAG_OUT_MAX_ANGLE = 45.0f;  // degrees from straight up
  static constexpr float END_SPRING_RATE = 100.0f;   // units past the end per division

  // Authored settings of a carousel.
  struct Settings {
    std::shared_ptr<engine::SceneObject> cellTemplate;  // made into cells when the pool runs short
    float itemWidth = 1024.0f;
    float bufferWidth = 10.0f;
    float selectedItemScale = 1.0f;
    bool wrap = false;
    // Scale profile by distance from the centre: read at 1 for the centred
    // cell, 0 one step away, negative further out.
    std::function<float(float)> selectedItemScaleCurve;
    bool paginated = true;
    float selectionLostThreshold = 0.1f;  // items
    float containerWidth = 1920.0f;       // replaced by the measured width at every reset
  };

  class IDataSource {
   public:
    virtual ~IDataSource() = default;
    // Asked afresh at every offset change, reset and item lookup.
    virtual int GetItemCount() = 0;
    // Fills a recycled cell for an item; called only when the cell starts
    // showing another item.
    virtual void SetupCell(engine::SceneObject* cell, int index) = 0;
    virtual bool CellContainsPoint(engine::SceneObject* cell, const engine::Vector3& point) = 0;
  };

  // One record of the pool: the item a cell shows (-1: none).
  class CellInfo {
   public:
    int index = -1;
    engine::Ref<engine::SceneObject> cell;
  };

  class IWrapMode {
   public:
    virtual ~IWrapMode() = default;
    virtual int GetItemAtOffset(float offset, int itemCount, float itemWidth, float bufferWidth) const = 0;
    // The offset actually taken when `newOffset` is asked for.
    virtual float SetOffset(float oldOffset, float newOffset, float offsetMin, float offsetMax) const = 0;
    virtual Selector::CalcItemsSettings MakeCalcItemsSettings(float containerWidth, float itemWidth,
                                                              float bufferWidth) const = 0;
    virtual float CalcGlideStartItem(float offset, int numItems, float itemWidth, float bufferWidth) const = 0;
  };
  // A ring: indices wrap round and the offset has no bounds.
  class WrapMode : public IWrapMode {
   public:
    int GetItemAtOffset(float offset, int itemCount, float itemWidth, float bufferWidth) const override;
    float SetOffset(float oldOffset, float newOffset, float offsetMin, float offsetMax) const override;
    Selector::CalcItemsSettings MakeCalcItemsSettings(float containerWidth, float itemWidth,
                                                      float bufferWidth) const override;
    float CalcGlideStartItem(float offset, int numItems, float itemWidth, float bufferWidth) const override;
  };
  // A list with two ends and a rubber band past them.
  class NoWrapMode : public IWrapMode {
   public:
    int GetItemAtOffset(float offset, int itemCount, float itemWidth, float bufferWidth) const override;
    float SetOffset(float oldOffset, float newOffset, float offsetMin, float offsetMax) const override;
    Selector::CalcItemsSettings MakeCalcItemsSettings(float containerWidth, float itemWidth,
                                                      float bufferWidth) const override;
    float CalcGlideStartItem(float offset, int numItems, float itemWidth, float bufferWidth) const override;
    // old + (new − old) / 3^(|new − limit| / rate).
    static float ExponentialDropOff(float oldOffset, float newOffset, float limit, float rate);
  };

  using StatePtr = IState<ScrollerController>::Ptr;
  using ScrollerMachine = Machine<ScrollerController>;

  class RestState : public ScrollingMachine::RestState<ScrollerController> {
   public:
    StatePtr Tick(ScrollerController& c, IFactory<ScrollerController>& factory) override;
  };
  class DraggingState : public ScrollingMachine::DraggingState<ScrollerController> {
   public:
    using ScrollingMachine::DraggingState<ScrollerController>::DraggingState;
    StatePtr Tick(ScrollerController& c, IFactory<ScrollerController>& factory) override;
  };
  class GlidingState : public ScrollingMachine::GlidingState<ScrollerController> {
   public:
    using ScrollingMachine::GlidingState<ScrollerController>::GlidingState;
    StatePtr Tick(ScrollerController& c, IFactory<ScrollerController>& factory) override;
  };
  // Settles the offset onto a target over an eased movement, then rests.
  class ResettingState : public IState<ScrollerController> {
   public:
    struct Target {
      float TargetOffset = 0.0f;
      float StartOffset = 0.0f;
      double StartTime = 0.0;  // real seconds since start-up
      double EndTime = 0.0;
    };
    using TargetCalculator = std::function<Target(ScrollerController&)>;
    // The target is worked out on the first frame.
    explicit ResettingState(TargetCalculator calculator) : _targetCalculator(std::move(calculator)) {}
    // The target is known at once: from now, over `duration` seconds.
    ResettingState(float startOffset, float targetOffset, float duration);
    std::string_view Name() const override { return "ScrollerController.Reset"; }
    StatePtr Tick(ScrollerController& c, IFactory<ScrollerController>& factory) override;
    StatePtr OnPointerDown(ScrollerController&, engine::ui::PointerEventData& e, IFactory<ScrollerController>& factory,
                           ScrollDragTypes type) override;
    StatePtr OnPointerUp(ScrollerController&, engine::ui::PointerEventData&, IFactory<ScrollerController>&) override {
      return Self();
    }
    StatePtr OnDrag(ScrollerController&, engine::ui::PointerEventData&, IFactory<ScrollerController>&) override {
      return Self();
    }
    bool KnowsTarget() const { return _knowsTarget; }
    const Target& GetTarget() const { return _target; }

   private:
    bool _knowsTarget = false;
    Target _target;
    TargetCalculator _targetCalculator;
  };

  // Both factories make the carousel's rest and dragging states.
  class StateFactory : public IFactory<ScrollerController> {
   public:
    StatePtr MakeRestState() override;
    StatePtr MakeDraggingState(engine::Vector2 lastDrag, ScrollDragTypes type) override;
  };
  class PaginatedStateFactory : public StateFactory {
   public:
    StatePtr MakeGlidingState(float velocity) override;
    StatePtr MakeResettingState() override;
  };
  class NonPaginatedStateFactory : public StateFactory {
   public:
    StatePtr MakeGlidingState(float velocity) override;
    StatePtr MakeResettingState() override;
  };

  static ResettingState::Target PaginationCalcTarget(ScrollerController& controller);
  static ResettingState::Target NonPaginationCalcTarget(ScrollerController& controller);
  static ResettingState::Target CalcAnimatedTarget(ScrollerController& controller, double startTime,
                                                   float targetOffset);
  // The length of the carousel's local unit x vector in world space.
  static float ContentScaleFactor(ScrollerController& controller);
  // Whether the state lets the centred item stand highlighted ("rest" or "reset").
  static bool StateHasHiglight(const IState<ScrollerController>* state);

  ScrollerController();
  explicit ScrollerController(Settings settings);
  ScrollerController(const ScrollerController& other);

  // Events (a raise with no listener does nothing).
  engine::Event<int> ItemHover;                                // the item at the offset changed
  engine::Event<int> ItemHighlighted;                          // ActiveItem became an item
  engine::Event<engine::SceneObject*, int> ItemClicked;        // a tap on a cell showing an item
  engine::Event<> SelectionLost;                               // ActiveItem left an item
  engine::Event<engine::ui::PointerEventData&, int> ItemDragged;  // a drag upwards out of a cell
  engine::Event<> PointerDown;
  engine::Event<> PointerUp;
  engine::Event<float> OffsetSet;  // after every offset change, with the offset asked for

  // Set-up and data.
  IDataSource* DataSource() const;
  // Stores the source and rebuilds the carousel for it.
  void SetDataSource(IDataSource* source);
  // Re-measures, re-lays the cells for the kept offset and starts a new
  // machine that settles it; screens call it after adding or deleting items.
  void ResetScrollingMachine();
  // The initial pool (before the first reset); the pool only grows from here.
  void SetCells(std::vector<engine::SceneObject*> cells);
  const Settings& GetSettings() const { return _settings; }

  // Reading.
  float ItemWidth() const { return _settings.itemWidth; }
  float CellWidth() const { return _settings.itemWidth + _settings.bufferWidth; }
  float Offset() const override { return _offset; }
  float MinOffset() const;
  int ActiveItem() const { return _activeItem; }
  int HoverItem() const { return _hoverItem; }
  std::vector<CellInfo> Items() const { return _items; }
  float CurrentScrollPercentage() const;
  bool IsActiveItemWithinThreshold() const;
  engine::SceneObject* FindCell(int index) const;
  int GetItemAtOffset(float offset) const;
  Selector::Items CalcItems(float offset) const;
  float ContainerWidth() const { return _containerWidth; }
  ScrollerMachine* GetScrollingMachine() const { return _scrollingMachine.get(); }

  // Moving.
  void SetOffset(float offset) override;
  void CutToItem(float targetItem);
  void GlideFromItemToItem(float startItem, float targetItem, float duration);
  void GlideToItem(float targetItem, float duration);

  // Pointer input of the carousel's own area (the fast scroller calls the Base forms).
  void OnPointerDown(engine::ui::PointerEventData& e) override;
  void OnPointerDownBase(engine::ui::PointerEventData& e, ScrollDragTypes type);
  void OnDrag(engine::ui::PointerEventData& e) override;
  void OnDragBase(engine::ui::PointerEventData& e);
  void OnPointerUp(engine::ui::PointerEventData& e) override;
  void OnPointerUpBase(engine::ui::PointerEventData& e);
  // Every movement of the finger counts: no drag threshold.
  void OnInitializePotentialDrag(engine::ui::PointerEventData& e) override { e.useDragThreshold = false; }

  // IScrollable.
  float CalcDelta(const engine::Vector2& oldPosition, const engine::Vector2& newPosition) override;
  float CalcAbsoluteOffset(const engine::Vector2& newPosition) override;

  void RemapReferences(const engine::ReferenceMap& map) override;

 protected:
  void Awake() override;
  void Update() override;
  void OnDisable() override;

 private:
  void SetActiveItem(int value);
  void SetHoverItem(int value);
  int ItemCount() const;
  // The record whose cell shows an item and holds the screen point.
  const CellInfo* FindShowingCellAt(const engine::Vector2& screenPoint) const;
  void TestSelectionLoss();
  bool HoldsOtherPointer(const engine::ui::PointerEventData& e) const { return _pressHeld && e.pointerId != _pressPointer; }

  // The cell pool.
  void ResetLayout();
  void LayoutPass(int count);
  void UpdateCell(CellInfo& record, const Selector::Item& item);
  void HideCell(CellInfo& record);
  static void MakeMissingCells(const std::shared_ptr<engine::SceneObject>& cellTemplate, engine::SceneObject* parent,
                               std::size_t count, std::vector<CellInfo>& records,
                               std::vector<engine::Ref<engine::SceneObject>>& cells);

  Settings _settings;
  std::vector<engine::Ref<engine::SceneObject>> _cells;
  float _containerWidth = 1920.0f;
  std::unique_ptr<IWrapMode> _wrapMode;
  engine::Ref<engine::ui::RectTransform> _scroller;
  std::shared_ptr<ScrollerMachine> _scrollingMachine;
  bool _isDragging = false;
  bool _hasDragAngle = false;
  double _pointerDownTime = 0.0;
  engine::Vector2 _pointerDownLoc{0.0f};
  Selector::CalcItemsSettings _calcItemsSettings;
  float _offset = 0.0f;
  IDataSource* _dataSource = nullptr;
  // When the source is an engine object, the carousel drops it once it is destroyed.
  engine::Ref<engine::Object> _dataSourceObject;
  bool _dataSourceIsObject = false;
  int _activeItem = -1;
  int _hoverItem = -1;
  std::vector<CellInfo> _items;
  // The one finger the carousel follows while it is down.
  bool _pressHeld = false;
  int _pressPointer = 0;
  // Scratch lists of the layout pass, kept to spare allocations.
  std::vector<Selector::Item> _visible;
  std::vector<char> _taken;
  std::vector<std::size_t> _free;
};

// The click feedback that list screens give a tapped cell.
class ScrollerControllerUtil {
 public:
  // The cell squashes by 5 % and springs back over 0.3 s; attach the
  // item's action to the tween's completion.
  static platform::tween::Tween DOScrollerControllerPunch(engine::Transform* transform);
  // Plays the audio source on the carousel's object.
  static void PlaySound(ScrollerController* sc);
};

}  // namespace ScrollingMachine
