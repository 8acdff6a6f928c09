// Filming a scene made for video: what the capture camera sees, what is
// left afterwards, and what a cancel or a scene without a camera does.
#include "export/reel_scene_exporter.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/animation/animation_clip.h"
#include "engine/animation/animation_curve.h"
#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/media/av.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/layers.h"
#include "engine/render/testing/render_fixture.h"
#include "engine/testing/engine_fixture.h"
#include "engine/testing/test_files.h"
#include "engine/ui/camera_canvas.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "platform/joiner/video_joiner.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace Reelcatch {
namespace {

namespace fs = std::filesystem;
using engine::SceneObject;
using engine::render::Camera;
using engine::testing::TempDir;

constexpr const char* kFilmed = "ExporterTestFilmed";
constexpr const char* kNoCamera = "ExporterTestNoCamera";

// A camera whose canvas is all yellow, and a second camera root.
void BuildFilmed(engine::Scene& scene) {
  auto* cameraObject = SceneObject::Create("Camera", &scene);
  // Gives the first test something to lose: after the export no camera may be left as the main
  // one.
  cameraObject->SetTag("MainCamera");
  auto* camera = cameraObject->AddComponent<Camera>();
  camera->SetOrthographic(true);
  // Blue behind a yellow canvas: if the canvas were not handed to the capture camera, the middle
  // of the film would not be yellow.
  camera->SetBackgroundColor(engine::Color(0, 0, 1, 1));
  SceneObject::Create("Child of the camera", cameraObject);
  auto* canvasObject = SceneObject::Create("Canvas", &scene);
  canvasObject->AddComponent<engine::ui::RectTransform>();
  canvasObject->AddComponent<engine::ui::Canvas>();
  canvasObject->AddComponent<engine::ui::CameraCanvas>()->SetWorldCamera(camera);
  auto* fill = SceneObject::Create("Yellow", canvasObject);
  fill->AddComponent<engine::ui::RectTransform>()->StretchToParent();
  fill->AddComponent<engine::ui::Image>()->SetColor(engine::Color(1, 1, 0, 1));
  // Comes after the first camera among the roots, so it is the one that is reported and switched
  // off; the export must still succeed.
  SceneObject::Create("Second camera", &scene)->AddComponent<Camera>();
}

void BuildNoCamera(engine::Scene& scene) { SceneObject::Create("Just a thing", &scene); }

constexpr const char* kStepped = "ExporterTestStepped";

// What the frame-stepped scene saw of its steps: on which frame its timer
// was set to which time, and where its animator had moved it by then.
struct Step {
  std::uint64_t frame;
  float time;
  float animatedX;
};
// Scene builders are registered as plain functions that receive only the scene, so the tests pass
// the ready flag in and get the steps out through these statics.
struct SteppedScene {
  static inline bool ready = true;
  static inline std::vector<Step> steps;
};

// A camera, and a thing that a ReelSync holds back while it is not ready,
// whose ReelTimer is listened to, and whose animator slides it to x = 2 in
// 2 seconds.
void BuildStepped(engine::Scene& scene) {
  auto* cameraObject = SceneObject::Create("Camera", &scene);
  cameraObject->AddComponent<Camera>()->SetOrthographic(true);
  auto* thing = SceneObject::Create("Thing", &scene);
  // Read when the scene is built, so a test has to set the flag before it starts the export.
  thing->AddComponent<ReelSync>()->SetIsReady(SteppedScene::ready);
  auto clip = std::make_shared<engine::AnimationClip>("slide");
  // The line runs from 0 at 0 s to 2 at 2 s, so x equals the time in seconds and can be compared
  // with the timer directly.
  clip->SetCurve({}, engine::AnimatedProperty::PositionX, engine::AnimationCurve::Linear(0.0f, 0.0f, 2.0f, 2.0f));
  engine::AnimatorControllerBuilder b("slide");
  b.Layer("Base Layer").State("Slide").Motion(clip);
  auto* animator = thing->AddComponent<engine::Animator>(b.Build());
  auto* timer = thing->AddComponent<ReelTimer>();
  // Called from inside SetTime, so the position noted is the one the animator has at that moment
  // of the step. An animator moved after the timers would show here as one step behind.
  timer->OnTimerUpdate.Add([animator](float t) {
    SteppedScene::steps.push_back({engine::Time::frameCount(), t, animator->transform()->localPosition().x});
  });
}

// The first picture of a video as RGB, with its size and frame count.
struct Film {
  int width = 0, height = 0, frames = 0;
  std::vector<std::uint8_t> first;
};

// Counts every frame of the video stream but converts only the first, which is enough to check
// size and colour.
Film Decode(const std::string& path) {
  Film film;
  engine::media::InputFormat format;
  engine::media::AvCheck(engine::media::OpenInput(path, format), "opening " + path);
  const AVCodec* codec = nullptr;
  int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  engine::media::CodecContext dec = engine::media::NewCodecContext(codec);
  avcodec_parameters_to_context(dec.get(), format->streams[index]->codecpar);
  avcodec_open2(dec.get(), codec, nullptr);
  engine::media::Packet packet = engine::media::NewPacket();
  engine::media::Frame frame = engine::media::NewFrame();
  // Empties the decoder of all frames it has ready. One packet may yield none or several, so this
  // runs after each packet and again after the flush.
  auto take = [&] {
    while (avcodec_receive_frame(dec.get(), frame.get()) == 0) {
      if (film.frames++ == 0) {
        film.width = frame->width;
        film.height = frame->height;
        // Three bytes a pixel with no padding between rows, matching the stride given to the
        // scaler below; a pixel's offset is (y x width + x) x 3.
        film.first.resize(static_cast<std::size_t>(frame->width) * frame->height * 3);
        SwsContext* sws = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                         frame->width, frame->height, AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr,
                                         nullptr);
        std::uint8_t* dst[4] = {film.first.data(), nullptr, nullptr, nullptr};
        int stride[4] = {frame->width * 3, 0, 0, 0};
        sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, stride);
        sws_freeContext(sws);
      }
      av_frame_unref(frame.get());
    }
  };
  while (av_read_frame(format.get(), packet.get()) >= 0) {
    // Packets of other streams, such as sound, are dropped, as this decoder was opened for the
    // video stream.
    if (packet->stream_index == index) avcodec_send_packet(dec.get(), packet.get());
    av_packet_unref(packet.get());
    take();
  }
  // An empty packet tells the decoder that the input has ended, and it then gives out the frames
  // it still holds back. Without it the count could come out short.
  avcodec_send_packet(dec.get(), nullptr);
  take();
  return film;
}

class ReelSceneExporterTest : public engine::render::testing::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    // A skip in the base class only returns from the base SetUp, so it has to be checked here
    // before anything is built.
    if (IsSkipped()) return;
    // Registrations outlast a single test, so each scene is registered only the first time.
    if (!engine::SceneManager::IsRegistered(kFilmed)) engine::SceneManager::RegisterScene(kFilmed, BuildFilmed);
    if (!engine::SceneManager::IsRegistered(kNoCamera)) engine::SceneManager::RegisterScene(kNoCamera, BuildNoCamera);
    if (!engine::SceneManager::IsRegistered(kStepped)) engine::SceneManager::RegisterScene(kStepped, BuildStepped);
    // The statics keep what the last test left in them, such as a ready flag set to false, so both
    // are reset here.
    SteppedScene::ready = true;
    SteppedScene::steps.clear();
    // The template needs both a camera and a ReelCapture, or SetupCamera throws.
    auto tmpl = SceneObject::CreateDetached("CaptureCamera");
    tmpl->AddComponent<Camera>()->SetOrthographic(true);
    tmpl->AddComponent<ReelCapture>();
    options = std::make_shared<ReelSceneExporter::Options>();
    options->SetLength(1.0f);
    options->SetOutputPath(dir.File("clip.mp4"));
    options->SetCaptureSize({128, 72});
    options->SetCaptureLayer("Capture");
    options->SetCameraTemplate(tmpl);
  }
  int Roots(const char* scene) {
    engine::Scene* s = engine::SceneManager::GetSceneByName(scene);
    // Returns -1 for a scene that is not loaded, which keeps it apart from a loaded scene whose
    // roots have all been moved away, which gives 0.
    return s && s->isLoaded() ? s->rootCount() : -1;
  }

  TempDir dir;
  std::shared_ptr<ReelSceneExporter::Options> options;
};

TEST_F(ReelSceneExporterTest, FilmsTheScenesCanvasForItsLengthAndRemovesEverything) {
  if (IsSkipped()) return;
  // The app's own screen: a camera of its own, which must not see the clip.
  auto* screenObject = SceneObject::Create("Screen camera");
  auto* screenCamera = screenObject->AddComponent<Camera>();
  screenCamera->SetBackgroundColor(engine::Color(0, 0, 0, 1));
  int calls = 0;
  std::optional<std::string> error;
  auto job = ReelSceneExporter::ExportScene(kFilmed, options, [&](std::optional<std::string> e) {
    ++calls;
    error = e;
  });
  ASSERT_TRUE(engine::testing::RunUntil([&] { return calls > 0; }, 200));
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(error) << *error;
  // Leaves the engine time to carry out the unloading and destroying that were asked for just
  // before the completion.
  engine::testing::RunFrames(2);
  EXPECT_EQ(ReelSceneExporter::RunningCount(), 0);
  EXPECT_EQ(Roots(kFilmed), -1) << "the scene went with the exporter";
  EXPECT_EQ(engine::render::Camera::main(), nullptr) << "the scene camera no longer counts as the main camera";

  // The clip joins as a clip of its length.
  const auto joined = platform::joiner::JoinClips({{dir.File("clip.mp4"), "", ""}}, dir.File("joined.mp4"));
  ASSERT_EQ(joined.segmentSeconds.size(), 1u);
  // Recording in real time may gain or lose a picture at either end, hence the two frames of
  // tolerance.
  EXPECT_NEAR(joined.segmentSeconds[0], 1.0, 2.0 / 30);

  Film film = Decode(dir.File("clip.mp4"));
  EXPECT_EQ(film.width, 128);
  EXPECT_EQ(film.height, 72);
  EXPECT_NEAR(film.frames, 30, 2);
  // The pixel at column 64 of row 36, the centre of the 128 x 72 picture: (36 x 128 + 64) x 3 =
  // 14016.
  const std::uint8_t* middle = &film.first[(36 * 128 + 64) * 3];
  EXPECT_GT(middle[0], 230);
  EXPECT_GT(middle[1], 230);
  EXPECT_LT(middle[2], 30) << "the canvas the scene camera drew is filmed";
  engine::render::RenderSystem::RequestRedraw();
  engine::testing::RunFrames(1);
  engine::render::Image screen = engine::render::RenderSystem::ReadScreen();
  // Searches the whole screen for yellow, since a leak of the canvas could show anywhere.
  for (std::size_t i = 0; i < screen.pixels.size(); i += 3) {
    ASSERT_FALSE(screen.pixels[i] > 200 && screen.pixels[i + 1] > 200 && screen.pixels[i + 2] < 50)
        << "nothing of the clip on the screen";
  }
}

TEST_F(ReelSceneExporterTest, ASceneWithoutACameraIsReportedAndRemoved) {
  if (IsSkipped()) return;
  std::vector<std::optional<std::string>> reports;
  // The returned job is dropped here; it serves only to cancel, and the export goes on without it.
  ReelSceneExporter::ExportScene(kNoCamera, options, [&](std::optional<std::string> e) { reports.push_back(e); });
  ASSERT_TRUE(engine::testing::RunUntil([&] { return !reports.empty(); }, 20));
  engine::testing::RunFrames(2);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], std::optional<std::string>("no camera on export scene"));
  EXPECT_EQ(ReelSceneExporter::RunningCount(), 0);
  // The missing camera is noticed before a capture starts, so no file is ever made.
  EXPECT_FALSE(fs::exists(dir.File("clip.mp4")));
}

TEST_F(ReelSceneExporterTest, ACancelNeverCompletesAndLeavesNoFileNorScene) {
  if (IsSkipped()) return;
  // With 0 the cancel comes before a single frame has run, so the load has to remove its scene by
  // itself when it ends; with 10 the export has had frames to get under way.
  for (int framesBeforeCancel : {0, 10}) {
    SCOPED_TRACE(framesBeforeCancel);
    int calls = 0;
    auto job = ReelSceneExporter::ExportScene(kFilmed, options, [&](std::optional<std::string>) { ++calls; });
    engine::testing::RunFrames(framesBeforeCancel);
    job->Cancel();
    // Longer than the 1 s clip lasts at 60 frames a second, so a film task that had survived the
    // cancel would have called the completion by now.
    engine::testing::RunFrames(90);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(ReelSceneExporter::RunningCount(), 0);
    EXPECT_FALSE(fs::exists(dir.File("clip.mp4")));
    EXPECT_EQ(Roots(kFilmed), -1) << "a scene loaded after the cancel is removed";
  }
  // The next export works.
  int calls = 0;
  ReelSceneExporter::ExportScene(kFilmed, options, [&](std::optional<std::string>) { ++calls; });
  ASSERT_TRUE(engine::testing::RunUntil([&] { return calls > 0; }, 200));
  EXPECT_TRUE(fs::exists(dir.File("clip.mp4")));
}

// Frame-stepped: 2 s at 30 frames a second sets the animators and the
// timers to 0, 1/30, ..., 59/30, one step a frame on 60 frames in a row (or
// several steps a frame, in as many fewer frames), films one picture a
// step, and completes on the frame after the last step.
TEST_F(ReelSceneExporterTest, AFrameSteppedExportStepsTheAnimationsOnceAFrameAndFilmsEveryStep) {
  if (IsSkipped()) return;
  options->SetLength(2.0f);
  // 4 divides the 60 steps evenly into 15 frames; 7 does not and leaves a ninth frame with only 4
  // steps.
  for (int perFrame : {1, 4, 7}) {
    SCOPED_TRACE(perFrame);
    SteppedScene::steps.clear();
    // Without this, the film of the previous round could pass for this one's.
    fs::remove(dir.File("clip.mp4"));
    std::vector<std::uint64_t> completions;
    std::optional<std::string> error;
    ReelSceneExporter::ExportSceneOffline(
        kStepped, options,
        [&](std::optional<std::string> e) {
          completions.push_back(engine::Time::frameCount());
          error = e;
        },
        perFrame);
    ASSERT_TRUE(engine::testing::RunUntil([&] { return !completions.empty(); }, 300));
    engine::testing::RunFrames(2);
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_FALSE(error) << *error;
    const auto& steps = SteppedScene::steps;
    ASSERT_EQ(steps.size(), 60u);
    for (std::size_t i = 0; i < steps.size(); ++i) {
      SCOPED_TRACE(i);
      // Whole-number division groups the steps: at 7 a frame, steps 0 to 6 fall on the first
      // frame, 7 to 13 on the next.
      EXPECT_EQ(steps[i].frame, steps[0].frame + i / perFrame) << perFrame << " steps a frame";
      // Divides in double and then narrows, just as the exporter does, so both sides round alike.
      EXPECT_FLOAT_EQ(steps[i].time, static_cast<float>(static_cast<double>(i) / 30.0));
      EXPECT_NEAR(steps[i].animatedX, steps[i].time, 1e-4f) << "the animator is at the step's time";
    }
    EXPECT_EQ(completions[0], steps.back().frame + 1) << "complete on the frame after the last step";
    EXPECT_EQ(ReelSceneExporter::RunningCount(), 0);
    EXPECT_EQ(Roots(kStepped), -1);
    // Exactly 60, with no tolerance: here the steps decide the pictures, not the clock.
    EXPECT_EQ(Decode(dir.File("clip.mp4")).frames, 60) << "a picture for every step";
  }
}

// A ReelSync that never becomes ready: nothing is filmed and nothing
// completes; a cancel ends it, and stops a capture that is not the
// exporters' own as well.
TEST_F(ReelSceneExporterTest, AFrameSteppedExportWhoseSceneIsNeverReadyNeverStartsFilming) {
  if (IsSkipped()) return;
  SteppedScene::ready = false;
  int calls = 0;
  auto job = ReelSceneExporter::ExportSceneOffline(kStepped, options, [&](std::optional<std::string>) { ++calls; });
  // Meanwhile another camera of the app films.
  auto* other = SceneObject::Create("Another capture");
  // The capture is given a picture of its own size to read, so that it records quite apart from
  // the exporter's objects.
  other->AddComponent<Camera>()->SetTargetTexture(engine::render::RenderTexture::Create(128, 72, 24));
  auto* otherCapture = other->AddComponent<ReelCapture>();
  otherCapture->CaptureOptions()->videoWidth = 128;
  otherCapture->CaptureOptions()->videoHeight = 72;
  otherCapture->StartCapturing(dir.File("other.mp4"), FramerateLock::Unlocked);
  engine::testing::RunFrames(120);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(SteppedScene::steps.empty());
  EXPECT_FALSE(fs::exists(dir.File("clip.mp4"))) << "no capture started";
  // The exporter still counts as running although it has not started a capture, so a cancel can
  // find it.
  EXPECT_EQ(ReelSceneExporter::RunningCount(), 1) << "it goes on waiting";
  // Makes sure the capture was still recording just before the cancel; otherwise the check after
  // it would prove nothing.
  ASSERT_TRUE(otherCapture->IsCapturing());
  job->Cancel();
  engine::testing::RunFrames(3);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(ReelSceneExporter::RunningCount(), 0);
  EXPECT_EQ(Roots(kStepped), -1);
  EXPECT_FALSE(otherCapture->IsCapturing()) << "a cancel stops every capture";
  // Cancel deletes only the job's own file, and the other capture was stopped in the normal way,
  // so its film can still be decoded.
  EXPECT_GT(Decode(dir.File("other.mp4")).frames, 0) << "whose film is complete";
}

}  // namespace
}  // namespace Reelcatch
