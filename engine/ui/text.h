#pragma once
// Text: FreeType glyphs shaped by HarfBuzz, wrapped into the rectangle and
// drawn from a shared glyph atlas per font.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"

namespace engine::render {
class Texture2D;
}

namespace engine::ui {

// A TrueType or OpenType font file. Faces and glyphs are made per pixel size
// on first use.
class Font : public Object {
 public:
  ~Font() override;
  // Throws ArgumentException when the file cannot be read as a font.
  static std::shared_ptr<Font> Load(const std::string& path);
  // The app's font: Andika, a clear font made for children learning to read.
  static std::shared_ptr<Font> Default();

  struct Metrics {
    float ascender = 0, descender = 0, lineHeight = 0;  // pixels; descender is negative
  };
  struct ShapedGlyph {
    std::uint32_t glyph;
    std::uint32_t cluster;  // byte offset of the character in the run's text
    float advance, offsetX, offsetY;  // pixels
  };
  Metrics GetMetrics(int pixelSize);
  // Shapes one line of UTF-8 text (no line breaks).
  void Shape(int pixelSize, const std::string& text, std::vector<ShapedGlyph>& out);

  struct GlyphImage {
    Rect uv;                  // in the atlas
    Vector2 bearing{0.0f};    // from the pen position to the bitmap's top-left, y up
    Vector2 size{0.0f};       // pixels
  };
  // Rasterises the glyph into the atlas on first use.
  const GlyphImage& GetGlyph(int pixelSize, std::uint32_t glyph);
  const std::shared_ptr<render::Texture2D>& atlas();
  // Changes whenever the atlas was cleared (glyphs moved).
  std::uint64_t atlasGeneration() const { return generation_; }

  explicit Font(std::string path);

 private:
  struct Face;
  Face& FaceFor(int pixelSize);
  std::string path_;
  std::map<int, std::unique_ptr<Face>> faces_;
  std::shared_ptr<render::Texture2D> atlas_;
  int penX_ = 1, penY_ = 1, rowHeight_ = 0;
  std::uint64_t generation_ = 0;
  bool atlasDirty_ = false;
};

class Text : public Graphic, public ILayoutSource {
 public:
  enum class HorizontalWrapMode { Wrap, Overflow };
  enum class VerticalWrapMode { Truncate, Overflow };

  Text();
  Text(const Text& other) = default;

  const std::string& text() const { return text_; }
  void SetText(std::string t);
  const std::shared_ptr<Font>& font() const { return font_; }
  void SetFont(std::shared_ptr<Font> f);
  int fontSize() const { return fontSize_; }
  void SetFontSize(int size);
  TextAnchor alignment() const { return alignment_; }
  void SetAlignment(TextAnchor a);
  HorizontalWrapMode horizontalOverflow() const { return hWrap_; }
  void SetHorizontalOverflow(HorizontalWrapMode m);
  VerticalWrapMode verticalOverflow() const { return vWrap_; }
  void SetVerticalOverflow(VerticalWrapMode m);
  float lineSpacing() const { return lineSpacing_; }
  void SetLineSpacing(float s);

  // The size the whole text needs: the widest line unwrapped, and the height
  // of the lines wrapped at the rectangle's width (or at `width`).
  float preferredWidth();
  float preferredHeight();
  float GetPreferredHeight(float width);
  // Characters (code points, line breaks excluded) shown in the rectangle.
  int visibleCharacterCount();
  int lineCount();

  std::shared_ptr<render::Texture> mainTexture() const override;
  float LayoutPreferred(int axis) override { return axis == 0 ? preferredWidth() : preferredHeight(); }

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;
  void PrepareMesh() override;

 private:
  struct PlacedGlyph {
    std::uint32_t glyph;
    Vector2 pen;  // pixels, from the line's start and baseline
  };
  struct Line {
    std::vector<PlacedGlyph> glyphs;
    float width = 0;
    int characters = 0;
  };
  struct Layout {
    std::vector<Line> lines;
    float lineHeight = 0, ascender = 0;
    float scale = 1;  // pixels per UI unit
    int pixelSize = 0;
  };
  float PixelScale() const;
  // Lays the text out in lines at `width` UI units (wrapping when asked).
  void BuildLayout(float width, bool wrap, Layout& out);
  const Layout& CurrentLayout();
  void Changed();

  std::string text_;
  std::shared_ptr<Font> font_;
  int fontSize_ = 14;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  HorizontalWrapMode hWrap_ = HorizontalWrapMode::Wrap;
  VerticalWrapMode vWrap_ = VerticalWrapMode::Truncate;
  float lineSpacing_ = 1.0f;

  Layout layout_;
  float layoutWidth_ = -1;
  float layoutScale_ = -1;
  std::uint64_t layoutGeneration_ = ~0ull;
  bool layoutValid_ = false;
  std::uint64_t meshGeneration_ = ~0ull;
  float meshScale_ = -1;
  float preferredWidth_ = 0;
  float preferredWidthScale_ = -1;  // the pixel scale it was measured at; -1: not measured
};

}  // namespace engine::ui
