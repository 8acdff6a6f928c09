#pragma once
// Take: one recording of a scene on the stage, from its start to its end.
//
// It owns what the take needs: the scene row, the microphone clip, the start
// time, the capture of the take's video with the camera that films it (both
// made for the take and gone with it), and the recording groups that
// CartoonRecorder opened. It ends in one of two ways:
//   - kept: the event files are closed, the video is complete, the voice WAV
//     is on disk, and only then does the scene row name the voice; the scene
//     counts as recorded from that moment;
//   - discarded: nothing of the take is left, neither rows nor files.
// The scene row naming the voice is the take's last write. A take cut off
// before it (the app killed, a failure the sweep could not undo) leaves a
// scene without a voice, whose leftovers SweepInterruptedTake removes.
//
//   auto take = Take::Start(db, stage, scene, factory);   // throws StartRecordingException
//   ... each frame: if (take->CaptureError()) take->Stop(runner, false, onEnd);
//   take->Stop(runner, true, [](Take::EEnd end, const std::string& why) { ... });
//
// Main thread only.
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "data/db/cartoon_queries.h"
#include "data/db/rows.h"
#include "engine/core/scene_object.h"
#include "framework/sound/wav.h"

namespace engine {
class AudioClip;
class Component;
}  // namespace engine

namespace engine::render {
class Camera;
}

namespace Reelcatch {
class ReelCapture;
}

namespace Skitmaster {

class ICharacterEventSerializerFactory;
class SkitCanvas;

class Take : public std::enable_shared_from_this<Take> {
 public:
  enum class EEnd { Kept, Discarded };
  using EndCallback = std::function<void(EEnd end, const std::string& reason)>;
  // The name of the capture camera's object, under the stage's camera.
  static constexpr const char* CAPTURE_CAMERA_NAME = "CaptureCamera";

  // Starts a take of `scene` on `stage`. With `withCapture` and a stage
  // camera, a capture camera is made beside the stage camera and films the
  // take into its video. Throws StartRecordingException when the start
  // fails; nothing of it is left then (capture camera included).
  static std::shared_ptr<Take> Start(Cartoons::CartoonQueries db, SkitCanvas& stage,
                                     const Cartoons::CartoonScene& scene, ICharacterEventSerializerFactory& factory,
                                     bool withCapture = true);
  ~Take();
  Take(const Take&) = delete;
  Take& operator=(const Take&) = delete;

  bool IsRunning() const { return _state == EState::Running; }
  bool HasEnded() const { return _state == EState::Kept || _state == EState::Discarded; }
  // The capture's failure during the take, or null.
  std::exception_ptr CaptureError() const;
  double StartTime() const { return _startTime; }
  // The scene row as the take left it (its voice named once kept).
  const Cartoons::CartoonScene& Scene() const { return _scene; }
  // The microphone clip while running; the trimmed voice once stopped.
  const std::shared_ptr<engine::AudioClip>& VoiceClip() const { return _voice; }
  float Duration() const { return _duration; }
  engine::render::Camera* CaptureCamera() const;

  // Ends the take; only the first call does anything, and it never throws.
  // `keep` false discards it (a failed capture). `onEnd` runs exactly once:
  // at once for a discarded take, and for a kept one when its voice is on
  // disk and named, a few frames later on `runner` (a component that
  // outlives the caller when the caller is going away). Without a runner
  // the voice is waited for at once.
  void Stop(engine::Component* runner, bool keep, EndCallback onEnd);

  // Whether a take of the scene is ending now (its voice still being
  // saved): the sweep must leave that scene alone.
  static bool IsEnding(int sceneId);

 private:
  enum class EState { Running, Saving, Kept, Discarded };
  Take(Cartoons::CartoonQueries db, const Cartoons::CartoonScene& scene);
  void MakeCaptureCamera(SkitCanvas& stage);
  void DestroyCaptureCamera();
  // Waits for the voice, then keeps or discards.
  void Finish(const EndCallback& onEnd);
  void Discard(const std::string& reason, const EndCallback& onEnd);

  Cartoons::CartoonQueries _db;
  Cartoons::CartoonScene _scene;
  EState _state = EState::Running;
  double _startTime = 0.0;
  float _duration = 0.0f;
  std::shared_ptr<engine::AudioClip> _voice;
  std::string _voicePath;  // relative; the save's target
  std::string _videoPath;  // relative; the capture's file
  std::shared_ptr<SavWav::IJob> _saveJob;
  std::string _stopFailure;  // the first failure of the stop, if any
  engine::Ref<SkitCanvas> _stage;  // the stage the take began on
  engine::Ref<engine::SceneObject> _captureObject;
  engine::Ref<Reelcatch::ReelCapture> _capture;
};

}  // namespace Skitmaster
