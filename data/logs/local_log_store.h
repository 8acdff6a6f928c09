#pragma once
// LocalLogStore: the development loggers' own database (bridge/analytics'
// LocalLog), apart from the app database: events with their parameters,
// timed events and errors, one table each. The store opens the file,
// creates the missing tables and writes each record as one change.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sqlite/date_time.h"

namespace SQLite {
class SQLiteConnection;
template <typename T>
class TableMapping;
}  // namespace SQLite

namespace Cartoons {

class LocalLogStore {
 public:
  using OptText = std::optional<std::string>;

  struct Event {
    int Id = 0;
    SQLite::DateTime Time = SQLite::ZeroDate;
    OptText EventCategory;
    OptText EventAction;
    static const SQLite::TableMapping<Event>& Mapping();
  };
  struct IntParameter {
    int Id = 0;
    std::int64_t EventId = 0;
    OptText Key;
    std::int64_t Value = 0;
    static const SQLite::TableMapping<IntParameter>& Mapping();
  };
  struct StringParameter {
    int Id = 0;
    std::int64_t EventId = 0;
    OptText Key;
    OptText Value;
    static const SQLite::TableMapping<StringParameter>& Mapping();
  };
  // StartTime and StopTime: seconds of running time since the app started.
  struct TimedEvent {
    int Id = 0;
    SQLite::DateTime Time = SQLite::ZeroDate;
    float StartTime = 0.0f;
    float StopTime = 0.0f;
    OptText EventCategory;
    OptText EventAction;
    static const SQLite::TableMapping<TimedEvent>& Mapping();
  };
  struct Error {
    int Id = 0;
    SQLite::DateTime Time = SQLite::ZeroDate;
    OptText ErrorId;
    OptText Message;
    OptText Backtrace;
    static const SQLite::TableMapping<Error>& Mapping();
  };

  // Opens (or creates) the database file and its missing tables; throws
  // when the file cannot be used.
  explicit LocalLogStore(const std::filesystem::path& path);
  ~LocalLogStore();
  LocalLogStore(const LocalLogStore&) = delete;
  LocalLogStore& operator=(const LocalLogStore&) = delete;

  // The event and its parameters (which get its id), as one change.
  void AddEvent(Event& event, std::vector<IntParameter> ints, std::vector<StringParameter> texts);
  void AddError(Error& row);
  void AddTimedEvent(TimedEvent& row);
  // Writes the stop time into the timed event of that id; throws
  // MissingException when its row is gone.
  void StopTimedEvent(int id, float stopTime);

  // The connection, for tests that read the rows back or break the file.
  SQLite::SQLiteConnection& Connection() const { return *_conn; }

 private:
  std::unique_ptr<SQLite::SQLiteConnection> _conn;
};

}  // namespace Cartoons
