#pragma once
// The main menu, the home screen: the child's saved cartoons as cards on a
// carousel in front of the studio on the stage, newest first, after an add
// cell that starts a new cartoon. The centred card plays; edit, export and
// delete act on the highlighted one; the corner buttons open the settings
// and the gallery while the carousel stands at its start, and an add
// button and the back arrow take their place once it has left it. The
// studio camera pans along with the carousel. After start-up the menu
// opens while the intro video still plays over it. The back key quits the
// app from the start of the carousel.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/gallery/asset_importer.h"
#include "bridge/gallery/tot_nest.h"
#include "data/bundles/asset_providers.h"
#include "data/db/rows.h"
#include "engine/animation/animator.h"
#include "engine/core/scene.h"
#include "engine/render/sprite.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout.h"
#include "framework/anim/generic_tweener.h"
#include "framework/objects/drive_transform.h"
#include "framework/traces/performance_tracker.h"
#include "platform/video/media_player.h"
#include "screens/flow/app_screens.h"
#include "screens/intro/app_intro_video.h"
#include "screens/menu/studio_stage.h"
#include "stage/canvas/skit_canvas_ui.h"
#include "ui/carousel/scroller_controller.h"
#include "ui/globalui/global_ui.h"

namespace Skitmaster {

class MainMenuCell;
class SkitCanvas;

class MainMenuController : public ScreenController,
                           public IAppIntroVideoTapHandler,
                           public Sharing::IGalleryHandler,
                           public ScrollingMachine::ScrollerController::IDataSource {
 public:
  class RequiredData : public IRequiredData {
   public:
    RequiredData() = default;
    RequiredData(bool showCartoonSavedMessage, std::optional<Cartoons::Cartoon> highlightedCartoon,
                 platform::video::MediaPlayer* appIntroMediaPlayer)
        : ShowCartoonSavedMessage(showCartoonSavedMessage),
          HighlightedCartoon(std::move(highlightedCartoon)),
          AppIntroMediaPlayer(appIntroMediaPlayer) {}
    bool Verify() const override { return true; }

    bool ShowCartoonSavedMessage = false;
    std::optional<Cartoons::Cartoon> HighlightedCartoon;
    // Set only by start-up: the intro video that still plays.
    engine::Ref<platform::video::MediaPlayer> AppIntroMediaPlayer;
  };

  static constexpr EScreens SCREEN_NAME = EScreens::MainMenu;
  static constexpr const char* TRACE_NAME = "startup";
  // The context of its texts in the locale table.
  static constexpr const char* LOCALE_CONTEXT = "MainMenu";
  static constexpr const char* CAMERA_STATE = "MainMenuScrollerBlendTree";
  static constexpr const char* CAMERA_PERCENT = "MainMenuScrollerPercent";
  static constexpr float CAMERA_RATE = 10.0f;
  static constexpr float CAMERA_WAIT_PERIOD = 20.0f;
  // What a tap on GALLERY says when the run has no gallery.
  static constexpr const char* NO_GALLERY_TITLE = "No Gallery Here";
  static constexpr const char* NO_GALLERY_MESSAGE = "There is no shared gallery to visit on this computer.";

  // The screen's layout, made by BuildScene.
  struct Layout {
    engine::Ref<ScrollingMachine::ScrollerController> CartoonScroller;
    engine::Ref<engine::ui::CanvasGroup> SettingsButtonCanvasGroup, AddButtonCanvasGroup, TopCanvasGroup,
        VorloButtonCanvasGroup, BottomCanvasGroup, ScrollerCanvasGroup, ShadowsCanvasGroup, CartoonButtons;
    std::vector<engine::Ref<engine::ui::CanvasGroup>> BlobShadows;
    engine::Ref<engine::ui::HorizontalLayoutGroup> CartoonButtonsLayout;
    engine::Ref<engine::ui::RectTransform> TitleAnchor;
  };

  MainMenuController() = default;
  explicit MainMenuController(engine::Component* eventSystem) { _eventSystem = eventSystem; }

  // Opens the main menu with its record; false when the flow refuses.
  static bool ProceedToScreen(bool showCartoonSavedMessage, std::optional<Cartoons::Cartoon> highlightedCartoon,
                              platform::video::MediaPlayer* appIntroMediaPlayer);
  // The studio's character medallions come from `content`; the gallery and
  // the imports of its items are `importer`'s; start-up's last steps are
  // traced into `traces`. All outlive the scene.
  static void BuildScene(engine::Scene& scene, const Cartoons::ApplicationData& content, Assets::AssetImporter& importer,
                         PerformanceTracker& traces);

  EScreens GetScreenName() const override { return SCREEN_NAME; }
  engine::FrameTask OnStateFlowEnterState(std::string previousState, std::string currentState) override;
  engine::FrameTask OnStateFlowExitState(std::string currentState, std::string nextState) override;
  void OnAppIntroVideoTap(AppIntroVideo* introVideo) override;
  // The gallery's answers (on the main thread): its close, and each item the
  // child added, which is handed to the importer.
  void OnDismissGallery(Sharing::IGallery* gallery) override;
  void OnAddAsset(Sharing::IGallery* gallery, const quorva::mosaiq::v1::Asset* asset) override;
  // The import method for an item of this content type; none for a type
  // that is no shared character or setting.
  static std::shared_ptr<Assets::AssetImporter::IImportMethod> CalcImportMethod(const std::string& contentType);

  // The carousel's data source.
  int GetItemCount() override { return static_cast<int>(_cartoons.size()); }
  void SetupCell(engine::SceneObject* cell, int index) override;
  bool CellContainsPoint(engine::SceneObject* cell, const engine::Vector3& point) override;

  void OnSettings();
  // The gallery corner button: shows the shared gallery with this screen
  // as its handler.
  void OnVorlo();
  bool IsGalleryOpen() const { return _galleryOpen; }
  void OnAddCartoon();
  void OnEditClicked();
  void OnExportClicked();
  void OnDeleteClicked();
  // The back key while the main menu shows: glides back to the add cell
  // while the carousel is away from it, and quits the app at the start.
  void OnHardwareBackButton();

  void SetLayout(Layout layout);
  const Layout& GetLayout() const { return _layout; }
  // Entry 0 is the add cell (none); the saved cartoons follow, newest first.
  const std::vector<std::optional<Cartoons::Cartoon>>& Cartoons() const { return _cartoons; }
  const std::optional<Cartoons::Cartoon>& CurrentHighlightedCartoon() const { return _currentHighlightedCartoon; }
  bool IsAddButtonShowing() const { return _addButtonShowing; }
  bool IsScreenEnterCompleted() const { return _screenEnterCompleted; }
  bool IsBackKeyHandlerPushed() const { return _backKeyToken != 0; }
  const std::vector<std::shared_ptr<engine::render::Sprite>>& CharacterThumbnails() const { return _characterThumbnails; }
  engine::Animator* CameraAnimator() const { return _camera.Animator(); }
  const std::shared_ptr<RequiredData>& Record() const { return _requiredData; }

  // Whether the intro video is still on its way: opening or playing.
  static bool IsIntroStillPlaying(const platform::video::MediaPlayer* player);

 protected:
  void ScreenAwake() override;
  void ScreenStart() override;
  void Update() override;

 private:
  void BuildCartoonList();
  void OnItemClicked(engine::SceneObject* cell, int index);
  void OnItemHighlighted(int index);
  void OnSelectionLost();
  void UpdateCornerButtons(bool force);
  void FadeAmbientMusic(bool fadeIn);
  void OnStudioLoaded(SkitCanvas* skitCanvas, bool freshBoot, const std::string& previousState, float startPercent);
  void DeleteCartoon(const Cartoons::Cartoon& cartoon);
  engine::FrameTask WaitForIntroVideo(engine::Ref<platform::video::MediaPlayer> player, SkitCanvasVisualTarget look);
  engine::FrameTask LoadCharacterThumbnails();
  bool IsAwayFromStart() const;
  // Runs `action` once per entry: a second tap on play, edit, export or add
  // does nothing.
  bool TakeAction();

  Layout _layout;
  std::shared_ptr<RequiredData> _requiredData;
  std::vector<std::optional<Cartoons::Cartoon>> _cartoons;
  std::vector<std::shared_ptr<engine::render::Sprite>> _characterThumbnails;
  std::optional<Cartoons::Cartoon> _currentHighlightedCartoon;
  StudioStage::ScreenCamera _camera;
  bool _studioLoaded = false;
  bool _addButtonShowing = false;
  bool _isInIntro = true;
  bool _screenEnterCompleted = false;
  bool _actionTaken = false;
  bool _galleryOpen = false;
  std::vector<engine::Connection> _scrollerConnections;
  GlobalUI::HandlerToken _backKeyToken = 0;
  const Cartoons::ApplicationData* _content = nullptr;
  Assets::AssetImporter* _importer = nullptr;
  PerformanceTracker* _traces = nullptr;
};

}  // namespace Skitmaster
