/*
 * Maps the log records to their tables and writes them through a single connection that the store
 * owns. Each record type describes its columns once, and the constructor uses those types to
 * create the tables before any row is added. Parameters are tied to their event by the id the
 * event gets on insertion, and a timed event is written first and completed later through its id.
 */
#include "data/logs/local_log_store.h"

#include "engine/core/exception.h"
#include "platform/sqlite/connection.h"

namespace Cartoons {

const SQLite::TableMapping<LocalLogStore::Event>& LocalLogStore::Event::Mapping() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid; the other Mapping functions work the same way.
  static const auto m = SQLite::TableMapping<Event>("Event", &Event::Id)
                            .Column("Time", &Event::Time)
                            .Column("EventCategory", &Event::EventCategory)
                            .Column("EventAction", &Event::EventAction);
  return m;
}

const SQLite::TableMapping<LocalLogStore::IntParameter>& LocalLogStore::IntParameter::Mapping() {
  static const auto m = SQLite::TableMapping<IntParameter>("IntParameter", &IntParameter::Id)
                            .Column("EventId", &IntParameter::EventId)
                            .Column("Key", &IntParameter::Key)
                            .Column("Value", &IntParameter::Value);
  return m;
}

const SQLite::TableMapping<LocalLogStore::StringParameter>& LocalLogStore::StringParameter::Mapping() {
  static const auto m = SQLite::TableMapping<StringParameter>("StringParameter", &StringParameter::Id)
                            .Column("EventId", &StringParameter::EventId)
                            .Column("Key", &StringParameter::Key)
                            .Column("Value", &StringParameter::Value, 4096);
  return m;
}

const SQLite::TableMapping<LocalLogStore::TimedEvent>& LocalLogStore::TimedEvent::Mapping() {
  static const auto m = SQLite::TableMapping<TimedEvent>("TimedEvent", &TimedEvent::Id)
                            .Column("Time", &TimedEvent::Time)
                            .Column("StartTime", &TimedEvent::StartTime)
                            .Column("StopTime", &TimedEvent::StopTime)
                            .Column("EventCategory", &TimedEvent::EventCategory)
                            .Column("EventAction", &TimedEvent::EventAction);
  return m;
}

const SQLite::TableMapping<LocalLogStore::Error>& LocalLogStore::Error::Mapping() {
  static const auto m = SQLite::TableMapping<Error>("Error", &Error::Id)
                            .Column("Time", &Error::Time)
                            .Column("ErrorId", &Error::ErrorId)
                            .Column("Message", &Error::Message, 4096)
                            .Column("Backtrace", &Error::Backtrace, 65536);
  return m;
}

LocalLogStore::LocalLogStore(const std::filesystem::path& path) {
  // The connection stays local until the tables exist. If a step throws, it is closed on the way
  // out and no store comes into being.
  auto conn = std::make_unique<SQLite::SQLiteConnection>(path);
  conn->CreateTable<Error>();
  conn->CreateTable<Event>();
  conn->CreateTable<TimedEvent>();
  conn->CreateTable<IntParameter>();
  conn->CreateTable<StringParameter>();
  _conn = std::move(conn);
}

// Defined here because the header only forward-declares SQLiteConnection, and unique_ptr needs the
// complete type to delete it.
LocalLogStore::~LocalLogStore() = default;

void LocalLogStore::AddEvent(Event& event, std::vector<IntParameter> ints, std::vector<StringParameter> texts) {
  _conn->RunInTransaction([&] {
    // The event goes first, since its insertion supplies the id: if it becomes 12, each parameter
    // below is stored with EventId 12. The lists were passed by value, so the caller's parameters
    // keep their old EventId.
    _conn->Insert(event);
    for (auto& p : ints) {
      p.EventId = event.Id;
      _conn->Insert(p);
    }
    for (auto& p : texts) {
      p.EventId = event.Id;
      _conn->Insert(p);
    }
  });
}

void LocalLogStore::AddError(Error& row) { _conn->Insert(row); }

// Insertion fills in the row's Id, which the caller needs later for StopTimedEvent.
void LocalLogStore::AddTimedEvent(TimedEvent& row) { _conn->Insert(row); }

void LocalLogStore::StopTimedEvent(int id, float stopTime) {
  // The whole row is read, changed in one field and written back, so its start time and texts stay
  // as they were.
  auto row = _conn->Find<TimedEvent>(id);
  if (!row) throw engine::MissingException("the timed event row " + std::to_string(id) + " is gone");
  row->StopTime = stopTime;
  _conn->Update(*row);
}

}  // namespace Cartoons
