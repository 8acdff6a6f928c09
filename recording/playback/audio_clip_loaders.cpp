/*
 * Delivers voice clips either from memory, inside the call, or from a WAV file through a frame
 * task that waits for a running save, reads on a worker thread and then builds the clip. Failures
 * reach the caller as text through the same callback. A separate task plays and then pauses an
 * audio source to get its clip ready.
 */
#include "recording/playback/audio_clip_loaders.h"

#include <exception>
#include <filesystem>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "framework/async/async.h"
#include "framework/sound/wav.h"

namespace Skitmaster {

std::shared_ptr<PassAudioClipLoader> PassAudioClipLoader::Make(std::shared_ptr<engine::AudioClip> clip,
                                                               std::string absPath) {
  engine::Log::Info("PassAudioClipLoader.Make");
  return std::make_shared<PassAudioClipLoader>(std::move(clip), std::move(absPath));
}

void PassAudioClipLoader::LoadAudioClip(const std::string& absPath, Callback callback) {
  // The paths are compared as plain text, so another spelling of the same file is refused.
  if (absPath == _absPath) {
    callback(std::nullopt, _clip);
  } else {
    callback(std::string(kWrongPathError), nullptr);
  }
}

std::shared_ptr<WWWAudioClipLoader> WWWAudioClipLoader::Make(engine::Component* runner) {
  return std::make_shared<WWWAudioClipLoader>(runner);
}

namespace {

// The samples of a WAV, read on a worker thread; the clip is made on the
// main thread.
struct WavSamples {
  std::vector<float> samples;
  int channels = 1;
  int frequency = 44100;
};

// Samples take two bytes each, so 88200 data bytes make room for 44100. Read may deliver less than
// asked, hence the loop. When it throws, its count is lost and the total is taken from the bytes
// consumed. The final trim drops an incomplete frame: 7 stereo samples become 6.
WavSamples ReadWav(const std::string& path) {
  WavReader reader(path);
  WavSamples out;
  out.channels = reader.Channels();
  out.frequency = reader.SampleRate();
  out.samples.resize(reader.DataSize() / 2);
  std::size_t filled = 0;
  try {
    while (filled < out.samples.size()) {
      const int n = reader.Read(out.samples.data() + filled, static_cast<int>(out.samples.size() - filled));
      if (n <= 0) break;
      filled += static_cast<std::size_t>(n);
    }
  } catch (const engine::EndOfStreamException&) {
    // Logged by the reader, naming the file; what it read is in the buffer.
    filled = reader.Consumed() / 2;
  }
  // A file cut short plays what it holds, in whole frames.
  out.samples.resize(filled - filled % static_cast<std::size_t>(out.channels));
  reader.Dispose();
  return out;
}

engine::FrameTask LoadWav(std::string path, IAudioClipLoader::Callback callback) {
  auto saved = engine::While([path] { return SavWav::IsSaving(path); });
  co_await std::move(saved);
  auto onRead = [path, callback](WavSamples wav) {
    std::shared_ptr<engine::AudioClip> clip;
    // Only the creation of the clip is guarded. The success callback stays outside, so an
    // exception thrown by it cannot lead to a second call with an error.
    try {
      clip = engine::AudioClip::Create(std::filesystem::path(path).stem().string(), std::move(wav.samples),
                                       wav.channels, wav.frequency);
    } catch (const std::exception& e) {
      callback(std::string(e.what()), nullptr);
      return;
    }
    callback(std::nullopt, std::move(clip));
  };
  auto onError = [callback](std::exception_ptr error) {
    std::string text = "unable to read the recording";
    // Rethrowing is how the message is got out of an exception_ptr; anything not derived from
    // std::exception keeps the general text.
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      text = e.what();
    } catch (...) {
    }
    callback(text, nullptr);
  };
  auto read = ThreadPoolAsync::Do<WavSamples>([path] { return ReadWav(path); }, onRead, onError);
  co_await std::move(read);
}

}  // namespace

void WWWAudioClipLoader::LoadAudioClip(const std::string& absPath, Callback callback) {
  engine::Component* runner = _runner.Get();
  if (!runner) {
    callback(std::string("no component to load the recording on"), nullptr);
    return;
  }
  runner->StartTask(LoadWav(absPath, std::move(callback)));
}

engine::FrameTask AudioUtils::WaitForAudioClip(engine::AudioSource* source, std::function<void()> onComplete,
                                               float timeout) {
  engine::Ref<engine::AudioSource> ref(source);
  const double start = engine::Time::realtimeSinceStartup();
  if (source) source->Play();
  for (;;) {
    // The source may be destroyed between frames, so it is fetched again on each pass. A lost
    // source, a missing clip, a ready clip and the timeout all end in the same onComplete, which
    // is not told which it was.
    engine::AudioSource* s = ref.Get();
    if (!s || !s->clip() || s->clip()->isReadyToPlay()) break;
    if (engine::Time::realtimeSinceStartup() - start >= timeout) break;
    co_await engine::NextFrame();
  }
  if (engine::AudioSource* s = ref.Get()) s->Pause();
  if (onComplete) onComplete();
}

}  // namespace Skitmaster
