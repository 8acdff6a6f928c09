#pragma once
// Getting a scene's voice recording as an audio clip, and making a music
// clip ready before a scene starts. A loader calls its callback exactly once:
// (no error, the clip) on success, (the error text, null) on failure.
//
//   auto loader = WWWAudioClipLoader::Make(screen);
//   loader->LoadAudioClip(voicePath, [](std::optional<std::string> error, std::shared_ptr<AudioClip> clip) { ... });
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/tasks/frame_task.h"

namespace engine {
class AudioClip;
}

namespace Skitmaster {

class IAudioClipLoader {
 public:
  using Callback = std::function<void(std::optional<std::string> error, std::shared_ptr<engine::AudioClip> clip)>;
  virtual ~IAudioClipLoader() = default;
  virtual void LoadAudioClip(const std::string& absPath, Callback callback) = 0;
};

// Hands back the clip of a take still in memory, for the path it was
// primed for; any other path is refused. Answers inside the call.
class PassAudioClipLoader final : public IAudioClipLoader {
 public:
  static constexpr const char* kWrongPathError = "pass audio clip needs the same path he's been primed for";

  static std::shared_ptr<PassAudioClipLoader> Make(std::shared_ptr<engine::AudioClip> clip, std::string absPath);
  PassAudioClipLoader(std::shared_ptr<engine::AudioClip> clip, std::string absPath)
      : _clip(std::move(clip)), _absPath(std::move(absPath)) {}

  void LoadAudioClip(const std::string& absPath, Callback callback) override;

 private:
  std::shared_ptr<engine::AudioClip> _clip;
  std::string _absPath;
};

// Reads a voice WAV from its file (no URL: the path is used as it stands),
// whole, off the main thread, after any save of that file in progress has
// finished. The callback runs on the main thread, in a frame task of the
// runner component; it does not run once the runner is gone.
class WWWAudioClipLoader final : public IAudioClipLoader {
 public:
  static std::shared_ptr<WWWAudioClipLoader> Make(engine::Component* runner);
  explicit WWWAudioClipLoader(engine::Component* runner) : _runner(runner) {}

  void LoadAudioClip(const std::string& absPath, Callback callback) override;

 private:
  engine::Ref<engine::Component> _runner;
};

class AudioUtils {
 public:
  // Starts `source` playing (so its clip's data is prepared), waits while
  // the clip is not ready and fewer than `timeout` seconds of real time have
  // passed, then pauses the source and calls `onComplete` once. A source
  // without a clip completes in the first step. The caller starts the task.
  static engine::FrameTask WaitForAudioClip(engine::AudioSource* source, std::function<void()> onComplete,
                                            float timeout);
};

}  // namespace Skitmaster
