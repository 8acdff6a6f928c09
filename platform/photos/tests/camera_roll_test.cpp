/*
 * Tests saving into the photo library with real files in a temporary folder. The fixture points
 * the library at that folder and writes a source file, and its helpers save that file and list the
 * album. The tests cover the refusal to replace a file, clean-up after a failed copy, and the
 * choice of folder from the desktop's settings. The library folder, the environment and the file
 * size limit belong to the whole process, so what a test changes must be put back.
 */
#include "platform/photos/camera_roll.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sys/resource.h>

#include "engine/testing/test_files.h"

namespace Reelcatch {
namespace {

using engine::testing::TempDir;
namespace fs = std::filesystem;

class CameraRollTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CameraRoll::SetLibraryFolder(dir.File("Videos"));
    // 20000 bytes, well above the 4096-byte limit used below, so that copy is sure to stop
    // part-way.
    engine::testing::WriteBytes(dir.File("cartoon.mp4"), std::vector<std::uint8_t>(20000, 7));
  }
  void TearDown() override { CameraRoll::SetLibraryFolder(std::nullopt); }

  std::optional<CameraRoll::Error> SaveCartoon(const std::string& name = "cartoon.mp4") {
    std::optional<CameraRoll::Error> result;
    int calls = 0;
    CameraRoll::Save(dir.File(name), CameraRoll::MediaType::VIDEO, "Skitmaster",
                     [&](const std::optional<CameraRoll::Error>& e) {
                       result = e;
                       ++calls;
                     });
    // Save must report exactly once, before it returns; `result` alone could not tell a success
    // from a completion that was not called.
    EXPECT_EQ(calls, 1);
    return result;
  }
  std::vector<std::string> Album() const {
    std::vector<std::string> names;
    // An album folder that was not created reads as an empty list instead of throwing. Hidden
    // names are listed too, so a leftover partial copy would show up.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir.File("Videos/Skitmaster"), ec)) {
      names.push_back(e.path().filename().string());
    }
    return names;
  }
  TempDir dir;
};

TEST_F(CameraRollTest, CopiesIntoTheAlbumAndNeverReplacesAFile) {
  EXPECT_FALSE(SaveCartoon());
  EXPECT_EQ(engine::testing::ReadBytes(dir.File("Videos/Skitmaster/cartoon.mp4")),
            engine::testing::ReadBytes(dir.File("cartoon.mp4")));

  // Different bytes at the destination show whether the second save touched the file, which equal
  // contents would hide.
  engine::testing::WriteBytes(dir.File("Videos/Skitmaster/cartoon.mp4"), {1, 2, 3});
  auto error = SaveCartoon();
  ASSERT_TRUE(error);
  EXPECT_NE(error->ToString().find("already exists"), std::string::npos) << error->ToString();
  EXPECT_EQ(engine::testing::ReadBytes(dir.File("Videos/Skitmaster/cartoon.mp4")), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(Album(), std::vector<std::string>{"cartoon.mp4"});
}

TEST_F(CameraRollTest, AFailedCopyIsReportedAndLeavesNothingBehind) {
  // A file too big for the disk's room: writes stop part-way.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // The first write stores 4096 of the 20000 bytes and the next one fails. With SIGXFSZ ignored,
  // that failure is an error from write instead of a signal that ends the process.
  small.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &small);
  auto error = SaveCartoon();
  // The limit is raised again before the checks, so that later writes in this process are not cut
  // short.
  setrlimit(RLIMIT_FSIZE, &old);
  ASSERT_TRUE(error);
  EXPECT_NE(error->ToString().find("cannot write"), std::string::npos) << error->ToString();
  EXPECT_TRUE(Album().empty());

  // Here the source cannot be opened, so the copy fails before a partial file is created.
  EXPECT_TRUE(SaveCartoon("missing.mp4"));
  EXPECT_TRUE(Album().empty());
  EXPECT_FALSE(SaveCartoon()) << "the next save works";
  EXPECT_EQ(Album(), std::vector<std::string>{"cartoon.mp4"});

  std::optional<CameraRoll::Error> bad;
  // The "/" in the album name makes Destination throw before a folder is created, and the error
  // still arrives through the completion.
  CameraRoll::Save(dir.File("cartoon.mp4"), CameraRoll::MediaType::VIDEO, "../elsewhere",
                   [&](const std::optional<CameraRoll::Error>& e) { bad = e; });
  EXPECT_TRUE(bad) << "an album is a plain folder name";
  EXPECT_FALSE(fs::exists(dir.File("elsewhere")));
}

TEST_F(CameraRollTest, TheLibraryIsTheDesktopsVideosFolder) {
  // Drops the override from SetUp, which would otherwise answer before the environment is looked
  // at.
  CameraRoll::SetLibraryFolder(std::nullopt);
  const char* oldHome = std::getenv("HOME");
  const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
  std::string home = oldHome ? oldHome : "", config = oldConfig ? oldConfig : "";
  setenv("HOME", dir.File("home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
  fs::create_directories(dir.File("config"));
  // There is no user-dirs.dirs yet, so both types fall back to the default names under HOME.
  EXPECT_EQ(CameraRoll::LibraryFolder(CameraRoll::MediaType::VIDEO), dir.File("home/Videos"));
  EXPECT_EQ(CameraRoll::LibraryFolder(CameraRoll::MediaType::PHOTO), dir.File("home/Pictures"));
  std::ofstream(dir.File("config/user-dirs.dirs")) << "# made by xdg-user-dirs-update\n"
                                                  << "XDG_VIDEOS_DIR=\"$HOME/Films\"\n"
                                                  << "XDG_PICTURES_DIR=\"$HOME/\"\n";
  EXPECT_EQ(CameraRoll::LibraryFolder(CameraRoll::MediaType::VIDEO), dir.File("home/Films"));
  EXPECT_EQ(CameraRoll::LibraryFolder(CameraRoll::MediaType::PHOTO), dir.File("home/Pictures"))
      << "a folder set to the home folder means none";
  EXPECT_EQ(CameraRoll::Destination("/x/y/a.mp4", CameraRoll::MediaType::VIDEO, "Skitmaster"),
            dir.File("home/Films/Skitmaster/a.mp4"));
  // A variable that was not set before is removed rather than set to empty. The checks above are
  // EXPECT, so a failed one still gets here.
  if (oldHome) setenv("HOME", home.c_str(), 1); else unsetenv("HOME");
  if (oldConfig) setenv("XDG_CONFIG_HOME", config.c_str(), 1); else unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace Reelcatch
