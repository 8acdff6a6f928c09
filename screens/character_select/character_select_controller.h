#pragma once
// Character select: the cast of one scene, at most seven, chosen from two
// linked carousels (the playset names, and the characters grouped by
// playset, with the cartoon's other scenes' cast under "RECENT" first) and
// shown as medallions on a strip over the stage, which shows the scene's
// setting under a grey tint. A tap or an upward drag on a character adds a
// medallion; a tap on a medallion, or a drag off the strip, removes it. Any
// change of the cast erases the scene's take. Forward hands the cast, in the
// order chosen, to the record screen; back returns to setting select.
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "data/bundles/asset_providers.h"
#include "data/db/rows.h"
#include "engine/audio/audio_source.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "screens/flow/app_screens.h"
#include "screens/handover/hand_over_records.h"
#include "stage/canvas/skit_canvas_ui.h"
#include "ui/alerts/alert.h"
#include "ui/buttons/button_prefabber.h"
#include "ui/carousel/fast_scroller.h"
#include "ui/carousel/scroller_controller.h"
#include "ui/styles/ui_styles.h"

namespace Skitmaster {

class SelectedCharacter;

class CharacterSelectController : public ScreenController {
 public:
  static constexpr EScreens SCREEN_NAME = EScreens::CharacterSelect;
  static constexpr int MAX_NUM_CHARACTERS = 7;
  static constexpr int INVALID_PLAYSET_ID = -1;
  static constexpr int INVALID_CHAR_ID = -1;
  static constexpr float MAX_POG_SCALE_FOR_LAYOUT = 0.9f;
  static constexpr const char* FULL_CAST_TITLE = "Hold up, Cinemorn";
  static constexpr const char* FULL_CAST_MESSAGE = "You\u2019ve got a full cast";
  static constexpr const char* DELETE_TITLE = "Delete your character?";
  static constexpr const char* DELETE_MESSAGE = "You can't undo this";
  static constexpr const char* RECENT = "RECENT";
  // The context of the screen's texts in the locale table.
  static constexpr const char* LOCALE_CONTEXT = "CharacterSelect";

  using RequiredData = CharacterSelectRequiredData;

  // One item of the character carousel.
  struct CharacterCellInfo {
    explicit CharacterCellInfo(Cartoons::Character character) : Character(std::move(character)) {}
    Cartoons::Character Character;
    int PlaysetId = INVALID_PLAYSET_ID;
    bool IsContinuityCharacter = false;
  };
  // One item of the playset carousel.
  struct PlaysetCellInfo {
    PlaysetCellInfo(std::string name, bool isContinuityGrouping) : Name(std::move(name)), IsContinuityGrouping(isContinuityGrouping) {}
    explicit PlaysetCellInfo(const Cartoons::Playset& playset)
        : Name(playset.HumanReadableName_en.value_or("")), Id(playset.Id), UISortKey(playset.UISortKey) {}
    std::string Name;
    int Id = INVALID_PLAYSET_ID;
    float UISortKey = 0.0f;
    bool IsContinuityGrouping = false;
  };
  // A carousel's data source as three functions.
  class ScrollerDataSourceAdapter : public ScrollingMachine::ScrollerController::IDataSource {
   public:
    std::function<int()> GetItemCountFunc;
    std::function<void(engine::SceneObject*, int)> SetupCellFunc;
    std::function<bool(engine::SceneObject*, const engine::Vector3&)> CellContainsPointFunc;
    int GetItemCount() override { return GetItemCountFunc ? GetItemCountFunc() : 0; }
    void SetupCell(engine::SceneObject* cell, int index) override {
      if (SetupCellFunc) SetupCellFunc(cell, index);
    }
    bool CellContainsPoint(engine::SceneObject* cell, const engine::Vector3& point) override {
      return CellContainsPointFunc && CellContainsPointFunc(cell, point);
    }
  };

  // The carousel data of a scene: the visible characters after the cast of
  // the cartoon's other recorded scenes, and the playsets that hold any of
  // them, both in carousel order.
  struct ScrollerData {
    std::vector<CharacterCellInfo> Characters;
    std::vector<PlaysetCellInfo> Playsets;
    int BackgroundPlaysetId = INVALID_PLAYSET_ID;
  };
  static ScrollerData LoadScrollerData(const Cartoons::Cartoon& cartoon, const Cartoons::CartoonScene& scene);
  static std::vector<PlaysetCellInfo> CreatePlaysetScrollerData(const std::vector<Cartoons::Playset>& playsets,
                                                                int numContinuity, int backgroundPlaysetId);
  static void SetCharacterScrollerPlaysetMemberships(std::vector<CharacterCellInfo>& characters,
                                                     const std::vector<Cartoons::CharacterPlaysetMembership>& memberships,
                                                     int numContinuity);
  static int GetPlaysetScrollerIndex(const std::vector<PlaysetCellInfo>& playsets, const CharacterCellInfo& info);
  static int GetCharacterScrollerIndex(const std::vector<CharacterCellInfo>& characters, const PlaysetCellInfo& info);
  // The cast ids after a visit to the drawing or customise screen.
  static std::vector<int> CalcSelectionWithCustomCharacter(std::vector<int> selection, int newId, int editedId);

  // The screen's parts, made by its scene.
  struct Layout {
    engine::Ref<engine::ui::CanvasGroup> RootCanvasGroup, BottomCanvasGroup, CharacterInfoCanvasGroup,
        DrawCharacterButtonCanvasGroup;
    engine::Ref<ScrollingMachine::ScrollerController> CharacterScrollerController, PlaysetScrollerController;
    engine::Ref<ScrollingMachine::FastScrollerController> FastScrollerController;
    engine::Ref<engine::ui::RectTransform> CharacterRoot, DragRoot;
    float CharacterStageWidth = 1100.0f;
    std::shared_ptr<engine::SceneObject> CharacterPogTemplate;
    engine::Ref<UIFontStyle> SelectedCharacterName;
    engine::Ref<engine::SceneObject> DeleteCharacterButton;
    engine::Ref<ButtonPrefabber> DrawCharacterButton;
    engine::Ref<engine::AudioSource> AddCharacterAudioSource, RemoveCharacterAudioSource;
  };

  CharacterSelectController() = default;

  static bool ProceedToScreen(const Cartoons::Cartoon& cartoon, const Cartoons::CartoonScene& scene,
                              std::vector<int> characters, std::optional<int> glideToCharId);

  EScreens GetScreenName() const override { return SCREEN_NAME; }
  engine::FrameTask OnStateFlowEnterState(std::string previousState, std::string currentState) override;
  engine::FrameTask OnStateFlowExitState(std::string currentState, std::string nextState) override;

  // For the medallions.
  engine::ui::RectTransform* CharacterRoot() const { return _layout.CharacterRoot.Get(); }
  engine::ui::RectTransform* DragRoot() const { return _layout.DragRoot.Get(); }
  const engine::Color& GenreButtonColor() const { return _genreButtonColor; }
  // Where the characters' pictures come from.
  const Cartoons::ApplicationData& Content() const { return *_content; }
  void LayoutSelection(float duration);
  void RemoveCharacterFromSelection(SelectedCharacter* pog);
  void EditCharacter(int characterId);

  void OnCharacterClicked(engine::SceneObject* cell, int index);
  void OnCharacterDragged(engine::ui::PointerEventData& e, int index);
  void OnDrawCharacterClicked();
  void OnDeleteCharacter();
  void OnForward();
  void OnBackward();

  // The carousels' events.
  void OnCharacterHover(int index);
  void OnPlaysetHover(int index);
  void OnPlaysetClicked(engine::SceneObject* cell, int index);
  void OnCharacterPointerDown();
  void OnPlaysetPointerDown();
  void UpdateCharacterHoverInfo(int index);
  void UpdatePlaysetHoverInfo(int index);
  void JumpToCharacterId(int charId);
  void JumpToPlaysetId(int playsetId);

  // State, for the screen's tests.
  const std::shared_ptr<RequiredData>& GetRequiredData() const { return _requiredData; }
  std::vector<int> SelectionIds() const;
  const std::vector<engine::Ref<SelectedCharacter>>& Selection() const { return _selection; }
  const std::vector<CharacterCellInfo>& CharacterScrollerData() const { return _characterScrollerData; }
  const std::vector<PlaysetCellInfo>& PlaysetScrollerData() const { return _playsetScrollerData; }
  int BackgroundPlaysetId() const { return _backgroundPlaysetId; }
  const Layout& GetLayout() const { return _layout; }
  const Alert& FullCastAlert() const { return _fullCastAlert; }
  bool IsEntered() const { return _entered; }

  // The characters' pictures come from `content`, which outlives the scene.
  static void BuildScene(engine::Scene& scene, const Cartoons::ApplicationData& content);
  void SetLayout(Layout layout);

 protected:
  void ScreenAwake() override;
  void ScreenStart() override;
  void Update() override;

 private:
  enum class ELinked { None, Characters, Playsets };
  static std::shared_ptr<RequiredData> MockRequiredData();
  static SkitCanvasVisualTarget ShowLook();
  static SkitCanvasVisualTarget ExitLook();
  void HidePanels();
  void SetupScrollerData();
  void SetupCharacterCell(engine::SceneObject* cell, int index);
  void SetupPlaysetCell(engine::SceneObject* cell, int index);
  bool ShowTooManyCharactersWarning();
  void AddCharacter(int index);
  void ShowForwardButton();
  void DeleteCharacter(const Cartoons::Character& character);
  // Opens this screen again after the drawing or customise screen.
  static void ProceedToCharacterSelectCallback(const RequiredData& record, std::vector<int> selection, int newId,
                                               bool cancelled, int editedId);
  void ClearTake();

  Layout _layout;
  std::shared_ptr<RequiredData> _requiredData;
  std::vector<engine::Ref<SelectedCharacter>> _selection;
  std::vector<CharacterCellInfo> _characterScrollerData;
  std::vector<PlaysetCellInfo> _playsetScrollerData;
  int _backgroundPlaysetId = INVALID_PLAYSET_ID;
  std::set<int> _shownCharacterIds;
  engine::Color _genreButtonColor = engine::Color::White();
  int _characterHoverIndex = -1, _playsetHoverIndex = -1;
  ELinked _linkedScrollerWithPriority = ELinked::None;
  // The thumbnail load of each character cell; a stopped one is marked dead
  // first, since it still calls back (with nothing).
  struct SpriteLoad {
    engine::TaskHandle Task;
    std::shared_ptr<bool> Live;
  };
  std::map<std::int64_t, SpriteLoad> _loadSpriteTasks;
  engine::TaskHandle _bubbleLoad;
  ScrollerDataSourceAdapter _characterSource, _playsetSource;
  platform::tween::Sequence _infoFade;
  Alert _fullCastAlert;
  bool _leaving = false;
  bool _entered = false;
  const Cartoons::ApplicationData* _content = nullptr;
};

}  // namespace Skitmaster
