#pragma once
// The app's side of the video joiner: IVideoMerge, polled once a frame by
// the export, and what stands behind it. VideoMerge::Make gives the FFmpeg
// joiner (platform/joiner/video_joiner.h), which joins on a thread of its
// own; FakeVideoMerge writes a text file listing the clips instead.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/joiner/video_joiner.h"

namespace Reelcatch {

enum class VideoMergeStatus { RUNNING = 0, COMPLETE = 1, ERROR = 2, UNKNOWN = 3 };

// "RUNNING", "COMPLETE", "ERROR", "UNKNOWN", or the number of another value.
std::string ToString(VideoMergeStatus status);

class IVideoMerge {
 public:
  virtual ~IVideoMerge() = default;
  virtual std::string OutputPath() const = 0;
  virtual void SetOutputPath(const std::string& path) = 0;
  virtual VideoMergeStatus Status() = 0;
  // 0 to 1.
  virtual float Progress() const = 0;
  // Begins joining everything added so far into OutputPath.
  virtual void Start() = 0;
  // Clips come out in the order they were added.
  virtual void AddVideo(const std::string& videoPath) = 0;
  virtual void AddVideoAudio(const std::string& videoPath, const std::string& micPath) = 0;
  // An absent voice or music is empty.
  virtual void AddVideoAudioMusic(const std::string& videoPath, const std::string& micPath,
                                  const std::string& musicPath) = 0;
};

class VideoMerge {
 public:
  // A new FFmpeg joiner.
  static std::unique_ptr<IVideoMerge> Make();
};

// IVideoMerge over the FFmpeg joiner. A start that is refused (no clips, no
// output path, a second start) reads as ERROR, never as a success.
// Destroying it stops a join still running, waits for its thread and
// removes the partial file.
class FfmpegVideoMerge : public IVideoMerge {
 public:
  explicit FfmpegVideoMerge(platform::joiner::JoinSettings settings = {});

  std::string OutputPath() const override { return _outputPath; }
  void SetOutputPath(const std::string& path) override { _outputPath = path; }
  VideoMergeStatus Status() override;
  float Progress() const override { return _joiner->progress(); }
  void Start() override;
  void AddVideo(const std::string& videoPath) override;
  void AddVideoAudio(const std::string& videoPath, const std::string& micPath) override;
  void AddVideoAudioMusic(const std::string& videoPath, const std::string& micPath,
                          const std::string& musicPath) override;

  // Why the join failed (empty unless Status() is ERROR).
  std::string Error() const { return _joiner->error(); }
  const platform::joiner::AsyncVideoJoiner& Joiner() const { return *_joiner; }

 private:
  std::unique_ptr<platform::joiner::AsyncVideoJoiner> _joiner;
  std::string _outputPath;
};

// Stands in for a joiner: five seconds after Start the first status read
// checks that every clip, voice and music file exists and writes a text
// file listing them at OutputPath (COMPLETE), or logs each missing one
// (ERROR); that result is reported once, then UNKNOWN.
class FakeVideoMerge : public IVideoMerge {
 public:
  struct SceneInfo {
    std::string videoPath;
    std::optional<std::string> micPath;
    std::optional<std::string> musicPath;
  };
  static constexpr double DURATION = 5.0;

  // `now`: seconds of real time (default: the engine's time since start-up).
  explicit FakeVideoMerge(std::function<double()> now = nullptr);

  std::string OutputPath() const override { return _outputPath; }
  void SetOutputPath(const std::string& path) override { _outputPath = path; }
  VideoMergeStatus Status() override;
  float Progress() const override;
  void Start() override;
  void AddVideo(const std::string& videoPath) override;
  void AddVideoAudio(const std::string& videoPath, const std::string& micPath) override;
  void AddVideoAudioMusic(const std::string& videoPath, const std::string& micPath,
                          const std::string& musicPath) override;

  const std::vector<SceneInfo>& Scenes() const { return _scenes; }

 private:
  std::function<double()> _now;
  std::vector<SceneInfo> _scenes;
  double _startTime = 0;
  VideoMergeStatus _status = VideoMergeStatus::UNKNOWN;
  std::string _outputPath;
};

}  // namespace Reelcatch
