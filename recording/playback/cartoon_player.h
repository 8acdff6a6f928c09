#pragma once
// CartoonPlayer: rebuilds a recorded scene on the stage and plays it. From
// the scene's rows it loads the cast onto the stage (which already shows the
// scene's setting), gives the camera rig, the setting and every character a
// group player on its event file, all following one playhead, loads the
// voice and readies the mood music; the caller gets a start action and the
// voice playhead and starts the scene when it is ready. The record screen,
// the music screen and the playback screen all play scenes this way; the
// record stage also adds single characters through it.
//
// Static and without state of its own (all of it travels in the closures
// of its steps), apart from a preparation count that tells the loads of an
// abandoned preparation from those of the current one. It works on the
// recordable groups of the stage it is given, never on another stage's. Main thread only.
//
//   CartoonPlayer::StopPlayback(stage);
//   CartoonPlayer::PlayScene(scene, stage, WWWAudioClipLoader::Make(screen), factory,
//                            [](CartoonPlayer::PlayFunction play, std::shared_ptr<IPlayhead> playhead) {
//                              if (play) play();
//                            });
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "data/db/rows.h"
#include "engine/core/scene_object.h"
#include "engine/tasks/frame_task.h"
#include "recording/events/event_files.h"
#include "recording/groups/playheads.h"
#include "recording/groups/recordable_group.h"
#include "recording/playback/audio_clip_loaders.h"
#include "stage/canvas/skit_canvas.h"

namespace Skitmaster {

class CartoonPlayer {
 public:
  using Factory = std::shared_ptr<ICharacterEventSerializerFactory>;
  using CharacterCallback = std::function<void(engine::SceneObject*)>;
  // Starts the prepared scene's voice and music.
  using PlayFunction = std::function<void()>;
  // The start action (empty when the voice did not load) and the playhead.
  using PlayReadyCallback = std::function<void(PlayFunction playFunction, std::shared_ptr<IPlayhead> playhead)>;

  static constexpr float kMusicReadyTimeout = 5.0f;
  static constexpr const char* kNoMicError = "don't know how to play a scene without mic";

  // Raises the stage's character count at once and returns the task that
  // loads the character and places it on the stage at a random spot, named
  // by a new GUID, at `sortingLayer`, idling out of step with the others.
  // `onCompleteCallback` runs exactly once, last: with the object (also
  // when placing it failed, which is logged) or with null when it did not
  // load. The caller starts the task.
  static engine::FrameTask AddCharacterDirect(SkitCanvas* skitCanvas, int characterId, int sortingLayer,
                                              CharacterCallback onCompleteCallback);
  // The i-th character of a group and its object (null when it did not load).
  using OrderedCallback = std::function<void(std::size_t i, engine::SceneObject* object)>;
  // Adds the characters of `characterIds` as AddCharacterDirect does, all
  // loading at once, the i-th at sorting layer CharacterCount + i; each is
  // placed on the stage in list order, whatever order their loads finish in,
  // and `onEach` runs for it right after; then `onComplete` once (at once
  // for no ids). The tasks run on the stage.
  static void AddCharactersInOrder(SkitCanvas* skitCanvas, const std::vector<int>& characterIds,
                                   OrderedCallback onEach, std::function<void()> onComplete);

  // Gives the stage's camera rig and its setting their recordable groups
  // (once): what a take records of them and what playback moves.
  static void MakeStageRecordable(SkitCanvas& skitCanvas);
  // Replaces the stage's cast with the scene's and attaches group players
  // on `playhead` to the camera rig, the setting and each character (which
  // load side by side). `onCompleteCallback` runs once every character is
  // set up; at once for a scene without characters.
  static void PrepareToPlay(const Cartoons::CartoonScene& scene, SkitCanvas* skitCanvas, Factory factory,
                            std::shared_ptr<IPlayhead> playhead, std::function<void()> onCompleteCallback);
  // Prepares the scene on a new playhead over the stage's voice source,
  // loads the voice through `audioClipLoader` and readies the music (at most
  // kMusicReadyTimeout seconds), then calls `onPlayReady` once. Nothing
  // moves until the start action runs.
  static void PlayScene(const Cartoons::CartoonScene& scene, SkitCanvas* skitCanvas,
                        std::shared_ptr<IAudioClipLoader> audioClipLoader, Factory factory,
                        PlayReadyCallback onPlayReady);
  // Leaves the stage showing the first frame of the scene's take (its cast
  // and camera as the take began), with no player attached afterwards.
  static void SetupScene(const Cartoons::CartoonScene& scene, SkitCanvas* skitCanvas, Factory factory,
                         std::function<void()> onCompleteCallback);
  // Restarts a playing scene from its beginning: every group from its
  // opening snapshot, the voice playing from 0, the music at 0.
  static void ResetPlayback(SkitCanvas* skitCanvas);
  // Detaches every group player and ends playback for those groups; a
  // preparation still loading characters puts none of them on the stage.
  // The audio sources are left to the caller.
  static void StopPlayback(SkitCanvas* skitCanvas);
  // Some recordable group of the stage has a player.
  static bool IsPlaying(SkitCanvas* skitCanvas);


 private:
  static void AttachCharacterPlayer(engine::SceneObject* object, const Cartoons::CharacterScript& script,
                                    const Factory& factory, const std::shared_ptr<IPlayhead>& playhead,
                                    SkitCanvas* skitCanvas);
  // Loads the character with its recordable group, from what `stage` loads
  // its characters with, not yet on the stage.
  static engine::FrameTask LoadCharacter(const SkitCanvas& stage, int characterId, CharacterCallback loaded);
  // CharacterLayout::Place, a failure logged.
  static void PlaceLoaded(SkitCanvas* skitCanvas, engine::SceneObject* object, int sortingLayer);
  static std::uint64_t s_preparation;
};

}  // namespace Skitmaster
