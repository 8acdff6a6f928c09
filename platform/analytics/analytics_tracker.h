#pragma once
// The analytics tracker: the component that takes the app's analytics hits.
// It keeps them on the device: each hit becomes one JSON line in
// "<cache folder>/analytics/hits.jsonl", rotated at a size limit (HitFile).
//
// Line formats (fields absent from a hit are left out of its line):
//   {"time":"2024-05-01T09:30:00.250Z","hit":"session_start"}
//   {"time":...,"hit":"event","category":"MAINMENU","action":"","label":"k",
//    "value":5,"cd":{"1":"0","2":"3"}}
//   {"time":...,"hit":"exception","description":"...","fatal":false}
// "time" is the UTC time of the send, in milliseconds; "cd" holds the custom
// dimensions by index, in index order.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "platform/analytics/hit_file.h"

namespace platform::analytics {

// One event hit as the tracker sends it.
struct EventHit {
  std::optional<std::string> category;
  std::optional<std::string> action;
  std::optional<std::string> label;
  std::int64_t value = 0;
  std::map<int, std::string> customDimensions;
};

// Builds an event hit; a field that is never set keeps its default (absent,
// or 0 for the value).
class EventHitBuilder {
 public:
  EventHitBuilder& SetEventCategory(std::string category);
  EventHitBuilder& SetEventAction(std::string action);
  EventHitBuilder& SetEventLabel(std::string label);
  EventHitBuilder& SetEventValue(std::int64_t value);
  EventHitBuilder& SetCustomDimension(int index, std::string value);
  const EventHit& Build() const { return hit_; }

 private:
  EventHit hit_;
};

class AnalyticsTracker : public engine::Component {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  AnalyticsTracker();
  AnalyticsTracker(const AnalyticsTracker& other);

  // The hits of every send: the explicit file when one is set, otherwise
  // "analytics/hits.jsonl" in the engine's cache folder, looked up at each
  // send. Throws engine::InvalidOperationException when there is no cache
  // folder.
  std::filesystem::path HitFilePath() const;
  void SetHitFilePath(std::filesystem::path path);
  std::uint64_t MaxFileBytes() const { return maxFileBytes_; }
  void SetMaxFileBytes(std::uint64_t bytes);
  // Tests give the tracker a fixed clock; the default is the system clock.
  void SetClock(Clock clock);

  // The sends. Each writes one line or throws engine::Exception; nothing is
  // retried or queued.
  void StartSession();
  void LogEvent(const EventHitBuilder& builder);
  void LogException(const std::string& description, bool isFatal);

  // The JSON line of a hit at `time`, without the line break.
  static std::string FormatSessionStart(std::chrono::system_clock::time_point time);
  static std::string FormatEvent(const EventHit& hit, std::chrono::system_clock::time_point time);
  static std::string FormatException(const std::string& description, bool isFatal,
                                     std::chrono::system_clock::time_point time);

 private:
  void Append(const std::string& line);

  std::optional<std::filesystem::path> explicitPath_;
  std::uint64_t maxFileBytes_ = HitFile::kDefaultMaxBytes;
  Clock clock_;
  // Rebuilt when the path or the limit changes.
  std::shared_ptr<HitFile> file_;
};

}  // namespace platform::analytics
