#pragma once
// Zip: a folder as one ZIP archive and back (libzip).
//
// Writing: every regular file below the folder becomes one deflated entry
// named by its path relative to the folder ("/" between names), folders
// visited breadth first, no folder entries, each entry dated with the local
// time of writing. The archive is written under a temporary name beside the
// target and renamed into place once complete, so a failed write leaves no
// partial archive.
//
// Reading: an archive comes from elsewhere and is hostile until checked.
// Before a byte is extracted, every entry is checked and the whole archive
// is refused (ZipException, with the reason) for: an absolute name, a
// drive prefix, a backslash, an empty, "." or ".." component; a NUL or
// control character, a name that is not UTF-8, too long or too deep; a
// link or any entry that is not a regular file or a folder; a name given
// twice (letter case ignored, as a case-blind file system would) or a file
// where another entry needs a folder; an encrypted entry or one stored
// other than plainly or deflated; too many entries or too large an
// archive. While extracting, the inflated bytes actually written (not the
// sizes the archive declares) are counted against per-entry and total
// caps, and each entry's CRC and size are checked. A refused extraction
// removes every file and folder it made.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/exception.h"

namespace Vorlo {

class ZipException : public engine::IOException {
 public:
  using IOException::IOException;
};

struct ZipLimits {
  std::uint64_t maxArchiveBytes = std::uint64_t{64} << 20;
  int maxEntries = 512;
  std::uint64_t maxEntryBytes = std::uint64_t{32} << 20;
  std::uint64_t maxTotalBytes = std::uint64_t{64} << 20;
  std::size_t maxNameBytes = 200;
  int maxDepth = 6;  // components of a name, the file's own included
};

// One entry as the archive names it, after the checks.
struct ZipEntryInfo {
  std::string name;
  bool isFolder = false;
  std::uint64_t declaredSize = 0;
};

class Zip {
 public:
  // Bytes copied at a time into and out of an entry.
  static constexpr std::size_t COPY_BUFFER_BYTES = 1024;

  // Writes every file below `dirPath` to `zipPath` (created or replaced) at
  // the deflate level `level` (0 to 9). A symlink or any other special
  // file below `dirPath` is refused.
  static void ZipDirectory(const std::string& dirPath, const std::string& zipPath, int level);
  // Extracts every file entry below `dirPath` (created when missing). An
  // existing file is never overwritten.
  static void UnzipDirectory(const std::string& zipPath, const std::string& dirPath, const ZipLimits& limits = {});
  // The entries of an archive that passes the checks, in archive order.
  static std::vector<ZipEntryInfo> ListEntries(const std::string& zipPath, const ZipLimits& limits = {});
};

}  // namespace Vorlo
