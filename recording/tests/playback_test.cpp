// Playback's clocks, the voice and music loading, and the group player that
// replays an event file onto a group's objects.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/testing/data_fixture.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/testing/engine_fixture.h"
#include "framework/sound/wav.h"
#include "recording/events/event_files.h"
#include "recording/groups/playheads.h"
#include "recording/groups/recordable_group.h"
#include "recording/groups/recordable_group_player.h"
#include "recording/playback/audio_clip_loaders.h"
#include "recording/tests/test_util.h"

namespace Skitmaster {
namespace {

using engine::testing::LogCapture;
using engine::testing::RunFrames;
using engine::testing::RunUntil;
using namespace CharacterEvents;

// Expected times in these tests rest on a frame lasting 1/60 s: 30 frames are 0.5 s of playback, 6
// are 0.1 s. The tolerance of 0.02 s is a little more than one frame.
class PlaybackTest : public engine::testing::EngineTest {
 protected:
  engine::AudioSource* MakeSource(std::shared_ptr<engine::AudioClip> clip = nullptr) {
    auto* source = engine::SceneObject::Create("voice")->AddComponent<engine::AudioSource>();
    if (clip) source->SetClip(std::move(clip));
    return source;
  }
  // The length passed on is per channel, so the channel count stays out of the product: 0.5 s at
  // 44100 Hz gives 22050 for mono and stereo alike.
  static std::shared_ptr<engine::AudioClip> Silence(float seconds, int channels = 1, int rate = 44100) {
    return engine::AudioClip::Create("silence", static_cast<int>(seconds * rate), channels, rate);
  }
};

// --- Playheads ---

TEST_F(PlaybackTest, TheVoicePlayheadFollowsItsSourceThroughPauseResumeAndTheEnd) {
  AudioSourcePlayhead none(MakeSource());
  EXPECT_EQ(none.Progress(), 0.0f);
  EXPECT_TRUE(none.IsFinished());
  none.Play();  // no clip: nothing plays
  EXPECT_FALSE(none.IsPlaying());

  AudioSourcePlayhead playhead(MakeSource(Silence(1.0f)));
  EXPECT_TRUE(playhead.IsFinished()) << "a source never started reads as finished";
  playhead.Play();
  RunFrames(30);
  EXPECT_NEAR(playhead.Time(), 0.5f, 0.02f);
  EXPECT_NEAR(playhead.Progress(), 0.5f, 0.02f);
  playhead.Pause();
  const float paused = playhead.Time();
  RunFrames(20);
  EXPECT_FALSE(playhead.IsPlaying());
  EXPECT_FALSE(playhead.IsFinished());
  EXPECT_EQ(playhead.Time(), paused);
  playhead.Play();
  RunFrames(6);
  // Play after Pause resumes and does not restart: about 0.6 s is expected here, where a restart
  // would read about 0.1 s.
  EXPECT_NEAR(playhead.Time(), paused + 0.1f, 0.02f);
  EXPECT_TRUE(RunUntil([&] { return playhead.IsFinished(); }, 60)) << "the end reads as finished without a call";
}

TEST_F(PlaybackTest, TheHandSetPlayheadMovesOnlyWhenItsOwnerSetsIt) {
  // The constructor takes the length that Progress divides by. Play neither moves this clock nor
  // turns IsPlaying on; SetTime is what moves it.
  SeekablePlayhead playhead(1.0f);
  playhead.Play();
  RunFrames(3);
  EXPECT_EQ(playhead.Time(), 0.0f);
  EXPECT_EQ(playhead.Progress(), 0.0f);
  EXPECT_FALSE(playhead.IsPlaying());
  EXPECT_FALSE(playhead.IsFinished());
  SeekablePlayhead scene(4.0f);
  // Progress is time over length and is not clamped: 1 / 4 = 0.25, 4 / 4 = 1, 6 / 4 = 1.5.
  for (auto [time, progress] : {std::pair{1.0f, 0.25f}, {4.0f, 1.0f}, {6.0f, 1.5f}}) {
    scene.SetTime(time);
    EXPECT_FLOAT_EQ(scene.Progress(), progress) << time;
  }
}

// --- Loading the voice ---

struct Loaded {
  int calls = 0;
  std::optional<std::string> error;
  std::shared_ptr<engine::AudioClip> clip;
  // The returned callback holds this object's address, so a Loaded must stay in place and alive
  // until its load has answered.
  IAudioClipLoader::Callback Callback() {
    return [this](std::optional<std::string> e, std::shared_ptr<engine::AudioClip> c) {
      ++calls;
      error = std::move(e);
      clip = std::move(c);
    };
  }
};

TEST_F(PlaybackTest, ThePassLoaderAnswersInsideTheCallOnlyForItsPath) {
  auto clip = Silence(0.5f);
  auto loader = PassAudioClipLoader::Make(clip, "/data/audio-recordings/a.wav");
  Loaded same, other;
  loader->LoadAudioClip("/data/audio-recordings/a.wav", same.Callback());
  loader->LoadAudioClip("/data/audio-recordings/b.wav", other.Callback());
  // No frame runs between the calls and these checks, so a loader that answered later would fail
  // here. A wrong path still gets one answer, with an error and no clip.
  EXPECT_EQ(same.calls, 1);
  EXPECT_FALSE(same.error);
  EXPECT_EQ(same.clip, clip);
  EXPECT_EQ(other.calls, 1);
  EXPECT_EQ(other.error, PassAudioClipLoader::kWrongPathError);
  EXPECT_EQ(other.clip, nullptr);
}

TEST_F(PlaybackTest, TheFileLoaderReadsTheWholeWavAfterItsSaveAndReportsAMissingOneOnce) {
  Cartoons::testing::TempDataFolder folder;
  auto* runner = engine::SceneObject::Create("screen")->AddComponent<engine::AudioSource>();
  auto loader = WWWAudioClipLoader::Make(runner);

  // A path with characters that a URL would read differently.
  const std::string name = "audio-recordings/take #1 ?50%";
  std::vector<float> samples(2 * 44100 * 3);  // 3 s of stereo
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = std::sin(static_cast<float>(i) * 0.01f) * 0.5f;
  // 264,600 values over two channels are 132,300 for each, which at 22050 Hz last 6 s. Stereo and
  // a rate other than 44100 show that the loader takes both from the file.
  auto voice = engine::AudioClip::Create("voice", samples, 2, 22050);
  std::filesystem::create_directories(folder.data() / "audio-recordings");
  auto job = SavWav::AsyncSave(name, *voice, voice->length());
  Loaded loaded;
  // Nothing has waited for the save yet, so the loader itself must hold back until the job is
  // done; reading earlier could meet a partial file.
  loader->LoadAudioClip(SavWav::CalcAbsPath(name), loaded.Callback());  // while the save runs
  ASSERT_TRUE(engine::testing::RunUntilWorkersDone([&] { return loaded.calls > 0; }));
  EXPECT_TRUE(job->IsDone());
  ASSERT_FALSE(loaded.error) << *loaded.error;
  ASSERT_TRUE(loaded.clip);
  EXPECT_EQ(loaded.clip->channels(), 2);
  EXPECT_EQ(loaded.clip->frequency(), 22050);
  EXPECT_EQ(loaded.clip->samples(), voice->samples());
  // The loaded data is compared with a second reading of the file, not with the sine values, since
  // a sample may change when it is stored. The 16 spare values let a file with too many samples
  // show itself; resize then cuts the buffer to the count Read returned.
  WavReader file(SavWav::CalcAbsPath(name));
  std::vector<float> onDisk(samples.size() + 16);
  onDisk.resize(static_cast<std::size_t>(file.Read(onDisk)));
  EXPECT_EQ(loaded.clip->GetData(), onDisk) << "every sample of the file, as the file holds it";

  Loaded missing;
  loader->LoadAudioClip((folder.data() / "audio-recordings" / "gone.wav").string(), missing.Callback());
  ASSERT_TRUE(engine::testing::RunUntilWorkersDone([&] { return missing.calls > 0; }));
  RunFrames(3);
  EXPECT_EQ(missing.calls, 1);
  EXPECT_TRUE(missing.error);
  EXPECT_EQ(missing.clip, nullptr);
}

TEST_F(PlaybackTest, TheMusicWaitEndsAtOnceForAReadyClipAndAfterItsLimitForOneThatNeverLoads) {
  auto* ready = MakeSource(Silence(2.0f));
  int readyCalls = 0;
  // The task runs up to its first suspension inside StartTask, so a ready clip gets its callback
  // before any frame. The wait only reports; it does not start the source.
  ready->StartTask(AudioUtils::WaitForAudioClip(ready, [&] { ++readyCalls; }, 5.0f));
  EXPECT_EQ(readyCalls, 1) << "completes in its first step";
  EXPECT_FALSE(ready->isPlaying());
  EXPECT_EQ(ready->time(), 0.0f);

  auto* never = MakeSource(engine::AudioClip::LoadAsync("/nonexistent/music.mp3"));
  int neverCalls = 0;
  const double start = engine::Time::realtimeSinceStartup();
  double done = 0;
  // Running into the 5 s limit also calls back, so the callback alone does not prove that the clip
  // is usable. The comma records the time of the call along with the count.
  never->StartTask(AudioUtils::WaitForAudioClip(never, [&] { ++neverCalls, done = engine::Time::realtimeSinceStartup(); }, 5.0f));
  ASSERT_TRUE(RunUntil([&] { return neverCalls > 0; }, 400));
  EXPECT_GE(done - start, 5.0);
  EXPECT_FALSE(never->isPlaying());
  RunFrames(2);
  EXPECT_EQ(neverCalls, 1);
}

// --- The group player ---

class GroupPlayerTest : public PlaybackTest {
 protected:
  // A group of `pieces` objects under one root.
  RecordableGroup* MakeGroup(int pieces) {
    engine::SceneObject* root = engine::SceneObject::Create("group");
    for (int i = 0; i < pieces; ++i) {
      // A piece number in an event file is a position in the group's list. Creating the children
      // in index order makes event piece 1 move the object named "piece 1".
      engine::SceneObject::Create("piece " + std::to_string(i), root)->AddComponent<RecordableObject>();
    }
    auto* group = root->AddComponent<RecordableGroup>(RecordableGroup::EType::Character);
    group->AddMissingRecordableObjectChildren();
    return group;
  }
  std::string WriteFile(const std::string& name, const std::vector<Position3DEvent>& events) {
    const std::string path = dir_.File(name);
    auto writer = factory_->MakeWriter(path);
    for (const auto& e : events) writer->Write(e);
    // Stop has to come before a reader opens the path. Events are written in the order given;
    // nothing here sorts them by time.
    writer->Stop();
    return path;
  }
  static float X(RecordableGroup* group, int piece) {
    return group->RecordableObjects()[static_cast<std::size_t>(piece)]->transform()->localPosition().x;
  }

  testing::TempDir dir_;
  std::shared_ptr<ICharacterEventSerializerFactory> factory_ = std::make_shared<BinaryEventFactory>();
  std::shared_ptr<SeekablePlayhead> playhead_ = std::make_shared<SeekablePlayhead>(10.0f);
};

TEST_F(GroupPlayerTest, EventsComeDueStrictlyAfterTheirTimeAndInFileOrder) {
  RecordableGroup* group = MakeGroup(2);
  // Each entry is piece, time in ms and position. The x values all differ, so a position tells
  // which event set it. The two entries at 0 ms form the opening snapshot.
  const std::string path = WriteFile("take.cevt", {{0, 0, {1, 0, 0}},
                                                   {1, 0, {2, 0, 0}},
                                                   {0, 1500, {3, 0, 0}},
                                                   {1, 2000, {4, 0, 0}},
                                                   {1, 2000, {5, 0, 0}}});
  playhead_->SetTime(1.5f);  // the snapshot comes whatever the clock says; 1500 ms waits
  group->AddPlayer(factory_, playhead_, nullptr, path);
  EXPECT_TRUE(group->IsPlaying());
  EXPECT_EQ(X(group, 0), 0.0f) << "nothing is read inside AddPlayer";
  RunFrames(1);
  EXPECT_EQ(X(group, 0), 1.0f);
  EXPECT_EQ(X(group, 1), 2.0f);
  RunFrames(2);
  EXPECT_EQ(X(group, 0), 1.0f) << "1500 ms is not before 1.5 s";
  // One float step is enough. An event is due when its ms / 1000 is below the clock, so 1500 waits
  // at exactly 1.5 and plays at the next larger value.
  playhead_->SetTime(std::nextafter(1.5f, 2.0f));
  RunFrames(1);
  EXPECT_EQ(X(group, 0), 3.0f);
  playhead_->SetTime(9.0f);
  RunFrames(1);
  EXPECT_EQ(X(group, 1), 5.0f) << "two events of a frame: the later wins";
  EXPECT_TRUE(group->Player()->IsAtEnd());
  EXPECT_FALSE(group->Player()->HasFailed());

  // A replaced player shows the opening snapshot again before the next frame's events.
  int ends = 0, begins = 0;
  group->OnPlaybackEnd.Add([&] { ++ends; });
  // The check inside the handler fixes the order: the end of the old playback is announced before
  // the new one begins, both within ResetPlayer.
  group->OnPlaybackBegin.Add([&] { EXPECT_EQ(ends, 1); ++begins; });
  group->ResetPlayer();
  EXPECT_EQ(ends + begins, 2);
  // At clock 0 the strict rule alone would hold back the events at 0 ms, since 0 is not below 0.
  // Positions 1 and 2 coming back show that the snapshot does not wait for the clock.
  playhead_->SetTime(0.0f);
  RunFrames(1);
  EXPECT_EQ(X(group, 0), 1.0f);
  EXPECT_EQ(X(group, 1), 2.0f);
  group->RemovePlayer();
  EXPECT_FALSE(group->IsPlaying());
  EXPECT_THROW(group->RemovePlayer(), std::exception);
}

TEST_F(GroupPlayerTest, ADamagedFileStopsOnlyItsOwnPlayerAndAStrayPieceIsLoggedOnce) {
  RecordableGroup* damaged = MakeGroup(1);
  RecordableGroup* stray = MakeGroup(1);
  RecordableGroup* missing = MakeGroup(1);
  const std::string cut = WriteFile("cut.cevt", {{0, 0, {1, 0, 0}}, {0, 100, {2, 0, 0}}, {0, 200, {3, 0, 0}}});
  auto bytes = testing::ReadAll(cut);
  bytes.resize(bytes.size() - 5);  // the last record cut short
  testing::WriteAll(cut, bytes);
  // Pieces 4 and 7 do not exist in a group of one. The event at 300 ms for piece 0 follows them,
  // so reaching x = 6 proves that the player went on.
  const std::string strayFile =
      WriteFile("stray.cevt", {{0, 0, {1, 0, 0}}, {4, 50, {9, 0, 0}}, {7, 60, {9, 0, 0}}, {0, 300, {6, 0, 0}}});

  // Capturing starts before the players are added, so an error logged while a file is opened
  // counts too.
  LogCapture log;
  damaged->AddPlayer(factory_, playhead_, nullptr, cut);
  stray->AddPlayer(factory_, playhead_, nullptr, strayFile);
  missing->AddPlayer(factory_, playhead_, nullptr, dir_.File("none.cevt"));
  playhead_->SetTime(0.15f);
  RunFrames(1);
  EXPECT_EQ(X(damaged, 0), 2.0f);
  playhead_->SetTime(5.0f);
  RunFrames(3);
  EXPECT_EQ(X(damaged, 0), 2.0f) << "the events before the damage played";
  EXPECT_TRUE(damaged->Player()->HasFailed());
  EXPECT_EQ(X(stray, 0), 6.0f) << "the other group plays on past its stray pieces";
  EXPECT_TRUE(missing->Player()->HasFailed());
  // Three errors for three groups, although the stray file names two absent pieces and further
  // frames run after the failures.
  EXPECT_EQ(log.Count(engine::LogType::Error), 3);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "no object for piece 4"));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "cut.cevt"));
}

TEST_F(GroupPlayerTest, APausedVoiceHoldsTheGroupWhereItIs) {
  RecordableGroup* group = MakeGroup(1);
  std::vector<Position3DEvent> events;
  // x equals the event's time in ms, so a position shows how far playback got. The events reach 2
  // s and the voice plays for about 1 s, so they do not run out.
  for (int ms = 0; ms <= 2000; ms += 100) events.push_back({0, ms, {static_cast<float>(ms), 0, 0}});
  const std::string path = WriteFile("walk.cevt", events);
  auto voice = std::make_shared<AudioSourcePlayhead>(MakeSource(Silence(3.0f)));
  // The last event due at the voice's time.
  auto due = [&] {
    float x = 0;
    for (const auto& e : events) {
      // The same strict comparison that the player is held to. The events ascend in time, so the
      // last match is the newest one due.
      if (static_cast<float>(e.AbsoluteTime()) / 1000.0f < voice->Time()) x = e.Position.x;
    }
    return x;
  };
  group->AddPlayer(factory_, voice, nullptr, path);
  voice->Play();
  RunFrames(30);
  voice->Pause();
  // This frame lets the group catch up with the time at which the voice stopped; without it, held
  // could be a frame behind.
  RunFrames(1);
  const float held = X(group, 0);
  EXPECT_EQ(held, due());
  EXPECT_GT(held, 0.0f);
  RunFrames(30);
  EXPECT_EQ(X(group, 0), held);
  voice->Play();
  RunFrames(30);
  EXPECT_EQ(X(group, 0), due());
  EXPECT_GT(X(group, 0), held);
}

}  // namespace
}  // namespace Skitmaster
