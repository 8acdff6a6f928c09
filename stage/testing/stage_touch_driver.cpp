#include "stage/testing/stage_touch_driver.h"

#include "data/db/db.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "framework/math/math_utils.h"
#include "framework/objects/scene_object_extensions.h"
#include "framework/objects/transform_extensions.h"
#include "stage/character_layout.h"
#include "stage/character_methods.h"
#include "stage/character_state.h"
#include "stage/medallion_util.h"
#include "stage/touches.h"
#include "stage/walk_screen.h"

namespace Skitmaster::testing {

using engine::Vector2;
using engine::Vector3;

namespace {

engine::ui::RectTransform* Box(engine::SceneObject* o, float size) {
  auto* rt = o->AddComponent<engine::ui::RectTransform>();
  rt->SetAnchors(Vector2(0.0f), Vector2(0.0f));
  rt->SetPivot(Vector2(0.5f));
  rt->SetSizeDelta(Vector2(size));
  return rt;
}

// A round-cornered frame in the stage's sky blue with the picture inside.
std::shared_ptr<engine::SceneObject> MakeMedallionTemplate(float size) {
  auto object = engine::SceneObject::CreateDetached("Medallion");
  Box(object.get(), size);
  object->AddComponent<engine::ui::Image>()->SetColor(engine::Color(1.0f, 0.83f, 0.3f, 1.0f));
  auto* thumbnailObject = engine::SceneObject::Create("Thumbnail", object.get());
  auto* thumbnail = Box(thumbnailObject, size * 0.82f);
  auto* image = thumbnailObject->AddComponent<engine::ui::Image>();
  image->SetColor(engine::Color(0.62f, 0.86f, 1.0f, 1.0f));
  object->AddComponent<Medallion>()->SetThumbnail(thumbnail, image);
  return object;
}

}  // namespace

engine::FrameTask StageTouchDriver::SetOutCastAsync(SkitCanvas* stage, std::vector<Cartoons::Character> rows,
                                                   std::function<void(std::vector<Skitmaster::Character*>)> done) {
  engine::Ref<SkitCanvas> canvas(stage);
  std::vector<engine::Ref<Skitmaster::Character>> cast;
  for (const auto& row : rows) {
    auto loaded = std::make_shared<engine::Ref<engine::SceneObject>>();
    engine::FrameTask load = CharacterMethods::LoadSceneObject(row, [loaded](engine::SceneObject* o) { *loaded = o; });
    co_await std::move(load);
    if (!canvas) co_return;
    engine::SceneObject* object = loaded->Get();
    auto* character = object ? object->GetComponent<Skitmaster::Character>() : nullptr;
    if (!character) {
      engine::Log::Error("The character " + row.BundleName.value_or("") + " did not come onto the stage");
      continue;
    }
    object->SetParent(canvas->Characters(), false);
    character->SetSortingLayer(static_cast<int>(cast.size()));
    canvas->SetCharacterCount(canvas->CharacterCount() + 1);
    character->Initialize(canvas->Bounds(), canvas->RenderCamera());
    cast.emplace_back(character);
  }
  CharacterLayout::Layout(*canvas);  // a centred row around the camera, pinned
  std::vector<Skitmaster::Character*> out;
  for (const auto& c : cast) {
    if (!c) continue;
    if (auto* animator = c->Animator()) animator->Play(CharacterState::BLEND_TREE_STATE, 0, 0.0f);
    out.push_back(c.Get());
  }
  if (done) done(std::move(out));
}

void StageTouchDriver::Setup(SkitCanvas* stage, int pickMask) {
  _stage = stage;
  _picker = std::make_unique<DefaultPicker>(stage, pickMask);
  if (!engine::ui::EventSystem::current()) {
    engine::SceneObject::Create("EventSystem", sceneObject())->AddComponent<engine::ui::EventSystem>();
  }
  auto* layer = engine::SceneObject::Create("MedallionLayer", sceneObject());
  layer->AddComponent<engine::ui::RectTransform>();
  layer->AddComponent<engine::ui::Canvas>()->SetSortingOrder(10);
  engine::ui::Canvas::ForceUpdateCanvases();
  _medallionLayer = layer;
  _medallionTemplate = MakeMedallionTemplate(MedallionUtil::ItemSize(static_cast<float>(engine::Screen::height())));
}

std::vector<Medallion*> StageTouchDriver::Medallions() const {
  std::vector<Medallion*> out;
  if (auto* layer = _medallionLayer.Get()) {
    for (const auto& child : layer->children()) {
      if (auto* m = child->IsDestroyed() ? nullptr : child->GetComponent<Medallion>()) out.push_back(m);
    }
  }
  return out;
}

void StageTouchDriver::Update() {
  SkitCanvas* stage = _stage.Get();
  if (!stage || !stage->Background()) return;
  std::vector<Touches::MyTouch> downs, ups;
  engine::ui::EventSystem* events = engine::ui::EventSystem::current();
  Touches::CalcFrameTouchUpDowns(
      downs, ups, [events](int finger) { return !events || !events->IsPointerOverGameObject(finger); },
      [events] { return !events || !events->IsPointerOverGameObject(Touches::MOUSE_FINGER_ID); });
  AnimationTouchActionManager::Update(_touchActions, *_picker, *stage, *this, ups, downs);

  const float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
  const std::vector<EdgeWrap::DeadZoneInfo> deadZones = {EdgeWrap::DeadZoneInfo(1.5f * w + h, _deadZone * w)};
  MedallionUtil::UpdateMedallionPositions(*stage, _medallionLayer.Get(), deadZones);
  engine::Ref<StageTouchDriver> self(this);
  MedallionUtil::MakeNewMedallions(_medallionLayer.Get(), *stage, *_medallionTemplate, nullptr,
                                   [self](engine::ui::PointerEventData& e, Medallion* m) {
                                     if (self) self->OnMedallionPointerDown(e, m);
                                   });
}

void StageTouchDriver::OnMedallionPointerDown(engine::ui::PointerEventData& e, Medallion* medallion) {
  SkitCanvas* stage = _stage.Get();
  Skitmaster::Character* character = medallion->Character();
  if (!stage || !character) return;
  engine::Transform* tr = character->transform();
  const QuadSide side =
      RectExtensions::PerimeterClosestPoint(MedallionUtil::ScreenRect(), stage->WorldToScreenPoint(tr->position())).quadSide;
  const int finger = Touches::GetFingerIndex(e.position);
  AnimationTouchActionManager::CancelCharacterActions(_touchActions, character);
  AnimationTouchActionManager::CancelActionsForFinger(_touchActions, finger);
  AnimationTouchActionManager::MoveToTop(character->sceneObject(), stage->Characters());

  const engine::Bounds bounds = Vorlo::Core::Extensions::SceneObjectExtensions::GetBounds(character->sceneObject());
  const Vector3 at = stage->ScreenToWorldPoint(Vector2(medallion->transform()->position()));
  Vector3 spot(at.x, at.y, tr->position().z), startOffset(0.0f);
  switch (side) {
    case QuadSide::TOP:
      spot.y -= bounds.size().y;
      startOffset = Vector3(0.0f, -10.0f, 0.0f);
      break;
    case QuadSide::BOTTOM:
      spot.y += bounds.size().y;
      startOffset = Vector3(0.0f, 10.0f, 0.0f);
      break;
    case QuadSide::LEFT:
      spot.x -= bounds.size().x;
      startOffset = Vector3(-5.0f, 0.0f, 0.0f);
      break;
    case QuadSide::RIGHT:
      spot.x += bounds.size().x;
      startOffset = Vector3(5.0f, 0.0f, 0.0f);
      break;
  }
  if (engine::Transform* marker = character->MedallionPoint()) {
    TransformExtensions::SetPositionRelative(tr, marker, spot);
  } else {
    tr->SetPosition(spot);
  }
  const Drag3D::Scheme scheme = Drag3D::ReadMomentos().CharacterDragScheme;
  _touchActions.push_back(std::make_shared<WalkOnScreen>(startOffset, finger, character, stage, scheme));
  engine::Object::Destroy(medallion->sceneObject());
}

void StageTouchDriver::OnDestroy() {
  for (const auto& action : _touchActions) action->Stop();
  _touchActions.clear();
}

}  // namespace Skitmaster::testing
