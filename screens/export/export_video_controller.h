#pragma once
// The export screen: one cartoon exported as an MP4 into the photo library.
// It shows the cartoon's picture and a saving dialogue whose bar fills over
// the export's estimated time, runs the export, copies the finished file
// into the photo library and returns through the completion it was given.
// A failure shows a dialogue whose Retry starts again and whose Cancel
// leaves; leaving the app during an export abandons it and shows the
// dialogue with a hint.
//
// Every attempt writes into a folder of its own under ExportDir, numbered
// by its generation; the handlers of an attempt that is no longer the
// current one only log. An attempt that fails or is cancelled takes its
// folder with it; a new attempt removes the folders of the attempts that
// have ended.
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "data/db/rows.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "export/attempt_folders.h"
#include "export/cartoon_exporter.h"
#include "screens/flow/app_screens.h"
#include "screens/handover/hand_over_records.h"
#include "ui/styles/ui_styles.h"

namespace Skitmaster {

// The dialogue shown after a failure: its title and message, and the group
// that fades it.
class ExportFailureDialogue : public engine::Component {
 public:
  UIFontStyle* Title() const { return _title.Get(); }
  UIFontStyle* Message() const { return _message.Get(); }
  engine::ui::CanvasGroup* CanvasGroup() const { return GetComponent<engine::ui::CanvasGroup>(); }
  void Set(UIFontStyle* title, UIFontStyle* message) {
    _title = title;
    _message = message;
  }

 private:
  engine::Ref<UIFontStyle> _title;
  engine::Ref<UIFontStyle> _message;
};

// The saving dialogue's bar: "ExportBumpers" fills it to 90% over 10 s of
// its speed (the estimate minus 5 s), "ExportFinish" fills the rest at once.
class ExportProgressIndicator : public engine::Component {
 public:
  void SetSpeed(float speed) { _speed = speed; }
  float Speed() const { return _speed; }
  void SetTrigger(const std::string& trigger);
  // 0 to 1.
  float Fill() const { return _fill; }
  void SetBar(engine::ui::RectTransform* bar, float width) {
    _bar = bar;
    _width = width;
  }

 protected:
  void Update() override;

 private:
  void Show();
  float _speed = 1.0f;
  float _fill = 0.0f;
  bool _running = false;
  engine::Ref<engine::ui::RectTransform> _bar;
  float _width = 0.0f;
};

class ExportVideoController : public ScreenController {
 public:
  static constexpr EScreens SCREEN_NAME = EScreens::ExportVideo;
  static constexpr const char* ALBUM = "Skitmaster";

  using RequiredData = ExportVideoRequiredData;

  // Opens the screen for `cartoon`; `completion` gets whether the cartoon
  // reached the photo library.
  static bool ProceedToScreen(const Cartoons::Cartoon& cartoon, std::function<void(bool)> completion);

  // "<cache>/SkitmasterExport".
  static std::string ExportDir();
  // For start-up, before any export runs: removes what exports cut short
  // (the app killed) left behind: every attempt's folder under ExportDir,
  // with its clips, voices and partly joined film, and the partial copies
  // in the photo library's album. Never a finished film.
  static void SweepLeftovers();
  // "{title} - {director} - {MM-dd-yy H.mm.ss}.mp4" with the local time
  // `when`; "Untitled" and "Anonymous" stand in for a missing title or
  // director. What the child typed is cleaned of path separators, "..",
  // control characters and what a file name cannot hold, and kept short.
  static std::string CalcExportFilename(const Cartoons::Cartoon& cartoon, std::time_t when);
  static std::string CalcExportFilename(const Cartoons::Cartoon& cartoon);
  // `folder` joined with the file name; throws ArgumentException when the
  // result would not lie inside `folder`.
  static std::string GetExportPath(const std::string& folder, const Cartoons::Cartoon& cartoon);

  explicit ExportVideoController(engine::Component* eventSystem = nullptr) { _eventSystem = eventSystem; }
  EScreens GetScreenName() const override { return SCREEN_NAME; }
  engine::FrameTask OnStateFlowEnterState(std::string previousState, std::string currentState) override;
  engine::FrameTask OnStateFlowExitState(std::string currentState, std::string nextState) override;

  void OnRetry();
  void OnCancel();
  void UpdateProgress(int phase, int numPhases, float estimatedTime);
  void StartExport();
  void ExitScene();
  static void ShowFailureDialogue(ExportFailureDialogue* failureDialogue, engine::ui::CanvasGroup* savingDialogue);

  // The screen's attempts are numbered and kept among `attempts`, which
  // outlives the scene.
  static void BuildScene(engine::Scene& scene, ExportAttemptFolders& attempts);

  // For tests and tools.
  bool DidExport() const { return _didExport; }
  bool IsExporting() const { return _exportJob != nullptr && !_attemptEnded; }
  int Generation() const { return _generation; }
  const std::optional<std::string>& ExportPath() const { return _exportPath; }
  const std::optional<Cartoons::Cartoon>& Cartoon() const { return _cartoon; }
  ExportFailureDialogue* FailureDialogue() const { return _failureDialogue.Get(); }
  engine::ui::CanvasGroup* SavingDialogue() const { return _savingDialogue.Get(); }
  ExportProgressIndicator* Progress() const { return _progressIndicator.Get(); }

 protected:
  void ScreenStart() override;
  void OnApplicationPause(bool paused) override;

 private:
  void OnFinished(int generation, const std::string& path, std::optional<std::string> error);
  void OnError(int generation, const std::string& error);
  // Cancels the current attempt's job; an attempt that ends there (a clip
  // stopped) has its folder removed.
  void CancelJob();
  std::string AttemptFolder(int generation) const;

  engine::Ref<engine::ui::CanvasGroup> _savingDialogue;
  engine::Ref<ExportFailureDialogue> _failureDialogue;
  engine::Ref<engine::ui::Image> _cartoonThumbnail;
  engine::Ref<ExportProgressIndicator> _progressIndicator;
  std::optional<Cartoons::Cartoon> _cartoon;
  std::function<void(bool)> _completionAction;
  bool _didExport = false;
  std::shared_ptr<CartoonExporter::ExportJob> _exportJob;
  bool _attemptEnded = false;
  int _generation = 0;
  ExportAttemptFolders* _attempts = nullptr;
  std::set<int> _endedAttempts;
  std::optional<std::string> _exportPath;
};

}  // namespace Skitmaster
