#include "platform/joiner/video_merge.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace Reelcatch {

namespace {

// Turns the interface's "empty means absent" into nullopt, so that Status neither looks for nor
// lists a track that was not given.
std::optional<std::string> Given(const std::string& path) {
  if (path.empty()) return std::nullopt;
  return path;
}

}  // namespace

std::string ToString(VideoMergeStatus status) {
  switch (status) {
    case VideoMergeStatus::RUNNING: return "RUNNING";
    case VideoMergeStatus::COMPLETE: return "COMPLETE";
    case VideoMergeStatus::ERROR: return "ERROR";
    case VideoMergeStatus::UNKNOWN: return "UNKNOWN";
  }
  return std::to_string(static_cast<int>(status));
}

std::unique_ptr<IVideoMerge> VideoMerge::Make() { return std::make_unique<FfmpegVideoMerge>(); }

FfmpegVideoMerge::FfmpegVideoMerge(platform::joiner::JoinSettings settings)
    : _joiner(std::make_unique<platform::joiner::AsyncVideoJoiner>(settings)) {}

// The cast goes by number, so the joiner's status values must line up with VideoMergeStatus: 0
// running, 1 complete, 2 error, 3 unknown.
VideoMergeStatus FfmpegVideoMerge::Status() { return static_cast<VideoMergeStatus>(_joiner->getStatus()); }

void FfmpegVideoMerge::Start() {
  // A refused start does not throw; it is logged here, and the caller finds out by polling Status.
  if (!_joiner->generateConcatenatedVideo(_outputPath)) {
    engine::Log::Error("the video joiner did not start: " + _joiner->error());
  }
}

void FfmpegVideoMerge::AddVideo(const std::string& videoPath) {
  engine::Log::Info("add video:" + videoPath);
  _joiner->addInputVideo(videoPath);
}

void FfmpegVideoMerge::AddVideoAudio(const std::string& videoPath, const std::string& micPath) {
  engine::Log::Info("add video:" + videoPath + ":" + micPath);
  _joiner->addInputVideoMic(videoPath, micPath);
}

void FfmpegVideoMerge::AddVideoAudioMusic(const std::string& videoPath, const std::string& micPath,
                                          const std::string& musicPath) {
  engine::Log::Info("add video:'" + videoPath + "':'" + micPath + "':'" + musicPath + "'");
  _joiner->addInputVideoMicMusic(videoPath, micPath, musicPath);
}

FakeVideoMerge::FakeVideoMerge(std::function<double()> now) : _now(std::move(now)) {
  if (!_now) _now = [] { return engine::Time::realtimeSinceStartup(); };
}

void FakeVideoMerge::AddVideo(const std::string& videoPath) { _scenes.push_back({videoPath, {}, {}}); }

void FakeVideoMerge::AddVideoAudio(const std::string& videoPath, const std::string& micPath) {
  _scenes.push_back({videoPath, Given(micPath), {}});
}

void FakeVideoMerge::AddVideoAudioMusic(const std::string& videoPath, const std::string& micPath,
                                        const std::string& musicPath) {
  _scenes.push_back({videoPath, Given(micPath), Given(musicPath)});
}

void FakeVideoMerge::Start() {
  _startTime = _now();
  _status = VideoMergeStatus::RUNNING;
}

float FakeVideoMerge::Progress() const {
  // Progress drops back to 0 once the result is in, so completion has to be read from Status and
  // not from here.
  if (_status != VideoMergeStatus::RUNNING) return 0.0f;
  // With a start at 10.0 and a clock at 12.5 this gives 2.5 / 5 = 0.5; the clamp holds it at 1
  // however late the poll comes.
  return static_cast<float>(std::clamp((_now() - _startTime) / DURATION, 0.0, 1.0));
}

VideoMergeStatus FakeVideoMerge::Status() {
  namespace fs = std::filesystem;
  if (_status == VideoMergeStatus::RUNNING && Progress() >= 1.0f) {
    bool ok = true;
    std::error_code ec;
    for (const SceneInfo& scene : _scenes) {
      // With the error_code overload a path that cannot be examined counts as missing instead of
      // throwing. The loop goes on after a miss so that the log names every absent file.
      if (!fs::exists(scene.videoPath, ec)) {
        engine::Log::Error("missing video for scene:" + scene.videoPath);
        ok = false;
      }
      if (scene.musicPath && !fs::exists(*scene.musicPath, ec)) {
        engine::Log::Error("missing music for scene:" + *scene.musicPath);
        ok = false;
      }
      if (scene.micPath && !fs::exists(*scene.micPath, ec)) {
        engine::Log::Error("missing mic for scene:" + *scene.micPath);
        ok = false;
      }
    }
    if (ok) {
      // Created, never replacing a file there.
      std::FILE* f = std::fopen(_outputPath.c_str(), "wx");
      if (!f) {
        engine::Log::Error("cannot create the merged video '" + _outputPath + "'");
        ok = false;
      } else {
        std::string text = "merged video\n";
        for (const SceneInfo& scene : _scenes) {
          text += scene.videoPath + "\n";
          if (scene.micPath) text += *scene.micPath + "\n";
          if (scene.musicPath) text += *scene.musicPath + "\n";
          text += "-------------\n";
        }
        ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
        // fclose stands first so that the file is closed even after a short write; it can also
        // report a failure of buffered data.
        ok = std::fclose(f) == 0 && ok;
      }
    }
    _status = ok ? VideoMergeStatus::COMPLETE : VideoMergeStatus::ERROR;
  }
  // The result is copied before the reset, so one caller gets COMPLETE or ERROR and the next read
  // gives UNKNOWN.
  VideoMergeStatus status = _status;
  if (status == VideoMergeStatus::COMPLETE || status == VideoMergeStatus::ERROR) _status = VideoMergeStatus::UNKNOWN;
  return status;
}

}  // namespace Reelcatch
