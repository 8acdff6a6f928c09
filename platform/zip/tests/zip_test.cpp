// Folders as archives and back: what is written is a plain deflated ZIP
// that other tools read, and an archive from elsewhere is refused, with
// nothing left in the target folder, whenever one of its entries could
// reach outside the folder, is not a plain file, or inflates past the caps.
#include "platform/zip/zip.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/testing/test_files.h"

namespace Vorlo {
namespace {

namespace fs = std::filesystem;
using engine::testing::ReadBytes;
using engine::testing::SetU16;
using engine::testing::SetU32;
using engine::testing::TempDir;
using engine::testing::U32;
using engine::testing::WriteBytes;

// Creates the parent folders, so tests can name a nested file directly.
void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// An entry of a hand-made archive: any name, any content, any kind.
struct Entry {
  // Must not be empty, since MakeZip looks at its last character. A trailing slash makes a folder
  // entry.
  std::string name;
  std::string content = "x";
  // Stored by default, so the content stands in the archive byte for byte; the CRC case relies on
  // that to find its text.
  zip_int32_t method = ZIP_CM_STORE;
  mode_t unixMode = S_IFREG | 0644;
  bool encrypt = false;
};

// Writes the entries with libzip as they stand; names are not checked.
bool MakeZip(const std::string& path, const std::vector<Entry>& entries) {
  int err = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!za) return false;
  std::vector<std::string> contents;
  // libzip keeps pointers into these strings and reads them only in zip_close. Without the
  // reserve, a growing vector would move them, and short strings hold their characters inside the
  // moved object.
  contents.reserve(entries.size());
  for (const auto& e : entries) {
    contents.push_back(e.content);
    zip_source_t* src = zip_source_buffer(za, contents.back().data(), contents.back().size(), 0);
    // zip_dir_add puts the slash on itself, so it is cut off here: "custom-characters/" is passed
    // as "custom-characters".
    const zip_int64_t i = e.name.back() == '/' ? zip_dir_add(za, e.name.substr(0, e.name.size() - 1).c_str(), ZIP_FL_ENC_RAW)
                                               : zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_RAW);
    if (i < 0) {
      // A failed add leaves the source with the caller; a successful zip_file_add takes it over.
      zip_source_free(src);
      zip_discard(za);
      return false;
    }
    // A folder entry does not use the source, so it has to be freed here.
    if (e.name.back() == '/') zip_source_free(src);
    zip_set_file_compression(za, static_cast<zip_uint64_t>(i), e.method, 0);
    // The Unix mode sits in the upper 16 bits: a regular file with 0644 is 0x81A4 and is stored as
    // 0x81A40000. This is how the symlink and fifo cases state their kind.
    zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX,
                                     static_cast<zip_uint32_t>(e.unixMode) << 16);
    // A libzip built without AES falls back to the older ZIP encryption; only when both are
    // refused does the archive count as not made.
    if (e.encrypt && zip_file_set_encryption(za, static_cast<zip_uint64_t>(i), ZIP_EM_AES_256, "secret") != 0 &&
        zip_file_set_encryption(za, static_cast<zip_uint64_t>(i), ZIP_EM_TRAD_PKWARE, "secret") != 0) {
      zip_discard(za);
      return false;
    }
  }
  // The file is written only now, so errors in writing or compressing show up here.
  return zip_close(za) == 0;
}

// Calls `patch(bytes, offset)` at every local header (first) and central
// directory header (second) of a small archive.
void PatchHeaders(const std::string& path, const std::function<void(std::vector<std::uint8_t>&, std::size_t, bool)>& patch) {
  auto bytes = ReadBytes(path);
  // Looks at each byte offset rather than following the archive's structure, so content that
  // happened to hold a signature would be patched as well.
  for (std::size_t at = 0; at + 4 <= bytes.size(); ++at) {
    const std::uint32_t sig = U32(bytes, at);
    if (sig == 0x04034b50) patch(bytes, at, false);
    // The flag tells the patch which header it has, because the same field lies at different
    // offsets in the two.
    if (sig == 0x02014b50) patch(bytes, at, true);
  }
  WriteBytes(path, bytes);
}

// Everything below a folder, files and folders alike.
int CountBelow(const fs::path& dir) {
  // A missing folder counts as 0, just like an empty one; a test that must tell them apart checks
  // fs::exists.
  if (!fs::exists(dir)) return 0;
  int n = 0;
  for ([[maybe_unused]] const auto& e : fs::recursive_directory_iterator(dir)) ++n;
  return n;
}

TEST(Zip, AFolderBecomesADeflatedArchiveThatOtherToolsListAndItComesBackWhole) {
  TempDir tmp;
  const fs::path item = tmp.File("item");
  WriteText(item / "database.db", std::string(5000, 'd'));
  WriteText(item / "custom-characters" / "face.png", "face picture");
  WriteText(item / "custom-characters" / "deep" / "x.png", "deep picture");
  WriteText(item / "thumbnails" / "t.png", "thumb");
  const std::string zipPath = tmp.File("item.zip");

  Zip::ZipDirectory(item.string(), zipPath, 1);

  // Breadth first, the root's files first, no folder entries.
  std::vector<std::string> names;
  for (const auto& e : Zip::ListEntries(zipPath)) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"database.db", "custom-characters/face.png", "thumbnails/t.png",
                                             "custom-characters/deep/x.png"}));
  // unzip itself sees every entry deflated.
  FILE* p = ::popen(("unzip -v " + zipPath).c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string listing;
  char line[512];
  while (std::fgets(line, sizeof line, p)) listing += line;
  // The status is that of unzip, so the test needs that program installed.
  ASSERT_EQ(::pclose(p), 0) << listing;
  // Four files make nine lines, and 9 - 5 = 4.
  EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n') - 5, 4) << listing;  // header and footer lines
  // Covers the tiny files too, which would be marked "Stored" if they had been left uncompressed
  // for want of any gain.
  EXPECT_EQ(listing.find("Stored"), std::string::npos) << listing;
  EXPECT_NE(listing.find("Defl:"), std::string::npos) << listing;
  // Nothing is left beside it.
  int besides = 0;
  for (const auto& e : fs::directory_iterator(tmp.File(""))) besides += e.path().filename() != "item" && e.path().filename() != "item.zip";
  EXPECT_EQ(besides, 0);

  const fs::path out = tmp.File("out");
  Zip::UnzipDirectory(zipPath, out.string());
  EXPECT_EQ(ReadText(out / "database.db"), std::string(5000, 'd'));
  EXPECT_EQ(ReadText(out / "custom-characters" / "deep" / "x.png"), "deep picture");
  // Four files and the three folders custom-characters, deep and thumbnails.
  EXPECT_EQ(CountBelow(out), 7);
}

TEST(Zip, AFailedWriteLeavesNoArchiveAndKeepsTheOldOne) {
  TempDir tmp;
  const fs::path item = tmp.File("item");
  WriteText(item / "a.png", "a");
  // The link makes ZipDirectory throw although a.png beside it is fine.
  fs::create_symlink("/etc/passwd", item / "link.png");
  const std::string zipPath = tmp.File("item.zip");
  WriteText(zipPath, "the previous archive");

  EXPECT_THROW(Zip::ZipDirectory(item.string(), zipPath, 1), ZipException);
  EXPECT_THROW(Zip::ZipDirectory(tmp.File("missing"), zipPath, 1), ZipException);
  EXPECT_EQ(ReadText(zipPath), "the previous archive");
  // Only the item folder and the old archive are there, so neither failed call left a partial file
  // behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp.File("")), fs::directory_iterator()), 2);

  // With the link gone the same call succeeds and replaces the old text with a real archive.
  fs::remove(item / "link.png");
  Zip::ZipDirectory(item.string(), zipPath, 1);
  EXPECT_EQ(Zip::ListEntries(zipPath).size(), 1u);
}

TEST(Zip, FolderEntriesAreSkippedAndOnlyTheFilesAreExtracted) {
  TempDir tmp;
  const std::string zipPath = tmp.File("a.zip");
  ASSERT_TRUE(MakeZip(zipPath, {{"custom-characters/", "", ZIP_CM_STORE, S_IFDIR | 0755}, {"custom-characters/face.png", "face"}}));
  const fs::path out = tmp.File("out");
  Zip::UnzipDirectory(zipPath, out.string());
  EXPECT_EQ(ReadText(out / "custom-characters" / "face.png"), "face");
  // The one file and the folder it lies in.
  EXPECT_EQ(CountBelow(out), 2);
}

struct Hostile {
  const char* what;
  // Builds the archive at the given path; false means it could not be made, which fails the test
  // instead of passing as a refusal.
  std::function<bool(const std::string& zipPath)> make;
  // Matching the text shows that the archive was refused for the fault it was built with and not
  // for some other one.
  const char* reason;  // part of the refusal's message
  // Default limits unless a case sets its own. The bombs that add up allow 1500 bytes in total:
  // each entry of 1000 fits, but the two together make 2000.
  ZipLimits limits = {};
};

std::string Zeros(std::size_t n) { return std::string(n, '\0'); }

TEST(Zip, AHostileArchiveIsRefusedLeavingNothingAndTheNextOneExtracts) {
  ZipLimits small;
  // Limits of 3 entries, 1048576 bytes an entry, 1572864 bytes in total and 4096 bytes for the
  // archive. Two MiB of zeros deflate to about two kilobytes, so those cases get past the archive
  // limit and meet the one on inflated size.
  small.maxEntries = 3;
  small.maxEntryBytes = 1 << 20;
  small.maxTotalBytes = 3 << 19;
  small.maxArchiveBytes = 4096;
  // Each row carries one fault. Names that libzip will write are given directly; the other faults
  // are patched into the bytes of an archive that was valid first.
  const std::vector<Hostile> cases = {
      {"climbing out", [](auto& z) { return MakeZip(z, {{"ok.png"}, {"../evil.png"}}); }, "\"..\" component"},
      {"climbing in the middle", [](auto& z) { return MakeZip(z, {{"a/../../evil.png"}}); }, "\"..\" component"},
      {"absolute", [](auto& z) { return MakeZip(z, {{"/etc/evil.png"}}); }, "absolute"},
      {"backslash", [](auto& z) { return MakeZip(z, {{"..\\evil.png"}}); }, "backslash"},
      {"drive prefix", [](auto& z) { return MakeZip(z, {{"C:/evil.png"}}); }, "drive prefix"},
      {"empty component", [](auto& z) { return MakeZip(z, {{"a//b.png"}}); }, "empty component"},
      {"dot component", [](auto& z) { return MakeZip(z, {{"./a.png"}}); }, "\".\" component"},
      {"control character", [](auto& z) { return MakeZip(z, {{"a\x1b[2J.png"}}); }, "control character"},
      {"not UTF-8", [](auto& z) { return MakeZip(z, {{"\xff\xfe.png"}}); }, "not UTF-8"},
      {"overlong UTF-8", [](auto& z) { return MakeZip(z, {{"\xc0\xae\xc0\xae/x.png"}}); }, "not UTF-8"},
      {"long name", [](auto& z) { return MakeZip(z, {{std::string(300, 'n') + ".png"}}); }, "longer than"},
      {"deep", [](auto& z) { return MakeZip(z, {{"a/b/c/d/e/f/g/h.png"}}); }, "deeper than"},
      {"symlink", [](auto& z) { return MakeZip(z, {{"link.png", "/etc/passwd", ZIP_CM_STORE, S_IFLNK | 0777}}); }, "symlink"},
      {"fifo", [](auto& z) { return MakeZip(z, {{"pipe.png", "", ZIP_CM_STORE, S_IFIFO | 0644}}); }, "not a regular file"},
      {"name twice, letter case aside",
       [](auto& z) { return MakeZip(z, {{"Face.png", "one"}, {"face.png", "two"}}); }, "given twice"},
      {"name twice, byte for byte",
       [](auto& z) {
         // The archive starts with two different names, and the rename is done in the bytes
         // afterwards.
         if (!MakeZip(z, {{"a.png", "one"}, {"b.png", "two"}})) return false;
         PatchHeaders(z, [](auto& b, std::size_t at, bool central) {
           // The name follows the fixed part of the header, which is 46 bytes long in the central
           // directory and 30 in a local header.
           const std::size_t name = at + (central ? 46 : 30);
           // Turns "b.png" into "a.png". The length stays the same, so no other field needs a
           // change.
           if (b[name] == 'b') b[name] = 'a';
         });
         return true;
       },
       "not a readable ZIP archive"},  // libzip itself refuses it
      {"NUL in a name",
       [](auto& z) {
         // "a.png.exe": libzip would hand it over as "a.png".
         if (!MakeZip(z, {{"a.pngXexe"}})) return false;
         // Offset 5 is the X, right after the five characters of "a.png"; the stored name length
         // still covers all nine.
         PatchHeaders(z, [](auto& b, std::size_t at, bool central) { b[at + (central ? 46 : 30) + 5] = 0; });
         return true;
       },
       "has a NUL in its name"},
      {"name not in normal form C", [](auto& z) { return MakeZip(z, {{"cafe\u0301.png"}}); }, "not in Unicode normal form C"},
      {"name twice, normalisation aside",
       [](auto& z) { return MakeZip(z, {{"caf\u00e9.png", "one"}, {"CAF\u00c9.png", "two"}}); }, "given twice"},
      {"name twice, full-width letters aside",
       [](auto& z) { return MakeZip(z, {{"face.png", "one"}, {"\uff26\uff41\uff43\uff45.png", "two"}}); }, "given twice"},
      {"file beside a folder of its name", [](auto& z) { return MakeZip(z, {{"a"}, {"a/b.png"}}); }, "also a file"},
      {"folder beside a file of its name", [](auto& z) { return MakeZip(z, {{"a/b.png"}, {"a"}}); }, "where there is a folder"},
      {"encrypted", [](auto& z) { return MakeZip(z, {{"a.png", "secret face", ZIP_CM_STORE, S_IFREG | 0644, true}}); },
       "encrypted"},
      {"unknown compression",
       [](auto& z) {
         if (!MakeZip(z, {{"a.png", "abc"}})) return false;
         // Changes the method field in both headers, so that they agree with each other.
         PatchHeaders(z, [](auto& b, std::size_t at, bool central) { SetU16(b, at + (central ? 10 : 8), 14); });
         return true;
       },
       "method other than deflate"},
      {"CRC mismatch",
       [](auto& z) {
         if (!MakeZip(z, {{"a.png", "hello picture"}})) return false;
         auto b = ReadBytes(z);
         const auto at = std::string(b.begin(), b.end()).find("hello picture");
         // One changed letter, with the stored CRC left as it was, so the fault shows only when
         // the content is read and checked.
         b[at] = 'j';
         WriteBytes(z, b);
         return true;
       },
       "damaged"},
      {"truncated",
       [](auto& z) {
         if (!MakeZip(z, {{"a.png", std::string(200, 'p')}, {"b.png", "b"}})) return false;
         auto b = ReadBytes(z);
         // The central directory stands at the end of a ZIP, so cutting off the second half loses
         // it.
         b.resize(b.size() / 2);
         WriteBytes(z, b);
         return true;
       },
       "not a readable ZIP archive"},
      {"not a zip at all", [](auto& z) { WriteBytes(z, {'P', 'K', 3, 4, 'n', 'o'}); return true; },
       "not a readable ZIP archive"},
      {"too many entries", [](auto& z) { return MakeZip(z, {{"a"}, {"b"}, {"c"}, {"d"}}); }, "entries, more than", small},
      {"too large an archive",
       [](auto& z) { return MakeZip(z, {{"a.png", std::string(8000, 'q')}}); }, "bytes, more than", small},
      {"declared too large",
       [](auto& z) { return MakeZip(z, {{"a.png", Zeros(2 << 20), ZIP_CM_DEFLATE}}); }, "inflates to", small},
      {"a bomb that lies about its size",
       [](auto& z) {
         if (!MakeZip(z, {{"bomb.png", Zeros(2 << 20), ZIP_CM_DEFLATE}})) return false;
         // Both headers now claim 100 bytes, which is under the limit, so the declared size gives
         // nothing away and the excess shows only while inflating.
         PatchHeaders(z, [](auto& b, std::size_t at, bool central) { SetU32(b, at + (central ? 24 : 22), 100); });
         return true;
       },
       "inflates to more than the 1048576 bytes", small},
      {"bombs that add up",
       [](auto& z) { return MakeZip(z, {{"a.png", Zeros(1000), ZIP_CM_DEFLATE}, {"b.png", Zeros(1000), ZIP_CM_DEFLATE}}); },
       "inflates to more than the 1500 bytes", [] { ZipLimits l; l.maxTotalBytes = 1500; return l; }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh folder for each case, so that the counts below see nothing from the case before.
    TempDir tmp;
    const std::string zipPath = tmp.File("hostile.zip");
    ASSERT_TRUE(c.make(zipPath));
    const fs::path out = tmp.File("out");
    // The target exists beforehand, so a refusal has to leave it in place and empty.
    fs::create_directories(out);
    try {
      Zip::UnzipDirectory(zipPath, out.string(), c.limits);
      // Reached only when nothing was thrown; an exception of another type is not caught here and
      // fails the test.
      ADD_FAILURE() << "extracted";
    } catch (const ZipException& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
    EXPECT_EQ(CountBelow(out), 0);
    EXPECT_EQ(CountBelow(tmp.File("")), 2);  // the archive and the empty folder
    // The same folder takes a good archive afterwards.
    const std::string good = tmp.File("good.zip");
    // One small entry, which fits the tightest limits in the table as well, since the case's own
    // limits are used again.
    ASSERT_TRUE(MakeZip(good, {{"pictures/ok.png", "fine"}}));
    Zip::UnzipDirectory(good, out.string(), c.limits);
    EXPECT_EQ(ReadText(out / "pictures" / "ok.png"), "fine");
  }
}

TEST(Zip, ARefusedExtractionIntoAMissingFolderRemovesTheFolderItMade) {
  TempDir tmp;
  const std::string zipPath = tmp.File("a.zip");
  ZipLimits limits;
  limits.maxEntryBytes = 100;
  // The good entry comes first and the oversized one second, so the refusal may come when there is
  // already something to clean up.
  ASSERT_TRUE(MakeZip(zipPath, {{"a/fine.png", "fine"}, {"b/big.png", Zeros(1000), ZIP_CM_DEFLATE}}));
  PatchHeaders(zipPath, [](auto& b, std::size_t at, bool central) {
    // Touches only the headers that state 1000 bytes: big.png then claims 10, below the limit of
    // 100, while the 4 bytes of fine.png stay as they are.
    if (U32(b, at + (central ? 24 : 22)) == 1000) SetU32(b, at + (central ? 24 : 22), 10);
  });
  // Neither "new" nor "new/out" exists yet, so both levels would have to be made for the
  // extraction.
  EXPECT_THROW(Zip::UnzipDirectory(zipPath, tmp.File("new/out"), limits), ZipException);
  // Checks the upper folder, so removing only "out" would not be enough.
  EXPECT_FALSE(fs::exists(tmp.File("new")));
}

}  // namespace
}  // namespace Vorlo
