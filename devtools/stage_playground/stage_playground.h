#pragma once
// The stage playground: a bare stage with the first stock setting and a cast
// of stock characters, to puppeteer with the mouse in a window or with
// scripted touches headless, writing screenshots when asked. The stage's
// step is the record screen's own (StageStep, through StageTouchDriver).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/bundles/asset_providers.h"
#include "data/db/rows.h"
#include "engine/core/component.h"
#include "engine/host/options.h"
#include "engine/input/scripted_input.h"
#include "engine/tasks/frame_task.h"
#include "stage/canvas/skit_canvas.h"
#include "stage/canvas/skit_canvas_scene_controller.h"
#include "stage/testing/stage_touch_driver.h"

namespace Skitmaster::DevTools {

class StagePlayground {
 public:
  // The cast when none is asked for: the first stock characters.
  static constexpr int DEFAULT_CAST_SIZE = 3;

  struct Shot {
    double seconds = 0.0;  // from the moment the stage is ready
    std::string file;
  };

  // The rows of the stock characters named by their ids ("pip" for the
  // bundle "characters/pip/pip"), in order; with no ids the first
  // DEFAULT_CAST_SIZE stock characters. An id without a stock character
  // fills `error` and gives nothing.
  static std::vector<Cartoons::Character> CastRows(const std::vector<std::string>& ids, std::string& error);

  // Merges the catalog, puts the first stock setting on the stage of
  // `controller` with the cast of `castIds`, and a StageTouchDriver on
  // `host`'s object to drive it; prints where each torso and limb is, for a
  // script's author. Calls back with the stage and the driver, or with none
  // after an error line.
  // The catalog's genre bundles come from `provider`.
  static engine::FrameTask SetOutStage(SkitCanvasSceneController* controller, std::shared_ptr<Cartoons::IAssetProvider> provider,
                                       engine::Component* host, std::vector<std::string> castIds,
                                       std::function<void(SkitCanvas*, testing::StageTouchDriver*)> ready);

  // Sets the stage up from the start hook of the host. Once it is ready the
  // input script (if any) starts playing, its times counted from then, and
  // the shots are taken at their times; a headless run with a script ends
  // half a second after the script's last event. Each press of the return
  // key writes "stage-playground-N.png" into the working folder.
  // The stage loads its content from `content`, filled in here; it outlives
  // the run, and Stop lets its providers go.
  static void Start(const engine::host::HostOptions& options, Cartoons::ApplicationData& content,
                    std::shared_ptr<engine::ScriptedInputSource> script, std::vector<Shot> shots,
                    std::vector<std::string> castIds);
  static void Stop(Cartoons::ApplicationData& content);
};

}  // namespace Skitmaster::DevTools
