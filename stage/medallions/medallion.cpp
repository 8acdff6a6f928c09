/*
 * Draws the shapes of a medallion in code, builds the template object from them, and turns, moves
 * and shrinks the live copies. Each shape is a white alpha mask, made on first use and shared
 * afterwards; the image that shows it supplies the tint. SetPicture sends a character's picture
 * through CutToDisc, which uses the same disc edge as the shapes. The root object sits on the
 * screen's edge with the disc hanging off it, so turning the root swings the disc while the
 * thumbnail turns back. GlideTo replaces its running tweens, and StartDying ends in the
 * destruction of the object.
 */
#include "stage/medallions/medallion.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/exception.h"
#include "engine/render/texture.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "platform/tween/transform_tweens.h"
#include "stage/characters/character.h"

namespace Skitmaster {

namespace {

using engine::Color;
using engine::Color32;
using engine::Vector2;
using engine::render::Sprite;
using engine::render::Texture2D;

// The quaternion is built from Euler angles in radians, hence the conversion.
engine::Quaternion AboutZ(float degrees) { return engine::Quaternion(glm::radians(engine::Vector3(0.0f, 0.0f, degrees))); }

// The pixels of the medallion's shapes: enough for a medallion of a big
// screen, drawn smaller with bilinear filtering.
constexpr int kShapePixels = 128;

// A white shape on transparency, `coverage(x, y)` (pixel centres from the
// bottom left) giving each pixel's alpha.
template <typename Coverage>
std::shared_ptr<Sprite> Shape(const char* name, Coverage coverage) {
  auto texture = std::make_shared<Texture2D>(kShapePixels, kShapePixels, engine::render::TextureFormat::RGBA32, false, name);
  std::vector<Color32> pixels(static_cast<std::size_t>(kShapePixels * kShapePixels));
  for (int y = 0; y < kShapePixels; ++y) {
    for (int x = 0; x < kShapePixels; ++x) {
      // The coverage functions return values outside 0 to 1 away from the edge, so the clamp has
      // to come before the conversion to a byte.
      const float a = std::clamp(coverage(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f), 0.0f, 1.0f);
      // Colour stays white even at alpha 0, so filtering across the edge blends in no dark fringe.
      // Adding 0.5 rounds to nearest: a = 0.25 gives 63.75 + 0.5 and is stored as 64.
      pixels[static_cast<std::size_t>(y * kShapePixels + x)] = Color32(255, 255, 255, static_cast<std::uint8_t>(a * 255.0f + 0.5f));
    }
  }
  texture->SetPixels32(pixels);
  texture->Apply(false);
  return Sprite::Create(texture, engine::Rect(0.0f, 0.0f, kShapePixels, kShapePixels), Vector2(0.5f));
}

// How much of the pixel at distance `d` from the centre a disc of radius
// `r` covers, with an edge a pixel wide.
float DiscCoverage(float d, float r) { return r - d + 0.5f; }

const std::shared_ptr<Sprite>& DiscSprite() {
  static const std::shared_ptr<Sprite> sprite = Shape("MedallionDisc", [](float x, float y) {
    const float c = kShapePixels * 0.5f;
    // With c = 64 the radius is 63, which leaves room for the smoothed edge inside the texture:
    // distance 62.5 gives full coverage, 63 gives 0.5 and 63.5 gives 0.
    return DiscCoverage(std::hypot(x - c, y - c), c - 1.0f);
  });
  return sprite;
}

// A disc whose edge fades out over its outer third: a soft shadow.
const std::shared_ptr<Sprite>& SoftDiscSprite() {
  static const std::shared_ptr<Sprite> sprite = Shape("MedallionShadow", [](float x, float y) {
    const float c = kShapePixels * 0.5f;
    // t runs from 0 at the rim to 1 at two thirds of the radius, and the cubic eases both ends. At
    // distance 56 of 64, t = 8 / 21.33 = 0.375 and the alpha is about 0.32.
    const float t = std::clamp((c - std::hypot(x - c, y - c)) / (c / 3.0f), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
  });
  return sprite;
}

// A triangle pointing up, its base along the bottom.
const std::shared_ptr<Sprite>& TabSprite() {
  static const std::shared_ptr<Sprite> sprite = Shape("MedallionTab", [](float x, float y) {
    const float n = kShapePixels;
    // Inside when below both slanted sides; the distance to the nearer side
    // (in pixels, across it) smooths the edge.
    const float half = n * 0.5f;
    const float slope = std::hypot(half, n);
    // The left side runs from (0, 0) to (64, 128). Dividing by its length gives a distance in
    // pixels, positive inside: the centre (64, 64) lies 4096 / 143.1, about 28.6 pixels, from
    // either side.
    const float left = ((x - 0.0f) * n - (y - 0.0f) * half) / slope;
    const float right = ((n - x) * n - (y - 0.0f) * half) / slope;
    return std::min({left + 0.5f, right + 0.5f, y + 0.5f});
  });
  return sprite;
}

// `position` is an offset from the parent's middle, as the anchor is fixed at 0.5. The sprite may
// be null, as it is for the thumbnail.
engine::ui::Image* Part(engine::SceneObject* parent, const char* name, const std::shared_ptr<Sprite>& sprite,
                        const Vector2& position, const Vector2& size, const Color& color) {
  auto* o = engine::SceneObject::Create(name, parent);
  o->AddComponent<engine::ui::RectTransform>()->PlaceAt(Vector2(0.5f), position, size);
  auto* image = o->AddComponent<engine::ui::Image>();
  image->SetSprite(sprite);
  image->SetColor(color);
  return image;
}

}  // namespace

std::shared_ptr<engine::SceneObject> Medallion::MakeTemplate(float size) {
  // The disc leaves a little room round it, so neighbours do not touch; the
  // tab bridges the gap to the edge.
  const float disc = size * 0.9f;
  const float gap = size * 0.07f;
  auto object = engine::SceneObject::CreateDetached("Medallion");
  object->AddComponent<engine::ui::RectTransform>()->PlaceAt(Vector2(0.0f), Vector2(0.0f), Vector2(size));
  auto* hang = engine::SceneObject::Create("Disc", object.get());
  // The disc hangs below the root's centre, so a turn of the root swings it round the edge point.
  // For size 100 the disc is 90 and the gap 7: its centre lies 52 below the root and it covers 7
  // to 97.
  hang->AddComponent<engine::ui::RectTransform>()->PlaceAt(Vector2(0.5f), Vector2(0.0f, -(gap + disc * 0.5f)),
                                                          Vector2(disc));
  // The shadow is wider than the disc and takes no raycasts, so a press on its fringe does not
  // count as a press on the medallion.
  Part(hang, "Shadow", SoftDiscSprite(), Vector2(0.0f), Vector2(disc * 1.22f), Color(0.16f, 0.06f, 0.24f, 0.45f))
      ->SetRaycastTarget(false);
  // For size 100 the tab spans 38 to 54.8 above the disc's centre: its base is tucked 7 inside the
  // disc's top at 45, and its tip passes the edge point at 52 by 2.8.
  Part(hang, "Tab", TabSprite(), Vector2(0.0f, disc * 0.5f + gap * 0.2f), Vector2(disc * 0.34f, gap * 2.4f),
       Color::White());
  Part(hang, "Rim", DiscSprite(), Vector2(0.0f), Vector2(disc), Color::White());
  Part(hang, "Ring", DiscSprite(), Vector2(0.0f), Vector2(disc * 0.91f), Color(1.0f, 0.78f, 0.2f, 1.0f));
  Part(hang, "Face", DiscSprite(), Vector2(0.0f), Vector2(disc * 0.8f), Color(0.87f, 0.95f, 1.0f, 1.0f));
  engine::ui::Image* picture = Part(hang, "Thumbnail", nullptr, Vector2(0.0f), Vector2(disc * 0.8f), Color::White());
  picture->SetEnabled(false);  // until a picture comes
  object->AddComponent<Medallion>()->SetThumbnail(picture->transform(), picture);
  return object;
}

// A null picture and a failed cut end the same way: the image loses its sprite and is switched
// off, so an earlier picture does not linger.
void Medallion::SetPicture(const std::shared_ptr<engine::render::Sprite>& picture) {
  engine::ui::Image* image = _thumbnailImage.Get();
  if (!image) return;
  std::shared_ptr<Sprite> cut;
  if (picture) {
    try {
      cut = CutToDisc(*picture, kShapePixels);
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("A medallion picture could not be cut round: ") + e.what());
    }
  }
  image->SetSprite(cut);
  image->SetEnabled(static_cast<bool>(cut));
}

std::shared_ptr<Sprite> Medallion::CutToDisc(const Sprite& picture, int pixels) {
  const std::shared_ptr<Texture2D>& source = picture.texture();
  if (!source || pixels <= 0) throw engine::ArgumentException("no picture to cut round");
  // The picture is a portrait with room round the head: the disc shows its
  // middle, so that the face fills it.
  constexpr float kZoom = 1.2f;
  const engine::Rect whole = picture.rect();
  // Cuts an equal margin from both sides of the sprite's own rectangle. A width of 120 starting at
  // 0 becomes 100 starting at 10.
  const engine::Rect r(whole.x + whole.width * (1.0f - 1.0f / kZoom) * 0.5f,
                       whole.y + whole.height * (1.0f - 1.0f / kZoom) * 0.5f, whole.width / kZoom, whole.height / kZoom);
  // Bilinear lookups take fractions of the whole texture, not of the sprite's rectangle, so the
  // texture's size is the divisor.
  const float w = static_cast<float>(source->width()), h = static_cast<float>(source->height());
  auto texture = std::make_shared<Texture2D>(pixels, pixels, engine::render::TextureFormat::RGBA32, false, "MedallionPicture");
  std::vector<Color32> out(static_cast<std::size_t>(pixels * pixels));
  const float c = static_cast<float>(pixels) * 0.5f;
  for (int y = 0; y < pixels; ++y) {
    for (int x = 0; x < pixels; ++x) {
      const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
      const float cover = std::clamp(DiscCoverage(std::hypot(fx - c, fy - c), c - 1.0f), 0.0f, 1.0f);
      Color p(0.0f, 0.0f, 0.0f, 0.0f);
      if (cover > 0.0f) {
        p = source->GetPixelBilinear((r.x + fx / static_cast<float>(pixels) * r.width) / w,
                                     (r.y + fy / static_cast<float>(pixels) * r.height) / h);
        // Multiplying keeps the transparency the picture already has inside the disc.
        p.a *= cover;
      }
      out[static_cast<std::size_t>(y * pixels + x)] = Color32(p);
    }
  }
  texture->SetPixels32(out);
  texture->Apply(false);
  return Sprite::Create(texture, engine::Rect(0.0f, 0.0f, static_cast<float>(pixels), static_cast<float>(pixels)),
                        Vector2(0.5f));
}

// The pointer-down action, the dying flag and the tweens are not copied. A copy starts alive, and
// its GlideTo cannot kill a tween of the original.
Medallion::Medallion(const Medallion& other)
    : engine::Component(other),
      _thumbnail(other._thumbnail),
      _thumbnailImage(other._thumbnailImage),
      _character(other._character) {}

// Points a copy at its own thumbnail instead of the template's. The character is not remapped and
// stays the one that was set.
void Medallion::RemapReferences(const engine::ReferenceMap& map) {
  map.Remap(_thumbnail);
  map.Remap(_thumbnailImage);
}

// The thumbnail lies under the root, so the two turns add up. On each side the sum is 0 or 360
// degrees, as with LEFT's 90 + 270, which leaves the picture upright.
void Medallion::CalcRotations(QuadSide quadSide, float& goRotZ, float& thumbnailRotZ) {
  switch (quadSide) {
    case QuadSide::TOP:
      goRotZ = 180.0f;
      thumbnailRotZ = 180.0f;
      return;
    case QuadSide::BOTTOM:
      goRotZ = 0.0f;
      thumbnailRotZ = 0.0f;
      return;
    case QuadSide::LEFT:
      goRotZ = 90.0f;
      thumbnailRotZ = 270.0f;
      return;
    case QuadSide::RIGHT:
      goRotZ = 270.0f;
      thumbnailRotZ = 90.0f;
      return;
  }
  engine::Log::Error("impossible quadside");
  goRotZ = 0.0f;
  thumbnailRotZ = 0.0f;
}

// An empty rectangle comes back when the thumbnail is missing or its transform is no
// RectTransform.
engine::Rect Medallion::Rect() const {
  auto* rect = dynamic_cast<engine::ui::RectTransform*>(_thumbnail.Get());
  return rect ? rect->rect() : engine::Rect();
}

void Medallion::OnPointerDown(engine::ui::PointerEventData& e) {
  if (_pointerDownAction) _pointerDownAction(e, this);
}

void Medallion::StartDying(float duration) {
  // UpdateMedallionPositions calls this again on each pass while the character is in view; the
  // flag keeps it to one shrink and one destruction.
  if (_dying) return;
  _dying = true;
  engine::Ref<engine::SceneObject> object(sceneObject());
  // z ends at 1, so a shrunk medallion does not match the all-zero scale by which
  // SetMedallionPosition knows a new one. The reference is tested at the end because the object
  // may be gone by then.
  platform::tween::ScaleTo(transform(), engine::Vector3(0.0f, 0.0f, 1.0f), duration).OnComplete([object] {
    if (object) engine::Object::Destroy(object.Get());
  });
}

void Medallion::GlideTo(const engine::Vector3& position, float goRotZ, float thumbnailRotZ, float duration) {
  // The old tweens must stop first, or they would go on writing to the same transforms as the new
  // ones.
  _move.Kill();
  _turn.Kill();
  _turnThumbnail.Kill();
  _move = platform::tween::MoveTo(transform(), position, duration);
  _turn = platform::tween::LocalRotateTo(transform(), AboutZ(goRotZ), duration);
  if (engine::Transform* thumbnail = _thumbnail.Get()) {
    _turnThumbnail = platform::tween::LocalRotateTo(thumbnail, AboutZ(thumbnailRotZ), duration);
  }
}

}  // namespace Skitmaster
