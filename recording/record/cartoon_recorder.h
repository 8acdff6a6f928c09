#pragma once
// CartoonRecorder: starts and ends a take for the record screen.
//
// A start turns the microphone on, gives the scene fresh event-file paths and
// one CharacterScript row per character on the stage, opens one event file
// per recordable group (each writes its opening snapshot at once) and starts
// the stage's video capture; its database changes form one transaction. A
// start that fails undoes all of it (microphone and capture stopped,
// recorders removed, the files it made deleted, the rows rolled back, the
// scene row read again) and throws StartRecordingException, whose text is the
// alert the record screen shows.
//
// A stop ends the microphone, the capture and every group's event file, cuts
// the voice to the take's length, normalises it and writes it as a WAV on
// the thread pool. The scene object names the WAV at once; its database row
// is left alone: the take (Take) names the voice there once the file is
// complete. Each of those steps runs even when an earlier one failed; the
// first failure is thrown at the end.
//
// The class keeps no state: the caller keeps the microphone clip and the
// start time between the two calls. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/db/cartoon_queries.h"
#include "data/db/rows.h"
#include "engine/core/exception.h"
#include "framework/sound/wav.h"

namespace engine {
class AudioClip;
}

namespace Reelcatch {
class ICapture;
}

namespace Skitmaster {

class ICharacterEventSerializerFactory;
class ICharacterEventWriter;
class RecordableGroup;
class SkitCanvas;

// A take that could not start; everything the start had done is undone.
// what() is the alert's text; Reason() is the failure that stopped it.
class StartRecordingException : public engine::Exception {
 public:
  explicit StartRecordingException(std::string reason);
  const std::string& Reason() const { return _reason; }

 private:
  std::string _reason;
};

class CartoonRecorder {
 public:
  // Seconds of voice the microphone clip holds (a take lasts at most 60).
  static constexpr int MAX_REC_DURATION = 120;
  static constexpr int MICROPHONE_FREQUENCY = 44100;
  static constexpr const char* UNABLE_TO_RECORD = "Unable to Record Cartoon";

  struct StopRecordingResult {
    float recordingDuration = 0.0f;  // seconds
    std::shared_ptr<engine::AudioClip> trimmedAudioClip;
    // The WAV writer; null when the voice could not be saved.
    std::shared_ptr<SavWav::IJob> saveJob;
    // The WAV's path relative to the data folder; empty when not saved.
    std::string wavRelPath;
  };

  // Starts a take on the stage and returns the microphone clip; the take's
  // start on the real-time clock goes to `startRecordTime`, and the path of
  // its video (relative to the data folder) to `videoRelPath`. `capture` may
  // be null (a warning is logged, the video row is still made at the stop).
  // Throws StartRecordingException when anything fails.
  static std::shared_ptr<engine::AudioClip> StartRecording(Cartoons::CartoonQueries db, SkitCanvas& skitCanvas,
                                                           Cartoons::CartoonScene& sceneScript,
                                                           Reelcatch::ICapture* capture,
                                                           ICharacterEventSerializerFactory& factory,
                                                           double& startRecordTime, std::string& videoRelPath);
  // Ends the take that StartRecording began (exactly once per take). With
  // `saveVoice` false (a take being thrown away) no WAV is written. The
  // `Video` row naming `videoRelPath` is made only here, once the capture has
  // stopped with its file complete, and only for a take that is kept: a take
  // lost on the way (a full disk) never leaves a row naming a broken video.
  // `skitCanvas` is the stage the take began on, null once it has gone (its
  // groups went with it).
  static StopRecordingResult StopRecording(Cartoons::CartoonQueries db, SkitCanvas* skitCanvas,
                                           double startRecordTime,
                                           Cartoons::CartoonScene& sceneScript, Reelcatch::ICapture* capture,
                                           const std::shared_ptr<engine::AudioClip>& audioClip,
                                           const std::string& videoRelPath, bool saveVoice = true);

  // A writer on the data folder's `relPath`, its folder made first; the file
  // and its header exist when this returns.
  static std::unique_ptr<ICharacterEventWriter> MakeEventWriter(ICharacterEventSerializerFactory& factory,
                                                                 const std::string& relPath);
  // A new clip "TrimmedClip" of the first floor(frequency x duration x
  // channels) values of the clip (no more than it holds), normalised.
  static std::shared_ptr<engine::AudioClip> TrimAndNormalizeAudio(const engine::AudioClip& audioClip,
                                                                  float duration);
  // Scales the samples to an RMS of 0.25 unless that would take the loudest
  // one past full scale; then the loudest ends at 1. Returns the gain.
  static float Normalize(std::vector<float>& samples);
};

}  // namespace Skitmaster
