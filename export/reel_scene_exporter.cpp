/*
 * Loads a scene beside the running ones, moves its root objects under one exporter object and
 * records what its camera would have seen. Both ways of filming start alike: the load runs as an
 * engine task, the roots are placed, and a film task on the exporter's own component drives the
 * recording. They also end alike: the emptied scene is unloaded and the exporter object destroyed
 * before the completion runs. A shared list of running exporters lets a cancel reach every export.
 */
#include "export/reel_scene_exporter.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/gl_context.h"
#include "engine/render/layers.h"
#include "engine/render/texture.h"
#include "engine/tasks/frame_task.h"
#include "engine/ui/camera_canvas.h"
#include "framework/objects/scene_object_extensions.h"

namespace Reelcatch {

namespace {

using Vorlo::Core::Extensions::SceneObjectExtensions;

std::vector<ReelSceneExporter*>& Running() {
  static std::vector<ReelSceneExporter*> running;
  return running;
}

// The error_code form of remove does not throw and reports no error for a file that is not there,
// so a cancel before the capture has made its file logs nothing.
void DeleteFile(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
  if (ec) engine::Log::Error("cannot delete '" + path + "': " + ec.message());
}

}  // namespace

void ReelSceneExporter::ExportJob::Cancel() {
  // The captures are stopped first, so that none is still writing the file when it is deleted.
  CancelAll();
  DeleteFile(_outputPath);
}

ReelSceneExporter::ScopedDestroy::ScopedDestroy(engine::SceneObject* object) : _object(object) {
  if (object) engine::SceneManager::DontDestroyOnLoad(object);
}

void ReelSceneExporter::ScopedDestroy::Destroy() {
  // Finish, CancelAll and the destructor may each come here for the same object, so it is looked
  // up through the Ref and then forgotten; a second call does nothing.
  if (engine::SceneObject* o = _object.Get()) engine::Object::Destroy(o);
  _object = nullptr;
}

void ReelSceneExporter::OnEnable() { Running().push_back(this); }

void ReelSceneExporter::OnDisable() {
  auto& r = Running();
  // Does nothing when this exporter is no longer listed, which lets CancelAll call it by hand
  // ahead of the engine's own call.
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

int ReelSceneExporter::RunningCount() { return static_cast<int>(Running().size()); }

void ReelSceneExporter::CancelAll() {
  // Every capture that records, in the loaded scenes or under an export.
  std::vector<engine::Scene*> scenes;
  for (int i = 0; i < engine::SceneManager::sceneCount(); ++i) scenes.push_back(engine::SceneManager::GetSceneAt(i));
  scenes.push_back(engine::SceneManager::DontDestroyOnLoadScene());
  std::vector<ReelCapture*> captures;
  for (engine::Scene* scene : scenes) {
    if (!scene) continue;
    for (engine::SceneObject* root : scene->GetRootGameObjects()) {
      for (ReelCapture* capture : root->GetComponentsInChildren<ReelCapture>(true)) captures.push_back(capture);
    }
  }
  for (ReelCapture* capture : captures) {
    if (!capture->IsCapturing()) continue;
    // A capture that fails to stop is logged and passed over, so the others are still stopped and
    // the exporters below still removed.
    try {
      capture->StopCapturing();
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("stopping a capture: ") + e.what());
    }
  }
  // A copy: destroying changes the list.
  const std::vector<ReelSceneExporter*> running = Running();
  for (ReelSceneExporter* exporter : running) {
    exporter->_capture = nullptr;
    // Taken out at once, so that a cancel followed by a new export in the
    // same frame does not cancel the new one.
    exporter->OnDisable();
    exporter->_cancelled = true;
    exporter->UnloadScene();
    // Copies the shared pointer: the exporter holds one too, and destroying the object may take
    // the exporter with it while Destroy is still running.
    if (auto guard = exporter->_guard) guard->Destroy();
  }
}

void ReelSceneExporter::UnloadScene() {
  engine::Scene* scene = std::exchange(_scene, nullptr);
  if (!scene) return;
  // Only while the engine still has it.
  for (int i = 0; i < engine::SceneManager::sceneCount(); ++i) {
    // The pointer is compared with the engine's list before anything is read through it, since the
    // scene may have been freed in the meantime.
    if (engine::SceneManager::GetSceneAt(i) == scene && scene->isLoaded()) {
      engine::SceneManager::UnloadSceneAsync(scene);
      return;
    }
  }
}

void ReelSceneExporter::Finish(const Exporter& exporter) {
  // The scene goes first because this call needs the runner, which sits on the object the guard
  // destroys. The roots were moved out of the scene, so unloading it would not remove them; the
  // guard does.
  exporter.Runner->UnloadScene();
  exporter.Guard->Destroy();
}

ReelSceneExporter::Exporter ReelSceneExporter::MakeExporter() {
  Exporter e;
  e.SceneObject = engine::SceneObject::Create("ReelSceneExporter");
  // The guard exists before the component is added, so an exception there still destroys the
  // object. The runner then keeps the guard too, which is how CancelAll reaches it.
  e.Guard = std::make_shared<ScopedDestroy>(e.SceneObject);
  e.Runner = e.SceneObject->AddComponent<ReelSceneExporter>();
  e.Runner->_guard = e.Guard;
  return e;
}

void ReelSceneExporter::LoadLevelAdditiveAsync(const std::string& sceneName, ReelSceneExporter* runner,
                                               std::function<void(std::vector<engine::SceneObject*>)> completion) {
  engine::AsyncOperation op = engine::SceneManager::LoadSceneAsync(sceneName, engine::LoadSceneMode::Additive);
  engine::Ref<ReelSceneExporter> self(runner);
  // Not a task of the runner: a load that ends after a cancel still has its
  // scene removed.
  auto watch = [](engine::AsyncOperation op, engine::Ref<ReelSceneExporter> self, std::string name,
                  std::function<void(std::vector<engine::SceneObject*>)> completion) -> engine::FrameTask {
    co_await op;
    // The newest scene of that name: the one this load made.
    engine::Scene* scene = nullptr;
    for (int i = engine::SceneManager::sceneCount() - 1; i >= 0 && !scene; --i) {
      engine::Scene* s = engine::SceneManager::GetSceneAt(i);
      if (s && s->isLoaded() && s->name() == name) scene = s;
    }
    if (!self || self->_cancelled) {
      if (scene) engine::SceneManager::UnloadSceneAsync(scene);
      co_return;
    }
    // Set before the completion runs, because the completion may call Finish at once, which
    // unloads this scene. If no scene was found, the roots stay empty and the export ends as one
    // without a camera.
    self->_scene = scene;
    std::vector<engine::SceneObject*> roots;
    if (scene) roots = scene->GetRootGameObjects();
    completion(std::move(roots));
  };
  // The coroutine lambda captures nothing and gets all it needs as parameters: these live in the
  // coroutine's frame, while captures would be lost with the lambda object when this function
  // returns. The film tasks below are built the same way.
  engine::Engine::Get().tasks().Start(watch(op, self, sceneName, std::move(completion)));
}

ReelCapture* ReelSceneExporter::SetupCamera(engine::SceneObject* go, const IOptions& opts,
                                            engine::SceneObject* exporter) {
  auto* sceneCamera = go->GetComponent<engine::render::Camera>();
  go->SetTag("Untagged");
  auto tmpl = opts.CameraTemplate();
  if (!tmpl) throw engine::ArgumentException("no capture camera template");
  engine::SceneObject* copy = engine::SceneObject::Instantiate(*tmpl, exporter);
  copy->transform()->SetPosition(go->transform()->position());
  copy->transform()->SetRotation(go->transform()->rotation());
  auto* camera = copy->GetComponent<engine::render::Camera>();
  auto* capture = copy->GetComponent<ReelCapture>();
  if (!camera || !capture) throw engine::ArgumentException("the capture camera template has no camera or no capture");
  const Vector2 size = opts.CaptureSize();
  // A picture of its own, of the capture's size, which only the capture reads.
  auto picture = engine::render::RenderTexture::Create(size.x, size.y, 24);
  picture->SetReadBackOnly(true);
  camera->SetTargetTexture(std::move(picture));
  camera->ResetAspect();
  if (sceneCamera) {
    // Keeps size times aspect, and so the visible width, the same. A scene camera of size 5 at
    // 16:9 gives 8.89; a square capture has aspect 1 and so gets size 8.89. The aspect must
    // already be that of the new picture here.
    camera->SetOrthographicSize(sceneCamera->aspect() / camera->aspect() * sceneCamera->orthographicSize());
  }
  camera->SetCullingMask(engine::render::LayerMask::GetMask(std::vector<std::string>{opts.CaptureLayer()}));
  capture->CaptureOptions()->videoWidth = size.x;
  capture->CaptureOptions()->videoHeight = size.y;
  engine::Log::Info("captureOptions:" + capture->CaptureOptions()->ToString());
  engine::Log::Info("capsize:" + std::to_string(size.x) + " " + std::to_string(size.y));
  go->SetActive(false);
  return capture;
}

ReelCapture* ReelSceneExporter::PlaceRoots(const std::vector<engine::SceneObject*>& roots, const IOptions& opts,
                                           const Exporter& exporter) {
  const int layer = engine::render::LayerMask::NameToLayer(opts.CaptureLayer());
  ReelCapture* capture = nullptr;
  engine::render::Camera* sceneCamera = nullptr;
  for (engine::SceneObject* root : roots) {
    // Looks at the root itself, not at its children: a camera deeper in the tree is treated as an
    // ordinary object. The first root camera in list order is the one filmed.
    if (auto* camera = root->GetComponent<engine::render::Camera>()) {
      if (!capture) {
        sceneCamera = camera;
        capture = SetupCamera(root, opts, exporter.SceneObject);
      } else {
        engine::Log::Error("the export scene has more than one camera; only the first is filmed");
        root->SetTag("Untagged");
        root->SetActive(false);
      }
    } else {
      SceneObjectExtensions::SetLayerRecursively(root, layer);
    }
    root->SetParent(exporter.SceneObject, true);
  }
  if (capture && sceneCamera) {
    // What the scene camera drew on its own picture, the capture camera draws.
    auto* camera = capture->GetComponent<engine::render::Camera>();
    // Runs after the loop, when every root hangs under the exporter: a canvas root may come before
    // the camera root in the list, when there is no capture camera yet.
    for (auto* canvas : exporter.SceneObject->GetComponentsInChildren<engine::ui::CameraCanvas>(true)) {
      if (canvas->worldCamera() == sceneCamera) canvas->SetWorldCamera(camera);
    }
  }
  return capture;
}

std::shared_ptr<ReelSceneExporter::ExportJob> ReelSceneExporter::ExportScene(const std::string& sceneName,
                                                                             std::shared_ptr<const IOptions> opts,
                                                                             Completion completion) {
  auto job = std::make_shared<ExportJob>(opts->OutputPath());
  Exporter exporter = MakeExporter();
  ReelSceneExporter* runner = exporter.Runner;
  LoadLevelAdditiveAsync(sceneName, runner, [exporter, opts, completion](std::vector<engine::SceneObject*> roots) {
    ReelCapture* capture = nullptr;
    try {
      capture = PlaceRoots(roots, *opts, exporter);
      if (capture) {
        capture->StartCapturing(opts->OutputPath(), FramerateLock::Unlocked);
        // Only the pictures the capture takes are drawn (every other one
        // at 30 frames a second and 60 on the screen): the same film.
        engine::Ref<ReelPlatformCapture> platform(dynamic_cast<ReelPlatformCapture*>(capture->CaptureImpl()));
        if (platform) {
          // Holds a Ref, not a plain pointer, because the camera may ask after the capture's
          // platform part is gone; it then draws every time.
          capture->GetComponent<engine::render::Camera>()->SetDrawsWhen(
              [platform] { return !platform || platform->WantsFrame(); });
        }
      }
    } catch (const std::exception& e) {
      Finish(exporter);
      completion(std::string(e.what()));
      return;
    }
    if (!capture) {
      engine::Log::Error("no camera on export scene");
      Finish(exporter);
      completion(std::string("no camera on export scene"));
      return;
    }
    exporter.Runner->_capture = capture;
    auto film = [](Exporter exporter, std::shared_ptr<const IOptions> opts, Completion completion) -> engine::FrameTask {
      co_await engine::Seconds(opts->Length());
      std::optional<std::string> error;
      try {
        if (ReelCapture* capture = exporter.Runner->_capture) {
          exporter.Runner->_capture = nullptr;
          capture->StopCapturing();
          // A failure kept by the capture while it recorded is rethrown here, so it reaches the
          // completion the same way as a failure to stop.
          if (auto failure = capture->Exception()) std::rethrow_exception(failure);
        }
      } catch (const std::exception& e) {
        error = e.what();
      }
      // The completion may start the next clip; this task ends with its object.
      Finish(exporter);
      completion(error);
    };
    exporter.Runner->StartTask(film(exporter, opts, completion));
  });
  return job;
}

std::shared_ptr<ReelSceneExporter::ExportJob> ReelSceneExporter::ExportSceneOffline(
    const std::string& sceneName, std::shared_ptr<const IOptions> opts, Completion completion, int stepsPerFrame) {
  auto job = std::make_shared<ExportJob>(opts->OutputPath());
  Exporter exporter = MakeExporter();
  LoadLevelAdditiveAsync(sceneName, exporter.Runner, [exporter, opts, completion,
                                                      stepsPerFrame](std::vector<engine::SceneObject*> roots) {
    OfflineRenderOptions offline;
    try {
      offline.capture = PlaceRoots(roots, *opts, exporter);
    } catch (const std::exception& e) {
      Finish(exporter);
      completion(std::string(e.what()));
      return;
    }
    if (!offline.capture) {
      engine::Log::Error("no camera on export scene");
      Finish(exporter);
      completion(std::string("no camera on export scene"));
      return;
    }
    offline.syncs = exporter.SceneObject->GetComponentsInChildren<ReelSync>(true);
    offline.timers = exporter.SceneObject->GetComponentsInChildren<ReelTimer>(true);
    offline.animators = exporter.SceneObject->GetComponentsInChildren<engine::Animator>(true);
    // Only the steps move them, never the clock.
    for (engine::Animator* animator : offline.animators) animator->SetEnabled(false);
    offline.length = opts->Length();
    offline.frameRate = offline.capture->CaptureOptions()->videoFrameRate;
    // With 0 the inner loop below would never advance the frame number and the film would never
    // end.
    offline.stepsPerFrame = std::max(1, stepsPerFrame);
    offline.outputPath = opts->OutputPath();
    auto film = [](Exporter exporter, OfflineRenderOptions o, Completion completion) -> engine::FrameTask {
      auto ready = [&o] {
        // True for an empty list, so a scene without a ReelSync is filmed at once.
        return std::all_of(o.syncs.begin(), o.syncs.end(), [](ReelSync* s) { return s->IsReady(); });
      };
      while (!ready()) co_await engine::NextFrame();
      std::optional<std::string> error;
      try {
        // Started only after the wait, so a cancel during the wait finds no recording of this
        // export. The runner gets the capture only if the start succeeds; otherwise the stop at
        // the end is skipped.
        o.capture->StartCapturing(o.outputPath, FramerateLock::Offscreen);
        exporter.Runner->_capture = o.capture;
        // Each frame is one step: its picture goes into the film, whatever
        // the frame's length.
        if (auto* platform = dynamic_cast<ReelPlatformCapture*>(o.capture->CaptureImpl())) {
          platform->SetEveryPicture(true);
        }
      } catch (const std::exception& e) {
        error = e.what();
      }
      // The capture camera draws at the steps only, one picture each, and
      // never in the frame's own drawing.
      engine::Ref<engine::render::Camera> camera(o.capture->GetComponent<engine::render::Camera>());
      if (camera) camera->SetDrawsWhen([] { return false; });
      // A part of a step at the end is dropped: 1.99 s at 30 a second is 59.7 and gives 59 steps,
      // from 0 to 58/30 s.
      const int end = static_cast<int>(std::floor(static_cast<double>(o.length) * o.frameRate));
      for (int frame = 0; !error && frame < end;) {
        // Both counters move here; the outer loop moves neither. 60 steps at 7 a frame take eight
        // frames of 7 and a ninth of 4.
        for (int step = 0; !error && step < o.stepsPerFrame && frame < end; ++step, ++frame) {
          // Computed from the step number rather than added up, so rounding errors do not grow
          // over the clip.
          const double t = static_cast<double>(frame) / o.frameRate;
          engine::Log::Info("export time:" + std::to_string(t));
          try {
            // The animators move first, so that whoever follows a timer sees the poses of the same
            // step; the picture is drawn last, with both in place.
            for (engine::Animator* animator : o.animators) animator->SetPlaybackTime(t);
            for (ReelTimer* timer : o.timers) timer->SetTime(static_cast<float>(t));
            // Without a GL context nothing is drawn, as in a frame.
            if (camera && engine::render::GlContext::Available()) camera->Render();
          } catch (const std::exception& e) {
            error = e.what();
          }
        }
        co_await engine::NextFrame();
      }
      try {
        if (ReelCapture* capture = exporter.Runner->_capture) {
          exporter.Runner->_capture = nullptr;
          capture->StopCapturing();
          if (auto failure = capture->Exception()) std::rethrow_exception(failure);
        }
      } catch (const std::exception& e) {
        // The first error is the one reported; a later failure to stop does not replace it.
        if (!error) error = e.what();
      }
      Finish(exporter);
      completion(error);
    };
    exporter.Runner->StartTask(film(exporter, std::move(offline), completion));
  });
  return job;
}

}  // namespace Reelcatch
