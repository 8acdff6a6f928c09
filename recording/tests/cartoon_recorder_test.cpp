// Takes started and stopped on the stage: what a start writes and commits,
// what a failed start leaves behind (nothing), a stop whose steps fail, and
// the voice's trimming and loudness.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "data/db/cartoon_tool.h"
#include "data/db/db.h"
#include "data/db/rows.h"
#include "data/testing/stored_rows.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/microphone.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/testing/engine_fixture.h"
#include "framework/files/file_utils.h"
#include "framework/sound/wav.h"
#include "platform/capture/reel_capture.h"
#include "recording/events/event_files.h"
#include "recording/groups/recordable_group.h"
#include "recording/record/cartoon_recorder.h"
#include "stage/canvas/skit_canvas.h"
#include "stage/characters/character.h"
#include "stage/testing/stage_harness.h"

namespace Skitmaster {
namespace {

namespace fs = std::filesystem;
using Cartoons::CartoonScene;
using Cartoons::CharacterScript;
using engine::SceneObject;
using engine::testing::LogCapture;
using Reelcatch::FramerateLock;
using Reelcatch::ICapture;

// Every file under the data folder but the database, relative to it.
std::set<std::string> DataFiles() {
  const fs::path data = Vorlo::Core::FileUtils::FileUtils::PersistentDataPath();
  std::set<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(data)) {
    if (e.is_regular_file() && e.path().filename().string().rfind("database.db", 0) != 0) {
      files.insert(fs::relative(e.path(), data).string());
    }
  }
  return files;
}

bool Logged(const LogCapture& log, const std::string& fragment) {
  for (const auto& e : log.entries()) {
    if (e.message.find(fragment) != std::string::npos) return true;
  }
  return false;
}

// The scene row's every column.
std::string Columns(const CartoonScene& s) {
  return s.ToString() + " camera:" + s.CameraScriptPath.value_or("-") + " background:" + s.BackgroundScriptPath.value_or("-");
}

// A capture that fails to open its file, or one that only counts its calls.
class ProbeCapture : public ICapture {
 public:
  explicit ProbeCapture(bool failStart) : _failStart(failStart) {}
  std::shared_ptr<Reelcatch::CaptureOptions> CaptureOptions() const override { return _options; }
  void SetCaptureOptions(std::shared_ptr<Reelcatch::CaptureOptions> o) override { _options = std::move(o); }
  std::exception_ptr Exception() const override { return error; }
  void StartCapturing(const std::string& path, FramerateLock) override {
    if (_failStart) throw engine::IOException("cannot create the video file " + path);
    running = true;
  }
  void StopCapturing() override {
    running = false;
    if (!stopError.empty()) throw engine::IOException(stopError);
  }
  bool running = false;
  std::exception_ptr error;  // a frame that failed during the take
  std::string stopError;     // the stop cannot finish the file

 private:
  bool _failStart;
  std::shared_ptr<Reelcatch::CaptureOptions> _options = std::make_shared<Reelcatch::CaptureOptions>();
};

// Writers whose Stop fails for the first file made; the rest as usual.
class FailingStopFactory : public ICharacterEventSerializerFactory {
 public:
  class Writer : public ICharacterEventWriter {
   public:
    explicit Writer(std::unique_ptr<ICharacterEventWriter> inner) : _inner(std::move(inner)) {}
    void Write(const ICharacterEvent& e) override { _inner->Write(e); }
    void Stop() override {
      _inner->Stop();
      throw engine::IOException("the disk is full");
    }

   private:
    std::unique_ptr<ICharacterEventWriter> _inner;
  };
  std::unique_ptr<ICharacterEventWriter> MakeWriter(const std::string& path) override {
    auto w = _binary.MakeWriter(path);
    if (_made++ == 0) return std::make_unique<Writer>(std::move(w));
    return w;
  }
  std::unique_ptr<ICharacterEventReader> MakeReader(const std::string& path) override { return _binary.MakeReader(path); }

 private:
  BinaryEventFactory _binary;
  int _made = 0;
};

class CartoonRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    harness_ = std::make_unique<testing::StageHarness>(SKIT_CONTENT_DIR);
    SkitCanvas::RegisterScene();
    engine::Scene* scene = engine::SceneManager::LoadScene(SkitCanvas::SCENE_NAME, engine::LoadSceneMode::Additive);
    canvas_ = scene->GetRootGameObjects().front()->GetComponent<SkitCanvas>();
    ASSERT_NE(canvas_, nullptr);

    SceneObject* rig = canvas_->CameraContainer();
    rig->AddComponent<RecordableObject>();
    rig->AddComponent<RecordableGroup>(RecordableGroup::EType::Camera)->AddMissingRecordableObjectChildren();
    SceneObject* setting = SceneObject::Create("Setting", canvas_->Root()->sceneObject());
    SceneObject::Create("Clouds", setting)->AddComponent<RecordableObject>();
    setting->AddComponent<RecordableGroup>(RecordableGroup::EType::Background)->AddMissingRecordableObjectChildren();
    for (int id : {4, 9}) pieces_.push_back(AddCharacter(id));

    auto& db = Cartoons::DB::Connection();
    scene_.CartoonId = 1;
    scene_.MusicThemeId = 3;
    scene_.MusicMoodIndex = 2;
    scene_.MusicVolume = 0.5f;
    Cartoons::testing::Add(scene_, db);
    harness_->RunFrames(1);
  }
  void TearDown() override { engine::Microphone::End(""); }

  // A character with a body and an arm, every transform recorded.
  engine::Transform* AddCharacter(int id) {
    SceneObject* root = SceneObject::Create("Character" + std::to_string(id), canvas_->Characters());
    root->AddComponent<Character>()->SetCharacterId(id);
    SceneObject* body = SceneObject::Create("Body", root);
    SceneObject* arm = SceneObject::Create("Arm", body);
    AddRecordersIf(*root->AddComponent<RecordableGroup>(RecordableGroup::EType::Character), [](engine::Transform*) {
      return true;
    });
    return arm->transform();
  }

  std::vector<RecordableGroup*> Groups() const { return RecordableGroup::StageGroups(canvas_); }
  bool AnyGroupRecording() const {
    for (RecordableGroup* g : Groups()) {
      if (g->IsRecording()) return true;
    }
    return false;
  }

  std::unique_ptr<testing::StageHarness> harness_;
  SkitCanvas* canvas_ = nullptr;
  std::vector<engine::Transform*> pieces_;
  CartoonScene scene_;
  BinaryEventFactory factory_;
};

TEST_F(CartoonRecorderTest, ATakeWritesItsFilesRowsAndVoice) {
  auto& db = Cartoons::DB::Connection();
  auto* capture = canvas_->RenderCamera()->sceneObject()->AddComponent<Reelcatch::ReelFakeCapture>();
  double start = 0;
  std::string video;
  auto clip = CartoonRecorder::StartRecording(db, *canvas_, scene_, capture, factory_, start, video);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->samples(), 120 * 44100);
  EXPECT_TRUE(engine::Microphone::IsRecording(""));
  EXPECT_FALSE(db.IsInTransaction());

  // Committed together: the scene's new paths and cleared music, two script
  // rows, and four event files with their snapshots; the video is being
  // written, and no row names it yet.
  const CartoonScene stored = *Cartoons::testing::Stored<CartoonScene>(scene_.Id, db);
  ASSERT_TRUE(stored.CameraScriptPath && stored.BackgroundScriptPath);
  EXPECT_EQ(stored.CameraScriptPath->rfind("camera-scripts/", 0), 0u);
  EXPECT_EQ(stored.BackgroundScriptPath->rfind("background-scripts/", 0), 0u);
  EXPECT_EQ(stored.MusicThemeId, 0);
  EXPECT_EQ(stored.MusicMoodIndex, -1);
  EXPECT_EQ(stored.MusicVolume, 1.0f);
  const auto scripts = Cartoons::testing::ScriptsOf(scene_.Id, db);
  ASSERT_EQ(scripts.size(), 2u);
  std::set<int> ids;
  for (const auto& s : scripts) ids.insert(s.CharacterId);
  EXPECT_EQ(ids, (std::set<int>{4, 9}));
  EXPECT_EQ(Cartoons::testing::CountOf<Cartoons::Video>(), 0);
  EXPECT_EQ(video.rfind("videos/", 0), 0u) << video;
  std::set<std::string> expected = {*stored.CameraScriptPath, *stored.BackgroundScriptPath, video};
  for (const auto& s : scripts) expected.insert(*s.ScriptPath);
  EXPECT_EQ(DataFiles(), expected);
  for (RecordableGroup* g : Groups()) EXPECT_TRUE(g->IsRecording());

  for (int frame = 1; frame <= 30; ++frame) {
    pieces_[0]->SetLocalPosition({frame * 0.01f, 0, 0});
    harness_->RunFrames(1);
  }
  auto result = CartoonRecorder::StopRecording(db, canvas_, start, scene_, capture, clip, video);
  EXPECT_FALSE(engine::Microphone::IsRecording(""));
  EXPECT_FALSE(AnyGroupRecording());
  // The video is complete: its row names it now.
  const auto videos = Cartoons::testing::VideosOf(scene_.Id, db);
  ASSERT_EQ(videos.size(), 1u);
  EXPECT_EQ(videos[0].Path, video);
  EXPECT_NEAR(result.recordingDuration, 0.5, 1e-3);  // 30 frames at 60 a second
  ASSERT_NE(result.trimmedAudioClip, nullptr);
  EXPECT_EQ(result.trimmedAudioClip->samples(),
            static_cast<int>(std::floor(44100.0f * result.recordingDuration)));

  // The scene object names the WAV at once, the row not yet: the take names
  // it there once the file is complete. The file has the take's length.
  EXPECT_FALSE(Cartoons::testing::Stored<CartoonScene>(scene_.Id, db)->AudioRecordingPath);
  ASSERT_TRUE(scene_.AudioRecordingPath);
  EXPECT_EQ(*scene_.AudioRecordingPath, result.wavRelPath);
  ASSERT_NE(result.saveJob, nullptr);
  const std::string wav = SavWav::CalcAbsPath(*scene_.AudioRecordingPath);
  EXPECT_NEAR(SavWav::GetLength(wav), result.recordingDuration, 1.0 / 44100);
  EXPECT_TRUE(result.saveJob->IsDone());
  EXPECT_FALSE(result.saveJob->Error());
}

// A second stage loaded beside the first (as while a cartoon is exported
// behind a screen) keeps its character out of the first stage's take.
TEST_F(CartoonRecorderTest, ATakeRecordsTheGroupsOfItsOwnStageOnly) {
  engine::Scene* scene = engine::SceneManager::LoadScene(SkitCanvas::SCENE_NAME, engine::LoadSceneMode::Additive);
  SkitCanvas* other = scene->GetRootGameObjects().front()->GetComponent<SkitCanvas>();
  ASSERT_NE(other, nullptr);
  ASSERT_NE(other, canvas_);
  SceneObject* stranger = SceneObject::Create("Stranger", other->Characters());
  stranger->AddComponent<Character>()->SetCharacterId(12);
  RecordableGroup* strangerGroup = stranger->AddComponent<RecordableGroup>(RecordableGroup::EType::Character);
  AddRecordersIf(*strangerGroup, [](engine::Transform*) { return true; });
  harness_->RunFrames(1);

  auto& db = Cartoons::DB::Connection();
  double start = 0;
  std::string video;
  auto clip = CartoonRecorder::StartRecording(db, *canvas_, scene_, nullptr, factory_, start, video);
  EXPECT_TRUE(AnyGroupRecording());
  EXPECT_FALSE(strangerGroup->IsRecording());
  std::set<int> ids;
  for (const auto& s : Cartoons::testing::ScriptsOf(scene_.Id, db)) {
    ids.insert(s.CharacterId);
  }
  EXPECT_EQ(ids, (std::set<int>{4, 9}));

  // Stopping the other stage's groups is not this take's business either.
  strangerGroup->AddRecorders(CartoonRecorder::MakeEventWriter(factory_, "character-scripts/stranger.bin"), start);
  CartoonRecorder::StopRecording(db, canvas_, start, scene_, nullptr, clip, video);
  EXPECT_FALSE(AnyGroupRecording());
  EXPECT_TRUE(strangerGroup->IsRecording());
  strangerGroup->RemoveRecorders();
}

TEST_F(CartoonRecorderTest, ATakeWithoutACaptureSaysSoAndStillMakesTheVideoRow) {
  LogCapture log;
  double start = 0;
  std::string video;
  auto clip =
      CartoonRecorder::StartRecording(Cartoons::DB::Connection(), *canvas_, scene_, nullptr, factory_, start, video);
  EXPECT_TRUE(Logged(log, "no capture specified"));
  CartoonRecorder::StopRecording(Cartoons::DB::Connection(), canvas_, start, scene_, nullptr, clip, video);
  EXPECT_EQ(Cartoons::testing::CountOf<Cartoons::Video>(), 1);
}

// A capture that failed during the take or at its stop (a full disk cuts
// the file off before its index): the take is lost, and no row names the
// broken video.
TEST_F(CartoonRecorderTest, AVideoThatIsNotCompleteAtTheStopIsNamedByNoRow) {
  for (bool failsAtStop : {false, true}) {
    SCOPED_TRACE(failsAtStop ? "the stop fails" : "a frame failed");
    auto& db = Cartoons::DB::Connection();
    ProbeCapture capture(false);
    double start = 0;
    std::string video;
    auto clip = CartoonRecorder::StartRecording(db, *canvas_, scene_, &capture, factory_, start, video);
    harness_->RunFrames(6);
    if (failsAtStop) {
      capture.stopError = "No space left on device";
    } else {
      capture.error = std::make_exception_ptr(engine::IOException("No space left on device"));
    }
    try {
      CartoonRecorder::StopRecording(db, canvas_, start, scene_, &capture, clip, video);
      EXPECT_FALSE(failsAtStop) << "the stop went through";
    } catch (const std::exception& e) {
      EXPECT_TRUE(failsAtStop) << e.what();
    }
    EXPECT_EQ(Cartoons::testing::CountOf<Cartoons::Video>(), 0);
    if (scene_.AudioRecordingPath) SavWav::WaitForSave(SavWav::CalcAbsPath(*scene_.AudioRecordingPath));
    Cartoons::CartoonTool::ClearRecording(db, scene_);
  }
}

// A start that fails at any step leaves nothing behind: no rows, no files,
// no microphone, no running capture or open event file, and the scene object
// as the database holds it.
TEST_F(CartoonRecorderTest, AStartThatFailsHalfwayLeavesNothingBehind) {
  enum class Fault { CaptureCannotOpenItsFile, CharacterGroupWithoutCharacter };
  for (Fault fault : {Fault::CaptureCannotOpenItsFile, Fault::CharacterGroupWithoutCharacter}) {
    SCOPED_TRACE(static_cast<int>(fault));
    auto& db = Cartoons::DB::Connection();
    const CartoonScene before = *Cartoons::testing::Stored<CartoonScene>(scene_.Id, db);
    ProbeCapture capture(fault == Fault::CaptureCannotOpenItsFile);
    SceneObject* stray = nullptr;
    if (fault == Fault::CharacterGroupWithoutCharacter) {
      stray = SceneObject::Create("Stray", canvas_->Characters());
      stray->AddComponent<RecordableGroup>(RecordableGroup::EType::Character);
    }

    double start = 0;
    std::string video;
    try {
      CartoonRecorder::StartRecording(db, *canvas_, scene_, &capture, factory_, start, video);
      ADD_FAILURE() << "the start went through";
    } catch (const StartRecordingException& e) {
      EXPECT_STREQ(e.what(), "Unable to Record Cartoon");
      EXPECT_FALSE(e.Reason().empty());
    }
    if (stray) engine::Object::DestroyImmediate(stray);

    EXPECT_FALSE(db.IsInTransaction());
    EXPECT_FALSE(engine::Microphone::IsRecording(""));
    EXPECT_FALSE(capture.running);
    EXPECT_FALSE(AnyGroupRecording());
    EXPECT_EQ(DataFiles(), std::set<std::string>{});
    EXPECT_EQ(Cartoons::testing::CountOf<Cartoons::CharacterScript>(), 0);
    EXPECT_EQ(Cartoons::testing::CountOf<Cartoons::Video>(), 0);
    const CartoonScene stored = *Cartoons::testing::Stored<CartoonScene>(scene_.Id, db);
    EXPECT_EQ(Columns(stored), Columns(before));
    EXPECT_EQ(Columns(scene_), Columns(before));
  }
  // And the stage records again afterwards.
  double start = 0;
  std::string video;
  auto clip =
      CartoonRecorder::StartRecording(Cartoons::DB::Connection(), *canvas_, scene_, nullptr, factory_, start, video);
  EXPECT_EQ(Cartoons::testing::CountOf<Cartoons::CharacterScript>(), 2);
  CartoonRecorder::StopRecording(Cartoons::DB::Connection(), canvas_, start, scene_, nullptr, clip, video);
}

TEST_F(CartoonRecorderTest, AGroupWhoseStopThrowsDoesNotKeepTheOthersOpen) {
  auto& db = Cartoons::DB::Connection();
  FailingStopFactory factory;
  ProbeCapture capture(false);
  double start = 0;
  std::string video;
  auto clip = CartoonRecorder::StartRecording(db, *canvas_, scene_, &capture, factory, start, video);
  harness_->RunFrames(6);
  LogCapture log;
  EXPECT_THROW(CartoonRecorder::StopRecording(db, canvas_, start, scene_, &capture, clip, video), engine::IOException);
  EXPECT_TRUE(Logged(log, "the disk is full"));
  EXPECT_FALSE(engine::Microphone::IsRecording(""));
  EXPECT_FALSE(capture.running);
  EXPECT_FALSE(AnyGroupRecording());
  // The voice is saved all the same, and every event file reads to its end
  // marker.
  ASSERT_TRUE(scene_.AudioRecordingPath);
  EXPECT_NEAR(SavWav::GetLength(SavWav::CalcAbsPath(*scene_.AudioRecordingPath)), 0.1, 1e-3);
  BinaryEventFactory binary;
  for (const std::string& rel : DataFiles()) {
    if (rel.find(".bin") == std::string::npos) continue;
    auto reader = binary.MakeReader((fs::path(Vorlo::Core::FileUtils::FileUtils::PersistentDataPath()) / rel).string());
    int events = 0;
    bool ended = false;
    for (const ICharacterEvent* e : reader->Read()) e ? ++events : ended = true;
    EXPECT_TRUE(ended) << rel;
    EXPECT_GT(events, 0) << rel;
  }
}

TEST(CartoonRecorderVoice, TheVoiceIsCutToTheTakeAndNeverPastTheClip) {
  auto clip = engine::AudioClip::Create("mic", 120 * 44100, 1, 44100);
  EXPECT_EQ(CartoonRecorder::TrimAndNormalizeAudio(*clip, 12.5f)->samples(), 551250);
  EXPECT_EQ(CartoonRecorder::TrimAndNormalizeAudio(*clip, 0.0f)->samples(), 0);
  // A take held past the clip's end keeps what the clip has.
  EXPECT_EQ(CartoonRecorder::TrimAndNormalizeAudio(*clip, 150.0f)->samples(), 120 * 44100);
  auto trimmed = CartoonRecorder::TrimAndNormalizeAudio(*clip, 1.0f);
  EXPECT_EQ(trimmed->name(), "TrimmedClip");
  EXPECT_EQ(trimmed->frequency(), 44100);
  EXPECT_EQ(trimmed->channels(), 1);
}

TEST(CartoonRecorderVoice, TheGainBringsTheVoiceToAQuarterRmsWithoutClipping) {
  // peak, rms -> gain
  struct Case { float peak; double rms; float gain; };
  for (Case c : {Case{0.5f, 0.05, 2.0f}, Case{0.9f, 0.3, 0.25f / 0.3f}, Case{0.0f, 0.0, 250.0f}}) {
    SCOPED_TRACE(c.peak);
    // One sample at the peak, the rest at the level that gives the rms.
    const int n = 1000;
    const double rest = std::sqrt(std::max(0.0, (c.rms * c.rms * n - double(c.peak) * c.peak) / (n - 1)));
    std::vector<float> samples(n, static_cast<float>(rest));
    samples[0] = c.peak;
    const float gain = CartoonRecorder::Normalize(samples);
    EXPECT_NEAR(gain, c.gain, c.gain * 1e-4);
    EXPECT_NEAR(samples[0], c.peak * c.gain, 1e-4);
  }
}

}  // namespace
}  // namespace Skitmaster
