// The exports that run under a full-screen overlay: the overlay itself, its
// template, the steps the flows are made of and the three flows.
#include <filesystem>
#include <system_error>

#include "bridge/analytics/events.h"
#include "bridge/analytics/log.h"
#include "data/db/cartoon_methods.h"
#include "data/db/data_files.h"
#include "engine/animation/animation_clip.h"
#include "engine/animation/animator_controller.h"
#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "export/attempt_folders.h"
#include "export/cartoon_exporter.h"
#include "framework/async/component_extensions.h"
#include "framework/files/file_utils.h"
#include "framework/localisation/localized.h"
#include "platform/photos/camera_roll.h"
#include "ui/graphics/drawn_graphics.h"
#include "ui/graphics/ui_icons.h"
#include "ui/styles/styled_label.h"

namespace Skitmaster {

namespace {

namespace fs = std::filesystem;
using engine::Color;
using engine::SceneObject;
using engine::ui::RectTransform;
using Share = QanalyticsEvents::Share;
using Qanalytics::Extensions::ILogMethods;

constexpr const char* kAlbum = "Skitmaster";

// One look of the overlay: the named child shown, the others hidden.
std::shared_ptr<engine::AnimationClip> LookClip(const char* name, const char* shown) {
  auto clip = std::make_shared<engine::AnimationClip>(name);
  // The paths start below the object that carries the Animator, so they must match the names
  // Template gives the card and its badges. Each clip writes all three curves: a look entered from
  // another one also hides what that one showed.
  for (const char* look : {"Card/Working", "Card/Finished", "Card/Error"}) {
    // With `shown` "Error", "Card/Error" gets 1 and the other two paths get 0. No look's name may
    // be the ending of another's, or both would be shown.
    const bool on = std::string(look).ends_with(shown);
    clip->SetCurve(look, "active", engine::AnimationCurve::Constant(on ? 1.0f : 0.0f));
  }
  clip->SetLength(0.1f);
  return clip;
}

std::shared_ptr<const engine::AnimatorController> OverlayController() {
  engine::AnimatorControllerBuilder b("ExportingOverlay");
  b.Int("State");
  auto& base = b.Layer("Base Layer");
  base.State("Working").Motion(LookClip("Working", "Working"));
  base.State("Finished").Motion(LookClip("Finished", "Finished"));
  base.State("Error").Motion(LookClip("Error", "Error"));
  // The numbers are those SetFinishedText and SetErrorText write into State. An "any" transition
  // can leave either of the other looks, so an error can still replace Finished. No transition
  // leads back to Working: a new export shows it by presenting a new instance.
  base.AnyTransition("Finished").When("State", engine::AnimatorConditionMode::Equals, 1.0f);
  base.AnyTransition("Error").When("State", engine::AnimatorConditionMode::Equals, 2.0f);
  return b.Build();
}

// A round badge with an icon, one of the overlay's looks.
void Badge(SceneObject* card, const char* name, Color colour, std::optional<UIIcons::EIcon> icon, bool active) {
  auto* badge = SceneObject::Create(name, card);
  badge->AddComponent<RectTransform>()->PlaceAt(engine::Vector2(0.5f), engine::Vector2(0.0f, 90.0f), engine::Vector2(120.0f));
  auto* disc = badge->AddComponent<UICircle>();
  disc->SetColor(colour);
  disc->SetRaycastTarget(false);
  if (icon) {
    auto* mark = SceneObject::Create("Icon", badge);
    mark->AddComponent<RectTransform>()->PlaceAt(engine::Vector2(0.5f), engine::Vector2(0.0f), engine::Vector2(72.0f));
    auto* image = mark->AddComponent<engine::ui::Image>();
    image->SetSprite(UIIcons::Get(*icon));
    image->SetColor(Color::White());
    image->SetRaycastTarget(false);
  } else {
    // Working: three dots.
    for (int i = -1; i <= 1; ++i) {
      // The dots sit at x -30, 0 and 30 and are 20 wide, which leaves gaps of 10 and spans 80 of
      // the 120 wide disc.
      auto* dot = SceneObject::Create("Dot", badge);
      dot->AddComponent<RectTransform>()->PlaceAt(engine::Vector2(0.5f), engine::Vector2(30.0f * static_cast<float>(i), 0.0f),
                                                  engine::Vector2(20.0f));
      auto* d = dot->AddComponent<UICircle>();
      d->SetColor(Color::White());
      d->SetRaycastTarget(false);
    }
  }
  // Set last, once the badge has its children. The initial flags given by Template match the
  // Working look, so the overlay is right even before the animator has applied a clip.
  badge->SetActive(active);
}

// The message, followed on a new line by the stack trace when there is one; without a trace no
// empty line is added.
std::string FullText(const std::exception& e) {
  const std::string trace = Qanalytics::StackTraceOf(e);
  return trace.empty() ? std::string(e.what()) : std::string(e.what()) + "\n" + trace;
}

}  // namespace

// --- The overlay ------------------------------------------------------------------

std::shared_ptr<const SceneObject> CartoonExporter::ExportOverlay::Template() {
  // Built on the first call and kept for the rest of the run. It is detached from any scene and
  // handed out as const; Present makes copies of it, so texts and states set on an overlay do not
  // reach the template.
  static std::shared_ptr<SceneObject> tmpl = [] {
    auto root = SceneObject::CreateDetached(TEMPLATE_NAME);
    root->AddComponent<RectTransform>();
    root->AddComponent<engine::ui::Canvas>()->SetSortingOrder(21000);
    // The dim catches every touch: nothing behind it can be pressed.
    auto* dim = SceneObject::Create("Dim", root.get());
    dim->AddComponent<RectTransform>()->StretchToParent();
    dim->AddComponent<engine::ui::Image>()->SetColor(Color(0.1f, 0.05f, 0.2f, 0.6f));

    auto* card = SceneObject::Create("Card", root.get());
    card->AddComponent<RectTransform>()->PlaceAt(engine::Vector2(0.5f), engine::Vector2(0.0f), engine::Vector2(640.0f, 380.0f));
    auto* quad = card->AddComponent<DrawSystem::UIQuad>();
    quad->SetTopColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
    quad->SetBottomColor(Color(1.0f, 0.95f, 0.86f, 1.0f));
    // The card lets touches through to the dim behind it, which catches them.
    quad->SetRaycastTarget(false);
    // The text comes first below the canvas: the overlay writes into it.
    StyledLabel text = StyledLabel::Create(card, "Text", Localized::Str("Exporting..."), UIStyles::EFontStyles::Headline3,
                                           UIStyles::EColorStyles::Dark);
    // The card is 380 high, so it runs from -190 to 190 around its centre. The text covers -160 to
    // -10 and the badges, 120 high at y 90, cover 30 to 150; the two do not overlap.
    text.rect->PlaceAt(engine::Vector2(0.5f), engine::Vector2(0.0f, -85.0f), engine::Vector2(600.0f, 150.0f));
    Badge(card, "Working", Color(1.0f, 0.62f, 0.2f, 1.0f), std::nullopt, true);
    Badge(card, "Finished", Color(0.3f, 0.78f, 0.4f, 1.0f), UIIcons::EIcon::CheckMark, false);
    Badge(card, "Error", Color(0.93f, 0.33f, 0.33f, 1.0f), UIIcons::EIcon::X, false);
    // Added to the root because the clips' paths begin with "Card/", the root's child.
    root->AddComponent<engine::Animator>(OverlayController());
    return root;
  }();
  return tmpl;
}

// Does not call Dismiss: whoever presents an overlay has to dismiss it as well.
CartoonExporter::ExportOverlay::~ExportOverlay() = default;

void CartoonExporter::ExportOverlay::Present() {
  SceneObject* instance = SceneObject::Instantiate(*Template());
  _exportOverlayCanvas = instance;
  // Takes the first text found under the instance, which is why the template has to create its
  // message before any other text. The setters write through this reference, so they have a target
  // only once Present has run.
  _overlayText = instance->GetComponentInChildren<engine::ui::Text>(true);
  _exportAnimator = instance->GetComponentInChildren<engine::Animator>(true);
}

void CartoonExporter::ExportOverlay::Dismiss() {
  if (SceneObject* instance = _exportOverlayCanvas.Get()) engine::Object::Destroy(instance);
  // Cleared at once, so IsPresented is false from here on and a second Dismiss finds nothing to
  // destroy.
  _exportOverlayCanvas = nullptr;
}

void CartoonExporter::ExportOverlay::SetText(const std::string& text) {
  StyledLabel::SetText(_overlayText.Get(), text);
}

void CartoonExporter::ExportOverlay::SetFinishedText(const std::string& text) {
  SetText(text);
  // State 1 fires the transition to the Finished look. Without an animator the text still changes
  // and the look stays as it was.
  if (auto* animator = _exportAnimator.Get()) animator->SetInteger("State", 1);
}

void CartoonExporter::ExportOverlay::SetErrorText(const std::string& text) {
  SetText(text);
  // State 2 fires the transition to the Error look, also from Finished.
  if (auto* animator = _exportAnimator.Get()) animator->SetInteger("State", 2);
}

bool CartoonExporter::ExportOverlay::IsPresented() const { return _exportOverlayCanvas.Get() != nullptr; }
SceneObject* CartoonExporter::ExportOverlay::Instance() const { return _exportOverlayCanvas.Get(); }
engine::ui::Text* CartoonExporter::ExportOverlay::OverlayText() const { return _overlayText.Get(); }
engine::Animator* CartoonExporter::ExportOverlay::Animator() const { return _exportAnimator.Get(); }

// --- Steps ------------------------------------------------------------------------

std::string CartoonExporter::ExportErrString() { return Localized::Str("There was an error while exporting."); }

std::string CartoonExporter::ShareExportDir() {
  return (fs::path(Vorlo::Core::FileUtils::FileUtils::TemporaryCachePath()) / "SkitmasterShare").string();
}

void CartoonExporter::FinishUnderOverlay(engine::Component* runner, bool didFinish,
                                         std::shared_ptr<IExportResult> record, std::function<void()> then) {
  // A flow that stopped without giving a reason still ends with an error text, so the test below
  // and the flow's completion do not take it for a success.
  if (!didFinish && !record->ErrString()) record->SetErrString(std::string("unknown export error"));
  std::shared_ptr<ExportOverlay> overlay = record->GetExportOverlay();
  // Decided by the record and not by `didFinish`: an error noted by a step that let the flow go on
  // also ends in the error look. The detailed text goes to the log, while the user sees the
  // general message.
  if (record->ErrString()) {
    engine::Log::Error(*record->ErrString());
    if (overlay) overlay->SetErrorText(ExportErrString());
  }
  // Holds the overlay by shared pointer so that it lasts through the delay. It is dismissed before
  // `then`, so the flow's completion runs with the screen free again.
  auto finish = [overlay, then] {
    if (overlay) overlay->Dismiss();
    then();
  };
  // The wait leaves the final text readable for a moment. It needs a component to run on; without
  // one the overlay goes and `then` is called immediately, before this function returns.
  if (runner) {
    ComponentExtensions::PerformAfter(runner, OVERLAY_LINGER_SECONDS, finish);
  } else {
    finish();
  }
}

void CartoonExporter::RunExportVideoStep(engine::Component* runner, ExportAttemptFolders& attempts,
                                         const Cartoons::Cartoon& cartoon, SceneMediaList sceneMedia,
                                         std::shared_ptr<IExportResult> record, std::function<void(bool)> cont) {
  // Each flow writes into a folder of its own; its video keeps a GUID name.
  const fs::path folder = attempts.Begin(CartoonExporter::ShareExportDir(), Cartoons::NewGuid());
  const std::string path = (folder / (Cartoons::NewGuid() + ExportFileExtension())).string();
  // Set before the export starts, because the save and upload steps find the video through the
  // record.
  record->SetExportPath(path);
  ILogMethods::LogEvent(Qanalytics::Log::Instance(), Share::CATEGORY, Share::EXPORT);
  try {
    // The progress callback is empty, as the overlay shows no progress. `attempts` is captured by
    // reference and must outlive the export; the record, the continuation and the folder are held
    // by value.
    ExportVideo(runner, cartoon, std::move(sceneMedia), path, [](int, int, float) {},
                [&attempts, record, cont, folder](std::optional<std::string> error) {
                  // The attempt is ended for success and failure alike, and before the next step
                  // runs.
                  attempts.End(folder);
                  if (error) {
                    // Stored before `cont(false)`, so that the record carries the real reason and
                    // FinishUnderOverlay does not put in its "unknown export error".
                    record->SetErrString(error);
                    cont(false);
                  } else {
                    cont(true);
                  }
                });
  } catch (...) {
    // Covers an exception thrown out of ExportVideo: the attempt is ended here too, then the
    // exception goes on to the caller. `cont` is not called on this path.
    attempts.End(folder);
    throw;
  }
}

void CartoonExporter::RunSaveToCameraRollStep(std::shared_ptr<IExportResult> record) {
  Reelcatch::CameraRoll::Save(record->ExportPath().value_or(""), Reelcatch::CameraRoll::MediaType::VIDEO, kAlbum,
                              [record](const std::optional<Reelcatch::CameraRoll::Error>& error) {
                                // The callback only notes the failure and continues nothing
                                // itself; the record is captured by value so that it is still
                                // there when the answer comes.
                                if (error) record->SetErrString("CameraRoll.Save error:" + error->ToString());
                              });
}

void CartoonExporter::AddUploadToTotNestStep(Sequence<TotNestExportResult>& sequence, const Cartoons::Cartoon& cartoon) {
  // The step runs later than this call, so it keeps its own copy of the cartoon instead of the
  // caller's reference.
  sequence.Add([cartoon](Sequence<TotNestExportResult>::ContinueFunc cont, std::shared_ptr<TotNestExportResult> record) {
    ILogMethods::LogEvent(Qanalytics::Log::Instance(), Share::CATEGORY, Share::EXPORT_SUCCESS);
    UploadToTotNest(cartoon, record->GetExportOverlay(), record->ExportPath(),
                    [cont, record](std::optional<std::string> error, std::shared_ptr<ICreation> creation) {
                      // A missing creation counts as a failure even without an error; the record
                      // then gets "unknown upload error", so a failed step does not go without a
                      // reason.
                      if (error || !creation) {
                        record->SetErrString(error ? error : std::string("unknown upload error"));
                        cont(false, record);
                        return;
                      }
                      // Kept on the record because the flow's completion is given only the record,
                      // and reads the creation from there.
                      record->Creation = std::move(creation);
                      cont(true, record);
                    });
  });
}

void CartoonExporter::UploadToTotNest(const Cartoons::Cartoon& cartoon, std::shared_ptr<ExportOverlay> exportOverlay,
                                      const std::optional<std::string>&, UploadCompletion completion) {
  if (exportOverlay) exportOverlay->SetText(Localized::Str("Uploading..."));
  std::optional<std::string> error;
  std::shared_ptr<ICreation> creation;
  // A cartoon without a thumbnail is turned down here with a reason of its own.
  if (Cartoons::CartoonMethods::Thumbnail(cartoon)) {
    // Nothing is sent to the gallery in this build.
    try {
      throw engine::InvalidOperationException("uploading a cartoon to the gallery is not implemented");
    } catch (const std::exception& e) {
      error = FullText(e);
    }
  } else {
    error = "cartoon doesn't have a thumbnail";
  }
  if (creation) {
    if (exportOverlay) exportOverlay->SetFinishedText(Localized::Str("Finished"));
    ILogMethods::LogEvent(Qanalytics::Log::Instance(), Share::CATEGORY, Share::EXPORT_SUCCESS);
    if (completion) completion(std::nullopt, creation);
    return;
  }
  // From here on `error` is dereferenced without a test, so a branch above that leaves `creation`
  // null must set it. The overlay gets the general message; the full text goes to the event, the
  // completion and the log.
  if (exportOverlay) exportOverlay->SetErrorText(ExportErrString());
  ILogMethods::LogEvent(Qanalytics::Log::Instance(), Share::CATEGORY, Share::EXPORT_FAILED,
                        Qanalytics::StringParameters{{"description", *error}});
  if (completion) completion(error, nullptr);
  engine::Log::Error(*error);
}

// --- Flows ------------------------------------------------------------------------

void CartoonExporter::CameraRollExportWithOverlay(engine::Component* runner, ExportAttemptFolders& attempts,
                                                  const Cartoons::Cartoon& cartoon, SceneMediaList sceneMedia,
                                                  std::function<void(std::optional<std::string>)> completion) {
  Sequence<ExportResult> sequence;
  AddExportVideoStep(sequence, runner, attempts, cartoon, std::move(sceneMedia));
  AddSaveToCameraRollStep(sequence);
  // Added last, so the Finished look is not shown while an earlier step has yet to continue. The
  // upload flows have no such step, because UploadToTotNest sets the overlay's final text itself.
  sequence.Add([](Sequence<ExportResult>::ContinueFunc cont, std::shared_ptr<ExportResult> record) {
    if (auto overlay = record->GetExportOverlay()) overlay->SetFinishedText(FINISHED_TEXT);
    cont(true, record);
  });
  PerformWithExportOverlay<ExportResult>(sequence, runner, [completion](std::shared_ptr<ExportResult> record) {
    // The error is nullopt when no step noted one, which is how the caller recognises success.
    if (completion) completion(record->ErrString());
  });
}

void CartoonExporter::TotNestExportWithOverlay(engine::Component* runner, ExportAttemptFolders& attempts,
                                               const Cartoons::Cartoon& cartoon, UploadCompletion completion) {
  Sequence<TotNestExportResult> sequence;
  // The scene media are worked out here from the cartoon, whereas the camera roll flow gets them
  // from its caller.
  AddExportVideoStep(sequence, runner, attempts, cartoon, CalcSceneMedia(cartoon));
  AddUploadToTotNestStep(sequence, cartoon);
  PerformWithExportOverlay<TotNestExportResult>(sequence, runner,
                                                [completion](std::shared_ptr<TotNestExportResult> record) {
                                                  if (completion) completion(record->ErrString(), record->Creation);
                                                });
}

void CartoonExporter::TotNestCameraRollExportWithOverlay(engine::Component* runner, ExportAttemptFolders& attempts,
                                                         const Cartoons::Cartoon& cartoon, UploadCompletion completion) {
  Sequence<TotNestExportResult> sequence;
  AddExportVideoStep(sequence, runner, attempts, cartoon, CalcSceneMedia(cartoon));
  // Order matters: the save needs the path set by the video step, and it comes before the upload
  // so that a failed upload does not keep the video from being saved.
  AddSaveToCameraRollStep(sequence);
  AddUploadToTotNestStep(sequence, cartoon);
  PerformWithExportOverlay<TotNestExportResult>(sequence, runner,
                                                [completion](std::shared_ptr<TotNestExportResult> record) {
                                                  // Both values are passed on as they stand: the
                                                  // creation is null unless the upload step stored
                                                  // one, and the error may come from any of the three
                                                  // steps.
                                                  if (completion) completion(record->ErrString(), record->Creation);
                                                });
}

}  // namespace Skitmaster
