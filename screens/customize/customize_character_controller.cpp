/*
 * Lets the user recolour a character and give it a photographed face, then saves the result as a
 * new character. The app's state flow and an inner one for recolouring, capturing and modifying
 * share the same enter and exit handlers, which tell them apart by the state's name. The screen
 * loads the character first and only then activates the inner flow. The recolour and face parts do
 * the work of their states, while this class keeps the figure, the buttons and the save.
 * _confirmed and _saving hold off other actions during a save, and Finish reports one result per
 * visit.
 */
#include "screens/customize/customize_character_controller.h"

#include "data/catalog/asset_catalog.h"
#include "data/db/character_methods.h"
#include "data/db/data_files.h"
#include "data/db/app_queries.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "framework/async/async.h"
#include "framework/localisation/localized.h"
#include "framework/objects/scene_object_extensions.h"
#include "framework/render/mesh_utils.h"
#include "platform/camera/web_cam.h"
#include "screens/customize/customize_character_photo_face.h"
#include "screens/customize/customize_character_recolor.h"
#include "screens/customize/customize_character_state_flow.h"
#include "screens/customize/scene_object_turntable.h"
#include "stage/canvas/skit_canvas_scene_controller.h"
#include "stage/canvas/skit_canvas_ui.h"
#include "stage/characters/character.h"
#include "stage/characters/thumbnailer.h"
#include "stage/loading/character_methods.h"
#include "ui/globalui/global_ui.h"
#include "ui/textinput/titling_dialog.h"

namespace Skitmaster {

using engine::Log;
using EStates = CustomizeCharacterStateFlowEnum::EStates;
using Vorlo::StateFlow::IStateFlowEnterExitStateHandler;


CustomizeCharacterController::CustomizeCharacterController() = default;
CustomizeCharacterController::CustomizeCharacterController(engine::Component* eventSystem,
                                                           IDrawnCharacterBuilder* drawnCharacters)
    : _drawnCharacters(drawnCharacters) {
  _eventSystem = eventSystem;
}
// Defined here, where SceneObjectTurntable is a complete type, which deleting _characterTurntable
// requires.
CustomizeCharacterController::~CustomizeCharacterController() = default;

// --- Ways in ---------------------------------------------------------------------------------

bool CustomizeCharacterController::ProceedToScreen(const Cartoons::Character& character, Callback callback) {
  // Only the id travels with the request. ScreenStart reads the row again, so the screen works on
  // what is stored at that time.
  return AppScreensManager::ProceedToScreen(
      SCREEN_NAME, std::make_shared<CustomizeCharacterRequiredData>(character.Id, std::move(callback)),
      AppScreensManager::SLEEP_TIMEOUT);
}

std::vector<Cartoons::CharacterCustomColor> CustomizeCharacterController::GetColorOverrides(
    const Cartoons::Character& character) {
  return Cartoons::AppDatabase().characters.CustomColorsOf(character.Id);
}

engine::render::Renderer* CustomizeCharacterController::GetRendererFromSharedMesh(engine::SceneObject* characterObject,
                                                                                  const engine::render::Mesh* mesh) {
  if (!characterObject || !mesh) return nullptr;
  // The host's characters are mesh renderers: each one's mesh is its filter's.
  for (auto* filter : characterObject->GetComponentsInChildren<engine::render::MeshFilter>(true)) {
    const engine::render::Mesh* own = filter->sharedMesh().get();
    // A match is either the filter's own mesh or one that IsClonedMesh ties to it, so a figure
    // whose mesh was cloned still finds its renderer.
    if (own != mesh && !Vorlo::Core::MeshUtils::MeshUtils::IsClonedMesh(mesh, own)) continue;
    // A matching filter without a renderer does not end the search, as a later one may have it.
    if (auto* renderer = filter->sceneObject()->GetComponent<engine::render::Renderer>()) return renderer;
  }
  return nullptr;
}

void CustomizeCharacterController::SavePlaysetMembershipToDatabase(const Cartoons::Character& character,
                                                                   Cartoons::CharacterQueries& rows) {
  // A refusal becomes an exception because this runs inside the save's transaction: throwing
  // undoes the new character's rows and leads to OnSaveFailed.
  if (!rows.JoinOnlyPlayset(character, Cartoons::AssetCatalog::MY_CREATIONS_PLAYSET_NAME)) {
    throw engine::InvalidOperationException(std::string("there is no playset named ") + CUSTOM_PLAYSET);
  }
}

// --- Life cycle ------------------------------------------------------------------------------

void CustomizeCharacterController::ScreenAwake() {
  // The camera stays off until OnScreenEnterState turns it on.
  if (auto* camera = _characterCamera.Get()) camera->SetEnabled(false);
  // The character stands under the light of its photographs.
  if (auto* marker = _characterMarker.Get(); marker && marker->transform()->parent()) {
    // A light that cannot be made is logged, and the screen opens without it.
    try {
      Thumbnailer::MakeCharacterLight()->transform()->SetParent(marker->transform()->parent(), false);
    } catch (const std::exception& e) {
      Log::Error(std::string("CustomizeCharacterController: ") + e.what());
    }
  }
  engine::Ref<engine::Component> events = _eventSystem;
  engine::Ref<CustomizeCharacterController> self(this);
  // Both parts share these two callbacks to switch input on and off. They hold a Ref to the event
  // system and not the controller, so they do not depend on its lifetime.
  auto enter = [events] { AppScreensManager::PostScreenEnter(events.Get(), true); };
  auto exit = [events] { AppScreensManager::PreScreenExit(events.Get()); };
  if (auto* recolor = _recolor.Get()) {
    recolor->Initialize(enter, exit, [self] {
      if (self) self->UpdateButtons(true);
    });
  }
  if (auto* face = _photoFace.Get()) face->Initialize(_stateFlowManager.Get(), enter, exit);
}

void CustomizeCharacterController::OnEnable() {
  ScreenController::OnEnable();
  // Registers this object with the inner flow, whose states then arrive at the same OnStateFlow
  // handlers as those of the app.
  if (auto* flow = _stateFlowManager.Get()) flow->RegisterInterface<IStateFlowEnterExitStateHandler>(this);
}

void CustomizeCharacterController::OnDisable() {
  ScreenController::OnDisable();
  if (!AppScreensManager::IsAppInitialized()) return;
  if (auto* flow = _stateFlowManager.Get()) flow->UnregisterInterface<IStateFlowEnterExitStateHandler>(this);
}

void CustomizeCharacterController::ScreenStart() {
  RequiredDataManager* store = RequiredDataManager::Instance();
  std::shared_ptr<CustomizeCharacterRequiredData> record = store ? store->Pop<CustomizeCharacterRequiredData>() : nullptr;
  // Opened without a request, the screen takes the mock id and a callback that only logs, so the
  // code after this need not tell the two cases apart.
  if (!record) {
    static const Callback mock = [](int, EResult) { Log::Info("finished customizing"); };
    record = std::make_shared<CustomizeCharacterRequiredData>(_mockCharacterId, mock);
  }
  CustomizationFinishedCallback = record->Callback;
  Log::Info("Entering Customize Character Screen For CharacterId:" + std::to_string(record->CharacterId));
  _characterTurntable = std::make_unique<SceneObjectTurntable>(_characterMarker.Get());
  // The result may be empty. OnScreenEnterState tests it and ends the visit as cancelled.
  _characterData = Cartoons::AppDatabase().characters.Find(record->CharacterId);
}

void CustomizeCharacterController::Update() {
  if (_characterTurntable) _characterTurntable->Spin(engine::Time::deltaTime());
}

// Gives null both when nothing is loaded and when the loaded component is not a Character.
Character* CustomizeCharacterController::LoadedCharacter() const { return dynamic_cast<Character*>(_character.Get()); }

void CustomizeCharacterController::Finish(int characterId, EResult result) {
  // The caller hears of a visit once.
  if (_finished) return;
  // Set before the call, so a callback that leads back here does not report a second time. The
  // callback runs from a local copy, which stays valid even if the member changes during the call.
  _finished = true;
  if (auto callback = CustomizationFinishedCallback) callback(characterId, result);
}

// --- The two flows ---------------------------------------------------------------------------

engine::FrameTask CustomizeCharacterController::OnStateFlowEnterState(std::string previousState, std::string currentState) {
  co_await AppScreensManager::PreScreenEnterCoroutine(this);
  // A name known to the inner flow belongs to it. Any other name is taken as the app's flow
  // opening this screen.
  if (CustomizeCharacterStateFlowEnum::IsStateDefined(currentState)) {
    auto inner = OnCustomizationEnterState(previousState, currentState);
    co_await std::move(inner);
  } else {
    auto screen = OnScreenEnterState();
    co_await std::move(screen);
  }
}

engine::FrameTask CustomizeCharacterController::OnStateFlowExitState(std::string currentState, std::string nextState) {
  if (CustomizeCharacterStateFlowEnum::IsStateDefined(currentState)) {
    auto inner = OnCustomizationExitState(currentState, nextState);
    co_await std::move(inner);
    co_return;
  }
  // Leaving the screen: the recolour part's exit switches input off and
  // takes the global buttons; the camera stops with the scene.
  if (auto* recolor = _recolor.Get()) recolor->StartTask(recolor->OnRecolorStateExit());
  if (auto* face = _photoFace.Get()) face->DeinitializeCamera();
  co_return;
}

engine::FrameTask CustomizeCharacterController::OnCustomizationEnterState(std::string previous, std::string current) {
  switch (CustomizeCharacterStateFlowEnum::ParseStateEnum(current)) {
    case EStates::Recolor:
      if (auto* recolor = _recolor.Get()) {
        auto enter = recolor->OnRecolorStateEnter(_characterCameraAnimator.Get());
        co_await std::move(enter);
      }
      break;
    case EStates::CaptureFace:
      if (auto* face = _photoFace.Get()) {
        // The first argument tells the face part whether the user comes from recolouring or
        // returns from modifying a photo already taken.
        auto enter = face->OnCaptureFaceStateEnter(previous == CustomizeCharacterStateFlowEnum::Name(EStates::Recolor),
                                                   _characterCameraAnimator.Get(), _characterCamera.Get());
        co_await std::move(enter);
      }
      break;
    case EStates::ModifyFace:
      if (auto* face = _photoFace.Get()) {
        auto enter = face->OnModifyFaceStateEnter();
        co_await std::move(enter);
      }
      break;
    case EStates::Invalid: break;
  }
}

engine::FrameTask CustomizeCharacterController::OnCustomizationExitState(std::string current, std::string next) {
  // Both face states get this, so they can tell a return to recolouring from a step between
  // capturing and modifying.
  const bool isGoingToRecolor = next == CustomizeCharacterStateFlowEnum::Name(EStates::Recolor);
  switch (CustomizeCharacterStateFlowEnum::ParseStateEnum(current)) {
    case EStates::Recolor:
      if (auto* recolor = _recolor.Get()) {
        auto exit = recolor->OnRecolorStateExit();
        co_await std::move(exit);
      }
      break;
    case EStates::CaptureFace:
      if (auto* face = _photoFace.Get()) {
        auto exit = face->OnCaptureFaceStateExit(_characterCamera.Get(), isGoingToRecolor);
        co_await std::move(exit);
      }
      break;
    case EStates::ModifyFace:
      if (auto* face = _photoFace.Get()) {
        auto exit = face->OnModifyFaceStateExit(_characterCamera.Get(), isGoingToRecolor);
        co_await std::move(exit);
      }
      break;
    case EStates::Invalid: break;
  }
}

engine::FrameTask CustomizeCharacterController::OnScreenEnterState() {
  co_await AppScreensManager::PreScreenEnterCoroutine(this);
  if (SkitCanvasSceneController* stage = SkitCanvasSceneController::Instance()) {
    // The stage fades out alongside the loading of the character, because this task is not
    // awaited.
    StartTask(stage->UnsetAndFadeOutCoroutine(SkitCanvasVisualTarget::PlainPreMultiplied(engine::Color(0, 0, 0, 0), false)));
  }
  if (auto* backdrop = _backgroundObject.Get()) backdrop->SetActive(true);
  if (auto* camera = _characterCamera.Get()) camera->SetEnabled(true);
  const Cartoons::CharacterQueries rows = Cartoons::AppDatabase().characters;
  // Input is restored and the caller is told of a cancelled visit with id 0. The inner flow is
  // never activated on this path.
  if (!_characterData) {
    Log::Error("CustomizeCharacterController: there is no character to customise");
    AppScreensManager::PostScreenEnter(_eventSystem.Get(), false);
    Finish(0, EResult::CANCELLED);
    co_return;
  }
  engine::Ref<CustomizeCharacterController> self(this);
  bool loaded = false;
  // The callback refers to `loaded` and `rows` in this coroutine's frame, which is valid because
  // the load is awaited below. If it gets a null object or never runs, `loaded` stays false and
  // the visit ends as cancelled.
  auto load = CharacterMethods::LoadSceneObject(*_characterData, *_content, _drawnCharacters, [self, &loaded, &rows](engine::SceneObject* o) {
    if (!self || !o) return;
    loaded = true;
    self->OnCharacterLoaded(o, rows);
  });
  co_await std::move(load);
  if (!loaded) {
    Log::Error("CustomizeCharacterController: the character could not be loaded");
    AppScreensManager::PostScreenEnter(_eventSystem.Get(), false);
    Finish(0, EResult::CANCELLED);
    co_return;
  }
  // This comes after the load because the inner states work on the figure that OnCharacterLoaded
  // has handed to the two parts.
  if (auto* flow = _stateFlowManager.Get()) flow->sceneObject()->SetActive(true);
  AppScreensManager::PostScreenEnter(_eventSystem.Get(), false);
}

void CustomizeCharacterController::OnCharacterLoaded(engine::SceneObject* o, const Cartoons::CharacterQueries& rows) {
  _characterObject = o;
  auto* character = o->GetComponent<Character>();
  _character = character;
  engine::SceneObject* marker = _characterMarker.Get();
  if (marker) o->transform()->SetParent(marker->transform(), false);
  const engine::Bounds bounds = Vorlo::Core::Extensions::SceneObjectExtensions::GetBounds(o);
  // An empty figure keeps its size.
  if (marker && bounds.extents.y > 0.0f) marker->transform()->SetLocalScale(engine::Vector3(1.5f / (2.0f * bounds.extents.y)));
  // The colours stored for this character go in with it, so one that was customised before starts
  // from its own colours.
  if (auto* recolor = _recolor.Get()) recolor->InitializeForCharacter(o, GetColorOverrides(*_characterData));
  if (auto* face = _photoFace.Get()) face->InitializeForCharacter(character, *_characterData, rows);
  SetImportPose(true);
  // All active colliders go off first, and the loop below turns back on only those that should
  // receive taps. The order matters, because this loop would undo the other.
  for (auto* collider : ActiveComponentsUnder<engine::Collider>(o)) collider->SetEnabled(false);
  for (auto* collider : ActiveComponentsUnder<engine::MeshCollider>(o)) {
    engine::render::Renderer* renderer = GetRendererFromSharedMesh(o, collider->sharedMesh().get());
    // A mesh collider returns only if a renderer of the figure draws its mesh with a material
    // whose queue is at most 2999: 2999 passes and 3000 does not.
    if (!renderer || !renderer->sharedMaterial() || renderer->sharedMaterial()->renderQueue() > 2999) continue;
    collider->SetEnabled(true);
    // A convex collider would wrap the mesh in a hull, and taps would land on the hull. Without it
    // they meet the actual triangles.
    collider->SetConvex(false);
  }
}

void CustomizeCharacterController::SetImportPose(bool on) {
  engine::SceneObject* o = _characterObject.Get();
  if (!o) return;
  for (auto* animator : ActiveComponentsUnder<engine::Animator>(o)) {
    // Animators with the parameter are told to hold or release the pose. One without it is stopped
    // where it is when the pose is wanted, and releasing the pose does not touch it.
    if (animator->HasParameter("ImportPose")) {
      animator->SetBool("ImportPose", on);
    } else if (on) {
      animator->SetEnabled(false);
    }
  }
}

// --- Buttons and input -----------------------------------------------------------------------

bool CustomizeCharacterController::HasModification() const {
  const auto* recolor = _recolor.Get();
  const auto* face = _photoFace.Get();
  // A change in either part is enough, and a part that is not set counts as unchanged. This
  // decides both whether the check mark shows and whether going back asks first.
  return (recolor && recolor->HasModifications()) || (face && face->HasModifications());
}

void CustomizeCharacterController::UpdateButtons(bool immediate) {
  // From the confirmed name to the end of the save the global buttons stay as they are, so a late
  // callback cannot bring them back.
  if (_saving || _confirmed) return;
  engine::Ref<CustomizeCharacterController> self(this);
  // The recolour part sets its own buttons only while it is active. The forward button below
  // follows HasModification in whichever state the inner flow is.
  if (auto* recolor = _recolor.Get(); recolor && recolor->IsActive()) {
    recolor->UpdateButtons(this, immediate, engine::WhileAlive(self, &CustomizeCharacterController::OnBackToCharacterSelect));
  }
  GlobalUI* ui = GlobalUI::Instance();
  if (!ui) return;
  if (HasModification()) {
    ui->SetForwardButtonCallback(
        engine::WhileAlive(self, &CustomizeCharacterController::OnDoneCustomizing),
        UIUtils::EDirection::Left, GlobalUI::EButtonTypes::CheckMark, UIStyles::EButtonStyles::GlobalNavHighlight, "",
        std::nullopt, false);
  } else {
    ui->RemoveForwardButton(UIUtils::EDirection::Right);
  }
}

void CustomizeCharacterController::OnBeginDrag(const engine::ui::PointerEventData&) {
  if (_characterTurntable) _characterTurntable->StartDrag();
}

void CustomizeCharacterController::OnDrag(const engine::ui::PointerEventData& e) {
  if (_characterTurntable) _characterTurntable->ContinueDrag(e);
}

void CustomizeCharacterController::OnEndDrag(const engine::ui::PointerEventData&) {
  if (_characterTurntable) _characterTurntable->StopDrag();
}

void CustomizeCharacterController::OnClick(const engine::ui::PointerEventData& e) {
  // A click that ends a turn of the figure is not a tap on it, so it must not recolour anything.
  if (_characterTurntable && _characterTurntable->IsDragging()) return;
  auto* recolor = _recolor.Get();
  if (!recolor || !recolor->IsActive()) return;
  engine::Ref<CustomizeCharacterController> self(this);
  recolor->HandleClick(e, _characterObject.Get(), engine::WhileAlive(self, &CustomizeCharacterController::UpdateButtons));
}

void CustomizeCharacterController::OnSelectColor(const engine::Color& color) {
  if (auto* recolor = _recolor.Get()) recolor->OnSelectColor(color);
}

void CustomizeCharacterController::OnUndo() {
  auto* recolor = _recolor.Get();
  // Undoing the last change may leave nothing to save, in which case the refresh takes the check
  // mark away.
  if (recolor && recolor->TryUndo()) UpdateButtons(false);
}

void CustomizeCharacterController::RequestInner(const char* state) {
  // This only asks for the state. The work happens when the flow calls the exit and enter handlers
  // above.
  if (auto* flow = _stateFlowManager.Get()) flow->TriggerStateChange(state, false, false);
}

// Capturing is just the step to ModifyFace: the exit of CaptureFace runs with isGoingToRecolor
// false, followed by the entry of ModifyFace.
void CustomizeCharacterController::OnCapture() { RequestInner(CustomizeCharacterStateFlowEnum::Name(EStates::ModifyFace)); }

void CustomizeCharacterController::OnFlipCamera() {
  if (auto* face = _photoFace.Get()) face->OnFlipCamera();
}

void CustomizeCharacterController::OnPhotoDrag(const engine::ui::PointerEventData& e) {
  if (auto* face = _photoFace.Get()) face->OnPhotoDrag(e);
}

void CustomizeCharacterController::OnPhotoBeginPinch(const PinchHandler::PinchInfo& info) {
  if (auto* face = _photoFace.Get()) face->OnPhotoBeginPinch(info);
}

void CustomizeCharacterController::OnPhotoPinch(const PinchHandler::PinchInfo& info) {
  if (auto* face = _photoFace.Get()) face->OnPhotoPinch(info);
}

// --- Leaving ---------------------------------------------------------------------------------

void CustomizeCharacterController::OnBackToCharacterSelect() {
  if (_saving || _confirmed) return;
  engine::Ref<CustomizeCharacterController> self(this);
  // With nothing to lose the visit ends at once. Otherwise the alert asks, and only its leave
  // button cancels.
  if (!HasModification()) {
    Finish(0, EResult::CANCELLED);
    return;
  }
  Alert::PresentData data;
  data.Title = Localized::Str(LEAVE_TITLE);
  data.Message = Localized::Str(LEAVE_MESSAGE);
  data.Buttons.push_back(Alert::ButtonData{Localized::Str(LEAVE_BUTTON),
                                           [self] {
                                             if (self) self->Finish(0, EResult::CANCELLED);
                                           },
                                           _goBackIcon, std::nullopt});
  data.Buttons.push_back(Alert::ButtonData{Localized::Str(STAY_BUTTON),
                                           [self] {
                                             // The user stays, so the buttons are set again to
                                             // match the current changes.
                                             if (self) self->UpdateButtons(false);
                                           },
                                           nullptr, std::nullopt});
  Alert::Present("DeleteOrCancelAlert", data);
}

// --- The photo face --------------------------------------------------------------------------

void CustomizeCharacterController::OnPhotoFaces() {
  if (_saving || _confirmed) return;
  StartTask(ProceedToPhotoFaces());
}

engine::FrameTask CustomizeCharacterController::ProceedToPhotoFaces() {
  engine::AsyncOperation request = platform::camera::WebCam::RequestUserAuthorization();
  // The answer is read only after the request completes, since the user may take any length of
  // time over the system's question.
  co_await request;
  if (platform::camera::WebCam::HasUserAuthorization()) {
    StartFaceCapture();
    co_return;
  }
  engine::Ref<CustomizeCharacterController> self(this);
  // The alert is kept so that OnApplicationFocus can close it once access is granted. Its last
  // callback puts an empty Alert back, which marks that nothing is waiting any more.
  _permissionDeniedAlert = Alert::Present("StandardAlert", Localized::Str(PERMISSION_TITLE), Localized::Str(PERMISSION_MESSAGE),
                                          {}, {}, {}, {}, [self] {
                                            if (self) self->_permissionDeniedAlert = Alert();
                                          });
  Log::Error("we don't have access to the camera");
}

void CustomizeCharacterController::StartFaceCapture() {
  // Without a camera there is nothing to turn to or zoom to: say so at once.
  if (platform::camera::WebCamTexture::devices().empty()) {
    Log::Error("PhotoFaces: there is no camera");
    if (auto* face = _photoFace.Get()) face->ShowNoCameraAlert();
    return;
  }
  // The turntable is recentred before the state is requested, so the capture does not begin with
  // the figure turned away by a drag.
  if (_characterTurntable) _characterTurntable->Recenter();
  RequestInner(CustomizeCharacterStateFlowEnum::Name(EStates::CaptureFace));
}

void CustomizeCharacterController::OnApplicationFocus(bool) {
  // The focus flag is ignored. What counts is that the alert is still open and that access has
  // been granted since, for instance in the system's settings.
  if (_permissionDeniedAlert.IsDismissed() || !platform::camera::WebCam::HasUserAuthorization()) return;
  // The member is emptied before Dismiss, so a focus call that arrives during it finds no alert
  // waiting and the capture starts once.
  Alert alert = _permissionDeniedAlert;
  _permissionDeniedAlert = Alert();
  alert.Dismiss();
  StartFaceCapture();
}

// --- Saving ----------------------------------------------------------------------------------

void CustomizeCharacterController::OnDoneCustomizing() {
  // An open dialog blocks a second one, so repeated presses of the check mark show a single name
  // prompt.
  if (_saving || _confirmed || _dialog) return;
  engine::Ref<CustomizeCharacterController> self(this);
  _dialog = TitlingDialog::Display(
      Localized::Str(NAME_PROMPT), sceneObject(),
      [self](const std::string& text) {
        if (!self || self->_confirmed) return;
        // One confirm, one save: input and both global buttons go until it ends.
        self->_confirmed = true;
        if (auto* events = self->_eventSystem.Get()) events->SetEnabled(false);
        if (GlobalUI* ui = GlobalUI::Instance()) {
          ui->RemoveBackButton(UIUtils::EDirection::Right);
          ui->RemoveForwardButton(UIUtils::EDirection::Right);
        }
        self->_characterName = text.empty() ? std::string(Localized::Str(DEFAULT_NAME)) : text;
        self->StartTask(self->SaveModifications());
      },
      [self] {
        // Closing without a name restores the buttons that editing had. After a confirmation they
        // must stay away, because the save is running.
        if (self && !self->_confirmed) self->UpdateButtons(true);
      });
  if (GlobalUI* ui = GlobalUI::Instance()) {
    // While the dialog is open, back closes it and does not leave the screen. The closing handler
    // above then sets the usual buttons again.
    ui->SetBackButtonCallback(
        [self] {
          if (self && self->_dialog && !self->_confirmed) self->_dialog->Dismiss();
        },
        UIUtils::EDirection::Right, GlobalUI::EButtonTypes::BackArrow, UIStyles::EButtonStyles::GlobalNavLight, "");
  }
}

engine::FrameTask CustomizeCharacterController::SaveModifications() {
  _saving = true;
  Log::Info("CustomizeCharacterSave: saving " + _characterName);
  if (auto* animator = _characterCameraAnimator.Get()) animator->SetBool("Done", true);
  const double start = engine::Time::realtimeSinceStartup();
  // The pose held for editing is released before the photographs, and the wait below gives the
  // figure time to leave it.
  SetImportPose(false);
  // Copied because _characterData is replaced by the new row at the end. The new character is
  // built on this one's bundle.
  const Cartoons::Character source = *_characterData;
  auto settle = WaitWhile(
      "CustomizeCharacterSave.DelayForTPoseTransition",
      [start] { return engine::Time::realtimeSinceStartup() - start < TPOSE_TRANSITION_DURATION; }, 5.0f);
  co_await std::move(settle);

  Character* character = LoadedCharacter();
  std::shared_ptr<engine::render::Texture2D> thumbnail, medallion;
  // The callbacks write to locals of this coroutine, which is valid because each photograph is
  // awaited before the next begins.
  auto takeThumbnail = Thumbnailer::TakeThumbnail(character, [&thumbnail](std::shared_ptr<engine::render::Texture2D> t) {
    thumbnail = std::move(t);
  });
  co_await std::move(takeThumbnail);
  auto takeMedallion = Thumbnailer::TakeMedallion(character, [&medallion](std::shared_ptr<engine::render::Texture2D> t) {
    medallion = std::move(t);
  });
  co_await std::move(takeMedallion);

  // The character joins the library whole or not at all: its pictures are
  // written first, under names no row gives yet, then every row of it, with
  // its name, in one transaction. Stopped before the commit, it leaves only
  // pictures that no row names, which the next start deletes.
  Cartoons::CharacterQueries rows = Cartoons::AppDatabase().characters;
  // Each name is added right after its picture is written, so a failure at any step knows which
  // files to delete. If the medallion fails, only the thumbnail is listed.
  std::vector<std::string> files;
  try {
    // Thrown inside the try, so missing photographs take the same way back as a failed write.
    if (!thumbnail || !medallion) throw engine::IOException("the character's photographs could not be taken");
    const std::string thumbnailName = Cartoons::CharacterMethods::WriteCustomCharacterPicture(*thumbnail);
    files.push_back(thumbnailName);
    const std::string medallionName = Cartoons::CharacterMethods::WriteCustomCharacterPicture(*medallion);
    files.push_back(medallionName);
    std::string faceName;
    if (auto* face = _photoFace.Get()) faceName = face->WritePicture();
    // An empty name means that no face picture was written, so there is nothing to delete later.
    if (!faceName.empty()) files.push_back(faceName);
    Log::Info("CustomizeCharacterSave: pictures written");
    Cartoons::Character row =
        Cartoons::CharacterMethods::NewCustomCharacter(source.BundleName, thumbnailName, medallionName, _characterName);
    rows.RunInTransaction([&] {
      // The row is added first because the colours, the face and the playset membership are stored
      // for its id.
      rows.Add(row);
      if (auto* recolor = _recolor.Get()) recolor->SaveToDatabase(row.Id, rows);
      if (auto* face = _photoFace.Get()) face->SaveToDatabase(row.Id, rows, faceName);
      SavePlaysetMembershipToDatabase(row, rows);
    });
    // Replaced only after the transaction has succeeded. After a failure _characterData is still
    // the source, and the next try starts from it.
    _characterData = row;
    Log::Info("CustomizeCharacterSave: saved as character " + std::to_string(row.Id));
  } catch (const std::exception& e) {
    OnSaveFailed(e.what(), files);
    co_return;
  }
  // _confirmed stays set after a success, so UpdateButtons and the back and done handlers keep
  // ignoring calls while the caller moves on.
  _saving = false;
  Finish(_characterData->Id, EResult::SUCCEEDED);
}

void CustomizeCharacterController::OnSaveFailed(const std::string& why, const std::vector<std::string>& files) {
  Log::Error("CustomizeCharacterController: the character could not be saved: " + why);
  // Nothing of this save stays: its rows rolled back, and the pictures it
  // wrote go.
  for (const auto& file : files) {
    // A name that gives no path is skipped, and the remaining files are still deleted.
    if (auto path = Cartoons::DataFilePath(file)) Cartoons::DeleteFileQuietly(*path);
  }
  // Both flags have to be cleared before UpdateButtons below, which returns at once while either
  // is set.
  _saving = false;
  _confirmed = false;
  if (auto* dialog = _dialog.Get()) engine::Object::Destroy(dialog->sceneObject());
  // OnDoneCustomizing refuses to open a dialog while this is set, so it is cleared to allow
  // another try.
  _dialog = nullptr;
  if (auto* animator = _characterCameraAnimator.Get()) animator->SetBool("Done", false);
  // Puts the figure and the input back as they were before the name was confirmed, undoing the
  // changes made by the dialog's handler and SaveModifications.
  SetImportPose(true);
  if (auto* events = _eventSystem.Get()) events->SetEnabled(true);
  UpdateButtons(true);
  Alert::Present("StandardAlert", Localized::Str(SAVE_FAILED_TITLE), Localized::Str(SAVE_FAILED_MESSAGE));
}

void CustomizeCharacterController::RemapReferences(const engine::ReferenceMap& map) {
  // The base class remaps its own references first. A new reference to an object of the built
  // scene belongs in this list; those filled while the screen runs, such as _character and
  // _dialog, are not in it.
  ScreenController::RemapReferences(map);
  map.Remap(_stateFlowManager);
  map.Remap(_characterCamera);
  map.Remap(_characterCameraAnimator);
  map.Remap(_characterMarker);
  map.Remap(_recolor);
  map.Remap(_photoFace);
  map.Remap(_backgroundObject);
}

}  // namespace Skitmaster
