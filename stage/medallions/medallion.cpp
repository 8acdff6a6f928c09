#include "stage/medallions/medallion.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "platform/tween/transform_tweens.h"
#include "stage/characters/character.h"

namespace Skitmaster {

namespace {

engine::Quaternion AboutZ(float degrees) { return engine::Quaternion(glm::radians(engine::Vector3(0.0f, 0.0f, degrees))); }

}  // namespace

Medallion::Medallion(const Medallion& other)
    : engine::Component(other),
      _thumbnail(other._thumbnail),
      _thumbnailImage(other._thumbnailImage),
      _character(other._character) {}

void Medallion::RemapReferences(const engine::ReferenceMap& map) {
  map.Remap(_thumbnail);
  map.Remap(_thumbnailImage);
}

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

engine::Rect Medallion::Rect() const {
  auto* rect = dynamic_cast<engine::ui::RectTransform*>(_thumbnail.Get());
  return rect ? rect->rect() : engine::Rect();
}

void Medallion::OnPointerDown(engine::ui::PointerEventData& e) {
  if (_pointerDownAction) _pointerDownAction(e, this);
}

void Medallion::StartDying(float duration) {
  if (_dying) return;
  _dying = true;
  engine::Ref<engine::SceneObject> object(sceneObject());
  platform::tween::ScaleTo(transform(), engine::Vector3(0.0f, 0.0f, 1.0f), duration).OnComplete([object] {
    if (object) engine::Object::Destroy(object.Get());
  });
}

void Medallion::GlideTo(const engine::Vector3& position, float goRotZ, float thumbnailRotZ, float duration) {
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
