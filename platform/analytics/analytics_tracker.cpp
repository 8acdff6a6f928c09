/*
 * Turns session starts, events and exceptions into single JSON lines and stores them through a
 * HitFile. A send reads the clock, has a static Format function build the line, and passes it to
 * Append, which looks up the path and writes. The HitFile is made at the first send and dropped
 * when the path or limit is set, so the next send picks up the new settings. Errors from the path
 * lookup or the write reach the caller of the send.
 */
#include "platform/analytics/analytics_tracker.h"

#include <cstdio>
#include <ctime>

#include "engine/core/application.h"
#include "engine/core/exception.h"

namespace platform::analytics {

namespace fs = std::filesystem;
using std::chrono::system_clock;

namespace {

// Flooring, unlike truncation, keeps the milliseconds in 0 to 999 for times before 1970 too: -1 ms
// floors to second -1 with 999 left over, giving 1969-12-31T23:59:59.999Z.
std::string IsoTime(system_clock::time_point time) {
  const auto ms = std::chrono::floor<std::chrono::milliseconds>(time);
  const auto secs = std::chrono::floor<std::chrono::seconds>(ms);
  const std::time_t t = system_clock::to_time_t(secs);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>((ms - secs).count()));
  return buf;
}

// Leaves the JSON object open; the caller adds its fields and the closing brace. `kind` goes in
// unescaped, so it must need no JSON escaping.
std::string Head(system_clock::time_point time, const char* kind) {
  return "{\"time\":" + JsonString(IsoTime(time)) + ",\"hit\":\"" + kind + "\"";
}

}  // namespace

EventHitBuilder& EventHitBuilder::SetEventCategory(std::string category) {
  hit_.category = std::move(category);
  return *this;
}
EventHitBuilder& EventHitBuilder::SetEventAction(std::string action) {
  hit_.action = std::move(action);
  return *this;
}
EventHitBuilder& EventHitBuilder::SetEventLabel(std::string label) {
  hit_.label = std::move(label);
  return *this;
}
EventHitBuilder& EventHitBuilder::SetEventValue(std::int64_t value) {
  hit_.value = value;
  return *this;
}
EventHitBuilder& EventHitBuilder::SetCustomDimension(int index, std::string value) {
  // Setting an index again replaces its value.
  hit_.customDimensions[index] = std::move(value);
  return *this;
}

AnalyticsTracker::AnalyticsTracker() = default;

// file_ is left empty, so the copy makes its own HitFile at its first send. A new setting must be
// added to this list by hand, or copies fall back to its default.
AnalyticsTracker::AnalyticsTracker(const AnalyticsTracker& other)
    : engine::Component(other),
      explicitPath_(other.explicitPath_),
      maxFileBytes_(other.maxFileBytes_),
      clock_(other.clock_) {}

fs::path AnalyticsTracker::HitFilePath() const {
  if (explicitPath_) return *explicitPath_;
  const std::string& cache = engine::Application::temporaryCachePath();
  if (cache.empty()) throw engine::InvalidOperationException("analytics: there is no cache folder for the hit file");
  return fs::path(cache) / "analytics" / "hits.jsonl";
}

void AnalyticsTracker::SetHitFilePath(fs::path path) {
  explicitPath_ = std::move(path);
  file_.reset();
}

void AnalyticsTracker::SetMaxFileBytes(std::uint64_t bytes) {
  maxFileBytes_ = bytes;
  // Append compares only the path, so without this reset the old limit would stay in force.
  file_.reset();
}

// An empty function brings back the system clock, because the sends test clock_ before calling it.
void AnalyticsTracker::SetClock(Clock clock) { clock_ = std::move(clock); }

void AnalyticsTracker::Append(const std::string& line) {
  const fs::path path = HitFilePath();
  if (!file_ || file_->Path() != path) file_ = std::make_shared<HitFile>(path, maxFileBytes_);
  file_->Append(line);
}

void AnalyticsTracker::StartSession() {
  Append(FormatSessionStart(clock_ ? clock_() : system_clock::now()));
}

void AnalyticsTracker::LogEvent(const EventHitBuilder& builder) {
  Append(FormatEvent(builder.Build(), clock_ ? clock_() : system_clock::now()));
}

void AnalyticsTracker::LogException(const std::string& description, bool isFatal) {
  Append(FormatException(description, isFatal, clock_ ? clock_() : system_clock::now()));
}

std::string AnalyticsTracker::FormatSessionStart(system_clock::time_point time) {
  return Head(time, "session_start") + "}";
}

std::string AnalyticsTracker::FormatEvent(const EventHit& hit, system_clock::time_point time) {
  std::string line = Head(time, "event");
  // Tests whether the field was set, not whether it has text: an empty action is written as
  // "action":"".
  if (hit.category) line += ",\"category\":" + JsonString(*hit.category);
  if (hit.action) line += ",\"action\":" + JsonString(*hit.action);
  if (hit.label) line += ",\"label\":" + JsonString(*hit.label);
  line += ",\"value\":" + std::to_string(hit.value);
  if (!hit.customDimensions.empty()) {
    line += ",\"cd\":{";
    bool first = true;
    for (const auto& [index, value] : hit.customDimensions) {
      if (!first) line += ',';
      first = false;
      line += JsonString(std::to_string(index)) + ":" + JsonString(value);
    }
    line += '}';
  }
  return line + "}";
}

std::string AnalyticsTracker::FormatException(const std::string& description, bool isFatal,
                                              system_clock::time_point time) {
  return Head(time, "exception") + ",\"description\":" + JsonString(description) +
         ",\"fatal\":" + (isFatal ? "true" : "false") + "}";
}

}  // namespace platform::analytics
