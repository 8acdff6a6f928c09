#pragma once
// A scripted take on the headless stage, for the tests and benchmarks of
// playback: the stock park with recordable groups on its camera rig and its
// setting, and a cast of stock characters that walks across it while the
// camera pans and every group records into the scene's files. It keeps each
// frame's poses of every recorded piece, to compare playback against.
#include <functional>
#include <vector>

#include "data/db/rows.h"
#include "engine/core/math.h"
#include "recording/groups/recordable_group.h"
#include "recording/playback/cartoon_player.h"
#include "stage/canvas/skit_canvas.h"
#include "stage/characters/character.h"
#include "stage/testing/stage_harness.h"

namespace Skitmaster::testing {

struct Pose {
  engine::Vector3 position;
  engine::Quaternion rotation;
  engine::Vector3 scale;
};

// One frame of a take: its event time and every recorded piece's pose,
// group by group (the camera rig, the setting, then the characters by
// sorting layer).
struct Sample {
  int ms = 0;
  std::vector<std::vector<Pose>> groups;
};

class ScriptedTake {
 public:
  static constexpr const char* kPark = "backgrounds/park/park";

  // Merges the catalog and shows the park on the harness's stage; Stage()
  // is null when that failed.
  explicit ScriptedTake(StageHarness& harness);

  SkitCanvas* Stage() const { return _stage; }
  // The stock character rows' ids.
  const std::vector<int>& Stock() const { return _stock; }
  // A new, unrecorded scene of the park in a new cartoon, without music.
  Cartoons::CartoonScene NewScene();
  static Cartoons::CartoonScene Reload(const Cartoons::CartoonScene& scene);

  // Puts the characters (indices into Stock()) on the stage and acts the
  // scene for `seconds`, recording every group into the scene's new files
  // and rows and saving a silent voice of that length; the cast is taken
  // off the stage afterwards. The samples start with the opening snapshot;
  // `afterFrame` is called after each acted frame with its sample's index.
  std::vector<Sample> Record(Cartoons::CartoonScene& scene, const std::vector<int>& characters, float seconds,
                             const std::function<void(std::size_t)>& afterFrame = {});

  // Sets the scene up for playback from its rows and files, as the player
  // screen does, and waits until it is ready: the action that starts it
  // (empty when it cannot play) and its playhead.
  CartoonPlayer::PlayFunction Play(const Cartoons::CartoonScene& scene, std::shared_ptr<IPlayhead>& playhead);

  // The characters on the stage by sorting layer.
  std::vector<Character*> Cast() const;
  std::vector<RecordableGroup*> Groups() const;
  std::vector<std::vector<Pose>> Poses() const;
  // The sample that stood last before `seconds` on the voice's clock.
  static const Sample& At(const std::vector<Sample>& take, float seconds);

 private:
  StageHarness& _harness;
  SkitCanvas* _stage = nullptr;
  RecordableGroup* _camera = nullptr;
  RecordableGroup* _background = nullptr;
  std::vector<int> _stock;
};

}  // namespace Skitmaster::testing
