/*
 * Turns a folder into a ZIP archive and back through libzip, throwing ZipException with a reason
 * when an archive is refused. Listing and extraction share one path: OpenForReading applies the
 * file-level checks and yields the handle, then CheckEntries judges all the entries before
 * anything is written to disk. Extraction then copies entry by entry, counting the bytes that
 * really come out and recording what it creates, so that a failure can be rolled back. Zipping
 * walks the folder breadth first, builds the archive under a temporary name and renames it at the
 * end. Handles are owned by unique_ptr closers, so an exception at any step still releases them.
 */
#include "platform/zip/zip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <memory>
#include <random>
#include <set>

#include "engine/core/readable_file.h"
#include "engine/core/unicode.h"

namespace Vorlo {

namespace fs = std::filesystem;

namespace {

// Marked noreturn, so code after a failed test may rely on the tested condition: past a null check
// that ends in Refuse, the pointer is known to be set.
[[noreturn]] void Refuse(const std::string& zipPath, const std::string& why) {
  throw ZipException("refused the archive " + zipPath + ": " + why);
}

// Names are shown with their control characters escaped, never raw.
std::string Quoted(std::string_view name) { return "\"" + engine::unicode::EscapeControlBytes(name) + "\""; }

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the string is refused before its continuation bytes are
    // read: for E2 82 alone, i is 0, extra is 2 and the size is 2, so 0 + 2 >= 2.
    if (i + extra >= s.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits. E2 82 AC starts with cp = 0x2, becomes 0x82 and ends
      // as 0x20AC, the euro sign.
      cp = (cp << 6) | (cc & 0x3F);
    }
    // The smallest code point that needs 1, 2 or 3 continuation bytes, indexed by extra. C0 80
    // decodes to 0, which is below kMin[1] = 0x80, and so is refused as overlong.
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

std::string FoldCase(std::string_view s) { return engine::unicode::FoldForComparison(s); }

// Splits at each slash and keeps empty parts, so that the caller can refuse them: "a//b" gives
// "a", "" and "b". The result has at least one element, even for an empty name, so front() may be
// used on it.
std::vector<std::string> Components(std::string_view name) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = name.find('/', start);
    parts.emplace_back(name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return parts;
}

// Discarding closes the archive without writing changes, which suits both an archive opened for
// reading and a half-built one that is given up. A handle that zip_close has already freed must be
// released from the pointer first.
struct ArchiveCloser {
  void operator()(zip_t* za) const {
    if (za) zip_discard(za);
  }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

// Reads a little-endian number of at most four bytes: 34 12 with bytes = 2 gives 0x1234.
std::uint32_t Le(const std::uint8_t* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

// libzip hands a name over cut at its first NUL: the central directory's
// own names are read for one. An archive whose directory cannot be walked
// here is left to libzip to judge.
void RefuseNulInNames(int fd, std::uint64_t size, const std::string& zipPath) {
  constexpr std::uint64_t kEnd = 22, kMaxComment = 65535;
  if (size < kEnd) return;
  // The end record is 22 bytes plus a comment of up to 65535, so it must start within the last
  // 65557 bytes; a shorter file is read whole.
  const std::uint64_t tail = std::min<std::uint64_t>(size, kEnd + kMaxComment);
  std::vector<std::uint8_t> end(tail);
  // pread leaves the descriptor's position alone, so libzip later receives it as it was opened.
  if (::pread(fd, end.data(), end.size(), static_cast<off_t>(size - tail)) != static_cast<ssize_t>(end.size())) return;
  // One past the last place where a whole end record fits, as the loop steps back before it looks.
  // For a 22-byte file this is 1, and the only place tried is 0.
  std::size_t at = end.size() - kEnd + 1;
  do {
    --at;
    if (Le(&end[at], 4) == 0x06054b50) break;
  } while (at > 0);
  // The loop also ends at 0 without a match, so the signature is tested once more to tell the two
  // cases apart.
  if (Le(&end[at], 4) != 0x06054b50) return;
  const std::uint32_t dirSize = Le(&end[at + 12], 4), dirOffset = Le(&end[at + 16], 4);
  // 0xffffffff is the ZIP64 mark for a value kept elsewhere. The sum is taken in 64 bits because
  // two 32-bit values could wrap and pass; the test also keeps the allocation below within the
  // file's size.
  if (dirSize == 0xffffffffu || dirOffset == 0xffffffffu || std::uint64_t{dirOffset} + dirSize > size) return;
  std::vector<std::uint8_t> dir(dirSize);
  if (::pread(fd, dir.data(), dir.size(), dirOffset) != static_cast<ssize_t>(dir.size())) return;
  // Each directory record is 46 fixed bytes, then the name, the extra field and the comment. The
  // walk ends at the first place where no whole record header with the right signature stands.
  for (std::size_t p = 0; p + 46 <= dir.size() && Le(&dir[p], 4) == 0x02014b50;) {
    const std::size_t nameLength = Le(&dir[p + 28], 2), extra = Le(&dir[p + 30], 2), comment = Le(&dir[p + 32], 2);
    if (p + 46 + nameLength > dir.size()) return;
    const char* name = reinterpret_cast<const char*>(&dir[p + 46]);
    // The message shows only the part before the NUL, which is the name libzip would have
    // reported: "a.txt" for "a.txt", NUL, ".exe".
    if (const void* nul = std::memchr(name, 0, nameLength)) {
      Refuse(zipPath, "the entry " + Quoted(std::string(name, static_cast<const char*>(nul))) + " has a NUL in its name");
    }
    p += 46 + nameLength + extra + comment;
  }
}

// Opens a regular file no larger than the cap; libzip checks that the
// local headers agree with the central directory.
Archive OpenForReading(const std::string& zipPath, const ZipLimits& limits) {
  std::error_code ec;
  // symlink_status looks at the path itself without following it. With an error code a missing
  // file does not throw here and is left to Open below to report.
  if (fs::is_symlink(fs::symlink_status(zipPath, ec))) Refuse(zipPath, "it is a symlink");
  engine::ReadableFile file = [&] {
    try {
      return engine::ReadableFile::Open(zipPath);
    } catch (const engine::IOException& e) {
      throw ZipException(std::string("cannot open the archive: ") + e.what());
    }
  }();
  // Has to come before RefuseNulInNames, whose buffer for the directory is limited only by the
  // file's size.
  if (file.size() > limits.maxArchiveBytes) {
    Refuse(zipPath, "it is " + std::to_string(file.size()) + " bytes, more than the " +
                        std::to_string(limits.maxArchiveBytes) + " allowed");
  }
  RefuseNulInNames(file.fd(), file.size(), zipPath);
  // From here no object owns the descriptor: libzip takes it over if zip_fdopen succeeds,
  // otherwise it must be closed here.
  const int fd = std::move(file).ReleaseFd();
  int err = 0;
  zip_t* za = zip_fdopen(fd, ZIP_RDONLY | ZIP_CHECKCONS, &err);
  if (!za) {
    ::close(fd);
    zip_error_t error;
    zip_error_init_with_code(&error, err);
    // Copied into a string because the text belongs to the error object, which zip_error_fini
    // clears.
    const std::string why = zip_error_strerror(&error);
    zip_error_fini(&error);
    Refuse(zipPath, "it is not a readable ZIP archive (" + why + ")");
  }
  return Archive(za);
}

// Checks every entry as described in the header; the checked entries.
std::vector<ZipEntryInfo> CheckEntries(zip_t* za, const std::string& zipPath, const ZipLimits& limits) {
  const zip_int64_t count = zip_get_num_entries(za, 0);
  if (count < 0) Refuse(zipPath, "its directory cannot be read");
  if (count > limits.maxEntries) {
    Refuse(zipPath, "it has " + std::to_string(count) + " entries, more than the " +
                        std::to_string(limits.maxEntries) + " allowed");
  }
  // Each entry is either appended or ends the whole check with an exception, so a position in this
  // vector equals the entry's index in the archive. UnzipDirectory opens entries by that index;
  // skipping one here would pair names with the wrong contents.
  std::vector<ZipEntryInfo> entries;
  std::set<std::string> files, folders;  // case-folded
  std::uint64_t declaredTotal = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    const char* raw = zip_get_name(za, index, ZIP_FL_ENC_RAW);
    if (!raw) Refuse(zipPath, "entry " + std::to_string(i) + " has no name");
    std::string name(raw);
    auto bad = [&](const std::string& why) { Refuse(zipPath, "the entry " + Quoted(name) + " " + why); };
    // Comes before the tests that call front() and back(), which need a name that is not empty.
    if (name.empty()) bad("has an empty name");
    if (name.size() > limits.maxNameBytes) bad("has a name longer than " + std::to_string(limits.maxNameBytes) + " bytes");
    // The bytes are taken as unsigned: as signed characters, those of a multi-byte UTF-8 sequence
    // would be negative and count as below 0x20.
    for (unsigned char c : name) {
      if (c < 0x20 || c == 0x7f) bad("has a control character in its name");
    }
    if (!IsValidUtf8(name)) bad("has a name that is not UTF-8");
    // One spelling a name: a file system may store either of two that look
    // the same.
    if (!engine::unicode::IsNfc(name)) bad("has a name that is not in Unicode normal form C");
    if (name.find('\\') != std::string::npos) bad("has a backslash in its name");
    // Joining an absolute path to a base with fs::path replaces the base, so such a name would
    // land outside the target folder.
    if (name.front() == '/') bad("has an absolute name");

    ZipEntryInfo info;
    info.isFolder = name.back() == '/';
    // Only one slash is dropped: "a//" becomes "a/", whose last component is empty and is refused
    // below.
    info.name = info.isFolder ? name.substr(0, name.size() - 1) : name;
    if (info.name.empty()) bad("names the archive's root");
    const auto parts = Components(info.name);
    // The last component counts too: "a/b/c.txt" has a depth of 3, and so has the folder "a/b/c/".
    if (static_cast<int>(parts.size()) > limits.maxDepth) {
      bad("lies deeper than " + std::to_string(limits.maxDepth) + " folders");
    }
    // Any first component with a colon in second place is refused, "C:" as well as "x:notes".
    if (parts.front().size() >= 2 && parts.front()[1] == ':') bad("has a drive prefix");
    for (const auto& p : parts) {
      if (p.empty()) bad("has an empty component");
      if (p == "." || p == "..") bad("has a \"" + p + "\" component");
    }

    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za, index, ZIP_FL_ENC_RAW, &st) != 0) bad("cannot be read");
    // The valid bits tell which fields libzip filled in. Encryption is judged only when reported,
    // while a missing compression method is itself a reason to refuse.
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) bad("is encrypted");
    if (!(st.valid & ZIP_STAT_COMP_METHOD) ||
        (st.comp_method != ZIP_CM_STORE && st.comp_method != ZIP_CM_DEFLATE)) {
      bad("is compressed with a method other than deflate");
    }
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) != 0) bad("cannot be read");
    if (opsys == ZIP_OPSYS_UNIX) {
      // Archives made on Unix keep the file mode in the upper 16 bits: 0xA1FF0000 gives 0xA1FF,
      // octal 120777, a symlink.
      const mode_t mode = attributes >> 16;
      const mode_t type = mode & S_IFMT;
      if (S_ISLNK(mode)) bad("is a symlink");
      // A mode without type bits is accepted, and the trailing slash alone then decides between
      // file and folder. With type bits, the two must agree.
      if (type != 0 && !(info.isFolder ? S_ISDIR(mode) : S_ISREG(mode))) bad("is not a regular file");
    } else if (!info.isFolder && (attributes & 0x10) != 0) {
      bad("is marked as a folder");
    }
    if (!info.isFolder) {
      // An undeclared size counts as 0, so extraction refuses such an entry if it turns out to
      // hold any bytes.
      info.declaredSize = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
      if (info.declaredSize > limits.maxEntryBytes) {
        bad("inflates to " + std::to_string(info.declaredSize) + " bytes, more than the " +
            std::to_string(limits.maxEntryBytes) + " allowed");
      }
      // Cannot wrap at sensible limits: each size has passed the per-entry cap and the sum is
      // tested after every addition, so it exceeds the total cap by at most one entry.
      declaredTotal += info.declaredSize;
      if (declaredTotal > limits.maxTotalBytes) {
        Refuse(zipPath, "it inflates to more than the " + std::to_string(limits.maxTotalBytes) + " bytes allowed");
      }
    }

    // A name given twice (after case folding and compatibility forms: "A",
    // "a" and the full-width "Ａ" are one name), or a file where another
    // entry needs a folder.
    const std::string folded = FoldCase(info.name);
    // A folder may be listed repeatedly, or after files inside it; only a clash with a file is
    // refused.
    if (info.isFolder) {
      if (files.contains(folded)) bad("names a folder where there is a file");
      folders.insert(folded);
    } else {
      if (files.contains(folded)) bad("is given twice");
      if (folders.contains(folded)) bad("names a file where there is a folder");
      files.insert(folded);
    }
    // Records the folders a name implies, as archives need not list them: "a/b/c.txt" adds "a" and
    // "a/b". A clash is thus found in either order: a file "a" after "a/b" meets the folders set
    // above, and "a/b" after a file "a" meets the files set here.
    std::string prefix;
    for (std::size_t k = 0; k + 1 < parts.size(); ++k) {
      prefix += (k ? "/" : "") + FoldCase(parts[k]);
      if (files.contains(prefix)) bad("lies in a folder that is also a file");
      folders.insert(prefix);
    }
    entries.push_back(std::move(info));
  }
  return entries;
}

// Entry handles belong to an open archive, so they must be closed before it is discarded.
struct FileCloser {
  void operator()(zip_file_t* f) const {
    if (f) zip_fclose(f);
  }
};

// Makes a file that must not exist yet, never through a link.
int CreateNewFile(const fs::path& path) {
  // O_EXCL makes the call fail if anything bears the name, which is how extraction avoids
  // overwriting. The mode is fixed, so permissions stored in the archive are not carried over.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) throw ZipException("cannot create " + path.string() + ": " + std::strerror(errno));
  return fd;
}

// write may take fewer bytes than asked, so the rest is offered again; a call interrupted by a
// signal is simply repeated.
void WriteAll(int fd, const char* data, std::size_t size, const fs::path& path) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw ZipException("cannot write " + path.string() + ": " + std::strerror(errno));
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

// The name stays in the target's own folder, so the final rename does not cross file systems. The
// generator is per thread, so concurrent calls need no lock.
std::string TemporarySibling(const fs::path& target) {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  static const char* hex = "0123456789abcdef";
  std::string suffix;
  for (int i = 0; i < 12; ++i) suffix += hex[rng() & 15];
  return target.string() + "." + suffix + ".partial";
}

}  // namespace

std::vector<ZipEntryInfo> Zip::ListEntries(const std::string& zipPath, const ZipLimits& limits) {
  // The archive is closed on return; the entries hold their own copies of the names and outlive
  // it.
  Archive za = OpenForReading(zipPath, limits);
  return CheckEntries(za.get(), zipPath, limits);
}

void Zip::UnzipDirectory(const std::string& zipPath, const std::string& dirPath, const ZipLimits& limits) {
  Archive za = OpenForReading(zipPath, limits);
  // All entries are judged before the first folder is made, so an archive refused here leaves the
  // disk untouched.
  const auto entries = CheckEntries(za.get(), zipPath, limits);

  const fs::path base(dirPath);
  std::vector<fs::path> made;  // files and folders this call made, in order
  auto makeFolders = [&](const fs::path& folder) {
    std::vector<fs::path> missing;
    // Climbs to the nearest ancestor that exists, then creates from the outermost inward: with
    // "out" present, "out/a/b" collects "out/a/b" and "out/a" and makes them in reverse. A
    // dangling link counts as existing, because links are not followed.
    for (fs::path p = folder; !p.empty() && !fs::exists(fs::symlink_status(p)); p = p.parent_path()) {
      missing.push_back(p);
      if (p == p.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
      fs::create_directory(*it);
      made.push_back(*it);
    }
  };
  try {
    makeFolders(base);
    std::uint64_t total = 0;
    char buffer[COPY_BUFFER_BYTES];
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const auto& entry = entries[i];
      // Folders are made only as parents of files, so a folder that is empty in the archive is not
      // created.
      if (entry.isFolder) continue;
      const fs::path target = base / entry.name;
      makeFolders(target.parent_path());
      std::unique_ptr<zip_file_t, FileCloser> in(zip_fopen_index(za.get(), i, 0));
      if (!in) Refuse(zipPath, "the entry " + Quoted(entry.name) + " cannot be opened (" + zip_strerror(za.get()) + ")");
      const int fd = CreateNewFile(target);
      // Recorded only after the file was created here: if creation fails because a file already
      // exists, the rollback must not delete that file.
      made.push_back(target);
      std::uint64_t written = 0;
      try {
        while (true) {
          const zip_int64_t n = zip_fread(in.get(), buffer, sizeof buffer);
          if (n < 0) {
            Refuse(zipPath, "the entry " + Quoted(entry.name) + " is damaged (" + zip_file_strerror(in.get()) + ")");
          }
          if (n == 0) break;
          written += static_cast<std::uint64_t>(n);
          total += static_cast<std::uint64_t>(n);
          // Both caps are tested before the chunk is written, so no byte beyond a limit reaches
          // the disk.
          if (written > limits.maxEntryBytes) {
            Refuse(zipPath, "the entry " + Quoted(entry.name) + " inflates to more than the " +
                                std::to_string(limits.maxEntryBytes) + " bytes allowed");
          }
          if (total > limits.maxTotalBytes) {
            Refuse(zipPath, "it inflates to more than the " + std::to_string(limits.maxTotalBytes) + " bytes allowed");
          }
          WriteAll(fd, buffer, static_cast<std::size_t>(n), target);
        }
        if (written != entry.declaredSize) {
          Refuse(zipPath, "the entry " + Quoted(entry.name) + " holds " + std::to_string(written) +
                              " bytes where its header declares " + std::to_string(entry.declaredSize));
        }
        // Released first so that the unique_ptr does not close the handle again; closing by hand
        // is what makes its error code visible.
        const int closed = zip_fclose(in.release());
        if (closed != 0) {
          zip_error_t error;
          zip_error_init_with_code(&error, closed);
          const std::string why = zip_error_strerror(&error);
          zip_error_fini(&error);
          Refuse(zipPath, "the entry " + Quoted(entry.name) + " is damaged (" + why + ")");
        }
        if (::close(fd) != 0) throw ZipException("cannot write " + target.string() + ": " + std::strerror(errno));
      } catch (...) {
        ::close(fd);
        throw;
      }
    }
  } catch (...) {
    std::error_code ec;
    // Newest first, so files go before the folders that hold them. fs::remove deletes only empty
    // folders, so one that has gained other contents stays, and the error code keeps a failed
    // removal from replacing the exception being rethrown.
    for (auto it = made.rbegin(); it != made.rend(); ++it) fs::remove(*it, ec);
    throw;
  }
}

void Zip::ZipDirectory(const std::string& dirPath, const std::string& zipPath, int level) {
  const fs::path base(dirPath);
  // The status is that of the path itself, so a link to a folder is refused as well.
  if (!fs::is_directory(fs::symlink_status(base))) throw ZipException("there is no folder to zip at " + dirPath);
  const std::string temporary = TemporarySibling(zipPath);
  int err = 0;
  zip_t* raw = zip_open(temporary.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!raw) {
    zip_error_t error;
    zip_error_init_with_code(&error, err);
    const std::string why = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw ZipException("cannot create the archive " + zipPath + ": " + why);
  }
  Archive za(raw);
  // Gives up the archive: discards the handle, removes the temporary file and throws. The reason
  // arrives as a string of its own, so text taken from the handle survives the reset.
  auto fail = [&](const std::string& why) -> void {
    za.reset();
    std::error_code ec;
    fs::remove(temporary, ec);
    throw ZipException("cannot write the archive " + zipPath + ": " + why);
  };
  try {
    // Taken once, so all entries carry the same time.
    const std::time_t now = std::time(nullptr);
    // Holds paths relative to base and starts with the empty path, which is base itself. A
    // folder's files are added before its subfolders are visited: "a.txt" and "z.txt" come before
    // "m/b.txt".
    std::deque<fs::path> queue{fs::path()};
    while (!queue.empty()) {
      const fs::path rel = queue.front();
      queue.pop_front();
      std::vector<fs::path> files, folders;
      for (const auto& entry : fs::directory_iterator(base / rel)) {
        // Links are not followed, so a link to a folder ends in the refusal below and cannot lead
        // the walk outside or in a circle.
        const auto type = entry.symlink_status().type();
        const fs::path name = entry.path().filename();
        if (type == fs::file_type::directory) {
          folders.push_back(rel / name);
        } else if (type == fs::file_type::regular) {
          files.push_back(rel / name);
        } else {
          fail("refusing " + entry.path().string() + ": it is not a regular file");
        }
      }
      // Listing order is the file system's whim; sorted, archives repeat.
      std::sort(files.begin(), files.end());
      std::sort(folders.begin(), folders.end());
      for (const auto& file : files) {
        const std::string name = file.generic_string();
        // Only names the file; libzip reads its contents during zip_close, so the file must stay
        // in place until then and a read error appears there.
        zip_source_t* source = zip_source_file(za.get(), (base / file).c_str(), 0, -1);
        if (!source) fail(name + ": " + zip_strerror(za.get()));
        const zip_int64_t index = zip_file_add(za.get(), name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
          // The archive owns the source only once zip_file_add succeeds; after a failure it must
          // be freed here.
          zip_source_free(source);
          fail(name + ": " + zip_strerror(za.get()));
        }
        const auto i = static_cast<zip_uint64_t>(index);
        if (zip_set_file_compression(za.get(), i, ZIP_CM_DEFLATE, static_cast<zip_uint32_t>(level)) != 0 ||
            zip_file_set_mtime(za.get(), i, now, 0) != 0) {
          fail(name + ": " + zip_strerror(za.get()));
        }
      }
      for (const auto& folder : folders) queue.push_back(folder);
    }
    // libzip deletes an archive without entries instead of writing it.
    if (zip_get_num_entries(za.get(), 0) == 0) fail("there is no file in " + dirPath);
    // The compression and writing happen here. A failed zip_close leaves the handle open for fail
    // to discard; a successful one frees it, hence the release that follows.
    if (zip_close(za.get()) != 0) fail(zip_strerror(za.get()));
    (void)za.release();
  } catch (const ZipException&) {
    // Within this block a ZipException comes from fail, which has already cleaned up; other
    // exceptions, such as file system errors, still need it.
    throw;
  } catch (const std::exception& e) {
    fail(e.what());
  }
  std::error_code ec;
  // Replaces an existing archive in one step, so the old one stays intact until the new one is
  // complete.
  fs::rename(temporary, zipPath, ec);
  if (ec) {
    fs::remove(temporary, ec);
    throw ZipException("cannot write the archive " + zipPath + ": " + ec.message());
  }
}

}  // namespace Vorlo
