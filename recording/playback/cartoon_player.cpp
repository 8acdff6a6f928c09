/*
 * Turns a scene's rows into a stage that can replay, in steps that finish through callbacks.
 * PlayScene and SetupScene both go through PrepareToPlay, which attaches players to the camera rig
 * and the setting at once and to each character as it comes out of AddCharactersInOrder. PlayScene
 * also gathers the voice and the music beside that work and hands its caller a start action;
 * SetupScene only shows the opening pose and stops. Callbacks can run long after their call has
 * returned, so they hold the stage through a Ref and test it. A missing character, clip or event
 * file is logged, and the remaining steps go on without it.
 */
#include "recording/playback/cartoon_player.h"

#include <exception>
#include <optional>
#include <random>
#include <string>

#include "data/db/app_queries.h"
#include "data/db/cartoon_methods.h"
#include "data/db/data_files.h"
#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "framework/async/async.h"
#include "framework/async/component_extensions.h"
#include "framework/objects/destroy_safe.h"
#include "recording/groups/recordable_group_player.h"
#include "stage/canvas/character_layout.h"
#include "stage/characters/character.h"
#include "stage/characters/limb.h"
#include "stage/loading/character_methods.h"

namespace Skitmaster {

using Cartoons::CartoonScene;
using Cartoons::CartoonSceneMethods;
using Cartoons::CharacterScriptMethods;

// Raised by PrepareToPlay and by StopPlayback, and never lowered. Each preparation keeps the value
// it got and compares it as its characters arrive: if it got 5 and a stop makes the count 6, a
// character that finishes loading afterwards still carries 5 and is destroyed instead of getting a
// player.
std::uint64_t CartoonPlayer::s_preparation = 0;

namespace {

// Stock characters come without recordable objects: every transform of the
// character is recorded, inactive ones included, in hierarchy order, so that
// the piece numbers follow the character's content whatever is shown at the
// moment it loads; the character's animator is off while a take replays, so
// that the recorded poses are not overwritten.
RecordableGroup* EnsureRecordableGroup(engine::SceneObject& object) {
  // A group that is already there is returned untouched, so a second call adds nothing.
  if (auto* group = object.GetComponent<RecordableGroup>()) return group;
  auto* character = object.GetComponent<Character>();
  const engine::Animator* animator = character ? character->Animator() : nullptr;
  std::vector<engine::Ref<RecordableObject>> objects;
  // A lambda cannot name itself, so it receives itself as `self` in order to recurse.
  auto visit = [&](auto& self, engine::SceneObject& o) -> void {
    auto* recordable = o.GetComponent<RecordableObject>();
    if (!recordable) {
      // True for just the one object that carries the character's animator; without a Character or
      // an animator it is false for every object.
      const bool ownsAnimator = animator && animator->sceneObject() == &o;
      recordable = o.AddComponent<RecordableObject>(std::vector<RecordableShaderProperty>{}, ownsAnimator);
    }
    // Added before the children are visited, so a parent precedes its descendants: a root with
    // children A and B, where A has a child A1, gives root, A, A1, B. Changing this order would
    // change which transform a position in the list refers to.
    objects.emplace_back(recordable);
    for (const auto& child : o.children()) {
      if (!child->IsDestroyed()) self(self, *child);
    }
  };
  visit(visit, object);
  return object.AddComponent<RecordableGroup>(RecordableGroup::EType::Character, std::move(objects));
}

// The callback is taken by value so that it lives in the coroutine's frame until the task runs. An
// unknown id thus reaches the caller as a null object through the same callback as a loaded
// character, and callers need no separate error path.
engine::FrameTask NoCharacter(int characterId, CartoonPlayer::CharacterCallback callback) {
  engine::Log::Error("CartoonPlayer: no character with id " + std::to_string(characterId));
  if (callback) callback(nullptr);
  co_return;
}

CharacterEventContext* EventContextOf(SkitCanvas* stage) {
  Background* background = stage ? stage->Background() : nullptr;
  return background ? background->EventContext() : nullptr;
}

}  // namespace

// Not a coroutine itself: the row is looked up during the call, and one of two tasks is returned
// for the caller to start.
engine::FrameTask CartoonPlayer::LoadCharacter(const SkitCanvas& stage, int characterId, CharacterCallback loaded) {
  std::optional<Cartoons::Character> row = Cartoons::AppDatabase().characters.Find(characterId);
  if (!row) return NoCharacter(characterId, std::move(loaded));
  return CharacterMethods::LoadSceneObject(*row, stage.Content(), stage.DrawnCharacters(), [loaded = std::move(loaded)](engine::SceneObject* object) {
    if (object) {
      try {
        // If this throws, the object is still handed on, without a group; AttachCharacterPlayer
        // then logs that and leaves the character without a player.
        EnsureRecordableGroup(*object);
      } catch (const std::exception& e) {
        engine::Log::Error(e.what());
      }
    }
    if (loaded) loaded(object);
  });
}

void CartoonPlayer::PlaceLoaded(SkitCanvas* skitCanvas, engine::SceneObject* object, int sortingLayer) {
  if (!object) return;
  try {
    if (!skitCanvas) throw engine::MissingException("the stage is gone");
    // The spot and the idle's start draw from the character's own stream
    // (its id and its place in the cast), whatever order the cast loads in.
    const Character* character = object->GetComponent<Character>();
    // Shared, because copies of the lambda below must advance one generator; with a generator in
    // each copy they would repeat the same numbers. Character 12 at layer 3 draws from the stream
    // "place:12:3", and an object without a Character uses id 0.
    auto random = std::make_shared<std::mt19937>(engine::Random::Stream(
        "place:" + std::to_string(character ? character->CharacterId() : 0) + ":" + std::to_string(sortingLayer)));
    CharacterLayout::Place(*skitCanvas, *object, sortingLayer,
                           [random] { return std::uniform_real_distribution<float>(0.0f, 1.0f)(*random); });
  } catch (const std::exception& e) {
    engine::Log::Error(e.what());
  }
}

engine::FrameTask CartoonPlayer::AddCharacterDirect(SkitCanvas* skitCanvas, int characterId, int sortingLayer,
                                                    CharacterCallback onCompleteCallback) {
  // Raised before the load starts, so that another add made meanwhile already reads the higher
  // count. A load that fails does not lower it here.
  skitCanvas->SetCharacterCount(skitCanvas->CharacterCount() + 1);
  engine::Ref<SkitCanvas> stage(skitCanvas);
  return LoadCharacter(*skitCanvas, characterId, [stage, sortingLayer, onCompleteCallback = std::move(onCompleteCallback)](
                                        engine::SceneObject* object) {
    PlaceLoaded(stage.Get(), object, sortingLayer);
    if (onCompleteCallback) onCompleteCallback(object);
  });
}

// Each load marks its own slot in a shared record, and placeReady then places the unbroken run of
// finished slots from `next` on. With a count of 2 and ids 7, 9, 4, the count becomes 5 and the
// layers are 2, 3 and 4. If 4 finishes first, nothing is placed; when 7 finishes it alone is
// placed; when 9 finishes, 9 and 4 follow and onComplete runs.
void CartoonPlayer::AddCharactersInOrder(SkitCanvas* skitCanvas, const std::vector<int>& characterIds,
                                         OrderedCallback onEach, std::function<void()> onComplete) {
  if (characterIds.empty()) {
    if (onComplete) onComplete();
    return;
  }
  const int firstLayer = skitCanvas->CharacterCount();
  skitCanvas->SetCharacterCount(firstLayer + static_cast<int>(characterIds.size()));
  struct Loads {
    std::vector<engine::Ref<engine::SceneObject>> objects;
    std::vector<bool> done;
    std::size_t next = 0;  // the first not yet placed
  };
  auto loads = std::make_shared<Loads>();
  // Both lists get their full length before any load starts, since placeReady takes the length of
  // `done` as the number of characters to wait for.
  loads->objects.resize(characterIds.size());
  loads->done.assign(characterIds.size(), false);
  engine::Ref<SkitCanvas> stage(skitCanvas);
  // Every character loaded so far whose predecessors are all placed goes on
  // the stage, in list order.
  auto placeReady = [loads, stage, firstLayer, onEach = std::move(onEach), onComplete = std::move(onComplete)] {
    while (loads->next < loads->done.size() && loads->done[loads->next]) {
      // Advanced before the callbacks run, so a slot is never taken twice, even if onEach leads
      // back here.
      const std::size_t i = loads->next++;
      engine::SceneObject* object = loads->objects[i].Get();
      PlaceLoaded(stage.Get(), object, firstLayer + static_cast<int>(i));
      if (onEach) onEach(i, object);
    }
    if (loads->next == loads->done.size() && onComplete) {
      loads->next = loads->done.size() + 1;  // completes once
      onComplete();
    }
  };
  for (std::size_t i = 0; i < characterIds.size(); ++i) {
    skitCanvas->StartTask(LoadCharacter(*skitCanvas, characterIds[i], [loads, i, placeReady](engine::SceneObject* object) {
      loads->objects[i] = object;
      // Set for a null object too: a failed load must count as finished, or the characters after
      // it and onComplete would wait forever.
      loads->done[i] = true;
      placeReady();
    }));
  }
}

// Both checks come before DoPrePlaybackTasks, so a character without a group or an event file is
// not put into playback; it stays on the stage without a player.
void CartoonPlayer::AttachCharacterPlayer(engine::SceneObject* object, const Cartoons::CharacterScript& script,
                                          const Factory& factory, const std::shared_ptr<IPlayhead>& playhead,
                                          SkitCanvas* skitCanvas) {
  auto* group = object->GetComponent<RecordableGroup>();
  if (!group) {
    engine::Log::Error("CartoonPlayer: character " + std::to_string(script.CharacterId) +
                       " has no RecordableGroup; it will not play");
    return;
  }
  const Cartoons::Path path = CharacterScriptMethods::AbsScriptPath(script);
  if (!path) {
    engine::Log::Error("CartoonPlayer: no event file for " + script.ToString());
    return;
  }
  group->DoPrePlaybackTasks();
  group->AddPlayer(factory, playhead, EventContextOf(skitCanvas), path->string());
  for (Limb* limb : object->GetComponentsInChildren<Limb>(true)) limb->StopOverriding();
}

void CartoonPlayer::MakeStageRecordable(SkitCanvas& skitCanvas) {
  if (engine::SceneObject* rig = skitCanvas.CameraContainer()) {
    RecordableGroup::AddWhole(*rig, RecordableGroup::EType::Camera);
  }
  if (Background* setting = skitCanvas.Background()) {
    RecordableGroup::AddWhole(*setting->sceneObject(), RecordableGroup::EType::Background);
  }
}

void CartoonPlayer::PrepareToPlay(const CartoonScene& scene, SkitCanvas* skitCanvas, Factory factory,
                                  std::shared_ptr<IPlayhead> playhead, std::function<void()> onCompleteCallback) {
  const std::uint64_t preparation = ++s_preparation;
  // Whichever screen plays, the camera rig and the setting play back too.
  MakeStageRecordable(*skitCanvas);
  skitCanvas->DestroyAllCharacters();
  if (Background* background = skitCanvas->Background()) background->ResetAmbientAnimators();

  CharacterEventContext* context = EventContextOf(skitCanvas);
  // The groups added by MakeStageRecordable above have to exist by now, or the camera and the
  // setting would get no player. One without an event file is skipped while the others still play.
  for (RecordableGroup* group : RecordableGroup::StageGroups(skitCanvas)) {
    Cartoons::Path path;
    switch (group->Type()) {
      case RecordableGroup::EType::Camera: path = CartoonSceneMethods::AbsoluteCameraScriptPath(scene); break;
      case RecordableGroup::EType::Background: path = CartoonSceneMethods::AbsoluteBackgroundScriptPath(scene); break;
      // Characters get their players in the callback below, once they are loaded.
      case RecordableGroup::EType::Character: continue;
      default:
        engine::Log::Error("Unhandled RecordableGroup.Name: " + RecordableGroup::TypeName(group->Type()));
        continue;
    }
    if (!path) {
      engine::Log::Error("CartoonPlayer: the scene has no " + RecordableGroup::TypeName(group->Type()) + " event file");
      continue;
    }
    group->DoPrePlaybackTasks();
    group->AddPlayer(factory, playhead, context, path->string());
  }

  const std::vector<Cartoons::CharacterScript> scripts = CartoonSceneMethods::CharacterScripts(scene);
  if (scripts.empty()) {
    if (onCompleteCallback) onCompleteCallback();
    return;
  }
  std::vector<int> ids;
  // Kept parallel to `scripts`, because the callback uses its index i to find the script. A
  // character id that occurs twice is loaded twice, each time with its own script.
  for (const auto& script : scripts) ids.push_back(script.CharacterId);
  engine::Ref<SkitCanvas> stage(skitCanvas);
  AddCharactersInOrder(
      skitCanvas, ids,
      [stage, scripts, factory, playhead, preparation](std::size_t i, engine::SceneObject* object) {
        if (object && preparation != s_preparation) {
          // A later preparation (or a stop) has taken the stage over.
          engine::Log::Info("CartoonPlayer: a character of an abandoned preparation is dropped");
          Vorlo::Core::SceneObjectUtils::DestroySafe::Destroy(object);
        } else if (object) {
          // An exception leaving this callback would break off the placing loop in
          // AddCharactersInOrder, so one bad event file would hold up the rest of the cast and the
          // completion.
          try {
            AttachCharacterPlayer(object, scripts[i], factory, playhead, stage.Get());
          } catch (const std::exception& e) {
            engine::Log::Error(e.what());
          }
        }
      },
      std::move(onCompleteCallback));
}

void CartoonPlayer::PlayScene(const CartoonScene& scene, SkitCanvas* skitCanvas,
                              std::shared_ptr<IAudioClipLoader> audioClipLoader, Factory factory,
                              PlayReadyCallback onPlayReady) {
  engine::Log::Info("AnimationController::PlayScene:entry " + scene.ToString());
  auto playhead = std::make_shared<AudioSourcePlayhead>(skitCanvas->VoiceAudioSource());
  // What the operations find out for the start action. It is shared because they may finish after
  // PlayScene has returned.
  struct Start {
    std::shared_ptr<engine::AudioClip> voice;
    bool musicSet = false;
  };
  auto start = std::make_shared<Start>();
  engine::Ref<SkitCanvas> stage(skitCanvas);
  const bool hasMusic = CartoonSceneMethods::HasMusic(scene);

  NonSequentialAsync operations;
  operations.Add([scene, skitCanvas, factory, playhead](NonSequentialAsync::ContinueFunc cont) {
    PrepareToPlay(scene, skitCanvas, factory, playhead, cont);
  });
  if (engine::AudioSource* music = skitCanvas->MusicAudioSource()) {
    std::optional<MusicTheme::Mood> mood;
    // A failure here leaves `mood` empty: no music operation is added, and the start action clears
    // the music source.
    try {
      mood = CartoonSceneMethods::GetMusicMood(scene);
    } catch (const std::exception& e) {
      engine::Log::Error(e.what());
    }
    if (mood) {
      std::shared_ptr<engine::AudioClip> clip = mood->GetAudioClip(scene.Intensity);
      if (!clip) engine::Log::Error("CartoonPlayer: no music clip for " + scene.ToString());
      music->SetClip(clip);
      music->SetTimeSamples(0);
      music->SetVolume(scene.MusicVolume);
      start->musicSet = clip != nullptr;
      engine::Ref<engine::AudioSource> musicRef(music);
      operations.Add([stage, musicRef](NonSequentialAsync::ContinueFunc cont) {
        // The operation must still report that it is done, or the run would keep waiting for a
        // stage that no longer exists.
        if (!stage || !musicRef) return cont();
        stage->StartTask(AudioUtils::WaitForAudioClip(musicRef.Get(), cont, kMusicReadyTimeout));
      });
    }
  }
  if (scene.AudioRecordingPath) {
    const Cartoons::Path voicePath = CartoonSceneMethods::AbsoluteAudioRecordingPath(scene);
    operations.Add([audioClipLoader, voicePath, start](NonSequentialAsync::ContinueFunc cont) {
      if (!voicePath || !audioClipLoader) {
        engine::Log::Error("CartoonPlayer: the scene's voice recording cannot be opened");
        return cont();
      }
      const std::string path = voicePath->string();
      audioClipLoader->LoadAudioClip(path, [start, cont, path](std::optional<std::string> error,
                                                               std::shared_ptr<engine::AudioClip> clip) {
        if (error) {
          engine::Log::Error("CartoonPlayer: the scene's voice recording '" + path + "' cannot be played: " + *error);
        } else {
          start->voice = std::move(clip);
        }
        // Reached on failure as well; `voice` then stays null, which is how the final step learns
        // that the scene cannot start.
        cont();
      });
    });
  } else {
    engine::Log::Error(kNoMicError);
  }

  operations.Run([stage, start, playhead, hasMusic, onPlayReady] {
    PlayFunction play;
    // Without a voice `play` stays empty, and the caller must test it before calling it. This
    // covers a scene with no recording path as well as a load that failed; onPlayReady runs either
    // way.
    if (start->voice) {
      play = [stage, start, hasMusic] {
        SkitCanvas* s = stage.Get();
        if (!s) return;
        if (engine::AudioSource* voice = s->VoiceAudioSource()) {
          voice->SetClip(start->voice);
          voice->Play();
        }
        if (engine::AudioSource* music = s->MusicAudioSource()) {
          // Only the clip this preparation chose: never the last scene's.
          if (hasMusic && start->musicSet) {
            music->UnPause();
          } else {
            music->SetClip(nullptr);
            music->Stop();
          }
        }
      };
    }
    if (onPlayReady) onPlayReady(std::move(play), playhead);
  });
}

void CartoonPlayer::SetupScene(const CartoonScene& scene, SkitCanvas* skitCanvas, Factory factory,
                               std::function<void()> onCompleteCallback) {
  auto playhead = std::make_shared<SeekablePlayhead>(1.0f);
  engine::Ref<SkitCanvas> stage(skitCanvas);
  // Opens the players at the end of the frame and only then stops, since StopPlayback removes the
  // players that have to show the snapshot. If the stage has gone, the completion still runs, so
  // the caller is not left waiting.
  PrepareToPlay(scene, skitCanvas, std::move(factory), playhead, [stage, onCompleteCallback] {
    SkitCanvas* s = stage.Get();
    if (!s) {
      if (onCompleteCallback) onCompleteCallback();
      return;
    }
    ComponentExtensions::PerformAtEndOfFrame(s, [stage, onCompleteCallback] {
      // Every player shows its opening snapshot before it goes, whether or
      // not the engine has started it yet.
      for (RecordableGroup* group : RecordableGroup::StageGroups(stage.Get())) {
        if (RecordableGroupPlayer* player = group->Player()) player->Open();
      }
      StopPlayback(stage.Get());
      if (onCompleteCallback) onCompleteCallback();
    });
  });
}

void CartoonPlayer::ResetPlayback(SkitCanvas* skitCanvas) {
  engine::Log::Info("reset playing");
  for (RecordableGroup* group : RecordableGroup::StageGroups(skitCanvas)) {
    if (group->IsPlaying()) group->ResetPlayer();
  }
  // The groups are handled before this test; only the audio sources need the canvas itself.
  if (!skitCanvas) return;
  if (engine::AudioSource* voice = skitCanvas->VoiceAudioSource()) {
    voice->SetTime(0.0f);
    voice->Play();
  }
  if (engine::AudioSource* music = skitCanvas->MusicAudioSource()) music->SetTime(0.0f);
}

void CartoonPlayer::StopPlayback(SkitCanvas* skitCanvas) {
  engine::Log::Info("stop playing");
  // Raised even when no group is playing, because a preparation may still be loading its cast.
  ++s_preparation;
  for (RecordableGroup* group : RecordableGroup::StageGroups(skitCanvas)) {
    if (!group->IsPlaying()) continue;
    group->RemovePlayer();
    group->DoPostPlaybackTasks();
  }
}

// Can already be true while a scene is being prepared, since the camera rig and the setting get
// their players before the characters have loaded.
bool CartoonPlayer::IsPlaying(SkitCanvas* skitCanvas) {
  for (RecordableGroup* group : RecordableGroup::StageGroups(skitCanvas)) {
    if (group->IsPlaying()) return true;
  }
  return false;
}

}  // namespace Skitmaster
