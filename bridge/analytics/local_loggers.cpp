/*
 * Writes analytics calls to a database (LocalLog) or to the engine log as text (ConsoleLog). The
 * LocalLog operations that store something run through Recorded, which checks that the store is
 * open, turns exceptions into log lines and marks the thread as busy. The constructor also hooks
 * the engine log, and the hook shares a Listener with the LocalLog so that it can outlive it. A
 * timed event has to be started before it is stopped, because the stop finds its row through a map
 * that the start fills.
 */
#include "bridge/analytics/local_loggers.h"

#include <mutex>

#include "engine/core/time.h"
#include "framework/files/file_utils.h"

namespace Qanalytics {

namespace {

using OptText = LocalLog::OptText;

// Null and empty text stay apart: null is stored as nullopt, "" as an empty string.
OptText Own(Text t) { return t ? OptText(std::string(*t)) : std::nullopt; }

// Null counts as empty text here, so a start and a stop still match when one passes null and the
// other "". CHARACTER with Custom gives "CHARACTERCustom".
std::string TimedKey(Text category, Text action) {
  std::string key(category.value_or(""));
  key += action.value_or("");
  return key;
}

// Set while a LocalLog operation runs on this thread. The engine log may call
// back into LocalLog from inside one (its own failure being logged); such a
// nested call is dropped, so a failing database cannot recurse.
thread_local bool t_inLocalLog = false;

// The destructor clears the flag instead of restoring an earlier value, so guards must not nest;
// Recorded keeps to this by returning before it makes one when the flag is set.
class InLocalLog {
 public:
  InLocalLog() { t_inLocalLog = true; }
  ~InLocalLog() { t_inLocalLog = false; }
};

}  // namespace

// The link between the engine log and a LocalLog. It stays in the handler
// chain for the rest of the run (a later handler may forward to it), and
// only forwards once its LocalLog is gone.
struct LocalLog::Listener {
  // Recursive because the log handler holds it while it records an exception: if that write fails,
  // the error is logged and can enter the handler again on the same thread.
  std::recursive_mutex mutex;
  // Not owning. The destructor of LocalLog sets it to null under the mutex, and from then on the
  // handler records nothing.
  LocalLog* owner = nullptr;
  engine::LogHandler previous;
};

template <typename F>
void LocalLog::Recorded(const char* operation, F&& body) noexcept {
  if (t_inLocalLog) return;
  // Made outside the try block so that the flag is still set while the catch clauses log the
  // failure; an entry that comes back through the listener is then dropped.
  InLocalLog guard;
  try {
    // Thrown inside the try block, so a store that did not open takes the same path as a failed
    // write: one error line per call, and nothing reaches the caller.
    if (!_store) throw engine::InvalidOperationException("analytics.db is not open");
    body();
  } catch (const std::exception& e) {
    // Logged as an error, not as an exception, so that the listener below
    // does not turn it into another Error row.
    engine::Log::Error(std::string("LocalLog.") + operation + " failed: " + e.what());
  } catch (...) {
    engine::Log::Error(std::string("LocalLog.") + operation + " failed");
  }
}

LocalLog::LocalLog() {
  {
    InLocalLog guard;
    try {
      const std::filesystem::path path =
          std::filesystem::path(Vorlo::Core::FileUtils::FileUtils::PersistentDataPath()) / "analytics.db";
      _store = std::make_unique<Cartoons::LocalLogStore>(path);
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("LocalLog: cannot open analytics.db: ") + e.what());
    }
  }

  _listener = std::make_shared<Listener>();
  _listener->owner = this;
  // The handler holds its own reference to the Listener, which keeps the mutex and the previous
  // handler alive after the LocalLog is destroyed.
  auto previous = engine::Log::SetHandler([link = _listener](const engine::LogEntry& entry) {
    engine::LogHandler forward;
    {
      std::lock_guard<std::recursive_mutex> lock(link->mutex);
      // Copied under the lock but called after it is released, so the earlier handler's code does
      // not run while this mutex is held.
      forward = link->previous;
    }
    if (forward) forward(entry);
    // The database belongs to the main thread.
    if (entry.type != engine::LogType::Exception || !entry.mainThread) return;
    // Held for the whole write, so a destructor running on another thread waits until the owner is
    // no longer in use.
    std::lock_guard<std::recursive_mutex> lock(link->mutex);
    if (link->owner) link->owner->HandleException(entry.message, entry.stackTrace, entry.type);
  });
  std::lock_guard<std::recursive_mutex> lock(_listener->mutex);
  _listener->previous = std::move(previous);
}

LocalLog::~LocalLog() {
  std::lock_guard<std::recursive_mutex> lock(_listener->mutex);
  _listener->owner = nullptr;
}

void LocalLog::HandleException(const std::string& condition, const std::string& stackTrace,
                               engine::LogType type) noexcept {
  // The handler has already tested the type, but this method is public and can be called with
  // other entries.
  if (type != engine::LogType::Exception) return;
  LogError("uncaught exception", condition, stackTrace);
}

void LocalLog::StartSession(Text) noexcept {}

void LocalLog::LogEvent(Text eventCategory, Text eventAction, const IntParameters* nParameters,
                        const StringParameters* sParameters) noexcept {
  Recorded("LogEvent", [&] {
    Event event;
    event.Time = SQLite::UtcNow();
    event.EventCategory = Own(eventCategory);
    event.EventAction = Own(eventAction);
    // A null dictionary leaves its list empty, and the event is stored all the same.
    std::vector<IntParameter> ints;
    std::vector<StringParameter> texts;
    if (nParameters) {
      for (const auto& [key, value] : *nParameters) {
        IntParameter p;
        p.Key = key;
        // The value is a number and cannot hold the redaction text, so a secret one becomes 0. The
        // key is kept, which still shows that the parameter was sent.
        p.Value = IsSecretParameterKey(key) ? 0 : value;
        ints.push_back(std::move(p));
      }
    }
    if (sParameters) {
      for (const auto& [key, value] : *sParameters) {
        StringParameter p;
        p.Key = key;
        p.Value = IsSecretParameterKey(key) ? std::string(kRedacted) : value;
        texts.push_back(std::move(p));
      }
    }
    _store->AddEvent(event, std::move(ints), std::move(texts));
  });
}

void LocalLog::LogError(Text errorId, Text message, const std::exception* exception) noexcept {
  // Declared outside the try block because the Text passed below refers to it. If reading the
  // trace fails, the error is still recorded, with whatever trace is held here, normally none.
  std::string trace;
  try {
    if (exception) trace = StackTraceOf(*exception);
  } catch (...) {
  }
  // Without an exception there is no stack trace to keep.
  LogError(errorId, message, exception ? Text(trace) : std::nullopt);
}

void LocalLog::LogError(Text errorId, Text message, Text stackTrace) noexcept {
  Recorded("LogError", [&] {
    Error row;
    row.Time = SQLite::UtcNow();
    row.ErrorId = Own(errorId);
    row.Message = Own(message);
    row.Backtrace = Own(stackTrace);
    _store->AddError(row);
  });
}

void LocalLog::TimedLogEventStart(Text eventCategory, Text eventAction) noexcept {
  Recorded("TimedLogEventStart", [&] {
    TimedEvent row;
    row.Time = SQLite::UtcNow();
    // The stop reads this same clock, so the two values can be subtracted; Time holds the UTC
    // moment instead.
    row.StartTime = static_cast<float>(engine::Time::realtimeSinceStartup());
    row.EventCategory = Own(eventCategory);
    row.EventAction = Own(eventAction);
    _store->AddTimedEvent(row);
    // The id is read only after AddTimedEvent, which fills it in. Starting the same pair again
    // replaces the entry, so the next stop goes to the newer row.
    _timedEvents[TimedKey(eventCategory, eventAction)] = row.Id;
  });
}

void LocalLog::TimedLogEventStop(Text eventCategory, Text eventAction, IntParameters*,
                                 const StringParameters*) noexcept {
  Recorded("TimedLogEventStop", [&] {
    const std::string key = TimedKey(eventCategory, eventAction);
    auto it = _timedEvents.find(key);
    if (it == _timedEvents.end()) throw engine::MissingException("no timed event \"" + key + "\" was started");
    const std::int64_t id = it->second;
    // The id is copied first because erasing invalidates the iterator. The entry is gone even if
    // the store call then fails, so a second stop reports that nothing was started.
    _timedEvents.erase(it);
    _store->StopTimedEvent(static_cast<int>(id), static_cast<float>(engine::Time::realtimeSinceStartup()));
  });
}

// ConsoleLog ----------------------------------------------------------------

namespace {

// Entries follow each other without a separator: sceneCount 5 alone gives "{(sceneCount, 5)}", and
// an empty dictionary gives "{}", unlike null. The show function is not called for a secret key.
template <typename V, typename Show>
std::string Dictionary(const Parameters<V>* parameters, Show show) {
  if (!parameters) return {};
  std::string out = "{";
  for (const auto& entry : *parameters) {
    out += '(';
    out += entry.first;
    out += ", ";
    out += IsSecretParameterKey(entry.first) ? std::string(kRedacted) : show(entry.second);
    out += ')';
  }
  out += '}';
  return out;
}

// The callers are noexcept, so an escaping exception would end the program. They build their text
// inside f so that a failed allocation is caught here too.
template <typename F>
void Quietly(F&& f) noexcept {
  try {
    f();
  } catch (...) {
  }
}

// Null prints like empty text, so the console does not tell them apart as the database does.
std::string S(Text t) { return std::string(t.value_or("")); }

}  // namespace

std::string ConsoleLog::DictionaryText(const IntParameters* parameters) {
  return Dictionary(parameters, [](std::int32_t v) { return std::to_string(v); });
}

std::string ConsoleLog::DictionaryText(const StringParameters* parameters) {
  return Dictionary(parameters, [](const std::string& v) { return v; });
}

void ConsoleLog::StartSession(Text appId) noexcept {
  Quietly([&] { engine::Log::Info("StartSession:" + S(appId)); });
}

void ConsoleLog::LogEvent(Text eventCategory, Text eventAction, const IntParameters* nParameters,
                          const StringParameters* sParameters) noexcept {
  Quietly([&] {
    engine::Log::Info("LogEvent:" + S(eventCategory) + " " + S(eventAction) + " " + DictionaryText(nParameters) +
                      " " + DictionaryText(sParameters));
  });
}

void ConsoleLog::LogError(Text, Text, const std::exception*) noexcept {
  Quietly([] { engine::Log::Info("LogError"); });
}

void ConsoleLog::TimedLogEventStart(Text eventCategory, Text eventAction) noexcept {
  Quietly([&] { engine::Log::Info("TimedLogEventStart:" + S(eventCategory) + " " + S(eventAction)); });
}

void ConsoleLog::TimedLogEventStop(Text eventCategory, Text eventAction, IntParameters* nParameters,
                                   const StringParameters* sParameters) noexcept {
  Quietly([&] {
    engine::Log::Info("TimeLogEventStop:" + S(eventCategory) + " " + S(eventAction) + " " +
                      DictionaryText(nParameters) + " " + DictionaryText(sParameters));
  });
}

}  // namespace Qanalytics
