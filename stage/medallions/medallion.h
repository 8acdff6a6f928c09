#pragma once
// Medallion: the picture of a character that has left the camera's view,
// on the screen edge nearest to it. A medallion on an edge faces into the
// screen, and its picture stays upright for the child holding the device.
// A press on it calls its pointer-down action with the medallion (the
// record screen starts the character's walk back on with it).
#include <functional>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/ui/event_system.h"
#include "engine/render/sprite.h"
#include "engine/ui/graphic.h"
#include "framework/math/math_utils.h"
#include "platform/tween/tween.h"
#include "stage/characters/character.h"

namespace Skitmaster {

class Medallion : public engine::Component, public engine::ui::IPointerDownHandler {
 public:
  using PointerDownAction = std::function<void(engine::ui::PointerEventData&, Medallion*)>;

  Medallion() = default;
  Medallion(const Medallion& other);

  // Degrees about z for the medallion and for its picture on `quadSide`.
  // Any other value logs "impossible quadside" and gives 0 and 0.
  static void CalcRotations(QuadSide quadSide, float& goRotZ, float& thumbnailRotZ);

  // The medallion of a stage, `size` pixels across: a disc with a rim on a
  // soft shadow, hanging into the screen from the edge point it is placed
  // at (at rotation 0 it hangs down from the top edge), with a little tab
  // pointing out to where its character went, and the character's picture
  // upright on the disc.
  static std::shared_ptr<engine::SceneObject> MakeTemplate(float size);
  // The picture on the disc, cut round; none shows only the disc.
  void SetPicture(const std::shared_ptr<engine::render::Sprite>& picture);
  // The middle of `picture` cut to a circle, with a soft edge, `pixels` square.
  static std::shared_ptr<engine::render::Sprite> CutToDisc(const engine::render::Sprite& picture, int pixels);

  // Template data: the picture's transform (turned on its own) and image.
  void SetThumbnail(engine::Transform* thumbnail, engine::ui::Image* image) {
    _thumbnail = thumbnail;
    _thumbnailImage = image;
  }
  engine::Transform* Thumbnail() const { return _thumbnail.Get(); }
  engine::ui::Image* ThumbnailImage() const { return _thumbnailImage.Get(); }
  engine::Rect Rect() const;
  Skitmaster::Character* Character() const { return _character.Get(); }
  void SetCharacter(Skitmaster::Character* character) { _character = character; }
  void SetPointerDownAction(PointerDownAction action) { _pointerDownAction = std::move(action); }
  void OnPointerDown(engine::ui::PointerEventData& e) override;

  // Shrinking away since its character came back into view; it is destroyed
  // when the shrink ends.
  bool IsDying() const { return _dying; }
  void StartDying(float duration);
  // Glides toward the place, replacing the glide of the frame before.
  void GlideTo(const engine::Vector3& position, float goRotZ, float thumbnailRotZ, float duration);

  void RemapReferences(const engine::ReferenceMap& map) override;

 private:
  engine::Ref<engine::Transform> _thumbnail;
  engine::Ref<engine::ui::Image> _thumbnailImage;
  engine::Ref<Skitmaster::Character> _character;
  PointerDownAction _pointerDownAction;
  bool _dying = false;
  platform::tween::Tween _move, _turn, _turnThumbnail;
};

}  // namespace Skitmaster
