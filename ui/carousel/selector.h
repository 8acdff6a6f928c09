#pragma once
// The carousel's geometry, as pure functions: which items are visible at a
// scroll offset and where their centres lie (Selector), and the same for a
// grid (Collection).
#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace ScrollingMachine {

class Selector {
 public:
  struct CalcItemsSettings {
    bool Wrap = false;
    float ContainerWidth = 0.0f;
    float ItemWidth = 0.0f;
    float BufferWidth = 0.0f;
    CalcItemsSettings() = default;
    CalcItemsSettings(float containerWidth, float itemWidth, float bufferWidth, bool wrap)
        : Wrap(wrap), ContainerWidth(containerWidth), ItemWidth(itemWidth), BufferWidth(bufferWidth) {}
  };

  // An item in view: its index in the data source and the local x of its
  // centre relative to the centre of the container.
  struct Item {
    int Index = -1;
    float Offset = 0.0f;
    std::string ToString() const;
    bool operator==(const Item&) const = default;
  };

  // The visible items at an offset, worked out while it is walked: the
  // centred item first, then those to its right from near to far, then
  // those to its left from near to far. An item whose edge only touches an
  // edge of the container is not visible. A ring whose items do not fill the
  // container shows an index more than once.
  class Items {
   public:
    class iterator {
     public:
      using iterator_category = std::input_iterator_tag;
      using value_type = Item;
      using difference_type = std::ptrdiff_t;
      using pointer = const Item*;
      using reference = const Item&;
      iterator() = default;
      const Item& operator*() const { return _current; }
      const Item* operator->() const { return &_current; }
      iterator& operator++() {
        Advance();
        return *this;
      }
      void operator++(int) { Advance(); }
      bool operator==(const iterator& other) const { return _done == other._done; }

     private:
      friend class Items;
      explicit iterator(const Items& items);
      void Advance();
      Items const* _items = nullptr;
      Item _current;
      bool _done = true;
      bool _left = false;  // walking the left side
      int _k = 0;
      float _edge = 0.0f;  // the left edge of the next item (right side) or the right edge (left side)
    };

    iterator begin() const { return iterator(*this); }
    iterator end() const { return iterator(); }
    // Appends every item to `out`.
    void AppendTo(std::vector<Item>& out) const;
    std::vector<Item> ToVector() const;

   private:
    friend class Selector;
    Items(float containerWidth, float itemWidth, int numItems, float bufferWidth, float offset, bool wrap);
    float _half = 0.0f, _step = 0.0f, _centreX = 0.0f, _halfContainer = 0.0f;
    int _numItems = 0, _centre = 0;
    bool _wrap = false, _empty = true;
  };

  static Items CalcItems(float containerWidth, float itemWidth, int numItems, float bufferWidth, float offset,
                         bool wrap);
  static Items CalcItems(const CalcItemsSettings& settings, int numItems, float offset) {
    return CalcItems(settings.ContainerWidth, settings.ItemWidth, numItems, settings.BufferWidth, offset,
                     settings.Wrap);
  }
  // `input` reduced into [0, numItems); -1 for an empty list.
  static int CalcWrappedIndex(int input, int numItems);
  // The nearest whole number, halves going to the even neighbour (2.5 gives
  // 2, 3.5 gives 4, -2.5 gives -2).
  static int RoundHalfToEven(float f);
};

// A grid of items in rows that scroll vertically. No screen uses it.
class Collection {
 public:
  struct CalcItemsSettings {
    engine::Vector2 ContainerSize{0.0f};
    engine::Vector2 ItemSize{0.0f};
    engine::Vector2 BufferSize{0.0f};
    float MarginLeft = 0.0f;
  };
  struct Item {
    int Index = -1;
    engine::Vector2 Offset{0.0f};
    std::string ToString() const;
    bool operator==(const Item&) const = default;
  };
  static std::vector<Item> CalcItems(const CalcItemsSettings& settings, int numItems, float offset);
  static std::vector<Item> CalcItems(const engine::Vector2& containerSize, const engine::Vector2& itemSize,
                                     int numItems, const engine::Vector2& bufferSize, float offset) {
    return CalcItems(CalcItemsSettings{containerSize, itemSize, bufferSize, 0.0f}, numItems, offset);
  }
};

}  // namespace ScrollingMachine
