#pragma once
// Films a scene made for video (the title and the credits of an export)
// into an MP4 in real time: the scene is loaded beside whatever the app
// shows, its camera gives way to a capture camera made from a template that
// sees only the capture layer, the scene's objects move onto that layer
// (and canvases its camera drew are drawn by the capture camera), the scene
// plays for the asked length while the capture records, and then everything
// it loaded and made is removed again.
//
//   auto opts = std::make_shared<ReelSceneExporter::Options>();
//   opts->SetLength(3.5f); opts->SetOutputPath(path); opts->SetCaptureSize({1280, 720});
//   opts->SetCaptureLayer("Capture"); opts->SetCameraTemplate(captureCameraTemplate);
//   auto job = ReelSceneExporter::ExportScene("ExportTitle", opts, [](std::optional<std::string> error) {...});
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "platform/capture/reel_capture.h"

namespace Reelcatch {

class ReelSceneExporter : public engine::Component {
 public:
  class IOptions {
   public:
    virtual ~IOptions() = default;
    virtual float Length() const = 0;
    virtual std::string OutputPath() const = 0;
    virtual Vector2 CaptureSize() const = 0;
    virtual std::string CaptureLayer() const = 0;
    // A scene object (outside every scene) with a camera and a ReelCapture.
    virtual std::shared_ptr<const engine::SceneObject> CameraTemplate() const = 0;
  };

  class Options : public IOptions {
   public:
    float Length() const override { return _length; }
    std::string OutputPath() const override { return _outputPath; }
    Vector2 CaptureSize() const override { return _captureSize; }
    std::string CaptureLayer() const override { return _captureLayer; }
    std::shared_ptr<const engine::SceneObject> CameraTemplate() const override { return _cameraTemplate; }
    void SetLength(float v) { _length = v; }
    void SetOutputPath(std::string v) { _outputPath = std::move(v); }
    void SetCaptureSize(Vector2 v) { _captureSize = v; }
    void SetCaptureLayer(std::string v) { _captureLayer = std::move(v); }
    void SetCameraTemplate(std::shared_ptr<const engine::SceneObject> v) { _cameraTemplate = std::move(v); }

   private:
    float _length = 0.0f;
    std::string _outputPath;
    Vector2 _captureSize;
    std::string _captureLayer;
    std::shared_ptr<const engine::SceneObject> _cameraTemplate;
  };

  class IExportJob {
   public:
    virtual ~IExportJob() = default;
    virtual void Cancel() = 0;
  };

  // A running clip: Cancel stops every export (CancelAll) and deletes the
  // clip's file.
  class ExportJob : public IExportJob {
   public:
    explicit ExportJob(std::string outputPath) : _outputPath(std::move(outputPath)) {}
    void Cancel() override;
    const std::string& OutputPath() const { return _outputPath; }

   private:
    std::string _outputPath;
  };

  // Holds one scene object: marked to survive scene changes, destroyed by
  // Destroy() or with the guard.
  class ScopedDestroy {
   public:
    explicit ScopedDestroy(engine::SceneObject* object);
    ~ScopedDestroy() { Destroy(); }
    ScopedDestroy(const ScopedDestroy&) = delete;
    ScopedDestroy& operator=(const ScopedDestroy&) = delete;
    void Destroy();
    engine::SceneObject* Get() const { return _object.Get(); }

   private:
    engine::Ref<engine::SceneObject> _object;
  };

  // One export's working set: the object "ReelSceneExporter" that everything
  // it loads and makes hangs under, its guard, and the runner of its tasks.
  struct Exporter {
    engine::SceneObject* SceneObject = nullptr;
    std::shared_ptr<ScopedDestroy> Guard;
    ReelSceneExporter* Runner = nullptr;
  };

  // Settings of the frame-stepped export.
  struct OfflineRenderOptions {
    ReelCapture* capture = nullptr;
    std::vector<class ReelSync*> syncs;
    std::vector<class ReelTimer*> timers;
    std::vector<engine::Animator*> animators;
    float length = 0.0f;
    int frameRate = 30;
    int stepsPerFrame = 1;
    std::string outputPath;
  };

  using Completion = std::function<void(std::optional<std::string> error)>;

  // Starts filming `sceneName` and returns at once. `completion` is called
  // exactly once, with nothing on success or an error text, unless the
  // export is cancelled first.
  static std::shared_ptr<ExportJob> ExportScene(const std::string& sceneName, std::shared_ptr<const IOptions> opts,
                                                Completion completion);
  // The same, driving the scene's animators and timers step by step
  // instead of by the clock (each step is 1 / frame rate of the clip, and
  // one picture of the film), once every ReelSync in it is ready. Each
  // frame takes `stepsPerFrame` steps (at least 1), so a clip is filmed in
  // a fraction of its length; the film is the same for any number.
  static std::shared_ptr<ExportJob> ExportSceneOffline(const std::string& sceneName,
                                                       std::shared_ptr<const IOptions> opts, Completion completion,
                                                       int stepsPerFrame = 1);
  // Stops every capture that is recording (the exports' and any other) and
  // destroys every export's objects; their completions are never called.
  static void CancelAll();
  // Loads `sceneName` beside the present scenes; hands over its root
  // objects once it is loaded. When the runner is gone by then (a cancel),
  // the scene is unloaded again at once.
  static void LoadLevelAdditiveAsync(const std::string& sceneName, ReelSceneExporter* runner,
                                     std::function<void(std::vector<engine::SceneObject*>)> completion);
  // Builds the capture camera that stands in for the camera on `go` under
  // `exporter`, and returns its capture.
  static ReelCapture* SetupCamera(engine::SceneObject* go, const IOptions& opts, engine::SceneObject* exporter);

  // Exports running now.
  static int RunningCount();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  static Exporter MakeExporter();
  // Steps 3 and 4 of an export: the roots placed; the capture (none when no
  // root has a camera, which is then reported).
  static ReelCapture* PlaceRoots(const std::vector<engine::SceneObject*>& roots, const IOptions& opts,
                                 const Exporter& exporter);

  // Unloads the scene it loaded (emptied by then).
  void UnloadScene();
  // The end of an export: its scene unloaded, its objects destroyed.
  static void Finish(const Exporter& exporter);

  std::shared_ptr<ScopedDestroy> _guard;
  ReelCapture* _capture = nullptr;
  engine::Scene* _scene = nullptr;  // the scene it loaded
  bool _cancelled = false;
};

// A time that the frame-stepped export sets; subscribers follow it.
class ReelTimer : public engine::Component {
 public:
  float Time() const { return _time; }
  void SetTime(float time) {
    _time = time;
    OnTimerUpdate.Invoke(time);
  }
  engine::Event<float> OnTimerUpdate;

 private:
  float _time = 0.0f;
};

// Set by the scene when it is ready to be filmed frame by frame.
class ReelSync : public engine::Component {
 public:
  bool IsReady() const { return _isReady; }
  void SetIsReady(bool ready) { _isReady = ready; }

 private:
  bool _isReady = false;
};

}  // namespace Reelcatch
