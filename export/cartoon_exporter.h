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

#include "data/db/rows.h"
#include "engine/core/component.h"
#include "engine/tasks/frame_task.h"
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
    std::function<void()> CancelAction;

   private:
    std::atomic<bool> _didCancel{false};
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
};

}  // namespace Skitmaster
