/*
 * Repaints a character one named region at a time, and keeps what undo and saving need. A click is
 * cast as a ray to a triangle, one corner of it gives a vertex, a MaterialToVertexMapper turns
 * that into a region name, and the fill goes to the mappers that know the name. ColorModification
 * holds the shared state: region colours for the database, a stack for undo and a list of colours
 * in use, whose changes reach the palette through two callbacks. InitializeForCharacter has to run
 * first, as clicks and saves do nothing without a ColorModification. Entering and leaving the
 * state are frame tasks that start the panel's motion and call back to the screen.
 */
#include "screens/customize/customize_character_recolor.h"

#include <algorithm>
#include <cmath>

#include "data/db/character_methods.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/layers.h"
#include "engine/render/mesh.h"
#include "framework/anim/animation_constants.h"
#include "framework/async/async.h"
#include "framework/async/component_extensions.h"
#include "framework/objects/animator_extensions.h"
#include "screens/customize/customize_character_controller.h"
#include "stage/characters/material_to_vertex_mapper.h"
#include "ui/buttons/button_prefabber.h"
#include "ui/globalui/global_ui.h"
#include "ui/motion/ui_utils.h"
#include "ui/widgets/palette.h"

namespace Skitmaster {

using engine::Color;
using engine::Color32;

namespace {

// Colours as the mesh keeps them: two fills that look the same are the same.
bool SameStored(const Color& a, const Color& b) {
  return CustomizeCharacterRecolor::AsStored(a) == CustomizeCharacterRecolor::AsStored(b);
}

}  // namespace

// Gives the bytes that TryApplyColor records for saving. Comparisons go through AsStored instead,
// so a change to one conversion does not carry over to the other.
Color32 CustomizeCharacterRecolor::ToBytes(const Color& c) { return engine::TruncateToColor32(c); }

// The mesh's own conversion.
Color32 CustomizeCharacterRecolor::AsStored(const Color& c) { return Color32(c); }

// --- ColorModification ------------------------------------------------------------------

CustomizeCharacterRecolor::ColorModification::ColorModification(
    engine::SceneObject* character, const std::vector<Cartoons::CharacterCustomColor>& rows, ColorAction colorAdded,
    ColorAction colorRemoved)
    : _colorAddedCallback(std::move(colorAdded)), _colorRemovedCallback(std::move(colorRemoved)) {
  // The mappers are gathered once, here. Without a character the list stays empty, and every later
  // lookup or fill returns false.
  if (character) {
    _materialToVertexMappers = ActiveComponentsUnder<MaterialToVertexMapper>(character);
  }
  PopulateModifications(rows);
}

// Builds the list on first use and then reuses it. It has one entry per colour each mapper
// reports, so a colour can appear several times; UpdateAllColors relies on those repeats to tell
// when the last use of a colour is gone.
const std::vector<Color>& CustomizeCharacterRecolor::ColorModification::AllColors() {
  if (!_allColorsBuilt) {
    _allColorsBuilt = true;
    for (auto* mapper : _materialToVertexMappers) {
      for (const Color& c : mapper->GetAllVertexColors()) _allColors.push_back(c);
    }
  }
  return _allColors;
}

// Fills only the record for saving; the mesh is not painted here. If two rows name the same region
// the later one wins, and a row without a name goes under the empty key.
void CustomizeCharacterRecolor::ColorModification::PopulateModifications(
    const std::vector<Cartoons::CharacterCustomColor>& rows) {
  _modifications.clear();
  for (const auto& row : rows) {
    // Rows of shared items may hold any number: kept to a byte, as the loader shows them.
    auto narrow = [](int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); };
    // A stored 300 becomes 255 and a stored -5 becomes 0. Alpha is not read from the row; it is
    // always 255.
    _modifications[row.RegionName.value_or("")] = Color32(narrow(row.Red), narrow(row.Green), narrow(row.Blue), 255);
  }
}

bool CustomizeCharacterRecolor::ColorModification::TryGetVertexRegionNameAndColor(engine::SceneObject* hitObject,
                                                                                 int vertexIndex,
                                                                                 std::string& regionName,
                                                                                 Color& currentColor) const {
  // The first mapper that gives a name decides, and its colour is the one TrySetColor keeps for
  // undo.
  for (auto* mapper : _materialToVertexMappers) {
    std::string name = mapper->GetMaterialName(hitObject, vertexIndex);
    if (name.empty()) continue;
    currentColor = mapper->GetVertexColor(name);
    regionName = std::move(name);
    return true;
  }
  // On a miss the outputs are still set, to no name and opaque black, so the caller never sees
  // leftovers from an earlier call.
  regionName.clear();
  currentColor = Color(0.0f, 0.0f, 0.0f, 1.0f);
  return false;
}

bool CustomizeCharacterRecolor::ColorModification::TryApplyColor(const std::string& regionName, const Color& color) {
  bool any = false;
  // Does not stop at the first match: a region known to several mappers is painted in all of them.
  // False means that no mapper has it and nothing was changed.
  for (auto* mapper : _materialToVertexMappers) {
    if (!mapper->HasMaterial(regionName)) continue;
    const Color old = mapper->GetVertexColor(regionName);
    // Must come before SetVertexColor. The first call may build the colour list from the mappers,
    // and a mesh already painted would put the new colour in that list, so the added callback
    // would not fire.
    UpdateAllColors(old, color);
    mapper->SetVertexColor(regionName, color);
    _modifications[regionName] = ToBytes(color);
    any = true;
  }
  return any;
}

void CustomizeCharacterRecolor::ColorModification::UpdateAllColors(const Color& oldColor, const Color& newColor) {
  std::vector<Color>& all = const_cast<std::vector<Color>&>(AllColors());
  auto has = [&all](const Color& c) {
    return std::any_of(all.begin(), all.end(), [&c](const Color& x) { return SameStored(x, c); });
  };
  // Asked before the new colour is pushed, otherwise it would always be found. With red, red, blue
  // in the list, turning one red region green reports green as added but not red as removed, since
  // one red remains; turning the second one green then reports red as removed.
  if (!has(newColor) && _colorAddedCallback) _colorAddedCallback(newColor);
  if (auto it = std::find_if(all.begin(), all.end(), [&oldColor](const Color& x) { return SameStored(x, oldColor); });
      it != all.end()) {
    all.erase(it);
  }
  all.push_back(newColor);
  // Asked after the push, so filling a region with the colour it already has reports neither an
  // addition nor a removal.
  if (!has(oldColor) && _colorRemovedCallback) _colorRemovedCallback(oldColor);
}

bool CustomizeCharacterRecolor::ColorModification::TrySetColor(engine::SceneObject* hitObject, int vertexIndex,
                                                               const Color& fill) {
  std::string region;
  Color current;
  if (!TryGetVertexRegionNameAndColor(hitObject, vertexIndex, region, current)) return false;
  if (!TryApplyColor(region, fill)) return false;
  // Pushed only once the fill has worked, with the colour from before it. Filling with the same
  // colour also counts, and takes an undo step of its own.
  _undoStack.push({region, current});
  return true;
}

bool CustomizeCharacterRecolor::ColorModification::TryUndo() {
  if (_undoStack.empty()) return false;
  const UndoEntry entry = _undoStack.top();
  _undoStack.pop();
  // Goes through TryApplyColor, not TrySetColor, so undoing adds no new entry to the stack. The
  // region stays in the record for saving, now with its earlier colour.
  return TryApplyColor(entry.RegionNameColored, entry.ColorReplaced);
}

void CustomizeCharacterRecolor::ColorModification::SaveToDatabase(int characterId,
                                                                  Cartoons::CharacterQueries& rows) const {
  std::vector<Cartoons::CharacterCustomColor> colours;
  for (const auto& [region, color] : _modifications) {
    Cartoons::CharacterCustomColor row;
    row.RegionName = region;
    row.Red = color.r;
    row.Green = color.g;
    row.Blue = color.b;
    colours.push_back(std::move(row));
  }
  // The record holds the loaded rows as well as the new fills, so colours from an earlier save are
  // passed on too.
  rows.ReplaceCustomColors(characterId, std::move(colours));
}

// --- CustomizeCharacterRecolor --------------------------------------------------------------

void CustomizeCharacterRecolor::Initialize(std::function<void()> stateEnterCallback,
                                           std::function<void()> stateExitCallback,
                                           std::function<void()> updateButtonsAction) {
  if (auto* group = _canvasGroup.Get()) group->SetAlpha(0.0f);
  _stateEnterCallback = std::move(stateEnterCallback);
  _stateExitCallback = std::move(stateExitCallback);
  _updateButtonsAction = std::move(updateButtonsAction);
}

void CustomizeCharacterRecolor::InitializeForCharacter(engine::SceneObject* character,
                                                       const std::vector<Cartoons::CharacterCustomColor>& rows) {
  // The callbacks capture their own reference to the palette rather than this component, and test
  // it on every call.
  engine::Ref<Palette> palette = _palette;
  _colorModification = std::make_unique<ColorModification>(
      character, rows,
      [palette](const Color& c) {
        if (palette) palette->HighlightColor(c);
      },
      [palette](const Color& c) {
        if (palette) palette->DehighlightColor(c);
      });
  Palette* p = _palette.Get();
  if (!p) return;
  for (const Color& c : _colorModification->AllColors()) p->HighlightColor(c);
  p->SelectRandomStartingColor();
  p->GlideToColor(_currentColor);
}

engine::FrameTask CustomizeCharacterRecolor::OnRecolorStateEnter(engine::Animator* cameraAnimator) {
  engine::Log::Info("OnRecolorStateEnter.");
  // The task goes on over later frames, so the animator is held as a reference and tested again in
  // the wait. Without one the wait condition is false from the start.
  engine::Ref<engine::Animator> animator(cameraAnimator);
  if (animator) animator->SetBool("Recolor", true);
  if (auto* group = _canvasGroup.Get()) {
    group->SetAlpha(1.0f);
    StartTask(UIUtils::AnimateOn(group, UIUtils::EDirection::Up, engine::Vector2(0.0f), UIUtils::ELEMENT_TWEEN_DISTANCE,
                                 false, UIUtils::ELEMENT_TWEEN_DURATION));
  }
  _isActive = true;
  // The name is the camera's wait as it always was.
  auto settled = WaitWhile(
      "CustomizeCharacterPhotoFace.WaitForCameraToBeSettled",
      [animator] {
        return animator && !Vorlo::Core::Extensions::AnimatorExtensions::IsFullyInState(animator.Get(), CAMERA_RECOLOR_STATE, 0);
      },
      5.0f);
  co_await std::move(settled);
  if (_updateButtonsAction) _updateButtonsAction();
  if (_stateEnterCallback) _stateEnterCallback();
  co_await engine::NextFrame();
}

engine::FrameTask CustomizeCharacterRecolor::OnRecolorStateExit() {
  if (_stateExitCallback) _stateExitCallback();
  _isActive = false;
  if (auto* group = _canvasGroup.Get()) {
    const float d = UIUtils::GetDistanceToOffscreen(group, UIUtils::EDirection::Down);
    // Started but not awaited: this task ends after one frame while the panel is still sliding
    // out.
    StartTask(UIUtils::AnimateOff(group, UIUtils::EDirection::Down, d, false, UIUtils::ELEMENT_TWEEN_DURATION));
  }
  co_await engine::NextFrame();
}

void CustomizeCharacterRecolor::RefreshButtons(std::function<void()> backPressAction) {
  if (auto* undo = _undoButton.Get()) undo->SetInteractable(HasModifications());
  if (GlobalUI* ui = GlobalUI::Instance()) {
    ui->SetBackButtonCallback(std::move(backPressAction), UIUtils::EDirection::Right, GlobalUI::EButtonTypes::BackArrow,
                              UIStyles::EButtonStyles::GlobalNavLight, "");
  }
}

void CustomizeCharacterRecolor::UpdateButtons(engine::Component* screen, bool immediate,
                                              std::function<void()> backPressAction) {
  // Refreshes at once when asked to, when there is something to undo, or when no screen can run
  // the delay. Otherwise the refresh waits for the default animation duration, and is dropped if
  // this component has gone by then.
  if (immediate || HasModifications() || !screen) {
    RefreshButtons(std::move(backPressAction));
    return;
  }
  engine::Ref<CustomizeCharacterRecolor> self(this);
  ComponentExtensions::PerformAfter(screen, AnimationConstants::DEFAULT_ANIMATION_DURATION,
                                    [self, backPressAction = std::move(backPressAction)] {
                                      if (self) self->RefreshButtons(backPressAction);
                                    });
}

void CustomizeCharacterRecolor::HandleClick(const engine::ui::PointerEventData& event, engine::SceneObject* character,
                                            const std::function<void(bool)>& onModify) {
  HandleClick(event, _colorModification.get(), character, _currentColor, onModify);
}

void CustomizeCharacterRecolor::HandleClick(const engine::ui::PointerEventData& event, ColorModification* modification,
                                            engine::SceneObject* character, const Color& fill,
                                            const std::function<void(bool)>& onModify) {
  if (!modification || !character) return;
  // The main camera of the character's own scene: the stage's may still be
  // fading out in another.
  engine::render::Camera* camera = nullptr;
  for (engine::render::Camera* c : engine::render::Camera::allCameras()) {
    if (c->sceneObject()->CompareTag("MainCamera") && c->sceneObject()->scene() == character->scene()) {
      camera = c;
      break;
    }
  }
  if (!camera) return;
  const engine::Ray ray = camera->ScreenPointToRay(engine::Vector3(event.position, 0.0f));
  engine::RaycastHit hit;
  // Only the Character layer is tested, so objects on other layers do not block the click.
  if (!engine::Physics::Raycast(ray, hit, MAX_RAYCAST_DISTANCE, engine::render::LayerMask::GetMask({"Character"}))) return;
  auto* collider = dynamic_cast<engine::MeshCollider*>(hit.collider);
  if (!collider || !collider->sharedMesh() || hit.triangleIndex < 0) return;
  // The first corner of the hit triangle, counted over every sub-mesh.
  const auto& mesh = *collider->sharedMesh();
  // Three indices make a triangle, so triangle 110 starts at index 330. With sub-meshes of 300 and
  // 60 indices, the loop passes the first, takes 300 off and reads index 30 of the second. A
  // position beyond the last sub-mesh leaves vertex at -1 and the click is ignored.
  std::size_t at = static_cast<std::size_t>(hit.triangleIndex) * 3;
  int vertex = -1;
  for (int s = 0; s < mesh.subMeshCount() && vertex < 0; ++s) {
    const auto& indices = mesh.GetIndices(s);
    if (at < indices.size()) {
      vertex = static_cast<int>(indices[at]);
    } else {
      at -= indices.size();
    }
  }
  if (vertex < 0) return;
  // The mappers are asked by scene object and vertex, so the collider's mesh is traced back to the
  // renderer that uses it.
  engine::render::Renderer* renderer =
      CustomizeCharacterController::GetRendererFromSharedMesh(character, collider->sharedMesh().get());
  if (!renderer) return;
  if (modification->TrySetColor(renderer->sceneObject(), vertex, fill) && onModify) onModify(false);
}

void CustomizeCharacterRecolor::SaveToDatabase(int characterId, Cartoons::CharacterQueries& rows) const {
  // When there is nothing to save the query is not called at all, which leaves the character's
  // stored colours as they are.
  if (!_colorModification || !_colorModification->RequiresSave()) return;
  _colorModification->SaveToDatabase(characterId, rows);
}

void CustomizeCharacterRecolor::RemapReferences(const engine::ReferenceMap& map) {
  map.Remap(_canvasGroup);
  map.Remap(_undoButton);
  map.Remap(_palette);
}

}  // namespace Skitmaster
