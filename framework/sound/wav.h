#pragma once
// WAV files of the voice: 16-bit PCM behind the canonical 44-byte RIFF/WAVE
// header (the file format itself is engine/media/wav_file.h).
//  - SavWav writes a take's voice from a clip on the thread pool and
//    reads the length of a voice WAV from its header. It keeps the set of
//    voice files whose save is in progress: every reader of a voice file
//    waits for its save first (GetLength does, others call WaitForSave).
//  - WavReader streams the samples of a WAV as floats.
//  - WavWriter streams floats into a new WAV.
// Failures are engine::IOException (engine::FileNotFoundException for a
// missing file).
//
//   auto job = SavWav::AsyncSave("audio-recordings/" + guid + ".wav", *clip, seconds);
//   float length = SavWav::GetLength(SavWav::CalcAbsPath("audio-recordings/" + guid));  // waits
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/media/wav_file.h"

namespace engine {
class AudioClip;
}

namespace Skitmaster {

class SavWav {
 public:
  // A copy of a clip's samples, made on the caller's thread, so that the
  // writing thread needs no engine object.
  struct AudioData {
    int frequency = 0;
    int channels = 0;
    int numSamples = 0;      // sample frames
    std::vector<float> raw;  // numSamples x channels interleaved values
  };

  class IJob {
   public:
    virtual ~IJob() = default;
    virtual bool IsDone() const = 0;
    // Empty while running and after a successful save; "unable to save wav"
    // when the save failed.
    virtual std::optional<std::string> Error() const = 0;
  };

  // Copies the clip and starts writing at most `duration` seconds of it to
  // CalcAbsPath(filename) on the thread pool; returns at once.
  static std::shared_ptr<IJob> AsyncSave(const std::string& filename, const engine::AudioClip& clip,
                                         float duration);
  // The same on the calling thread.
  static bool Save(const std::string& filename, const engine::AudioClip& clip, float duration);
  // Writes the file: to a temporary name beside it, renamed once complete.
  // Raises engine::IOException when it cannot.
  static bool Save(const std::string& absPath, const AudioData& audioData, float duration);

  // `filename` with ".wav" unless it already ends so (in any case), under the
  // app's data folder. Raises engine::ArgumentException for a name that is
  // empty, absolute, holds "..", or otherwise leads outside the data folder.
  static std::string CalcAbsPath(const std::string& filename);
  static AudioData MakeAudioData(const engine::AudioClip& clip);

  // Seconds of sound in the WAV at `path`, from its header; waits while a
  // save of that path is in progress. Raises engine::IOException for a file
  // that is missing or not a PCM WAV whose data follows a 16-byte format
  // chunk: "unknown format:" and its first four bytes, "wav file isn't pcm",
  // or "corrupt wav file".
  static float GetLength(const std::string& path);
  // GetLength for the scene length: a missing or damaged file logs an error
  // and counts as 0 seconds.
  static float GetLengthOrZero(const std::string& path);
  // True while a save of `path` is in progress.
  static bool IsSaving(const std::string& path);
  // Waits until no save of `path` is in progress.
  static void WaitForSave(const std::string& path);
  // Waits until no save at all is in progress (a data folder about to go).
  static void WaitForAllSaves();

  // A new clip "TempClip" without the leading and trailing values whose
  // magnitude is at most `min`. A multi-channel clip is cut at whole frames.
  static std::shared_ptr<engine::AudioClip> TrimSilence(const engine::AudioClip& clip, float min);
  static std::shared_ptr<engine::AudioClip> TrimSilence(const std::vector<float>& samples, float min, int channels,
                                                        int hz, bool stream = false);
};

class WavReader {
 public:
  // Opens the file and parses its header. Raises engine::IOException for a
  // missing file and "corrupt wav file" for a header that cannot describe
  // PCM sound.
  explicit WavReader(const std::string& path);
  ~WavReader();
  WavReader(const WavReader&) = delete;
  WavReader& operator=(const WavReader&) = delete;

  int Channels() const { return file_.header().channels; }
  int SampleRate() const { return static_cast<int>(file_.header().sampleRate); }
  int BitDepth() const { return file_.header().bitsPerSample; }
  std::uint32_t DataSize() const { return file_.header().dataSize; }
  // The data bytes read so far.
  std::uint32_t Consumed() const { return file_.consumed(); }

  // Fills `buffer` from its start with up to `size` next values (each the
  // 16-bit sample / 32768); returns how many, or -1 at the end of the data.
  // A file that ends before its data does raises engine::EndOfStreamException
  // (logged, naming the file), with the values it did hold in `buffer`.
  int Read(float* buffer, int size);
  int Read(std::vector<float>& buffer) { return Read(buffer.data(), static_cast<int>(buffer.size())); }
  void Dispose();

 private:
  static engine::media::WavFileReader Open(const std::string& path);

  std::string path_;
  engine::media::WavFileReader file_;
  std::vector<std::int16_t> raw_;
};

class WavWriter {
 public:
  // Creates the file (it must not exist) and writes the header with zero
  // sizes. Raises engine::ArgumentException for 0 or more than 8 channels or
  // a rate below 1.
  WavWriter(const std::string& path, short channels, int sampleRate);
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Appends the first `size` values: floor(x x 32768), clamped to 16 bits.
  void Write(int size, const float* buffer);
  void Write(int size, const std::vector<float>& buffer) { Write(size, buffer.data()); }
  // Patches the two size fields and closes the file.
  void Close();

 private:
  engine::media::WavFileWriter file_;
  std::vector<std::int16_t> values_;
};

}  // namespace Skitmaster
