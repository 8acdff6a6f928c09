/*
 * Runs the screen on which a character is painted, saves the finished painting and passes it on to
 * the extrude screen. ScreenStart gives the canvas a callback; forward fades in the progress
 * indicator and then asks the canvas to finish, which leads through OnDone to Save. A successful
 * save hands over the sprite and the caller's callback, while a failed one keeps the textures so
 * that forward can save them again. The flags _forwarded, _cancelled and _handedOver are shared by
 * these steps and stop late taps and late callbacks from acting twice.
 */
#include "screens/draw_character/draw_character_controller.h"

#include <cmath>

#include "bridge/analytics/events.h"
#include "bridge/analytics/log.h"
#include "data/db/character_methods.h"
#include "data/db/app_queries.h"
#include "drawing/character/drawn_character_files.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/render/gl_context.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "framework/anim/animation_constants.h"
#include "framework/async/component_extensions.h"
#include "framework/localisation/localized.h"
#include "screens/extrude/extrude_drawn_character_controller.h"
#include "screens/layout/screen_layout.h"
#include "stage/canvas/skit_canvas_scene_controller.h"
#include "stage/canvas/skit_canvas_ui.h"
#include "ui/alerts/alert.h"
#include "ui/globalui/global_ui.h"
#include "ui/graphics/ui_icons.h"

namespace Skitmaster {

using DrawSystem::DrawingController;
using engine::Color;
using engine::SceneObject;
using V2 = engine::Vector2;
using engine::ui::CanvasGroup;
using engine::ui::RectTransform;
using D = UIUtils::EDirection;

namespace {

// The timed event of drawing a character, from the drawing to its name.
constexpr std::string_view kCategory = QanalyticsEvents::Characters::CATEGORY;
constexpr std::string_view kAction = QanalyticsEvents::Characters::CUSTOM;

// Turns its object steadily, so that the progress indicator shows life.
class Spinner : public engine::Component {
 protected:
  void Update() override {
    // The angle drops by 240 degrees a second, one full turn in 1.5 seconds. Unscaled time keeps
    // it turning when game time is slowed or stopped.
    transform()->SetLocalEulerAngles(engine::Vector3(0.0f, 0.0f, _angle));
    _angle -= 240.0f * engine::Time::unscaledDeltaTime();
  }

 private:
  float _angle = 0.0f;
};

// A root of its own (it outlives the screen's scene on the way to the
// extrude screen): a veil over everything with a turning star and a line
// of text, hidden until forward.
SceneObject* BuildProgressIndicator(engine::Scene& scene) {
  using namespace ScreenLayout;
  SceneObject* root = SceneObject::Create(DrawCharacterController::PROGRESS_INDICATOR_NAME, &scene);
  root->AddComponent<RectTransform>()->StretchToParent();
  root->AddComponent<engine::ui::Canvas>()->SetSortingOrder(50);
  auto* group = root->AddComponent<CanvasGroup>();
  group->SetAlpha(0.0f);
  // The veil lets touches through, hidden or shown. Repeated taps during a save are stopped by the
  // controller's flags, not by this group.
  group->SetBlocksRaycasts(false);
  Backdrop(root, Color(0.16f, 0.09f, 0.38f, 0.78f), Color(0.42f, 0.2f, 0.62f, 0.78f));
  SceneObject* star = SceneObject::Create("Spinner", root);
  star->AddComponent<RectTransform>()->PlaceAt(V2(0.5f), V2(0.0f, 60.0f), V2(150.0f));
  auto* image = star->AddComponent<engine::ui::Image>();
  image->SetSprite(UIIcons::Get(UIIcons::EIcon::Star));
  image->SetColor(Color(1.0f, 0.86f, 0.3f, 1.0f));
  image->SetRaycastTarget(false);
  star->AddComponent<Spinner>();
  Label(root, Localized::Str("Making your character..."), UIStyles::EFontStyles::Headline2,
        UIStyles::EColorStyles::Light, V2(0.0f, -80.0f), V2(1000.0f, 100.0f));
  return root;
}

// The look of the stage while a drawing screen shows: plain, faded with
// `color`.
SkitCanvasVisualTarget Look(const Color& color) { return SkitCanvasVisualTarget::PlainPreMultiplied(color, false); }

}  // namespace

DrawCharacterController::DrawCharacterController(engine::Component* eventSystem, DrawingController* canvas,
                                                 DrawSystem::ToolsPanel tools, SceneObject* progressIndicator)
    : _drawingController(canvas), _drawingToolsController(tools.tools), _progressIndicatorGO(progressIndicator) {
  _eventSystem = eventSystem;
  // Parts that are missing leave their Refs empty. Later code tests each Ref, so without a palette
  // group, for example, the exit just skips that fade.
  if (tools.root) {
    _paletteGroup = tools.root->GetComponent<CanvasGroup>();
    _drawingTools = tools.root->GetComponent<RectTransform>();
  }
  if (progressIndicator) _progressIndicator = progressIndicator->GetComponent<CanvasGroup>();
}

// Opens an empty canvas. The callback travels in a RequiredData record, which ScreenStart pops on
// the other side.
bool DrawCharacterController::ProceedToScreen(Callback callback) {
  return AppScreensManager::ProceedToScreen(SCREEN_NAME, std::make_shared<RequiredData>(std::move(callback)),
                                            AppScreensManager::SLEEP_TIMEOUT);
}

bool DrawCharacterController::ProceedToScreen(const Cartoons::DrawnCharacter& drawnCharacter, Callback callback) {
  // A path that can't be found stays empty. ScreenStart decides by the image path alone, so a
  // character without one opens an empty canvas even if it has a picker path.
  std::optional<std::string> image, picker;
  if (auto p = Cartoons::DrawnCharacterMethods::AbsImagePath(drawnCharacter)) image = p->string();
  if (auto p = Cartoons::DrawnCharacterMethods::AbsPickerImagePath(drawnCharacter)) picker = p->string();
  return ProceedToScreen(std::move(image), std::move(picker), std::move(callback));
}

bool DrawCharacterController::ProceedToScreen(std::optional<std::string> absImagePath,
                                              std::optional<std::string> absPickerPath, Callback callback) {
  return AppScreensManager::ProceedToScreen(
      SCREEN_NAME, std::make_shared<RequiredData>(std::move(absImagePath), std::move(absPickerPath), std::move(callback)),
      AppScreensManager::SLEEP_TIMEOUT);
}

void DrawCharacterController::BuildScene(engine::Scene& scene) {
  using namespace ScreenLayout;
  ScreenRoot r = MakeScreenRoot(scene, std::string(AppScreensEnum::Name(SCREEN_NAME)));
  // The paper: a soft white, so that the unpainted parts (which the figure
  // will not have) read as paper.
  Backdrop(r.root, Color(1.0f, 1.0f, 1.0f, 1.0f), Color(0.93f, 0.95f, 1.0f, 1.0f));
  // The canvas comes first because both the tools panel and the controller are given its
  // controller.
  DrawSystem::CanvasScene canvas = DrawSystem::BuildCanvasScene(scene, r.root, true);
  DrawSystem::ToolsPanel tools = DrawSystem::BuildToolsPanel(r.root, canvas.controller);
  SceneObject* progress = BuildProgressIndicator(scene);
  r.root->AddComponent<DrawCharacterController>(r.eventSystem, canvas.controller, tools, progress);
}

int DrawCharacterController::CanvasWidth() {
  // The smaller of what the graphics context can hold and the screen's own maximum. With a limit
  // of 2048, a wanted width of 2300 becomes 2048 and is logged.
  const int limit = std::min(engine::render::GlContext::MaxTextureSize(), MAX_DRAWING_WIDTH);
  const int screenW = engine::Screen::width(), screenH = engine::Screen::height();
  // The bound passed here is four times the maximum, so a width above the limit can still come
  // back and be reported below.
  const int wanted = DrawnCharacterFiles::CanvasWidth(screenW, screenH, DRAWING_HEIGHT, MAX_DRAWING_WIDTH * 4);
  const int width = std::min(wanted, limit);
  if (width != wanted) engine::Log::Warning("the drawing is as wide as the largest texture: " + std::to_string(width));
  return width;
}

void DrawCharacterController::ScreenStart() {
  RequiredDataManager* store = RequiredDataManager::Instance();
  // The store may be missing or hold nothing for this screen. The fallback below fills the gap, so
  // the rest of ScreenStart can use _requiredData without a test.
  _requiredData = store ? store->Pop<RequiredData>() : nullptr;
  if (!_requiredData) {
    // Opened on its own: the result is only logged.
    _requiredData = std::make_shared<RequiredData>(
        [](int id, EResult) { engine::Log::Info("callback:" + std::to_string(id)); });
  }
  engine::Log::Info("DrawCharacter: start from " + _requiredData->AbsCompositeImagePath.value_or("an empty canvas"));
  const int width = CanvasWidth();
  engine::Ref<DrawCharacterController> self(this);
  auto customization = std::make_shared<DrawingController::CallbackCustomization>(
      [self](std::shared_ptr<engine::render::Texture2D> texture, DrawSystem::TrashTexture* picker) {
        if (auto* s = self.Get()) {
          s->OnDone(std::move(texture), picker);
        } else if (picker) {
          // With the controller gone nobody will call Take on the picker, so it is trashed here.
          picker->Trash();
        }
      });
  // Optional only to choose between two constructors: one loads existing pictures, the other
  // starts empty. One of them always fills it before Setup reads it.
  std::optional<DrawSystem::DrawingRequiredData> record;
  if (_requiredData->AbsCompositeImagePath) {
    record.emplace(_requiredData->AbsCompositeImagePath, _requiredData->AbsMaterialImagePath, width, DRAWING_HEIGHT,
                   customization);
  } else {
    record.emplace(customization, width, DRAWING_HEIGHT);
  }
  // The record is a local, so the pointer is good only until ScreenStart returns.
  if (auto* canvas = _drawingController.Get()) canvas->Setup(&*record);
  if (auto* tools = _drawingToolsController.Get()) tools->Setup();
  // Follows both setups, so it is the last pen choice made here.
  if (auto* canvas = _drawingController.Get()) canvas->SetCurrentPenMaterialIndex(DrawingController::SOLID_INDEX);
  if (auto* log = Qanalytics::Log::Instance()) log->TimedLogEventStart(kCategory, kAction);
}

engine::FrameTask DrawCharacterController::OnStateFlowEnterState(std::string previousState, std::string) {
  co_await AppScreensManager::PreScreenEnterCoroutine(this);
  // Black when coming from the character select screen, white otherwise, with alpha 0. The exit
  // uses the same two colours with alpha 1.
  const Color color = previousState == "CharacterSelect" ? Color(0, 0, 0, 0) : Color(1, 1, 1, 0);
  if (SkitCanvasSceneController* stage = SkitCanvasSceneController::Instance()) {
    engine::FrameTask unset = stage->UnsetAndFadeOutCoroutine(Look(color));
    co_await std::move(unset);
  }
  // The buttons get their actions only after the stage fade has been awaited, so forward and back
  // can't reach this screen halfway through its entry.
  SetGlobalUIButtons();
  AppScreensManager::PostScreenEnter(_eventSystem.Get(), true);
}

engine::FrameTask DrawCharacterController::OnStateFlowExitState(std::string, std::string nextState) {
  AppScreensManager::PreScreenExit(_eventSystem.Get());
  // A drawing taken back from the extrude screen is on this canvas now.
  DrawnCharacterFiles::EmptyReturnedDrawings();
  if (auto* group = _paletteGroup.Get()) {
    engine::Ref<CanvasGroup> g(group);
    // The animation's end callback holds a reference to this local. The wait below keeps the
    // coroutine, and with it the flag, alive until the callback has run, so it must not be removed
    // or cut short.
    bool faded = false;
    ComponentExtensions::Animate(
        this, group->alpha(), 0.0f, AnimationConstants::BACKGROUND_FADE_TIME * 0.5f,
        [g](float a) {
          if (g) g->SetAlpha(AnimationConstants::ONSCREEN_TWEEN_CURVE(a));
        },
        [&faded] { faded = true; });
    auto wait = engine::Until([&faded] { return faded; });
    co_await std::move(wait);
  }
  const Color color = nextState == "CharacterSelect" ? Color(0, 0, 0, 1) : Color(1, 1, 1, 1);
  // Starts after the palette has faded, since the wait above comes first.
  if (SkitCanvasSceneController* stage = SkitCanvasSceneController::Instance()) {
    engine::FrameTask fade = stage->FadeOutCoroutine(Look(color));
    co_await std::move(fade);
  }
}

// Runs on entry, after the delete question is cancelled and after a failed save, so it must stay
// fit for repeated calls. WhileAlive ties the actions to this controller, because GlobalUI is the
// one holding them.
void DrawCharacterController::SetGlobalUIButtons() {
  GlobalUI* ui = GlobalUI::Instance();
  if (!ui) return;
  engine::Ref<DrawCharacterController> self(this);
  ui->SetForwardButtonCallback(
      engine::WhileAlive(self, &DrawCharacterController::OnForwardButton),
      D::Left, GlobalUI::EButtonTypes::ForwardArrow, UIStyles::EButtonStyles::GlobalNavLight, "");
  ui->SetBackButtonCallback(
      engine::WhileAlive(self, &DrawCharacterController::OnBack),
      D::Right, GlobalUI::EButtonTypes::BackArrow, UIStyles::EButtonStyles::GlobalNavLight, "");
}

void DrawCharacterController::OnBack() {
  if (_cancelled || _handedOver) return;
  if (_forwarded) return;  // the save is running; a failed one clears this
  auto* canvas = _drawingController.Get();
  // After a failed save the canvas is already done, so the kept drawing has to count by itself. An
  // untouched canvas gives false and back leaves without asking; a painted one brings up the
  // question.
  const bool drawingExists = _keptDrawing || (canvas && !canvas->IsDone() && canvas->DrawingExists());
  if (!drawingExists) {
    CancelDrawing();
    return;
  }
  engine::Ref<DrawCharacterController> self(this);
  Alert::Present("DeleteOrCancelAlert", Localized::Str("Delete your character?"), Localized::Str("You'll lose your work"),
                 Localized::Str("DELETE"),
                 [self] {
                   // The alert can be answered late, so the Ref is tested here and CancelDrawing
                   // checks the flags once more.
                   if (auto* s = self.Get()) s->CancelDrawing();
                 },
                 Localized::Str("CANCEL"),
                 [self] {
                   if (auto* s = self.Get()) s->SetGlobalUIButtons();
                 });
}

void DrawCharacterController::CancelDrawing() {
  if (_cancelled || _handedOver) return;
  // Set before the callback, so a second cancel, a forward tap or a drawing that the canvas
  // delivers late finds the screen already cancelled.
  _cancelled = true;
  DropKeptDrawing();
  // No character was saved, so the id is -1.
  if (_requiredData && _requiredData->Callback) _requiredData->Callback(-1, EResult::CANCELLED);
}

void DrawCharacterController::OnForwardButton() {
  if (_forwarded || _cancelled || _handedOver) return;
  auto* canvas = _drawingController.Get();
  // A finished canvas can't be finished again. Forward then works only if a failed save has left a
  // kept drawing.
  if (!_keptDrawing && (!canvas || canvas->IsDone())) return;
  // Set before the fade, so a second tap during it returns early. Only SaveFailed clears it again.
  _forwarded = true;
  engine::Ref<DrawCharacterController> self(this);
  engine::Ref<CanvasGroup> group(_progressIndicator.Get());
  // Starts from the present alpha, so the indicator doesn't jump. Without a group the values run
  // from 1 to 1, and the save still hangs on the end of this animation.
  ComponentExtensions::Animate(
      this, group ? group->alpha() : 1.0f, 1.0f, AnimationConstants::BACKGROUND_FADE_TIME,
      [group](float a) {
        if (group) group->SetAlpha(a);
      },
      [self] {
        // The save starts once the indicator is fully shown: the canvas
        // finishes the drawing, or a drawing kept from a failed save is
        // saved again.
        auto* s = self.Get();
        if (!s) return;
        if (s->_keptDrawing) {
          // The textures are passed as copies of the shared pointers, so they stay alive when Save
          // clears the two fields.
          s->Save(s->_keptDrawing, s->_keptPicker);
        } else if (auto* c = s->_drawingController.Get()) {
          // The finished textures come back through the callback given in ScreenStart, which calls
          // this controller's own OnDone.
          c->OnDone();
        }
      });
}

void DrawCharacterController::OnDone(std::shared_ptr<engine::render::Texture2D> texture,
                                     DrawSystem::TrashTexture* pickerTexture) {
  std::shared_ptr<engine::render::Texture2D> picker;
  // Taken out of its wrapper before any test, so that both ways on from here deal with a plain
  // texture: either it is destroyed below or it goes to Save.
  if (pickerTexture) picker = pickerTexture->Take();
  // The player may have cancelled while the indicator was fading in. Textures that arrive then
  // have no further use and are destroyed at once.
  if (_handedOver || _cancelled || !texture) {
    if (texture) engine::Object::DestroyImmediate(texture.get());
    if (picker) engine::Object::DestroyImmediate(picker.get());
    return;
  }
  Save(std::move(texture), std::move(picker));
}

// Needs a texture that is not null, which both callers check first; the picker may be null. No
// flag or field changes until the files and the database row are written, so a failure leaves the
// state for SaveFailed to set.
void DrawCharacterController::Save(std::shared_ptr<engine::render::Texture2D> texture,
                                   std::shared_ptr<engine::render::Texture2D> picker) {
  DrawnCharacterFiles::Saved saved;
  try {
    saved = DrawnCharacterFiles::SaveNewCharacter(Cartoons::AppDatabase().characters, *texture, picker.get());
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
    SaveFailed(std::move(texture), std::move(picker));
    return;
  }
  // From here on back, forward and cancel do nothing, because the character exists and the next
  // screen is responsible for the result.
  _handedOver = true;
  // On a second try these fields still point to the texture that the sprite is about to use.
  // Cleared, they keep DropKeptDrawing from destroying it when this screen goes away.
  _keptDrawing = nullptr;
  _keptPicker = nullptr;
  // The picker has served its purpose once it is saved, whereas the drawing lives on in the
  // sprite.
  if (picker) engine::Object::DestroyImmediate(picker.get());
  // The indicator stays on the way to the extrude screen, which takes it
  // away once the figure is there.
  if (SceneObject* indicator = _progressIndicatorGO.Get()) engine::SceneManager::DontDestroyOnLoad(indicator);
  auto sprite = engine::render::Sprite::Create(
      texture, engine::Rect(0.0f, 0.0f, static_cast<float>(texture->width()), static_cast<float>(texture->height())),
      V2(0.5f, 0.5f), 100.0f);
  if (auto* tools = _drawingTools.Get()) {
    engine::Ref<RectTransform> rect(tools);
    // The start and the height are read once, so each step is reckoned from the same place and
    // errors don't add up. From y 0 with a height of 300, a curve value of 0.5 gives -150 and 1
    // gives -300.
    const V2 start = tools->anchoredPosition();
    const float drop = tools->rect().height;
    ComponentExtensions::Animate(this, 0.0f, 1.0f, 0.5f, [rect, start, drop](float t) {
      if (rect) rect->SetAnchoredPosition(start - V2(0.0f, drop * AnimationConstants::EXIT_TWEEN_CURVE(t)));
    });
  }
  // The caller's callback isn't run here but passed on, together with the new id and the sprite.
  ExtrudeDrawnCharacterController::ProceedToScreen(RequiredDataManager::Instance(), saved.characterId, sprite,
                                                   _requiredData ? _requiredData->Callback : Callback{});
}

void DrawCharacterController::SaveFailed(std::shared_ptr<engine::render::Texture2D> texture,
                                         std::shared_ptr<engine::render::Texture2D> picker) {
  // Nothing of the save stays. The finished drawing waits, shown on the
  // paper, for forward to try again (or back to throw it away).
  _forwarded = false;
  // The fields now hold the textures until a later save succeeds or DropKeptDrawing destroys them.
  // If a second try fails too, the same textures are simply put back.
  _keptDrawing = std::move(texture);
  _keptPicker = std::move(picker);
  if (auto* canvas = _drawingController.Get()) {
    // Uses the field, since the parameter was emptied by the move above.
    if (auto* image = canvas->_image.Get()) image->SetTexture(_keptDrawing);
  }
  // Hidden again, so the next forward fades it in from 0.
  if (auto* group = _progressIndicator.Get()) group->SetAlpha(0.0f);
  Alert::Present("StandardAlert", Localized::Str("Unable to Save Character"),
                 Localized::Str("We couldn't save your character. Please try again."));
  SetGlobalUIButtons();
}

// Clears the fields after destroying the textures, so CancelDrawing and a later OnDestroy can both
// call it without destroying anything twice.
void DrawCharacterController::DropKeptDrawing() {
  if (_keptDrawing) engine::Object::DestroyImmediate(_keptDrawing.get());
  if (_keptPicker) engine::Object::DestroyImmediate(_keptPicker.get());
  _keptDrawing = nullptr;
  _keptPicker = nullptr;
}

void DrawCharacterController::OnDestroy() {
  // Covers leaving with a kept drawing that was neither saved nor cancelled. After a successful
  // save the fields are empty and nothing happens.
  DropKeptDrawing();
  ScreenController::OnDestroy();
}

}  // namespace Skitmaster
