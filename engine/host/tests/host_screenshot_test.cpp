// The program's --screenshot flag: the screen after the last frame, as a PNG.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "engine/host/host.h"
#include "engine/render/png.h"
#include "engine/testing/test_files.h"

namespace engine::host {
namespace {

TEST(HostScreenshotTest, HeadlessRunWritesTheSkyBlueScreen) {
  namespace fs = std::filesystem;
  engine::testing::TempDir temp;  // its own folder: test runs may overlap
  fs::path dir = temp.File("");
  std::string shot = (dir / "shot.png").string();
  int code = host::Run({"--headless", "--frames", "2", "--size", "64x48", "--screenshot", shot, "--data-dir",
                        (dir / "d").string(), "--cache-dir", (dir / "c").string()},
                       {});
  ASSERT_EQ(code, 0);
  render::Image img = render::png::ReadFile(shot);
  EXPECT_EQ(img.width, 64);
  EXPECT_EQ(img.height, 48);
  ASSERT_EQ(img.channels, 3);
  for (std::size_t i = 0; i < img.pixels.size(); i += 3) {
    ASSERT_EQ(img.pixels[i], 115);
    ASSERT_EQ(img.pixels[i + 1], 199);
    ASSERT_EQ(img.pixels[i + 2], 250);
  }
  EXPECT_EQ(host::Run({"--screenshot", shot}, {}), 2);  // needs --headless
}

// Past the file-size limit a write fails like any other and the run says so;
// the limit's signal does not end it.
TEST(HostScreenshotTest, AWritePastTheFileSizeLimitFailsWithoutKillingTheRun) {
  namespace fs = std::filesystem;
  engine::testing::TempDir temp;
  fs::path dir = temp.File("");
  const std::string shot = (dir / "shot.png").string();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit limit{64, 64};  // the lock file's process id fits, the picture does not
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::_exit(host::Run({"--headless", "--frames", "2", "--size", "64x48", "--screenshot", shot, "--data-dir",
                       (dir / "d").string(), "--cache-dir", (dir / "c").string()},
                      {}));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_FALSE(fs::exists(shot));
  EXPECT_FALSE(fs::exists(shot + ".part"));
}

}  // namespace
}  // namespace engine::host
