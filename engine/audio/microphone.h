#pragma once
// Microphone: records one device into a mono audio clip that fills as the
// voice comes in. The voice comes from an SDL2 capture device, or from a
// scripted source that plays a given sound file as the voice, paced by the
// frame clock (for tests, demos and `--mic FILE.wav`). Headless runs without
// a scripted file record silence.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/async_operation.h"

namespace engine {

class AudioClip;

class Microphone {
 public:
  static constexpr int kMaxLengthSeconds = 3600;

  // Names of the recording devices; "" (or any of these) may be passed as
  // deviceName below, "" meaning the default device.
  static std::vector<std::string> devices();
  // Starts recording into a new clip of `lengthSec` seconds at `frequency`
  // Hz. A looping recording wraps round to the clip's start; otherwise it
  // ends when the clip is full. Restarting a running recording starts anew.
  static std::shared_ptr<AudioClip> Start(const std::string& deviceName, bool loop, int lengthSec, int frequency);
  static void End(const std::string& deviceName);
  static bool IsRecording(const std::string& deviceName);
  // The sample frame of the clip that the next voice goes to (0 when not
  // recording).
  static int GetPosition(const std::string& deviceName);

  // The user's permission to record (engine/core/user_authorization.h).
  static bool HasUserAuthorization();
  static AsyncOperation RequestUserAuthorization();
  static void SetUserAuthorization(bool granted);

  // Takes the voice from `wavPath` from the next Start on, whatever the host
  // configured; UseDefaultSource goes back to the host's choice.
  static void UseScriptedSource(std::string wavPath);
  static void UseDefaultSource();
};

// Where a recording's samples come from.
class MicrophoneSource {
 public:
  virtual ~MicrophoneSource() = default;
  virtual std::string name() const = 0;
  // Raises an Exception when the source cannot deliver.
  virtual void Open(int frequency) = 0;
  // Appends every mono sample that has arrived since the last call.
  virtual void Take(std::vector<float>& out) = 0;
};

// The mixer's recording state; the Microphone calls land here.
class MicrophoneRecorder {
 public:
  MicrophoneRecorder();
  ~MicrophoneRecorder();

  std::shared_ptr<AudioClip> Start(bool loop, int lengthSec, int frequency, const std::string& deviceName);
  void End();
  bool IsRecording() const { return recording_; }
  int GetPosition() const { return recording_ ? position_ : 0; }
  std::vector<std::string> Devices() const;
  // Moves the voice that has arrived into the clip; once a frame.
  void Pump();

 private:
  std::unique_ptr<MicrophoneSource> MakeSource(const std::string& deviceName) const;

  std::unique_ptr<MicrophoneSource> source_;
  std::shared_ptr<AudioClip> clip_;
  std::vector<float> pending_;
  int position_ = 0;
  bool loop_ = false;
  bool recording_ = false;
};

}  // namespace engine
