#pragma once
// UI graphics drawn without picture files: a coloured ribbon along a cubic
// Bezier curve, a soft-edged circle, oval or pill, a rectangle with a
// vertical gradient, and a pile of pictures that cross-fades its top card
// away every few seconds.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/graphic.h"

namespace engine::render {
class Sprite;
class Texture2D;
}  // namespace engine::render

namespace Skitmaster {

class BezierCurve : public engine::ui::Graphic {
 public:
  struct ColorSegment {
    float X = 0.0f;  // threshold in the rectangle's local space
    engine::Color Color;
  };

  const engine::Vector2& A() const { return _a; }
  const engine::Vector2& B() const { return _b; }
  const engine::Vector2& C() const { return _c; }
  const engine::Vector2& D() const { return _d; }
  void SetA(const engine::Vector2& v) { _a = v; SetVerticesDirty(); }
  void SetB(const engine::Vector2& v) { _b = v; SetVerticesDirty(); }
  void SetC(const engine::Vector2& v) { _c = v; SetVerticesDirty(); }
  void SetD(const engine::Vector2& v) { _d = v; SetVerticesDirty(); }
  int Subdivisions() const { return _subdivisions; }
  void SetSubdivisions(int n) { _subdivisions = n; SetVerticesDirty(); }
  float Width() const { return _width; }
  void SetWidth(float w) { _width = w; SetVerticesDirty(); }
  const std::vector<ColorSegment>& ColorSegments() const { return _colorSegments; }
  void SetColorSegments(std::vector<ColorSegment> segments) { _colorSegments = std::move(segments); SetVerticesDirty(); }

  // The colour of the first segment whose X exceeds x; else the last
  // segment's; white for an empty list.
  engine::Color GetColor(float x) const;

 protected:
  void OnPopulateMesh(engine::ui::VertexHelper& vh) override;

 private:
  engine::Vector2 _a{0.0f}, _b{0.0f}, _c{0.0f}, _d{0.0f};
  int _subdivisions = 0;
  float _width = 0.0f;
  std::vector<ColorSegment> _colorSegments;
};

class UICircle : public engine::ui::Graphic {
 public:
  enum class PillTypes { None = 0, Horizontally = 1, Vertically = 2 };
  static constexpr int TEXTURE_WIDTH = 128;

  UICircle() = default;
  UICircle(const UICircle& other);

  int subdivisions() const { return _subdivisions; }
  void SetSubdivisions(int n) { _subdivisions = n; SetVerticesDirty(); }
  int fadeWidth() const { return _fadeWidth; }
  void SetFadeWidth(int n);
  PillTypes pillWhenNonSquare() const { return _pillWhenNonSquare; }
  void SetPillWhenNonSquare(PillTypes p) { _pillWhenNonSquare = p; SetVerticesDirty(); }

  // The size of the shape last drawn.
  float MeshWidth() const { return _meshWidth; }
  float MeshHeight() const { return _meshHeight; }
  void SetMeshWidth(float w) { _meshWidth = w; }
  void SetMeshHeight(float h) { _meshHeight = h; }

  // Both centred on `middle`, the middle of the rect in the graphic's own
  // space (the pivot is its origin).
  void PopulateOval(engine::ui::VertexHelper& vh, float width, float height, const engine::Vector2& middle);
  void PopulatePill(engine::ui::VertexHelper& vh, float width, float height, const engine::Vector2& middle);
  static void PopulateOvalArc(engine::ui::VertexHelper& vh, int& centerVert, int& startVert, int& endVert,
                              float horzRadius, float vertRadius, const engine::Vector2& center, float startRad,
                              float endRad, int slices, const engine::Color32& color);

  void GenerateTexture();
  void DestroyTexture();
  // The edge texture, made when missing.
  std::shared_ptr<engine::render::Texture> mainTexture() const override;
  const std::shared_ptr<engine::render::Texture2D>& edgeTexture() const { return _tex; }

 protected:
  void OnPopulateMesh(engine::ui::VertexHelper& vh) override;
  void OnDisable() override;

 private:
  int _subdivisions = 50;
  int _fadeWidth = 3;
  PillTypes _pillWhenNonSquare = PillTypes::None;
  mutable std::shared_ptr<engine::render::Texture2D> _tex;
  float _meshWidth = 0.0f, _meshHeight = 0.0f;
};

// Picture stack: the top card cross-fades away every CARD_DURATION seconds
// and goes to the bottom.
class ImagePile : public engine::Component {
 public:
  static constexpr float CARD_DURATION = 5.0f;
  static constexpr float FADE_TIME = 1.0f;

  void SetSprites(std::vector<std::shared_ptr<engine::render::Sprite>> sprites) { _sprites = std::move(sprites); }
  // Bottom card first.
  const std::vector<engine::Ref<engine::ui::Image>>& images() const { return _images; }

  static engine::ui::Image* CreateImage(const std::string& name, engine::Transform* parent,
                                        std::shared_ptr<engine::render::Sprite> sprite);

 protected:
  void Start() override;
  void OnEnable() override;

 private:
  engine::FrameTask Cycle();
  void NextCard();

  std::vector<std::shared_ptr<engine::render::Sprite>> _sprites;
  std::vector<engine::Ref<engine::ui::Image>> _images;
  bool _built = false;
};

}  // namespace Skitmaster

namespace DrawSystem {

// A rectangle whose colour runs from bottom to top.
class UIQuad : public engine::ui::Graphic {
 public:
  const engine::Color& bottomColor() const { return _bottomColor; }
  const engine::Color& topColor() const { return _topColor; }
  void SetBottomColor(const engine::Color& c) { _bottomColor = c; SetVerticesDirty(); }
  void SetTopColor(const engine::Color& c) { _topColor = c; SetVerticesDirty(); }

 protected:
  void OnPopulateMesh(engine::ui::VertexHelper& vh) override;

 private:
  engine::Color _bottomColor = engine::Color::White();
  engine::Color _topColor = engine::Color::White();
};

}  // namespace DrawSystem
