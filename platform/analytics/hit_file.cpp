/*
 * Escapes text for JSON and appends lines to a size-limited file. Append runs in a fixed order
 * under a lock: create the folder, check the size and rotate if needed, then open, write and
 * close. The file is opened afresh for every line, so no descriptor is held between calls.
 * Failures end in Fail, which throws with the path and the system's error text.
 */
#include "platform/analytics/hit_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/core/exception.h"

namespace platform::analytics {

namespace fs = std::filesystem;

namespace {

// Length of the UTF-8 sequence that starts at `s[i]`, or 0 when it is not a
// well-formed one (overlong forms, surrogates and values past U+10FFFF
// included).
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  std::size_t len = 0;
  // Bounds for the second byte only. E0 and F0 raise the lower one to shut out overlong forms, ED
  // lowers the upper one to shut out surrogates, and F4 lowers it to stop at U+10FFFF. For ED A0
  // 80 (U+D800), A0 is above 9F, so the result is 0.
  unsigned lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text counts as malformed, and the loop below stays in
  // bounds.
  if (i + len > s.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    const unsigned min = k == 1 ? lo : 0x80, max = k == 1 ? hi : 0xBF;
    if (b < min || b > max) return 0;
  }
  return len;
}

// The error number is a parameter because some callers report a condition for which no system call
// set errno, such as EISDIR or ENOSPC.
[[noreturn]] void Fail(const std::string& what, const fs::path& path, int err) {
  throw engine::Exception("analytics: " + what + " " + path.string() + ": " + std::strerror(err));
}

}  // namespace

std::string JsonString(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
          if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
          } else {
            out += static_cast<char>(c);
          }
      }
      ++i;
      continue;
    }
    const std::size_t len = Utf8SequenceLength(text, i);
    if (len == 0) {
      out += "\xEF\xBF\xBD";  // U+FFFD
      // Skips one byte, not the presumed length, so a good character right after a broken sequence
      // is kept. E2 82 followed by "c" gives two U+FFFD and then "c".
      ++i;
    } else {
      out.append(text.substr(i, len));
      i += len;
    }
  }
  out += '"';
  return out;
}

HitFile::HitFile(fs::path path, std::uint64_t maxBytes) : path_(std::move(path)), maxBytes_(maxBytes) {}

fs::path HitFile::PreviousPath() const {
  fs::path p = path_;
  p.replace_filename(path_.stem().string() + ".1" + path_.extension().string());
  return p;
}

void HitFile::Append(std::string_view line) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string record(line);
  record += '\n';

  std::error_code ec;
  if (path_.has_parent_path()) {
    fs::create_directories(path_.parent_path(), ec);
    if (ec) Fail("cannot create the folder of", path_, ec.value());
  }

  struct stat st{};
  if (::stat(path_.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) Fail("not a regular file:", path_, EISDIR);
    const auto size = static_cast<std::uint64_t>(st.st_size);
    // A line that fills the file exactly to the limit still fits. An empty file is not rotated, so
    // a line longer than the limit is written rather than refused.
    if (size > 0 && size + record.size() > maxBytes_) {
      // rename replaces an older previous file, which is how the oldest lines are dropped.
      if (::rename(path_.c_str(), PreviousPath().c_str()) != 0) Fail("cannot rotate", path_, errno);
    }
  } else if (errno != ENOENT) {
    Fail("cannot read", path_, errno);
  }

  const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) Fail("cannot open", path_, errno);
  // One write call, so a line is never interleaved with another writer's.
  const ssize_t written = ::write(fd, record.data(), record.size());
  // Saved now because fstat, ftruncate and close below may overwrite errno.
  const int writeErr = errno;
  if (written != static_cast<ssize_t>(record.size())) {
    // Take back a partial line so that the file keeps one object per line.
    if (written > 0 && ::fstat(fd, &st) == 0) {
      if (::ftruncate(fd, st.st_size - written) != 0) {
        // Nothing more can be done; the next reader skips the broken line.
      }
    }
    ::close(fd);
    // A short write sets no errno, so it is reported as a full disk.
    Fail("cannot write", path_, written < 0 ? writeErr : ENOSPC);
  }
  if (::close(fd) != 0) Fail("cannot close", path_, errno);
}

}  // namespace platform::analytics
