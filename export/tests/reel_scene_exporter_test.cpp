// Filming a scene made for video: what the capture camera sees, what is
// left afterwards, and what a cancel or a scene without a camera does.
#include "export/reel_scene_exporter.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/engine.h"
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
  cameraObject->SetTag("MainCamera");
  auto* camera = cameraObject->AddComponent<Camera>();
  camera->SetOrthographic(true);
  camera->SetBackgroundColor(engine::Color(0, 0, 1, 1));
  SceneObject::Create("Child of the camera", cameraObject);
  auto* canvasObject = SceneObject::Create("Canvas", &scene);
  canvasObject->AddComponent<engine::ui::RectTransform>();
  canvasObject->AddComponent<engine::ui::Canvas>();
  canvasObject->AddComponent<engine::ui::CameraCanvas>()->SetWorldCamera(camera);
  auto* fill = SceneObject::Create("Yellow", canvasObject);
  fill->AddComponent<engine::ui::RectTransform>()->StretchToParent();
  fill->AddComponent<engine::ui::Image>()->SetColor(engine::Color(1, 1, 0, 1));
  SceneObject::Create("Second camera", &scene)->AddComponent<Camera>();
}

void BuildNoCamera(engine::Scene& scene) { SceneObject::Create("Just a thing", &scene); }

// The first picture of a video as RGB, with its size and frame count.
struct Film {
  int width = 0, height = 0, frames = 0;
  std::vector<std::uint8_t> first;
};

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
  auto take = [&] {
    while (avcodec_receive_frame(dec.get(), frame.get()) == 0) {
      if (film.frames++ == 0) {
        film.width = frame->width;
        film.height = frame->height;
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
    if (packet->stream_index == index) avcodec_send_packet(dec.get(), packet.get());
    av_packet_unref(packet.get());
    take();
  }
  avcodec_send_packet(dec.get(), nullptr);
  take();
  return film;
}

class ReelSceneExporterTest : public engine::render::testing::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    if (IsSkipped()) return;
    if (!engine::SceneManager::IsRegistered(kFilmed)) engine::SceneManager::RegisterScene(kFilmed, BuildFilmed);
    if (!engine::SceneManager::IsRegistered(kNoCamera)) engine::SceneManager::RegisterScene(kNoCamera, BuildNoCamera);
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
  engine::testing::RunFrames(2);
  EXPECT_EQ(ReelSceneExporter::RunningCount(), 0);
  EXPECT_EQ(Roots(kFilmed), -1) << "the scene went with the exporter";
  EXPECT_EQ(engine::render::Camera::main(), nullptr) << "the scene camera no longer counts as the main camera";

  // The clip joins as a clip of its length.
  const auto joined = platform::joiner::JoinClips({{dir.File("clip.mp4"), "", ""}}, dir.File("joined.mp4"));
  ASSERT_EQ(joined.segmentSeconds.size(), 1u);
  EXPECT_NEAR(joined.segmentSeconds[0], 1.0, 2.0 / 30);

  Film film = Decode(dir.File("clip.mp4"));
  EXPECT_EQ(film.width, 128);
  EXPECT_EQ(film.height, 72);
  EXPECT_NEAR(film.frames, 30, 2);
  const std::uint8_t* middle = &film.first[(36 * 128 + 64) * 3];
  EXPECT_GT(middle[0], 230);
  EXPECT_GT(middle[1], 230);
  EXPECT_LT(middle[2], 30) << "the canvas the scene camera drew is filmed";
  engine::render::RenderSystem::RequestRedraw();
  engine::testing::RunFrames(1);
  engine::render::Image screen = engine::render::RenderSystem::ReadScreen();
  for (std::size_t i = 0; i < screen.pixels.size(); i += 3) {
    ASSERT_FALSE(screen.pixels[i] > 200 && screen.pixels[i + 1] > 200 && screen.pixels[i + 2] < 50)
        << "nothing of the clip on the screen";
  }
}

TEST_F(ReelSceneExporterTest, ASceneWithoutACameraIsReportedAndRemoved) {
  if (IsSkipped()) return;
  std::vector<std::optional<std::string>> reports;
  ReelSceneExporter::ExportScene(kNoCamera, options, [&](std::optional<std::string> e) { reports.push_back(e); });
  ASSERT_TRUE(engine::testing::RunUntil([&] { return !reports.empty(); }, 20));
  engine::testing::RunFrames(2);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], std::optional<std::string>("no camera on export scene"));
  EXPECT_EQ(ReelSceneExporter::RunningCount(), 0);
  EXPECT_FALSE(fs::exists(dir.File("clip.mp4")));
}

TEST_F(ReelSceneExporterTest, ACancelNeverCompletesAndLeavesNoFileNorScene) {
  if (IsSkipped()) return;
  for (int framesBeforeCancel : {0, 10}) {
    SCOPED_TRACE(framesBeforeCancel);
    int calls = 0;
    auto job = ReelSceneExporter::ExportScene(kFilmed, options, [&](std::optional<std::string>) { ++calls; });
    engine::testing::RunFrames(framesBeforeCancel);
    job->Cancel();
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

}  // namespace
}  // namespace Reelcatch
