/*
 * Writes test videos by filling one RGBA buffer with a single colour per frame and passing it to
 * the MP4 writer, with the caller's function choosing each colour.
 */
#include "platform/video/testing/test_video.h"

#include <vector>

#include "engine/media/mp4_writer.h"

namespace platform::video::testing {

void WriteTestVideo(const std::string& path, double seconds, int width, int height,
                    const std::function<Colour(int frame, int count)>& colourOf) {
  engine::media::Mp4Writer::Options options;
  options.width = width;
  options.height = height;
  options.frameRate = 30;
  options.bitRate = 400'000;
  options.threads = 1;
  engine::media::Mp4Writer video(path, options);
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
  // Rounds down: 1.0 s gives 30 frames, 0.05 s gives 1.
  const int count = static_cast<int>(seconds * 30);
  for (int i = 0; i < count; ++i) {
    const Colour c = colourOf(i, count);
    for (std::size_t p = 0; p < rgba.size(); p += 4) {
      rgba[p] = c.r;
      rgba[p + 1] = c.g;
      rgba[p + 2] = c.b;
      rgba[p + 3] = 255;
    }
    video.WriteFrame(rgba.data());
  }
  video.Close();
}

}  // namespace platform::video::testing
