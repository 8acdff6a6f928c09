#include "stage/testing/stage_touch_driver.h"

#include "data/db/db.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "framework/math/math_utils.h"
#include "stage/canvas/character_layout.h"
#include "stage/characters/character_state.h"
#include "stage/fingers/touches.h"
#include "stage/loading/character_methods.h"
#include "stage/medallions/medallion_util.h"
#include "stage/step/stage_frame.h"

namespace Skitmaster::testing {

using engine::Vector2;
using engine::Vector3;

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
  _medallionTemplate = StageFrame::MakeMedallionTemplate(MedallionUtil::ItemSize(static_cast<float>(engine::Screen::height())));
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
  StageFrame::CalcStageTouches(engine::ui::EventSystem::current(), downs, ups);
  AnimationTouchActionManager::Update(_touchActions, *_picker, *stage, *this, ups, downs);
  engine::Ref<StageTouchDriver> self(this);
  StageFrame::UpdateMedallions(*stage, _medallionLayer.Get(), *_medallionTemplate, nullptr, _deadZone,
                               [self](engine::ui::PointerEventData& e, Medallion* m) {
                                 if (self) self->OnMedallionPointerDown(e, m);
                               });
}

void StageTouchDriver::OnMedallionPointerDown(engine::ui::PointerEventData& e, Medallion* medallion) {
  if (SkitCanvas* stage = _stage.Get()) {
    StageFrame::WalkOnFromMedallion(_touchActions, *stage, e, medallion, Drag3D::ReadMomentos().CharacterDragScheme);
  }
}

void StageTouchDriver::OnDestroy() {
  for (const auto& action : _touchActions) action->Stop();
  _touchActions.clear();
}

}  // namespace Skitmaster::testing
