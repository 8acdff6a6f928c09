#pragma once
// The video joiner: it puts clips one after another into one MP4, each with
// its narration and its music mixed under it, in place of the phone's own
// joiner.
//
// Video: when every clip has the same codec (H.264), size, pixel format,
// frame rate and codec header (all of them come from the one MP4 writer),
// the encoded packets are copied as they are; otherwise every clip is
// decoded, fitted into the output size and encoded again at the settings
// below (those of the capture).
// Sound: one continuous AAC-LC track. Each clip is a segment as long as its
// video, or as its voice when the voice runs longer (a take rendered below
// its frame rate has fewer frames than its narration: the last frame then
// stays on screen until the child has finished speaking). Within a segment
// the voice is resampled and padded with silence or cut, the music is
// looped from its start and cut, and the two are summed and clamped; a clip
// without either is silent.
// The index is written in front of the media; the file is written under a
// temporary name beside the output and renamed once it is complete, so the
// output path holds a whole video or nothing.
//
//   platform::joiner::AsyncVideoJoiner joiner;
//   joiner.addInputVideoMicMusic("title.mp4", "", "");
//   joiner.addInputVideoMicMusic("take.mp4", "voice.wav", "theme.mp3");
//   joiner.generateConcatenatedVideo("cartoon.mp4");  // returns at once
//   while (joiner.getStatus() == AsyncVideoJoiner::kRunning) ...;  // once a frame
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform::joiner {

struct JoinInput {
  std::string videoPath;
  std::string micPath;    // a voice WAV, or empty
  std::string musicPath;  // any sound file FFmpeg reads, or empty
};

// The output's settings when clips have to be encoded again, and its sound.
struct JoinSettings {
  int width = 1280;
  int height = 720;
  int frameRate = 30;
  std::int64_t bitRate = 2'000'000;
  int sampleRate = 44'100;
  int channels = 2;
  std::int64_t audioBitRate = 128'000;
  // Encoder threads of the re-encoding path (0: the encoder's choice).
  int threads = 0;
};

struct JoinResult {
  bool copiedVideo = false;           // the copy path was taken
  std::vector<double> segmentSeconds;  // where each clip's segment ends, from the start
};

// Thrown by JoinClips when `keepGoing` said stop.
class JoinStopped : public std::exception {
 public:
  const char* what() const noexcept override { return "joining stopped"; }
};

// Joins `inputs` into `outputPath` (replacing a file there only once the new
// one is complete). `keepGoing` is called often with the progress (0 to 1);
// returning false stops the join. Throws engine::Exception (or JoinStopped);
// no partial file is left behind then.
JoinResult JoinClips(const std::vector<JoinInput>& inputs, const std::string& outputPath,
                     const JoinSettings& settings = {},
                     const std::function<bool(float progress)>& keepGoing = nullptr);

// The joiner's calls, as the phone's joiner has them; the join runs on a
// thread of its own, as a worker job that a headless frame lets finish.
// Every call is made from one thread (the main thread); status and progress
// are safe to read while the join runs.
class AsyncVideoJoiner {
 public:
  static constexpr int kRunning = 0;
  static constexpr int kComplete = 1;
  static constexpr int kError = 2;
  static constexpr int kUnknown = 3;  // not started

  explicit AsyncVideoJoiner(JoinSettings settings = {});
  // Stops a join still running, waits for its thread and removes what it
  // had written.
  ~AsyncVideoJoiner();
  AsyncVideoJoiner(const AsyncVideoJoiner&) = delete;
  AsyncVideoJoiner& operator=(const AsyncVideoJoiner&) = delete;

  // Each appends a clip; ignored once the join has started.
  void addInputVideo(const std::string& videoPath);
  void addInputVideoMic(const std::string& videoPath, const std::string& micPath);
  void addInputVideoMicMusic(const std::string& videoPath, const std::string& micPath,
                             const std::string& musicPath);
  // Starts the join into `outputPath` and returns at once: true when it has
  // started. False when it was started before (that join goes on), and
  // false with the status kError when it has no clips or no output path.
  bool generateConcatenatedVideo(const std::string& outputPath);
  // kUnknown before the start, kRunning while joining, then kComplete or kError.
  int getStatus() const { return status_.load(std::memory_order_acquire); }
  float progress() const { return progress_.load(std::memory_order_relaxed); }
  // Why the join failed; empty otherwise. Read it once getStatus() is kError.
  std::string error() const;
  // Whether the finished join copied the video (read once complete).
  bool copiedVideo() const { return copied_.load(std::memory_order_relaxed); }

 private:
  JoinSettings settings_;
  std::vector<JoinInput> inputs_;
  std::atomic<int> status_{kUnknown};
  std::atomic<float> progress_{0.0f};
  std::atomic<bool> stop_{false};
  std::atomic<bool> copied_{false};
  mutable std::mutex errorMutex_;
  std::string error_;
  std::thread worker_;
};

}  // namespace platform::joiner
