#pragma once
// Named trace files in the cache folder: "<name>.trace", one line per
// event, "message:seconds since the trace's first event:seconds since its
// previous event" (single-precision seconds, "%.7g" in the C locale; the
// first line reads "message:0:0"). A trace file is replaced by the first
// event of a run and stays open for the rest of it. Tracing never disturbs
// the caller: a trace that cannot be written is logged and dropped. The app
// makes one tracker for a run (in its context) and hands it to the screens
// that trace.
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace Skitmaster {

class PerformanceTracker {
 public:
  struct TrackerInfo {
    float StartTime = 0.0f;
    float LastTime = 0.0f;
    std::unique_ptr<std::ofstream> Writer;
  };

  void Trace(const std::string& name, const std::string& msg);

  // The line of one event, for a trace whose times are given.
  static std::string FormatLine(const std::string& msg, float sinceStart, float sincePrevious);
  // Tests only: closes and forgets every trace.
  void ResetForTesting();

 private:
  void TraceNow(const std::string& name, const std::string& msg);

  std::mutex _mutex;
  std::map<std::string, TrackerInfo> _infos;
};

}  // namespace Skitmaster
