#pragma once
// The tracker's storage: one JSON object per line, appended to a file that
// is rotated when it would grow past its size limit. The previous file is
// kept beside it with ".1" before the extension ("hits.1.jsonl"), so at most
// two files of about the limit exist at any time.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace platform::analytics {

// `text` as a JSON string literal, quotes included. Control characters are
// escaped; a byte sequence that is not UTF-8 becomes U+FFFD, so every line
// stays valid JSON whatever a caller passes.
std::string JsonString(std::string_view text);

class HitFile {
 public:
  static constexpr std::uint64_t kDefaultMaxBytes = 1024 * 1024;

  HitFile(std::filesystem::path path, std::uint64_t maxBytes = kDefaultMaxBytes);

  const std::filesystem::path& Path() const { return path_; }
  // The rotated-out file: "hits.jsonl" -> "hits.1.jsonl".
  std::filesystem::path PreviousPath() const;
  std::uint64_t MaxBytes() const { return maxBytes_; }

  // Appends `line` and a line break. The folder is created when missing; a
  // file that would pass the limit is first moved to PreviousPath(). Throws
  // engine::Exception when the line cannot be written; nothing is written in
  // part.
  void Append(std::string_view line);

 private:
  std::filesystem::path path_;
  std::uint64_t maxBytes_;
  std::mutex mutex_;
};

}  // namespace platform::analytics
