#pragma once
// The music screen: the scene's take plays in a loop on a live preview of
// the stage while the child picks a mood from a carousel under it (the
// first, silent mood plays nothing) and drags the chosen mood's intensity.
// The music changes as soon as the mood or the intensity's level changes;
// while the slider is held a small story arc shows where the scene's
// intensity lies among the other scenes. The check mark stores the choice
// and returns to the story arc; after a take, back offers to start the take
// over.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/bundles/catalog_components.h"
#include "data/db/rows.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "recording/groups/playheads.h"
#include "screens/flow/app_screens.h"
#include "screens/handover/hand_over_records.h"
#include "screens/music/music_cell.h"
#include "stage/canvas/skit_canvas.h"
#include "stage/canvas/skit_canvas_ui.h"
#include "ui/alerts/alert.h"
#include "ui/carousel/scroller_controller.h"
#include "ui/widgets/widgets.h"

namespace Skitmaster {

class SkitCanvas;
class StoryArcPreview;

class MusicSelectController : public ScreenController, public ScrollingMachine::ScrollerController::IDataSource {
 public:
  static constexpr EScreens SCREEN_NAME = EScreens::MusicSelect;
  static constexpr int DEFAULT_MUSIC_THEME_ID = 1;
  static constexpr float FULLSCREEN_DURATION_SECONDS = 3.0f;
  static constexpr float FULLSCREEN_TWEEN_TIME = 0.5f;
  static constexpr float AUDIO_FADE_SECONDS = 1.0f;
  static constexpr float BOTTOM_BAR_HEIGHT = 103.0f;
  static constexpr float PREVIEW_BOTTOM_MARGIN = 111.0f;
  static constexpr float PREVIEW_TOP_MARGIN = 117.0f;
  // The context of its texts in the locale table.
  static constexpr const char* LOCALE_CONTEXT = "MusicSelect";

  // A scene's music: theme, mood and intensity.
  struct Song {
    int Theme = 0;
    int MoodIndex = -1;
    float Intensity = 0.0f;
  };

  static bool ProceedToScreen(const Cartoons::Cartoon& cartoon, const Cartoons::CartoonScene& scene);

  MusicSelectController() = default;
  explicit MusicSelectController(engine::Component* eventSystem) { _eventSystem = eventSystem; }

  EScreens GetScreenName() const override { return SCREEN_NAME; }
  engine::FrameTask OnStateFlowEnterState(std::string previousState, std::string currentState) override;
  engine::FrameTask OnStateFlowExitState(std::string currentState, std::string nextState) override;

  // The carousel's data.
  int GetItemCount() override { return static_cast<int>(_musicCellDatas.size()); }
  void SetupCell(engine::SceneObject* cell, int index) override;
  bool CellContainsPoint(engine::SceneObject* cell, const engine::Vector3& point) override;

  static float ComputeHeightFromWidth16x9(float w) { return w * 0.5625f; }
  static float ComputeWidthFromHeight16x9(float h) { return h * 1.7777778f; }

  void OnCellClicked(engine::SceneObject* cell, int index);
  void OnIntensityChanged(MusicCell* cell, float value);
  void OnIntensitySliderPointerDown(MusicCell* cell);
  void OnIntensitySliderPointerUp(MusicCell* cell);
  void OnBack();
  void OnForward();
  void OnStartOverButtonClicked();

  // What the screen shows, for tests and tools.
  const std::shared_ptr<MusicSceneRequiredData>& Record() const { return _requiredData; }
  const std::vector<std::shared_ptr<MusicCell::Data>>& CellDatas() const { return _musicCellDatas; }
  const std::shared_ptr<MusicCell::Data>& SelectedCell() const { return _selectedCell; }
  const std::shared_ptr<IPlayhead>& Playhead() const { return _playhead; }
  SkitCanvas* Stage() const { return _skitCanvas.Get(); }
  EScreens PreviousScreen() const { return _previousScreen; }
  bool AreControlsShown() const { return _controlsShown; }
  int Loops() const { return _loops; }
  ScrollingMachine::ScrollerController* Carousel() const { return _musicScroller.Get(); }
  // The visible cell that shows mood `moodIndex`, or null.
  MusicCell* FindVisibleCell(int moodIndex) const;
  engine::ui::CanvasGroup* StoryArcPreviewGroup() const { return _storyArcPreviewGroup.Get(); }
  const Alert& StartOverAlert() const { return _startOverAlert; }

  static void BuildScene(engine::Scene& scene);

 protected:
  void ScreenAwake() override;
  void ScreenStart() override;
  void Update() override;
  // A screen that goes without its exit leaves the stage at the screen's size too.
  void OnDestroy() override;

 private:
  struct Layout;
  static std::shared_ptr<MusicSceneRequiredData> MockRequiredData();
  static SkitCanvasVisualTarget ShowLook();
  static SkitCanvasVisualTarget HideLook();

  void BuildCarouselData();
  void SetupStoryArcPreview();
  void OnStageLoaded(SkitCanvas* canvas);
  void FadeInLivePreview();
  // The preview shows the stage's texture as it is now.
  void ShowStageInPreview();
  // Once the preview has shrunk between the bars: the stage draws at the
  // preview's size, and what the preview covers is not drawn; unsettled,
  // both go back.
  void SettlePreview(bool settled);
  engine::FrameTask FadeInUI();
  void UpdateAudioClip(std::shared_ptr<engine::AudioClip> clip);
  std::shared_ptr<engine::AudioClip> ClipFor(const MusicCell::Data& data) const;
  void SaveMusicSetting();
  void LogMusicSetting();
  void LogEvent(std::string_view category, std::string_view action) const;
  std::vector<MusicCell*> VisibleCells() const;
  engine::Color GenreButtonLight() const;

  // Layout.
  engine::Ref<engine::ui::CanvasGroup> _rootCanvasGroup, _topCanvasGroup, _bottomCanvasGroup;
  engine::Ref<ScrollingMachine::ScrollerController> _musicScroller;
  engine::Ref<engine::ui::RectTransform> _livePreview;
  engine::Ref<engine::ui::RawImage> _livePreviewImage;
  engine::Ref<engine::ui::CanvasGroup> _livePreviewBlackoutOverlay;
  engine::Ref<StoryArcPreview> _storyArcPreview;
  engine::Ref<engine::ui::CanvasGroup> _storyArcPreviewGroup;
  engine::Ref<engine::ui::RectTransform> _storyArcPreviewTransform;
  engine::Ref<engine::ui::Image> _progressBar;
  engine::Ref<Border16x9> _border;
  std::shared_ptr<engine::render::Sprite> _startOverIcon;

  // State.
  std::shared_ptr<MusicSceneRequiredData> _requiredData;
  std::optional<Cartoons::Genre> _genre;
  std::shared_ptr<Skitmaster::MusicTheme> _theme;
  // Every clip of the theme, loading from the screen's start, so that a
  // switch never waits for a decode.
  std::vector<std::shared_ptr<engine::AudioClip>> _themeClips;
  engine::Ref<SkitCanvas> _skitCanvas;
  std::shared_ptr<IPlayhead> _playhead;
  std::function<void()> _playFunction;
  bool _playReady = false;
  bool _played = false;
  bool _seenPlaying = false;
  int _loops = 0;
  std::vector<std::shared_ptr<MusicCell::Data>> _musicCellDatas;
  std::shared_ptr<MusicCell::Data> _selectedCell;
  bool _playbackStopped = false;
  bool _controlsShown = false;
  bool _leaving = false;
  EScreens _previousScreen = EScreens::Invalid;
  platform::tween::Tween _previewGroupFade, _blackoutFade;
  std::vector<engine::Ref<engine::SceneObject>> _coveredConfetti;
  Alert _startOverAlert;
};

}  // namespace Skitmaster
