#pragma once
// The memory this process holds, from /proc/self/status, in megabytes: what
// a benchmark reads to report the peak of a piece of work. ResetPeakMemory
// starts the peak again from what is held now, so that the work before it
// (setting up, earlier benchmarks) does not count.
#include <fstream>
#include <string>

namespace engine::testing {

namespace detail {
inline double StatusMb(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) / 1024.0;  // kB
  }
  return 0.0;
}
}  // namespace detail

// The resident set now.
inline double ResidentMb() { return detail::StatusMb("VmRSS"); }
// The largest resident set since the start or the last ResetPeakMemory.
inline double PeakResidentMb() { return detail::StatusMb("VmHWM"); }
inline void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace engine::testing
