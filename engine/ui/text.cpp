/*
 * Turns UTF-8 strings into textured quads in two stages. Font opens one FreeType face per pixel
 * size, shapes runs with HarfBuzz and packs glyph bitmaps into one atlas shared by all its sizes.
 * Text breaks its string into lines in pixels, caches that layout, and divides by the layout's
 * scale to get back to UI units. The atlas generation ties the two together: when a full atlas
 * starts over, the number rises, and layouts and meshes made under the old one are rebuilt.
 */
#include "engine/ui/text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <unordered_map>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"

namespace engine::ui {

namespace {

constexpr int kAtlasSize = 1024;

// One library handle serves every font. If starting it throws, the static stays uninitialised and
// the next call tries again.
FT_Library Library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) throw Exception("FreeType could not start");
    return l;
  }();
  return lib;
}

// UTF-8 bytes after the first of a character have the form 10xxxxxx. Skipping them counts
// characters: the two bytes C3 A9 count as one.
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

int CountCodePoints(const std::string& s, std::size_t from, std::size_t to) {
  int n = 0;
  for (std::size_t i = from; i < to && i < s.size(); ++i) {
    if (!IsContinuation(static_cast<unsigned char>(s[i]))) ++n;
  }
  return n;
}

}  // namespace

// Holds one pixel size of the font with its own glyph cache. The HarfBuzz font has its own
// reference to the FreeType face, so each of the two is released once here.
struct Font::Face {
  FT_Face face = nullptr;
  hb_font_t* hb = nullptr;
  Metrics metrics;
  std::unordered_map<std::uint32_t, GlyphImage> glyphs;
  ~Face() {
    if (hb) hb_font_destroy(hb);
    if (face) FT_Done_Face(face);
  }
};

// Does not open the file; Load checks it first, and FaceFor opens it again for each size.
Font::Font(std::string path) : Object(std::filesystem::path(path).stem().string()), path_(std::move(path)) {}
// Defined here because the map of faces needs the complete Face type to destroy its entries.
Font::~Font() = default;

std::shared_ptr<Font> Font::Load(const std::string& path) {
  FT_Face probe = nullptr;
  if (FT_New_Face(Library(), path.c_str(), 0, &probe) != 0) {
    throw ArgumentException("'" + path + "' is not a font file that can be read");
  }
  FT_Done_Face(probe);
  return std::make_shared<Font>(path);
}

std::shared_ptr<Font> Font::Default() {
  static std::weak_ptr<Font> cached;
  if (auto f = cached.lock()) return f;
  std::vector<std::string> candidates;
  if (!Application::resourcesPath().empty()) candidates.push_back(Application::resourcesPath() + "/Fonts/Andika-Regular.ttf");
  candidates.push_back("/usr/share/fonts/truetype/andika/Andika-Regular.ttf");
  for (auto& c : candidates) {
    // With an error code, a path that cannot be examined counts as absent instead of throwing, and
    // the search moves on.
    std::error_code ec;
    if (std::filesystem::is_regular_file(c, ec)) {
      auto f = Load(c);
      cached = f;
      static std::shared_ptr<Font> keep;  // the default font lives for the run
      keep = f;
      return f;
    }
  }
  throw MissingException("the Andika font is missing (install fonts-sil-andika)");
}

// The face enters the map only once it is fully set up, so a failed open leaves no half-made
// entry. Faces are held by pointer and never removed while the font lives, so the returned
// reference stays valid as other sizes are added.
Font::Face& Font::FaceFor(int pixelSize) {
  auto it = faces_.find(pixelSize);
  if (it != faces_.end()) return *it->second;
  auto f = std::make_unique<Face>();
  if (FT_New_Face(Library(), path_.c_str(), 0, &f->face) != 0) throw ArgumentException("cannot read the font '" + path_ + "'");
  FT_Set_Pixel_Sizes(f->face, 0, static_cast<FT_UInt>(pixelSize));
  f->hb = hb_ft_font_create_referenced(f->face);
  // The same load flags as GetGlyph uses, apart from rendering, so that the advances match the
  // bitmaps drawn.
  hb_ft_font_set_load_flags(f->hb, FT_LOAD_DEFAULT);
  const auto& m = f->face->size->metrics;
  // FreeType gives these metrics in 1/64 pixel: 1216 becomes 19 pixels.
  f->metrics.ascender = static_cast<float>(m.ascender) / 64.0f;
  f->metrics.descender = static_cast<float>(m.descender) / 64.0f;
  f->metrics.lineHeight = static_cast<float>(m.height) / 64.0f;
  auto& ref = *f;
  faces_[pixelSize] = std::move(f);
  return ref;
}

Font::Metrics Font::GetMetrics(int pixelSize) { return FaceFor(pixelSize).metrics; }

void Font::Shape(int pixelSize, const std::string& text, std::vector<ShapedGlyph>& out) {
  out.clear();
  if (text.empty()) return;
  Face& f = FaceFor(pixelSize);
  hb_buffer_t* buf = hb_buffer_create();
  hb_buffer_add_utf8(buf, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
  // Script, direction and language are guessed from the text itself, so they can differ from one
  // paragraph to the next.
  hb_buffer_guess_segment_properties(buf);
  hb_shape(f.hb, buf, nullptr, 0);
  unsigned n = 0;
  hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
  hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
  out.reserve(n);
  for (unsigned i = 0; i < n; ++i) {
    out.push_back({info[i].codepoint, info[i].cluster, pos[i].x_advance / 64.0f, pos[i].x_offset / 64.0f,
                   pos[i].y_offset / 64.0f});
  }
  hb_buffer_destroy(buf);
}

const std::shared_ptr<render::Texture2D>& Font::atlas() {
  if (!atlas_) {
    atlas_ = render::Texture2D::Create(kAtlasSize, kAtlasSize, render::TextureFormat::RGBA32, false);
    auto& px = atlas_->rawData();
    // White everywhere with zero alpha: a glyph writes only its coverage into alpha, and the
    // vertex colour supplies the text's colour.
    for (std::size_t i = 0; i < px.size(); i += 4) px[i] = px[i + 1] = px[i + 2] = 255, px[i + 3] = 0;
    atlasDirty_ = true;
  }
  // Glyphs written since the last call go to the texture in one upload, so a caller that is about
  // to draw must come through here after its glyphs are made.
  if (atlasDirty_) {
    atlas_->Apply(false);
    atlasDirty_ = false;
  }
  return atlas_;
}

// Packs glyphs in rows from left to right with a pixel between neighbours. The returned reference
// holds until the atlas starts over, which any later call may cause, so use it before asking for
// another glyph.
const Font::GlyphImage& Font::GetGlyph(int pixelSize, std::uint32_t glyph) {
  Face& f = FaceFor(pixelSize);
  auto it = f.glyphs.find(glyph);
  if (it != f.glyphs.end()) return it->second;
  // Creates the atlas if need be, since the code below writes to its pixels directly.
  atlas();
  GlyphImage img;
  if (FT_Load_Glyph(f.face, glyph, FT_LOAD_RENDER) == 0) {
    FT_GlyphSlot slot = f.face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
    if (w > 0 && h > 0 && w < kAtlasSize - 2 && h < kAtlasSize - 2) {
      // A glyph 20 wide at pen 1010 would need 1031 of 1024 columns, so it opens a new row above
      // the tallest glyph of the current one.
      if (penX_ + w + 1 > kAtlasSize) {
        penX_ = 1;
        penY_ += rowHeight_ + 1;
        rowHeight_ = 0;
      }
      if (penY_ + h + 1 > kAtlasSize) {
        // Full: start over. Texts see the new generation and lay out again.
        Log::Warning("the glyph atlas of font '" + name() + "' is full and starts over");
        auto& px = atlas_->rawData();
        for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 0;
        // Every size shares the atlas, so every size's cache must go, not just this one's. The
        // faces themselves stay, which keeps `f` valid.
        for (auto& [size, face] : faces_) face->glyphs.clear();
        penX_ = penY_ = 1;
        rowHeight_ = 0;
        ++generation_;
      }
      auto& px = atlas_->rawData();
      // Atlas rows run bottom first; bitmap rows top first.
      for (int y = 0; y < h; ++y) {
        const unsigned char* src = bm.buffer + y * bm.pitch;
        // For a glyph 10 rows high, bitmap row 0 lands on atlas row penY_ + 9.
        int ty = penY_ + (h - 1 - y);
        for (int x = 0; x < w; ++x) px[(static_cast<std::size_t>(ty) * kAtlasSize + penX_ + x) * 4 + 3] = src[x];
      }
      img.uv = Rect(static_cast<float>(penX_) / kAtlasSize, static_cast<float>(penY_) / kAtlasSize,
                    static_cast<float>(w) / kAtlasSize, static_cast<float>(h) / kAtlasSize);
      img.size = Vector2(static_cast<float>(w), static_cast<float>(h));
      img.bearing = Vector2(static_cast<float>(slot->bitmap_left), static_cast<float>(slot->bitmap_top));
      penX_ += w + 1;
      rowHeight_ = std::max(rowHeight_, h);
      atlasDirty_ = true;
    }
  }
  // An image without size is cached too, for spaces, glyphs that fail to load and ones too large
  // for the atlas. OnPopulateMesh skips those.
  return f.glyphs.emplace(glyph, img).first->second;
}

// --- Text --------------------------------------------------------------

Text::Text() { SetRaycastTarget(true); }

// Drops both the wrapped layout and the measured width; a setter that affects shaping or line
// breaks has to end here.
void Text::Changed() {
  layoutValid_ = false;
  preferredWidthScale_ = -1;
  SetAllDirty();
}

// Setting the same text again keeps the caches and marks nothing dirty.
void Text::SetText(std::string t) {
  if (t == text_) return;
  text_ = std::move(t);
  Changed();
}
void Text::SetFont(std::shared_ptr<Font> f) {
  font_ = std::move(f);
  Changed();
}
void Text::SetFontSize(int size) {
  // Zero is allowed and gives a layout without lines.
  size = std::max(0, size);
  if (size == fontSize_) return;
  fontSize_ = size;
  Changed();
}
void Text::SetAlignment(TextAnchor a) {
  alignment_ = a;
  // Alignment is applied only when the mesh is filled, so the lines stay valid.
  SetVerticesDirty();
}
void Text::SetHorizontalOverflow(HorizontalWrapMode m) {
  hWrap_ = m;
  Changed();
}
void Text::SetVerticalOverflow(VerticalWrapMode m) {
  vWrap_ = m;
  Changed();
}
void Text::SetLineSpacing(float s) {
  lineSpacing_ = s;
  Changed();
}

float Text::PixelScale() const {
  Canvas* c = canvas();
  return c ? c->rootCanvas()->scaleFactor() : 1.0f;
}

void Text::BuildLayout(float width, bool wrap, Layout& out) {
  out.lines.clear();
  if (!font_) font_ = Font::Default();
  if (fontSize_ <= 0) return;
  // Glyphs are made at a whole pixel size. Font size 14 at canvas scale 1.3 gives 18.2, rounded to
  // 18; out.scale is then 18/14 rather than 1.3, so dividing by it returns exactly to the 14-unit
  // size.
  int pixelSize = std::max(1, static_cast<int>(std::lround(fontSize_ * PixelScale())));
  out.pixelSize = pixelSize;
  out.scale = static_cast<float>(pixelSize) / static_cast<float>(fontSize_);
  Font::Metrics m = font_->GetMetrics(pixelSize);
  out.lineHeight = m.lineHeight * lineSpacing_;
  out.ascender = m.ascender;
  float maxW = width * out.scale;

  std::vector<Font::ShapedGlyph> shaped;
  std::size_t start = 0;
  // One pass per paragraph. Empty text gives no lines, while "a\n" gives two, the second empty,
  // because a start equal to the size still makes a pass.
  while (!text_.empty() && start <= text_.size()) {
    std::size_t end = text_.find('\n', start);
    if (end == std::string::npos) end = text_.size();
    std::string para = text_.substr(start, end - start);
    if (!para.empty() && para.back() == '\r') para.pop_back();
    font_->Shape(pixelSize, para, shaped);
    std::size_t ls = 0;
    while (true) {
      Line line;
      float x = 0.0f;
      std::size_t i = ls, lastBreak = ls;
      for (; i < shaped.size(); ++i) {
        bool space = para[shaped[i].cluster] == ' ';
        // A space never starts a new line, so trailing spaces may hang past the edge. The first
        // glyph is taken even if it is too wide, which guarantees that each line advances the
        // loop.
        if (wrap && !space && x + shaped[i].advance > maxW && i > ls) break;
        if (space) lastBreak = i + 1;
        x += shaped[i].advance;
      }
      std::size_t lineEnd = i;
      // Cuts back to just after the last space; a word wider than the line is split where it
      // overflows. With advances of 10 and a limit of 40, "ab cd" overflows at "d" and breaks
      // after the space, giving "ab " and "cd".
      if (i < shaped.size() && lastBreak > ls) lineEnd = lastBreak;
      float pen = 0.0f, width = 0.0f;
      for (std::size_t k = ls; k < lineEnd; ++k) {
        line.glyphs.push_back({shaped[k].glyph, Vector2(pen + shaped[k].offsetX, shaped[k].offsetY)});
        pen += shaped[k].advance;
        // Trailing spaces do not count towards the width, so centred and right-aligned lines sit
        // by their visible glyphs: "ab " above measures 20, not 30.
        if (para[shaped[k].cluster] != ' ') width = pen;
      }
      line.width = width;
      // Clusters are byte offsets, so the line's characters run from its first glyph's cluster to
      // that of the next line's first glyph, trailing spaces included.
      std::size_t byteFrom = ls < shaped.size() ? shaped[ls].cluster : para.size();
      std::size_t byteTo = lineEnd < shaped.size() ? shaped[lineEnd].cluster : para.size();
      line.characters = CountCodePoints(para, byteFrom, byteTo);
      out.lines.push_back(std::move(line));
      if (lineEnd >= shaped.size()) break;
      ls = lineEnd;
    }
    if (end >= text_.size()) break;
    start = end + 1;
  }
}

const Text::Layout& Text::CurrentLayout() {
  RectTransform* rt = rectTransform();
  float width = rt ? rt->size().x : 0.0f;
  float scale = PixelScale();
  std::uint64_t gen = font_ ? font_->atlasGeneration() : 0;
  if (!layoutValid_ || width != layoutWidth_ || scale != layoutScale_ || gen != layoutGeneration_) {
    BuildLayout(width, hWrap_ == HorizontalWrapMode::Wrap, layout_);
    layoutWidth_ = width;
    layoutScale_ = scale;
    // Read again because BuildLayout may just have given the text the default font.
    layoutGeneration_ = font_ ? font_->atlasGeneration() : 0;
    layoutValid_ = true;
  }
  return layout_;
}

float Text::preferredWidth() {
  // Layout asks for it several times a pass: shape once per change.
  float scale = PixelScale();
  if (scale == preferredWidthScale_) return preferredWidth_;
  // Measured into a local layout, which leaves the wrapped one the mesh uses untouched.
  Layout unwrapped;
  BuildLayout(0.0f, false, unwrapped);
  float w = 0.0f;
  for (auto& l : unwrapped.lines) w = std::max(w, l.width);
  preferredWidth_ = w / unwrapped.scale;
  preferredWidthScale_ = scale;
  return preferredWidth_;
}

float Text::GetPreferredHeight(float width) {
  Layout l;
  BuildLayout(width, hWrap_ == HorizontalWrapMode::Wrap, l);
  if (l.lines.empty()) return 0.0f;
  return static_cast<float>(l.lines.size()) * l.lineHeight / l.scale;
}

float Text::preferredHeight() {
  const Layout& l = CurrentLayout();
  if (l.lines.empty()) return 0.0f;
  return static_cast<float>(l.lines.size()) * l.lineHeight / l.scale;
}

int Text::lineCount() { return static_cast<int>(CurrentLayout().lines.size()); }

namespace {
// Lines that fit in a rectangle `height` high (all of them when overflowing).
std::size_t ShownLines(std::size_t lines, float lineHeight, float height, bool truncate) {
  if (!truncate || lineHeight <= 0.0f) return lines;
  // The tolerance keeps rounding from losing a line: at line height 20, a height of 59.9995 still
  // shows 3 lines.
  auto fit = static_cast<std::size_t>(std::floor((height + 1e-3f) / lineHeight));
  return std::min(lines, fit);
}
}  // namespace

int Text::visibleCharacterCount() {
  const Layout& l = CurrentLayout();
  RectTransform* rt = rectTransform();
  float h = rt ? rt->size().y : 0.0f;
  // The line height is converted to UI units to match the rectangle's height.
  std::size_t shown = ShownLines(l.lines.size(), l.lineHeight / l.scale, h, vWrap_ == VerticalWrapMode::Truncate);
  int n = 0;
  for (std::size_t i = 0; i < shown; ++i) n += l.lines[i].characters;
  return n;
}

std::shared_ptr<render::Texture> Text::mainTexture() const {
  if (!font_) return nullptr;
  // Fetching the atlas may upload pending glyphs, hence the cast. The batch builder asks for the
  // mesh first and the texture after it, so glyphs made for that mesh are included.
  return const_cast<Font&>(*font_).atlas();
}

void Text::PrepareMesh() {
  // Catches what no setter reports: another text sharing the font restarted the atlas, or the
  // canvas scale changed.
  std::uint64_t gen = font_ ? font_->atlasGeneration() : 0;
  float scale = PixelScale();
  if (gen != meshGeneration_ || scale != meshScale_) SetVerticesDirty();
}

void Text::OnPopulateMesh(VertexHelper& vh) {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  const Layout& l = CurrentLayout();
  // Recorded before any glyph is fetched, so that the check at the end notices a restart during
  // the loop, after which quads already added would point at cleared pixels.
  meshGeneration_ = font_ ? font_->atlasGeneration() : 0;
  meshScale_ = PixelScale();
  if (l.lines.empty() || !font_) return;
  Rect r = rt->rect();
  float lineH = l.lineHeight / l.scale;
  std::size_t shown = ShownLines(l.lines.size(), lineH, r.height, vWrap_ == VerticalWrapMode::Truncate);
  Vector2 frac = AnchorFraction(alignment_);
  float total = static_cast<float>(shown) * lineH;
  // Shares out the spare height: with 100 high, 40 of lines and a fraction of 0.5, the block
  // starts 30 below the top. When lines overflow, the spare is negative, and a fraction of 0 lets
  // them run past the bottom.
  float top = r.yMax() - (r.height - total) * frac.y;
  Color32 c = color();
  for (std::size_t k = 0; k < shown; ++k) {
    const Line& line = l.lines[k];
    float baseline = top - static_cast<float>(k) * lineH - l.ascender / l.scale;
    float x0 = r.x + (r.width - line.width / l.scale) * frac.x;
    for (auto& g : line.glyphs) {
      const Font::GlyphImage& img = font_->GetGlyph(l.pixelSize, g.glyph);
      if (img.size.x <= 0.0f) continue;
      float gx = x0 + (g.pen.x + img.bearing.x) / l.scale;
      float gy = baseline + (g.pen.y + img.bearing.y) / l.scale;
      float w = img.size.x / l.scale, h = img.size.y / l.scale;
      // Corners go bottom-left, top-left, top-right, bottom-right. The lower edge takes the
      // smaller v because atlas rows are stored bottom first.
      UIVertex q[4] = {
          {{gx, gy - h, 0}, c, {img.uv.xMin(), img.uv.yMin()}},
          {{gx, gy, 0}, c, {img.uv.xMin(), img.uv.yMax()}},
          {{gx + w, gy, 0}, c, {img.uv.xMax(), img.uv.yMax()}},
          {{gx + w, gy - h, 0}, c, {img.uv.xMax(), img.uv.yMin()}},
      };
      vh.AddUIVertexQuad(q);
    }
  }
  // A glyph rasterised just now may have started the atlas over.
  if (font_->atlasGeneration() != meshGeneration_) SetVerticesDirty();
}

}  // namespace engine::ui
