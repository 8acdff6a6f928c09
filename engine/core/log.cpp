#include "engine/core/log.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

#include "engine/core/exception.h"

namespace engine {

namespace {

// Jobs on the thread pool log, and the pool finishes its work when the
// program ends, after other statics are gone: the handler is never destroyed.
std::mutex& HandlerMutex() {
  static std::mutex* const m = new std::mutex;
  return *m;
}

LogHandler& CurrentHandler() {
  static LogHandler* const handler = new LogHandler(Log::DefaultHandler());
  return *handler;
}

// Set during static initialisation, which runs on the main thread.
std::atomic<std::thread::id> g_mainThread{std::this_thread::get_id()};
std::atomic<std::thread::id>& MainThreadId() { return g_mainThread; }

}  // namespace

const char* LogTypeName(LogType type) {
  switch (type) {
    case LogType::Info: return "info";
    case LogType::Warning: return "warning";
    case LogType::Error: return "error";
    case LogType::Exception: return "exception";
  }
  return "?";
}

LogHandler Log::DefaultHandler() {
  return [](const LogEntry& entry) {
    static std::mutex out;
    std::lock_guard<std::mutex> lock(out);
    std::fprintf(stderr, "[%s] %s\n", LogTypeName(entry.type), entry.message.c_str());
    if (!entry.stackTrace.empty()) std::fputs(entry.stackTrace.c_str(), stderr);
  };
}

void Log::Write(LogEntry entry) {
  entry.mainThread = OnMainThread();
  LogHandler handler;
  {
    std::lock_guard<std::mutex> lock(HandlerMutex());
    handler = CurrentHandler();
  }
  // Called outside the lock, so a handler may log (or replace itself) safely.
  if (handler) {
    try {
      handler(entry);
    } catch (...) {
      // A failing handler must not take the caller down with it.
      std::fprintf(stderr, "[error] log handler failed while logging: %s\n", entry.message.c_str());
    }
  }
}

void Log::Info(std::string_view message) { Write({LogType::Info, std::string(message), {}}); }
void Log::Warning(std::string_view message) { Write({LogType::Warning, std::string(message), {}}); }
void Log::Error(std::string_view message) { Write({LogType::Error, std::string(message), {}}); }

void Log::Exception(const std::exception& e) {
  std::string trace;
  if (auto* ours = dynamic_cast<const engine::Exception*>(&e)) {
    trace = ours->StackTrace();
  } else {
    trace = CaptureStackTrace(1);
  }
  Write({LogType::Exception, e.what(), trace});
}

void Log::Exception(std::exception_ptr e) {
  if (!e) return;
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    Exception(ex);
  } catch (...) {
    Write({LogType::Exception, "unknown exception", CaptureStackTrace(1)});
  }
}

LogHandler Log::SetHandler(LogHandler handler) {
  std::lock_guard<std::mutex> lock(HandlerMutex());
  LogHandler previous = std::move(CurrentHandler());
  CurrentHandler() = handler ? std::move(handler) : DefaultHandler();
  return previous;
}

void Log::MarkMainThread() { MainThreadId().store(std::this_thread::get_id()); }
bool Log::OnMainThread() { return std::this_thread::get_id() == MainThreadId().load(); }

}  // namespace engine
