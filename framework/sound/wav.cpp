/*
 * Saves voice clips as 16-bit PCM WAV files, reads lengths and samples back, and trims silence. An
 * asynchronous save copies the samples on the caller's thread, enters the path in a process-wide
 * set and leaves the writing to the thread pool. The entry goes once the job reads as done, which
 * wakes the threads waiting for that file. GetLength waits this way before it opens a file;
 * WavReader does not, so its callers wait first.
 */
#include "framework/sound/wav.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/core/readable_file.h"
#include "engine/tasks/thread_pool.h"
#include "framework/files/file_utils.h"

namespace Skitmaster {

namespace fs = std::filesystem;

namespace {

// Absolute paths whose save is in progress. A save runs on the thread pool,
// which finishes its work when the program ends, after the statics made
// since the pool started are gone; so the set is never destroyed.
struct SavesInProgress {
  std::mutex mutex;
  std::condition_variable changed;
  // A multiset, since two saves of one path can overlap: the path counts as busy until both
  // entries are gone.
  std::multiset<std::string> paths;
};
SavesInProgress& Saves() {
  static SavesInProgress* const saves = new SavesInProgress;
  return *saves;
}

// Gives different spellings of a path one key: "a/../b.wav" and "b.wav" come out the same. The
// work is lexical, so the file need not exist yet and symbolic links are not followed.
std::string Key(const std::string& path) {
  std::error_code ec;
  fs::path abs = fs::absolute(path, ec);
  return (ec ? fs::path(path) : abs).lexically_normal().string();
}

class Job : public SavWav::IJob {
 public:
  bool IsDone() const override { return done_.load(std::memory_order_acquire); }
  std::optional<std::string> Error() const override {
    if (!IsDone()) return std::nullopt;
    return error_;
  }
  // `error_` is a plain field: it must be written before the release store and read only after
  // IsDone() has seen true, or two threads would race on it.
  void Finish(std::optional<std::string> error) {
    error_ = std::move(error);
    done_.store(true, std::memory_order_release);
  }

 private:
  std::atomic<bool> done_{false};
  std::optional<std::string> error_;
};

// Leaves the set of saves in progress however the save ends.
class SaveInProgress {
 public:
  explicit SaveInProgress(std::string path) : path_(std::move(path)) {
    std::lock_guard lock(Saves().mutex);
    Saves().paths.insert(path_);
  }
  ~SaveInProgress() {
    {
      std::lock_guard lock(Saves().mutex);
      // Erasing through an iterator drops one entry; erasing by value would also drop those of
      // other saves of the same path.
      Saves().paths.erase(Saves().paths.find(path_));
    }
    Saves().changed.notify_all();
  }
  // A copy would take the same entry out twice, and the second find could give the end iterator,
  // which must not be erased.
  SaveInProgress(const SaveInProgress&) = delete;
  SaveInProgress& operator=(const SaveInProgress&) = delete;

 private:
  std::string path_;
};

}  // namespace

// ---- SavWav ----

std::string SavWav::CalcAbsPath(const std::string& filename) {
  std::string name = filename;
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  // "Take.WAV" stays as it is and "take.mp3" becomes "take.mp3.wav". The length test comes first
  // because size() - 4 would wrap round for a shorter name.
  if (lower.size() < 4 || lower.compare(lower.size() - 4, 4, ".wav") != 0) name += ".wav";
  auto path = Vorlo::Core::FileUtils::SafePath::ResolveInData(name);
  if (!path) throw engine::ArgumentException("refusing the wav name \"" + filename + "\": it leaves the data folder");
  return path->string();
}

SavWav::AudioData SavWav::MakeAudioData(const engine::AudioClip& clip) {
  AudioData data;
  data.frequency = clip.frequency();
  data.channels = clip.channels();
  // Every channel of every frame: a stereo clip keeps all of its samples.
  data.raw = clip.GetData();
  data.numSamples = static_cast<int>(data.raw.size() / static_cast<std::size_t>(std::max(data.channels, 1)));
  return data;
}

// A bad name does not throw: the job comes back already done, with its error. The clip is copied
// outside the try, so exceptions from that do reach the caller.
std::shared_ptr<SavWav::IJob> SavWav::AsyncSave(const std::string& filename, const engine::AudioClip& clip,
                                                float duration) {
  auto job = std::make_shared<Job>();
  std::string absPath;
  try {
    absPath = Key(CalcAbsPath(filename));
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("SavWav: ") + e.what());
    job->Finish("unable to save wav");
    return job;
  }
  AudioData data = MakeAudioData(clip);
  engine::Log::Info("SavWav.AsyncSave: " + absPath);
  // Entered before the task is queued, so WaitForSave cannot slip past a save that is still
  // pending. Shared, as the guard itself can be neither copied nor moved.
  auto inProgress = std::make_shared<SaveInProgress>(absPath);
  // On the thread pool, which the host lets finish before the app ends.
  engine::ThreadPool::Shared().Enqueue([job, data = std::move(data), absPath, duration, inProgress]() mutable {
    std::optional<std::string> error;
    try {
      Save(absPath, data, duration);
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("SavWav: ") + e.what());
      error = "unable to save wav";
    } catch (...) {
      error = "unable to save wav";
    }
    // In this order, a thread released by WaitForSave finds the job done and its error readable.
    job->Finish(std::move(error));
    inProgress.reset();  // after the job reads as done
  });
  return job;
}

// Does not enter the set of saves in progress; failures reach the caller as exceptions.
bool SavWav::Save(const std::string& filename, const engine::AudioClip& clip, float duration) {
  std::string absPath = CalcAbsPath(filename);
  engine::Log::Info("SavWav.Save: " + absPath);
  return Save(absPath, MakeAudioData(clip), duration);
}

bool SavWav::Save(const std::string& absPath, const AudioData& audio, float duration) {
  if (audio.channels < 1 || audio.channels > 8 || audio.frequency < 1) {
    throw engine::IOException("cannot save a clip of " + std::to_string(audio.channels) + " channels at " +
                              std::to_string(audio.frequency) + " Hz");
  }
  fs::path path(absPath);
  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  if (ec) throw engine::IOException("could not make the folder of '" + absPath + "': " + ec.message());

  // At most `duration` seconds, in whole frames (the product in single precision).
  float wanted = static_cast<float>(audio.frequency) * duration;
  // At 44100 Hz, 1.5 seconds give 66150 frames. NaN is replaced first, since clamp would let it
  // through to an undefined integer conversion. The clamp then makes a negative duration 0 frames
  // and an infinite one all there are.
  double frames = std::isnan(wanted) ? 0.0 : std::floor(static_cast<double>(wanted));
  // The smaller of the announced frames and those `raw` really holds keeps the copy loop inside
  // the vector.
  std::size_t available = std::min<std::size_t>(static_cast<std::size_t>(std::max(audio.numSamples, 0)),
                                                audio.raw.size() / static_cast<std::size_t>(audio.channels));
  frames = std::clamp(frames, 0.0, static_cast<double>(available));
  std::size_t count = static_cast<std::size_t>(frames) * static_cast<std::size_t>(audio.channels);
  if (count * 2 > 0xFFFFFFFFull - engine::media::kWavHeaderSize) {
    throw engine::IOException("the voice is too long for a wav file");
  }

  std::vector<std::int16_t> values(count);
  for (std::size_t i = 0; i < count; ++i) {
    float x = audio.raw[i];
    x = std::isnan(x) ? 0.0f : std::clamp(x, -1.0f, 1.0f);
    // 1.0 gives 32767, -1.0 gives -32767 and 0.5 gives 16383.
    values[i] = static_cast<std::int16_t>(x * 32767.0f);  // truncated toward zero
  }
  // Written beside the final name and renamed once complete, so that the
  // final name only ever holds a whole file.
  engine::media::WriteWavFile(absPath, values, audio.channels, audio.frequency);
  return true;
}

bool SavWav::IsSaving(const std::string& path) {
  std::lock_guard lock(Saves().mutex);
  return Saves().paths.count(Key(path)) > 0;
}

void SavWav::WaitForSave(const std::string& path) {
  std::string key = Key(path);
  std::unique_lock lock(Saves().mutex);
  // Any finished save wakes all waiters, so the condition is tested again for this path.
  Saves().changed.wait(lock, [&] { return Saves().paths.count(key) == 0; });
}

void SavWav::WaitForAllSaves() {
  std::unique_lock lock(Saves().mutex);
  Saves().changed.wait(lock, [] { return Saves().paths.empty(); });
}

float SavWav::GetLength(const std::string& path) {
  WaitForSave(path);
  engine::ReadableFile::Stream file = engine::ReadableFile::Open(path).ToStream();
  // The header alone: its data chunk must follow a 16-byte format chunk.
  const engine::media::WavHeader h = engine::media::ReadWavHeader(file.get());
  if (h.audioFormat != 1) throw engine::IOException("wav file isn't pcm");
  if (!h.IsCanonical() || h.byteRate == 0) throw engine::IOException("corrupt wav file");
  // For example, 176400 data bytes at 88200 bytes a second make 2 seconds. The samples are not
  // read, so this is the length the header claims.
  return static_cast<float>(static_cast<double>(h.dataSize) / static_cast<double>(h.byteRate));
}

float SavWav::GetLengthOrZero(const std::string& path) {
  try {
    return GetLength(path);
  } catch (const std::exception& e) {
    engine::Log::Error("unable to read the length of the voice '" + path + "': " + e.what());
    return 0.0f;
  }
}

std::shared_ptr<engine::AudioClip> SavWav::TrimSilence(const engine::AudioClip& clip, float min) {
  return TrimSilence(clip.GetData(), min, clip.channels(), clip.frequency(), false);
}

// Moves inward from both ends to a frame with some channel above `min`, so quiet frames between
// loud ones stay. With frames 1 and 3 of 5 loud, first is 1, last is 4 and frames 1 to 3 are kept.
// If none is loud, the new clip gets no samples.
std::shared_ptr<engine::AudioClip> SavWav::TrimSilence(const std::vector<float>& samples, float min, int channels,
                                                       int hz, bool /*stream*/) {
  if (channels < 1) throw engine::ArgumentException("TrimSilence needs at least one channel");
  const std::size_t ch = static_cast<std::size_t>(channels);
  const std::size_t frames = samples.size() / ch;
  auto loud = [&](std::size_t frame) {
    for (std::size_t c = 0; c < ch; ++c) {
      if (std::fabs(samples[frame * ch + c]) > min) return true;
    }
    return false;
  };
  std::size_t first = 0;
  while (first < frames && !loud(first)) ++first;
  std::size_t last = frames;
  while (last > first && !loud(last - 1)) --last;
  std::vector<float> kept(samples.begin() + static_cast<std::ptrdiff_t>(first * ch),
                          samples.begin() + static_cast<std::ptrdiff_t>(last * ch));
  return engine::AudioClip::Create("TempClip", std::move(kept), channels, hz);
}

// ---- WavReader ----

engine::media::WavFileReader WavReader::Open(const std::string& path) {
  try {
    return engine::media::WavFileReader(path);
  } catch (const engine::media::WavFormatException& e) {
    throw engine::IOException("corrupt wav file '" + path + "': " + e.reason());
  }
}

WavReader::WavReader(const std::string& path) : path_(path), file_(Open(path)) {}

WavReader::~WavReader() { Dispose(); }

void WavReader::Dispose() { file_.Close(); }

// `size` counts values, not frames: 512 values of stereo are 256 frames.
int WavReader::Read(float* buffer, int size) {
  if (BitDepth() != 16) throw engine::Exception("unsupported bit depth");
  // An odd data size is rounded down to whole values: with 7 bytes the end is reached at 6. Zero
  // is returned only here; at the end of the data the result is -1.
  if (size <= 0) return file_.consumed() < DataSize() / 2 * 2 ? 0 : -1;
  raw_.resize(static_cast<std::size_t>(size));
  const std::uint32_t before = file_.consumed();
  std::size_t n;
  try {
    n = file_.Read(raw_);
  } catch (const engine::EndOfStreamException& e) {
    // What the file did hold is in the buffer, counted by Consumed().
    const std::size_t got = (file_.consumed() - before) / 2;
    // The failed call gave no count, so it comes from the bytes consumed: 300 more bytes are 150
    // values.
    for (std::size_t i = 0; i < got; ++i) buffer[i] = static_cast<float>(raw_[i]) * (1.0f / 32768.0f);
    engine::Log::Error("the sound file '" + path_ + "' is cut short: it ends after " +
                       std::to_string(file_.consumed()) + " / " + std::to_string(DataSize()) +
                       " bytes of the sound its header announces");
    engine::Log::Error(std::string("Exception:") + e.what());
    throw;
  }
  if (n == 0) return -1;
  for (std::size_t i = 0; i < n; ++i) buffer[i] = static_cast<float>(raw_[i]) * (1.0f / 32768.0f);
  return static_cast<int>(n);
}

// ---- WavWriter ----

WavWriter::WavWriter(const std::string& path, short channels, int sampleRate) : file_(path, channels, sampleRate) {}

// An exception leaving a destructor would end the program, so a failed Close is only logged here;
// callers that must know of it call Close() themselves.
WavWriter::~WavWriter() {
  try {
    Close();
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
  }
}

// Scales by 32768 as WavReader does, so samples read as floats are written back unchanged.
// SavWav::Save scales by 32767 instead.
void WavWriter::Write(int size, const float* buffer) {
  if (size <= 0) return;
  values_.resize(static_cast<std::size_t>(size));
  for (int i = 0; i < size; ++i) {
    // floor(x * 32768) clamped to 16 bits; the bounds are whole numbers, so
    // clamping first and then flooring by truncation gives the same value.
    float v = buffer[i] * 32768.0f;
    v = std::isnan(v) ? 0.0f : std::clamp(v, -32768.0f, 32767.0f);
    int q = static_cast<int>(v);
    // Truncation moves a negative fraction up: -1.6 becomes -1, and this step makes it -2.
    if (static_cast<float>(q) > v) --q;
    values_[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(q);
  }
  file_.Write(values_);
}

void WavWriter::Close() { file_.Close(); }

}  // namespace Skitmaster
