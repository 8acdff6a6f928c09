/*
 * Reads a gallery folder's index into a list of items, refusing the whole index at the first wrong
 * line. Read resolves the folder, checks and loads the index file, then takes it line by line:
 * split into fields, check each field, record the file's identity. The helpers check one field
 * each and return a bool, while Read turns a failure into an exception naming the file and line.
 * No partial index is returned.
 */
#include "platform/gallery/gallery_index.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/core/exception.h"
#include "engine/core/readable_file.h"
#include "engine/core/unicode.h"

namespace platform::gallery {

namespace fs = std::filesystem;

namespace {

constexpr int kMaxTitleLength = 60;
constexpr std::size_t kMaxIndexSize = 1024 * 1024;

// Keeps empty fields: "a", tab, tab, "b" gives three fields, the middle one empty. A tab inside a
// title therefore makes a sixth field, and the line is refused.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return fields;
}

bool IsContentType(const std::string& s) {
  return !s.empty() && s.size() <= 200 && std::all_of(s.begin(), s.end(), [](unsigned char c) {
           return std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '+' || c == '_';
         });
}

bool IsTitle(const std::string& s) {
  if (s.empty() || !engine::unicode::IsValidUtf8(s)) return false;
  // The limit counts code points, so 60 accented letters pass although they take more than 60
  // bytes.
  if (engine::unicode::CodePointCount(s) > kMaxTitleLength) return false;
  for (char32_t c : engine::unicode::Decode(s)) {
    if (c < 0x20 || c == 0x7F) return false;
  }
  return s.front() != ' ' && s.back() != ' ';
}

}  // namespace

bool IsPlainName(const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
  // No slash is allowed, so a name cannot lead into another folder. The test for c < 0x80 keeps
  // out letters that a locale might add, and the unsigned type keeps isalnum defined for high
  // bytes.
  return std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return (c < 0x80 && std::isalnum(c)) || c == '.' || c == '_' || c == '-';
  });
}

// Matches the exact name, case included, and returns null when there is none. The pointer goes
// into `items`, so it is valid only until that vector changes or is destroyed.
const GalleryItem* GalleryIndex::Find(const std::string& resourceName) const {
  for (const auto& item : items) {
    if (item.resourceName == resourceName) return &item;
  }
  return nullptr;
}

GalleryIndex GalleryIndex::Read(const fs::path& folderIn) {
  std::error_code ec;
  // If the path cannot be resolved, the result is empty and the folder check below refuses it.
  // That message quotes folderIn for this reason.
  const fs::path folder = fs::weakly_canonical(fs::absolute(folderIn, ec), ec);
  const fs::path file = folder / kIndexFileName;
  const std::string where = file.string();
  if (!fs::is_directory(folder, ec)) throw engine::IOException("the gallery folder " + folderIn.string() + " is not a folder");
  const auto status = fs::symlink_status(file, ec);
  if (!fs::exists(status)) throw engine::FileNotFoundException(where + ": the gallery has no index file");
  // A link could lead out of the folder: the index itself must be here.
  if (status.type() != fs::file_type::regular) throw engine::IOException(where + ": the index is not a file in the folder");
  std::vector<std::uint8_t> bytes;
  try {
    bytes = engine::ReadWholeFile(file.string(), kMaxIndexSize);
  } catch (const engine::IOException& e) {
    throw engine::IOException(where + ": the index file is too large or cannot be read (" + e.what() + ")");
  }
  const std::string text(bytes.begin(), bytes.end());
  if (!engine::unicode::IsValidUtf8(text)) throw engine::IOException(where + ": the index file is not UTF-8 text");

  GalleryIndex index;
  index.folder = folder;
  std::set<std::string> names;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  // Does not return. The checks below rely on that and go on without an else. `number` is captured
  // by reference, so the message gives the line being read, as in "index.tsv:3: ...".
  auto fail = [&](const std::string& why) {
    throw engine::IOException(where + ":" + std::to_string(number) + ": " + why);
  };
  auto fileIn = [&](const std::string& name, const char* what) {
    if (!IsPlainName(name)) fail(std::string("the ") + what + " \"" + name + "\" is not a plain file name in the folder");
    const fs::path p = folder / name;
    // A link could lead out of the folder: the file itself must be here.
    if (!fs::is_regular_file(fs::symlink_status(p, ec))) fail(std::string("the ") + what + " \"" + name + "\" is not a file in the folder");
    return p;
  };
  while (std::getline(lines, line)) {
    // Skipped lines count too, so the number in a message matches the one a text editor shows.
    ++number;
    // getline leaves the carriage return of a CRLF ending, which would spoil the header comparison
    // and end up in the title.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (number == 1) {
      if (line != kIndexHeader) fail(std::string("the first line must be \"") + kIndexHeader + "\"");
      continue;
    }
    if (line.empty() || line.front() == '#') continue;
    const auto f = SplitTabs(line);
    if (f.size() != 5) {
      fail("expected 5 fields separated by tabs (resource name, content type, file, thumbnail, title), found " +
           std::to_string(f.size()));
    }
    GalleryItem item;
    item.resourceName = f[0];
    if (!IsPlainName(item.resourceName)) fail("the resource name \"" + f[0] + "\" is not a plain name");
    // insert reports false in `second` when the name is already in the set.
    if (!names.insert(item.resourceName).second) fail("the resource name \"" + f[0] + "\" is listed twice");
    item.contentType = f[1];
    if (!IsContentType(item.contentType)) fail("the content type \"" + f[1] + "\" is not a content type");
    item.file = fileIn(f[2], "file");
    struct stat st {};
    // lstat describes the name itself without following a link, in line with the check in fileIn.
    // Size, device and inode come from one call, so they belong to the same file.
    if (::lstat(item.file.c_str(), &st) != 0) fail("the file \"" + f[2] + "\" cannot be read");
    item.size = static_cast<std::uintmax_t>(st.st_size);
    item.device = static_cast<std::uint64_t>(st.st_dev);
    item.inode = static_cast<std::uint64_t>(st.st_ino);
    // "-" would itself pass as a plain name, so it is tested first; a picture with that name
    // cannot be used. The path stays empty for none.
    if (f[3] != "-") item.thumbnail = fileIn(f[3], "thumbnail");
    item.title = f[4];
    if (!IsTitle(item.title)) fail("the title must be 1 to 60 printable characters");
    index.items.push_back(std::move(item));
  }
  // Reached with 0 only when the file has no bytes. A file with just the header is valid and gives
  // an index without items.
  if (number == 0) fail("the index file is empty");
  return index;
}

}  // namespace platform::gallery
