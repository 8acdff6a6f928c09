/*
 * Turns the microphone, the recordable groups and the video capture on together and off again,
 * with the database rows that name their files. StartRecording notes its progress in a
 * StartedTake, and its catch block hands the scene row to Undo, which reverses what was noted.
 * StopRecording works the other way: it runs its steps through Guarded, so one failure does not
 * keep later steps from running, and rethrows the first at the end. Between the two calls the
 * caller holds the clip, the start time and the video path. TrimAndNormalizeAudio and Normalize
 * turn the microphone clip into the voice that is saved.
 */
#include "recording/record/cartoon_recorder.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <optional>
#include <sstream>

#include "data/db/cartoon_methods.h"
#include "data/db/cartoon_tool.h"
#include "data/db/data_files.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/microphone.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "platform/capture/reel_capture.h"
#include "recording/events/event_files.h"
#include "recording/groups/recordable_group.h"
#include "stage/canvas/skit_canvas.h"
#include "stage/characters/character.h"
#include "stage/settings/background.h"

namespace Skitmaster {

namespace fs = std::filesystem;

namespace {

// Turns a path the data layer refuses into an exception. Inside StartRecording that becomes an
// ordinary failed start, with the undo that goes with it.
fs::path DataFile(const std::string& relPath) {
  std::optional<fs::path> full = Cartoons::DataFilePath(relPath);
  if (!full) throw engine::ArgumentException("not a path in the data folder: " + relPath);
  return *full;
}

// Runs one step of a stop or a clean-up; a failure is logged and the first
// one kept.
template <typename F>
void Guarded(std::exception_ptr& first, F&& step) {
  try {
    step();
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
    // Later failures are logged but not kept, so the caller learns of the earliest one, which may
    // have caused the rest.
    if (!first) first = std::current_exception();
  }
}

// What a start has done so far, so that a failure can undo exactly that.
struct StartedTake {
  explicit StartedTake(Cartoons::CartoonQueries rows) : db(rows) {}
  Cartoons::CartoonQueries db;
  bool inTransaction = false;
  std::vector<RecordableGroup*> recordingGroups;
  std::vector<fs::path> files;
  Reelcatch::ICapture* runningCapture = nullptr;

  void Undo(Cartoons::CartoonScene& sceneScript) {
    // Failures in here are logged and then dropped: the exception the caller must see is the one
    // that made the start fail.
    std::exception_ptr ignored;
    Guarded(ignored, [&] { engine::Microphone::End(""); });
    if (runningCapture) Guarded(ignored, [&] { runningCapture->StopCapturing(); });
    // Recorders go before the files are deleted, since they hold the writers that have those files
    // open.
    for (RecordableGroup* group : recordingGroups) Guarded(ignored, [&] { group->RemoveRecorders(); });
    for (const fs::path& file : files) Cartoons::DeleteFileQuietly(file);
    if (inTransaction) Guarded(ignored, [&] { db.Rollback(); });
    // Comes after the rollback, so the row read back is the one from before the start. This drops
    // the new script paths and the cleared music from the caller's object. When no row is found,
    // the object keeps its changes.
    Guarded(ignored, [&] {
      if (std::optional<Cartoons::CartoonScene> stored = db.FindScene(sceneScript.Id)) {
        sceneScript = *stored;
      }
    });
  }
};

}  // namespace

StartRecordingException::StartRecordingException(std::string reason)
    : engine::Exception(CartoonRecorder::UNABLE_TO_RECORD), _reason(std::move(reason)) {}

std::unique_ptr<ICharacterEventWriter> CartoonRecorder::MakeEventWriter(ICharacterEventSerializerFactory& factory,
                                                                        const std::string& relPath) {
  const fs::path full = DataFile(relPath);
  // The folder must exist before the factory opens the file. A folder that is already there is no
  // error.
  fs::create_directories(full.parent_path());
  return factory.MakeWriter(full.string());
}

std::shared_ptr<engine::AudioClip> CartoonRecorder::StartRecording(Cartoons::CartoonQueries db,
                                                                   SkitCanvas& skitCanvas,
                                                                   Cartoons::CartoonScene& sceneScript,
                                                                   Reelcatch::ICapture* capture,
                                                                   ICharacterEventSerializerFactory& factory,
                                                                   double& startRecordTime,
                                                                   std::string& videoRelPath) {
  StartedTake take(db);
  try {
    std::shared_ptr<engine::AudioClip> clip =
        engine::Microphone::Start("", false, MAX_REC_DURATION, MICROPHONE_FREQUENCY);
    // Read right after the microphone starts, because this one value is the time origin for every
    // recorder and for the duration worked out at the stop. Slow work placed between the two lines
    // would shift the events against the voice.
    startRecordTime = engine::Time::realtimeSinceStartup();

    db.Begin();
    take.inTransaction = true;
    // Set before the loop because the Camera group takes its file path from the scene row.
    sceneScript.CameraScriptPath = Cartoons::CartoonTool::MakeCameraBinRelPath();
    Cartoons::CartoonSceneMethods::ClearMusic(sceneScript);

    for (RecordableGroup* group : RecordableGroup::StageGroups(&skitCanvas)) {
      std::string relPath;
      switch (group->Type()) {
        case RecordableGroup::EType::Character: {
          auto* character = group->GetComponent<Character>();
          if (!character) {
            throw engine::InvalidOperationException("the character group \"" + group->sceneObject()->name() +
                                                    "\" has no character");
          }
          Cartoons::CharacterScript row =
              Cartoons::CartoonTool::MakeNewCharacterScript(character->CharacterId(), sceneScript.Id);
          db.Add(row);
          relPath = *row.ScriptPath;
          break;
        }
        case RecordableGroup::EType::Background:
          sceneScript.BackgroundScriptPath = Cartoons::CartoonTool::MakeBackgroundBinRelPath();
          relPath = *sceneScript.BackgroundScriptPath;
          break;
        case RecordableGroup::EType::Camera:
          relPath = *sceneScript.CameraScriptPath;
          break;
        default:
          engine::Log::Error("Unhandled RecordableGroup.Name: " + RecordableGroup::TypeName(group->Type()));
          // Continues the loop over the groups, not the switch: a group of an unhandled type gets
          // no file and no recorders, and the take goes on without it.
          continue;
      }
      // Noted before the writer is made, so a file left by a writer that fails halfway is deleted
      // too. The group is likewise noted before AddRecorders, which may throw with some recorders
      // already added.
      take.files.push_back(DataFile(relPath));
      std::unique_ptr<ICharacterEventWriter> writer = MakeEventWriter(factory, relPath);
      take.recordingGroups.push_back(group);
      group->AddRecorders(std::move(writer), startRecordTime);
    }

    // Saved after the loop, which may have set the background path, so one write carries both
    // script paths and the cleared music.
    db.Save(sceneScript);
    if (Background* background = skitCanvas.Background()) background->ResetAmbientAnimators();

    const std::string relPath = Cartoons::NewRelPath("videos", ".mp4");
    const fs::path videoPath = DataFile(relPath);
    fs::create_directories(videoPath.parent_path());
    if (!capture) {
      engine::Log::Warning("no capture specified");
    } else {
      take.files.push_back(videoPath);
      capture->StartCapturing(videoPath.string(), Reelcatch::FramerateLock::Unlocked);
      take.runningCapture = capture;
    }

    // Committed last: a capture that fails to start can still roll the rows back. The caller's
    // videoRelPath is set after this, so a failed start leaves it unchanged.
    db.Commit();
    take.inTransaction = false;
    videoRelPath = relPath;
    return clip;
  } catch (const std::exception& e) {
    const std::string reason = e.what();
    engine::Log::Error(std::string("unable to start the take: ") + reason);
    take.Undo(sceneScript);
    throw StartRecordingException(reason);
  }
}

CartoonRecorder::StopRecordingResult CartoonRecorder::StopRecording(Cartoons::CartoonQueries db,
                                                                    SkitCanvas* skitCanvas,
                                                                    double startRecordTime,
                                                                    Cartoons::CartoonScene& sceneScript,
                                                                    Reelcatch::ICapture* capture,
                                                                    const std::shared_ptr<engine::AudioClip>& audioClip,
                                                                    const std::string& videoRelPath, bool saveVoice) {
  // The take names the voice in the row once it is on disk.
  std::exception_ptr first;
  Guarded(first, [] { engine::Microphone::End(""); });
  bool videoWhole = true;
  if (capture) {
    Guarded(first, [&] { capture->StopCapturing(); });
    // At this point `first` can hold a failure of the microphone or of the capture's stop, and
    // either one keeps the video from getting a row. Failures of the recorders come later and do
    // not count here.
    videoWhole = !first && !capture->Exception();
  }
  for (RecordableGroup* group : RecordableGroup::StageGroups(skitCanvas)) Guarded(first, [&] { group->RemoveRecorders(); });

  const double now = engine::Time::realtimeSinceStartup();
  StopRecordingResult result;
  // Subtracted as doubles and narrowed afterwards, so a long uptime does not cost the duration its
  // precision.
  result.recordingDuration = static_cast<float>(now - startRecordTime);
  std::ostringstream line;
  line << "(" << now << ") record duration:" << result.recordingDuration;
  engine::Log::Info(line.str());

  if (saveVoice && videoWhole && !videoRelPath.empty()) {
    Guarded(first, [&] {
      db.AddVideo(sceneScript.Id, videoRelPath);
    });
  }
  Guarded(first, [&] {
    if (!audioClip) throw engine::ArgumentException("the take has no microphone clip");
    result.trimmedAudioClip = TrimAndNormalizeAudio(*audioClip, result.recordingDuration);
    // The trimmed clip is already in the result here, so a discarded take still returns its voice
    // in memory.
    if (!saveVoice) return;
    const std::string wavRelPath = Cartoons::NewRelPath("audio-recordings", ".wav");
    result.saveJob = SavWav::AsyncSave(wavRelPath, *result.trimmedAudioClip, result.recordingDuration);
    result.wavRelPath = wavRelPath;
    sceneScript.AudioRecordingPath = wavRelPath;
  });
  if (first) std::rethrow_exception(first);
  return result;
}

std::shared_ptr<engine::AudioClip> CartoonRecorder::TrimAndNormalizeAudio(const engine::AudioClip& audioClip,
                                                                         float duration) {
  const int channels = audioClip.channels();
  // Counts single values, not frames: 2.5 s at 44100 Hz gives 110250 for mono and 220500 for
  // stereo. A zero or negative duration ends as an empty clip.
  const float wanted = std::floor(static_cast<float>(audioClip.frequency()) * duration * static_cast<float>(channels));
  // Wall-clock time may run past the clip (a take held past its length).
  const double available = static_cast<double>(audioClip.samples()) * channels;
  std::size_t n = wanted > 0.0f ? static_cast<std::size_t>(std::min<double>(wanted, available)) : 0;
  // Cuts back to whole frames, so the last one has a value for every channel: 7 values in stereo
  // become 6.
  if (channels > 1) n -= n % static_cast<std::size_t>(channels);
  std::vector<float> buffer(n);
  if (n > 0) {
    audioClip.GetData(buffer.data(), n, 0);
    Normalize(buffer);
  }
  return engine::AudioClip::Create("TrimmedClip", std::move(buffer), channels, audioClip.frequency());
}

float CartoonRecorder::Normalize(std::vector<float>& samples) {
  // The floor keeps 1 / peak finite and holds the gain to 10000 at most, however faint the voice.
  float peak = 0.0001f;
  double sumOfSquares = 0.0;
  for (float s : samples) {
    peak = std::max(peak, std::fabs(s));
    sumOfSquares += static_cast<double>(s) * s;
  }
  const double rms = samples.empty() ? 0.0 : std::sqrt(sumOfSquares / static_cast<double>(samples.size()));
  // Pure silence and an empty clip have an RMS of 0 and take 250 in place of a division by zero;
  // zeros stay zeros whatever the gain.
  const float rmsGain = static_cast<float>(rms == 0.0 ? 250.0 : 0.25 / rms);
  // The smaller gain wins. With RMS 0.1 and peak 0.2 it is min(5, 2.5) = 2.5, giving RMS 0.25 and
  // peak 0.5. With RMS 0.05 and peak 0.5 it is min(2, 5) = 2, so the peak reaches 1 and the RMS
  // stops at 0.1.
  const float gain = std::min(1.0f / peak, rmsGain);
  for (float& s : samples) s *= gain;
  std::ostringstream line;
  line << "normalize: max:" << peak << " rms:" << rms << " scalar:" << gain;
  engine::Log::Info(line.str());
  return gain;
}

}  // namespace Skitmaster
