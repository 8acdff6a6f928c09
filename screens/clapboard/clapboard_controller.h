#pragma once
// The clapboard: before a cartoon plays from the story arc, the child gives
// it a title and a director on a big clapboard over the studio, under the
// cartoon's picture. The check mark stores both and plays the cartoon; the
// first time a cartoon passes here it also counts as a finished creation.
// Back returns to the story arc and keeps nothing.
#include <memory>
#include <optional>
#include <string>

#include "data/db/rows.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "platform/tween/tween.h"
#include "screens/flow/app_screens.h"
#include "stage/canvas/skit_canvas_ui.h"
#include "ui/textinput/vorlo_input_field.h"

namespace Skitmaster {

class SkitCanvas;

class ClapboardController : public ScreenController {
 public:
  enum class EEditMode { None = 0, Title = 1, Director = 2 };

  static constexpr EScreens SCREEN_NAME = EScreens::Clapboard;
  static constexpr float FADE_DURATION = 0.5f;
  static constexpr const char* STUDIO_SETTING = "backgrounds/studio-mainmenu/studio-mainmenu";
  // The context of its texts in the locale table.
  static constexpr const char* LOCALE_CONTEXT = "Clapboard";

  static bool ProceedToScreen(const Cartoons::Cartoon& cartoon);

  ClapboardController() = default;
  explicit ClapboardController(engine::Component* eventSystem) { _eventSystem = eventSystem; }

  EScreens GetScreenName() const override { return SCREEN_NAME; }
  engine::FrameTask OnStateFlowEnterState(std::string previousState, std::string currentState) override;
  engine::FrameTask OnStateFlowExitState(std::string currentState, std::string nextState) override;

  void SetEditMode(EEditMode mode);
  void OnTitleSubmit();
  void OnDirectorSubmit() {}
  void OnBack();
  void OnDone();

  // The finished-creation report, sent once the marking has been committed.
  static void LogTitledEvents(const Cartoons::Cartoon& cartoon);
  // What done writes, as one change: the texts, and on a cartoon's first
  // confirmation its analytics row and one more finished creation. True when
  // the cartoon counted as a new creation (and was reported).
  static bool StoreTitled(const Cartoons::Cartoon& cartoon);
  // Minutes between `created` and `now`, halves to the even neighbour.
  static int CreationMinutes(const Cartoons::DateTime& created, const Cartoons::DateTime& now);

  // What the screen shows, for tests and tools.
  const std::optional<Cartoons::Cartoon>& Cartoon() const { return _cartoon; }
  EEditMode CurrentEditMode() const { return _currentEditMode; }
  VorloInputField* TitleField() const { return _titleField.Get(); }
  VorloInputField* DirectorField() const { return _directorField.Get(); }
  bool IsEntered() const { return _entered; }

  static void BuildScene(engine::Scene& scene);

 protected:
  void ScreenAwake() override;
  void ScreenStart() override;
  void Update() override;

 private:
  static SkitCanvasVisualTarget HideLook();
  void OnStudioLoaded(SkitCanvas* canvas);
  void MoveRootPanel(EEditMode mode);
  void FocusLater(VorloInputField* field);

  engine::Ref<engine::ui::CanvasGroup> _rootCanvasGroup, _screenshotContainer;
  engine::Ref<VorloInputField> _titleField, _directorField;
  engine::Ref<engine::ui::Image> _screenshot;
  engine::Ref<engine::ui::RectTransform> _focusTarget;
  std::optional<Cartoons::Cartoon> _cartoon;
  std::optional<Cartoons::Genre> _genre;
  EEditMode _currentEditMode = EEditMode::None;
  platform::tween::Tween _panelMove;
  bool _entered = false;
  bool _done = false;
  bool _leaving = false;
};

}  // namespace Skitmaster
