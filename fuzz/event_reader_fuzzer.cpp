// The event file reader: any bytes as a take's event file must read to their
// end or fail with one of the reader's own errors, never crash.
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "recording/events/event_files.h"
#include "recording/testing/sample_take.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WriteSeeds({{"take.cevt", Skitmaster::testing::SampleTake()}});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    Skitmaster::BinaryEventReader reader(fuzz::InputFile(data, size));
    for (const Skitmaster::ICharacterEvent* e : reader.Read()) {
      if (e) (void)e->ToString();
    }
  } catch (const engine::Exception&) {
  }
  return 0;
}
