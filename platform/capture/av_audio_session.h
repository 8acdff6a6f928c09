#pragma once
// AVAudioSession: the audio session of platforms that have one, which the
// captures record beside. Start-up calls it once; on this platform there is
// nothing to set up.

namespace Reelcatch {

class AVAudioSession {
 public:
  static void Initialize() {}
};

}  // namespace Reelcatch
