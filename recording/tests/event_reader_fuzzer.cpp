// libFuzzer entry point: any bytes as an event file must read to its end or
// fail with one of the reader's own errors, never crash.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "recording/event_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "/tmp/fuzz_event_reader_" + std::to_string(::getpid()) + ".bin";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    return 0;
  }
  try {
    Skitmaster::BinaryEventReader reader(path);
    for (const Skitmaster::ICharacterEvent* e : reader.Read()) {
      if (e) (void)e->ToString();
    }
  } catch (const engine::Exception&) {
  }
  return 0;
}
