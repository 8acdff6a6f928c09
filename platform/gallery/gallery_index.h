#pragma once
// The index of a gallery folder: the shared items it serves.
//
// The file kIndexFileName in the folder, UTF-8 text. Its first line is
// exactly kIndexHeader; then one item a line, five fields separated by tabs:
//   resource name   the name the gallery knows and downloads the item by
//   content type    the kind of item (the app's character or setting type)
//   file            the item's file, inside the folder
//   thumbnail       a PNG picture of it inside the folder, or "-" for none
//   title           what the child reads
// Empty lines and lines starting with "#" are skipped. The resource name,
// the file and the thumbnail are each one plain path component (letters,
// digits, ".", "_", "-"; not "." or ".."); the files must be regular files in
// the folder itself (the index too: no link); resource names are unique.
// Anything else is refused with the line that is wrong.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform::gallery {

inline constexpr const char* kIndexFileName = "index.tsv";
inline constexpr const char* kIndexHeader = "skitmaster-gallery 1";

struct GalleryItem {
  std::string resourceName;
  std::string contentType;
  std::string title;
  std::filesystem::path file;       // absolute, inside the folder
  std::filesystem::path thumbnail;  // absolute, or empty for none
  std::uintmax_t size = 0;          // of the file, when the index was read
  // Which file it was then: a download takes only that file.
  std::uint64_t device = 0, inode = 0;
};

struct GalleryIndex {
  std::filesystem::path folder;
  std::vector<GalleryItem> items;
  const GalleryItem* Find(const std::string& resourceName) const;

  // Throws engine::IOException naming the file (and line) when the index is
  // missing, unreadable or wrong.
  static GalleryIndex Read(const std::filesystem::path& folder);
};

// Whether `name` is one plain path component (see above).
bool IsPlainName(const std::string& name);

}  // namespace platform::gallery
