// The WAV reader: any bytes as a voice WAV must give its length and samples
// or fail with one of its own errors, never crash or read past the file.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "export/wav.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A short tone through the app's own writer.
  const std::string path = fuzz::InputFile(nullptr, 0) + ".seed.wav";
  {
    std::vector<float> samples(64);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = (i % 8 < 4) ? 0.5f : -0.5f;
    Skitmaster::WavWriter writer(path, 1, 8000);
    writer.Write(static_cast<int>(samples.size()), samples);
    writer.Close();
  }
  std::ifstream in(path, std::ios::binary);
  fuzz::WriteSeeds({{"tone.wav", {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}}});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = fuzz::InputFile(data, size);
  try {
    (void)Skitmaster::SavWav::GetLength(path);
  } catch (const engine::Exception&) {
  }
  try {
    Skitmaster::WavReader reader(path);
    std::vector<float> buffer(256);
    while (reader.Read(buffer) >= 0) {
    }
  } catch (const engine::Exception&) {
  }
  return 0;
}
