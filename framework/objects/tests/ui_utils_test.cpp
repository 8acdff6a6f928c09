// The utilities of UI rectangles, raw images and 2-D colliders.
#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics2d.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/testing/engine_fixture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "framework/math/math_utils.h"
#include "framework/objects/rect_transform_extensions.h"

namespace {

using engine::Rect;
using engine::SceneObject;
using engine::Vector2;
using engine::ui::RectTransform;
using Vorlo::Core::Extensions::RectTransformExtensions;

// The member initialisers run before the constructor body, so screen_ keeps the size found before
// the test and the destructor puts it back. The expected scales depend on the 1920 × 1080 set in
// between.
class UiUtilsTest : public engine::testing::EngineTest {
 protected:
  UiUtilsTest() : screen_(engine::Screen::width(), engine::Screen::height()) { engine::Screen::SetSize(1920, 1080); }
  ~UiUtilsTest() override { engine::Screen::SetSize(screen_.x, screen_.y); }

  // A canvas whose scaler has a reference height of 720, and a rectangle
  // of `size` under it.
  RectTransform* Rectangle(const Vector2& size) {
    // Builds a new canvas on every call, so a test can ask for several rectangles without one
    // affecting another's parent.
    auto* root = SceneObject::Create("Canvas");
    root->AddComponent<RectTransform>();
    root->AddComponent<engine::ui::Canvas>();
    auto* scaler = root->AddComponent<engine::ui::CanvasScaler>();
    scaler->SetReferenceResolution({1280, 720});
    auto* child = SceneObject::Create("Card", root);
    auto* rect = child->AddComponent<RectTransform>();
    rect->SetSizeDelta(size);
    return rect;
  }

  engine::Vector2Int screen_;
};

// Compares field by field within gtest's tolerance of four units in the last place, because the UV
// values come out of divisions.
void ExpectRect(const Rect& a, const Rect& b) {
  EXPECT_FLOAT_EQ(a.x, b.x);
  EXPECT_FLOAT_EQ(a.y, b.y);
  EXPECT_FLOAT_EQ(a.width, b.width);
  EXPECT_FLOAT_EQ(a.height, b.height);
}

TEST_F(UiUtilsTest, FullScreenScaleUsesTheScalersReferenceHeight) {
  RectTransform* card = Rectangle({320, 180});
  // (W·R / (H·w), R / h, 1) = (1920·720 / (1080·320), 720 / 180, 1).
  const engine::Vector3 scale = RectTransformExtensions::GetLocalScaleForFullScreen(card);
  // 1920·720 / (1080·320) = 1382400 / 345600 = 4 and 720 / 180 = 4. The two agree because the
  // card, like the screen, is 16:9.
  EXPECT_FLOAT_EQ(scale.x, 4.0f);
  EXPECT_FLOAT_EQ(scale.y, 4.0f);
  EXPECT_FLOAT_EQ(scale.z, 1.0f);

  // A width of 0 would be a divisor in the x scale, so an exception is expected instead of a
  // number.
  card->SetSizeDelta({0, 180});
  EXPECT_THROW(RectTransformExtensions::GetLocalScaleForFullScreen(card), engine::ArgumentException);
  // This rectangle has no canvas above it, hence no scaler to take a reference height from.
  auto* loose = SceneObject::Create("loose")->AddComponent<RectTransform>();
  EXPECT_THROW(RectTransformExtensions::GetLocalScaleForFullScreen(loose), engine::InvalidOperationException);
}

TEST_F(UiUtilsTest, FillParentReachesOneUnitPastTheTopRight) {
  RectTransform* card = Rectangle({320, 180});
  // An offset position first, so the zero offsetMin below shows that FillParent discards the
  // earlier placement.
  card->SetAnchoredPosition({40, -30});
  RectTransformExtensions::FillParent(card);
  EXPECT_EQ(card->anchorMin(), Vector2(0, 0));
  EXPECT_EQ(card->anchorMax(), Vector2(1, 1));
  EXPECT_EQ(card->offsetMin(), Vector2(0, 0));
  EXPECT_EQ(card->offsetMax(), Vector2(1, 1));
}

TEST_F(UiUtilsTest, RawImageShowsItsTextureFilledWithoutDistortion) {
  struct Case {
    int textureWidth, textureHeight;
    Vector2 imageSize;
    engine::Vector3 scale;
    Rect expected;
  };
  // The visible share is the ratio of the two aspects, centred. For the first case (4/3) / (16/9)
  // = 0.75 of the width, which leaves (1 - 0.75) / 2 = 0.125 on either side. The third image is
  // 300·2 by 300 once scaled, so its aspect matches the texture's 2:1 and nothing is cut.
  const Case cases[] = {
      {1600, 900, {400, 300}, {1, 1, 1}, {0.125f, 0, 0.75f, 1}},   // 16:9 in 4:3: a band of the width
      {800, 600, {1600, 900}, {1, 1, 1}, {0, 0.125f, 1, 0.75f}},   // 4:3 in 16:9: a band of the height
      {200, 100, {300, 300}, {2, 1, 1}, {0, 0, 1, 1}},  // shown at 2:1 like the texture: all of it
      {1600, 900, {0, 300}, {1, 1, 1}, {0.2f, 0.2f, 0.6f, 0.6f}},  // no area: unchanged
  };
  for (const auto& c : cases) {
    RectTransform* rect = Rectangle(c.imageSize);
    rect->SetLocalScale(c.scale);
    auto* image = rect->sceneObject()->AddComponent<engine::ui::RawImage>();
    // Starts from a rectangle that none of the first three cases expects. They thus prove that the
    // old UVs are replaced, and the last case that they are kept.
    image->SetUVRect({0.2f, 0.2f, 0.6f, 0.6f});
    image->SetTexture(engine::render::Texture2D::Create(c.textureWidth, c.textureHeight));
    Skitmaster::RawImageExtensions::ScaleUVToBestFitRenderTexture(image);
    SCOPED_TRACE(std::to_string(c.textureWidth) + "x" + std::to_string(c.textureHeight));
    ExpectRect(image->uvRect(), c.expected);
  }
  auto* bare = Rectangle({400, 300})->sceneObject()->AddComponent<engine::ui::RawImage>();
  Skitmaster::RawImageExtensions::ScaleUVToBestFitRenderTexture(bare);  // no texture: left alone
  ExpectRect(bare->uvRect(), {0, 0, 1, 1});
  EXPECT_THROW(Skitmaster::RawImageExtensions::ScaleUVToBestFitRenderTexture(nullptr), engine::ArgumentException);
}

TEST_F(UiUtilsTest, PolygonColliderTakesOnePathPerSpriteTriangle) {
  // 200 × 100 pixels at 100 per unit around its centre: 2 × 1 units.
  auto sprite = engine::render::Sprite::Create(engine::render::Texture2D::Create(200, 100), {0, 0, 200, 100},
                                               {0.5f, 0.5f}, 100.0f);
  auto* object = SceneObject::Create("piece");
  auto* collider = object->AddComponent<engine::PolygonCollider2D>();
  // More paths than the sprite has triangles, so the count of 2 below shows that surplus paths are
  // removed.
  collider->SetPathCount(5);
  Skitmaster::PolygonCollider2DExtensions::SetPath(collider, sprite.get());
  ASSERT_EQ(collider->pathCount(), 2);
  // The two triangles share the diagonal from (-1, -0.5) to (1, 0.5) and together cover the whole
  // sprite.
  EXPECT_EQ(collider->GetPath(0), (std::vector<Vector2>{{-1, -0.5f}, {-1, 0.5f}, {1, 0.5f}}));
  EXPECT_EQ(collider->GetPath(1), (std::vector<Vector2>{{-1, -0.5f}, {1, 0.5f}, {1, -0.5f}}));

  // The paths are in local space and follow the object. World (10.9, 0.4) is local (0.9, 0.4),
  // just under the diagonal and so in the second triangle; x = 11.1 is local 1.1, past the edge at
  // 1.
  object->transform()->SetPosition({10, 0, 0});
  EXPECT_TRUE(collider->OverlapPoint({10.9f, 0.4f}));
  EXPECT_FALSE(collider->OverlapPoint({11.1f, 0.0f}));
  EXPECT_THROW(Skitmaster::PolygonCollider2DExtensions::SetPath(collider, nullptr), engine::ArgumentException);
}

}  // namespace
