#pragma once
// The payloads a gallery SDK keeps for the keys it sends, thread-safe. Each
// Keep goes with one sending of the key, and each getResult takes the
// payload of the oldest sending not yet read, so that answers sent quickly
// one after another (progress) are each read with their own payload; once
// all are read, the last stays readable until it is forgotten.
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/gallery/messages/messages.h"

namespace platform::gallery {

class ResultStore {
 public:
  // `payload` absent: the key has nothing to read (getResult gives none).
  void Keep(const std::string& key, std::optional<Bytes> payload);
  // None when the key was never kept (or is forgotten).
  std::optional<Bytes> Take(const std::string& key);
  void Forget(const std::string& key);
  std::size_t KeyCount() const;

 private:
  struct Entry {
    std::deque<std::optional<Bytes>> unread;
    std::optional<Bytes> last;
  };
  mutable std::mutex _mutex;
  std::map<std::string, Entry> _entries;
};

}  // namespace platform::gallery
