#pragma once
// Outliner: the outlines of the opaque parts of a drawing. It marks the
// opaque pixels that touch transparency or the image border, walks along
// them from pixel to pixel with the transparent side on its right (so an
// outer boundary runs counter-clockwise, y up), and gives each walk, thinned
// to every Nth pixel, as a polygon. Outlines of holes are traced like any
// other. Pixel coordinates: column x from the left, row y from the bottom.
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine::render {
class Sprite;
class Texture2D;
}  // namespace engine::render

namespace Skitmaster {

// Range-for over a source with `std::optional<T> Next()`, each element made
// when the loop asks for it.
template <class Source, class T>
class NextIterator {
 public:
  using value_type = T;
  using difference_type = std::ptrdiff_t;
  NextIterator() = default;
  explicit NextIterator(Source* source) : source_(source), current_(source->Next()) {}
  const T& operator*() const { return *current_; }
  NextIterator& operator++() {
    current_ = source_->Next();
    return *this;
  }
  void operator++(int) { ++*this; }
  friend bool operator==(const NextIterator& it, std::default_sentinel_t) { return !it.current_; }

 private:
  Source* source_ = nullptr;
  std::optional<T> current_;
};

class Outliner {
 public:
  // Textures are limited to this many pixels in each direction.
  static constexpr int MAX_SIZE = 32767;

  struct Point {
    std::int16_t X = 0, Y = 0;
    friend bool operator==(const Point&, const Point&) = default;
    // "(X, Y)"
    std::string ToString() const;
  };
  struct Size {
    int Width = 0, Height = 0;
  };

  // Equality and hash of points for a store of width W: the hash
  // X + (W + 2)(Y + 1) + 1 is distinct for every pixel of the texture and
  // its one-pixel frame, which the store uses as a dense index.
  class PointComparer {
   public:
    explicit PointComparer(int width) : _widthPlus2(width + 2) {}
    bool Equals(Point a, Point b) const { return a == b; }
    std::size_t GetHashCode(Point p) const {
      return static_cast<std::size_t>(p.X + _widthPlus2 * (p.Y + 1) + 1);
    }

   private:
    int _widthPlus2;
  };

  // The not yet visited edge pixels: a set that remembers the order in which
  // its points were added (a removal leaves the others' order alone).
  class PointStore {
   public:
    // The eight neighbour offsets in circular order; the walk depends on it.
    static constexpr std::array<Point, 8> s_neighbors = {
        Point{-1, -1}, Point{0, -1}, Point{1, -1}, Point{1, 0}, Point{1, 1}, Point{0, 1}, Point{-1, 1}, Point{-1, 0}};

    explicit PointStore(Size size);
    const Size& size() const { return _size; }

    // Throws engine::ArgumentException for a point outside the texture.
    void Add(Point point);
    bool Contains(Point point) const;
    // The first point still present, in the order of adding.
    std::optional<Point> Any() const;
    bool Remove(Point point);
    std::size_t Count() const { return _count; }

    // One walk from `start`, a point per Next(). It removes every point it
    // leaves and ends at a dead end, or next to its start after more than
    // two points (that last point stays in the store).
    class Crawl {
     public:
      Crawl(PointStore& store, Point start) : _store(&store), _start(start) {}
      std::optional<Point> Next();
      NextIterator<Crawl, Point> begin() { return NextIterator<Crawl, Point>(this); }
      std::default_sentinel_t end() const { return {}; }

     private:
      PointStore* _store;
      Point _start;
      std::optional<Point> _previous, _current;
      int _count = 0;
      bool _done = false;
    };
    Crawl CrawlRemove(Point start) { return Crawl(*this, start); }

    // The neighbour index of previous - point; 0 without a previous point,
    // and 0 with an error logged when they are not neighbours.
    static int CalcVector(std::optional<Point> previous, Point point);
    // The first neighbour of `point` in `set`, going once around the table
    // from one step past the direction of `previous`.
    static std::optional<Point> FindNextPoint(std::optional<Point> previous, Point point, const PointStore& set);
    // Finds the next point, then removes `point`.
    std::optional<Point> RemoveAdvance(std::optional<Point> previous, Point point);

    // The points still present, in order.
    std::vector<Point> GetTotalEnumerator() const;
    PointStore DeepClone() const { return *this; }

    // Development helpers: '#' for a point, '-' for none; each row is
    // preceded by a line feed, the top row first.
    std::string ReadASCII(int width, int height) const;
    // The points of a text of '#' (the last line is row 0), added row by row
    // from the bottom, left to right.
    static PointStore LoadASCII(const std::string& text);

   private:
    std::size_t Key(Point p) const { return PointComparer(_size.Width).GetHashCode(p); }
    bool InFrame(Point p) const { return p.X >= -1 && p.Y >= -1 && p.X <= _size.Width && p.Y <= _size.Height; }

    Size _size;
    // The set: the state of each key, and the order of adding.
    static constexpr std::uint8_t kAbsent = 0, kPresent = 1, kRemoved = 2;
    std::vector<std::uint8_t> _states;
    std::vector<Point> _order;
    mutable std::size_t _first = 0;  // no point before it is present
    std::size_t _count = 0;
  };

  struct Edges {
    PointStore Points;
  };

  // The opaque pixels (alpha 255) on the border or beside a pixel that is not
  // opaque, in scan order: row 0 first, left to right. Throws
  // engine::ArgumentException for a texture larger than MAX_SIZE.
  static Edges CalcEdges(const engine::render::Texture2D& texture);
  // The same from alpha values, row 0 first.
  static Edges CalcEdges(const std::uint8_t* alpha, std::size_t stride, int width, int height);

  // The outlines, one per Next(), lowest start first; the edge scan runs at
  // the first request. Each walk keeps its 1st, (resolution + 1)th, ...
  // point and is given only when it keeps more than 5.
  class Outlines {
   public:
    Outlines(std::shared_ptr<const engine::render::Texture2D> texture, int resolution);
    std::optional<std::vector<engine::Vector2>> Next();
    NextIterator<Outlines, std::vector<engine::Vector2>> begin() {
      return NextIterator<Outlines, std::vector<engine::Vector2>>(this);
    }
    std::default_sentinel_t end() const { return {}; }

   private:
    std::shared_ptr<const engine::render::Texture2D> _texture;
    int _resolution;
    std::optional<Edges> _edges;
  };
  static Outlines CalcOutlines(std::shared_ptr<const engine::render::Texture2D> texture, int resolution);

  // Pixel positions in the sprite's units, one per point, in order.
  static std::vector<engine::Vector2> ScaleToSprite(const std::vector<engine::Vector2>& points,
                                                    const engine::render::Sprite& sprite);

  // Development helpers, not used by the app.
  // Walks every point of the store away and returns a width x height RGBA
  // texture, opaque black at each walked point.
  static std::shared_ptr<engine::render::Texture2D> CrawlToTexture(Edges& edges, int width, int height);
  // CrawlToTexture written to "edges.png" in the cache folder.
  static void DebugWriteCrawl(Edges& edges, int width, int height);
  // A sprite over the whole texture, pivot (0, 0), 100 pixels per unit.
  static std::shared_ptr<engine::render::Sprite> TexToSprite(std::shared_ptr<engine::render::Texture2D> texture);
};

}  // namespace Skitmaster
