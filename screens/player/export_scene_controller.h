#pragma once
// A recorded scene made ready to be filmed frame by frame: the stage shows
// the scene's setting and cast on a playhead that only the filming moves
// (ReelTimer) or OnAdvance steps by one frame of 15 a second. Its picture is
// on a quad before the scene's own camera. The app's export films in real
// time instead, so nothing moves the screen flow here; the screen is opened
// on its own (--scene ExportScene), with the newest cartoon's first
// recorded scene when no record names one.
//
// CreditsController fills the title and director of a cartoon into two
// texts; its scene "CartoonCredits" is opened by name.
#include <memory>
#include <optional>

#include "data/db/rows.h"
#include "engine/core/scene.h"
#include "engine/render/renderer.h"
#include "engine/ui/text.h"
#include "export/reel_scene_exporter.h"
#include "recording/groups/playheads.h"
#include "screens/flow/app_screens.h"
#include "screens/handover/hand_over_records.h"

namespace Skitmaster {

class SkitCanvas;

class ExportSceneController : public ScreenController {
 public:
  static constexpr EScreens SCREEN_NAME = EScreens::ExportScene;
  static constexpr const char* REQUIRED_DATA_KEY = "exportscene";
  // One step of OnAdvance, in seconds.
  static constexpr float ADVANCE_SECONDS = 0.0666f;

  explicit ExportSceneController(engine::Component* eventSystem = nullptr) { _eventSystem = eventSystem; }
  EScreens GetScreenName() const override { return SCREEN_NAME; }
  engine::FrameTask OnStateFlowEnterState(std::string previousState, std::string currentState) override;
  engine::FrameTask OnStateFlowExitState(std::string currentState, std::string nextState) override;

  // Moves the playhead on by one step.
  void OnAdvance();

  static void BuildScene(engine::Scene& scene);

  // For tests and tools.
  const std::shared_ptr<SeekablePlayhead>& Playhead() const { return _playhead; }
  const std::optional<Cartoons::CartoonScene>& Scene() const { return _scene; }
  engine::render::MeshRenderer* RenderQuad() const { return _renderQuad.Get(); }
  Reelcatch::ReelSync* Sync() const { return GetComponent<Reelcatch::ReelSync>(); }
  Reelcatch::ReelTimer* Timer() const { return GetComponent<Reelcatch::ReelTimer>(); }

 protected:
  void ScreenStart() override;
  void OnDestroy() override;

 private:
  void OnStageLoaded(SkitCanvas* canvas);

  std::optional<Cartoons::Cartoon> _cartoon;
  std::optional<Cartoons::CartoonScene> _scene;
  std::shared_ptr<SeekablePlayhead> _playhead;
  engine::Ref<engine::render::MeshRenderer> _renderQuad;
  engine::Ref<engine::render::Camera> _camera;
  engine::Connection _timerConnection = 0;
};

class CreditsController : public engine::Component {
 public:
  static constexpr const char* REQUIREDDATA_NAME = "CreditsController";
  static constexpr const char* SCENE_NAME = "CartoonCredits";

  static void BuildScene(engine::Scene& scene);
  // Registers "CartoonCredits" (once).
  static void RegisterScene();

  engine::ui::Text* Title() const { return _title.Get(); }
  engine::ui::Text* Director() const { return _director.Get(); }

 protected:
  void Start() override;

 private:
  engine::Ref<engine::ui::Text> _title;
  engine::Ref<engine::ui::Text> _director;
};

}  // namespace Skitmaster
