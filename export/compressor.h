#pragma once
// The voice compressor of an export: a feed-forward dynamic-range compressor
// with an envelope follower, its fixed export preset, and the file-to-file
// step that runs it over a voice WAV.
#include <string>
#include <vector>

#include "engine/core/exception.h"

namespace Skitmaster {

class Compressor {
 public:
  explicit Compressor(float sampleRate);

  float InputGain() const { return inputGain_; }
  float Threshold() const { return threshold_; }
  float Slope() const { return slope_; }
  float Attack() const { return attack_; }
  float Release() const { return release_; }
  float DryGain() const { return dryGain_; }
  float CompressedGain() const { return compressedGain_; }
  float OutputGain() const { return outputGain_; }
  // Each setter clamps to its range (NaN takes the low end).
  void SetInputGain(float v);       // 0..3
  void SetThreshold(float v);       // 0..1
  void SetSlope(float v);           // 0..2
  void SetAttack(float seconds);    // 0..1, recomputes the attack coefficient
  void SetRelease(float seconds);   // 0..1, recomputes the release coefficient
  void SetDryGain(float v);         // 0..5
  void SetCompressedGain(float v);  // 0..5
  void SetOutputGain(float v);      // 0..5

  float sampleRate() const { return sampleRate_; }
  float envelope() const { return follower_.env; }
  float attackCoefficient() const { return follower_.attackCoef; }
  float releaseCoefficient() const { return follower_.releaseCoef; }

  // Compresses `count` interleaved values in place; only whole frames of
  // `channels` values are processed. The envelope carries on across calls.
  void ProcessBuffer(float* data, int count, int channels);
  void ProcessBuffer(std::vector<float>& data, int channels) {
    ProcessBuffer(data.data(), static_cast<int>(data.size()), channels);
  }

 private:
  struct EnvelopeFollower {
    float attackCoef = 0.0f;
    float releaseCoef = 0.0f;
    float env = 0.0f;
    float Step(float s) {
      float c = env < s ? attackCoef : releaseCoef;
      env = (1.0f - c) * s + c * env;
      return env;
    }
  };
  float Coefficient(float seconds) const;

  float sampleRate_;
  float inputGain_ = 1.0f;
  float threshold_ = 0.247f;
  float slope_ = 1.727f;
  float attack_ = 0.0001f;
  float release_ = 0.68f;
  float dryGain_ = 0.0f;
  float compressedGain_ = 1.0f;
  float outputGain_ = 1.0f;
  EnvelopeFollower follower_;
  float level_ = 0.0f;
  std::vector<float> input_;
  std::vector<float> compressed_;
};

// The export's preset.
class CompressorSettings {
 public:
  float InputGain = 1.0f;
  float Threshold = 0.9f;
  float Slope = 0.1f;
  float Attack = 0.01f;
  float Release = 0.5f;
  float DryGain = 0.0f;
  float CompressedGain = 1.0f;
  float OutputGain = 1.0f;

  // Sets the eight values through the target's setters, in this order.
  template <typename Target>
  void Apply(Target& target) const {
    target.SetInputGain(InputGain);
    target.SetThreshold(Threshold);
    target.SetSlope(Slope);
    target.SetAttack(Attack);
    target.SetRelease(Release);
    target.SetDryGain(DryGain);
    target.SetCompressedGain(CompressedGain);
    target.SetOutputGain(OutputGain);
  }
};

class CompressedVideoMerge {
 public:
  // A voice that cannot be read at all (missing, or a header that
  // describes no sound): the scene goes without it.
  class UnreadableVoice : public engine::IOException {
   public:
    using engine::IOException::IOException;
  };

  // Compresses the WAV at `src` with the export preset into a new WAV at
  // `dst` (which must not exist), once a save of `src` in progress has
  // ended. A voice cut short gives what it holds (the rest is silence, as
  // after any voice). Raises UnreadableVoice when `src` cannot be opened as
  // a WAV, else what writing raises.
  static void CompressWav(const std::string& src, const std::string& dst);
};

}  // namespace Skitmaster
