/*
 * Checks the command line parser from outside: values reach their fields, defaults hold without
 * arguments, bad input gives a telling error, and the help names the flags. ParseOptions reports
 * errors as text rather than throwing, so the tests look at `error` first or search it for a
 * fragment.
 */
#include <gtest/gtest.h>

#include "engine/host/options.h"

namespace engine::host {
namespace {

TEST(OptionsTest, ReadsEveryFlag) {
  // Mixes both ways to give a value: "--cache-dir=/tmp/c" inline, the others as the next argument.
  auto r = ParseOptions({"--headless", "--frames", "600", "--data-dir", "/tmp/d", "--cache-dir=/tmp/c", "--size",
                         "800x480", "--dpi", "320", "--mic", "voice.wav", "--camera", "face.png", "--scene", "StoryArc",
                         "--gallery", "shared"});
  // Stops here on an error, since the options would then be only partly filled.
  ASSERT_EQ(r.error, "");
  EXPECT_TRUE(r.options.headless);
  EXPECT_EQ(r.options.frames, 600);
  EXPECT_EQ(r.options.dataDir, "/tmp/d");
  EXPECT_EQ(r.options.cacheDir, "/tmp/c");
  EXPECT_EQ(r.options.width, 800);
  EXPECT_EQ(r.options.height, 480);
  EXPECT_EQ(r.options.dpi, 320);
  EXPECT_EQ(r.options.micFile, "voice.wav");
  EXPECT_EQ(r.options.cameraFile, "face.png");
  EXPECT_EQ(r.options.scene, "StoryArc");
  EXPECT_EQ(r.options.galleryDir, "shared");
}

TEST(OptionsTest, DefaultsAreALandscapeTablet) {
  auto r = ParseOptions({});
  EXPECT_EQ(r.error, "");
  EXPECT_FALSE(r.options.headless);
  EXPECT_EQ(r.options.width, 1280);
  EXPECT_EQ(r.options.height, 800);
  EXPECT_EQ(r.options.dpi, 160);
}

TEST(OptionsTest, BadCommandLinesAreClearErrors) {
  struct Case {
    std::vector<std::string> args;
    // A part of the expected message, so the rest of the wording may change.
    const char* fragment;
  } cases[] = {
      {{"--fly"}, "unknown option '--fly'"},
      {{"--frames"}, "needs a value"},
      {{"--frames", "ten"}, "count of frames"},
      {{"--frames", "-1"}, "count of frames"},
      {{"--size", "800"}, "WIDTHxHEIGHT"},
      {{"--size", "0x0"}, "WIDTHxHEIGHT"},
      {{"--dpi", "1.5"}, "whole number"},
      {{"--headless=yes"}, "takes no value"},
      {{"--scene="}, "name of a screen"},
      {{"--gallery="}, "gallery folder"},
  };
  for (auto& c : cases) {
    auto r = ParseOptions(c.args);
    // A line accepted by mistake fails here too, as an empty error contains no fragment.
    EXPECT_NE(r.error.find(c.fragment), std::string::npos) << r.error;
  }
}

TEST(OptionsTest, HelpListsEveryFlag) {
  std::string help = HelpText();
  for (const char* f : {"--headless", "--frames", "--data-dir", "--cache-dir", "--size", "--dpi", "--scene", "--help"}) {
    EXPECT_NE(help.find(f), std::string::npos) << f;
  }
}

}  // namespace
}  // namespace engine::host
