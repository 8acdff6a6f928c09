#include "platform/gallery/result_store.h"

namespace platform::gallery {

void ResultStore::Keep(const std::string& key, std::optional<Bytes> payload) {
  std::lock_guard lock(_mutex);
  _entries[key].unread.push_back(std::move(payload));
}

std::optional<Bytes> ResultStore::Take(const std::string& key) {
  std::lock_guard lock(_mutex);
  auto it = _entries.find(key);
  if (it == _entries.end()) return std::nullopt;
  Entry& e = it->second;
  if (!e.unread.empty()) {
    e.last = std::move(e.unread.front());
    e.unread.pop_front();
  }
  return e.last;
}

void ResultStore::Forget(const std::string& key) {
  std::lock_guard lock(_mutex);
  _entries.erase(key);
}

std::size_t ResultStore::KeyCount() const {
  std::lock_guard lock(_mutex);
  return _entries.size();
}

}  // namespace platform::gallery
