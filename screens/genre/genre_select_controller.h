#pragma once
// Genre select, the first step of a new cartoon: one poster per genre on a
// carousel in front of the studio's little theatre, with a blob shadow
// under each, while the studio camera moves along with the carousel. A tap
// on a poster starts a cartoon of that genre (through the genre's
// interstitial, to the story arc of a new cartoon); the back button goes
// home.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/bundles/asset_providers.h"
#include "data/db/rows.h"
#include "engine/animation/animator.h"
#include "engine/core/scene.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "framework/anim/generic_tweener.h"
#include "framework/objects/drive_transform.h"
#include "screens/flow/app_screens.h"
#include "screens/menu/studio_stage.h"
#include "ui/carousel/scroller_controller.h"

namespace Skitmaster {

class SkitCanvas;

class GenreSelectController : public ScreenController, public ScrollingMachine::ScrollerController::IDataSource {
 public:
  static constexpr EScreens SCREEN_NAME = EScreens::GenreSelect;
  static constexpr const char* LOCALE_CONTEXT = "GenreSelect";
  static constexpr const char* CAMERA_STATE = "GenreSelectScrollerBlendTree";
  static constexpr const char* CAMERA_PERCENT = "GenreSelectScrollerPercent";
  static constexpr float CAMERA_RATE = 10.0f;
  static constexpr float CAMERA_WAIT_PERIOD = 5.0f;

  struct Layout {
    engine::Ref<engine::ui::CanvasGroup> ScrollerCanvasGroup, ShadowsCanvasGroup;
    engine::Ref<ScrollingMachine::ScrollerController> GenreScroller;
    std::vector<engine::Ref<engine::ui::CanvasGroup>> BlobShadows;
  };

  GenreSelectController() = default;
  explicit GenreSelectController(engine::Component* eventSystem) { _eventSystem = eventSystem; }

  static bool ProceedToScreen();
  // The posters come from `content`, which outlives the scene.
  static void BuildScene(engine::Scene& scene, const Cartoons::ApplicationData& content);

  EScreens GetScreenName() const override { return SCREEN_NAME; }
  engine::FrameTask OnStateFlowEnterState(std::string previousState, std::string currentState) override;
  engine::FrameTask OnStateFlowExitState(std::string currentState, std::string nextState) override;

  int GetItemCount() override { return static_cast<int>(_genres.size()); }
  void SetupCell(engine::SceneObject* cell, int index) override;
  bool CellContainsPoint(engine::SceneObject* cell, const engine::Vector3& point) override;

  void OnPosterClicked(engine::SceneObject* cell, int index);
  void OnBack();

  void SetLayout(Layout layout);
  const Layout& GetLayout() const { return _layout; }
  const std::vector<Cartoons::Genre>& Genres() const { return _genres; }
  engine::Animator* CameraAnimator() const { return _camera.Animator(); }
  bool IsEntered() const { return _entered; }

 protected:
  void Update() override;

 private:
  void OnStudioLoaded(SkitCanvas* skitCanvas, const std::string& previousState);
  engine::FrameTask SetupGenres();

  Layout _layout;
  std::vector<Cartoons::Genre> _genres;
  std::map<std::string, std::shared_ptr<engine::render::Texture2D>> _genreThumbnailCache;
  StudioStage::ScreenCamera _camera;
  bool _isInIntro = true;
  bool _entered = false;
  bool _posterTaken = false;
  bool _genresReady = false;
  const Cartoons::ApplicationData* _content = nullptr;
};

}  // namespace Skitmaster
