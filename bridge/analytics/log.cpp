/*
 * Holds the one installed analytics logger, offers shorter calls that accept a null logger, and
 * decides which parameter keys are secret. SetInstance publishes the logger through an atomic
 * pointer beside the owning one, and the order of the two writes matters. The secrecy test splits
 * a key into words and compares whole words, and the local loggers use it to redact values before
 * writing them.
 */
#include "bridge/analytics/log.h"

#include <cctype>
#include <vector>

#include "engine/core/exception.h"

namespace Qanalytics {

// Owns the logger; s_raw is only its address, and the logger must stay alive while that address is
// published.
std::shared_ptr<ILog> Log::s_instance;
std::atomic<ILog*> Log::s_raw{nullptr};

// A std::exception carries no trace of its own, so other types give an empty string.
std::string StackTraceOf(const std::exception& exception) {
  if (auto* ours = dynamic_cast<const engine::Exception*>(&exception)) return ours->StackTrace();
  if (auto* reported = dynamic_cast<const ReportedException*>(&exception)) return reported->StackTrace();
  return {};
}

void Log::SetInstance(std::shared_ptr<ILog> instance) {
  // Installing null leaves the slot free, so a later call can still set a logger.
  if (s_raw.load(std::memory_order_acquire) != nullptr) {
    throw engine::InvalidOperationException("Log.Instance is already set");
  }
  s_instance = std::move(instance);
  // Published last, with release order, so a thread that loads the pointer with acquire sees a
  // fully built logger.
  s_raw.store(s_instance.get(), std::memory_order_release);
}

void Log::ResetForTesting() {
  // Withdrawn before the logger is released, the reverse of SetInstance. Code that already loaded
  // the pointer must be finished with it.
  s_raw.store(nullptr, std::memory_order_release);
  s_instance.reset();
}

namespace Extensions {

void ILogMethods::LogEvent(ILog* logger, Text eventCategory, Text eventAction) noexcept {
  if (logger) logger->LogEvent(eventCategory, eventAction, nullptr, nullptr);
}

void ILogMethods::LogEvent(ILog* logger, Text eventCategory, Text eventAction,
                           const StringParameters& parameters) noexcept {
  if (logger) logger->LogEvent(eventCategory, eventAction, nullptr, &parameters);
}

void ILogMethods::LogEvent(ILog* logger, Text eventCategory, Text eventAction,
                           const IntParameters& parameters) noexcept {
  if (logger) logger->LogEvent(eventCategory, eventAction, &parameters, nullptr);
}

void ILogMethods::TimedLogEventStop(ILog* logger, Text eventCategory, Text eventAction) noexcept {
  if (logger) logger->TimedLogEventStop(eventCategory, eventAction, nullptr, nullptr);
}

void ILogMethods::TimedLogEventStop(ILog* logger, Text eventCategory, Text eventAction,
                                    const StringParameters& parameters) noexcept {
  if (logger) logger->TimedLogEventStop(eventCategory, eventAction, nullptr, &parameters);
}

void ILogMethods::TimedLogEventStop(ILog* logger, Text eventCategory, Text eventAction,
                                    const IntParameters& parameters) noexcept {
  if (!logger) return;
  try {
    // The logger takes a mutable dictionary here, so it gets a copy and cannot change the
    // caller's.
    IntParameters copy = parameters;
    logger->TimedLogEventStop(eventCategory, eventAction, &copy, nullptr);
  } catch (...) {
    // Only the copy can fail (out of memory); analytics never fails a caller.
  }
}

}  // namespace Extensions

namespace {

// The words of a key: split at '_', '-', '.', spaces and lower-to-upper
// case changes, lower-cased ("apiClientKey" -> api, client, key).
std::vector<std::string> KeyWords(std::string_view key) {
  std::vector<std::string> words;
  std::string word;
  auto flush = [&] {
    if (!word.empty()) words.push_back(std::move(word));
    word.clear();
  };
  char prev = 0;
  for (char c : key) {
    // The cctype functions are undefined for negative values, which a plain char can hold for
    // non-ASCII bytes.
    const auto uc = static_cast<unsigned char>(c);
    if (!std::isalnum(uc)) {
      flush();
    } else {
      // Only lower to upper splits, so "APIKey" stays one word, "apikey", which is in the secret
      // list itself.
      if (std::isupper(uc) && prev && std::islower(static_cast<unsigned char>(prev))) flush();
      word += static_cast<char>(std::tolower(uc));
    }
    prev = c;
  }
  // The last word has no separator after it and would be lost without this.
  flush();
  return words;
}

}  // namespace

bool IsSecretParameterKey(std::string_view key) {
  static const char* const kSecretWords[] = {
      "token",  "secret",     "password", "passwd",        "pwd",     "passphrase", "credential",
      "credentials", "auth",  "authorization", "cookie",   "apikey",  "clientkey",  "accesskey",
      "privatekey",  "signature", "bearer"};
  // Words that make a following "key" a credential ("api key", "client key").
  static const char* const kKeyQualifiers[] = {"api", "client", "access", "secret", "private", "signing", "auth"};
  const auto words = KeyWords(key);
  for (std::size_t i = 0; i < words.size(); ++i) {
    for (const char* s : kSecretWords) {
      if (words[i] == s) return true;
    }
    // "key" alone is not secret; the word before it decides. "api_key" gives api, key and matches,
    // while "sceneKey" gives scene, key and does not.
    if (words[i] == "key" && i > 0) {
      for (const char* q : kKeyQualifiers) {
        if (words[i - 1] == q) return true;
      }
    }
  }
  return false;
}

}  // namespace Qanalytics
