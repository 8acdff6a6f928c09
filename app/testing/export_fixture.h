#pragma once
// The booted app with cartoons to export: recorded scenes made from a test
// video and a voice of a tone, the photo library in the test's own folder,
// the clip cameras drawing every frame.
#include <filesystem>
#include <functional>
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
  // "The Big Race" by Ann: a scene of 2 s with a mood, then one of 1.5 s.
  Cartoons::Cartoon MakeCartoon();
  // Frames as a window gives them, with time between them for the joiner's
  // thread (back-to-back headless frames on a busy machine starve it).
  static bool RunPacedUntil(const std::function<bool()>& done, double seconds = 240);
  // The names of the files anywhere under `dir`.
  static std::vector<std::string> FilesUnder(const std::filesystem::path& dir);

  // The screen as the child sees it, into $SKIT_SCREENSHOTS when that is set.
  void Look(const std::string& name) const;

  std::filesystem::path Album() const { return root() / "Videos" / "Skitmaster"; }
};

}  // namespace Skitmaster::testing
