/*
 * Runs a drawing session from the opening request to the callback that reports its result. The
 * ProceedToScreen overloads pack a callback and an optional picture path into a record, which
 * ScreenStart takes out and turns into a canvas setup. Entering the screen binds the global
 * forward and back buttons. Forward opens a naming dialog, and confirming it asks the canvas to
 * finish, after which OnDoneDrawing stores the texture and then its title. Saving and cancelling
 * both end in Finish, and the _confirmed and _finished flags decide what a button press may still
 * do.
 */
#include "screens/draw_setting/draw_background_controller.h"

#include <cmath>

#include "bridge/analytics/log.h"
#include "data/db/app_queries.h"
#include "data/db/drawn_settings.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/render/gl_context.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "framework/anim/animation_constants.h"
#include "framework/async/component_extensions.h"
#include "screens/layout/screen_layout.h"
#include "stage/canvas/skit_canvas_scene_controller.h"
#include "stage/canvas/skit_canvas_ui.h"
#include "ui/alerts/alert.h"
#include "ui/globalui/global_ui.h"
#include "ui/textinput/titling_dialog.h"

namespace Skitmaster {

using DrawSystem::DrawingController;
using D = UIUtils::EDirection;

namespace {
// The timed log event is started on entry and stopped after a save with this same pair, so both
// calls must keep using these constants.
constexpr const char* kCategory = "SETTINGS";
constexpr const char* kAction = "Custom";
}  // namespace

DrawBackgroundController::DrawBackgroundController(engine::Component* eventSystem, DrawingController* canvas,
                                                   DrawSystem::ToolsPanel tools)
    : _drawingController(canvas), _drawingToolsController(tools.tools) {
  _eventSystem = eventSystem;
  // Without a tools root the group stays empty, and the exit coroutine then skips the palette
  // fade.
  if (tools.root) _paletteGroup = tools.root->GetComponent<engine::ui::CanvasGroup>();
}

// The factor 0.0625 is exactly 1/16, so scaling adds no rounding of its own. A width of 1920 gives
// 17280 / 16 = 1080, while 1366 gives 768.375, which is floored to 768.
int DrawBackgroundController::Calc16x9Height(int width) {
  return static_cast<int>(std::floor(static_cast<float>(width) * 9.0f * 0.0625f));
}

bool DrawBackgroundController::ProceedToScreen(Callback callback) {
  auto record = std::make_shared<RequiredData>();
  record->callback = std::move(callback);
  return ProceedToScreen(std::move(record));
}

bool DrawBackgroundController::ProceedToScreen(const Cartoons::Background& background, Callback callback) {
  auto record = std::make_shared<RequiredData>();
  record->callback = std::move(callback);
  // When no picture path is found the field stays unset, and the canvas gets the same setup as for
  // a blank drawing.
  if (auto path = Cartoons::DrawnSettings::PicturePath(background)) {
    record->AbsCompositeImagePath = path->string();
  }
  return ProceedToScreen(std::move(record));
}

bool DrawBackgroundController::ProceedToScreen(std::shared_ptr<RequiredData> requiredData) {
  return AppScreensManager::ProceedToScreen(SCREEN_NAME, std::move(requiredData), AppScreensManager::SLEEP_TIMEOUT);
}

void DrawBackgroundController::BuildScene(engine::Scene& scene) {
  using namespace ScreenLayout;
  ScreenRoot r = MakeScreenRoot(scene, std::string(AppScreensEnum::Name(SCREEN_NAME)));
  // The paper: white wherever nothing is painted, as the saved setting is.
  Backdrop(r.root, engine::Color::White(), engine::Color::White());
  DrawSystem::CanvasScene canvas = DrawSystem::BuildCanvasScene(scene, r.root, false);
  // The tools are built around the canvas controller, so the canvas scene has to come first.
  DrawSystem::ToolsPanel tools = DrawSystem::BuildToolsPanel(r.root, canvas.controller);
  r.root->AddComponent<DrawBackgroundController>(r.eventSystem, canvas.controller, tools);
}

void DrawBackgroundController::ScreenStart() {
  RequiredDataManager* store = RequiredDataManager::Instance();
  // A missing store and an empty one both end as null and take the fallback below, so
  // _requiredData is set from here on.
  _requiredData = store ? store->Pop<RequiredData>() : nullptr;
  if (!_requiredData) {
    // Opened on its own: finishing only logs the id.
    _requiredData = std::make_shared<RequiredData>();
    _requiredData->callback = [](int id) { engine::Log::Info("done:" + std::to_string(id)); };
  }
  const int screenWidth = engine::Screen::width();
  // The width is capped before the height is derived, which keeps the ratio. A 5120 pixel screen
  // with a texture limit of 4096 gets a 4096 x 2304 canvas.
  const int width = std::min(screenWidth, engine::render::GlContext::MaxTextureSize());
  if (width != screenWidth) engine::Log::Warning("the canvas is as wide as the largest texture: " + std::to_string(width));
  const int height = Calc16x9Height(width);
  // The callback holds a Ref rather than a raw this, so a drawing that completes after the
  // component is gone is ignored.
  engine::Ref<DrawBackgroundController> self(this);
  auto customization = std::make_shared<DrawingController::CallbackCustomization>(
      [self](std::shared_ptr<engine::render::Texture2D> texture, DrawSystem::TrashTexture* picker) {
        if (auto* s = self.Get()) s->OnDoneDrawing(std::move(texture), picker);
      });
  DrawSystem::DrawingRequiredData record(_requiredData->AbsCompositeImagePath, std::nullopt, width, height,
                                         customization);
  // The record is a local variable, so the pointer passed to Setup is valid only until this
  // function returns.
  if (auto* canvas = _drawingController.Get()) canvas->Setup(&record);
  if (auto* tools = _drawingToolsController.Get()) tools->Setup();
}

engine::FrameTask DrawBackgroundController::OnStateFlowEnterState(std::string, std::string) {
  co_await AppScreensManager::PreScreenEnterCoroutine(this);
  if (SkitCanvasSceneController* stage = SkitCanvasSceneController::Instance()) {
    engine::FrameTask unset =
        stage->UnsetAndFadeOutCoroutine(SkitCanvasVisualTarget::PlainPreMultiplied(engine::Color(0, 0, 0, 0), false));
    co_await std::move(unset);
  }
  // The buttons are bound only after the stage has faded out, so OnDone and OnBack are not
  // reachable through them during the transition.
  SetGlobalUIButtons();
  AppScreensManager::PostScreenEnter(_eventSystem.Get(), true);
  if (auto* log = Qanalytics::Log::Instance()) log->TimedLogEventStart(kCategory, kAction);
}

engine::FrameTask DrawBackgroundController::OnStateFlowExitState(std::string, std::string) {
  AppScreensManager::PreScreenExit(_eventSystem.Get());
  if (auto* group = _paletteGroup.Get()) {
    engine::Ref<engine::ui::CanvasGroup> g(group);
    bool faded = false;
    ComponentExtensions::Animate(
        this, group->alpha(), 0.0f, AnimationConstants::BACKGROUND_FADE_TIME,
        [g](float a) {
          if (g) g->SetAlpha(a);
        },
        [&faded] { faded = true; });
    // Holds the exit until the animation's completion lambda sets the flag, so the stage fade
    // below starts after the palette has reached alpha 0.
    auto wait = engine::Until([&faded] { return faded; });
    co_await std::move(wait);
  }
  if (SkitCanvasSceneController* stage = SkitCanvasSceneController::Instance()) {
    engine::FrameTask fade =
        stage->FadeOutCoroutine(SkitCanvasVisualTarget::PlainPreMultiplied(engine::Color(0, 0, 0, 1), false));
    co_await std::move(fade);
  }
}

// Nothing in this class clears _dialog. The answer turns false when the Ref no longer resolves to
// a dialog.
bool DrawBackgroundController::IsNaming() const { return _dialog.Get() != nullptr; }

void DrawBackgroundController::SetGlobalUIButtons() {
  GlobalUI* ui = GlobalUI::Instance();
  if (!ui) return;
  engine::Ref<DrawBackgroundController> self(this);
  ui->SetForwardButtonCallback(
      engine::WhileAlive(self, &DrawBackgroundController::OnDone),
      D::Left, GlobalUI::EButtonTypes::ForwardArrow, UIStyles::EButtonStyles::GlobalNavLight, "");
  ui->SetBackButtonCallback(
      engine::WhileAlive(self, &DrawBackgroundController::OnBack),
      D::Right, GlobalUI::EButtonTypes::BackArrow, UIStyles::EButtonStyles::GlobalNavLight, "");
}

void DrawBackgroundController::OnDone() {
  // Repeated presses of forward must not open a second dialog over the first, nor start naming
  // again once a name was given.
  if (_confirmed || _finished || _dialog) return;
  engine::Ref<DrawBackgroundController> self(this);
  _dialog = TitlingDialog::Display(
      "Name this setting", sceneObject(),
      [self](const std::string& text) {
        auto* s = self.Get();
        if (!s || s->_confirmed) return;  // confirmed once
        // Set before the canvas is told to finish, so the dialog's other callback sees the
        // confirmation and leaves the buttons alone.
        s->_confirmed = true;
        s->_title = text.empty() ? Cartoons::DrawnSettings::DEFAULT_NAME : text;
        // The finished texture comes back through the customization registered in ScreenStart,
        // which leads to OnDoneDrawing. The title must therefore be stored before this call.
        if (auto* canvas = s->_drawingController.Get()) canvas->OnDone();
      },
      [self] {
        // Closing the dialog without a name restores the normal bindings, because back was
        // redirected to the dialog while it was open.
        if (auto* s = self.Get(); s && !s->_confirmed) s->SetGlobalUIButtons();
      });
  if (GlobalUI* ui = GlobalUI::Instance()) {
    // While naming, back only dismisses the dialog and the drawing stays as it is. Forward is not
    // rebound here.
    ui->SetBackButtonCallback(
        [self] {
          if (auto* s = self.Get(); s && s->_dialog && !s->_confirmed) s->_dialog->Dismiss();
        },
        D::Right, GlobalUI::EButtonTypes::BackArrow, UIStyles::EButtonStyles::GlobalNavLight, "");
  }
}

void DrawBackgroundController::OnBack() {
  if (_finished || _confirmed) {
    // A save that failed leaves back as the way out.
    if (_confirmed && !_finished) CancelDrawing();
    return;
  }
  // An open dialog takes back before the drawing does, so the first press ends the naming and only
  // a later one can leave the screen.
  if (auto* dialog = _dialog.Get()) {
    dialog->Dismiss();
    return;
  }
  auto* canvas = _drawingController.Get();
  // With nothing drawn there is no work to lose, so the screen is left without asking.
  if (!canvas || !canvas->DrawingExists()) {
    CancelDrawing();
    return;
  }
  engine::Ref<DrawBackgroundController> self(this);
  Alert::Present("DeleteOrCancelAlert", "Delete your setting?", "You'll lose your work", "DELETE",
                 [self] {
                   if (auto* s = self.Get()) s->CancelDrawing();
                 },
                 "CANCEL",
                 [self] {
                   // Keeping the drawing binds both buttons again, so forward and back work as
                   // before the alert.
                   if (auto* s = self.Get()) s->SetGlobalUIButtons();
                 });
}

// Each of the four tool handlers only switches the canvas mode, and does nothing when the canvas
// is gone.
void DrawBackgroundController::OnPaint() {
  if (auto* c = _drawingController.Get()) c->SetCurrentTool(DrawingController::Tool::PAINT);
}
void DrawBackgroundController::OnFill() {
  if (auto* c = _drawingController.Get()) c->SetCurrentTool(DrawingController::Tool::FILL);
}
void DrawBackgroundController::OnEyedropper() {
  if (auto* c = _drawingController.Get()) c->SetCurrentTool(DrawingController::Tool::EYEDROPPER);
}
void DrawBackgroundController::OnErase() {
  if (auto* c = _drawingController.Get()) c->SetCurrentTool(DrawingController::Tool::ERASER);
}

void DrawBackgroundController::CancelDrawing() { Finish(-1); }

void DrawBackgroundController::Finish(int id) {
  if (_finished) return;
  // Set before the callback runs, so a nested or later call returns early and the opener hears one
  // result at most.
  _finished = true;
  if (_requiredData && _requiredData->callback) _requiredData->callback(id);
}

void DrawBackgroundController::OnDoneDrawing(std::shared_ptr<engine::render::Texture2D> texture,
                                             DrawSystem::TrashTexture* pickerTexture) {
  if (pickerTexture) pickerTexture->Trash();  // a setting keeps no picker
  Cartoons::BackgroundQueries settings = Cartoons::AppDatabase().backgrounds;
  int id = 0;
  try {
    // The row is added first because its id is needed to look it up again for the title.
    id = settings.AddDrawnSetting(*texture);
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
    engine::Object::DestroyImmediate(texture.get());
    Alert::Present("StandardAlert", "Unable to Save Setting", "We couldn't save your setting. Please try again.");
    SetGlobalUIButtons();
    return;
  }
  // The pixels have been handed to AddDrawnSetting by now, and the steps below need only the id,
  // so the texture is released here.
  engine::Object::DestroyImmediate(texture.get());
  // Naming has its own try block so that an error here still lets the new id reach the opener. If
  // Find returns nothing, the title is skipped and the id is reported all the same.
  try {
    if (auto bg = settings.Find(id)) {
      bg->HumanReadableName_en = _title;
      settings.Save(*bg);
    }
  } catch (const std::exception& e) {
    // The setting exists as "Drawn Setting"; its name is what failed.
    engine::Log::Exception(e);
  }
  Qanalytics::Extensions::ILogMethods::TimedLogEventStop(Qanalytics::Log::Instance(), kCategory, kAction);
  Finish(id);
}

}  // namespace Skitmaster
