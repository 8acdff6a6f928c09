#pragma once
// A full disk on demand, for tests on machines where no small file system
// can be mounted: the media writers (WAV files, MP4 files) ask before each
// write whether it is to fail, and a write into the armed folder fails with
// ENOSPC ("No space left on device") from its n-th one on, as it would on a
// disk that has filled up. Nothing is armed unless a test arms it.
#include <filesystem>
#include <string>

namespace engine::media {

class WriteFaults {
 public:
  // From the `nth` write (1 for the first) into files under `folder` on,
  // every such write fails.
  static void FailFrom(const std::filesystem::path& folder, int nth);
  static void Clear();
  // Counts a write to `path`; true when it is to fail (errno is then ENOSPC).
  static bool ShouldFail(const std::string& path);
};

}  // namespace engine::media
