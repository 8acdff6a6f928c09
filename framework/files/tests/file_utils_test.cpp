/*
 * Exercises the folder look-ups, cleaners, search, path resolution and resource joining, mostly
 * against real files in a temporary folder that the fixture creates and removes for each of its
 * tests. The fixture clears the stored folders before and after a test, because they are
 * process-wide and would otherwise carry over into the next one.
 */
#include "framework/files/file_utils.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "engine/core/application.h"
#include "engine/core/exception.h"
#include "engine/testing/engine_fixture.h"

namespace fs = std::filesystem;
using Vorlo::Core::AssetUtils::ResourcePath;
using Vorlo::Core::FileUtils::FileUtils;
using Vorlo::Core::FileUtils::SafePath;

namespace {

class TempDir {
 public:
  TempDir() {
    // mkdtemp overwrites the six X characters in place, so it needs a writable string that ends in
    // them.
    std::string folder = (fs::temp_directory_path() / "skit-files-XXXXXX").string();
    path_ = mkdtemp(folder.data());
  }
  ~TempDir() {
    // The error_code form keeps a failed clean-up from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void Touch(const fs::path& p) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << "x";
}

// Paths are relative to root and folders end in "/", so one comparison covers files and emptied
// folders. The set hides the unspecified iteration order.
std::set<std::string> Tree(const fs::path& root) {
  std::set<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    out.insert(fs::relative(e.path(), root).string() + (e.is_directory() ? "/" : ""));
  }
  return out;
}

class FileUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override { FileUtils::ResetForTesting(); }
  // Runs before dir_ is destroyed, so neither the configuration nor a stored folder is left naming
  // a removed directory.
  void TearDown() override {
    engine::Application::Configure({});
    FileUtils::ResetForTesting();
  }
  void Configure(std::string data, std::string cache) {
    engine::Application::Config config;
    config.dataPath = std::move(data);
    config.cachePath = std::move(cache);
    engine::Application::Configure(config);
  }
  TempDir dir_;
};

TEST_F(FileUtilsTest, FoldersAreComputedOnceAndKept) {
  // Neither folder is created, because the look-up only works out a path. The slash after "data"
  // must be gone from the result.
  Configure((dir_.path() / "data/").string(), (dir_.path() / "cache").string());
  const std::string& data = FileUtils::PersistentDataPath();
  EXPECT_EQ(data, (dir_.path() / "data").string());
  EXPECT_EQ(FileUtils::TemporaryCachePath(), (dir_.path() / "cache").string());
  // The slots are already filled, so this setting must have no effect; the equal addresses below
  // show that the same stored string is returned.
  Configure("/elsewhere", "/elsewhere");
  EXPECT_EQ(FileUtils::PersistentDataPath(), (dir_.path() / "data").string());
  EXPECT_EQ(&FileUtils::PersistentDataPath(), &data);
}

TEST_F(FileUtilsTest, MissingFolderThrowsAndStoresNothing) {
  Configure("", "");
  EXPECT_THROW(FileUtils::PersistentDataPath(), engine::InvalidOperationException);
  EXPECT_THROW(FileUtils::TemporaryCachePath(), engine::InvalidOperationException);
  // The next read succeeds because the failed look-ups above left the slot empty.
  Configure(dir_.path().string(), dir_.path().string());
  EXPECT_EQ(FileUtils::PersistentDataPath(), dir_.path().string());
}

TEST(ResourcePathTest, Combine) {
  struct Case { const char* a; const char* b; const char* want; };
  // In the last case the left side is cut to "a" and the right to "b/c", then joined by one slash.
  // An empty side skips the trimming, so "a//" comes back whole.
  const Case cases[] = {
      {"a/", "/b", "a/b"}, {"a\\", "b", "a/b"}, {"", "/b", "/b"}, {"a//", "", "a//"},
      {"a", "b", "a/b"},   {"a/\\/", "\\/b/c", "a/b/c"},
  };
  for (const auto& c : cases) EXPECT_EQ(ResourcePath::Combine(c.a, c.b), c.want) << c.a << " + " << c.b;
}

TEST_F(FileUtilsTest, EnsureCleanDirectoryKeepsAllowedNamesAtAnyDepth) {
  const fs::path root = dir_.path() / "clean";
  for (const char* f : {"keep.txt", "keep.png", "other.txt", "sub/keep.bin", "sub/x.bin"}) Touch(root / f);
  FileUtils::EnsureCleanDirectory(root.string(), std::vector<std::string>{"keep"});
  EXPECT_EQ(Tree(root), (std::set<std::string>{"keep.txt", "keep.png", "sub/", "sub/keep.bin"}));

  const fs::path fresh = dir_.path() / "new/deeper";
  // The vector type is written out because a bare {} would fit both overloads.
  FileUtils::EnsureCleanDirectory(fresh.string(), std::vector<std::string>{});
  EXPECT_TRUE(fs::is_directory(fresh));
  EXPECT_TRUE(fs::is_empty(fresh));

  // With an empty list no stem is allowed, so the files kept above go too, while the folder "sub"
  // stays.
  FileUtils::EnsureCleanDirectory(root.string(), std::vector<std::string>{});
  EXPECT_EQ(Tree(root), (std::set<std::string>{"sub/"}));
}

TEST_F(FileUtilsTest, CleanersDoNotFollowSymlinkedFolders) {
  const fs::path outside = dir_.path() / "outside";
  Touch(outside / "precious.txt");
  const fs::path root = dir_.path() / "clean";
  fs::create_directories(root);
  fs::create_directory_symlink(outside, root / "link");
  FileUtils::EnsureCleanDirectory(root.string(), std::vector<std::string>{});
  EXPECT_TRUE(fs::exists(outside / "precious.txt"));
  // symlink_status looks at the link itself, so a link left behind would be noticed even if its
  // target were gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(root / "link")));
}

TEST_F(FileUtilsTest, DeleteFilesIfStaysInItsFolder) {
  const fs::path root = dir_.path() / "d";
  for (const char* f : {"a.tmp", "b.keep", "sub/c.tmp"}) Touch(root / f);
  FileUtils::DeleteFilesIf(root.string(), [](const std::string& p) { return p.ends_with(".tmp"); });
  EXPECT_EQ(Tree(root), (std::set<std::string>{"b.keep", "sub/", "sub/c.tmp"}));
}

TEST_F(FileUtilsTest, CleanersRefuseEmptyRelativeAndRootPaths) {
  // Accepts every file, so the path check alone must stop each call. "/./" is caught because it
  // normalises to "/".
  auto all = [](const std::string&) { return true; };
  for (const char* bad : {"", "relative/dir", ".", "/", "//", "/./"}) {
    EXPECT_THROW(FileUtils::EnsureCleanDirectory(bad, all), engine::ArgumentException) << bad;
    EXPECT_THROW(FileUtils::EnsureCleanDirectory(bad, std::vector<std::string>{}), engine::ArgumentException) << bad;
    EXPECT_THROW(FileUtils::DeleteFilesIf(bad, all), engine::ArgumentException) << bad;
  }
}

TEST_F(FileUtilsTest, GetFileRecurseByFileName) {
  Touch(dir_.path() / "a/b/target.txt");
  Touch(dir_.path() / "a/other.txt");
  EXPECT_EQ(FileUtils::GetFileRecurseByFileName(dir_.path().string(), "target.txt"),
            (dir_.path() / "a/b/target.txt").string());
  EXPECT_EQ(FileUtils::GetFileRecurseByFileName(dir_.path().string(), "none.txt"), std::nullopt);
}

TEST_F(FileUtilsTest, SafePathResolvesInsideItsBase) {
  const fs::path base = dir_.path() / "data";
  fs::create_directories(base);
  // Resolve returns the joined path, not the symlink-resolved one, so this holds even when the
  // temporary folder is itself reached through a symlink.
  EXPECT_EQ(SafePath::Resolve(base, "thumbnails/x.png"), base / "thumbnails/x.png");
  EXPECT_EQ(SafePath::Resolve(base, "./a//b.png"), base / "a/b.png");
  EXPECT_EQ(SafePath::Resolve(base.string() + "/", "a.db"), base / "a.db");

  Configure(base.string(), base.string());
  EXPECT_EQ(SafePath::ResolveInData("videos/v.mp4"), base / "videos/v.mp4");
}

TEST_F(FileUtilsTest, SafePathRefusals) {
  const fs::path base = dir_.path() / "data";
  fs::create_directories(base);
  Touch(dir_.path() / "secret.txt");
  fs::create_directory_symlink(dir_.path(), base / "escape");
  fs::create_symlink(dir_.path() / "secret.txt", base / "file-link");

  engine::testing::LogCapture log;
  // The length is given because the constructor without it would stop at the NUL and store just
  // "a".
  const std::string nul("a\0b", 3);
  // "." joins to the base itself, so it has no more elements than the base. "escape/secret.txt"
  // and "file-link" both resolve to secret.txt beside the base, which has as many elements as the
  // base, so the same size test refuses them.
  for (std::string_view bad : {std::string_view(""), std::string_view("/etc/passwd"),
                               std::string_view("\\etc\\passwd"), std::string_view("../x"),
                               std::string_view("a/../../x"), std::string_view("a\\..\\x"),
                               std::string_view(".."), std::string_view("."), std::string_view(nul),
                               std::string_view("escape/secret.txt"), std::string_view("file-link")}) {
    EXPECT_EQ(SafePath::Resolve(base, bad), std::nullopt) << bad;
  }
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "Refused stored path \"../x\""));
  EXPECT_EQ(SafePath::Resolve("", "a.png"), std::nullopt);
  // Names that merely contain dots are ordinary names.
  EXPECT_EQ(SafePath::Resolve(base, "..a/b..png"), base / "..a/b..png");
}

}  // namespace
