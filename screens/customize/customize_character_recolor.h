#pragma once
// Recolouring on the customise screen: a tap on the character fills the
// colour region under the finger with the palette's colour, in every
// region mapper that holds it. Every fill can be undone; the palette rings
// the colours the character wears; the saved copy gets one colour row per
// region that was loaded or filled.
#include <functional>
#include <map>
#include <stack>
#include <string>
#include <vector>

#include "data/db/rows.h"
#include "engine/animation/animator.h"
#include "data/db/character_queries.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/tasks/frame_task.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"

namespace Skitmaster {

class ButtonPrefabber;
class MaterialToVertexMapper;
class Palette;
class ScreenControllerBase;

// The components of the objects that are active below `root`, `root`
// included, in hierarchy order: the loaded character is not in the scene's
// active hierarchy yet when it arrives.
template <typename T>
std::vector<T*> ActiveComponentsUnder(engine::SceneObject* root) {
  std::vector<T*> out;
  if (!root) return out;
  for (T* c : root->GetComponentsInChildren<T>(true)) {
    bool active = true;
    for (const engine::SceneObject* o = c->sceneObject(); o && active; o = o == root ? nullptr : o->parent()) {
      active = o->activeSelf();
    }
    if (active) out.push_back(c);
  }
  return out;
}

class CustomizeCharacterRecolor : public engine::Component {
 public:
  static constexpr float MAX_RAYCAST_DISTANCE = 50.0f;
  // The camera rig's state in which the character is framed for recolouring.
  static constexpr const char* CAMERA_RECOLOR_STATE = "CustomizeCharacterRecolor";

  // The colours a region takes, as the mesh stores them: one byte a channel.
  static engine::Color32 ToBytes(const engine::Color& c);   // saved: clamp, x 255, truncate
  static engine::Color32 AsStored(const engine::Color& c);  // on the mesh: clamp, x 255, round half to even

  class ColorModification {
   public:
    struct UndoEntry {
      std::string RegionNameColored;
      engine::Color ColorReplaced;
    };
    using ColorAction = std::function<void(const engine::Color&)>;

    ColorModification(engine::SceneObject* character, const std::vector<Cartoons::CharacterCustomColor>& rows,
                      ColorAction colorAdded, ColorAction colorRemoved);

    bool HasModifications() const { return !_undoStack.empty(); }
    bool RequiresSave() const { return HasModifications() || !_modifications.empty(); }
    const std::vector<engine::Color>& AllColors();
    void PopulateModifications(const std::vector<Cartoons::CharacterCustomColor>& rows);
    bool TryGetVertexRegionNameAndColor(engine::SceneObject* hitObject, int vertexIndex, std::string& regionName,
                                        engine::Color& currentColor) const;
    bool TryApplyColor(const std::string& regionName, const engine::Color& color);
    void UpdateAllColors(const engine::Color& oldColor, const engine::Color& newColor);
    bool TrySetColor(engine::SceneObject* hitObject, int vertexIndex, const engine::Color& fill);
    bool TryUndo();
    void SaveToDatabase(int characterId, Cartoons::CharacterQueries& rows) const;

    const std::map<std::string, engine::Color32>& Modifications() const { return _modifications; }
    const std::vector<MaterialToVertexMapper*>& Mappers() const { return _materialToVertexMappers; }

   private:
    std::map<std::string, engine::Color32> _modifications;
    std::stack<UndoEntry> _undoStack;
    std::vector<MaterialToVertexMapper*> _materialToVertexMappers;
    std::vector<engine::Color> _allColors;
    bool _allColorsBuilt = false;
    ColorAction _colorAddedCallback;
    ColorAction _colorRemovedCallback;
  };

  void Initialize(std::function<void()> stateEnterCallback, std::function<void()> stateExitCallback,
                  std::function<void()> updateButtonsAction);
  void InitializeForCharacter(engine::SceneObject* character, const std::vector<Cartoons::CharacterCustomColor>& rows);

  bool IsActive() const { return _isActive; }
  bool HasModifications() const { return _colorModification && _colorModification->HasModifications(); }
  bool RequiresSave() const { return _colorModification && _colorModification->RequiresSave(); }
  ColorModification* Modification() const { return _colorModification.get(); }
  const engine::Color& CurrentColor() const { return _currentColor; }

  engine::FrameTask OnRecolorStateEnter(engine::Animator* cameraAnimator);
  engine::FrameTask OnRecolorStateExit();
  void UpdateButtons(engine::Component* screen, bool immediate, std::function<void()> backPressAction);
  void HandleClick(const engine::ui::PointerEventData& event, engine::SceneObject* character,
                   const std::function<void(bool)>& onModify);
  static void HandleClick(const engine::ui::PointerEventData& event, ColorModification* modification,
                          engine::SceneObject* character, const engine::Color& fill,
                          const std::function<void(bool)>& onModify);
  void OnSelectColor(const engine::Color& color) { _currentColor = color; }
  bool TryUndo() { return _colorModification && _colorModification->TryUndo(); }
  void SaveToDatabase(int characterId, Cartoons::CharacterQueries& rows) const;

  // Scene references.
  engine::Ref<engine::ui::CanvasGroup> _canvasGroup;
  engine::Ref<ButtonPrefabber> _undoButton;
  engine::Ref<Palette> _palette;

  void RemapReferences(const engine::ReferenceMap& map) override;

 private:
  void RefreshButtons(std::function<void()> backPressAction);

  std::unique_ptr<ColorModification> _colorModification;
  engine::Color _currentColor{0.0f, 0.0f, 0.0f, 0.0f};
  std::function<void()> _stateEnterCallback;
  std::function<void()> _stateExitCallback;
  std::function<void()> _updateButtonsAction;
  bool _isActive = false;
};

}  // namespace Skitmaster
