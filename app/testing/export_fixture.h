#pragma once
// The booted app with cartoons to export: recorded scenes made from a test
// video and a voice of a tone, the photo library in the test's own folder,
// the clip cameras drawing every frame.
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/testing/boot_fixture.h"
#include "data/db/rows.h"

namespace Skitmaster::testing {

class ExportTest : public BootTest {
 protected:
  ExportTest();
  ~ExportTest() override;

  // Boots and leaves the intro for the main menu.
  void BootToMenu();
  // A recorded scene: a 1280x720 take of `seconds` and a voice of a 440 Hz
  // tone for its first half, silence after; with a mood when `mood`.
  void AddScene(const Cartoons::Cartoon& cartoon, int index, double seconds, bool mood);
  // "The Big Race" by Ann: a scene of kMoodScene seconds with a mood, then
  // one of kPlainScene seconds without.
  Cartoons::Cartoon MakeCartoon();
  static constexpr double kMoodScene = 2.0, kPlainScene = 1.5;

  // What ffprobe says of a file's first video ("v") or sound ("a") stream.
  static std::map<std::string, std::string> FfProbe(const std::string& path, const char* stream);
  // The checks on MakeCartoon's cartoon exported into `file`, whose credits
  // last `credits` seconds: H.264 1280x720 at 30 fps and AAC-LC 44.1 kHz
  // stereo; the title, the two takes and the credits end to end (within a
  // frame per clip); sound as long as the picture (within an AAC frame);
  // silence under the title and the credits, each scene's voice, and music
  // only under the scene with a mood.
  // With `voicelessSecondScene`, the second scene is silent (its voice could
  // not be read) but still there in full.
  static void ExpectTheWholeCartoon(const std::string& file, float credits, bool voicelessSecondScene = false);
  // Frames as a window gives them, with time between them for the joiner's
  // thread (back-to-back headless frames on a busy machine starve it), until
  // `done`; false once `seconds` of app time (frames) and of wall time have
  // both gone by: a loaded machine, whose frames or threads are slow, only
  // takes longer.
  static bool RunPacedUntil(const std::function<bool()>& done, double seconds = 240);
  // The names of the files anywhere under `dir`.
  static std::vector<std::string> FilesUnder(const std::filesystem::path& dir);

  // The screen as the child sees it, into $SKIT_SCREENSHOTS when that is set.
  void Look(const std::string& name) const;

  std::filesystem::path Album() const { return root() / "Videos" / "Skitmaster"; }
};

}  // namespace Skitmaster::testing
