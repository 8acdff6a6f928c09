/*
 * Drives two merges through the same calls: set an output path, add clips, start, then poll the
 * status. The first test moves its own clock, so five seconds pass without waiting; the second
 * joins real clips and polls in real time.
 */
#include "platform/joiner/video_merge.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/testing/test_files.h"
#include "platform/video/testing/test_video.h"

namespace Reelcatch {
namespace {

using engine::testing::TempDir;
namespace fs = std::filesystem;

std::string Text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(FakeVideoMergeTest, ReportsItsResultOnceFiveSecondsAfterStart) {
  TempDir dir;
  engine::testing::WriteBytes(dir.File("a.mp4"), {1});
  engine::testing::WriteBytes(dir.File("a.wav"), {1});
  // The merges read this variable through the lambda's reference, so assigning to it moves their
  // time on.
  double now = 100;
  FakeVideoMerge merge([&] { return now; });
  merge.SetOutputPath(dir.File("out.txt"));
  merge.AddVideoAudioMusic(dir.File("a.mp4"), dir.File("a.wav"), "");
  merge.AddVideo(dir.File("a.mp4"));
  EXPECT_EQ(merge.Status(), VideoMergeStatus::UNKNOWN);
  merge.Start();
  now = 102.5;
  // 102.5 is 2.5 of the 5 seconds after the start at 100, hence 0.5.
  EXPECT_FLOAT_EQ(merge.Progress(), 0.5f);
  EXPECT_EQ(merge.Status(), VideoMergeStatus::RUNNING);
  now = 106;
  EXPECT_EQ(merge.Status(), VideoMergeStatus::COMPLETE);
  // Reading COMPLETE used the result up, so the next read is back to UNKNOWN.
  EXPECT_EQ(merge.Status(), VideoMergeStatus::UNKNOWN);
  EXPECT_EQ(Text(dir.File("out.txt")), "merged video\n" + dir.File("a.mp4") + "\n" + dir.File("a.wav") +
                                           "\n-------------\n" + dir.File("a.mp4") + "\n-------------\n");

  FakeVideoMerge missing([&] { return now; });
  missing.SetOutputPath(dir.File("out2.txt"));
  // No theme.mp3 was written to the directory, so this merge has to fail. Started at 106, it is
  // past its five seconds at 112.
  missing.AddVideoAudioMusic(dir.File("a.mp4"), "", dir.File("theme.mp3"));
  missing.Start();
  now = 112;
  EXPECT_EQ(missing.Status(), VideoMergeStatus::ERROR);
  EXPECT_EQ(missing.Status(), VideoMergeStatus::UNKNOWN);
  EXPECT_FALSE(fs::exists(dir.File("out2.txt")));
}

TEST(FfmpegVideoMergeTest, ARefusedStartIsAnErrorAndAJoinCompletes) {
  TempDir dir;
  FfmpegVideoMerge empty;
  empty.SetOutputPath(dir.File("nothing.mp4"));
  empty.Start();
  EXPECT_EQ(empty.Status(), VideoMergeStatus::ERROR) << "a joiner that never ran is no success";

  platform::video::testing::WriteTestVideo(dir.File("a.mp4"), 0.5, 64, 36, [](int, int) {
    return platform::video::testing::kBlue;
  });
  auto merge = VideoMerge::Make();
  merge->SetOutputPath(dir.File("joined.mp4"));
  merge->AddVideoAudioMusic(dir.File("a.mp4"), "", "");
  merge->AddVideoAudio(dir.File("a.mp4"), "");
  EXPECT_EQ(merge->Status(), VideoMergeStatus::UNKNOWN);
  merge->Start();
  // The deadline keeps a stuck join from hanging the test.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (merge->Status() == VideoMergeStatus::RUNNING && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The loop has already read the final status once, so this join must keep COMPLETE across reads,
  // unlike the fake.
  EXPECT_EQ(merge->Status(), VideoMergeStatus::COMPLETE);
  EXPECT_GT(fs::file_size(dir.File("joined.mp4")), 0u);
}

}  // namespace
}  // namespace Reelcatch
