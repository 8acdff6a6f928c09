#pragma once
// Setting select: the settings of a scene on a carousel of cards, drawn
// settings first. A card that stays centred for half a second comes alive:
// the stage loads its setting behind the screen and the card cross-fades
// from its thumbnail to the stage itself. A tap on the centred card picks
// the setting (the scene's take is erased), the card grows to fill the
// screen and character select opens on the same stage. The draw button and
// the edit and delete buttons of a drawn setting lead to the draw-setting
// screen; back always goes to the story arc.
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "data/bundles/asset_providers.h"
#include "data/db/rows.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "screens/background_select/background_cell.h"
#include "screens/flow/app_screens.h"
#include "screens/handover/hand_over_records.h"
#include "stage/canvas/skit_canvas_ui.h"
#include "ui/buttons/button_prefabber.h"
#include "ui/carousel/scroller_controller.h"
#include "ui/styles/ui_styles.h"

namespace Skitmaster {

class BackgroundSelectController : public ScreenController, public ScrollingMachine::ScrollerController::IDataSource {
 public:
  static constexpr int UNSELECTED = -1;
  static constexpr float DELAY_BEFORE_LIVE_PREIVEW = 0.5f;
  static constexpr EScreens SCREEN_NAME = EScreens::BackgroundSelect;
  static constexpr int THUMBNAIL_CACHE_SIZE = 10;
  static constexpr const char* BADGES_RESOURCE = "BackgroundBadges/BackgroundBadges";
  static constexpr const char* DELETE_TITLE = "Delete your setting?";
  static constexpr const char* DELETE_MESSAGE = "You can't undo this";
  // The context of the screen's texts in the locale table.
  static constexpr const char* LOCALE_CONTEXT = "BackgroundSelect";

  using RequiredData = SceneRequiredData;

  // The badge table: the first entry whose slug begins a setting's bundle
  // name gives the setting its badge picture.
  struct BadgeInfo {
    std::string Slug;
    std::string Resource;
  };
  struct BadgeInfos {
    std::vector<BadgeInfo> BackgroundBadges;
    // Reads the table's YAML text; throws for any other shape or key.
    static BadgeInfos Parse(const std::string& yaml);
  };

  // The screen's parts, made by its scene.
  struct Layout {
    engine::Ref<ScrollingMachine::ScrollerController> ScrollerController;
    engine::Ref<engine::ui::RectTransform> ShadowYAnchor;
    engine::Ref<engine::ui::CanvasGroup> ScrollerCanvasGroup, TitleCanvasGroup, ShadowsCanvasGroup,
        DrawButtonCanvasGroup, BackgroundInfoCanvasGroup, CustomBackgroundActionsGroup;
    engine::Ref<UIFontStyle> SelectedBackgroundTitle, SelectedBackgroundPlayset;
    engine::Ref<ButtonPrefabber> DrawButtonPrefabber;
  };

  BackgroundSelectController() = default;

  static bool ProceedToScreen(const Cartoons::Cartoon& cartoon, const Cartoons::CartoonScene& scene);
  static void OnDrawingBackgroundFinished(int newBgId, const RequiredData& requiredData);
  // The carousel's settings: not hidden; drawn ones first, then by sort key
  // and id.
  static std::vector<Cartoons::Background> CreateScrollerData();
  // The setting of the nearest scene before this one that has one, else of
  // the first after it; 0 when none has.
  static int LastUsedBackgroundId(const Cartoons::Cartoon& cartoon, const Cartoons::CartoonScene& scene);

  EScreens GetScreenName() const override { return SCREEN_NAME; }
  engine::FrameTask OnStateFlowEnterState(std::string previousState, std::string currentState) override;
  engine::FrameTask OnStateFlowExitState(std::string currentState, std::string nextState) override;

  int GetItemCount() override { return static_cast<int>(_backgrounds.size()); }
  void SetupCell(engine::SceneObject* cell, int index) override;
  bool CellContainsPoint(engine::SceneObject* cell, const engine::Vector3& point) override;

  void OnItemClicked(engine::SceneObject* cell, int index);
  void OnItemHighlighted(int index);
  // Starts reading the setting of the item just highlighted (the one before
  // is let go), unless the stage already holds it.
  void ReadSettingAhead(int index);
  void OnSelectionLost();
  void OnItemHover(int index);
  void OnDrawBackgroundClicked();
  void OnEditClicked();
  void OnDeleteClicked();
  void OnBack();

  // The badge picture of a setting, or none (the table is read on first use).
  std::optional<std::string> CalcBadgeResourceName(const Cartoons::Background& bg);

  // State, for the screen's tests.
  const std::shared_ptr<RequiredData>& GetRequiredData() const { return _requiredData; }
  const std::vector<Cartoons::Background>& Backgrounds() const { return _backgrounds; }
  int InitialBackgroundIndex() const { return _initialBackgroundIndex; }
  const Layout& GetLayout() const { return _layout; }
  BackgroundCell* HighlightedCell() const;
  bool IsLeavingScreen() const { return _isLeavingScreen; }
  bool IsEntered() const { return _entered; }

  // The cards' thumbnails and the settings read ahead come from `content`,
  // which outlives the scene.
  static void BuildScene(engine::Scene& scene, const Cartoons::ApplicationData& content);
  // The parts, set by the scene; the panels start transparent.
  void SetLayout(Layout layout);

 protected:
  void ScreenAwake() override;
  void ScreenStart() override;
  void Update() override;

 private:
  static std::shared_ptr<RequiredData> MockRequiredData();
  void HidePanels();
  static SkitCanvasVisualTarget EnterLook();
  static SkitCanvasVisualTarget CharacterSelectLook();
  static SkitCanvasVisualTarget LeaveLook();
  void PopulateBackground();
  void UpdateForClick(const Cartoons::Background& bg, BackgroundCell* card);
  engine::FrameTask StopAndPositionLoopingCamera();
  // The setting of the card at the carousel's hover item, when there is one.
  std::optional<Cartoons::Background> HoveredBackground() const;
  void Leave(bool accepted);

  Layout _layout;
  std::shared_ptr<RequiredData> _requiredData;
  std::vector<Cartoons::Background> _backgrounds;
  BackgroundCell::ThumbnailCache _thumbnailCache{THUMBNAIL_CACHE_SIZE};
  std::optional<SkitCanvasVisualTarget> _visualTarget;
  bool _waitForScalingThumbnail = true;
  bool _isLeavingScreen = false;
  bool _picked = false;
  bool _entered = false;
  int _initialBackgroundIndex = -1;
  int _currentHighlightedCellIndex = UNSELECTED;
  double _lastHighlightRealTime = 0.0;
  std::optional<Cartoons::Background> _clickedBackground;
  // The highlighted card's setting, read ahead while the stage is still busy
  // with the last one, so that the stage finds it ready.
  std::shared_ptr<engine::SceneObject> _settingAhead;
  engine::TaskHandle _settingAheadLoad;
  std::optional<BadgeInfos> _badgeInfos;
  const Cartoons::ApplicationData* _content = nullptr;
  std::set<int> _shownBackgroundIds;
  platform::tween::Sequence _infoSequence;
};

}  // namespace Skitmaster
