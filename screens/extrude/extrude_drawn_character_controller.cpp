/*
 * Turns a finished drawing into a 3D figure, lets the child set its depth with a slider and turn
 * it by dragging, then photographs it, asks for its name and hands its id to the caller's
 * callback. The path runs from ScreenStart through the mesh task to OnMesh, then on FINISH through
 * OnDoneExtruding, OnThumbnailingDone and OnNamed to the action OnMesh stored. Each step goes on
 * in a callback frames later, so callbacks hold a weak reference to the controller and look at the
 * flags _backing, _finishing, _named and _buildFailed before acting. Back closes the name question
 * if it is open; otherwise it returns the drawing to the drawing screen and deletes the character.
 */
#include "screens/extrude/extrude_drawn_character_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "bridge/analytics/events.h"
#include "bridge/analytics/log.h"
#include "data/db/app_queries.h"
#include "data/db/character_methods.h"
#include "drawing/character/drawn_character_builder.h"
#include "drawing/character/drawn_character_files.h"
#include "drawing/mesh/drawn_character_mesh.h"
#include "drawing/mesh/mesh_cache.h"
#include "engine/audio/audio_source.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/layers.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "framework/anim/animation_constants.h"
#include "framework/async/component_extensions.h"
#include "framework/localisation/localized.h"
#include "platform/tween/transform_tweens.h"
#include "screens/layout/screen_layout.h"
#include "stage/canvas/skit_canvas_scene_controller.h"
#include "stage/canvas/skit_canvas_ui.h"
#include "stage/characters/character.h"
#include "stage/characters/thumbnailer.h"
#include "ui/alerts/alert.h"
#include "ui/globalui/global_ui.h"
#include "ui/graphics/decorations.h"
#include "ui/graphics/drawn_graphics.h"
#include "ui/motion/ui_utils.h"
#include "ui/styles/ui_styles.h"
#include "ui/textinput/titling_dialog.h"

namespace Skitmaster {

namespace fs = std::filesystem;
using engine::Color;
using engine::SceneObject;
using V2 = engine::Vector2;
using engine::Vector3;
using engine::ui::CanvasGroup;
using engine::ui::RectTransform;
using D = UIUtils::EDirection;

namespace {

// The timed event of drawing a character, from the drawing to its name.
constexpr std::string_view kCategory = QanalyticsEvents::Characters::CATEGORY;
constexpr std::string_view kAction = QanalyticsEvents::Characters::CUSTOM;
constexpr const char* kNamePrompt = "Name this character";
// The slider's value multiplies the depth the mesh was built with: 0 is flat, 1 is as built, 2 is
// twice as deep. FitFigureInView reserves room for the maximum, so raising it makes deep figures
// stand smaller.
constexpr float kSliderMin = 0.0f;
constexpr float kSliderMax = 2.0f;
constexpr float kSliderStart = 1.0f;

SkitCanvasVisualTarget Look(const Color& color) { return SkitCanvasVisualTarget::PlainPreMultiplied(color, false); }

// The depth panel along the bottom: "DEPTH", a thin-to-thick track and a
// big round handle.
engine::ui::Slider* BuildSlider(SceneObject* parent, CanvasGroup*& group) {
  auto* panel = SceneObject::Create("ExtrudeSliderGroup", parent);
  panel->AddComponent<RectTransform>()->PlaceAt(V2(0.5f, 0.0f), V2(0.0f, 110.0f), V2(760.0f, 130.0f));
  // Handed back through `group` because leaving the screen slides the whole panel off, labels and
  // track included, and not just the slider.
  group = panel->AddComponent<CanvasGroup>();
  Decorations::Pill(panel, "SliderBackground", V2(0.0f), V2(760.0f, 130.0f), Color(1.0f, 1.0f, 1.0f, 0.92f));
  ScreenLayout::Label(panel, Localized::Str("THIN"), UIStyles::EFontStyles::ButtonSm, UIStyles::EColorStyles::Dark,
                      V2(-310.0f, 0.0f), V2(110.0f, 40.0f));
  ScreenLayout::Label(panel, Localized::Str("THICK"), UIStyles::EFontStyles::ButtonSm, UIStyles::EColorStyles::Dark,
                      V2(310.0f, 0.0f), V2(110.0f, 40.0f));
  Decorations::Pill(panel, "Track", V2(0.0f), V2(480.0f, 18.0f), Color(0.15f, 0.1f, 0.35f, 0.3f));
  auto* sliderObject = SceneObject::Create("ExtrudeSlider", panel);
  sliderObject->AddComponent<RectTransform>()->PlaceAt(V2(0.5f), V2(0.0f), V2(480.0f, 80.0f));
  // A clear image of the slider's full 480 by 80 gives the finger a much taller target than the 18
  // units of track that are drawn.
  sliderObject->AddComponent<engine::ui::Image>()->SetColor(Color::Clear());
  auto* slider = sliderObject->AddComponent<engine::ui::Slider>();
  auto* fillArea = SceneObject::Create("FillArea", sliderObject);
  fillArea->AddComponent<RectTransform>()->PlaceAt(V2(0.5f), V2(0.0f), V2(480.0f, 18.0f));
  auto* fill = SceneObject::Create("Fill", fillArea);
  auto* fillRect = fill->AddComponent<RectTransform>();
  fillRect->StretchToParent();
  auto* fillPill = fill->AddComponent<UICircle>();
  fillPill->SetPillWhenNonSquare(UICircle::PillTypes::Horizontally);
  fillPill->SetColor(Color(1.0f, 0.62f, 0.2f, 1.0f));
  fillPill->SetRaycastTarget(false);
  auto* handleArea = SceneObject::Create("HandleArea", sliderObject);
  handleArea->AddComponent<RectTransform>()->StretchToParent();
  auto* handle = SceneObject::Create("Handle", handleArea);
  auto* handleRect = handle->AddComponent<RectTransform>();
  handleRect->PlaceAt(V2(0.0f, 0.5f), V2(0.0f), V2(72.0f));
  Decorations::Pill(handle, "HandleRing", V2(0.0f), V2(72.0f), Color::White());
  Decorations::Pill(handle, "HandleDot", V2(0.0f), V2(40.0f), Color(0.45f, 0.25f, 0.85f, 1.0f));
  slider->SetFillRect(fillRect);
  slider->SetHandleRect(handleRect);
  slider->SetMinValue(kSliderMin);
  slider->SetMaxValue(kSliderMax);
  // Set without notifying, as there is no figure to scale yet; OnMesh reads the value itself when
  // the figure arrives.
  slider->SetValueWithoutNotify(kSliderStart);
  return slider;
}

// Hands a drag's horizontal movement over the view to `onTurn`.
class TurnByDrag : public engine::Component, public engine::ui::IDragHandler {
 public:
  std::function<void(float)> onTurn;
  void OnDrag(engine::ui::PointerEventData& e) override {
    if (onTurn) onTurn(e.delta.x);
  }
};

}  // namespace

ExtrudeDrawnCharacterController::ExtrudeDrawnCharacterController(engine::Component* eventSystem, Parts parts)
    : _parts(std::move(parts)) {
  _eventSystem = eventSystem;
}

// Packs the arguments into a record that travels with the screen change and is popped again in
// ScreenStart. The sprite is needed there to build the mesh, and the id to find the rows for the
// cache, the name and the depth.
bool ExtrudeDrawnCharacterController::ProceedToScreen(RequiredDataManager*, int charId,
                                                      std::shared_ptr<engine::render::Sprite> sprite,
                                                      DrawCharacterRequiredData::CallbackType callback) {
  auto record = std::make_shared<RequiredData>();
  record->CharacterId = charId;
  record->Sprite = std::move(sprite);
  record->Callback = std::move(callback);
  return AppScreensManager::ProceedToScreen(SCREEN_NAME, std::move(record), AppScreensManager::SLEEP_TIMEOUT);
}

void ExtrudeDrawnCharacterController::BuildScene(engine::Scene& scene) {
  using namespace ScreenLayout;
  const int characterLayer = engine::render::LayerMask::NameToLayer("Character");
  // The world: the turntable anchor, filmed by a camera of its own into a
  // picture on the screen's canvas, between the backdrop and the panels.
  auto* world = SceneObject::Create("ExtrudeWorld", &scene);
  auto* resultParent = SceneObject::Create("ResultParent", world);
  auto* cameraObject = SceneObject::Create("ExtrudeCamera", world);
  // Camera::main() finds the camera by this tag, and both SetRelativeScreenPosition and
  // FitFigureInView measure with it.
  cameraObject->SetTag("MainCamera");
  cameraObject->transform()->SetPosition(Vector3(0.0f, 0.0f, -10.0f));
  auto* camera = cameraObject->AddComponent<engine::render::Camera>();
  camera->SetFieldOfView(30.0f);
  camera->SetNearClipPlane(0.1f);
  camera->SetFarClipPlane(40.0f);
  // Films the character layer and nothing else, so a figure or light target put on another layer
  // does not appear in the picture.
  camera->SetCullingMask(1 << characterLayer);
  camera->SetClearFlags(engine::render::CameraClearFlags::SolidColor);
  // Cleared to full transparency, so the backdrop and the glow show around the figure once the
  // picture is laid over them.
  camera->SetBackgroundColor(Color(0.0f, 0.0f, 0.0f, 0.0f));
  // As large as the screen, so screen fractions and the camera's aspect hold for the picture too.
  // The floor of 1 keeps the texture from having no size when the screen reports 0.
  auto filmed = engine::render::RenderTexture::Create(std::max(1, engine::Screen::width()),
                                                      std::max(1, engine::Screen::height()), 24);
  filmed->SetName("ExtrudeView");
  camera->SetTargetTexture(filmed);
  // A light that cannot be made is logged and the screen is built without it, so the child can
  // still finish the character.
  try {
    SceneObject* light = Thumbnailer::MakeCharacterLight();
    light->transform()->SetParent(world->transform(), false);
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
  }

  ScreenRoot r = MakeScreenRoot(scene, std::string(AppScreensEnum::Name(SCREEN_NAME)));
  Backdrop(r.root, Color(0.55f, 0.82f, 1.0f, 1.0f), Color(1.0f, 0.9f, 0.72f, 1.0f));
  // A sunny glow where the figure stands.
  Decorations::Pill(r.root, "Glow", V2(0.0f, -engine::Screen::height() / 6.0f), V2(900.0f, 260.0f),
                    Color(1.0f, 1.0f, 1.0f, 0.45f));
  // Children of the root are drawn in the order they are made: backdrop, glow, filmed figure, turn
  // area, slider panel. Moving the turn area after the panel would put it over the slider and take
  // its drags.
  auto* view = SceneObject::Create("ExtrudeView", r.root);
  view->AddComponent<RectTransform>()->StretchToParent();
  auto* viewImage = view->AddComponent<engine::ui::RawImage>();
  viewImage->SetTexture(filmed);
  viewImage->SetRaycastTarget(false);
  // The whole view takes a finger's drag, which turns the figure; the
  // slider and the buttons lie over it.
  auto* turnArea = SceneObject::Create("TurnArea", r.root);
  turnArea->AddComponent<RectTransform>()->StretchToParent();
  turnArea->AddComponent<engine::ui::Image>()->SetColor(Color::Clear());
  auto* turn = turnArea->AddComponent<TurnByDrag>();
  CanvasGroup* sliderGroup = nullptr;
  engine::ui::Slider* slider = BuildSlider(r.root, sliderGroup);
  auto* sound = SceneObject::Create("RevealSound", r.root);
  auto* source = sound->AddComponent<engine::AudioSource>();
  sound->AddComponent<UISoundStyle>()->SetSoundKey(UIStyles::ESoundStyles::CharacterExtrudeReveal);

  Parts parts;
  parts.extrudeSlider = slider;
  parts.extrudeSliderGroup = sliderGroup;
  parts.resultParent = resultParent->transform();
  parts.revealSound = source;
  auto* controller = r.root->AddComponent<ExtrudeDrawnCharacterController>(r.eventSystem, parts);
  // The slider and the turn area keep these callbacks, so they hold a weak reference and do
  // nothing once the controller is gone.
  engine::Ref<ExtrudeDrawnCharacterController> self(controller);
  slider->onValueChanged().Add([self](float v) {
    if (auto* s = self.Get()) s->OnExtrudeSliderValueChanged(v);
  });
  turn->onTurn = [self](float pixels) {
    if (auto* s = self.Get()) s->OnTurnDrag(pixels);
  };
}

// `xval` and `yval` are fractions of the screen from the lower left. The 10 is the distance in
// front of the camera, which stands at z -10, so the point lands on the plane z = 0. On a 1280 by
// 720 screen, 0.5 and 1/3 give the pixel (640, 240), where the glow's centre also lies.
void ExtrudeDrawnCharacterController::SetRelativeScreenPosition(engine::Transform* transform, float xval, float yval) {
  engine::render::Camera* camera = engine::render::Camera::main();
  if (!transform || !camera) return;
  const Vector3 screen(static_cast<float>(engine::Screen::width()) * xval,
                       static_cast<float>(engine::Screen::height()) * yval, 10.0f);
  transform->SetPosition(camera->ScreenToWorldPoint(screen));
}

std::string ExtrudeDrawnCharacterController::Move(const std::string& absPath, const std::string& dstDir) {
  return DrawnCharacterFiles::Move(absPath, dstDir).string();
}

void ExtrudeDrawnCharacterController::ScreenStart() {
  SetRelativeScreenPosition(_parts.resultParent.Get(), 0.5f, 1.0f / 3.0f);
  RequiredDataManager* store = RequiredDataManager::Instance();
  _requiredData = store ? store->Pop<RequiredData>() : nullptr;
  // Without a record the screen gets an empty one whose callback just logs, so the later steps can
  // use _requiredData without a null check. Having no sprite, it then takes the failure path
  // below.
  if (!_requiredData) {
    _requiredData = std::make_shared<RequiredData>();
    _requiredData->Callback = [](int id, DrawCharacterRequiredData::EResult) {
      engine::Log::Info("callback:" + std::to_string(id));
    };
  }
  if (!_requiredData->Sprite) {
    engine::Log::Error("ExtrudeDrawnCharacter: there is no drawing to build");
    OnBuildFailed();
    return;
  }
  engine::Ref<ExtrudeDrawnCharacterController> self(this);
  // The conversion runs as a task of this screen and reports through OnMesh, by which time the
  // child may have pressed back.
  StartTask(DrawnCharacterMesh::ConvertSpriteToMesh(_requiredData->Sprite, [self](std::shared_ptr<engine::render::Mesh> mesh) {
    if (auto* s = self.Get()) s->OnMesh(std::move(mesh));
  }));
}

// Caches the mesh, builds the figure and shows it, then stores the action that completes the
// screen. A failure to cache is just logged, but a missing row or a figure that cannot be loaded
// ends in OnBuildFailed.
void ExtrudeDrawnCharacterController::OnMesh(std::shared_ptr<engine::render::Mesh> mesh) {
  if (_backing) return;  // the drawing is on its way back
  if (!mesh || mesh->vertexCount() == 0) {
    OnBuildFailed();
    return;
  }
  DestroyProgressIndicator();
  const int id = _requiredData->CharacterId;
  Cartoons::CharacterQueries rows = Cartoons::AppDatabase().characters;
  std::optional<Cartoons::DrawnCharacter> drawn = rows.DrawingOf(id);
  try {
    const auto image = drawn ? Cartoons::DrawnCharacterMethods::AbsImagePath(*drawn) : std::nullopt;
    if (!image) throw engine::MissingException("the drawn character " + std::to_string(id) + " names no drawing");
    MeshCache::Put(DrawnCharacterBuilder::GenDrawnCharacterMeshCacheName(id, image->string()), *mesh);
  } catch (const std::exception& e) {
    // The figure is still shown; the stage rebuilds it from the drawing.
    engine::Log::Exception(e);
  }
  SceneObject* figure = nullptr;
  try {
    if (!drawn) throw engine::MissingException("the drawn character " + std::to_string(id) + " has no row");
    figure = DrawnCharacterBuilder::LoadCustomCharacter(rows, id, mesh, _requiredData->Sprite, *drawn);
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
    OnBuildFailed();
    return;
  }
  // Stored before the calls below, because OnExtrudeSliderValueChanged and FitFigureInView both
  // find the figure through this field and return at once when it is empty.
  _finishedCharacter = figure;
  figure->transform()->SetParent(_parts.resultParent.Get(), false);
  figure->transform()->SetLocalScale(Vector3(ADD_SCALE, ADD_SCALE, ADD_SCALE));
  // The slider may have been moved while there was no figure to scale, so its present value is
  // applied now. This has to come before the fit, which divides the measured depth by that same
  // value.
  OnExtrudeSliderValueChanged(ExtrudeSlider() ? ExtrudeSlider()->value() : kSliderStart);
  FitFigureInView();
  // The turn starts after the fit, so that the figure is measured facing forward; the box of a
  // turned figure would mix its width with its depth.
  platform::tween::LocalRotateBy(figure->transform(), Vector3(0.0f, SPIN_DEGREES, 0.0f), SPIN_DURATION);
  if (auto* sound = _parts.revealSound.Get()) sound->Play();
  engine::Ref<ExtrudeDrawnCharacterController> self(this);
  // Set only when the figure stands, so an empty action tells OnDoneExtruding that building is
  // still going on. The slider is read when the action runs, not here, so the depth saved is the
  // child's last choice. The callback comes after the save and so finds the depth in the row.
  _finishedAction = [self, id] {
    auto* s = self.Get();
    if (!s) return;
    Cartoons::CharacterQueries rows = Cartoons::AppDatabase().characters;
    if (auto row = rows.DrawingOf(id)) {
      row->ExtrudeAmount = s->ExtrudeSlider() ? s->ExtrudeSlider()->value() : kSliderStart;
      rows.Save(*row);
    }
    if (s->_requiredData->Callback) s->_requiredData->Callback(id, DrawCharacterRequiredData::EResult::SUCCEEDED);
  };
}

void ExtrudeDrawnCharacterController::OnBuildFailed() {
  // From here FINISH does nothing, while back still works, since OnBack does not look at this
  // flag.
  _buildFailed = true;
  DestroyProgressIndicator();
  // Nothing was cached; the child goes back to the drawing.
  Alert::Present("StandardAlert", Localized::Str("We couldn't make your character"),
                 Localized::Str("Try drawing a bigger shape, then press the arrow again."));
}

void ExtrudeDrawnCharacterController::OnExtrudeSliderValueChanged(float value) {
  SceneObject* figure = _finishedCharacter.Get();
  if (!figure) return;
  // Only z follows the slider: at 0.5 the figure is half as deep and just as tall and wide. No new
  // fit is needed, because FitFigureInView already allowed for the greatest depth.
  figure->transform()->SetLocalScale(Vector3(ADD_SCALE, ADD_SCALE, ADD_SCALE * value));
}

void ExtrudeDrawnCharacterController::OnTurnDrag(float pixels) {
  // The figure holds its pose while it is photographed and named. Closing the name question with
  // back clears _finishing, and dragging works again.
  if (_finishing || _backing) return;
  if (SceneObject* figure = _finishedCharacter.Get()) {
    engine::Transform* t = figure->transform();
    // Multiplying on the right turns the figure about its own upright axis, on top of the turn it
    // already has. The minus sign makes a drag to the right a negative angle.
    t->SetLocalRotation(t->localRotation() * engine::quat::AngleAxis(-pixels * DRAG_DEGREES_PER_PIXEL, Vector3(0, 1, 0)));
  }
}

void ExtrudeDrawnCharacterController::FitFigureInView() {
  SceneObject* figure = _finishedCharacter.Get();
  engine::Transform* anchor = _parts.resultParent.Get();
  engine::render::Camera* camera = engine::render::Camera::main();
  if (!figure || !anchor || !camera) return;
  // Back to full size before measuring, or an earlier fit would be counted into the new one.
  anchor->SetLocalScale(Vector3(1.0f));
  bool any = false;
  engine::Bounds box;
  for (auto* renderer : figure->GetComponentsInChildren<engine::render::Renderer>()) {
    const engine::Bounds b = renderer->bounds();
    if (!any) {
      box = b;
      any = true;
    } else {
      box.Encapsulate(b.min());
      box.Encapsulate(b.max());
    }
  }
  if (!any) return;
  const Vector3 foot = anchor->position();
  const float distance = std::abs(foot.z - camera->transform()->position().z);
  const float halfHeight = distance * std::tan(glm::radians(camera->fieldOfView() * 0.5f));
  const float halfWidth = halfHeight * camera->aspect();
  const float footY = foot.y - camera->transform()->position().y;
  // Room from the feet up to below the top buttons, and across the screen
  // for the figure turned any way at its greatest depth.
  const float up = std::max(box.max().y - foot.y, 1e-4f);
  // The top limit is 0.8 of the half height above the centre. footY is negative for feet below the
  // centre, so subtracting it adds that stretch to the room.
  const float roomUp = 0.8f * halfHeight - footY;
  // The slider can stand at 0, and the next lines divide by this value, so it is kept at 0.001 or
  // more.
  const float value = ExtrudeSlider() ? std::max(ExtrudeSlider()->value(), 1e-3f) : kSliderStart;
  const Vector3 size = box.size();
  // Undoes the present slider value and applies the greatest one: a depth of 0.25 measured at
  // slider 0.5 becomes 0.25 * 2 / 0.5 = 1.
  const float deepest = size.z * kSliderMax / value;
  // The diagonal of the footprint is the widest the figure can look at any turn: 3 wide and 1 deep
  // gives 3.16.
  const float across = std::sqrt(size.x * size.x + deepest * deepest);
  const float roomAcross = 1.6f * halfWidth;
  // The near face comes closer to the camera as the figure deepens.
  const float nearer = distance / std::max(distance - deepest, distance * 0.5f);
  // The 1 keeps small figures at their own size, so the fit never enlarges. A result of zero or
  // less, when there is no room above the feet, leaves the anchor at full size.
  const float fit = std::min({1.0f, roomUp / (up * nearer), roomAcross / std::max(across * nearer, 1e-4f)});
  if (fit > 0.0f) anchor->SetLocalScale(Vector3(fit));
}

// Fades out the indicator, which is found by its name because this screen does not create it.
// Several paths call this, so an indicator already fading is left alone; one without a canvas
// group cannot fade and is destroyed at once.
void ExtrudeDrawnCharacterController::DestroyProgressIndicator() {
  if (_fadingIndicator) return;  // on its way out
  SceneObject* indicator = SceneObject::Find(DrawCharacterRequiredData::PROGRESS_INDICATOR_NAME);
  if (!indicator) return;
  _fadingIndicator = indicator;
  CanvasGroup* group = indicator->GetComponentInChildren<CanvasGroup>();
  if (!group) {
    engine::Object::Destroy(indicator);
    return;
  }
  engine::Ref<SceneObject> object(indicator);
  engine::Ref<CanvasGroup> g(group);
  ComponentExtensions::Animate(
      this, group->alpha(), 0.0f, AnimationConstants::DEFAULT_ANIMATION_DURATION,
      [g](float a) {
        if (g) g->SetAlpha(a);
      },
      [object] {
        if (auto* o = object.Get()) engine::Object::Destroy(o);
      });
}

// Takes the thumbnail, then the medallion, then asks for the name. A photograph that fails or
// comes back empty is skipped and the flow still reaches the question.
void ExtrudeDrawnCharacterController::OnDoneExtruding() {
  if (_finishing || _backing || _buildFailed) return;
  SceneObject* figure = _finishedCharacter.Get();
  if (!figure || !_finishedAction) return;  // still building
  auto* character = figure->GetComponent<Character>();
  if (!character) return;
  // Set before the first task starts, so a second press of FINISH during the photographs is
  // ignored.
  _finishing = true;
  engine::Ref<ExtrudeDrawnCharacterController> self(this);
  const int id = _requiredData->CharacterId;
  StartTask(Thumbnailer::TakeThumbnail(character, [self, id](std::shared_ptr<engine::render::Texture2D> thumbnail) {
    auto* s = self.Get();
    if (!s || s->_backing) return;
    try {
      if (auto row = Cartoons::AppDatabase().characters.Find(id); row && thumbnail) {
        Cartoons::CharacterMethods::UpdateThumbnail(*row, *thumbnail);
      }
    } catch (const std::exception& e) {
      engine::Log::Exception(e);  // the placeholder stays
    }
    // Frames have passed since the press, so the figure is looked up again; if it is gone, the
    // name is asked for without a medallion.
    SceneObject* f = s->_finishedCharacter.Get();
    Character* ch = f ? f->GetComponent<Character>() : nullptr;
    if (!ch) {
      s->OnThumbnailingDone();
      return;
    }
    // Started from the thumbnail's callback, so the two photographs never work on the same figure
    // at once.
    s->StartTask(Thumbnailer::TakeMedallion(ch, [self, id](std::shared_ptr<engine::render::Texture2D> medallion) {
      auto* s2 = self.Get();
      if (!s2 || s2->_backing) return;
      try {
        if (auto row = Cartoons::AppDatabase().characters.Find(id); row && medallion) {
          Cartoons::CharacterMethods::UpdateMedallion(*row, *medallion);
        }
      } catch (const std::exception& e) {
        engine::Log::Exception(e);
      }
      s2->OnThumbnailingDone();
    }));
  }));
}

bool ExtrudeDrawnCharacterController::IsNaming() const { return _dialog.Get() != nullptr; }

void ExtrudeDrawnCharacterController::OnThumbnailingDone() {
  if (_backing) return;
  engine::Ref<ExtrudeDrawnCharacterController> self(this);
  _dialog = TitlingDialog::Display(
      Localized::Str(kNamePrompt), sceneObject(),
      [self](const std::string& text) {
        if (auto* s = self.Get()) s->OnNamed(text);
      },
      nullptr);
}

void ExtrudeDrawnCharacterController::OnNamed(const std::string& text) {
  // _named lets one answer through. _finishing is false after back has closed the question, so an
  // answer arriving late from that dialogue changes nothing.
  if (_backing || _named || !_finishedAction || !_finishing) return;
  _named = true;
  const int id = _requiredData->CharacterId;
  try {
    if (auto row = Cartoons::AppDatabase().characters.Find(id)) {
      row->HumanReadableName_en = text.empty() ? std::string(DrawnCharacterFiles::DEFAULT_NAME) : text;
      row->IsHidden = false;  // finished: it joins the library
      Cartoons::AppDatabase().characters.Save(*row);
    }
  } catch (const std::exception& e) {
    engine::Log::Exception(e);  // unfinished, the next start removes it
  }
  const float depth = ExtrudeSlider() ? ExtrudeSlider()->value() : kSliderStart;
  char value[32];
  std::snprintf(value, sizeof value, "%.2f", depth);
  Qanalytics::Extensions::ILogMethods::TimedLogEventStop(Qanalytics::Log::Instance(), kCategory, kAction,
                                                         Qanalytics::StringParameters{{"depthValue", value}});
  // Taken out of the field before it runs, so a callback that leads back here finds no action to
  // run twice. A moved-from std::function has no guaranteed state, hence the explicit nullptr.
  std::function<void()> finished = std::move(_finishedAction);
  _finishedAction = nullptr;
  finished();
}

void ExtrudeDrawnCharacterController::OnBack() {
  if (_backing) return;
  if (_finishing) {
    // Back while the name is asked for closes the question; the figure
    // stays and FINISH can be pressed again. While the photographs are
    // taken it does nothing.
    if (auto* dialog = _dialog.Get(); dialog && !_named) {
      dialog->Dismiss();
      _dialog = nullptr;
      // Lets FINISH and dragging work again. The stored action is kept, so the next FINISH takes
      // new photographs and asks again.
      _finishing = false;
      SetGlobalUIButtons();
    }
    return;
  }
  // Set first, as the callbacks for the mesh, the photographs and the name all check it and then
  // leave alone a character that is about to be deleted.
  _backing = true;
  const DrawCharacterRequiredData::CallbackType callback = _requiredData ? _requiredData->Callback : nullptr;
  const int id = _requiredData ? _requiredData->CharacterId : -1;
  try {
    Cartoons::CharacterQueries rows = Cartoons::AppDatabase().characters;
    std::optional<Cartoons::Character> character = Cartoons::AppDatabase().characters.Find(id);
    std::optional<Cartoons::DrawnCharacter> drawn = rows.DrawingOf(id);
    if (!character || !drawn) throw engine::MissingException("the drawn character " + std::to_string(id) + " is gone");
    const auto image = Cartoons::DrawnCharacterMethods::AbsImagePath(*drawn);
    if (!image) throw engine::MissingException("the drawing's path is refused");
    const fs::path folder = DrawnCharacterFiles::NewReturnedDrawingFolder();
    // The files are moved to a folder of their own while the row still tells where they are; the
    // row is deleted after that. If a move throws, the row is not deleted.
    const fs::path movedImage = DrawnCharacterFiles::Move(*image, folder);
    std::optional<std::string> movedPicker;
    const auto picker = Cartoons::DrawnCharacterMethods::AbsPickerImagePath(*drawn);
    std::error_code ec;
    // The picker image is optional. The error_code form of exists() reports a path that cannot be
    // read as absent instead of throwing, so the drawing itself still goes back.
    if (picker && fs::exists(*picker, ec)) movedPicker = DrawnCharacterFiles::Move(*picker, folder).string();
    rows.Delete(*character);
    AppScreensManager::ProceedToScreen(
        EScreens::DrawCharacter, std::make_shared<DrawCharacterRequiredData>(movedImage.string(), movedPicker, callback),
        AppScreensManager::SLEEP_TIMEOUT);
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
    // When the drawing cannot be returned, the drawing screen opens without one, but still with
    // the callback, so whoever asked for a character can get an answer.
    AppScreensManager::ProceedToScreen(EScreens::DrawCharacter, std::make_shared<DrawCharacterRequiredData>(callback),
                                       AppScreensManager::SLEEP_TIMEOUT);
  }
}

void ExtrudeDrawnCharacterController::SetGlobalUIButtons() {
  GlobalUI* ui = GlobalUI::Instance();
  if (!ui) return;
  engine::Ref<ExtrudeDrawnCharacterController> self(this);
  // WhileAlive ties each press to the controller's life, because the global buttons are not part
  // of this screen and can outlast it.
  ui->SetForwardButtonCallback(
      engine::WhileAlive(self, &ExtrudeDrawnCharacterController::OnDoneExtruding),
      D::Left, GlobalUI::EButtonTypes::CheckMark, UIStyles::EButtonStyles::GlobalNavHighlightAlternate,
      Localized::Str("FINISH"), std::nullopt, true);
  ui->SetBackButtonCallback(
      engine::WhileAlive(self, &ExtrudeDrawnCharacterController::OnBack),
      D::Right, GlobalUI::EButtonTypes::BackArrow, UIStyles::EButtonStyles::GlobalNavLight, "");
}

engine::FrameTask ExtrudeDrawnCharacterController::OnStateFlowEnterState(std::string, std::string) {
  co_await AppScreensManager::PreScreenEnterCoroutine(this);
  if (SkitCanvasSceneController* stage = SkitCanvasSceneController::Instance()) {
    // The stage canvas is emptied and faded to a transparent white before the buttons are set, so
    // it no longer covers this screen when they appear.
    engine::FrameTask unset = stage->UnsetAndFadeOutCoroutine(Look(Color(1, 1, 1, 0)));
    co_await std::move(unset);
  }
  SetGlobalUIButtons();
  co_await engine::NextFrame();
  AppScreensManager::PostScreenEnter(_eventSystem.Get(), true);
}

engine::FrameTask ExtrudeDrawnCharacterController::OnStateFlowExitState(std::string, std::string nextState) {
  AppScreensManager::PreScreenExit(_eventSystem.Get());
  DestroyProgressIndicator();
  // The fade dies with this screen: the indicator goes now.
  if (SceneObject* indicator = _fadingIndicator.Get()) engine::Object::Destroy(indicator);
  if (auto* group = _parts.extrudeSliderGroup.Get()) {
    // Started without waiting, so the panel slides down while the fade below runs.
    StartTask(UIUtils::AnimateOff(group, D::Down, false));
  }
  // The fade is black on the way to CharacterSelect and white for any other screen. It is awaited,
  // so this exit step does not end before the fade does.
  const Color color = nextState == "CharacterSelect" ? Color(0, 0, 0, 1) : Color(1, 1, 1, 1);
  if (SkitCanvasSceneController* stage = SkitCanvasSceneController::Instance()) {
    engine::FrameTask fade = stage->FadeOutCoroutine(Look(color));
    co_await std::move(fade);
  }
}

}  // namespace Skitmaster
