/*
 * Works out which items of a scrolled row or grid are visible and where their centres lie. For a
 * row, the Items constructor checks the input and fixes the centred item, and the iterator then
 * computes one entry per step, so no list is stored unless AppendTo or ToVector collects it. The
 * iterator points back at its Items, which must outlive it. The grid builds its whole list in one
 * call.
 */
#include "ui/carousel/selector.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ScrollingMachine {

namespace {

// The shortest text that reads back as the same float.
std::string FloatText(float f) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  return std::string(buf, r.ptr);
}

}  // namespace

std::string Selector::Item::ToString() const { return "index:" + std::to_string(Index) + " offset:" + FloatText(Offset); }

// 2.5 gives 2 and 3.5 gives 4. The clamp comes before the cast because converting a float outside
// int's range is undefined.
int Selector::RoundHalfToEven(float f) {
  if (!std::isfinite(f)) return 0;
  // The default rounding mode rounds halves to even.
  return static_cast<int>(std::clamp(std::nearbyint(f), -2.0e9f, 2.0e9f));
}

int Selector::CalcWrappedIndex(int input, int numItems) {
  if (numItems <= 0) return -1;
  // The remainder keeps the sign of the input: -1 of 5 items gives 4. The outer modulo turns the 5
  // that -5 yields into 0.
  if (input < 0) return (numItems - (-(input % numItems))) % numItems;
  return input % numItems;
}

Selector::Items Selector::CalcItems(float containerWidth, float itemWidth, int numItems, float bufferWidth,
                                    float offset, bool wrap) {
  return Items(containerWidth, itemWidth, numItems, bufferWidth, offset, wrap);
}

Selector::Items::Items(float containerWidth, float itemWidth, int numItems, float bufferWidth, float offset, bool wrap)
    : _numItems(numItems), _wrap(wrap) {
  _step = itemWidth + bufferWidth;
  // The negated comparison also rejects a NaN step.
  if (numItems <= 0 || !(_step > 0.0f) || !std::isfinite(_step) || !std::isfinite(offset) ||
      !std::isfinite(containerWidth)) {
    return;  // nothing to show
  }
  _empty = false;
  _half = _step / 2.0f;
  const float f = -offset / _step;  // the item position at the container's centre
  _centre = RoundHalfToEven(f);
  // With step 100 and offset -230, f is 2.3, the centred item is 2 and its centre lies at 200 -
  // 230 = -30.
  _centreX = static_cast<float>(_centre) * _step - _step * f;
  _halfContainer = containerWidth / 2.0f;
}

Selector::Items::iterator::iterator(const Items& items) : _items(&items) {
  if (items._empty) return;
  _done = false;
  _left = false;
  _k = items._centre;
  _edge = items._centreX - items._half;
  Advance();
}

void Selector::Items::iterator::Advance() {
  const Items& s = *_items;
  while (true) {
    // The right side walks left edges up, the left side right edges down.
    const float dir = _left ? -1.0f : 1.0f;
    if (!(_edge * dir < s._halfContainer)) {
      if (_left) {
        _done = true;
        return;
      }
      _left = true;  // the left side starts next to the centred item
      _k = s._centre - 1;
      _edge = s._centreX - s._step + s._half;
      continue;
    }
    const int k = _k;
    const float centre = _edge + dir * s._half;
    _edge += dir * s._step;
    _k += _left ? -1 : 1;
    // A ring narrower than the container shows the same index more than once.
    if (s._wrap) {
      _current = {CalcWrappedIndex(k, s._numItems), centre};
      return;
    }
    // An index not yet inside the list is stepped over: walking right, -1 leads on to 0, while
    // reaching the item count ends that side.
    if (k >= 0 && k < s._numItems) {
      _current = {k, centre};
      return;
    }
    // Past the list's end on this side nothing further exists.
    if ((k < 0) == _left) _edge = dir * s._halfContainer;
  }
}

void Selector::Items::AppendTo(std::vector<Item>& out) const {
  for (const Item& item : *this) out.push_back(item);
}

std::vector<Selector::Item> Selector::Items::ToVector() const {
  std::vector<Item> out;
  AppendTo(out);
  return out;
}

// --- Collection ---------------------------------------------------------------------

std::string Collection::Item::ToString() const {
  return "index:" + std::to_string(Index) + " offset:(" + FloatText(Offset.x) + ", " + FloatText(Offset.y) + ")";
}

std::vector<Collection::Item> Collection::CalcItems(const CalcItemsSettings& s, int numItems, float offset) {
  std::vector<Item> out;
  if (!(s.ItemSize.x > 0.0f)) return out;
  const int columns = static_cast<int>(std::floor(s.ContainerSize.x / s.ItemSize.x));
  if (columns <= 0 || !std::isfinite(offset)) return out;
  // Rows run downwards, hence the negative y; the buffer counts on both sides of an item.
  const engine::Vector2 delta(s.ItemSize.x + 2.0f * s.BufferSize.x, -(s.ItemSize.y + 2.0f * s.BufferSize.y));
  if (!(delta.y < 0.0f)) return out;
  const engine::Vector2 topLeftCentre =
      engine::Vector2(-s.ContainerSize.x / 2.0f, s.ContainerSize.y / 2.0f) + delta / 2.0f + engine::Vector2(0.0f, offset);
  // Rows scrolled off the top are skipped: offset 250 with rows 100 high starts at row 2.
  const float firstRow = std::floor(offset / -delta.y);
  if (!(std::fabs(firstRow) < 1.0e9f)) return out;
  for (int i = static_cast<int>(firstRow) * columns; i < numItems; ++i) {
    const engine::Vector2 position = topLeftCentre +
                                     engine::Vector2(delta.x * static_cast<float>(i % columns),
                                                     delta.y * static_cast<float>(i / columns)) +
                                     engine::Vector2(s.MarginLeft, 0.0f);
    // Later items are never higher, so the loop can stop here.
    if (position.y - delta.y / 2.0f <= -s.ContainerSize.y / 2.0f) break;  // its top edge is below the container
    // A negative offset starts the loop at negative indices, which only stand for empty space
    // above the first row.
    if (i >= 0) out.push_back({i, position});
  }
  return out;
}

}  // namespace ScrollingMachine
