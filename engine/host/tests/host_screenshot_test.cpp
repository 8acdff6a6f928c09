// The program's --screenshot flag: the screen after the last frame, as a PNG.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace engine::host
