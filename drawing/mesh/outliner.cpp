/*
 * Turns the alpha channel of a texture into polygons. CalcEdges collects the edge pixels in a
 * PointStore, and Outlines::Next repeatedly takes the first point left there and lets a Crawl walk
 * from it. The walk consumes the store as it goes, so what earlier walks left decides where the
 * next one starts, and the work ends when the store is empty. ScaleToSprite is a separate last
 * step that takes the pixel positions to sprite units.
 */
#include "drawing/mesh/outliner.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "data/images/image_files.h"
#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "framework/files/file_utils.h"

namespace fs = std::filesystem;

namespace Skitmaster {

namespace {

// Keeps pixel coordinates within 16 bits. At the limit the last column is 32766, and its neighbour
// in the frame, 32767, still fits in a Point.
void CheckSize(int width, int height) {
  if (width < 0 || height < 0 || width > Outliner::MAX_SIZE || height > Outliner::MAX_SIZE) {
    throw engine::ArgumentException("Outliner: a texture of " + std::to_string(width) + " x " +
                                    std::to_string(height) + " pixels is outside 0 to " +
                                    std::to_string(Outliner::MAX_SIZE) + " in a direction");
  }
}

Outliner::Point Offset(Outliner::Point p, Outliner::Point d) {
  return {static_cast<std::int16_t>(p.X + d.X), static_cast<std::int16_t>(p.Y + d.Y)};
}

}  // namespace

std::string Outliner::Point::ToString() const { return "(" + std::to_string(X) + ", " + std::to_string(Y) + ")"; }

// --- The point store ----------------------------------------------------

Outliner::PointStore::PointStore(Size size) : _size(size) {
  CheckSize(size.Width, size.Height);
  // The two extra columns and rows are the frame around the texture, so neighbours of border
  // pixels have a key of their own. For 4 x 3 pixels there are 6 x 5 = 30 states: (-1, -1) has key
  // 0 and (4, 3) has key 29.
  _states.assign(static_cast<std::size_t>(size.Width + 2) * static_cast<std::size_t>(size.Height + 2), 0);
}

void Outliner::PointStore::Add(Point point) {
  if (point.X < 0 || point.Y < 0 || point.X >= _size.Width || point.Y >= _size.Height) {
    throw engine::ArgumentException("PointStore: " + point.ToString() + " lies outside the texture");
  }
  auto& state = _states[Key(point)];
  // Adding a present point again changes neither its place nor the count.
  if (state == kPresent) return;
  if (state == kRemoved) {
    // Added again after a removal: it takes its place at the end.
    _order.erase(std::find(_order.begin(), _order.end(), point));
    // The erase moves later entries down by one, so the old start position could now skip a
    // present point.
    _first = 0;
  }
  state = kPresent;
  _order.push_back(point);
  ++_count;
}

// The frame test comes first because Key gives a valid index only inside the frame.
bool Outliner::PointStore::Contains(Point point) const { return InFrame(point) && _states[Key(point)] == kPresent; }

bool Outliner::PointStore::Remove(Point point) {
  if (!Contains(point)) return false;
  // Only the state changes; the entry in _order stays, and readers of the order skip it. This
  // keeps a removal cheap during a walk.
  _states[Key(point)] = kRemoved;
  --_count;
  return true;
}

// Moves _first past removed entries for good, so repeated calls share one pass over the order
// instead of starting over. It writes _first although it is const, so calls on one store must not
// overlap between threads.
std::optional<Outliner::Point> Outliner::PointStore::Any() const {
  while (_first < _order.size() && _states[Key(_order[_first])] != kPresent) ++_first;
  if (_first == _order.size()) return std::nullopt;
  return _order[_first];
}

std::vector<Outliner::Point> Outliner::PointStore::GetTotalEnumerator() const {
  std::vector<Point> points;
  points.reserve(_count);
  for (std::size_t i = _first; i < _order.size(); ++i) {
    if (_states[Key(_order[i])] == kPresent) points.push_back(_order[i]);
  }
  return points;
}

int Outliner::PointStore::CalcVector(std::optional<Point> previous, Point point) {
  if (!previous) return 0;
  // Points back to where the walk came from: with previous (4, 5) and point (5, 5) this is (-1,
  // 0), index 7.
  const Point d{static_cast<std::int16_t>(previous->X - point.X), static_cast<std::int16_t>(previous->Y - point.Y)};
  for (int i = 0; i < 8; ++i) {
    if (s_neighbors[i] == d) return i;
  }
  engine::Log::Error("PointStore: couldn't find point vector");
  return 0;
}

std::optional<Outliner::Point> Outliner::PointStore::FindNextPoint(std::optional<Point> previous, Point point,
                                                                   const PointStore& set) {
  const int a = CalcVector(previous, point);
  // Turns counter-clockwise, starting just after the way back. Coming from the left (a = 7), it
  // tries lower left, below, lower right, right and so on, which hugs the right-hand side. The
  // previous point itself comes last, at i = 7; during a walk it has already been removed.
  for (int i = 0; i < 8; ++i) {
    const Point candidate = Offset(point, s_neighbors[(a + i + 1) % 8]);
    if (set.Contains(candidate)) return candidate;
  }
  return std::nullopt;
}

std::optional<Outliner::Point> Outliner::PointStore::RemoveAdvance(std::optional<Point> previous, Point point) {
  auto next = FindNextPoint(previous, point, *this);
  Remove(point);
  return next;
}

std::optional<Outliner::Point> Outliner::PointStore::Crawl::Next() {
  if (_done) return std::nullopt;
  // The first call only hands out the start, which is removed when the second call leaves it.
  if (!_current) {
    _current = _start;
    _count = 1;
    return _current;
  }
  // The second point always touches the start, so without the count test each walk would end
  // there. For the 8 edge pixels of an opaque 3 x 3 image, a walk from (0, 0) gives all 8 and
  // stops at (0, 1). That point stays in the store and later starts a walk of its own, of one
  // point.
  if (_count > 2 && std::abs(_start.X - _current->X) <= 1 && std::abs(_start.Y - _current->Y) < 2) {
    _done = true;  // back beside the start; the current point stays
    return std::nullopt;
  }
  // Needs the old _previous for its direction, so both fields move on only afterwards. At a dead
  // end the last point is removed as well.
  auto next = _store->RemoveAdvance(_previous, *_current);
  _previous = _current;
  _current = next;
  if (!next) {
    _done = true;
    return std::nullopt;
  }
  ++_count;
  return next;
}

std::string Outliner::PointStore::ReadASCII(int width, int height) const {
  std::string text;
  text.reserve(static_cast<std::size_t>(width + 1) * static_cast<std::size_t>(std::max(height, 0)));
  for (int y = height - 1; y >= 0; --y) {
    text += '\n';
    for (int x = 0; x < width; ++x) {
      text += Contains({static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)}) ? '#' : '-';
    }
  }
  return text;
}

// Rows are counted from the last line up, so the line feed with which ReadASCII begins only adds
// an empty row on top and shifts no point.
Outliner::PointStore Outliner::PointStore::LoadASCII(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (;;) {
    const auto at = text.find('\n', from);
    lines.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    from = at + 1;
  }
  int width = 0;
  for (const auto& line : lines) width = std::max(width, static_cast<int>(line.size()));
  const int height = static_cast<int>(lines.size());
  PointStore store({width, height});
  for (int y = 0; y < height; ++y) {
    const std::string& line = lines[static_cast<std::size_t>(height - 1 - y)];
    for (int x = 0; x < static_cast<int>(line.size()); ++x) {
      if (line[static_cast<std::size_t>(x)] == '#') store.Add({static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)});
    }
  }
  return store;
}

// --- Edges and outlines -------------------------------------------------

Outliner::Edges Outliner::CalcEdges(const std::uint8_t* alpha, std::size_t stride, int width, int height) {
  CheckSize(width, height);
  Edges edges{PointStore({width, height})};
  // `alpha` points at the first alpha value and `stride` is the distance to the next: in an RGBA
  // image 10 wide, pixel (2, 1) lies (10 + 2) * 4 = 48 bytes on. Even alpha 254 counts as not
  // opaque, so soft rims fall outside the outline.
  auto opaque = [&](int x, int y) { return alpha[(static_cast<std::size_t>(y) * width + x) * stride] == 255; };
  for (int y = 0; y < height; ++y) {
    const bool borderRow = y == 0 || y == height - 1;
    for (int x = 0; x < width; ++x) {
      if (!opaque(x, y)) continue;
      // A border pixel is an edge at once, which also keeps the neighbour loops below from reading
      // outside the image.
      bool edge = borderRow || x == 0 || x == width - 1;
      for (int dy = -1; dy <= 1 && !edge; ++dy) {
        for (int dx = -1; dx <= 1 && !edge; ++dx) edge = !opaque(x + dx, y + dy);
      }
      if (edge) edges.Points.Add({static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)});
    }
  }
  return edges;
}

Outliner::Edges Outliner::CalcEdges(const engine::render::Texture2D& texture) {
  CheckSize(texture.width(), texture.height());
  switch (texture.format()) {
    case engine::render::TextureFormat::RGBA32:
      // The first alpha byte follows the red, green and blue of the first pixel.
      return CalcEdges(texture.GetRawTextureData().data() + 3, 4, texture.width(), texture.height());
    case engine::render::TextureFormat::Alpha8:
      return CalcEdges(texture.GetRawTextureData().data(), 1, texture.width(), texture.height());
    default: {
      std::vector<std::uint8_t> alpha;
      for (const auto& c : texture.GetPixels32()) alpha.push_back(c.a);
      return CalcEdges(alpha.data(), 1, texture.width(), texture.height());
    }
  }
}

// A resolution below 1 is raised to 1, because Next takes a remainder by it.
Outliner::Outlines::Outlines(std::shared_ptr<const engine::render::Texture2D> texture, int resolution)
    : _texture(std::move(texture)), _resolution(std::max(resolution, 1)) {
  if (!_texture) throw engine::ArgumentException("Outliner: no texture to outline");
}

std::optional<std::vector<engine::Vector2>> Outliner::Outlines::Next() {
  // Scanned once; later calls go on with the points still in the store.
  if (!_edges) _edges = CalcEdges(*_texture);
  PointStore& store = _edges->Points;
  while (auto start = store.Any()) {
    std::vector<engine::Vector2> kept;
    int count = 0;
    // The loop must run to the walk's end even for points that are not kept, since walking is what
    // removes them. Each walk removes at least its start, so the outer loop ends.
    for (const Point& p : store.CrawlRemove(*start)) {
      if (count++ % _resolution == 0) kept.emplace_back(p.X, p.Y);
    }
    // At resolution 10 a sixth point is kept only from a walk of 51 points or more. Shorter walks,
    // such as specks and leftover points, are used up without a result.
    if (kept.size() > 5) return kept;
  }
  return std::nullopt;
}

Outliner::Outlines Outliner::CalcOutlines(std::shared_ptr<const engine::render::Texture2D> texture, int resolution) {
  return Outlines(std::move(texture), resolution);
}

std::vector<engine::Vector2> Outliner::ScaleToSprite(const std::vector<engine::Vector2>& points,
                                                     const engine::render::Sprite& sprite) {
  const float w = static_cast<float>(sprite.texture()->width());
  const float h = static_cast<float>(sprite.texture()->height());
  // Puts the origin at the texture's centre. With a texture of 200 x 100 pixels and bounds of 2 x
  // 1 units, the point (150, 50) becomes (0.5, 0).
  const engine::Vector2 offset(-w / 2, -h / 2);
  const engine::Vector3 boundsSize = sprite.bounds().size();
  const engine::Vector2 scale(boundsSize.x / w, boundsSize.y / h);
  std::vector<engine::Vector2> scaled;
  scaled.reserve(points.size());
  for (const auto& p : points) scaled.emplace_back((p.x + offset.x) * scale.x, (p.y + offset.y) * scale.y);
  return scaled;
}

// --- Development helpers ------------------------------------------------

std::shared_ptr<engine::render::Texture2D> Outliner::CrawlToTexture(Edges& edges, int width, int height) {
  auto texture = engine::render::Texture2D::Create(width, height, engine::render::TextureFormat::RGBA32, false);
  std::vector<engine::Color32> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                                      engine::Color32(0, 0, 0, 0));
  while (auto start = edges.Points.Any()) {
    for (const Point& p : edges.Points.CrawlRemove(*start)) {
      // The requested size may be smaller than the store's, so points beyond it are walked but not
      // drawn. Stored points are never negative.
      if (p.X < width && p.Y < height) pixels[static_cast<std::size_t>(p.Y) * width + p.X] = engine::Color32(0, 0, 0, 255);
    }
  }
  texture->SetPixels32(pixels);
  texture->Apply(false);
  return texture;
}

// Leaves `edges` empty, because drawing the walks consumes them; pass a DeepClone of the points if
// they are still needed.
void Outliner::DebugWriteCrawl(Edges& edges, int width, int height) {
  const fs::path path = fs::path(Vorlo::Core::FileUtils::FileUtils::TemporaryCachePath()) / "edges.png";
  std::error_code ec;
  fs::remove(path, ec);
  TexturePNG::SavePNG(*CrawlToTexture(edges, width, height), path.string());
  engine::Log::Info("saved edges: " + path.string());
}

std::shared_ptr<engine::render::Sprite> Outliner::TexToSprite(std::shared_ptr<engine::render::Texture2D> texture) {
  // The size is read before the next statement moves the texture pointer away.
  const engine::Rect rect(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height()));
  return engine::render::Sprite::Create(std::move(texture), rect, engine::Vector2(0, 0), 100.0f);
}

}  // namespace Skitmaster
