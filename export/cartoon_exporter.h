#pragma once
// One cartoon into one MP4: a title clip, the take of every recorded scene
// in scene order with its voice (through the voice compressor) and its mood
// music, then a credits clip. The two clips are filmed in real time from
// the scenes "ExportTitle" and "ExportCredits"; the joiner puts everything
// together. Four steps run one after another (title, credits, compression,
// joining), each announced to the progress callback; a job can be
// cancelled; the clips and compressed voices are removed at the end.
//
//   auto media = CartoonExporter::CalcSceneMedia(cartoon);
//   auto job = CartoonExporter::ExportVideo(runner, cartoon, media, folder + "/cartoon.mp4",
//       [](int phase, int phases, float estimate) {...},
//       [](std::optional<std::string> error) {...});
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/gallery/creation.h"
#include "data/db/rows.h"
#include "engine/animation/animator.h"
#include "engine/core/component.h"
#include "engine/tasks/frame_task.h"
#include "engine/ui/text.h"
#include "export/attempt_folders.h"
#include "framework/async/async.h"
#include "export/reel_scene_exporter.h"
#include "framework/flow/required_data.h"
#include "platform/joiner/video_merge.h"

namespace Skitmaster {

// The cartoon a clip scene shows.
struct CartoonRequiredData : IRequiredData {
  explicit CartoonRequiredData(Cartoons::Cartoon cartoon) : Cartoon(std::move(cartoon)) {}
  bool Verify() const override { return true; }
  Cartoons::Cartoon Cartoon;
};

class CartoonExporter {
 public:
  struct SceneMedia {
    std::optional<std::string> MusicPath;
    std::string VideoPath;
    std::optional<std::string> MicPath;
  };
  using SceneMediaList = std::vector<SceneMedia>;

  using ExportUpdate = std::function<void(int phase, int numPhases, float estimatedTime)>;
  using Finished = std::function<void(std::optional<std::string> error)>;

  class ExportJob : public Reelcatch::ReelSceneExporter::IExportJob {
   public:
    // Stops what can be stopped now (a clip being filmed); a later step
    // sees DidCancel and ends the run with "export canceled".
    void Cancel() override;
    bool DidCancel() const { return _didCancel.load(std::memory_order_relaxed); }
    // True once a cancel stopped a clip: that run never reports, and its
    // temporary files are gone already.
    bool DidAbandon() const { return _didAbandon; }
    void MarkAbandoned() { _didAbandon = true; }
    std::function<void()> CancelAction;

   private:
    std::atomic<bool> _didCancel{false};
    bool _didAbandon = false;
  };

  struct CompressJob {
    std::atomic<bool> DidFinish{false};  // set last by the worker, with release ordering
    std::optional<std::string> Error;
  };

  static constexpr int NUM_PHASES = 4;
  static constexpr const char* CAPTURE_LAYER = "Capture";
  static constexpr const char* TITLE_SCENE = "ExportTitle";
  static constexpr const char* CREDITS_SCENE = "ExportCredits";
  static constexpr const char* TITLE_REQUIREDDATA_NAME = "ExportTitleController";
  static constexpr const char* CREDITS_REQUIREDDATA_NAME = "ExportCreditsController";
  // Pictures of the title and credits clips filmed in one frame.
  static constexpr int CLIP_STEPS_PER_FRAME = 8;
  // The title clip's length: the title card's fade in, hold and fade out.
  static float TitleLength();
  static std::string ExportFileExtension() { return ".mp4"; }

  // One entry for each scene with a take video, in scene order.
  static SceneMediaList CalcSceneMedia(const Cartoons::Cartoon& cartoon);
  static std::optional<SceneMedia> CalcSceneMedia(const Cartoons::CartoonScene& scene);
  static std::optional<std::string> CalcSceneAbsMusicPath(const Cartoons::CartoonScene& scene);
  // Seconds of the credits clip: the roll of the credits filled for the
  // cartoon at the capture's size, plus 5 seconds.
  static float CalcCreditsLength(const Cartoons::Cartoon& cartoon);

  // Starts an export into `path` (whose folder must exist: otherwise
  // InvalidOperationException "exporting to path with invalid directory")
  // and returns at once. `onFinished` is called once at the end with nothing
  // or an error text, except after a cancel while a clip is filmed.
  static std::shared_ptr<ExportJob> ExportVideo(engine::Component* runner, const Cartoons::Cartoon& cartoon,
                                                SceneMediaList sceneMedia, const std::string& path,
                                                ExportUpdate exportUpdate, Finished onFinished);

  // Calls `onFinished` in the first frame in which the job has finished.
  static engine::FrameTask WatchCompress(std::shared_ptr<CompressJob> job, std::function<void()> onFinished);
  // Watches the joiner once a frame until it stops running; reports nothing
  // when the joined file is there and not empty, else "unknown error
  // merging video".
  static engine::FrameTask WatchMerge(std::shared_ptr<Reelcatch::IVideoMerge> videoMerge,
                                      std::function<void(std::optional<std::string>)> onFinish);

  // The template of the clips' capture camera: a camera with a capture, at
  // the capture's size.
  static std::shared_ptr<const engine::SceneObject> CaptureCameraTemplate();
  // What makes the joiner (tests put a fake or a failing one in); empty
  // goes back to VideoMerge::Make.
  static void SetVideoMergeFactory(std::function<std::unique_ptr<Reelcatch::IVideoMerge>()> factory);

  // --- Exports under a full-screen overlay ------------------------------------
  //
  // Steps chained over one result record: export the video, copy it into
  // the photo library, upload it to the gallery, show a finished text. The
  // overlay shows what happens and goes 5 seconds after the end; the
  // completion runs after it has gone.

  // The overlay: an instance of the template "ExportingOverlay", its text and
  // its animator, whose integer "State" is 1 for finished and 2 for error.
  class ExportOverlay {
   public:
    static constexpr const char* TEMPLATE_NAME = "ExportingOverlay";
    ~ExportOverlay();
    void Present();
    void Dismiss();
    void SetText(const std::string& text);
    void SetFinishedText(const std::string& text);
    void SetErrorText(const std::string& text);

    bool IsPresented() const;
    engine::SceneObject* Instance() const;
    engine::ui::Text* OverlayText() const;
    engine::Animator* Animator() const;
    // The template: a dimmed screen with a card, a text and the looks of
    // working, finished and error.
    static std::shared_ptr<const engine::SceneObject> Template();

   private:
    engine::Ref<engine::SceneObject> _exportOverlayCanvas;
    engine::Ref<engine::ui::Text> _overlayText;
    engine::Ref<engine::Animator> _exportAnimator;
  };

  class IExportResult {
   public:
    virtual ~IExportResult() = default;
    virtual const std::optional<std::string>& ExportPath() const = 0;
    virtual void SetExportPath(std::optional<std::string> path) = 0;
    virtual const std::optional<std::string>& ErrString() const = 0;
    virtual void SetErrString(std::optional<std::string> error) = 0;
    virtual std::shared_ptr<CartoonExporter::ExportOverlay> GetExportOverlay() const = 0;
    virtual void SetExportOverlay(std::shared_ptr<CartoonExporter::ExportOverlay> overlay) = 0;
  };

  class ExportResult : public IExportResult {
   public:
    const std::optional<std::string>& ExportPath() const override { return _exportPath; }
    void SetExportPath(std::optional<std::string> path) override { _exportPath = std::move(path); }
    const std::optional<std::string>& ErrString() const override { return _errString; }
    void SetErrString(std::optional<std::string> error) override { _errString = std::move(error); }
    std::shared_ptr<CartoonExporter::ExportOverlay> GetExportOverlay() const override { return _exportOverlay; }
    void SetExportOverlay(std::shared_ptr<CartoonExporter::ExportOverlay> overlay) override {
      _exportOverlay = std::move(overlay);
    }

   private:
    std::optional<std::string> _exportPath;
    std::optional<std::string> _errString;
    std::shared_ptr<CartoonExporter::ExportOverlay> _exportOverlay;
  };

  // The record of the flows that end in the gallery: also the item made there.
  class TotNestExportResult : public ExportResult {
   public:
    std::shared_ptr<ICreation> Creation;
  };

  template <typename T>
  using Sequence = SequentialAsync<std::shared_ptr<T>>;
  using UploadCompletion = std::function<void(std::optional<std::string> error, std::shared_ptr<ICreation> creation)>;

  static constexpr const char* FINISHED_TEXT = "Export finished,\ncheck the Photos app.";
  static constexpr float OVERLAY_LINGER_SECONDS = 5.0f;
  static std::string ExportErrString();
  // The folder the flows export into: one subfolder per flow under it.
  static std::string ShareExportDir();

  // The flows export into a folder of their own among `attempts` (which
  // outlives the flow).
  // Export, photo library, finished text; the completion gets the error
  // text (none on success).
  static void CameraRollExportWithOverlay(engine::Component* runner, ExportAttemptFolders& attempts,
                                          const Cartoons::Cartoon& cartoon, SceneMediaList sceneMedia,
                                          std::function<void(std::optional<std::string>)> completion);
  // Export, then upload.
  static void TotNestExportWithOverlay(engine::Component* runner, ExportAttemptFolders& attempts,
                                       const Cartoons::Cartoon& cartoon, UploadCompletion completion);
  // Export, photo library, then upload.
  static void TotNestCameraRollExportWithOverlay(engine::Component* runner, ExportAttemptFolders& attempts,
                                                 const Cartoons::Cartoon& cartoon, UploadCompletion completion);

  // Runs a prepared sequence under the overlay with a new record of type T.
  template <typename T>
  static void PerformWithExportOverlay(Sequence<T>& sequence, engine::Component* runner,
                                       std::function<void(std::shared_ptr<T>)> completion) {
    auto overlay = std::make_shared<ExportOverlay>();
    overlay->Present();
    auto record = std::make_shared<T>();
    record->SetExportOverlay(overlay);
    engine::Ref<engine::Component> owner(runner);
    sequence.Run(record, [owner, completion](bool didFinish, std::shared_ptr<T> result) {
      FinishUnderOverlay(owner.Get(), didFinish, result, [completion, result] {
        if (completion) completion(result);
      });
    });
  }

  template <typename T>
  static void AddExportVideoStep(Sequence<T>& sequence, engine::Component* runner, ExportAttemptFolders& attempts,
                                 const Cartoons::Cartoon& cartoon, SceneMediaList sceneMedia) {
    engine::Ref<engine::Component> owner(runner);
    sequence.Add([owner, attempts = &attempts, cartoon, sceneMedia](typename Sequence<T>::ContinueFunc cont,
                                                                    std::shared_ptr<T> record) {
      RunExportVideoStep(owner.Get(), *attempts, cartoon, sceneMedia, record,
                         [cont, record](bool goOn) { cont(goOn, record); });
    });
  }

  template <typename T>
  static void AddSaveToCameraRollStep(Sequence<T>& sequence) {
    sequence.Add([](typename Sequence<T>::ContinueFunc cont, std::shared_ptr<T> record) {
      RunSaveToCameraRollStep(record);
      cont(true, record);
    });
  }

  static void AddUploadToTotNestStep(Sequence<TotNestExportResult>& sequence, const Cartoons::Cartoon& cartoon);

  // The gallery upload; always fails in this build (nothing is sent).
  static void UploadToTotNest(const Cartoons::Cartoon& cartoon, std::shared_ptr<ExportOverlay> exportOverlay,
                              const std::optional<std::string>& path, UploadCompletion completion);

 private:
  static void FinishUnderOverlay(engine::Component* runner, bool didFinish, std::shared_ptr<IExportResult> record,
                                 std::function<void()> then);
  static void RunExportVideoStep(engine::Component* runner, ExportAttemptFolders& attempts,
                                 const Cartoons::Cartoon& cartoon, SceneMediaList sceneMedia,
                                 std::shared_ptr<IExportResult> record, std::function<void(bool)> cont);
  static void RunSaveToCameraRollStep(std::shared_ptr<IExportResult> record);
};

}  // namespace Skitmaster
