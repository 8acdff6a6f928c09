/*
 * Spreads points along the screen's edge by turning a two-dimensional problem into one on a
 * circle. CalcEdgeWrap flattens each point to a collapsed position, groups overlapping items into
 * spans, merges spans until none collide, and then turns each item's slot back into an edge point.
 * Size owns the mapping between raw and collapsed positions; its zones must be complete before the
 * first position is flattened, since adding one moves the positions and changes the perimeter.
 */
#include "stage/medallions/edge_wrap.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

#include "engine/core/log.h"

namespace Skitmaster {

// --- Size ---

EdgeWrap::Size::Size(float rawWidth, float rawHeight, float cornerSize)
    : _rawWidth(rawWidth),
      _rawHeight(rawHeight),
      _cornerSize(cornerSize),
      _width(rawWidth - cornerSize),
      _height(rawHeight - cornerSize) {
  // For a 1000 x 600 screen with c = 150 the zones cover 0-75, 925-1075, 1525-1675, 2525-2675 and
  // 3125-3200. That cuts out 600 of the raw 3200 and leaves a collapsed perimeter of 2600.
  const float w = rawWidth;
  const float h = rawHeight;
  const float c = cornerSize;
  // The corner at the origin is split into its two halves, at both ends of
  // the raw range, so that no zone crosses the origin.
  _deadZones = {DeadZoneInfo(c / 4.0f, c / 2.0f), DeadZoneInfo(w, c), DeadZoneInfo(w + h, c),
                DeadZoneInfo(2.0f * w + h, c), DeadZoneInfo(2.0f * (w + h) - c / 4.0f, c / 2.0f)};
  ComputeCollapsedStarts();
}

void EdgeWrap::Size::AddDeadZones(const std::vector<DeadZoneInfo>& newDeadzones) {
  _deadZones.insert(_deadZones.end(), newDeadzones.begin(), newDeadzones.end());
  ComputeCollapsedStarts();
}

// Must follow every change to the zones. The sort lets `cut` hold the length removed before each
// zone, and lets CollapseCorners and ExpandCorners stop at the first zone beyond their value. In
// the 1000 x 600 example the collapsed starts are 0, 850, 1300, 2150 and 2600.
void EdgeWrap::Size::ComputeCollapsedStarts() {
  std::stable_sort(_deadZones.begin(), _deadZones.end(), [](const DeadZoneInfo& a, const DeadZoneInfo& b) {
    return a.DeadZone().RawStart() < b.DeadZone().RawStart();
  });
  float cut = 0.0f;
  for (DeadZoneInfo& zone : _deadZones) {
    zone.SetCollapsedStart(zone.DeadZone().RawStart() - cut);
    cut += zone.DeadZone().Length;
  }
  _perimeter = RawPerimeter() - cut;
}

float EdgeWrap::Size::Normalize(float val) const {
  const float p = Perimeter();
  // fmod keeps the sign of `val`, so a negative value needs one perimeter added: -50 on 2600
  // becomes 2550.
  const float r = std::fmod(val, p);
  return val >= 0.0f ? r : p + r;
}

float EdgeWrap::Size::CollapseCorners(float val) const {
  const float raw = RawPerimeter();
  float s = std::fmod(val, raw);
  if (val < 0.0f) s += raw;
  float result = s;
  for (const DeadZoneInfo& zone : _deadZones) {
    // Zones are compared with the raw `s`, not with the shrinking `result`. In the example 1200
    // lies past two zones and gives 1200 - 75 - 150 = 975, while 1000 lies inside the second and
    // gives that zone's collapsed start, 850.
    if (!(s > zone.DeadZone().RawStart())) break;
    if (s <= zone.DeadZone().RawStop()) {
      result = zone.CollapsedStart();
    } else {
      result -= zone.DeadZone().Length;
    }
  }
  return result;
}

float EdgeWrap::Size::ExpandCorners(float val) const {
  const float n = Normalize(val);
  float result = n;
  for (const DeadZoneInfo& zone : _deadZones) {
    // The >= sends a position on a zone's collapsed start to the far end of the zone: 850 gains 75
    // and 150 and becomes 1075. A strict comparison would give 925, the near end.
    if (!(n >= zone.CollapsedStart())) break;
    result += zone.DeadZone().Length;
  }
  return result;
}

std::string EdgeWrap::Size::ToString() const {
  std::ostringstream out;
  out << "(EdgeWrap:Size width:" << _rawWidth << " height:" << _rawHeight << " cornerSize:" << _cornerSize << ")";
  return out.str();
}

// --- Span ---

EdgeWrap::Span::Span(int index, float loc, float width) : _width(width), _items{{index, loc}}, _location(loc) {}

void EdgeWrap::Span::Add(int index, float loc, float size, const Size& space) {
  _items.push_back({index, loc});
  SortItems(_items);
  _width += size;
  // The mean is taken over the natural positions and not the spread-out ones, so the centre does
  // not depend on the order in which items joined.
  _location = Average(Locations(), space);
}

void EdgeWrap::Span::Combine(const Span& span, const Size& space) {
  _items.insert(_items.end(), span._items.begin(), span._items.end());
  SortItems(_items);
  _width += span._width;
  _location = Average(Locations(), space);
}

bool EdgeWrap::Span::Collides(float min0, float max0, float min1, float max1) {
  // The comparisons are strict, so 100-200 and 200-300 do not collide. Two identical intervals
  // have no end strictly inside the other, which is why equality is tested separately.
  return (min0 < min1 && min1 < max0) || (min0 < max1 && max1 < max0) || (min1 < min0 && min0 < max1) ||
         (min1 < max0 && max0 < max1) || (min0 == min1 && max0 == max1);
}

bool EdgeWrap::Span::Collides(float loc, float size, const Size& spaceSize) const {
  struct Piece {
    float min, max;
  };
  const float p = spaceSize.Perimeter();
  // An interval that wraps through the origin is cut into its two pieces.
  auto pieces = [&](float min, float max, Piece out[2]) {
    if (max < min) {
      out[0] = {min, p};
      out[1] = {0.0f, max};
      return 2;
    }
    out[0] = {min, max};
    return 1;
  };
  Piece fresh[2], mine[2];
  // On a perimeter of 2600, an item of size 100 at 20 runs from 2570 to 70 after normalizing, and
  // is tested as 2570-2600 and 0-70.
  const int nFresh = pieces(spaceSize.Normalize(loc - size / 2.0f), spaceSize.Normalize(loc + size / 2.0f), fresh);
  const int nMine =
      pieces(spaceSize.Normalize(_location - _width / 2.0f), spaceSize.Normalize(_location + _width / 2.0f), mine);
  for (int a = 0; a < nMine; ++a) {
    for (int b = 0; b < nFresh; ++b) {
      if (Collides(mine[a].min, mine[a].max, fresh[b].min, fresh[b].max)) return true;
    }
  }
  return false;
}

bool EdgeWrap::Span::Collides(const Span& span, const Size& size) const {
  return Collides(span._location, span._width, size);
}

std::vector<float> EdgeWrap::Span::Locations() const {
  std::vector<float> locations;
  locations.reserve(_items.size());
  for (const Item& item : _items) locations.push_back(item.Location);
  return locations;
}

bool EdgeWrap::Span::ContainsIndex(int index) const {
  return std::any_of(_items.begin(), _items.end(), [&](const Item& item) { return item.Index == index; });
}

std::optional<EdgeWrap::PerimeterEdge> EdgeWrap::Span::GetLocation(int index, const Size& space,
                                                                   float itemSize) const {
  // A lone item keeps its natural position; the formula below would divide by n - 1 = 0.
  if (_items.size() == 1) {
    if (_items[0].Index != index) return std::nullopt;
    return Unflatten(_items[0].Location, space);
  }
  auto it = std::find_if(_items.begin(), _items.end(), [&](const Item& item) { return item.Index == index; });
  if (it == _items.end()) return std::nullopt;
  const float k = static_cast<float>(it - _items.begin());
  const float n = static_cast<float>(_items.size());
  // The distance between the first and last centres. Three items of 100 in a span centred on 500
  // have a slack of 200 and sit at 400, 500 and 600. A result below 0 or past the perimeter is
  // wrapped by Unflatten.
  const float slack = _width - itemSize;
  return Unflatten(_location + k / (n - 1.0f) * slack - slack / 2.0f, space);
}

void EdgeWrap::Span::SortItems(std::vector<Item>& items) {
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    // Equal positions are ordered by index, so items at the same spot get the same order on each
    // run.
    return a.Location < b.Location || (a.Location == b.Location && a.Index < b.Index);
  });
}

// --- EdgeWrap ---

void EdgeWrap::CalcEdgeWrap(const Size& spaceSize, float itemSize, std::vector<PerimeterEdge>& perimeterPoints) {
  std::vector<Span> spans;
  const int count = static_cast<int>(perimeterPoints.size());
  for (int i = 0; i < count; ++i) {
    const float loc = Flatten(perimeterPoints[static_cast<std::size_t>(i)], spaceSize);
    // The item joins the first span it hits, even if it touches others too; the merging below
    // deals with those and with spans that grew into each other.
    auto hit = std::find_if(spans.begin(), spans.end(),
                            [&](const Span& span) { return span.Collides(loc, itemSize, spaceSize); });
    if (hit != spans.end()) {
      hit->Add(i, loc, itemSize, spaceSize);
    } else {
      spans.emplace_back(i, loc, itemSize);
    }
  }
  int attempt = 0;
  // Each pass merges one pair at most, so this ends with the first pass that finds no collision or
  // after ten merges. After ten the error is logged and the items are still placed.
  for (; attempt < MAX_COMBINE_ATTEMPTS; ++attempt) {
    if (!TryCombineSpans(spans, spaceSize)) break;
  }
  if (attempt == MAX_COMBINE_ATTEMPTS) engine::Log::Error("combining spans never converged");

  // Points are overwritten only now, when the spans hold all the natural positions. An index
  // belongs to one span, so the search ends at the first match.
  for (int i = 0; i < count; ++i) {
    for (const Span& span : spans) {
      if (std::optional<PerimeterEdge> placed = span.GetLocation(i, spaceSize, itemSize)) {
        perimeterPoints[static_cast<std::size_t>(i)] = *placed;
        break;
      }
    }
  }
}

bool EdgeWrap::TryCombineSpans(std::vector<Span>& spans, const Size& spaceSize) {
  for (std::size_t i = 0; i < spans.size(); ++i) {
    for (std::size_t j = i + 1; j < spans.size(); ++j) {
      if (spans[i].Collides(spans[j], spaceSize)) {
        spans[i].Combine(spans[j], spaceSize);
        spans.erase(spans.begin() + static_cast<std::ptrdiff_t>(j));
        // Returns right after the erase, because the merged span is wider and recentred and may
        // now collide with spans already passed; the next call starts over.
        return true;
      }
    }
  }
  return false;
}

float EdgeWrap::Flatten(const PerimeterEdge& point, const Size& space) {
  const float w = space.RawWidth();
  const float h = space.RawHeight();
  const engine::Vector3& p = point.point;
  float s;
  // The comparisons are exact, so the point must lie precisely on an edge; one that matches none
  // is measured as if on x = 0. On a 1000 x 600 screen (300, 600) gives 2000 + 600 - 300 = 2300.
  if (p.y == 0.0f) {
    s = p.x;
  } else if (p.x == w) {
    s = w + p.y;
  } else if (p.y == h) {
    s = 2.0f * w + h - p.x;
  } else {
    s = 2.0f * (w + h) - p.y;
  }
  return space.CollapseCorners(s);
}

EdgeWrap::PerimeterEdge EdgeWrap::Unflatten(float val, const Size& space) {
  const float w = space.RawWidth();
  const float h = space.RawHeight();
  const float raw = space.RawPerimeter();
  // Undoes Flatten for points outside the zones: collapsed 1925 expands to 2300, which is 700
  // along the y = h side, so x = 1000 * (1 - 0.7) = 300.
  float e = space.ExpandCorners(val);
  while (e < 0.0f) e += raw;
  while (e > raw) e -= raw;
  PerimeterEdge edge;
  if (e < w) {
    edge.point = engine::Vector3(e, 0.0f, 0.0f);
    edge.quadSide = QuadSide::TOP;
  } else if (e < w + h) {
    edge.point = engine::Vector3(w, e - w, 0.0f);
    edge.quadSide = QuadSide::RIGHT;
  } else if (e < 2.0f * w + h) {
    const float along = e - (w + h);
    edge.point = engine::Vector3(w * (1.0f - along / w), h, 0.0f);
    edge.quadSide = QuadSide::BOTTOM;
  } else {
    const float along = e - (2.0f * w + h);
    edge.point = engine::Vector3(0.0f, h * (1.0f - along / h), 0.0f);
    edge.quadSide = QuadSide::LEFT;
  }
  return edge;
}

// Averages the positions as angles, since a plain mean fails across the origin: on a perimeter of
// 2600, 2550 and 50 would give 1300, the opposite side, where this gives the origin.
float EdgeWrap::Average(const std::vector<float>& locations, const Size& size) {
  const float p = size.Perimeter();
  constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
  float sumSin = 0.0f;
  float sumCos = 0.0f;
  for (float l : locations) {
    const float angle = kTwoPi * l / p;
    sumSin += std::sin(angle);
    sumCos += std::cos(angle);
  }
  const float a = p * std::atan2(sumSin, sumCos) / kTwoPi;
  // atan2 returns angles from -pi to pi, so the negative half is moved up by one perimeter.
  return a < 0.0f ? a + p : a;
}

}  // namespace Skitmaster
