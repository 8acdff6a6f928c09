#include "export/cartoon_exporter.h"

#include <chrono>
#include <filesystem>
#include <mutex>
#include <utility>

#include "data/db/cartoon_methods.h"
#include "data/db/data_files.h"
#include "engine/core/engine.h"
#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/tasks/thread_pool.h"
#include "engine/tasks/worker_jobs.h"
#include "engine/ui/rect_transform.h"
#include "export/compressor.h"
#include "export/credits/end_credits.h"
#include "export/credits/player_credits.h"
#include "framework/async/async.h"
#include "stage/cameras/cameras.h"

namespace Skitmaster {

namespace {

namespace fs = std::filesystem;
using Reelcatch::ReelSceneExporter;

std::function<std::unique_ptr<Reelcatch::IVideoMerge>()>& MergeFactory() {
  static std::function<std::unique_ptr<Reelcatch::IVideoMerge>()> factory;
  return factory;
}

// One export run, shared by its steps until the final report.
struct Run {
  Cartoons::Cartoon cartoon;
  CartoonExporter::SceneMediaList media;
  engine::Ref<engine::Component> runner;
  CartoonExporter::ExportUpdate update;
  CartoonExporter::Finished finished;
  std::shared_ptr<Reelcatch::IVideoMerge> merge;
  fs::path folder;
  std::string outputPath;  // the joined film
  std::shared_ptr<ReelSceneExporter::Options> titleOptions, creditsOptions;
  // The compression worker appends while it runs; the main thread reads it
  // only after the worker's done flag.
  std::vector<std::string> toDelete;
  float estimate = 0.0f;
  std::shared_ptr<CartoonExporter::ExportJob> job;
  std::optional<std::string> lastError;
  bool reported = false;

  Run() = default;
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;
  // A run that goes before its final report (the app ended while it was
  // exporting) says so and takes its files with it: its clips, voices and
  // the joined film (the joiner removes its own partial file).
  ~Run() {
    if (reported || !job || job->DidAbandon()) return;
    try {
      engine::Log::Warning("the export of '" + outputPath + "' did not finish: the run ended first");
      merge.reset();
      toDelete.push_back(outputPath);
      DeleteFiles();
      std::error_code ec;
      if (!folder.empty()) fs::remove(folder, ec);  // only when nothing else is left in it
    } catch (const std::exception& e) {
      engine::Log::Exception(e);
    }
  }

  void Announce(int phase) {
    if (!update) return;
    try {
      update(phase, CartoonExporter::NUM_PHASES, estimate);
    } catch (const std::exception& e) {
      engine::Log::Exception(e);
    }
  }
  bool GoOn() const { return !lastError && !job->DidCancel(); }
  void DeleteFiles() {
    for (const std::string& file : toDelete) {
      std::error_code ec;
      fs::remove(file, ec);
      if (ec) engine::Log::Error("cannot delete '" + file + "': " + ec.message());
    }
  }
};

std::string NewFile(const fs::path& folder, const char* extension) {
  return (folder / (Cartoons::NewGuid() + extension)).string();
}

// Starts a step's watcher. The step's work ends by itself (a worker, the
// joiner), so the watcher belongs to the engine rather than the runner: a
// runner that goes away meanwhile (its screen left) does not keep the run
// from its final report, which removes its files. A runner gone before the
// step starts ends the run.
void RequireRunner(const Run& run) {
  if (!run.runner.Get()) throw engine::InvalidOperationException("the export's runner is gone");
}

void Watch(const std::shared_ptr<Run>& run, engine::FrameTask task) {
  RequireRunner(*run);
  engine::Engine::Get().tasks().Start(std::move(task));
}

// A clip step: the scene filmed into the clip's file.
SequentialAsync<void>::AsyncOperation ClipStep(std::shared_ptr<Run> run, int phase, const char* scene,
                                               const char* recordName,
                                               std::shared_ptr<ReelSceneExporter::Options> options) {
  return [run, phase, scene, recordName, options](SequentialAsync<void>::ContinueFunc cont) {
    run->Announce(phase);
    if (RequiredDataManager* store = RequiredDataManager::Instance()) {
      store->Push(recordName, std::make_shared<CartoonRequiredData>(run->cartoon));
    }
    // A clip stopped this way never reports: the run ends here, and what
    // it wrote goes with it (no voice has been compressed yet).
    std::weak_ptr<Run> weak = run;
    run->job->CancelAction = [weak] {
      // Held here: the clip's report, which holds the run, goes with the clip.
      std::shared_ptr<Run> r = weak.lock();
      ReelSceneExporter::CancelAll();
      if (r) {
        r->job->MarkAbandoned();
        r->DeleteFiles();
        r->merge.reset();
      }
    };
    // Step by step: the clip's animations follow the film's steps, so it is
    // filmed as fast as its pictures are drawn and encoded, not in its own
    // time.
    ReelSceneExporter::ExportSceneOffline(
        scene, options,
        [run, cont](std::optional<std::string> err) {
          run->job->CancelAction = nullptr;
          run->lastError = err;
          cont(run->GoOn());
        },
        CartoonExporter::CLIP_STEPS_PER_FRAME);
  };
}

}  // namespace

float CartoonExporter::TitleLength() { return PlayerCredits::DISPLAY_CREDIT_TIME + 2.0f * PlayerCredits::FADE_TIME; }

void CartoonExporter::ExportJob::Cancel() {
  _didCancel.store(true, std::memory_order_relaxed);
  // Once: what it stops cannot be stopped again.
  if (auto action = std::exchange(CancelAction, nullptr)) {
    try {
      action();
    } catch (const std::exception& e) {
      engine::Log::Exception(e);
    }
  }
}

void CartoonExporter::SetVideoMergeFactory(std::function<std::unique_ptr<Reelcatch::IVideoMerge>()> factory) {
  MergeFactory() = std::move(factory);
}

std::shared_ptr<const engine::SceneObject> CartoonExporter::CaptureCameraTemplate() {
  static std::shared_ptr<engine::SceneObject> tmpl = [] {
    auto o = engine::SceneObject::CreateDetached("CaptureCamera");
    auto* camera = o->AddComponent<engine::render::Camera>();
    camera->SetOrthographic(true);
    camera->SetClearFlags(engine::render::CameraClearFlags::SolidColor);
    camera->SetBackgroundColor(engine::Color(0.0f, 0.0f, 0.0f, 1.0f));
    auto* capture = o->AddComponent<Reelcatch::ReelCapture>();
    const Reelcatch::Vector2 size = Camera16x9::CalcCaptureSize();
    capture->CaptureOptions()->videoWidth = size.x;
    capture->CaptureOptions()->videoHeight = size.y;
    return o;
  }();
  return tmpl;
}

CartoonExporter::SceneMediaList CartoonExporter::CalcSceneMedia(const Cartoons::Cartoon& cartoon) {
  SceneMediaList list;
  for (const auto& scene : Cartoons::CartoonMethods::Scenes(cartoon)) {
    if (auto media = CalcSceneMedia(scene)) list.push_back(std::move(*media));
  }
  return list;
}

std::optional<CartoonExporter::SceneMedia> CartoonExporter::CalcSceneMedia(const Cartoons::CartoonScene& scene) {
  const auto videos = Cartoons::CartoonSceneMethods::Videos(scene);
  if (videos.empty()) return std::nullopt;
  if (videos.size() > 1) engine::Log::Error("err: we have more than one video file for a scene");
  SceneMedia media;
  media.MusicPath = CalcSceneAbsMusicPath(scene);
  if (auto path = Cartoons::VideoMethods::AbsPath(videos.front())) media.VideoPath = path->string();
  if (auto mic = Cartoons::CartoonSceneMethods::AbsoluteAudioRecordingPath(scene)) media.MicPath = mic->string();
  return media;
}

std::optional<std::string> CartoonExporter::CalcSceneAbsMusicPath(const Cartoons::CartoonScene& scene) {
  auto mood = Cartoons::CartoonSceneMethods::GetMusicMood(scene);
  if (!mood) return std::nullopt;
  return mood->GetAudioClipPath(scene.Intensity);
}

float CartoonExporter::CalcCreditsLength(const Cartoons::Cartoon& cartoon) {
  // Laid out as the credits clip lays them out: at the capture's height.
  const Reelcatch::Vector2 size = Camera16x9::CalcCaptureSize();
  engine::SceneObject* holder = engine::SceneObject::Create("CreditsMeasure");
  struct Gone {
    engine::SceneObject* o;
    ~Gone() { engine::Object::DestroyImmediate(o); }
  } gone{holder};
  holder->SetActive(false);
  holder->AddComponent<engine::ui::RectTransform>()->SetSizeDelta(
      engine::Vector2(static_cast<float>(size.x), static_cast<float>(size.y)));
  EndCredits* credits = EndCredits::Create(holder, static_cast<float>(size.y) * 0.5f + EndCredits::THE_END_DROP);
  PlayerCredits::SetupEndCredits(cartoon, credits);
  return credits->Rect()->sizeDelta().y / PlayerCredits::END_CREDITS_ROLL_SPEED + 5.0f;
}

engine::FrameTask CartoonExporter::WatchCompress(std::shared_ptr<CompressJob> job, std::function<void()> onFinished) {
  while (!job->DidFinish.load(std::memory_order_acquire)) co_await engine::NextFrame();
  onFinished();
}

engine::FrameTask CartoonExporter::WatchMerge(std::shared_ptr<Reelcatch::IVideoMerge> videoMerge,
                                              std::function<void(std::optional<std::string>)> onFinish) {
  auto lastLog = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  for (;;) {
    const Reelcatch::VideoMergeStatus status = videoMerge->Status();
    if (status == Reelcatch::VideoMergeStatus::RUNNING) {
      const auto now = std::chrono::steady_clock::now();
      if (now - lastLog >= std::chrono::seconds(1)) {
        lastLog = now;
        engine::Log::Info("merge progress:" + std::to_string(videoMerge->Progress()));
      }
      co_await engine::NextFrame();
      continue;
    }
    std::optional<std::string> error;
    if (status == Reelcatch::VideoMergeStatus::ERROR) {
      if (auto* ffmpeg = dynamic_cast<Reelcatch::FfmpegVideoMerge*>(videoMerge.get())) {
        engine::Log::Error("the video joiner failed: " + ffmpeg->Error());
      }
      error = "unknown error merging video";
    } else {
      // A joiner that never ran reads UNKNOWN too: only a file counts.
      std::error_code ec;
      const auto bytes = fs::file_size(videoMerge->OutputPath(), ec);
      if (ec || bytes == 0) error = "unknown error merging video";
    }
    onFinish(error);
    co_return;
  }
}

std::shared_ptr<CartoonExporter::ExportJob> CartoonExporter::ExportVideo(engine::Component* runner,
                                                                         const Cartoons::Cartoon& cartoon,
                                                                         SceneMediaList sceneMedia,
                                                                         const std::string& path,
                                                                         ExportUpdate exportUpdate,
                                                                         Finished onFinished) {
  auto run = std::make_shared<Run>();
  run->merge = MergeFactory() ? MergeFactory()() : Reelcatch::VideoMerge::Make();
  run->merge->SetOutputPath(path);
  run->outputPath = path;
  run->folder = fs::path(path).parent_path();
  std::error_code ec;
  if (run->folder.empty() || !fs::is_directory(run->folder, ec)) {
    throw engine::InvalidOperationException("exporting to path with invalid directory");
  }
  run->cartoon = cartoon;
  run->media = std::move(sceneMedia);
  run->runner = runner;
  run->update = std::move(exportUpdate);
  run->finished = std::move(onFinished);

  auto clipOptions = [&](float length) {
    auto o = std::make_shared<ReelSceneExporter::Options>();
    o->SetLength(length);
    o->SetOutputPath(NewFile(run->folder, ".mp4"));
    o->SetCaptureSize(Camera16x9::CalcCaptureSize());
    o->SetCaptureLayer(CAPTURE_LAYER);
    o->SetCameraTemplate(CaptureCameraTemplate());
    return o;
  };
  run->titleOptions = clipOptions(TitleLength());
  const float creditsLength = CalcCreditsLength(cartoon);
  run->creditsOptions = clipOptions(creditsLength);
  run->toDelete = {run->titleOptions->OutputPath(), run->creditsOptions->OutputPath()};
  run->estimate = creditsLength + TitleLength() + 0.5f * Cartoons::CartoonMethods::Duration(cartoon);
  run->job = std::make_shared<ExportJob>();

  SequentialAsync<void> steps;
  steps.Add(ClipStep(run, 0, TITLE_SCENE, TITLE_REQUIREDDATA_NAME, run->titleOptions));
  steps.Add(ClipStep(run, 1, CREDITS_SCENE, CREDITS_REQUIREDDATA_NAME, run->creditsOptions));
  steps.Add([run](SequentialAsync<void>::ContinueFunc cont) {
    run->Announce(2);
    // Before the worker is queued: a run that ends here has no worker
    // writing into its list of files.
    RequireRunner(*run);
    auto job = std::make_shared<CompressJob>();
    // A headless frame lets the whole compression finish before the next.
    auto token = std::make_shared<engine::WorkerJobs::Token>(engine::WorkerJobs::Begin("compressing the voices"));
    engine::ThreadPool::Shared().Enqueue([run, job, token] {
      try {
        for (SceneMedia& media : run->media) {
          if (run->job->DidCancel() || !media.MicPath) continue;
          const std::string destination = NewFile(run->folder, ".wav");
          run->toDelete.push_back(destination);
          try {
            CompressedVideoMerge::CompressWav(*media.MicPath, destination);
            media.MicPath = destination;
          } catch (const CompressedVideoMerge::UnreadableVoice& e) {
            // Only the voice is lost: the scene goes into the film in silence.
            engine::Log::Error(std::string(e.what()) + "; its scene is exported without it");
            media.MicPath.reset();
          }
        }
      } catch (const std::exception& e) {
        job->Error = e.what();
      }
      job->DidFinish.store(true, std::memory_order_release);
      token->End();
    });
    Watch(run, WatchCompress(job, [run, job, cont] {
      run->lastError = job->Error;
      cont(run->GoOn());
    }));
  });
  steps.Add([run](SequentialAsync<void>::ContinueFunc cont) {
    run->Announce(3);
    run->merge->AddVideoAudioMusic(run->titleOptions->OutputPath(), "", "");
    for (const SceneMedia& media : run->media) {
      run->merge->AddVideoAudioMusic(media.VideoPath, media.MicPath.value_or(""), media.MusicPath.value_or(""));
    }
    run->merge->AddVideoAudioMusic(run->creditsOptions->OutputPath(), "", "");
    run->merge->Start();
    Watch(run, WatchMerge(run->merge, [run, cont](std::optional<std::string> err) {
      run->lastError = err;
      cont(run->GoOn());
    }));
  });
  steps.Run([run](bool didComplete) {
    run->reported = true;
    run->DeleteFiles();
    // The joiner (and its thread) goes with the run.
    run->merge.reset();
    Finished finished = std::move(run->finished);
    if (!finished) return;
    if (didComplete) {
      finished(run->lastError);
    } else if (run->lastError) {
      finished(run->lastError);
    } else {
      finished(std::string(run->job->DidCancel() ? "export canceled" : "unknown error, unable to complete export"));
    }
  });
  return run->job;
}

}  // namespace Skitmaster
