/*
 * Saves float audio clips as 16-bit PCM WAV files, measures and trims them, and streams WAV
 * samples in pieces. A save copies the clip into an AudioData, converts it in memory, writes a
 * temporary file and renames it. AsyncSave does this on a detached thread and keeps the path in
 * the shared Saves() registry meanwhile, and GetLength waits on that registry before it opens a
 * file. WavReader and WavWriter each own an open file; the writer's size fields stay zero until
 * Close fills them in.
 */
#include "export/wav.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "engine/audio/audio_clip.h"
#include "engine/core/application.h"
#include "engine/core/log.h"

namespace Skitmaster {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kHeaderSize = 44;

// Absolute paths whose save is in progress.
struct SavesInProgress {
  std::mutex mutex;
  std::condition_variable changed;
  // A multiset, because two saves of one path may overlap and each needs its own entry.
  std::multiset<std::string> paths;
};
SavesInProgress& Saves() {
  static SavesInProgress saves;
  return saves;
}

// Gives saver and waiter the same text for one path, so "a/./b.wav" and "a/b.wav" match. The
// normalising is purely textual and doesn't follow symbolic links.
std::string Key(const std::string& path) {
  std::error_code ec;
  fs::path abs = fs::absolute(path, ec);
  return (ec ? fs::path(path) : abs).lexically_normal().string();
}

// WAV numbers are little-endian; shifting out single bytes gives that order on any host, so 0x1234
// is stored as 34 12.
void PutU16(std::uint8_t* at, std::uint16_t v) {
  at[0] = static_cast<std::uint8_t>(v);
  at[1] = static_cast<std::uint8_t>(v >> 8);
}
void PutU32(std::uint8_t* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint16_t GetU16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | (at[1] << 8)); }
std::uint32_t GetU32(const std::uint8_t* at) {
  // Each byte is widened before its shift, since a plain byte would become a signed int and a
  // shift by 24 could reach its sign bit.
  return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
         (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

// The canonical header of a 16-bit PCM WAV.
void PutHeader(std::uint8_t* h, int channels, int rate, std::uint32_t dataSize) {
  std::memcpy(h, "RIFF", 4);
  // The RIFF size leaves out the first 8 of the 44 header bytes, hence 36 plus the data.
  PutU32(h + 4, 36 + dataSize);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  PutU32(h + 16, 16);
  PutU16(h + 20, 1);
  PutU16(h + 22, static_cast<std::uint16_t>(channels));
  PutU32(h + 24, static_cast<std::uint32_t>(rate));
  // Bytes per second: 44100 Hz stereo gives 44100 * 2 * 2 = 176400, and GetLength divides by this
  // value.
  PutU32(h + 28, static_cast<std::uint32_t>(rate) * static_cast<std::uint32_t>(channels) * 2);
  PutU16(h + 32, static_cast<std::uint16_t>(channels * 2));
  PutU16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  PutU32(h + 40, dataSize);
}

IOException OpenError(const char* what, const std::string& path) {
  return IOException(std::string(what) + " '" + path + "': " + std::strerror(errno));
}

// Closes the file on each early return or throw. Code that keeps the handle or closes it itself
// must call release() first, or it would be closed twice.
struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Whole reads; a short read is a damaged file.
bool ReadExact(std::FILE* f, void* out, std::size_t n) { return std::fread(out, 1, n, f) == n; }

// Shared by the saving thread and the caller. error_ has no lock: it is written before the release
// store to done_ and read only after an acquire load has seen true, so Finish must run just once.
class Job : public SavWav::IJob {
 public:
  bool IsDone() const override { return done_.load(std::memory_order_acquire); }
  std::optional<std::string> Error() const override {
    // An empty result means either still running or succeeded; IsDone tells the two apart.
    if (!IsDone()) return std::nullopt;
    return error_;
  }
  void Finish(std::optional<std::string> error) {
    error_ = std::move(error);
    done_.store(true, std::memory_order_release);
  }

 private:
  std::atomic<bool> done_{false};
  std::optional<std::string> error_;
};

}  // namespace

// ---- SavWav ----

std::string SavWav::CalcAbsPath(const std::string& filename) {
  std::string name = filename;
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  // The size test keeps size() - 4 from wrapping on short names. "Take.WAV" stays as it is, while
  // "take" becomes "take.wav".
  if (lower.size() < 4 || lower.compare(lower.size() - 4, 4, ".wav") != 0) name += ".wav";
  return (fs::path(engine::Application::persistentDataPath()) / name).string();
}

SavWav::AudioData SavWav::MakeAudioData(const engine::AudioClip& clip) {
  AudioData data;
  data.frequency = clip.frequency();
  data.channels = clip.channels();
  // Every channel of every frame: a stereo clip keeps all of its samples.
  data.raw = clip.GetData();
  // Counts frames, not single floats: 6 stereo values give 3. The max avoids dividing by zero;
  // Save rejects such a clip later.
  data.numSamples = static_cast<int>(data.raw.size() / static_cast<std::size_t>(std::max(data.channels, 1)));
  return data;
}

std::shared_ptr<SavWav::IJob> SavWav::AsyncSave(const std::string& filename, const engine::AudioClip& clip,
                                                float duration) {
  auto job = std::make_shared<Job>();
  // The samples are gathered on the calling thread, so the worker never touches the clip.
  AudioData data = MakeAudioData(clip);
  std::string absPath = Key(CalcAbsPath(filename));
  engine::Log::Info("SavWav.AsyncSave: " + absPath);
  {
    // Registered before the thread starts, so a WaitForSave made right after this call returns
    // can't miss the save.
    std::lock_guard lock(Saves().mutex);
    Saves().paths.insert(absPath);
  }
  std::thread([job, data = std::move(data), absPath, duration] {
    std::optional<std::string> error;
    // An exception leaving a thread function would end the program. The details go to the log, and
    // the job carries a fixed text.
    try {
      Save(absPath, data, duration);
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("SavWav: ") + e.what());
      error = "unable to save wav";
    } catch (...) {
      error = "unable to save wav";
    }
    // Finished before the path is removed, so whoever sees the path gone also finds the job done.
    job->Finish(std::move(error));
    {
      std::lock_guard lock(Saves().mutex);
      // Erasing by iterator removes one entry; erasing by value would also drop those of other
      // saves of the same path.
      Saves().paths.erase(Saves().paths.find(absPath));
    }
    // Wakes all waiters, as they may be waiting for different paths.
    Saves().changed.notify_all();
  }).detach();
  return job;
}

// Runs on the calling thread and isn't entered in Saves(), so IsSaving doesn't report it. Failures
// arrive as exceptions, never as a false result.
bool SavWav::Save(const std::string& filename, const engine::AudioClip& clip, float duration) {
  std::string absPath = CalcAbsPath(filename);
  engine::Log::Info("SavWav.Save: " + absPath);
  return Save(absPath, MakeAudioData(clip), duration);
}

bool SavWav::Save(const std::string& absPath, const AudioData& audio, float duration) {
  if (audio.channels < 1 || audio.channels > 8 || audio.frequency < 1) {
    throw IOException("cannot save a clip of " + std::to_string(audio.channels) + " channels at " +
                      std::to_string(audio.frequency) + " Hz");
  }
  fs::path path(absPath);
  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  if (ec) throw IOException("could not make the folder of '" + absPath + "': " + ec.message());

  // At most `duration` seconds, in whole frames (the product in single precision).
  float wanted = static_cast<float>(audio.frequency) * duration;
  // NaN becomes zero frames. The clamp below comes before the integer cast, so a negative or
  // infinite duration is also brought into range: 1.5 s at 44100 Hz asks for 66150 frames, or
  // fewer if the clip is shorter.
  double frames = std::isnan(wanted) ? 0.0 : std::floor(static_cast<double>(wanted));
  // The smaller of the stated and the actual frame count, so the loop below can't read past raw.
  std::size_t available = std::min<std::size_t>(static_cast<std::size_t>(std::max(audio.numSamples, 0)),
                                                audio.raw.size() / static_cast<std::size_t>(audio.channels));
  frames = std::clamp(frames, 0.0, static_cast<double>(available));
  std::size_t count = static_cast<std::size_t>(frames) * static_cast<std::size_t>(audio.channels);
  // Leaves room for the header, so that 36 + dataSize still fits its 32-bit field.
  if (count * 2 > 0xFFFFFFFFull - kHeaderSize) throw IOException("the voice is too long for a wav file");

  std::vector<std::uint8_t> bytes(kHeaderSize + count * 2);
  PutHeader(bytes.data(), audio.channels, audio.frequency, static_cast<std::uint32_t>(count * 2));
  std::uint8_t* out = bytes.data() + kHeaderSize;
  for (std::size_t i = 0; i < count; ++i) {
    float x = audio.raw[i];
    // Clamped before the cast, because a float outside the 16-bit range has no defined conversion.
    // Here -1 becomes -32767 and 0.5 becomes 16383.
    x = std::isnan(x) ? 0.0f : std::clamp(x, -1.0f, 1.0f);
    auto v = static_cast<std::int16_t>(x * 32767.0f);  // truncated toward zero
    PutU16(out + 2 * i, static_cast<std::uint16_t>(v));
  }

  // Written beside the final name and renamed once complete, so that the
  // final name only ever holds a whole file.
  static std::atomic<unsigned> serial{0};
  // The serial gives overlapping saves of one path separate temporary files within this process.
  std::string temp = absPath + "." + std::to_string(serial.fetch_add(1)) + ".part";
  {
    File file(std::fopen(temp.c_str(), "wb"));
    if (!file) throw OpenError("could not create", temp);
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    // The flush stands left of && so that it runs even after a failed write; buffered data may
    // only fail to reach the disk here or in fclose.
    ok = std::fflush(file.get()) == 0 && ok;
    int closed = std::fclose(file.release());
    if (!ok || closed != 0) {
      fs::remove(temp, ec);
      throw IOException("could not write '" + temp + "': " + std::strerror(errno));
    }
  }
  fs::rename(temp, absPath, ec);
  if (ec) {
    // A second error code keeps the rename's own reason in ec for the message.
    std::error_code ignored;
    fs::remove(temp, ignored);
    throw IOException("could not rename '" + temp + "' to '" + absPath + "': " + ec.message());
  }
  return true;
}

bool SavWav::IsSaving(const std::string& path) {
  std::lock_guard lock(Saves().mutex);
  return Saves().paths.count(Key(path)) > 0;
}

// Returns at once if no asynchronous save of the path is running, and otherwise waits for all
// overlapping ones. It doesn't tell whether they succeeded. Pass the full path, not the bare name
// given to AsyncSave.
void SavWav::WaitForSave(const std::string& path) {
  std::string key = Key(path);
  std::unique_lock lock(Saves().mutex);
  Saves().changed.wait(lock, [&] { return Saves().paths.count(key) == 0; });
}

// Reads the fields at fixed offsets, so the data chunk must directly follow a 16-byte format
// chunk, as PutHeader writes it; WavReader walks the chunks instead.
float SavWav::GetLength(const std::string& path) {
  WaitForSave(path);
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) throw OpenError("could not open", path);
  std::uint8_t id[4] = {};
  std::size_t got = std::fread(id, 1, 4, file.get());
  if (got != 4 || std::memcmp(id, "RIFF", 4) != 0) {
    std::string text = "unknown format:";
    for (std::size_t i = 0; i < got; ++i) text += std::to_string(id[i]);
    throw IOException(text);
  }
  std::uint8_t fmt[24];  // from offset 20: format .. data size
  if (std::fseek(file.get(), 20, SEEK_SET) != 0 || !ReadExact(file.get(), fmt, 2)) {
    throw IOException("corrupt wav file");
  }
  if (GetU16(fmt) != 1) throw IOException("wav file isn't pcm");
  if (!ReadExact(file.get(), fmt + 2, 22)) throw IOException("corrupt wav file");
  // fmt starts at file offset 20, so fmt + 8 is offset 28 and fmt + 20 is offset 40. A data size
  // of 264600 at 176400 bytes per second gives 1.5 s.
  std::uint32_t byteRate = GetU32(fmt + 8);
  if (std::memcmp(fmt + 16, "data", 4) != 0 || byteRate == 0) throw IOException("corrupt wav file");
  std::uint32_t dataSize = GetU32(fmt + 20);
  return static_cast<float>(static_cast<double>(dataSize) / static_cast<double>(byteRate));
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

// Cuts only the two ends; quiet parts in between stay. With min 0.1, mono 0, 0.1, 0.5, 0, 0.3, 0
// keeps 0.5, 0, 0.3, since a value equal to min counts as silent. If nothing is loud, the result
// has no samples.
std::shared_ptr<engine::AudioClip> SavWav::TrimSilence(const std::vector<float>& samples, float min, int channels,
                                                       int hz, bool /*stream*/) {
  if (channels < 1) throw engine::ArgumentException("TrimSilence needs at least one channel");
  const std::size_t ch = static_cast<std::size_t>(channels);
  const std::size_t frames = samples.size() / ch;
  auto loud = [&](std::size_t frame) {
    for (std::size_t c = 0; c < ch; ++c) {
      // One loud channel keeps the whole frame, so the channels stay aligned.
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

WavReader::WavReader(const std::string& path) : path_(path) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) throw OpenError("could not open", path);
  auto corrupt = [&](const std::string& why) { return IOException("corrupt wav file '" + path + "': " + why); };
  std::uint8_t riff[12];
  if (!ReadExact(file.get(), riff, 12)) throw corrupt("the header is cut short");
  if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) throw corrupt("not a RIFF/WAVE file");
  bool haveFormat = false;
  // Skips unknown chunks and stops right after the data chunk's header, leaving the file at the
  // first sample for Read.
  for (;;) {
    std::uint8_t chunk[8];
    if (!ReadExact(file.get(), chunk, 8)) throw corrupt(haveFormat ? "no data chunk" : "no format chunk");
    std::uint32_t size = GetU32(chunk + 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16 || size > 1024) throw corrupt("a format chunk of " + std::to_string(size) + " bytes");
      std::uint8_t f[16];
      if (!ReadExact(file.get(), f, 16)) throw corrupt("the format chunk is cut short");
      channels_ = GetU16(f + 2);
      sampleRate_ = static_cast<int>(GetU32(f + 4));
      bitDepth_ = GetU16(f + 14);
      // Chunks are padded to an even length, so the odd bit of size is skipped too: size 18 leaves
      // 2 bytes to skip, and 17 leaves 1 + 1.
      long rest = static_cast<long>(size) - 16 + static_cast<long>(size & 1);
      if (rest > 0 && std::fseek(file.get(), rest, SEEK_CUR) != 0) throw corrupt("the format chunk is cut short");
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) throw corrupt("the data comes before the format");
      dataSize_ = size;
      break;
    } else if (std::fseek(file.get(), static_cast<long>(size) + static_cast<long>(size & 1), SEEK_CUR) != 0) {
      throw corrupt("a chunk runs past the end");
    }
  }
  if (channels_ < 1 || channels_ > 8) throw corrupt(std::to_string(channels_) + " channels");
  if (sampleRate_ < 1) throw corrupt("a sample rate of " + std::to_string(sampleRate_));
  // Taken over last: a throwing constructor runs no destructor, so until here the local File does
  // the closing.
  file_ = file.release();
}

WavReader::~WavReader() { Dispose(); }

void WavReader::Dispose() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

// size and the result count single samples over all channels, not frames. Returns -1 at the end of
// the data, and 0 if size isn't positive while samples remain.
int WavReader::Read(float* buffer, int size) {
  if (bitDepth_ != 16) throw engine::Exception("unsupported bit depth");
  if (!file_) throw engine::InvalidOperationException("the wav reader of '" + path_ + "' is closed");
  std::uint32_t left = (dataSize_ - consumed_) / 2;
  if (left == 0 || size <= 0) return size <= 0 && left > 0 ? 0 : -1;
  std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(size), left);
  raw_.resize(n);
  std::size_t got = std::fread(raw_.data(), 2, n, file_);
  if (got != n) {
    engine::Log::Error(std::to_string(consumed_ + 2 * got) + " / " + std::to_string(dataSize_));
    IOException e("unexpected end of the wav data in '" + path_ + "'");
    engine::Log::Error(std::string("Exception:") + e.what());
    throw e;
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(raw_.data());
  for (std::size_t i = 0; i < n; ++i) {
    auto v = static_cast<std::int16_t>(GetU16(bytes + 2 * i));
    // Maps -32768 to -1 and 32767 to just below 1, undoing the scale of WavWriter::Write.
    buffer[i] = static_cast<float>(v) * (1.0f / 32768.0f);
  }
  consumed_ += static_cast<std::uint32_t>(2 * n);
  return static_cast<int>(n);
}

// ---- WavWriter ----

WavWriter::WavWriter(const std::string& path, short channels, int sampleRate) : path_(path) {
  if (channels < 1 || channels > 8 || sampleRate < 1) {
    throw engine::ArgumentException("a wav file of " + std::to_string(channels) + " channels at " +
                                    std::to_string(sampleRate) + " Hz");
  }
  File file(std::fopen(path.c_str(), "wbx"));  // fails when the file exists
  if (!file) throw OpenError("could not create", path);
  std::uint8_t header[kHeaderSize];
  PutHeader(header, channels, sampleRate, 0);
  // PutHeader stored 36 here; both size fields stay 0 until Close.
  PutU32(header + 4, 0);
  if (std::fwrite(header, 1, kHeaderSize, file.get()) != kHeaderSize) throw OpenError("could not write", path);
  file_ = file.release();
}

WavWriter::~WavWriter() {
  // A destructor must not let an exception out, so a failure is only logged here. Call Close
  // directly to learn of it.
  try {
    Close();
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
  }
}

void WavWriter::Write(int size, const float* buffer) {
  if (!file_) throw engine::InvalidOperationException("the wav writer of '" + path_ + "' is closed");
  if (size <= 0) return;
  // The sum is done in 64 bits, so it can't wrap before the comparison.
  if (dataBytes_ + 2ull * static_cast<unsigned>(size) > 0xFFFFFFFFull - kHeaderSize) {
    throw IOException("'" + path_ + "' would grow past the size a wav file can have");
  }
  bytes_.resize(2 * static_cast<std::size_t>(size));
  for (int i = 0; i < size; ++i) {
    // floor(x * 32768) clamped to 16 bits; the bounds are whole numbers, so
    // clamping first and then flooring by truncation gives the same value.
    float v = buffer[i] * 32768.0f;
    v = std::isnan(v) ? 0.0f : std::clamp(v, -32768.0f, 32767.0f);
    int q = static_cast<int>(v);
    // Truncation rounds negative values up, so this steps down: -1.5 becomes -1, then -2.
    if (static_cast<float>(q) > v) --q;
    PutU16(bytes_.data() + 2 * i, static_cast<std::uint16_t>(static_cast<std::int16_t>(q)));
  }
  if (std::fwrite(bytes_.data(), 1, bytes_.size(), file_) != bytes_.size()) throw OpenError("could not write", path_);
  dataBytes_ += static_cast<std::uint32_t>(bytes_.size());
}

void WavWriter::Close() {
  if (!file_) return;
  std::FILE* f = file_;
  // Cleared first, so a second Close, such as the destructor's after a throw, does nothing.
  file_ = nullptr;
  std::uint8_t size[4];
  bool ok = std::fseek(f, 4, SEEK_SET) == 0;
  PutU32(size, 36 + dataBytes_);
  ok = ok && std::fwrite(size, 1, 4, f) == 4;
  ok = ok && std::fseek(f, 40, SEEK_SET) == 0;
  PutU32(size, dataBytes_);
  ok = ok && std::fwrite(size, 1, 4, f) == 4;
  // fclose stands first so that the file is closed even when a step before it failed.
  ok = std::fclose(f) == 0 && ok;
  if (!ok) throw OpenError("could not finish", path_);
}

}  // namespace Skitmaster
