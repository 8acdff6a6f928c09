/*
 * Lowers the loud parts of a voice WAV and writes the result as a new file. CompressWav reads the
 * source in chunks and passes them through one Compressor, which changes the values in place
 * before they are written. The setters keep the attack and release coefficients in step with their
 * times, and the envelope follower applies those coefficients once per frame.
 */
#include "export/compressor.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "framework/sound/wav.h"

namespace Skitmaster {

namespace {
// std::clamp would hand a NaN straight back, and from a setting it would spread into the samples.
float Clamped(float v, float lo, float hi) { return std::isnan(v) ? lo : std::clamp(v, lo, hi); }
constexpr int kChunkValues = 1024;
}  // namespace

Compressor::Compressor(float sampleRate) : sampleRate_(sampleRate) {
  follower_.attackCoef = Coefficient(attack_);
  follower_.releaseCoef = Coefficient(release_);
}

// The share of the old envelope kept per frame: 0.01 s at 48000 frames a second spans 480 frames
// and gives exp(-1/480), about 0.998. A time of 0 gives exp(-infinity) = 0, so the envelope takes
// each new level at once.
float Compressor::Coefficient(float seconds) const { return std::exp(-1.0f / (sampleRate_ * seconds)); }

void Compressor::SetInputGain(float v) { inputGain_ = Clamped(v, 0.0f, 3.0f); }
void Compressor::SetThreshold(float v) { threshold_ = Clamped(v, 0.0f, 1.0f); }
void Compressor::SetSlope(float v) { slope_ = Clamped(v, 0.0f, 2.0f); }
void Compressor::SetAttack(float seconds) {
  attack_ = Clamped(seconds, 0.0f, 1.0f);
  follower_.attackCoef = Coefficient(attack_);
}
void Compressor::SetRelease(float seconds) {
  release_ = Clamped(seconds, 0.0f, 1.0f);
  follower_.releaseCoef = Coefficient(release_);
}
void Compressor::SetDryGain(float v) { dryGain_ = Clamped(v, 0.0f, 5.0f); }
void Compressor::SetCompressedGain(float v) { compressedGain_ = Clamped(v, 0.0f, 5.0f); }
void Compressor::SetOutputGain(float v) { outputGain_ = Clamped(v, 0.0f, 5.0f); }

void Compressor::ProcessBuffer(float* data, int count, int channels) {
  if (channels < 1) throw engine::ArgumentException("the compressor needs at least one channel");
  if (static_cast<int>(input_.size()) != channels) {
    input_.assign(static_cast<std::size_t>(channels), 0.0f);
    compressed_.assign(static_cast<std::size_t>(channels), 0.0f);
  }
  const int frames = count / channels;
  const float exponent = 1.0f / static_cast<float>(channels);
  for (int f = 0; f < frames; ++f) {
    float* frame = data + static_cast<std::ptrdiff_t>(f) * channels;
    float sum = 0.0f;
    for (int i = 0; i < channels; ++i) {
      input_[i] = frame[i] * inputGain_;
      sum += input_[i] * input_[i];
    }
    // The level is the sum of squares to the power 1/channels: the squared
    // sample for mono, the frame's Euclidean norm for stereo.
    level_ = channels == 1 ? sum : std::pow(sum, exponent);
    float e = follower_.Step(level_);
    float g = 1.0f;
    // With threshold 0.9 and slope 0.1, an envelope of 1.4 gives 1 - 0.5 * 0.1 = 0.95. The lower
    // bound keeps a high envelope from making the gain negative, which would invert the signal.
    if (e > threshold_) g = std::clamp(1.0f - (e - threshold_) * slope_, 0.0f, 1.0f);
    for (int i = 0; i < channels; ++i) {
      compressed_[i] = input_[i] * g * compressedGain_;
      frame[i] = outputGain_ * (compressed_[i] + input_[i] * dryGain_);
    }
  }
}

void CompressedVideoMerge::CompressWav(const std::string& src, const std::string& dst) {
  // A take's voice may still be being written: its file is whole only once
  // its save has ended.
  SavWav::WaitForSave(src);
  // Only the opening sits inside the try, so a later failure to read or write is not reported as
  // UnreadableVoice.
  std::optional<WavReader> opened;
  try {
    opened.emplace(src);
  } catch (const std::exception& e) {
    throw UnreadableVoice(std::string("the voice '") + src + "' cannot be read: " + e.what());
  }
  WavReader& reader = *opened;
  const int channels = reader.Channels();
  WavWriter writer(dst, static_cast<short>(channels), reader.SampleRate());
  Compressor compressor(static_cast<float>(reader.SampleRate()));
  CompressorSettings().Apply(compressor);
  // Whole frames per chunk, so that no frame is split across two chunks.
  std::vector<float> buffer(static_cast<std::size_t>(kChunkValues - kChunkValues % channels));
  for (bool cut = false; !cut;) {
    int n = 0;
    const std::uint32_t before = reader.Consumed();
    try {
      n = reader.Read(buffer);
    } catch (const engine::EndOfStreamException&) {
      // Cut short (logged by the reader): what it held, whole frames of it.
      cut = true;
      // The interrupted read returned no count, so it is worked out from how far the reader
      // advanced, at 2 per value: an advance of 2006 in stereo is 1003 values, cut to 1002 for
      // whole frames.
      n = static_cast<int>((reader.Consumed() - before) / 2);
      n -= n % channels;
    }
    if (n <= 0) break;
    compressor.ProcessBuffer(buffer.data(), n, channels);
    writer.Write(n, buffer);
  }
  writer.Close();
  engine::Log::Info("compress src:" + src + " dst:" + dst);
}

}  // namespace Skitmaster
