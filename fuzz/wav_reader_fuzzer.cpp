// The WAV reader: any bytes as a WAV, in memory or streamed from a file,
// must give a header and samples or fail with one of the reader's own
// errors, never crash or read past the data.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/media/wav_file.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A short square wave behind the canonical header.
  std::vector<std::int16_t> samples(64);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = (i % 8 < 4) ? 16000 : -16000;
  std::vector<std::uint8_t> bytes = engine::media::EncodeWavHeader(1, 8000, static_cast<std::uint32_t>(samples.size() * 2));
  for (std::int16_t s : samples) {
    bytes.push_back(static_cast<std::uint8_t>(s & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((s >> 8) & 0xFF));
  }
  fuzz::WriteSeeds({{"tone.wav", bytes}});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    (void)engine::media::ReadWav(std::span<const std::uint8_t>(data, size));
  } catch (const engine::Exception&) {
  }
  try {
    engine::media::WavFileReader reader(fuzz::InputFile(data, size));
    std::vector<std::int16_t> block(256);
    while (reader.Read(block) > 0) {
    }
  } catch (const engine::Exception&) {
  }
  return 0;
}
