#pragma once
// The processor time the calling thread has used, in milliseconds: what a
// benchmark of the main thread's work reads before and after, so that the
// other threads (the rasteriser's, the encoders') do not count.
#include <time.h>

namespace engine::testing {

inline double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The same for the whole process, every thread's together: for work that
// the calling thread hands to others.
inline double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

}  // namespace engine::testing
