#include "recording/record/take.h"

#include <set>
#include <utility>

#include "data/db/cartoon_tool.h"
#include "data/db/data_files.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/texture.h"
#include "engine/tasks/frame_task.h"
#include "platform/capture/reel_capture.h"
#include "recording/record/cartoon_recorder.h"
#include "stage/cameras/cameras.h"
#include "stage/canvas/skit_canvas.h"

namespace Skitmaster {

using engine::Log;

namespace {

// Scenes whose take is saving its voice.
std::multiset<int>& Ending() {
  static std::multiset<int> scenes;
  return scenes;
}

std::string Describe(const std::exception_ptr& error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const StartRecordingException& e) {
    return e.Reason();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return "unknown failure";
}

}  // namespace

Take::Take(Cartoons::CartoonQueries db, const Cartoons::CartoonScene& scene) : _db(db), _scene(scene) {}

Take::~Take() {
  if (_state == EState::Running) {
    Log::Error("a take was dropped while running; it is discarded");
    Stop(nullptr, false, nullptr);
  }
  DestroyCaptureCamera();
}

bool Take::IsEnding(int sceneId) { return Ending().contains(sceneId); }

std::shared_ptr<Take> Take::Start(Cartoons::CartoonQueries db, SkitCanvas& stage, const Cartoons::CartoonScene& scene,
                                  ICharacterEventSerializerFactory& factory, bool withCapture) {
  std::shared_ptr<Take> take(new Take(db, scene));
  take->_stage = &stage;
  if (withCapture) take->MakeCaptureCamera(stage);
  try {
    take->_voice = CartoonRecorder::StartRecording(db, stage, take->_scene, take->_capture.Get(), factory,
                                                   take->_startTime, take->_videoPath);
  } catch (...) {
    // The recorder has undone its own part; the camera goes with the take.
    take->_state = EState::Discarded;
    take->DestroyCaptureCamera();
    throw;
  }
  return take;
}

void Take::MakeCaptureCamera(SkitCanvas& stage) {
  engine::render::Camera* stageCamera = stage.RenderCamera();
  if (!stageCamera) return;
  // A camera that sees what the stage camera sees, into a picture of the
  // capture's size.
  engine::SceneObject* object = engine::SceneObject::Create(CAPTURE_CAMERA_NAME, stageCamera->sceneObject());
  auto* camera = object->AddComponent<engine::render::Camera>(*stageCamera);
  const Reelcatch::Vector2 size = Camera16x9::CalcCaptureSize();
  camera->SetRect(engine::Rect(0.0f, 0.0f, 1.0f, 1.0f));
  camera->SetTargetTexture(std::make_shared<engine::render::RenderTexture>(size.x, size.y, 24));
  camera->ResetAspect();
  camera->SetEnabled(true);
  auto* capture = object->AddComponent<Reelcatch::ReelCapture>();
  capture->CaptureOptions()->videoWidth = size.x;
  capture->CaptureOptions()->videoHeight = size.y;
  _captureObject = object;
  _capture = capture;
}

void Take::DestroyCaptureCamera() {
  if (engine::SceneObject* object = _captureObject.Get()) {
    if (auto* camera = object->GetComponent<engine::render::Camera>()) camera->SetEnabled(false);
    engine::Object::Destroy(object);
  }
  _captureObject = {};
  _capture = {};
}

engine::render::Camera* Take::CaptureCamera() const {
  engine::SceneObject* object = _captureObject.Get();
  return object ? object->GetComponent<engine::render::Camera>() : nullptr;
}

std::exception_ptr Take::CaptureError() const {
  Reelcatch::ReelCapture* capture = _capture.Get();
  return IsRunning() && capture ? capture->Exception() : nullptr;
}

void Take::Stop(engine::Component* runner, bool keep, EndCallback onEnd) {
  if (_state != EState::Running) return;
  _state = EState::Saving;
  try {
    CartoonRecorder::StopRecordingResult result =
        CartoonRecorder::StopRecording(_db, _stage.Get(), _startTime, _scene, _capture.Get(), _voice, _videoPath, keep);
    _duration = result.recordingDuration;
    _voice = result.trimmedAudioClip;
    _saveJob = result.saveJob;
    _voicePath = result.wavRelPath;
  } catch (...) {
    _stopFailure = Describe(std::current_exception());
    // What the stop did finish still names its files; the voice, if its
    // save began, is deleted once written.
    _saveJob = nullptr;
  }
  // The video is complete (or given up); its camera is not needed any more.
  DestroyCaptureCamera();
  // The scene row does not name the voice yet.
  _scene.AudioRecordingPath.reset();
  if (!keep) {
    Discard("the take was discarded", onEnd);
    return;
  }
  if (!_stopFailure.empty()) {
    Discard(_stopFailure, onEnd);
    return;
  }
  if (!_saveJob) {
    Discard("the voice could not be saved", onEnd);
    return;
  }
  Ending().insert(_scene.Id);
  if (!runner) {
    SavWav::WaitForSave(SavWav::CalcAbsPath(_voicePath));
    Finish(onEnd);
    return;
  }
  std::shared_ptr<Take> self = shared_from_this();
  runner->StartTask([](std::shared_ptr<Take> take, EndCallback done) -> engine::FrameTask {
    while (!take->_saveJob->IsDone()) co_await engine::NextFrame();
    take->Finish(done);
  }(std::move(self), std::move(onEnd)));
}

void Take::Finish(const EndCallback& onEnd) {
  Ending().erase(Ending().find(_scene.Id));
  if (std::optional<std::string> error = _saveJob->Error()) {
    Discard("the voice could not be saved: " + *error, onEnd);
    return;
  }
  // Every file of the take is complete: the row may name the voice now.
  Cartoons::CartoonScene kept = _scene;
  kept.AudioRecordingPath = _voicePath;
  try {
    _db.Save(kept);
  } catch (const std::exception& e) {
    Discard(std::string("the voice could not be named: ") + e.what(), onEnd);
    return;
  }
  _scene = std::move(kept);
  _state = EState::Kept;
  if (onEnd) onEnd(EEnd::Kept, {});
}

void Take::Discard(const std::string& reason, const EndCallback& onEnd) {
  _state = EState::Discarded;
  Log::Error("the take of scene " + std::to_string(_scene.Id) + " is not kept: " + reason);
  try {
    _db.ClearRecording(_scene);
  } catch (const std::exception& e) {
    // What is left is swept when the scene is next opened or at start-up.
    Log::Error(std::string("the take's rows could not be cleared: ") + e.what());
  }
  // The video, whole or cut off, when no row names it (a take lost before
  // its video was named).
  if (!_videoPath.empty()) {
    bool named = true;
    try {
      named = _db.NamesFile(_videoPath);
    } catch (const std::exception& e) {
      Log::Error(std::string("the take's video is left for the sweep: ") + e.what());
    }
    if (!named) {
      if (const auto file = Cartoons::DataFilePath(_videoPath)) Cartoons::DeleteFileQuietly(*file);
    }
  }
  // A voice written after all, or being written: no row names it.
  if (!_voicePath.empty()) {
    if (_saveJob && !_saveJob->IsDone()) {
      SavWav::WaitForSave(SavWav::CalcAbsPath(_voicePath));
    }
    bool named = false;
    try {
      named = _db.NamesFile(_voicePath);
    } catch (const std::exception& e) {
      Log::Error(std::string("the take's voice is left for the sweep: ") + e.what());
      named = true;
    }
    if (!named) {
      if (const auto file = Cartoons::DataFilePath(_voicePath)) Cartoons::DeleteFileQuietly(*file);
    }
  }
  _voice.reset();
  if (onEnd) onEnd(EEnd::Discarded, reason);
}

}  // namespace Skitmaster
