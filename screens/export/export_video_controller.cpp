/*
 * Runs one cartoon's export from start to finish and lays out the screen it happens on.
 * ScreenStart takes the cartoon and the completion, and the enter coroutine then calls
 * StartExport, whose job reports back through UpdateProgress and OnFinished. Success moves the
 * film on to the photo library and leaves through ExitScene, while a failure goes through OnError
 * to the dialogue, from which OnRetry comes back to StartExport. The generation number ties these
 * together: each handler carries the number of its attempt, and a number that no longer matches
 * must not touch the screen. The attempt folders are kept in an object outside the scene, so an
 * export that ends after its screen has gone can still be tidied up.
 */
#include "screens/export/export_video_controller.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <string_view>
#include <filesystem>
#include <system_error>

#include "data/db/cartoon_methods.h"
#include "data/db/db.h"
#include "data/db/newest_cartoon.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/scene_object.h"
#include "engine/core/unicode.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "export/attempt_folders.h"
#include "framework/anim/animation_constants.h"
#include "framework/async/component_extensions.h"
#include "framework/files/file_utils.h"
#include "framework/localisation/localized.h"
#include "platform/photos/camera_roll.h"
#include "platform/tween/ui_tweens.h"
#include "screens/layout/screen_layout.h"
#include "stage/canvas/skit_canvas_scene_controller.h"
#include "ui/globalui/global_ui.h"
#include "ui/graphics/drawn_graphics.h"
#include "ui/styles/styled_label.h"

namespace Skitmaster {

namespace {

namespace fs = std::filesystem;
using engine::SceneObject;
using engine::ui::RectTransform;
using S = UIStyles;

// StartExport and AttemptFolder build folder names from this prefix and SweepLeftovers recognises
// them by it, so all three must keep using the same one.
constexpr const char* kAttemptPrefix = "attempt-";
constexpr float kBarWidth = 640.0f;

// Characters that some file systems and file shares (FAT, NTFS, SMB) refuse
// in a name, besides the path separators.
constexpr std::string_view kRefusedByShares = ":*?\"<>|";

// What the child typed, made fit for a file name on any file system: no
// path separators, no "..", no control characters, none of the characters
// shares refuse, no leading dots or blanks, at most `limit` bytes (cut
// between characters).
std::string CleanNamePart(const std::string& typed, std::size_t limit = 80) {
  // The order of the steps matters. Separators go first because dropping one can bring two dots
  // together: "./." turns into ".." only once the slash is gone. The dot pairs go next, then what
  // is left at the front is trimmed, and the length is cut last. The result can be empty, for
  // example for "../", and the caller has to deal with that.
  std::string out;
  // The bytes are read as unsigned so that those of UTF-8 characters, 0x80 and above, are not
  // taken for control characters below 0x20.
  for (unsigned char c : typed) {
    if (c < 0x20 || c == 0x7f || c == '/' || c == '\\') continue;
    if (kRefusedByShares.find(static_cast<char>(c)) != std::string_view::npos) continue;
    out.push_back(static_cast<char>(c));
  }
  // The search starts again from the front after each removal, since a removal can form a new
  // pair. "a...b" loses two dots and ends as "a.b".
  for (std::size_t at; (at = out.find("..")) != std::string::npos;) out.erase(at, 2);
  const std::size_t first = out.find_first_not_of(". ");
  out = first == std::string::npos ? std::string() : out.substr(first);
  if (out.size() > limit) {
    // A byte of the form 10xxxxxx continues a UTF-8 character, so the cut moves back to the start
    // of that character. With a limit of 80 and a two-byte character at bytes 79 and 80, the cut
    // falls at 79 and the whole character goes.
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The exception's text with the stack where it was made.
std::string FullText(const std::exception& e) {
  // Only the engine's own exceptions carry a stack; others give just their text.
  if (const auto* ours = dynamic_cast<const engine::Exception*>(&e)) return std::string(e.what()) + "\n" + ours->StackTrace();
  return e.what();
}

// A target of type None, given to the stage when the screen is entered so that it fades out to no
// look at all.
SkitCanvasVisualTarget NoLook() {
  return SkitCanvasVisualTarget(SkitCanvasVisualTarget::EType::None, std::nullopt, std::nullopt, std::nullopt, 0.0f,
                                0.0f, 0.0f, 1.75f, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false,
                                SkitCanvasUI::ColorPreMultiply);
}


// Callers put their next step in `then`, so it also has to run when there is no group to fade. In
// that case it runs at once, before this function returns; otherwise it runs when the tween
// completes.
void FadeGroup(engine::ui::CanvasGroup* group, float alpha, std::function<void()> then = nullptr) {
  if (!group) {
    if (then) then();
    return;
  }
  auto tween = platform::tween::FadeTo(group, alpha, AnimationConstants::DEFAULT_ANIMATION_DURATION);
  if (then) tween.OnComplete(std::move(then));
}

}  // namespace

// --- The progress bar ---------------------------------------------------------

void ExportProgressIndicator::SetTrigger(const std::string& trigger) {
  // Starting always empties the bar, so a retry does not carry on from the previous attempt's
  // fill. Finishing stops the timed growth first, as Update would otherwise pull a full bar back
  // to 0.9.
  if (trigger == "ExportBumpers") {
    _fill = 0.0f;
    _running = true;
  } else if (trigger == "ExportFinish") {
    _running = false;
    _fill = 1.0f;
  }
  Show();
}

void ExportProgressIndicator::Update() {
  if (!_running) return;
  // 90% in 10 seconds of the indicator's speed; the rest when it is done.
  _fill = std::min(0.9f, _fill + 0.09f * _speed * engine::Time::deltaTime());
  Show();
}

// Turns the fill into a width. With a track of 640 and a height of 36, a fill of 0.5 gives 320,
// while 0.03 gives 19, which is raised to 36 so that the pill keeps its round shape.
void ExportProgressIndicator::Show() {
  auto* bar = _bar.Get();
  if (!bar) return;
  // Nothing yet: an empty track. Then at least a round dot in the track's
  // left end (a pill no longer than it is high), growing to the right.
  bar->sceneObject()->SetActive(_fill > 0.0f);
  // Whole pixels: the bar grows a fraction of one a frame, and a frame in
  // which nothing on the screen changes is not drawn again.
  const float width = std::max(bar->sizeDelta().y, std::round(_width * _fill));
  // The size is set only when the whole-pixel width has changed, so that an unchanged bar causes
  // no redraw.
  if (bar->sizeDelta().x != width) bar->SetSizeDelta(engine::Vector2(width, bar->sizeDelta().y));
}

// --- Names and folders ----------------------------------------------------------

bool ExportVideoController::ProceedToScreen(const Cartoons::Cartoon& cartoon, std::function<void(bool)> completion) {
  return AppScreensManager::ProceedToScreen(SCREEN_NAME, std::make_shared<RequiredData>(cartoon, std::move(completion)),
                                            engine::Screen::NeverSleep);
}

std::string ExportVideoController::ExportDir() {
  return (fs::path(Vorlo::Core::FileUtils::FileUtils::TemporaryCachePath()) / "SkitmasterExport").string();
}

// The two sweeps have a try block each, so that a failure in the export folder does not keep the
// photo library from being swept. Errors are logged and go no further, so start-up continues.
void ExportVideoController::SweepLeftovers() {
  try {
    const fs::path dir = ExportDir();
    std::error_code ec;
    // With an error code given, a folder that does not exist yields an empty range instead of an
    // exception, which is the normal case before the first export.
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
      const std::string name = entry.path().filename().string();
      // is_directory follows symbolic links, so links are ruled out separately; only real folders
      // with the attempt prefix are removed.
      if (name.rfind(kAttemptPrefix, 0) != 0 || !entry.is_directory(ec) || entry.is_symlink(ec)) continue;
      engine::Log::Warning("removing '" + entry.path().string() + "', left by an export that was cut short");
      ExportAttemptFolders::Remove(entry.path());
    }
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("the export folder's leftovers stay: ") + e.what());
  }
  try {
    Reelcatch::CameraRoll::SweepPartialSaves(Reelcatch::CameraRoll::MediaType::VIDEO, ALBUM);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("the photo library's partial copies stay: ") + e.what());
  }
}

std::string ExportVideoController::CalcExportFilename(const Cartoons::Cartoon& cartoon, std::time_t when) {
  // The title the title card shows.
  std::string title = CleanNamePart(Cartoons::CartoonPresentableNames::PresentableTitle(cartoon));
  if (title.empty()) title = "Untitled";
  // The title and the director are each cut to 80 bytes. With the separators and a date of at most
  // 17 characters the name stays within 183 bytes before the extension, below the usual limit of
  // 255.
  const std::string director = cartoon.Director ? CleanNamePart(*cartoon.Director) : "Anonymous";
  std::tm local{};
  // tm_mon counts from 0 and tm_year from 1900, hence the + 1 and the % 100 below. 5 March 2024 at
  // 9:07:03 becomes "03-05-24 9.07.03"; the hour has no leading zero.
  localtime_r(&when, &local);
  char date[32];
  // "MM-dd-yy H.mm.ss": dots, not colons, which shares and FAT refuse in a name.
  std::snprintf(date, sizeof date, "%02d-%02d-%02d %d.%02d.%02d", local.tm_mon + 1, local.tm_mday, local.tm_year % 100,
                local.tm_hour, local.tm_min, local.tm_sec);
  return title + " - " + director + " - " + date + CartoonExporter::ExportFileExtension();
}

std::string ExportVideoController::CalcExportFilename(const Cartoons::Cartoon& cartoon) {
  return CalcExportFilename(cartoon, std::time(nullptr));
}

// The check compares the normalised parent of the result with the normalised folder, without
// touching the disk. `folder` must come without a trailing slash: "a/b/" stays "a/b/" when
// normalised, while the parent of "a/b/film.mp4" is "a/b", and the two do not compare equal.
std::string ExportVideoController::GetExportPath(const std::string& folder, const Cartoons::Cartoon& cartoon) {
  const fs::path dir = fs::path(folder).lexically_normal();
  const fs::path path = (dir / CalcExportFilename(cartoon)).lexically_normal();
  if (path.parent_path() != dir) throw engine::ArgumentException("the export's file name leaves its folder");
  return path.string();
}

// Rebuilds the path from the number, so it must use the same directory and name that StartExport
// hands to Begin.
std::string ExportVideoController::AttemptFolder(int generation) const {
  return (fs::path(ExportDir()) / (kAttemptPrefix + std::to_string(generation))).string();
}

// --- The screen ---------------------------------------------------------------

void ExportVideoController::ScreenStart() {
  RequiredDataManager* store = RequiredDataManager::Instance();
  // The record is popped, so it serves a single opening of the screen.
  std::shared_ptr<RequiredData> record = store ? store->Pop<RequiredData>() : nullptr;
  if (record) {
    _cartoon = record->Cartoon;
    _completionAction = record->CompletionAction;
  } else {
    // Opened on its own: the newest cartoon with a take.
    engine::Log::Info("mocking in cartoon");
    // There may be no such cartoon. `_cartoon` is then empty and StartExport turns that into the
    // failure dialogue.
    _cartoon = Cartoons::NewestCartoon(true);
    _completionAction = [](bool didExport) {
      engine::Log::Info(std::string("exportvideo: ") + (didExport ? "True" : "False"));
    };
  }
  // Set here as well as in ProceedToScreen, because a screen opened on its own does not pass
  // through there.
  engine::Screen::SetSleepTimeout(engine::Screen::NeverSleep);
  if (_cartoon) {
    if (auto sprite = Cartoons::CartoonMethods::LoadThumbnailSprite(*_cartoon)) {
      if (auto* image = _cartoonThumbnail.Get()) {
        image->SetSprite(sprite);
        // The image's colour tints its sprite, so the placeholder colour from BuildScene has to
        // give way to white. Without a thumbnail the placeholder stays.
        image->SetColor(engine::Color::White());
      }
    }
  }
}

engine::FrameTask ExportVideoController::OnStateFlowEnterState(std::string, std::string) {
  co_await AppScreensManager::PreScreenEnterCoroutine(this);
  // The stage is faded out completely before the export starts. There may be no stage, in which
  // case the export starts straight away.
  if (SkitCanvasSceneController* stage = SkitCanvasSceneController::Instance()) {
    auto unset = stage->UnsetAndFadeOutCoroutine(NoLook());
    co_await std::move(unset);
  }
  if (GlobalUI* ui = GlobalUI::Instance()) ui->RemoveBackButton(UIUtils::EDirection::Left);
  StartExport();
  AppScreensManager::PostScreenEnter(_eventSystem.Get(), true);
}

engine::FrameTask ExportVideoController::OnStateFlowExitState(std::string, std::string) {
  AppScreensManager::PreScreenExit(_eventSystem.Get());
  co_await engine::NextFrame();
}

// Begins a new attempt, for the first run and for each retry. The number is kept in a local so
// that the completion handler holds this attempt's own number even after `_generation` has moved
// on.
void ExportVideoController::StartExport() {
  const int generation = _attempts->NextNumber();
  _generation = generation;
  _attemptEnded = false;
  _exportJob.reset();
  try {
    if (!_cartoon) throw engine::InvalidOperationException("there is no cartoon to export");
    // The folders of attempts that have ended go; running ones stay.
    const std::string folder = _attempts->Begin(ExportDir(), kAttemptPrefix + std::to_string(generation)).string();
    auto media = CartoonExporter::CalcSceneMedia(*_cartoon);
    const std::string path = GetExportPath(folder, *_cartoon);
    _exportPath = path;
    engine::Ref<ExportVideoController> self(this);
    _exportJob = CartoonExporter::ExportVideo(
        this, *_cartoon, std::move(media), path,
        engine::WhileAlive(self, &ExportVideoController::UpdateProgress),
        [attempts = _attempts, self, generation, path, folder](std::optional<std::string> error) {
          attempts->End(folder);
          // A failed or cancelled attempt leaves nothing behind.
          if (error) ExportAttemptFolders::Remove(folder);
          if (self) {
            self->OnFinished(generation, path, std::move(error));
          } else {
            engine::Log::Info("exportvideo: an export of a screen that has gone ended");
          }
        });
  } catch (const std::exception& e) {
    // Whatever throws while the export is being set up ends the attempt here, so that it no longer
    // counts as running and IsExporting turns false. The error then takes the same way to the
    // dialogue as one reported by the job.
    _attempts->End(AttemptFolder(generation));
    _attemptEnded = true;
    OnError(generation, FullText(e));
  }
}

void ExportVideoController::UpdateProgress(int phase, int, float estimatedTime) {
  // Only the first phase starts the bar. Later phases must not, since the trigger would set it
  // back to empty.
  if (phase != 0) return;
  if (auto* progress = _progressIndicator.Get()) {
    // The bar reaches 90% in 10 / speed seconds. An estimate of 25 s gives a speed of 0.5 and so
    // 20 s; estimates of 6 s or less are held at a speed of 10, which takes 1 s and avoids
    // dividing by zero or a negative number.
    progress->SetSpeed(10.0f / std::max(1.0f, estimatedTime - 5.0f));
    progress->SetTrigger("ExportBumpers");
  }
}

void ExportVideoController::OnFinished(int generation, const std::string& path, std::optional<std::string> error) {
  // The check comes before any member is changed, so the late end of an old attempt cannot mark
  // the current one as ended or exported.
  if (generation != _generation) {
    engine::Log::Info("exportvideo: an abandoned export ended: " + error.value_or("done"));
    return;
  }
  _attemptEnded = true;
  _didExport = !error;
  if (error) {
    OnError(generation, *error);
    return;
  }
  engine::Log::Info("export at:" + path);
  if (auto* progress = _progressIndicator.Get()) {
    progress->SetSpeed(1.0f);
    progress->SetTrigger("ExportFinish");
  }
  // The callback writes into this local by reference and the value is read just below, so the code
  // relies on Save calling back before it returns.
  std::optional<std::string> saveError;
  Reelcatch::CameraRoll::Save(path, Reelcatch::CameraRoll::MediaType::VIDEO, ALBUM,
                              [&saveError](const std::optional<Reelcatch::CameraRoll::Error>& e) {
                                if (e) saveError = e->ToString();
                              });
  // The film is in the videos folder now (or could not get there): the
  // attempt's copy goes either way.
  ExportAttemptFolders::Remove(AttemptFolder(generation));
  // With the job gone, Cancel or a pause during the last second finds nothing to stop, and the
  // finished export keeps its result.
  _exportJob.reset();
  if (saveError) {
    // A full videos folder fails the export as a full cache does: the
    // child is told and may try again.
    _didExport = false;
    OnError(generation, "CameraRoll.Save error:" + *saveError);
    return;
  }
  engine::Log::Info("Done saving to camera roll.");
  engine::Ref<ExportVideoController> self(this);
  // The full bar stays for one second before the screen leaves. If the child presses Cancel in
  // that time, ExitScene has already run and this later call does nothing.
  ComponentExtensions::PerformAfter(this, 1.0f, engine::WhileAlive(self, &ExportVideoController::ExitScene));
}

// The error is logged for old attempts too, but only the current one may change the dialogues. The
// failure dialogue appears once the saving dialogue has faded out.
void ExportVideoController::OnError(int generation, const std::string& error) {
  engine::Log::Error(error);
  if (generation != _generation) return;
  engine::Ref<ExportVideoController> self(this);
  FadeGroup(_savingDialogue.Get(), 0.0f, [self] {
    if (self) ShowFailureDialogue(self->_failureDialogue.Get(), self->_savingDialogue.Get());
  });
}

// Reached both after the fade in OnError and directly from a pause, so it hides the saving
// dialogue itself instead of counting on a fade.
void ExportVideoController::ShowFailureDialogue(ExportFailureDialogue* failureDialogue,
                                                engine::ui::CanvasGroup* savingDialogue) {
  if (savingDialogue) savingDialogue->sceneObject()->SetActive(false);
  if (!failureDialogue) return;
  failureDialogue->sceneObject()->SetActive(true);
  if (auto* group = failureDialogue->CanvasGroup()) {
    // OnRetry switches input off on this same group, so it must be switched on again for a second
    // failure.
    group->SetInteractable(true);
    group->SetAlpha(0.0f);
    FadeGroup(group, 1.0f);
  }
}

void ExportVideoController::OnRetry() {
  auto* failure = _failureDialogue.Get();
  auto* group = failure ? failure->CanvasGroup() : nullptr;
  // Input goes off before the fade, so a second press cannot start another export while the
  // dialogue is disappearing.
  if (group) group->SetInteractable(false);
  engine::Ref<ExportVideoController> self(this);
  FadeGroup(group, 0.0f, [self] {
    if (!self) return;
    if (auto* f = self->_failureDialogue.Get()) f->sceneObject()->SetActive(false);
    if (auto* saving = self->_savingDialogue.Get()) {
      saving->sceneObject()->SetActive(true);
      saving->SetAlpha(0.0f);
      FadeGroup(saving, 1.0f);
    }
    // The new attempt starts only after the dialogues have been swapped, so an error that comes at
    // once finds the saving dialogue active and can fade it out.
    self->StartExport();
  });
}

// Both dialogues' Cancel buttons lead here, so input is switched off on both groups whichever is
// showing.
void ExportVideoController::OnCancel() {
  if (auto* saving = _savingDialogue.Get()) saving->SetInteractable(false);
  if (auto* failure = _failureDialogue.Get()) {
    if (auto* group = failure->CanvasGroup()) group->SetInteractable(false);
  }
  CancelJob();
  ExitScene();
}

void ExportVideoController::CancelJob() {
  if (!_exportJob) return;
  _exportJob->Cancel();
  // End is called only if the job was abandoned on the spot, and the folder is removed only if End
  // returns true. Otherwise the folder is left to the completion handler, which ends the attempt
  // and removes it when the job reports its error.
  if (_exportJob->DidAbandon() && _attempts->End(AttemptFolder(_generation))) {
    _attemptEnded = true;
    ExportAttemptFolders::Remove(AttemptFolder(_generation));
  }
}

void ExportVideoController::ExitScene() {
  // The action is moved out and the member cleared before the call, so the completion runs at most
  // once however often the screen is told to leave. The local also keeps the function alive should
  // the call take the screen down.
  if (auto action = std::move(_completionAction)) {
    _completionAction = nullptr;
    action(_didExport);
  }
}

void ExportVideoController::OnApplicationPause(bool paused) {
  if (!paused || !_exportJob) return;
  // CancelJob finds the folder by `_generation`, so it has to run before the number is raised
  // below.
  CancelJob();
  _exportJob.reset();
  // The abandoned attempt's handlers only log from now on.
  ++_generation;
  ShowFailureDialogue(_failureDialogue.Get(), _savingDialogue.Get());
  if (auto* failure = _failureDialogue.Get()) {
    if (auto* message = failure->Message()) {
      message->SetTextString(Localized::Str("Next time stay in Skitmaster until it's finished"));
    }
  }
}

void ExportVideoController::BuildScene(engine::Scene& scene, ExportAttemptFolders& attempts) {
  using namespace ScreenLayout;
  ScreenRoot r = MakeScreenRoot(scene, "ExportVideo");
  Backdrop(r.root, engine::Color(0.56f, 0.83f, 1.0f, 1.0f), engine::Color(1.0f, 0.93f, 0.8f, 1.0f));
  Confetti(r.root, 1515u, 30);
  // The buttons are made before the controller exists, so their callbacks share this reference,
  // which is filled in on the last line. Until then, and after the controller has gone, a press
  // does nothing.
  auto controller = std::make_shared<engine::Ref<ExportVideoController>>();
  auto call = [controller](void (ExportVideoController::*action)()) {
    return [controller, action] {
      if (ExportVideoController* c = controller->Get()) (c->*action)();
    };
  };

  // The cartoon's picture in a white frame.
  auto* frame = SceneObject::Create("ThumbnailFrame", r.root);
  frame->AddComponent<RectTransform>()->PlaceAt(engine::Vector2(0.5f), engine::Vector2(0.0f, 120.0f), engine::Vector2(460.0f, 270.0f));
  auto* frameImage = frame->AddComponent<engine::ui::Image>();
  frameImage->SetColor(engine::Color::White());
  frameImage->SetRaycastTarget(false);
  auto* thumb = SceneObject::Create("Thumbnail", frame);
  thumb->AddComponent<RectTransform>()->PlaceAt(engine::Vector2(0.5f), engine::Vector2(0.0f), engine::Vector2(436.0f, 246.0f));
  auto* thumbImage = thumb->AddComponent<engine::ui::Image>();
  // Placeholder colour, seen until ScreenStart sets a thumbnail.
  thumbImage->SetColor(engine::Color(0.42f, 0.3f, 0.88f, 1.0f));
  thumbImage->SetRaycastTarget(false);

  // Saving: a line and a bar that fills.
  auto* saving = SceneObject::Create("SavingDialogue", r.root);
  saving->AddComponent<RectTransform>()->StretchToParent();
  auto* savingGroup = saving->AddComponent<engine::ui::CanvasGroup>();
  Label(saving, "Saving your cartoon...", S::EFontStyles::Headline2, S::EColorStyles::Dark, engine::Vector2(0.0f, -100.0f),
        engine::Vector2(1000.0f, 70.0f));
  auto* track = SceneObject::Create("Track", saving);
  track->AddComponent<RectTransform>()->PlaceAt(engine::Vector2(0.5f), engine::Vector2(0.0f, -180.0f), engine::Vector2(kBarWidth, 36.0f));
  auto* trackPill = track->AddComponent<UICircle>();
  trackPill->SetPillWhenNonSquare(UICircle::PillTypes::Horizontally);
  trackPill->SetColor(engine::Color(1.0f, 1.0f, 1.0f, 0.6f));
  trackPill->SetRaycastTarget(false);
  auto* fill = SceneObject::Create("Fill", track);
  auto* fillRect = fill->AddComponent<RectTransform>();
  // Fixed at the middle of the track's left end, so a change of width moves only the right end.
  // The height of 36 matches the track and is also the smallest width Show will give the bar.
  fillRect->PlaceAt(engine::Vector2(0.0f, 0.5f), engine::Vector2(0.0f), engine::Vector2(1.0f, 36.0f), engine::Vector2(0.0f, 0.5f));
  auto* fillPill = fill->AddComponent<UICircle>();
  fillPill->SetPillWhenNonSquare(UICircle::PillTypes::Horizontally);
  fillPill->SetColor(engine::Color(1.0f, 0.62f, 0.2f, 1.0f));
  fillPill->SetRaycastTarget(false);
  auto* progress = saving->AddComponent<ExportProgressIndicator>();
  progress->SetBar(fillRect, kBarWidth);
  Button(saving, "Cancel", S::EButtonStyles::GlobalNavLight, std::nullopt, "CANCEL", engine::Vector2(0.0f, -280.0f),
         call(&ExportVideoController::OnCancel));

  // The failure dialogue: what happened, Retry and Cancel.
  auto* failure = SceneObject::Create("FailureDialogue", r.root);
  failure->AddComponent<RectTransform>()->StretchToParent();
  // ExportFailureDialogue looks this group up on its own object, so both components must sit on
  // `failure`.
  failure->AddComponent<engine::ui::CanvasGroup>();
  StyledLabel title = StyledLabel::Create(failure, "Title", "Oh no!", S::EFontStyles::Display3, S::EColorStyles::Dark);
  title.rect->PlaceAt(engine::Vector2(0.5f), engine::Vector2(0.0f, -110.0f), engine::Vector2(1000.0f, 120.0f));
  StyledLabel message = StyledLabel::Create(failure, "Message", "Your cartoon could not be saved.",
                                            S::EFontStyles::Headline2, S::EColorStyles::Dark);
  message.rect->PlaceAt(engine::Vector2(0.5f), engine::Vector2(0.0f, -200.0f), engine::Vector2(1100.0f, 70.0f));
  Button(failure, "Retry", S::EButtonStyles::GlobalNavHighlight, std::nullopt, "RETRY", engine::Vector2(-150.0f, -300.0f),
         call(&ExportVideoController::OnRetry));
  Button(failure, "Cancel", S::EButtonStyles::GlobalNavLight, std::nullopt, "CANCEL", engine::Vector2(150.0f, -300.0f),
         call(&ExportVideoController::OnCancel));
  auto* dialogue = failure->AddComponent<ExportFailureDialogue>();
  dialogue->Set(title.style, message.style);
  // Hidden until ShowFailureDialogue makes it active.
  failure->SetActive(false);

  auto* c = r.root->AddComponent<ExportVideoController>(r.eventSystem);
  // Kept as a plain pointer, which the completion handlers also copy, so `attempts` must outlive
  // both the scene and any export still running.
  c->_attempts = &attempts;
  c->_savingDialogue = savingGroup;
  c->_failureDialogue = dialogue;
  c->_cartoonThumbnail = thumbImage;
  c->_progressIndicator = progress;
  *controller = c;
}

}  // namespace Skitmaster
