/*
 * Moves a row of cells under a finger, a glide or a settling animation, all through one number,
 * the offset: item i is centred at -i times the cell width. SetDataSource rebuilds the layout and
 * the state machine, and Update then ticks that machine, whose reset state moves the row through
 * SetOffset. SetOffset applies the wrap mode, lays out the pooled cells and raises the events.
 * Pointer events go to the same machine, which answers with a new state. Until a source is set
 * there is no machine, so presses raise events but move nothing.
 */
#include "ui/carousel/scroller_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "framework/anim/animation_constants.h"
#include "platform/tween/transform_tweens.h"

namespace ScrollingMachine {

using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;

namespace {

// Tap timing and the settling animations all read this one clock, so their times can be subtracted
// from each other. Keep them in double until after the subtraction; a float loses fine steps as
// the clock grows.
double Now() { return engine::Time::realtimeSinceStartup(); }

}  // namespace

// --- Wrap modes ----------------------------------------------------------------------

int ScrollerController::WrapMode::GetItemAtOffset(float offset, int itemCount, float itemWidth,
                                                  float bufferWidth) const {
  if (itemCount <= 0) return -1;
  // An offset counts cells to the left, hence the minus. With 5 items and cells of 100, offset
  // -700 gives x = 7 and item 2, while offset 100 gives x = -1, remainder -1, and so item 4.
  const int x = Selector::RoundHalfToEven(-offset / (itemWidth + bufferWidth));
  const int r = x % itemCount;  // keeps the sign of x
  return r < 0 ? r + itemCount : r;
}

float ScrollerController::WrapMode::SetOffset(float, float newOffset, float, float) const { return newOffset; }

Selector::CalcItemsSettings ScrollerController::WrapMode::MakeCalcItemsSettings(float containerWidth, float itemWidth,
                                                                               float bufferWidth) const {
  return Selector::CalcItemsSettings(containerWidth, itemWidth, bufferWidth, true);
}

// Reduces the position to less than one turn either way, with its sign kept: for 5 items and cells
// of 100, offset -1230 is position 12.3 and gives 2.3. An empty list skips the fmod, which would
// give NaN for a divisor of 0.
float ScrollerController::WrapMode::CalcGlideStartItem(float offset, int numItems, float itemWidth,
                                                      float bufferWidth) const {
  const float position = -offset / (itemWidth + bufferWidth);
  if (numItems <= 0) return position;
  return std::fmod(position, static_cast<float>(numItems));
}

int ScrollerController::NoWrapMode::GetItemAtOffset(float offset, int itemCount, float itemWidth,
                                                    float bufferWidth) const {
  if (itemCount <= 0) return -1;
  const int x = Selector::RoundHalfToEven(-offset / (itemWidth + bufferWidth));
  // Past either end the nearest end item counts, so an overscrolled row still has an item to
  // highlight.
  return std::clamp(x, 0, itemCount - 1);
}

// Divides the wanted step by the coefficient raised to the overshoot measured in rates: at the
// limit the divisor is 1, one rate beyond it is the coefficient, two rates beyond it its square.
// The step therefore changes smoothly as the row crosses the limit, without a jump.
float ScrollerController::NoWrapMode::ExponentialDropOff(float oldOffset, float newOffset, float limit, float rate) {
  return oldOffset + (newOffset - oldOffset) / std::pow(END_SPRING_COEFFICENT, std::fabs(newOffset - limit) / rate);
}

// Offsets inside the range, both ends included, are taken exactly, so a settle that ends on a
// limit lands on it even though its steps outside were damped.
float ScrollerController::NoWrapMode::SetOffset(float oldOffset, float newOffset, float offsetMin,
                                               float offsetMax) const {
  if (newOffset > offsetMax) return ExponentialDropOff(oldOffset, newOffset, offsetMax, END_SPRING_RATE);
  if (newOffset < offsetMin) return ExponentialDropOff(oldOffset, newOffset, offsetMin, END_SPRING_RATE);
  return newOffset;
}

Selector::CalcItemsSettings ScrollerController::NoWrapMode::MakeCalcItemsSettings(float containerWidth,
                                                                                 float itemWidth,
                                                                                 float bufferWidth) const {
  return Selector::CalcItemsSettings(containerWidth, itemWidth, bufferWidth, false);
}

float ScrollerController::NoWrapMode::CalcGlideStartItem(float offset, int, float itemWidth, float bufferWidth) const {
  return -offset / (itemWidth + bufferWidth);
}

// --- States ------------------------------------------------------------------------------

ScrollerController::StatePtr ScrollerController::RestState::Tick(ScrollerController& c,
                                                                 IFactory<ScrollerController>& factory) {
  StatePtr next = ScrollingMachine::RestState<ScrollerController>::Tick(c, factory);
  // Runs on each resting tick, which is cheap because SetActiveItem ignores an unchanged value. An
  // empty list yields -1 and so clears the highlight.
  c.SetActiveItem(c.GetItemAtOffset(c.Offset()));
  return next;
}

ScrollerController::StatePtr ScrollerController::DraggingState::Tick(ScrollerController& c,
                                                                     IFactory<ScrollerController>& factory) {
  StatePtr next = ScrollingMachine::DraggingState<ScrollerController>::Tick(c, factory);
  // Tested after the shared tick, so any offset that tick sets is the one judged. The highlight is
  // dropped here but not moved to a neighbour; resting or resetting picks the next item.
  c.TestSelectionLoss();
  return next;
}

ScrollerController::StatePtr ScrollerController::GlidingState::Tick(ScrollerController& c,
                                                                    IFactory<ScrollerController>& factory) {
  StatePtr next = ScrollingMachine::GlidingState<ScrollerController>::Tick(c, factory);
  c.TestSelectionLoss();
  return next;
}

// For a glide whose ends are known in advance. Its clock starts here, at construction, whereas a
// state built with a calculator starts its clock on its first tick.
ScrollerController::ResettingState::ResettingState(float startOffset, float targetOffset, float duration)
    : _knowsTarget(true) {
  const double now = Now();
  // The order is target offset, start offset, start time, end time. Target and start are both
  // floats, so swapping them compiles and runs the animation backwards.
  _target = {targetOffset, startOffset, now, now + static_cast<double>(duration)};
}

ScrollerController::StatePtr ScrollerController::ResettingState::Tick(ScrollerController& c,
                                                                      IFactory<ScrollerController>& factory) {
  // The target is worked out on the first tick, not when the factory makes the state, so it starts
  // from the offset and item count of that moment.
  if (!_knowsTarget) {
    // An end time before the start time means there is nothing to animate: the duration comes out
    // as -1 and the tick goes straight to rest.
    _target = _targetCalculator ? _targetCalculator(c) : Target{c.Offset(), c.Offset(), Now(), Now() - 1.0};
    _knowsTarget = true;
  }
  // The settling item is active from the first frame on.
  c.SetActiveItem(c.GetItemAtOffset(_target.TargetOffset));
  const double d = _target.EndTime - _target.StartTime;
  // Zero and negative durations skip the division and jump to the target, which is how CutToItem
  // works.
  if (d > 0.0) {
    const float p = static_cast<float>((Now() - _target.StartTime) / d);
    if (p < 1.0f) {
      // Each frame is computed from the fixed start and target, not from the current offset, so
      // rounding or damping in earlier frames does not add up. From -530 to -400, an eased
      // progress of 0.5 asks for -465.
      c.SetOffset(_target.StartOffset +
                  EasingFunctions::BezierEaseInEaseOut(p) * (_target.TargetOffset - _target.StartOffset));
      return Self();
    }
  }
  // Sets the exact target before resting, since the last animated frame falls short of it.
  c.SetOffset(_target.TargetOffset);
  return factory.MakeRestState();
}

// A press stops the settling where the last tick left it, and the drag begins from the press
// position. The active item stays until the drag's own ticks find it too far away.
ScrollerController::StatePtr ScrollerController::ResettingState::OnPointerDown(ScrollerController&,
                                                                               engine::ui::PointerEventData& e,
                                                                               IFactory<ScrollerController>& factory,
                                                                               ScrollDragTypes type) {
  return factory.MakeDraggingState(PointerScreenPosition(e), type);
}

// --- Factories --------------------------------------------------------------------------

ScrollerController::StatePtr ScrollerController::StateFactory::MakeRestState() { return std::make_shared<RestState>(); }
ScrollerController::StatePtr ScrollerController::StateFactory::MakeDraggingState(Vector2 lastDrag, ScrollDragTypes type) {
  return std::make_shared<DraggingState>(lastDrag, type);
}
// Limits the release velocity in both directions, so a hard flick cannot start a paginated glide
// faster than GLIDE_SPEED_LIMIT; the non-paginated factory passes the velocity on unlimited.
ScrollerController::StatePtr ScrollerController::PaginatedStateFactory::MakeGlidingState(float velocity) {
  return std::make_shared<GlidingState>(std::clamp(velocity, -GLIDE_SPEED_LIMIT, GLIDE_SPEED_LIMIT),
                                        GLIDE_DECELERATION);
}
ScrollerController::StatePtr ScrollerController::PaginatedStateFactory::MakeResettingState() {
  return std::make_shared<ResettingState>(&ScrollerController::PaginationCalcTarget);
}

ScrollerController::StatePtr ScrollerController::NonPaginatedStateFactory::MakeGlidingState(float velocity) {
  return std::make_shared<GlidingState>(velocity, GLIDE_DECELERATION);
}
ScrollerController::StatePtr ScrollerController::NonPaginatedStateFactory::MakeResettingState() {
  return std::make_shared<ResettingState>(&ScrollerController::NonPaginationCalcTarget);
}

// Length in world units of one local unit along x: 2 under a parent scaled by 2, and 1 when there
// is no transform.
float ScrollerController::ContentScaleFactor(ScrollerController& controller) {
  engine::Transform* t = controller.transform();
  return t ? glm::length(t->TransformVector(Vector3(1.0f, 0.0f, 0.0f))) : 1.0f;
}

// The duration follows from the distance, so short and long snaps share one average speed: 50
// units at a speed of 1000 take 0.05 s. A content scale of 0 gives speed 0, and then the snap is
// immediate instead of dividing by zero.
ScrollerController::ResettingState::Target ScrollerController::CalcAnimatedTarget(ScrollerController& controller,
                                                                                 double startTime,
                                                                                 float targetOffset) {
  const float offset = controller.Offset();
  const float speed = SNAP_SPEED_FACTOR * ContentScaleFactor(controller);
  const double duration = speed > 0.0f ? static_cast<double>(std::fabs(offset - targetOffset) / speed) : 0.0;
  return {targetOffset, offset, startTime, startTime + duration};
}

ScrollerController::ResettingState::Target ScrollerController::PaginationCalcTarget(ScrollerController& controller) {
  // The first visible item is the centred one, or the nearest that exists.
  float c = 0.0f;
  for (const Selector::Item& item : controller.CalcItems(controller.Offset())) {
    c = item.Offset;
    break;
  }
  // An item's offset is its distance from the centre, so subtracting it centres the item. With
  // cells of 100 and offset -230, item 2 stands at -30 and the target is -200. With no items c
  // stays 0 and the row settles where it is.
  return CalcAnimatedTarget(controller, Now(), controller.Offset() - c);
}

// The resting range runs from MinOffset to 0, for example -400 to 0 for 5 items and cells of 100.
// Offset 30 goes back to 0 and -450 to -400; anything between stays, even halfway between two
// items.
ScrollerController::ResettingState::Target ScrollerController::NonPaginationCalcTarget(ScrollerController& controller) {
  const float offset = controller.Offset();
  const double now = Now();
  if (offset > 0.0f) return CalcAnimatedTarget(controller, now, 0.0f);
  if (offset < controller.MinOffset()) return CalcAnimatedTarget(controller, now, controller.MinOffset());
  return {offset, offset, now, now - 1.0};  // in range: rests at once
}

// Compares the names the states report, so changing a state's name makes this return false without
// any compile error.
bool ScrollerController::StateHasHiglight(const IState<ScrollerController>* state) {
  return state && (state->Name() == "rest" || state->Name() == "reset");
}

// --- The controller ----------------------------------------------------------------------

ScrollerController::ScrollerController() : ScrollerController(Settings()) {}

ScrollerController::ScrollerController(Settings settings)
    : _settings(std::move(settings)), _containerWidth(_settings.containerWidth) {}

// Takes over settings, cell references and width; everything else starts at its default. A copy
// therefore has no data source, offset or machine of its own until SetDataSource is called on it,
// and its cell references are the original's until RemapReferences has run.
ScrollerController::ScrollerController(const ScrollerController& other)
    : Component(other), _settings(other._settings), _cells(other._cells), _containerWidth(other._containerWidth) {}

void ScrollerController::RemapReferences(const engine::ReferenceMap& map) {
  for (auto& c : _cells) map.Remap(c);
}

void ScrollerController::Awake() {
  // Null when the transform is not a RectTransform. The configured container width then stays in
  // use, and CalcDelta falls back to the plain transform.
  _scroller = dynamic_cast<engine::ui::RectTransform*>(transform());
  if (_settings.wrap) {
    _wrapMode = std::make_unique<WrapMode>();
  } else {
    _wrapMode = std::make_unique<NoWrapMode>();
  }
}

void ScrollerController::Update() {
  // The local shared pointer keeps the machine alive through the tick. A tick raises events, and a
  // listener that sets a new data source replaces _scrollingMachine while the old one is still
  // running.
  if (auto machine = _scrollingMachine) machine->Tick(*this);
}

// The release of a held press may not arrive while the component is disabled. Forgetting the press
// here keeps it from blocking other fingers later; the machine's state is left as it is.
void ScrollerController::OnDisable() {
  _pressHeld = false;
  _isDragging = false;
  _hasDragAngle = false;
}

ScrollerController::IDataSource* ScrollerController::DataSource() const {
  // A plain pointer cannot tell that its object is gone, so sources that are engine objects are
  // also held by a reference. The flag separates a destroyed object from a source that was never
  // one; the latter must outlive its use here.
  if (_dataSourceIsObject && _dataSourceObject == nullptr) return nullptr;  // destroyed
  return _dataSource;
}

// Null is allowed and empties the list. Setting the same source again is a full refresh, because
// the reset gives each cell record a blank index and so has the visible cells set up anew.
void ScrollerController::SetDataSource(IDataSource* source) {
  _dataSource = source;
  auto* object = dynamic_cast<engine::Object*>(source);
  _dataSourceObject = object;
  _dataSourceIsObject = object != nullptr;
  ResetScrollingMachine();
}

// Changes the pool list alone. The records used for layout are rebuilt from it in ResetLayout, so
// set the cells before the data source.
void ScrollerController::SetCells(std::vector<SceneObject*> cells) {
  _cells.clear();
  for (SceneObject* c : cells) _cells.emplace_back(c);
}

// Asked of the source on each call, not cached. A negative count is treated as an empty list.
int ScrollerController::ItemCount() const {
  IDataSource* source = DataSource();
  return source ? std::max(0, source->GetItemCount()) : 0;
}

// An empty list rests at 0 like a list of one.
float ScrollerController::MinOffset() const { return static_cast<float>(1 - std::max(1, ItemCount())) * CellWidth(); }

void ScrollerController::ResetScrollingMachine() {
  // Awake may thus run a second time when the engine wakes the component; that merely replaces the
  // wrap mode with one chosen from the same setting.
  if (!_wrapMode) Awake();  // reset before the component woke: a source set on a template
  if (auto* rect = _scroller.Get()) _containerWidth = rect->rect().width;
  // Width first, then these settings, then ResetLayout: the layout computes its visible items from
  // both.
  _calcItemsSettings = _wrapMode->MakeCalcItemsSettings(_containerWidth, _settings.itemWidth, _settings.bufferWidth);
  ResetLayout();
  if (_activeItem != -1 && !SelectionLost.Empty()) {
    engine::Log::Warning(std::string("Resetting scrolling machine with an active item.\n") + std::string(20, ' ') +
                         "This may cause an unwanted SelectionLost event to trigger.");
    SetActiveItem(-1);
  }
  std::shared_ptr<IFactory<ScrollerController>> factory;
  if (_settings.paginated) {
    factory = std::make_shared<PaginatedStateFactory>();
  } else {
    factory = std::make_shared<NonPaginatedStateFactory>();
  }
  // The offset survives the reset, and beginning in the reset state brings it back to a valid
  // place. If a non-paginated list shrinks to 3 items with cells of 100 while at -900, the first
  // tick aims for -200.
  _scrollingMachine = std::make_shared<ScrollerMachine>(factory, factory->MakeResettingState());
}

// A fraction, not a number out of 100: with 5 items and cells of 100, offset -100 gives 0.25. It
// is not clamped, so it passes below 0 or above 1 when the row is beyond its ends. One item or
// none gives 0, which avoids dividing by zero.
float ScrollerController::CurrentScrollPercentage() const {
  const int count = ItemCount();
  if (count <= 1) return 0.0f;
  return -_offset / (static_cast<float>(count - 1) * CellWidth());
}

// The threshold is measured in cells: with cells of 100, offset -230 is 0.3 away from item 2.
// TestSelectionLoss uses the same measure, and a distance equal to the threshold still counts as
// within.
bool ScrollerController::IsActiveItemWithinThreshold() const {
  if (_activeItem == -1) return false;
  return std::fabs(-_offset / CellWidth() - static_cast<float>(_activeItem)) <= _settings.selectionLostThreshold;
}

// Null when no cell shows the item. If several cells show the same index, the last record wins.
SceneObject* ScrollerController::FindCell(int index) const {
  SceneObject* found = nullptr;
  for (const CellInfo& r : _items) {
    if (r.index == index) found = r.cell.Get();
  }
  return found;
}

int ScrollerController::GetItemAtOffset(float offset) const {
  if (!_wrapMode) return -1;
  return _wrapMode->GetItemAtOffset(offset, ItemCount(), _settings.itemWidth, _settings.bufferWidth);
}

Selector::Items ScrollerController::CalcItems(float offset) const {
  return Selector::CalcItems(_containerWidth, _settings.itemWidth, ItemCount(), _settings.bufferWidth, offset,
                             _calcItemsSettings.Wrap);
}

void ScrollerController::SetActiveItem(int value) {
  if (value == _activeItem) return;
  // SelectionLost fires while _activeItem still holds the old item, ItemHighlighted after it holds
  // the new one. Going from 2 to 3 raises both, from 2 to -1 only the first, from -1 to 2 only the
  // second.
  if (_activeItem != -1) SelectionLost.Invoke();
  _activeItem = value;
  if (value != -1) ItemHighlighted.Invoke(value);
}

// Unlike ItemHighlighted, this event also fires for -1, so its listeners must expect it when the
// list becomes empty.
void ScrollerController::SetHoverItem(int value) {
  if (value == _hoverItem) return;
  _hoverItem = value;
  ItemHover.Invoke(value);
}

void ScrollerController::TestSelectionLoss() {
  if (_activeItem == -1) return;
  if (std::fabs(-_offset / CellWidth() - static_cast<float>(_activeItem)) > _settings.selectionLostThreshold) {
    SetActiveItem(-1);
  }
}

// --- Moving -------------------------------------------------------------------------------

void ScrollerController::SetOffset(float offset) {
  // A NaN let in here would stick, since damping builds the new offset from the old one, and it
  // would reach the cell positions as well.
  if (!std::isfinite(offset)) {
    engine::Log::Error("ScrollerController: an offset that is not a number was refused");
    return;
  }
  if (!_wrapMode) return;  // not awake yet
  const int count = ItemCount();
  // The upper limit is 0 because item 0 is centred there; later items need negative offsets.
  _offset = _wrapMode->SetOffset(_offset, offset, MinOffset(), 0.0f);
  LayoutPass(count);
  SetHoverItem(_wrapMode->GetItemAtOffset(_offset, count, _settings.itemWidth, _settings.bufferWidth));
  // Raised last, so listeners find the cells placed and the hover item current. They receive the
  // requested offset, which differs from the stored one where the wrap mode damped it.
  OffsetSet.Invoke(offset);
}

void ScrollerController::CutToItem(float targetItem) {
  auto machine = _scrollingMachine;
  if (!machine) {
    engine::Log::Error("Attempting to 'CutToItem' before the scrolling machine was initialized");
    return;
  }
  const float target = -(CellWidth() * targetItem);
  // Equal start and target with no duration: the jump takes place on the reset state's next tick,
  // not inside this call.
  machine->SetState(std::make_shared<ResettingState>(target, target, 0.0f));
}

// Positions are in items and may be fractional or, on a ring, lie outside the list. The first tick
// places the row at or near startItem wherever it stood before, so a start that does not match the
// current view shows as a jump.
void ScrollerController::GlideFromItemToItem(float startItem, float targetItem, float duration) {
  auto machine = _scrollingMachine;
  if (!machine) {
    engine::Log::Error("Attempting to 'GlideToItem' before the scrolling machine was initialized");
    return;
  }
  machine->SetState(
      std::make_shared<ResettingState>(-(CellWidth() * startItem), -(CellWidth() * targetItem), duration));
}

void ScrollerController::GlideToItem(float targetItem, float duration) {
  // This check also covers _wrapMode, which ResetScrollingMachine sets before it makes the
  // machine.
  if (!_scrollingMachine) {
    engine::Log::Error("Attempting to 'GlodeToItem' before the scrolling machine was initialized");
    return;
  }
  const int n = ItemCount();
  const float s = _wrapMode->CalcGlideStartItem(_offset, n, _settings.itemWidth, _settings.bufferWidth);
  float start = s;
  if (_settings.wrap) {
    // The shorter way round the ring; the ring repeats, so a start moved by a
    // whole turn shows the same cells.
    const float d = targetItem - s;
    const float turns = static_cast<float>(n);
    if (std::fabs(d + turns) < std::fabs(d)) {
      start = s - turns;
    } else if (std::fabs(d - turns) < std::fabs(d)) {
      // With 5 items, going from 0.3 to 4 directly is 3.7 cells. Starting from 5.3 shows the same
      // view and leaves 1.3 cells, moving backwards across the end of the list.
      start = s + turns;
    }
  }
  GlideFromItemToItem(start, targetItem, duration);
}

// --- Pointer input -------------------------------------------------------------------------

const ScrollerController::CellInfo* ScrollerController::FindShowingCellAt(const Vector2& screenPoint) const {
  // The result points into _items and is valid only until the records are rebuilt or added to, so
  // copy what is needed before calling anything that can move the row. Where cells overlap, the
  // first record wins.
  IDataSource* source = DataSource();
  if (!source) return nullptr;
  const Vector3 point(screenPoint, 0.0f);
  for (const CellInfo& r : _items) {
    // A hidden cell keeps its last place; it must not hide a showing one.
    if (r.index == -1) continue;
    if (SceneObject* cell = r.cell.Get(); cell && source->CellContainsPoint(cell, point)) return &r;
  }
  return nullptr;
}

void ScrollerController::OnPointerDown(engine::ui::PointerEventData& e) { OnPointerDownBase(e, ScrollDragTypes::Relative); }

void ScrollerController::OnPointerDownBase(engine::ui::PointerEventData& e, ScrollDragTypes type) {
  // The carousel follows one finger; others pressing meanwhile are ignored.
  if (HoldsOtherPointer(e)) return;
  _pressHeld = true;
  _pressPointer = e.pointerId;
  if (auto machine = _scrollingMachine) {
    // Time and place of the press are kept for OnPointerUp, which tells a tap from a drag, and for
    // OnDrag, which measures the direction from here.
    _pointerDownTime = Now();
    _pointerDownLoc = e.position;
    machine->OnPointerDown(*this, e, type);
    _isDragging = true;
    _hasDragAngle = false;
  }
  PointerDown.Invoke();
}

void ScrollerController::OnDrag(engine::ui::PointerEventData& e) {
  if (HoldsOtherPointer(e)) return;
  // Without an ItemDragged listener the direction is not examined, and every drag scrolls.
  if (_scrollingMachine && _isDragging && !_hasDragAngle && !ItemDragged.Empty()) {
    const Vector2 d = e.position - _pointerDownLoc;
    if (glm::length(d) >= MIN_DRAG_MAGNITUDE) {
      // The direction is judged once per press, on its first real move.
      _hasDragAngle = true;
      const float degrees = std::atan2(d.y, d.x) * 57.29578f;
      // Only a move towards positive y qualifies. A move of (10, 60) is about 80.5 degrees, 9.5
      // away from straight up; a move straight down is -90 and so 180 away.
      if (std::fabs(degrees - 90.0f) < DRAG_OUT_MAX_ANGLE) {
        if (const CellInfo* record = FindShowingCellAt(_pointerDownLoc)) {
          // Copied before the release below, whose listeners may change the records.
          const int index = record->index;
          // Ends the carousel's own press before the item is handed over. It clears _isDragging,
          // so the OnDragBase call at the end no longer scrolls with this finger unless a listener
          // starts a new press.
          OnPointerUpBase(e);
          ItemDragged.Invoke(e, index);
        }
      }
    }
  }
  OnDragBase(e);
}

void ScrollerController::OnDragBase(engine::ui::PointerEventData& e) {
  if (HoldsOtherPointer(e)) return;
  if (auto machine = _scrollingMachine; machine && _isDragging) machine->OnDrag(*this, e);
}

void ScrollerController::OnPointerUp(engine::ui::PointerEventData& e) {
  if (HoldsOtherPointer(e)) return;
  if (!_scrollingMachine) {
    _pressHeld = false;
    return;
  }
  // A tap has to be both short and nearly still. The click is raised before the release, so its
  // listeners run while the press is still held.
  const bool quick = Now() - _pointerDownTime < static_cast<double>(TAP_SECONDS);
  if (quick && glm::length(e.position - _pointerDownLoc) < TAP_DISTANCE) {
    if (const CellInfo* record = FindShowingCellAt(e.position)) {
      ItemClicked.Invoke(record->cell.Get(), record->index);
    }
  }
  OnPointerUpBase(e);
}

void ScrollerController::OnPointerUpBase(engine::ui::PointerEventData& e) {
  if (HoldsOtherPointer(e)) return;
  _pressHeld = false;
  if (auto machine = _scrollingMachine) {
    // The machine handles the release first, so PointerUp listeners find it already out of the
    // press.
    machine->OnPointerUp(*this, e);
    _isDragging = false;
    _hasDragAngle = false;
  }
  PointerUp.Invoke();
}

// Screen points are taken as world points and brought into the row's local space, so the row keeps
// up with the finger at any scale: under a scale of 2, a move of 100 gives 50. Only x counts.
float ScrollerController::CalcDelta(const Vector2& oldPosition, const Vector2& newPosition) {
  engine::Transform* t = _scroller.Get() ? static_cast<engine::Transform*>(_scroller.Get()) : transform();
  const Vector3 a = TransformExtensions::WorldToLocalPoint(t, Vector3(oldPosition, 0.0f));
  const Vector3 b = TransformExtensions::WorldToLocalPoint(t, Vector3(newPosition, 0.0f));
  return b.x - a.x;
}

// Maps the screen's width onto the length of the list, centred on 0. On a screen 1000 wide with 10
// items and cells of 100, x = 0 gives -500, x = 500 gives 0 and x = 1000 gives 500. A reported
// width of 0 is raised to 1 to avoid dividing by zero.
float ScrollerController::CalcAbsoluteOffset(const Vector2& newPosition) {
  const float width = static_cast<float>(std::max(1, engine::Screen::width()));
  return (newPosition.x / width - 0.5f) * (static_cast<float>(ItemCount()) * CellWidth());
}

// --- The cell pool ------------------------------------------------------------------------

void ScrollerController::ResetLayout() {
  // Destroyed cells drop out of the pool here. Index -1 in each new record makes UpdateCell ask
  // the source for content again, even if the cell showed the same item before.
  _items.clear();
  for (const auto& cell : _cells) {
    if (cell) _items.push_back(CellInfo{-1, cell});
  }
  _visible.clear();
  CalcItems(_offset).AppendTo(_visible);
  for (std::size_t i = 0; i < _items.size(); ++i) {
    if (i < _visible.size()) {
      UpdateCell(_items[i], _visible[i]);
    } else {
      HideCell(_items[i]);
    }
  }
}

void ScrollerController::LayoutPass(int count) {
  _visible.clear();
  Selector::CalcItems(_calcItemsSettings, count, _offset).AppendTo(_visible);
  // The pool grows before the records are walked, because adding to _items invalidates references
  // into it. Without a template the pool keeps its size and the shortage is logged further down.
  if (_items.size() < _visible.size() && _settings.cellTemplate) {
    MakeMissingCells(_settings.cellTemplate, sceneObject(), _visible.size(), _items, _cells);
  }
  _taken.assign(_visible.size(), 0);
  _free.clear();
  // Cells keep their items while they stay visible.
  for (std::size_t r = 0; r < _items.size(); ++r) {
    CellInfo& record = _items[r];
    bool kept = false;
    if (record.index != -1) {
      for (std::size_t j = 0; j < _visible.size(); ++j) {
        // On a short ring the same index can be visible twice. Marking places as taken gives each
        // of the two cells its own place instead of putting both on the first.
        if (!_taken[j] && _visible[j].Index == record.index) {
          UpdateCell(record, _visible[j]);
          _taken[j] = 1;
          kept = true;
          break;
        }
      }
    }
    if (!kept) _free.push_back(r);
  }
  std::size_t nextFree = 0;
  for (std::size_t j = 0; j < _visible.size(); ++j) {
    if (_taken[j]) continue;
    if (nextFree >= _free.size()) {
      engine::Log::Error("Scroller doesn't have enough cells");
      break;
    }
    // Scrolling from items 2, 3, 4 to 3, 4, 5 keeps two cells and refills just the one that showed
    // 2. A free record cannot already hold the index it receives, or the loop above would have
    // kept it.
    UpdateCell(_items[_free[nextFree++]], _visible[j]);
  }
  for (; nextFree < _free.size(); ++nextFree) HideCell(_items[_free[nextFree]]);
}

void ScrollerController::UpdateCell(CellInfo& record, const Selector::Item& item) {
  SceneObject* cell = record.cell.Get();
  if (!cell) return;
  engine::Transform* t = cell->transform();
  const Vector3 position(item.Offset, 0.0f, 0.0f);
  if (t->localPosition() != position) t->SetLocalPosition(position);
  if (_settings.selectedItemScaleCurve) {
    // A centred item passes 1 to the curve, an item one cell away 0, and items further out
    // negative values, which the curve must accept. With a selected scale of 1.2, a curve result
    // of 0.75 gives 1.15.
    const float k = (_settings.selectedItemScale - 1.0f) *
                        _settings.selectedItemScaleCurve(1.0f - std::fabs(item.Offset / CellWidth())) +
                    1.0f;
    const Vector3 scale(k, k, 1.0f);
    if (t->localScale() != scale) t->SetLocalScale(scale);
  }
  if (item.Index != record.index) {
    // The layout loops hold references into _items during this call, so SetupCell must not set a
    // data source or otherwise reset the scroller. It runs before the cell is switched on, so a
    // newly shown cell already has its content.
    if (IDataSource* source = DataSource()) source->SetupCell(cell, item.Index);
    record.index = item.Index;
  }
  cell->SetActive(true);
}

void ScrollerController::HideCell(CellInfo& record) {
  // Forgetting the item forces a fresh setup when the cell is used again and takes it out of the
  // search for pressed cells.
  record.index = -1;
  if (SceneObject* cell = record.cell.Get()) cell->SetActive(false);
}

void ScrollerController::MakeMissingCells(const std::shared_ptr<SceneObject>& cellTemplate, SceneObject* parent,
                                          std::size_t count, std::vector<CellInfo>& records,
                                          std::vector<engine::Ref<SceneObject>>& cells) {
  while (records.size() < count) {
    SceneObject* cell = SceneObject::Instantiate(*cellTemplate, parent, false);
    // Added to the pool list as well as the records, so that the next ResetLayout still finds the
    // cells made here.
    cells.emplace_back(cell);
    records.push_back(CellInfo{-1, cell});
  }
}

// --- Click feedback -------------------------------------------------------------------------

platform::tween::Tween ScrollerControllerUtil::DOScrollerControllerPunch(engine::Transform* transform) {
  // The punch is negative in x and y, so the element dips smaller on a click; z is left alone.
  return platform::tween::PunchScale(transform, Vector3(-0.05f, -0.05f, 0.0f),
                                     Skitmaster::AnimationConstants::DEFAULT_ANIMATION_DURATION, 1, 1.0f);
}

void ScrollerControllerUtil::PlaySound(ScrollerController* sc) {
  // The audio source must sit on the same object as the controller. A null controller and a
  // missing source end the same way, with a logged error and no sound.
  engine::AudioSource* source = sc ? sc->GetComponent<engine::AudioSource>() : nullptr;
  if (!source) {
    engine::Log::Error("unable to find audio source");
    return;
  }
  source->Play();
}

}  // namespace ScrollingMachine
