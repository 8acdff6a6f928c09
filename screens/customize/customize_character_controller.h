#pragma once
// The customise screen: one stock or customised character alone before a
// backdrop, turned on a turntable, recoloured by taps and given a photo
// face from the camera, then saved as a new customised character under a
// name the child types. The screen runs a small state flow of its own
// (recolouring, capturing a face, framing it) beside the app's, and never
// moves to another screen itself: it tells its caller through a callback,
// at most once a visit.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/bundles/asset_providers.h"
#include "data/db/character_queries.h"
#include "data/db/rows.h"
#include "engine/animation/animator.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/ui/event_system.h"
#include "framework/flow/required_data.h"
#include "framework/flow/state_flow.h"
#include "screens/customize/customize_character_photo_face.h"
#include "screens/customize/customize_character_recolor.h"
#include "screens/customize/scene_object_turntable.h"
#include "screens/flow/app_screens.h"
#include "stage/loading/character_methods.h"
#include "stage/touch/pinch.h"
#include "ui/alerts/alert.h"

namespace Skitmaster {

class Character;
class TitlingDialog;

class CustomizeCharacterController : public ScreenController {
 public:
  enum class EResult { SUCCEEDED = 0, CANCELLED = 1 };
  using Callback = std::function<void(int characterId, EResult result)>;

  static constexpr EScreens SCREEN_NAME = EScreens::CustomizeCharacter;
  static constexpr float TPOSE_TRANSITION_DURATION = 1.0f;
  static constexpr const char* LOCALE_CONTEXT = "CustomizeCharacter";
  static constexpr const char* LEAVE_TITLE = "Stop customizing the character?";
  static constexpr const char* LEAVE_MESSAGE = "You'll lose your work";
  static constexpr const char* LEAVE_BUTTON = "GO BACK";
  static constexpr const char* STAY_BUTTON = "CANCEL";
  static constexpr const char* PERMISSION_TITLE = "Unable to Access Camera";
  static constexpr const char* PERMISSION_MESSAGE =
      "We are unable to take photos because we don't have permission to access the camera. Please update your "
      "permissions settings.";
  static constexpr const char* NAME_PROMPT = "Name this character";
  static constexpr const char* DEFAULT_NAME = "Custom Character";
  static constexpr const char* SAVE_FAILED_TITLE = "Oops!";
  static constexpr const char* SAVE_FAILED_MESSAGE = "Your character couldn't be saved. Please try again.";
  static constexpr const char* CUSTOM_PLAYSET = "CUSTOM";

  class CustomizeCharacterRequiredData : public IRequiredData {
   public:
    CustomizeCharacterRequiredData(int characterId, Callback callback)
        : CharacterId(characterId), Callback(std::move(callback)) {}
    bool Verify() const override { return CharacterId >= 1 && static_cast<bool>(Callback); }
    int CharacterId;
    CustomizeCharacterController::Callback Callback;
  };

  CustomizeCharacterController();
  // `drawnCharacters` builds the character when it is a drawn one.
  CustomizeCharacterController(engine::Component* eventSystem, IDrawnCharacterBuilder* drawnCharacters);
  ~CustomizeCharacterController() override;

  static bool ProceedToScreen(const Cartoons::Character& character, Callback callback);
  // The colour rows of the character.
  static std::vector<Cartoons::CharacterCustomColor> GetColorOverrides(const Cartoons::Character& character);
  // The first mesh renderer under the object (inactive ones included) whose
  // mesh is `mesh` or a copy of it.
  static engine::render::Renderer* GetRendererFromSharedMesh(engine::SceneObject* characterObject,
                                                             const engine::render::Mesh* mesh);
  static void SavePlaysetMembershipToDatabase(const Cartoons::Character& character, Cartoons::CharacterQueries& rows);

  EScreens GetScreenName() const override { return SCREEN_NAME; }
  engine::FrameTask OnStateFlowEnterState(std::string previousState, std::string currentState) override;
  engine::FrameTask OnStateFlowExitState(std::string currentState, std::string nextState) override;

  void UpdateButtons(bool immediate);
  bool HasModification() const;

  // Bound in the scene.
  void OnBeginDrag(const engine::ui::PointerEventData& e);
  void OnDrag(const engine::ui::PointerEventData& e);
  void OnEndDrag(const engine::ui::PointerEventData& e);
  void OnClick(const engine::ui::PointerEventData& e);
  void OnSelectColor(const engine::Color& color);
  void OnUndo();
  void OnPhotoFaces();
  void OnCapture();
  void OnFlipCamera();
  void OnPhotoDrag(const engine::ui::PointerEventData& e);
  void OnPhotoBeginPinch(const PinchHandler::PinchInfo& info);
  void OnPhotoPinch(const PinchHandler::PinchInfo& info);
  void OnBackToCharacterSelect();
  void OnDoneCustomizing();

  // What the screen shows, for tests and tools.
  Character* LoadedCharacter() const;
  engine::SceneObject* CharacterMarker() const { return _characterMarker.Get(); }
  SceneObjectTurntable* Turntable() const { return _characterTurntable.get(); }
  CustomizeCharacterRecolor* Recolor() const { return _recolor.Get(); }
  CustomizeCharacterPhotoFace* PhotoFace() const { return _photoFace.Get(); }
  Vorlo::StateFlow::StateFlowManager* InnerFlow() const { return _stateFlowManager.Get(); }
  engine::render::Camera* CharacterCamera() const { return _characterCamera.Get(); }
  const std::optional<Cartoons::Character>& CharacterData() const { return _characterData; }
  bool IsSaving() const { return _saving; }
  bool HasPermissionAlert() const { return !_permissionDeniedAlert.IsDismissed(); }

  // A stock character's template comes from `content`, which outlives the
  // scene.
  static void BuildScene(engine::Scene& scene, const Cartoons::ApplicationData& content,
                         IDrawnCharacterBuilder& drawnCharacters);
  void RemapReferences(const engine::ReferenceMap& map) override;

 protected:
  void ScreenAwake() override;
  void ScreenStart() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnApplicationFocus(bool focus) override;

 private:
  engine::FrameTask OnScreenEnterState();
  engine::FrameTask OnCustomizationEnterState(std::string previous, std::string current);
  engine::FrameTask OnCustomizationExitState(std::string current, std::string next);
  void OnCharacterLoaded(engine::SceneObject* characterObject, const Cartoons::CharacterQueries& rows);
  engine::FrameTask ProceedToPhotoFaces();
  void StartFaceCapture();
  void RequestInner(const char* state);
  engine::FrameTask SaveModifications();
  // `files`: the stored names of the pictures the save wrote.
  void OnSaveFailed(const std::string& why, const std::vector<std::string>& files);
  void Finish(int characterId, EResult result);
  void SetImportPose(bool on);

  IDrawnCharacterBuilder* _drawnCharacters = nullptr;
  const Cartoons::ApplicationData* _content = nullptr;
  // Scene references.
  engine::Ref<Vorlo::StateFlow::StateFlowManager> _stateFlowManager;
  engine::Ref<engine::render::Camera> _characterCamera;
  engine::Ref<engine::Animator> _characterCameraAnimator;
  engine::Ref<engine::SceneObject> _characterMarker;
  engine::Ref<CustomizeCharacterRecolor> _recolor;
  engine::Ref<CustomizeCharacterPhotoFace> _photoFace;
  engine::Ref<engine::SceneObject> _backgroundObject;
  std::shared_ptr<engine::render::Sprite> _goBackIcon;
  int _mockCharacterId = 1;

  std::optional<Cartoons::Character> _characterData;
  engine::Ref<engine::Component> _character;
  engine::Ref<engine::SceneObject> _characterObject;
  std::unique_ptr<SceneObjectTurntable> _characterTurntable;
  engine::Ref<TitlingDialog> _dialog;
  std::string _characterName;
  Alert _permissionDeniedAlert;
  Callback CustomizationFinishedCallback;
  bool _finished = false;  // the caller has been told
  bool _saving = false;
  bool _confirmed = false;

  friend struct CustomizeSceneBuilder;
};

}  // namespace Skitmaster
