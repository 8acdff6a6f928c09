// A take's records of one performance, made from the same frames of a
// headless run: the event files, the stage's MP4 and the voice WAV. First the
// camera rig alone, then a whole take on the stage with stock characters.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/db/db.h"
#include "data/testing/stored_rows.h"
#include "engine/animation/animator.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/media/av.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/testing/render_fixture.h"
#include "engine/testing/test_files.h"
#include "framework/sound/wav.h"
#include "platform/capture/reel_capture.h"
#include "recording/events/event_files.h"
#include "recording/groups/recordable_group.h"
#include "recording/playback/cartoon_player.h"
#include "recording/record/cartoon_recorder.h"
#include "recording/record/take.h"
#include "platform/joiner/video_joiner.h"
#include "recording/testing/scripted_take.h"
#include "stage/canvas/skit_canvas.h"
#include "stage/characters/character.h"
#include "stage/testing/stage_harness.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace Skitmaster {
namespace {

// The MP4 opens with libavformat at 1280x720, 30 frames a second, and lasts
// `seconds` within one frame (and the container's rounding to milliseconds:
// a frame due exactly at the take's end may or may not be taken).
void ExpectTakeVideo(const std::string& video, double seconds) {
  engine::media::InputFormat format;
  // In a helper, a failed ASSERT returns from this function only; the calling test carries on.
  ASSERT_GE(engine::media::OpenInput(video, format), 0);
  const AVStream* s = format->streams[0];
  EXPECT_EQ(s->codecpar->width, 1280);
  EXPECT_EQ(s->codecpar->height, 720);
  EXPECT_DOUBLE_EQ(av_q2d(s->avg_frame_rate), 30.0);
  // The container's duration counts in units of AV_TIME_BASE, a millionth of a second. The
  // tolerance is one frame at 30 a second plus a millisecond, about 0.034 s.
  EXPECT_NEAR(static_cast<double>(format->duration) / AV_TIME_BASE, seconds, 1.0 / 30.0 + 0.001);
}

TEST(TakeCapture, APannedCameraIsRecordedAsEventsAndAsAVideoOfTheTakesLength) {
  // The GL context has to be current before the render system is installed, and without one the
  // test is skipped, not failed.
  if (!engine::render::testing::HeadlessGl(1280, 720)) GTEST_SKIP() << "no headless GL here";
  engine::testing::TempDir dir;
  engine::Engine engine;  // 60 frames a second
  engine::render::RenderSystem::Install(engine);

  engine::SceneObject* rig = engine::SceneObject::Create("camera rig");
  engine::SceneObject* cameraObject = engine::SceneObject::Create("capture camera", rig);
  auto* camera = cameraObject->AddComponent<engine::render::Camera>();
  camera->SetTargetTexture(engine::render::RenderTexture::Create(1280, 720));
  // Only the camera object is recordable, so the group on the rig has a single piece, and its
  // local position holds the whole pan.
  cameraObject->AddComponent<RecordableObject>();
  auto* capture = cameraObject->AddComponent<Reelcatch::ReelCapture>();
  capture->CaptureOptions()->videoWidth = 1280;
  capture->CaptureOptions()->videoHeight = 720;
  cameraObject->transform()->SetLocalPosition({0, 0, -10});
  auto* group = rig->AddComponent<RecordableGroup>(RecordableGroup::EType::Camera);
  group->AddMissingRecordableObjectChildren();
  engine.Tick();

  BinaryEventFactory factory;
  const std::string events = dir.File("camera.bin"), video = dir.File("take.mp4");
  const double start = engine::Time::realtimeSinceStartup();
  group->AddRecorders(factory.MakeWriter(events), start);
  // Event recorders and capture both start before the first frame of the pan, so the two records
  // cover the same 180 ticks.
  capture->StartCapturing(video, Reelcatch::FramerateLock::Unlocked);
  for (int frame = 1; frame <= 180; ++frame) {  // a 3-second pan
    cameraObject->transform()->SetLocalPosition({frame * 0.02f, 0, -10});
    // The changing background makes the pictures differ from one another during the pan.
    camera->SetBackgroundColor(engine::Color(frame / 180.0f, 0.7f, 0.9f, 1));
    engine.Tick();
  }
  capture->StopCapturing();
  group->RemoveRecorders();
  // No tick runs between the last frame and this reading, so it gives the 180 ticks at 60 a
  // second, 3 seconds.
  const double seconds = engine::Time::realtimeSinceStartup() - start;
  EXPECT_EQ(capture->Exception(), nullptr);

  // The snapshot, then one position event for each frame that moved the camera.
  auto reader = factory.MakeReader(events);
  // Starting at -1 lets the snapshot's event at time 0 pass the strictly rising check.
  int positions = 0, lastTime = -1;
  float lastX = 0;
  for (const ICharacterEvent* e : reader->Read()) {
    if (!e) break;
    // With z at -10 throughout, the camera's positions are written as 3D events, so this cast
    // finds them all.
    if (const auto* p = dynamic_cast<const CharacterEvents::Position3DEvent*>(e)) {
      ++positions;
      EXPECT_GT(p->AbsoluteTime(), lastTime);
      lastTime = p->AbsoluteTime(), lastX = p->Position.x;
    }
  }
  // One from the snapshot and one for each of 180 frames; a step of 0.02 is far above the
  // recording threshold. The last x is 180 * 0.02 = 3.6.
  EXPECT_EQ(positions, 181);
  EXPECT_FLOAT_EQ(lastX, 3.6f);
  EXPECT_EQ(lastTime, RecordableGroup::EventTime(start + 3.0, start));

  ExpectTakeVideo(video, seconds);
}


// What a group's objects were when the group sampled them.
struct Sample {
  // The vectors below run in parallel: index i is the group's i-th object, which is also the piece
  // number in its events.
  int time;
  std::vector<engine::Vector3> positions, scales;
  std::vector<engine::Quaternion> rotations;
  std::vector<bool> active;
};

TEST(TakeCapture, AWholeTakeOnTheStageIsRecordedInEveryFile) {
  testing::StageHarness h(SKIT_CONTENT_DIR);
  if (!h.HasGl()) GTEST_SKIP() << "no headless GL here";
  testing::ScriptedTake park(h);
  SkitCanvas* stage = park.Stage();
  ASSERT_NE(stage, nullptr);
  ASSERT_GE(park.Stock().size(), 2u);
  auto& db = Cartoons::DB::Connection();
  // The setting's drifting layers are recorded with it.
  AddRecordersIf(*park.Groups()[1],
                 [](engine::Transform* t) { return t->GetComponent<engine::Animator>() != nullptr; });
  std::vector<engine::SceneObject*> cast;
  for (int i = 0; i < 2; ++i) {
    engine::SceneObject* loaded = nullptr;
    // Run has to see the loading through to its end, because loaded is set only by the callback
    // and is used right after.
    ASSERT_TRUE(h.Run(
        CartoonPlayer::AddCharacterDirect(stage, park.Stock()[i], i, [&](engine::SceneObject* o) { loaded = o; })));
    ASSERT_NE(loaded, nullptr);
    loaded->transform()->SetLocalPosition({i == 0 ? -1.5f : 1.5f, 0, 0});
    cast.push_back(loaded);
  }
  auto* capture = stage->RenderCamera()->sceneObject()->AddComponent<Reelcatch::ReelCapture>();
  capture->CaptureOptions()->videoWidth = 1280;
  capture->CaptureOptions()->videoHeight = 720;
  h.RunFrames(2);

  Cartoons::CartoonScene scene = park.NewScene();
  BinaryEventFactory factory;
  double start = 0;
  std::string videoPath;
  // Fills in start and videoPath, which the sampling hook and StopRecording need later.
  auto clip = CartoonRecorder::StartRecording(db, *stage, scene, capture, factory, start, videoPath);
  const std::vector<RecordableGroup*> groups = RecordableGroup::StageGroups(stage);
  // The camera, the background and the two characters.
  ASSERT_EQ(groups.size(), 4u);

  // Each frame, once the groups have sampled, what they saw.
  std::map<RecordableGroup*, std::vector<Sample>> seen;
  // The hook holds references to groups, start and seen, so it must be removed while these locals
  // still exist.
  const engine::Connection hook = engine::Engine::Get().AddPhaseHook(engine::FramePhase::Render, [&] {
    for (RecordableGroup* g : groups) {
      Sample s{RecordableGroup::EventTime(engine::Time::realtimeSinceStartup(), start), {}, {}, {}, {}};
      // Follows the order of the group's list, so that s.positions[i] can be compared with replica
      // i.
      for (const auto& o : g->RecordableObjects()) {
        const engine::Transform* t = o.Get()->transform();
        s.positions.push_back(t->localPosition());
        s.scales.push_back(t->localScale());
        s.rotations.push_back(t->localRotation());
        s.active.push_back(o.Get()->sceneObject()->activeSelf());
      }
      seen[g].push_back(std::move(s));
    }
  });

  // Three seconds of acting, moved by script: the first character dragged
  // across, the second pinched larger, then the camera panned right.
  const engine::Vector3 camera = stage->CameraPosition();
  // The movements overlap in time. The first character ends at x -1.5 + 90 * 0.02 = 0.3, the
  // second grows to 1 + 75 * 0.005 = 1.375, and the camera pans 80 * 0.015 = 1.2 to the right.
  for (int frame = 1; frame <= 180; ++frame) {
    const float f = static_cast<float>(frame);
    if (frame <= 90) cast[0]->transform()->SetLocalPosition({-1.5f + f * 0.02f, 0.1f * std::sin(f * 0.2f), 0});
    if (frame > 45 && frame <= 120) cast[1]->transform()->SetLocalScale(engine::Vector3(1.0f + (f - 45) * 0.005f));
    if (frame > 100) stage->SetCameraPosition(camera + engine::Vector3((f - 100) * 0.015f, 0, 0));
    h.RunFrames(1);
  }
  // Sampling ends before the recording is stopped, so no sample is taken outside the take.
  engine::Engine::Get().RemovePhaseHook(engine::FramePhase::Render, hook);
  auto result = CartoonRecorder::StopRecording(db, stage, start, scene, capture, clip, videoPath);
  EXPECT_EQ(capture->Exception(), nullptr);
  EXPECT_NEAR(result.recordingDuration, 3.0, 1e-3);

  // One file per group, named by the rows: its events, replayed onto
  // stand-ins, give every sampled value at its time.
  std::map<RecordableGroup::EType, int> files;
  for (RecordableGroup* g : groups) {
    SCOPED_TRACE(g->sceneObject()->name());
    // Camera and background paths are stored on the scene, while a character's path is in a row
    // found by scene and character id. A group of another type would leave this empty and fail the
    // check below.
    std::optional<std::string> rel;
    if (g->Type() == RecordableGroup::EType::Camera) rel = scene.CameraScriptPath;
    if (g->Type() == RecordableGroup::EType::Background) rel = scene.BackgroundScriptPath;
    if (g->Type() == RecordableGroup::EType::Character) {
      const int id = g->GetComponent<Character>()->CharacterId();
      rel = Cartoons::testing::ScriptOf(scene.Id, id, db)->ScriptPath;
    }
    ASSERT_TRUE(rel);
    ++files[g->Type()];
    std::vector<engine::SceneObject*> replicas;
    for (std::size_t i = 0; i < g->RecordableObjects().size(); ++i) {
      replicas.push_back(engine::SceneObject::Create("replica " + std::to_string(i)));
    }
    auto reader = factory.MakeReader((h.Folder().data() / *rel).string());
    auto events = reader->Read();
    auto it = events.begin();
    int count = 0;
    bool moved = false;
    for (const Sample& s : seen[g]) {
      // Applies the events due up to this sample and leaves the iterator there for the next one;
      // count adds up over the whole file.
      for (; it != events.end() && *it && (*it)->AbsoluteTime() <= s.time; ++it, ++count) {
        // Checked before the piece number is used as an index into replicas.
        ASSERT_LT(static_cast<std::size_t>((*it)->Piece()), replicas.size());
        (*it)->Apply(*replicas[(*it)->Piece()], nullptr);
        // Snapshot events have time 0, so a later time means that something changed during the
        // take.
        moved = moved || (*it)->AbsoluteTime() > 0;
      }
      for (std::size_t i = 0; i < replicas.size(); ++i) {
        const engine::Transform* r = replicas[i]->transform();
        // ASSERT ends the test at the first mismatch, where EXPECT would report it again for the
        // samples that follow.
        ASSERT_LT(glm::length(r->localPosition() - s.positions[i]), 1e-5f) << "piece " << i << " at " << s.time;
        ASSERT_LT(glm::length(r->localScale() - s.scales[i]), 1e-5f) << "piece " << i << " at " << s.time;
        ASSERT_GT(std::abs(glm::dot(r->localRotation(), s.rotations[i])), 0.99999f) << "piece " << i << " at " << s.time;
        ASSERT_EQ(replicas[i]->activeSelf(), s.active[i]) << "piece " << i << " at " << s.time;
      }
    }
    // Events left over here would be later than anything the hook saw.
    EXPECT_TRUE(it == events.end() || !*it) << "events after the last sample";
    // Position, rotation, scale and active state for each object make at least four events;
    // changes during the take add to them.
    EXPECT_GE(count, static_cast<int>(replicas.size()) * 4) << "a snapshot of every object";
    // Everything recorded here moved during the take: the clouds drift.
    EXPECT_TRUE(moved);
    for (auto* r : replicas) engine::Object::DestroyImmediate(r);
  }
  EXPECT_EQ(files, (std::map<RecordableGroup::EType, int>{{RecordableGroup::EType::Camera, 1},
                                                          {RecordableGroup::EType::Background, 1},
                                                          {RecordableGroup::EType::Character, 2}}));

  // The picture and the voice last as long as the take.
  const auto videos = Cartoons::testing::VideosOf(scene.Id, db);
  ASSERT_EQ(videos.size(), 1u);
  ExpectTakeVideo((h.Folder().data() / *videos[0].Path).string(), result.recordingDuration);
  ASSERT_TRUE(scene.AudioRecordingPath);
  // The voice is held to one audio sample at 44100 a second, far tighter than the video, which can
  // only end on a whole frame.
  EXPECT_NEAR(SavWav::GetLength(SavWav::CalcAbsPath(*scene.AudioRecordingPath)), result.recordingDuration, 1.0 / 44100);
}

// What libavformat says of a file's video: its length and its frames.
struct Picture {
  // Both stay 0 when the file holds no video stream.
  double seconds = 0;
  int frames = 0;
};
// Reads the file's packets through to the end, without decoding, and takes length and frame count
// from the video stream itself, so an audio track of another length cannot hide a short picture.
Picture ProbeVideo(const std::string& path) {
  engine::media::InputFormat format;
  engine::media::AvCheck(engine::media::OpenInput(path, format), "opening " + path);
  Picture p;
  // The video stream is searched for, since an exported film also carries the voice. With several
  // video streams the last one would be taken.
  int video = -1;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) video = static_cast<int>(i);
  }
  if (video < 0) return p;
  const AVStream* s = format->streams[video];
  AVPacket* packet = av_packet_alloc();
  // Packets arrive in decoding order, in which the last one read need not be the last one shown,
  // so the largest end time is kept.
  std::int64_t end = 0;
  while (av_read_frame(format.get(), packet) >= 0) {
    if (packet->stream_index == video) {
      ++p.frames;
      end = std::max<std::int64_t>(end, packet->pts + packet->duration);
    }
    // Each successful read hands over a reference to the packet's data, which has to be released
    // before the packet is used again, also for packets of other streams.
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  // Timestamps count in the stream's own time base, which turns them into seconds.
  p.seconds = static_cast<double>(end) * av_q2d(s->time_base);
  return p;
}

// A busy machine renders the stage 12 times a second while the capture runs
// at 30: the take's video still lasts as long as its voice, and the export of
// the two moves through the whole take instead of freezing on its last frame.
TEST(TakeCapture, ATakeOfSlowFramesHasPictureAndVoiceOfTheSameLengthAndSoHasItsExport) {
  // The last argument is the length of a stage frame, 1/12 s, well over the 1/30 s between two
  // video frames.
  testing::StageHarness h(SKIT_CONTENT_DIR, 1280, 720, 1.0 / 12.0);
  if (!h.HasGl()) GTEST_SKIP() << "no headless GL here";
  testing::ScriptedTake park(h);
  SkitCanvas* stage = park.Stage();
  ASSERT_NE(stage, nullptr);
  auto& db = Cartoons::DB::Connection();
  Cartoons::CartoonScene scene = park.NewScene();
  BinaryEventFactory factory;
  std::shared_ptr<Take> take = Take::Start(db, *stage, scene, factory);
  ASSERT_NE(take->CaptureCamera(), nullptr);
  const engine::Vector3 camera = stage->CameraPosition();
  // 36 frames at 12 a second are 3 seconds, for which the video needs 90 frames, or 2.5 for each
  // one rendered. The camera moves in every frame, so the picture keeps changing.
  for (int frame = 1; frame <= 36; ++frame) {  // three seconds
    stage->SetCameraPosition(camera + engine::Vector3(frame * 0.05f, 0, 0));
    h.RunFrames(1);
  }
  EXPECT_EQ(take->CaptureError(), nullptr);
  // Stays empty until the callback has run, so the check after Stop also proves that the take was
  // finished before Stop returned.
  std::optional<Take::EEnd> end;
  take->Stop(nullptr, true, [&](Take::EEnd e, const std::string&) { end = e; });
  ASSERT_EQ(end, Take::EEnd::Kept);
  EXPECT_NEAR(take->Duration(), 3.0, 1e-3);

  // The scene is loaded again, so the paths checked below come from what was stored and not from
  // the object used while recording.
  const Cartoons::CartoonScene kept = testing::ScriptedTake::Reload(take->Scene());
  const auto videos = Cartoons::testing::VideosOf(kept.Id, db);
  ASSERT_EQ(videos.size(), 1u);
  ASSERT_TRUE(kept.AudioRecordingPath);
  const std::string video = (h.Folder().data() / *videos[0].Path).string();
  const std::string voice = SavWav::CalcAbsPath(*kept.AudioRecordingPath);
  const double voiceSeconds = SavWav::GetLength(voice);
  EXPECT_NEAR(voiceSeconds, 3.0, 1.0 / 44100);
  const Picture taken = ProbeVideo(video);
  EXPECT_NEAR(taken.seconds, voiceSeconds, 1.0 / 30.0 + 0.001);
  // One video frame per rendered frame would give only 36 here.
  EXPECT_NEAR(taken.frames, 90, 1);

  const std::string film = (h.Folder().cache() / "film.mp4").string();
  // The clip is joined from the picture and voice files just checked, so a difference found below
  // arises in the export.
  platform::joiner::JoinClips({{video, voice, ""}}, film);
  const Picture exported = ProbeVideo(film);
  EXPECT_NEAR(exported.seconds, voiceSeconds, 1.0 / 30.0 + 0.001);
  // The length alone could be right with a last frame held on screen for a long time; the count
  // shows that frames run through the whole film.
  EXPECT_NEAR(exported.frames, 90, 1) << "the picture stands still for part of the voice";
}

}  // namespace
}  // namespace Skitmaster
