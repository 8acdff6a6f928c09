#pragma once
// A stage to look at and to test with, headless: a GL surface of the
// screen's size, an engine with rendering, the content the build made (its
// bundles and resources, through the asset provider of settings and
// characters), a fresh data folder, and the process-wide parts the stage
// needs: the tweeners and the stage scene controller with its display.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "data/db/rows.h"
#include "data/testing/data_fixture.h"
#include "engine/core/engine.h"
#include "engine/render/png.h"
#include "engine/tasks/frame_task.h"
#include "stage/canvas/skit_canvas_scene_controller.h"

namespace Skitmaster::testing {

class StageHarness {
 public:
  // `contentDir` holds the built Resources and StreamingAssets folders;
  // each frame lasts `frameSeconds` of the headless clock.
  StageHarness(const std::string& contentDir, int width = 1280, int height = 720, double frameSeconds = 1.0 / 60.0);
  ~StageHarness();
  StageHarness(const StageHarness&) = delete;
  StageHarness& operator=(const StageHarness&) = delete;

  // False when no headless GL can be made here (nothing renders then).
  bool HasGl() const { return _hasGl; }
  SkitCanvasSceneController* Controller() const { return _controller; }
  engine::Component* Runner() const { return _runner; }
  const Cartoons::testing::TempDataFolder& Folder() const { return _folder; }
  // Where the stage loads its content from: the built bundles (a test may
  // put other providers in).
  Cartoons::ApplicationData& Content() { return _content; }

  // The parts a stage needs, on a running engine: the tweeners, the asset
  // providers over the built bundles (put into `content`, which outlives
  // the stage) and the stage scene controller under a "Global" object that
  // survives scene loads.
  static SkitCanvasSceneController* InstallStage(Cartoons::ApplicationData& content);

  // Merges the built catalog into the database (stock settings included).
  bool MergeCatalog();
  // A setting row of the database, inserted when `insert` and it is missing.
  Cartoons::Background SettingRow(const std::string& bundleName);

  // Runs `task` on the runner until it ends; false when `maxFrames` frames
  // and thirty seconds ran out.
  bool Run(engine::FrameTask task, int maxFrames = 2000);
  // Runs frames until `done` holds, sleeping a moment between frames so that
  // work on other threads goes on; false when `maxFrames` frames and ten
  // seconds ran out.
  bool RunUntil(const std::function<bool()>& done, int maxFrames = 2000);
  void RunFrames(int frames);

  // The screen as the last frame left it.
  engine::render::Image Screen() const;
  // The stage looks of an acted scene and of a hidden stage.
  static SkitCanvasVisualTarget SceneLook(float fadeSeconds = 0.25f);
  static SkitCanvasVisualTarget HiddenLook(float fadeSeconds = 0.25f);

 private:
  Cartoons::testing::TempDataFolder _folder;
  Cartoons::ApplicationData _content;
  std::unique_ptr<engine::Engine> _engine;
  bool _hasGl = false;
  engine::Component* _runner = nullptr;
  SkitCanvasSceneController* _controller = nullptr;
};

}  // namespace Skitmaster::testing
