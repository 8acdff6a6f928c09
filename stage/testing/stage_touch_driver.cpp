/*
 * Puts a StageStep to work inside a component, so that scripted or real fingers reach a stage
 * without a full screen around it. Setup makes the layer and the step, and Update then feeds the
 * step the touches of the frame. SetOutCastAsync is independent of both and fills a stage with
 * characters over several frames.
 */
#include "stage/testing/stage_touch_driver.h"

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "framework/math/math_utils.h"
#include "stage/canvas/character_layout.h"
#include "stage/characters/character_state.h"
#include "stage/fingers/touches.h"
#include "stage/loading/character_methods.h"
#include "stage/medallions/medallion_util.h"

namespace Skitmaster::testing {

using engine::Vector2;
using engine::Vector3;

engine::FrameTask StageTouchDriver::SetOutCastAsync(SkitCanvas* stage, std::vector<Cartoons::Character> rows,
                                                   std::function<void(std::vector<Skitmaster::Character*>)> done) {
  // Loading spans frames, so the stage is held by a reference that is tested after each wait.
  engine::Ref<SkitCanvas> canvas(stage);
  std::vector<engine::Ref<Skitmaster::Character>> cast;
  for (const auto& row : rows) {
    // The result slot is shared with the callback, so it stays valid for as long as either side
    // holds it.
    auto loaded = std::make_shared<engine::Ref<engine::SceneObject>>();
    engine::FrameTask load = CharacterMethods::LoadSceneObject(row, stage->Content(), stage->DrawnCharacters(), [loaded](engine::SceneObject* o) { *loaded = o; });
    co_await std::move(load);
    // If the stage went during the load, the task ends here and `done` is not called.
    if (!canvas) co_return;
    engine::SceneObject* object = loaded->Get();
    auto* character = object ? object->GetComponent<Skitmaster::Character>() : nullptr;
    if (!character) {
      engine::Log::Error("The character " + row.BundleName.value_or("") + " did not come onto the stage");
      continue;
    }
    object->SetParent(canvas->Characters(), false);
    // Levels count the characters that loaded, not the rows: if the second of three rows fails,
    // the first gets 0 and the third gets 1.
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

// Update does nothing until this has run, because there is no step before it.
void StageTouchDriver::Setup(SkitCanvas* stage, int pickMask) {
  if (!engine::ui::EventSystem::current()) {
    engine::SceneObject::Create("EventSystem", sceneObject())->AddComponent<engine::ui::EventSystem>();
  }
  auto* layer = engine::SceneObject::Create("MedallionLayer", sceneObject());
  layer->AddComponent<engine::ui::RectTransform>();
  layer->AddComponent<engine::ui::Canvas>()->SetSortingOrder(10);
  // Lays the new canvas out now, so that the layer has its size before the first Step.
  engine::ui::Canvas::ForceUpdateCanvases();
  _step = std::make_unique<StageStep>(stage, layer, pickMask, Cartoons::AppMomentos::CurrentOrDefaults().CharacterDragScheme);
  // The handler holds a reference it can test, not a bare this.
  engine::Ref<StageTouchDriver> self(this);
  _step->SetOnWalkedOff([self](Skitmaster::Character* character) {
    if (self) self->_walkedOff.push_back(character);
  });
}

const std::vector<AnimationTouchActionPtr>& StageTouchDriver::Actions() const {
  // The shared empty list gives the returned reference something to point to while there is no
  // step.
  static const std::vector<AnimationTouchActionPtr> none;
  return _step ? _step->TouchActions() : none;
}

std::vector<Medallion*> StageTouchDriver::Medallions() const {
  return _step ? _step->Medallions() : std::vector<Medallion*>{};
}

void StageTouchDriver::Update() {
  if (!_step) return;
  StageStep::TouchList downs, ups;
  StageStep::CalcStageTouches(engine::ui::EventSystem::current(), downs, ups);
  // Step wants the ups first, unlike the call above.
  _step->Step(ups, downs, _deadZone);
}

// Ending the step here stops its actions and removes its medallions at once, without waiting for
// the component's destructor.
void StageTouchDriver::OnDestroy() { _step.reset(); }

}  // namespace Skitmaster::testing
