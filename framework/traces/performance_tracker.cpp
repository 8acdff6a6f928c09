/*
 * Appends timed lines to one open file per trace name. Trace wraps TraceNow and turns what it
 * throws into a log entry. TraceNow, under the mutex, finds or opens the trace, formats the line
 * from its stored times and then moves the last time on.
 */
#include "framework/traces/performance_tracker.h"

#include <charconv>
#include <filesystem>

#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "framework/files/file_utils.h"

namespace Skitmaster {

namespace {

// "%.7g" of a float, independent of the process locale.
std::string Number(float value) {
  // Seven significant digits take at most 13 characters, as in -1.234567e-38, so to_chars cannot
  // run out of room here.
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7);
  return std::string(buffer, result.ptr);
}

}  // namespace

std::string PerformanceTracker::FormatLine(const std::string& msg, float sinceStart, float sincePrevious) {
  return msg + ":" + Number(sinceStart) + ":" + Number(sincePrevious);
}

void PerformanceTracker::Trace(const std::string& name, const std::string& msg) {
  try {
    TraceNow(name, msg);
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
  } catch (...) {
    engine::Log::Error("PerformanceTracker: a trace failed");
  }
}

void PerformanceTracker::TraceNow(const std::string& name, const std::string& msg) {
  std::lock_guard lock(_mutex);
  // Read under the lock, so that lines are written in the order their times were taken.
  const float now = static_cast<float>(engine::Time::realtimeSinceStartup());
  auto it = _infos.find(name);
  if (it == _infos.end()) {
    const std::string path =
        (std::filesystem::path(Vorlo::Core::FileUtils::FileUtils::TemporaryCachePath()) / (name + ".trace")).string();
    engine::Log::Info("starting performance trace:" + path);
    TrackerInfo info;
    info.StartTime = info.LastTime = now;
    info.Writer = std::make_unique<std::ofstream>(path, std::ios::out | std::ios::trunc);
    // Thrown before the emplace, so a failed open leaves no entry and the next event of that name
    // tries again.
    if (!*info.Writer) throw engine::Exception("cannot write the trace file '" + path + "'");
    it = _infos.emplace(name, std::move(info)).first;
  }
  TrackerInfo& info = it->second;
  *info.Writer << FormatLine(msg, now - info.StartTime, now - info.LastTime) << '\n' << std::flush;
  // Events at 10, 10.5 and 12 seconds end in 0:0, 0.5:0.5 and 2:1.5.
  info.LastTime = now;
}

void PerformanceTracker::ResetForTesting() {
  std::lock_guard lock(_mutex);
  _infos.clear();
}

}  // namespace Skitmaster
