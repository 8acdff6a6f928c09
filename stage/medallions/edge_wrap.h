#pragma once
// EdgeWrap: spreads items (medallions) along the screen's perimeter so that
// they do not overlap and their centres stay out of the corners and out of
// the stretches the caller reserves (dead zones).
//
// Two coordinates run along the perimeter of a W x H screen (pixels, origin
// at (0, 0), y up). The raw perimeter s in [0, 2(W + H)) runs along y = 0
// from (0, 0) to (W, 0), up x = W, back along y = H to (0, H) and down
// x = 0. The collapsed perimeter is the raw one with every dead zone cut
// out, so that nothing can be placed inside one: a point that falls into a
// zone comes out at the zone's far end, in the direction of growing s. The
// corners are dead zones of their own, of length c centred on each corner.
//
// Items whose natural positions are closer than one item size form a span:
// a run laid side by side, one item size apart, centred on the circular
// mean of their natural positions, in the order of those positions.
#include <optional>
#include <string>
#include <vector>

#include "framework/math/math_utils.h"

namespace Skitmaster {

class EdgeWrap {
 public:
  static constexpr int MAX_COMBINE_ATTEMPTS = 10;
  using PerimeterEdge = RectExtensions::PerimeterEdge;

  struct DeadZone {
    float RawLocation = 0.0f;  // centre on the raw perimeter
    float Length = 0.0f;
    float RawStart() const { return RawLocation - Length / 2.0f; }
    float RawStop() const { return RawLocation + Length / 2.0f; }
  };

  class DeadZoneInfo {
   public:
    DeadZoneInfo(float rawLoc, float length) : _deadZone{rawLoc, length} {}
    const EdgeWrap::DeadZone& DeadZone() const { return _deadZone; }
    // Where the zone's start falls on the collapsed perimeter.
    float CollapsedStart() const { return _collapsedStart; }
    void SetCollapsedStart(float value) { _collapsedStart = value; }

   private:
    EdgeWrap::DeadZone _deadZone;
    float _collapsedStart = 0.0f;
  };

  // The space: the screen's size, its corner zones and the caller's zones.
  class Size {
   public:
    Size(float rawWidth, float rawHeight, float cornerSize);
    // Appends the zones as they are: overlapping zones are not merged, and
    // their overlap is cut out twice.
    void AddDeadZones(const std::vector<DeadZoneInfo>& newDeadzones);

    float Perimeter() const { return _perimeter; }  // collapsed
    float RawPerimeter() const { return 2.0f * (_rawWidth + _rawHeight); }
    float RawWidth() const { return _rawWidth; }
    float RawHeight() const { return _rawHeight; }
    float CornerSize() const { return _cornerSize; }
    float Width() const { return _width; }
    float Height() const { return _height; }

    // Onto the collapsed perimeter [0, P).
    float Normalize(float val) const;
    // Raw to collapsed; a point inside a zone moves to the zone's start.
    float CollapseCorners(float val) const;
    // Collapsed to raw; a zone's collapsed start expands to its raw stop.
    float ExpandCorners(float val) const;
    std::string ToString() const;

   private:
    void ComputeCollapsedStarts();

    float _rawWidth;
    float _rawHeight;
    float _cornerSize;
    float _width;
    float _height;
    float _perimeter = 0.0f;
    std::vector<DeadZoneInfo> _deadZones;  // by raw start
  };

  // A run of items laid side by side on the collapsed perimeter.
  class Span {
   public:
    struct Item {
      int Index = 0;          // in the caller's list
      float Location = 0.0f;  // natural position, collapsed
    };

    Span() = default;
    Span(int index, float loc, float width);

    void Add(int index, float loc, float size, const Size& space);
    void Combine(const Span& span, const Size& space);
    // Whether [loc - size/2, loc + size/2] overlaps the span, through the
    // origin too. Touching ends do not overlap.
    bool Collides(float loc, float size, const Size& spaceSize) const;
    bool Collides(const Span& span, const Size& size) const;
    static bool Collides(float min0, float max0, float min1, float max1);
    std::vector<float> Locations() const;
    bool ContainsIndex(int index) const;
    // Where the item of `index` sits, or nothing when the span lacks it.
    std::optional<PerimeterEdge> GetLocation(int index, const Size& space, float itemSize) const;
    static void SortItems(std::vector<Item>& items);

   private:
    float _width = 0.0f;
    std::vector<Item> _items;
    float _location = 0.0f;
  };

  // Replaces every point (in place) by its spread-out position.
  static void CalcEdgeWrap(const Size& spaceSize, float itemSize, std::vector<PerimeterEdge>& perimeterPoints);
  // A point on the screen's edge to the collapsed perimeter, and back.
  static float Flatten(const PerimeterEdge& point, const Size& space);
  static PerimeterEdge Unflatten(float val, const Size& space);
  // The circular mean of collapsed positions.
  static float Average(const std::vector<float>& locations, const Size& size);
  // Merges the first colliding pair of spans; false when none collides.
  static bool TryCombineSpans(std::vector<Span>& spans, const Size& spaceSize);
};

}  // namespace Skitmaster
