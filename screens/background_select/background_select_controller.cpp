/*
 * Runs the screen on which a scene gets its background setting, from hand-over to exit.
 * ScreenStart takes the cartoon and scene record and builds the sorted setting list, the enter
 * coroutine then connects the carousel, and from there scroller events set an index and a time
 * that Update reads each frame. A click on the centred card only notes the setting; Update
 * completes the pick once stage, scroller and live view are all ready, which writes the scene and
 * asks for character select. The exit coroutine then waits for the panels and the growing card
 * before the stage fades in. The leaving flag shuts off input while a screen change is under way
 * and is cleared again when the change is refused.
 */
#include "screens/background_select/background_select_controller.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>

#include "bridge/analytics/events.h"
#include "bridge/analytics/log.h"
#include "data/bundles/asset_providers.h"
#include "data/db/app_queries.h"
#include "data/db/background_methods.h"
#include "data/db/cartoon_methods.h"
#include "data/db/genre_methods.h"
#include "engine/assets/resources.h"
#include "engine/assets/text_asset.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "framework/anim/animation_constants.h"
#include "framework/anim/generic_tweener.h"
#include "framework/async/async.h"
#include "framework/build_settings/dev_options.h"
#include "framework/localisation/localized.h"
#include "framework/math/math_utils.h"
#include "platform/tween/ui_tweens.h"
#include "screens/draw_setting/draw_background_controller.h"
#include "stage/canvas/skit_canvas.h"
#include "stage/canvas/skit_canvas_scene_controller.h"
#include "stage/settings/background.h"
#include "ui/alerts/alert.h"
#include "ui/globalui/global_ui.h"
#include "ui/motion/ui_utils.h"

namespace Skitmaster {

using engine::Color;
using engine::Log;
using Vec2 = engine::Vector2;
using D = UIUtils::EDirection;
using Qanalytics::Extensions::ILogMethods;

// --- Hand-over ---------------------------------------------------------------------------------

bool BackgroundSelectController::ProceedToScreen(const Cartoons::Cartoon& cartoon, const Cartoons::CartoonScene& scene) {
  // The record travels through the screens manager and is popped again in ScreenStart of the new
  // screen instance.
  return AppScreensManager::ProceedToScreen(SCREEN_NAME, std::make_shared<RequiredData>(cartoon, scene));
}

std::shared_ptr<BackgroundSelectController::RequiredData> BackgroundSelectController::MockRequiredData() {
  auto made = Cartoons::AppDatabase().cartoons.MakeStandAloneScene();
  return made ? std::make_shared<RequiredData>(made->first, made->second) : nullptr;
}

// --- Data ----------------------------------------------------------------------------------------

std::vector<Cartoons::Background> BackgroundSelectController::CreateScrollerData() {
  // Pairs each setting with its custom flag so that the flag is worked out once per setting and
  // not on each comparison of the sort.
  struct Item {
    Cartoons::Background bg;
    bool custom;
  };
  std::vector<Item> items;
  for (auto& bg : Cartoons::AppDatabase().backgrounds.All()) {
    if (bg.IsHidden) continue;
    // Must be read before the push below, which moves the contents out of bg.
    const bool custom = Cartoons::BackgroundMethods::IsCustom(bg);
    items.push_back({std::move(bg), custom});
  }
  // Custom settings come first, then the lower UISortKey, then the lower Id. For example, stock Id
  // 1 with key 3, stock Id 2 with key 0 and custom Id 9 with key 5 end up as 9, 2, 1.
  // PopulateBackground relies on the custom settings forming one block at the front.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.custom != b.custom) return a.custom;
    if (a.bg.UISortKey != b.bg.UISortKey) return a.bg.UISortKey < b.bg.UISortKey;
    return a.bg.Id < b.bg.Id;
  });
  std::vector<Cartoons::Background> out;
  out.reserve(items.size());
  for (auto& i : items) out.push_back(std::move(i.bg));
  return out;
}

// Finds the setting to open the carousel on: the nearest earlier scene that has one, else the
// first later scene that has one, else 0. A BackgroundId of 0 counts as no setting. For scene 3,
// with scenes 0 to 2 holding 4, 7 and 0, the walk back skips scene 2 and returns 7.
int BackgroundSelectController::LastUsedBackgroundId(const Cartoons::Cartoon& cartoon,
                                                     const Cartoons::CartoonScene& scene) {
  for (int i = scene.Index - 1; i >= 0; --i) {
    const std::optional<Cartoons::CartoonScene> s = Cartoons::CartoonMethods::Scene(cartoon, i);
    if (s && s->BackgroundId != 0) return s->BackgroundId;
  }
  // Reached when no earlier scene has a setting. Later scenes are tried in the order in which
  // Scenes returns them.
  const std::vector<Cartoons::CartoonScene> scenes = Cartoons::CartoonMethods::Scenes(cartoon);
  for (const auto& s : scenes) {
    if (s.Index > scene.Index && s.BackgroundId != 0) return s.BackgroundId;
  }
  return 0;
}

// Rebuilds the list and picks the index to open on. It runs at screen start and again after a
// delete, so indices and references into the old list are invalid once it has run. The index stays
// -1 for an empty list, and the enter coroutine then makes no cut.
void BackgroundSelectController::PopulateBackground() {
  _backgrounds = CreateScrollerData();
  const int count = static_cast<int>(_backgrounds.size());
  const int lastUsed = _requiredData ? LastUsedBackgroundId(_requiredData->Cartoon, _requiredData->Scene) : 0;
  _initialBackgroundIndex = -1;
  if (lastUsed != 0) {
    for (int i = 0; i < count; ++i) {
      if (_backgrounds[static_cast<std::size_t>(i)].Id == lastUsed) {
        _initialBackgroundIndex = i;
        break;
      }
    }
  }
  // Also taken when the last used setting is not in the list, for instance because it is hidden.
  if (_initialBackgroundIndex < 0 && count > 0) {
    // A random stock setting (drawn settings come first), or the first item
    // when there is no stock setting.
    int first = 0;
    while (first < count && Cartoons::BackgroundMethods::IsCustom(_backgrounds[static_cast<std::size_t>(first)])) ++first;
    if (first >= count) {
      _initialBackgroundIndex = 0;
    } else {
      // With two custom settings followed by three stock ones, first is 2 and count is 5, so the
      // call is Range(2, 4) and the custom block is left out.
      _initialBackgroundIndex = engine::Random::Range(first, count - 1);
    }
  }
}

// Reads the badge table strictly: an unknown key, a wrong node type or malformed YAML throws, so a
// typing error in the resource surfaces and does not silently drop a badge. The list order is
// kept, because the lookup takes the first match.
BackgroundSelectController::BadgeInfos BackgroundSelectController::BadgeInfos::Parse(const std::string& yaml) {
  const YAML::Node root = YAML::Load(yaml);
  if (!root.IsMap()) throw std::runtime_error("BackgroundBadges: the table is no mapping");
  BadgeInfos infos;
  for (const auto& entry : root) {
    if (entry.first.Scalar() != "BackgroundBadges") {
      throw std::runtime_error("BackgroundBadges: unknown key '" + entry.first.Scalar() + "'");
    }
    const YAML::Node list = entry.second;
    // A key with nothing after it is a null node and counts as an empty list.
    if (list.IsNull()) continue;
    if (!list.IsSequence()) throw std::runtime_error("BackgroundBadges: BackgroundBadges is no list");
    for (const auto& item : list) {
      if (!item.IsMap()) throw std::runtime_error("BackgroundBadges: an entry is no mapping");
      // A field that the entry leaves out keeps the default of BadgeInfo.
      BadgeInfo info;
      for (const auto& field : item) {
        const std::string& key = field.first.Scalar();
        if (!field.second.IsScalar()) throw std::runtime_error("BackgroundBadges: '" + key + "' is no text");
        if (key == "Slug") {
          info.Slug = field.second.Scalar();
        } else if (key == "Resource") {
          info.Resource = field.second.Scalar();
        } else {
          throw std::runtime_error("BackgroundBadges: unknown key '" + key + "'");
        }
      }
      infos.BackgroundBadges.push_back(std::move(info));
    }
  }
  return infos;
}

// Returns the badge resource of the first entry whose Slug is a prefix of the bundle name, so a
// longer Slug has to stand before a shorter one that it begins with. With "forest" listed before
// "forest_night", the bundle "forest_night_01" gets the badge of "forest". Throws when the table
// can't be loaded or parsed.
std::optional<std::string> BackgroundSelectController::CalcBadgeResourceName(const Cartoons::Background& bg) {
  if (!_badgeInfos) {
    auto text = engine::Resources::Load<engine::TextAsset>(BADGES_RESOURCE);
    if (!text) throw std::runtime_error(std::string("BackgroundSelectController: no resource ") + BADGES_RESOURCE);
    // Assigned only after a complete parse. If Parse throws, the table stays unset and the next
    // card tries the load again.
    _badgeInfos = BadgeInfos::Parse(text->text());
  }
  const std::string bundle = bg.BundleName.value_or("");
  for (const auto& info : _badgeInfos->BackgroundBadges) {
    if (bundle.starts_with(info.Slug)) return info.Resource;
  }
  return std::nullopt;
}

// --- Screen --------------------------------------------------------------------------------------

void BackgroundSelectController::ScreenAwake() { HidePanels(); }

// The new layout may bring other canvas groups than those ScreenAwake hid, so they are hidden
// again here.
void BackgroundSelectController::SetLayout(Layout layout) {
  _layout = std::move(layout);
  HidePanels();
}

void BackgroundSelectController::HidePanels() {
  for (auto* group : {_layout.ScrollerCanvasGroup.Get(), _layout.TitleCanvasGroup.Get(), _layout.ShadowsCanvasGroup.Get(),
                      _layout.DrawButtonCanvasGroup.Get(), _layout.BackgroundInfoCanvasGroup.Get()}) {
    // Alpha 0 is the starting state that the enter animations build on. Parts the layout doesn't
    // have are skipped.
    if (group) group->SetAlpha(0.0f);
  }
}

// Has to run before the enter coroutine, which uses both the record and the opening index set
// here.
void BackgroundSelectController::ScreenStart() {
  RequiredDataManager* store = RequiredDataManager::Instance();
  _requiredData = store ? store->Pop<RequiredData>() : nullptr;
  if (!_requiredData) {
    Log::Warning("background select has no scene");
    _requiredData = MockRequiredData();
  }
  // The count of settings seen starts afresh with each visit, before any hover can add to it.
  _shownBackgroundIds.clear();
  PopulateBackground();
  ILogMethods::LogEvent(Qanalytics::Log::Instance(), QanalyticsEvents::Background::CATEGORY,
                        QanalyticsEvents::Background::ENTER);
}

SkitCanvasVisualTarget BackgroundSelectController::EnterLook() {
  // Colours that fail to parse fall back to black, so the look can always be built.
  return SkitCanvasVisualTarget(SkitCanvasVisualTarget::EType::None, Color(0.0f, 0.0f, 0.0f, 0.0f), std::nullopt,
                                std::nullopt, 0.0f, 0.0f, 1.0f, 1.75f, engine::Vector4(0.4f, 0.4f, -0.5f, -1.5f),
                                std::nullopt, engine::ParseHtmlColor("#3b3b3b").value_or(Color::Black()),
                                engine::ParseHtmlColor("#555555").value_or(Color::Black()), false, SkitCanvasUI::VIGNETTE);
}

SkitCanvasVisualTarget BackgroundSelectController::CharacterSelectLook() {
  return SkitCanvasVisualTarget(SkitCanvasVisualTarget::EType::None, Color::White(), std::nullopt, std::nullopt, 0.0f,
                                0.0f, 0.0f, 1.75f, std::nullopt, 0.0f, std::nullopt, Color(0.0f, 0.0f, 0.0f, 0.0f), false,
                                SkitCanvasUI::VIGNETTE);
}

SkitCanvasVisualTarget BackgroundSelectController::LeaveLook() {
  return SkitCanvasVisualTarget(SkitCanvasVisualTarget::EType::None, Color::Black(), Color::Black(), std::nullopt, 0.0f,
                                0.0f, 0.0f, 1.75f, std::nullopt, std::nullopt, std::nullopt, std::nullopt, true,
                                SkitCanvasUI::VIGNETTE);
}

// Brings the screen in: the stage is emptied and faded out first, then the panels animate on side
// by side, and the carousel is connected last. The state names are taken by value because the
// coroutine goes on using its parameters after it has been suspended.
engine::FrameTask BackgroundSelectController::OnStateFlowEnterState(std::string previousState, std::string) {
  co_await AppScreensManager::PreScreenEnterCoroutine(this);
  if (!_requiredData) {
    AppScreensManager::ReturnToMainMenu();
    co_return;
  }
  const bool comingFromCharacterSelect = previousState == AppScreensEnum::Name(EScreens::CharacterSelect);
  if (ButtonPrefabber* draw = _layout.DrawButtonPrefabber.Get()) {
    const std::optional<Cartoons::Genre> genre = Cartoons::CartoonMethods::Genre(_requiredData->Cartoon);
    draw->UpdateButtonStyle(draw->ButtonStyleType(), draw->Icon(), draw->Text(),
                            genre ? Cartoons::GenreMethods::GetButtonLightColor(*genre) : Color::White());
  }
  // Update does nothing until this target is set, so no card asks the stage for a setting before
  // this point.
  _visualTarget = EnterLook();
  if (SkitCanvasSceneController* stage = SkitCanvasSceneController::Instance()) {
    engine::FrameTask unset = stage->UnsetAndFadeOutCoroutine(*_visualTarget);
    // Waited for before the carousel gets its data, so that the cards' stage requests don't
    // overlap with the unloading of the previous setting.
    co_await std::move(unset);
  }
  // With the option off, the draw button's group is not animated on and keeps the alpha 0 given by
  // HidePanels.
  if (DevOptions::IsBackgroundDrawingEnabled) {
    if (auto* g = _layout.DrawButtonCanvasGroup.Get()) StartTask(UIUtils::AnimateOn(g, D::Right, Vec2(0.0f), 128.0f, false, 0.5f));
  }
  // The direction turns round for a return from character select and mirrors the exit, which uses
  // the opposite pair.
  if (auto* g = _layout.TitleCanvasGroup.Get()) {
    StartTask(UIUtils::AnimateOn(g, comingFromCharacterSelect ? D::Left : D::Right, Vec2(0.0f), 128.0f, true, 0.5f));
  }
  if (auto* g = _layout.ShadowsCanvasGroup.Get()) {
    StartTask(UIUtils::AnimateOn(g, D::None, Vec2(0.0f), 128.0f, true, AnimationConstants::DEFAULT_CAMERA_PAN_DURATION));
  }
  if (auto* g = _layout.BackgroundInfoCanvasGroup.Get()) UIUtils::SetAnimatedOnState(g, true);
  if (auto* g = _layout.ScrollerCanvasGroup.Get()) {
    StartTask(UIUtils::AnimateOn(g, D::Left, Vec2(0.0f), 2.0f * static_cast<float>(engine::Screen::width()), false,
                                 AnimationConstants::DEFAULT_CAMERA_PAN_DURATION));
  }
  if (auto* scroller = _layout.ScrollerController.Get()) {
    scroller->SetDataSource(this);
    // The handlers hold a checked reference, since the scroller could raise an event after this
    // screen is gone.
    engine::Ref<BackgroundSelectController> self(this);
    scroller->ItemClicked.Add(engine::WhileAlive(self, &BackgroundSelectController::OnItemClicked));
    scroller->ItemHighlighted.Add(engine::WhileAlive(self, &BackgroundSelectController::OnItemHighlighted));
    scroller->SelectionLost.Add(engine::WhileAlive(self, &BackgroundSelectController::OnSelectionLost));
    scroller->ItemHover.Add(engine::WhileAlive(self, &BackgroundSelectController::OnItemHover));
    // Comes after the data source and the handlers, so that events raised by the cut already reach
    // this screen.
    if (_initialBackgroundIndex >= 0) scroller->CutToItem(static_cast<float>(_initialBackgroundIndex));
  }
  if (GlobalUI* ui = GlobalUI::Instance()) {
    engine::Ref<BackgroundSelectController> self(this);
    ui->SetBackButtonCallback(
        engine::WhileAlive(self, &BackgroundSelectController::OnBack),
        D::Right, GlobalUI::EButtonTypes::BackArrow, UIStyles::EButtonStyles::GlobalNavLight, "");
  }
  AppScreensManager::PostScreenEnter(_eventSystem.Get(), true);
  _entered = true;
}

// Null when nothing is highlighted, and also when the scroller has no cell for the highlighted
// index, so callers have to check the result.
BackgroundCell* BackgroundSelectController::HighlightedCell() const {
  auto* scroller = _layout.ScrollerController.Get();
  if (!scroller || _currentHighlightedCellIndex == UNSELECTED) return nullptr;
  engine::SceneObject* cell = scroller->FindCell(_currentHighlightedCellIndex);
  return cell ? cell->GetComponent<BackgroundCell>() : nullptr;
}

// Per-frame work in two steps: keep the live views in line with the highlighted card, then
// complete a pending click. The stage starts loading as soon as a card is highlighted, while the
// cards' live views change only after the highlight has lasted longer than the delay.
void BackgroundSelectController::Update() {
  if (_isLeavingScreen || !_visualTarget || _currentHighlightedCellIndex == UNSELECTED) return;
  auto* scroller = _layout.ScrollerController.Get();
  BackgroundCell* card = HighlightedCell();
  if (!scroller || !card) return;
  SkitCanvasSceneController* stageController = SkitCanvasSceneController::Instance();
  SkitCanvas* stage = stageController ? stageController->SkitCanvas() : nullptr;
  if (engine::Time::realtimeSinceStartup() - _lastHighlightRealTime > DELAY_BEFORE_LIVE_PREIVEW) {
    // All cells are visited, not just the highlighted one, so that a card whose setting has left
    // the stage can hide its live view.
    for (auto* cell : scroller->sceneObject()->GetComponentsInChildren<BackgroundCell>()) {
      cell->UpdateLiveRender(card, stage, *_visualTarget);
    }
  } else if (!(stage && stage->Background() && stage->Background()->Id() == card->Background().Id)) {
    // The stage takes the setting down and up while the card settles; the
    // cards change only once the delay has passed.
    card->OnHighlighted(*_visualTarget);
  }
  // A click is held until the stage is shown with the clicked setting, the scroller is close
  // enough to its item and the live view has finished fading in. The card that then grows shows
  // the same picture as the stage behind it. Losing the selection before that drops the click.
  if (_clickedBackground && stageController && stageController->IsShown() && stage &&
      stage->IsBgLoaded(*_clickedBackground) && scroller->IsActiveItemWithinThreshold() && card->IsLivePreviewVisible()) {
    // Being within the threshold still allows a small offset; the cut removes it so that the card
    // grows from its exact place.
    scroller->CutToItem(static_cast<float>(scroller->ActiveItem()));
    // Copied out first, because the reset on the next line destroys the stored setting.
    const Cartoons::Background bg = *_clickedBackground;
    _clickedBackground.reset();
    UpdateForClick(bg, card);
  }
}

void BackgroundSelectController::OnItemHighlighted(int index) {
  _currentHighlightedCellIndex = index;
  // Restarts the delay, so scrolling quickly over several cards starts no live view for those
  // merely passed.
  _lastHighlightRealTime = engine::Time::realtimeSinceStartup();
  ReadSettingAhead(index);
}

// Loads the highlighted setting's scene object in advance and keeps hold of it. One load is kept
// at a time: a new highlight stops the running one and lets go of the earlier result. An index out
// of range or a setting already on the stage leaves nothing loading.
void BackgroundSelectController::ReadSettingAhead(int index) {
  _settingAheadLoad.Stop();
  _settingAhead.reset();
  const std::shared_ptr<Cartoons::IAssetProvider> provider = _content->AssetProvider;
  if (!provider || index < 0 || index >= GetItemCount()) return;
  const Cartoons::Background& bg = _backgrounds[static_cast<std::size_t>(index)];
  SkitCanvasSceneController* stage = SkitCanvasSceneController::Instance();
  if (stage && stage->SkitCanvas() && stage->SkitCanvas()->IsBgLoaded(bg)) return;
  engine::Ref<BackgroundSelectController> self(this);
  _settingAheadLoad = StartTask(provider->Get<engine::SceneObject>(
      bg.BundleName.value_or(""), [self](std::shared_ptr<engine::SceneObject> setting) {
        if (self) self->_settingAhead = std::move(setting);
      }));
}

void BackgroundSelectController::OnSelectionLost() {
  _currentHighlightedCellIndex = UNSELECTED;
  _clickedBackground.reset();
}

// A click on the card in the middle picks it, a click on another glides there. With an item width
// of 400, a card at x = -150 counts as the middle one, while a card at exactly 200 does not.
void BackgroundSelectController::OnItemClicked(engine::SceneObject* cell, int index) {
  auto* scroller = _layout.ScrollerController.Get();
  if (!scroller || !cell || _isLeavingScreen || index < 0 || index >= GetItemCount()) return;
  auto* rect = dynamic_cast<engine::ui::RectTransform*>(cell->transform());
  if (rect && std::abs(rect->anchoredPosition().x) < scroller->ItemWidth() / 2.0f) {
    ScrollingMachine::ScrollerControllerUtil::PlaySound(scroller);
    engine::Ref<BackgroundSelectController> self(this);
    ScrollingMachine::ScrollerControllerUtil::DOScrollerControllerPunch(cell->transform()).OnComplete([self, index] {
      // Only a card that is still the centred one is picked.
      if (!self || self->_isLeavingScreen || self->_currentHighlightedCellIndex != index) return;
      // Only a request: Update carries out the pick once the stage and the card are ready.
      self->_clickedBackground = self->_backgrounds[static_cast<std::size_t>(index)];
    });
  } else {
    scroller->GlideToItem(static_cast<float>(index), 0.25f);
  }
}

// Writes the choice to the scene, starts the card's growth and asks for character select. The
// picked flag stops a second run from clearing and saving again, and is released when the screen
// change is refused.
void BackgroundSelectController::UpdateForClick(const Cartoons::Background& bg, BackgroundCell* card) {
  if (_picked || !_requiredData) return;
  _picked = true;
  Cartoons::CartoonQueries db = Cartoons::AppDatabase().cartoons;
  // A reference into the held record, so the new BackgroundId is also in the scene handed to the
  // next screen.
  Cartoons::CartoonScene& scene = _requiredData->Scene;
  db.ClearRecording(scene);
  scene.BackgroundId = bg.Id;
  db.Save(scene);
  if (engine::ui::Image* badge = card->Badge()) {
    platform::tween::FadeTo(badge, 0.0f, 0.25f);
  }
  engine::Ref<BackgroundSelectController> self(this);
  // The exit coroutine waits on this flag. The callback also runs when the growth is stopped or
  // replaced, so an interrupted growth ends that wait as well.
  card->ScaleToFillScreen([self] {
    if (self) self->_waitForScalingThumbnail = false;
  });
  if (!Cartoons::BackgroundMethods::IsCustom(bg)) {
    ILogMethods::LogEvent(Qanalytics::Log::Instance(), QanalyticsEvents::Background::CATEGORY,
                          QanalyticsEvents::Background::STOCK,
                          Qanalytics::StringParameters{{"settingSlug", TextUtils::GetSlug(bg.BundleName.value_or(""))}});
  }
  ILogMethods::LogEvent(Qanalytics::Log::Instance(), QanalyticsEvents::Background::CATEGORY,
                        QanalyticsEvents::Background::NUMBER_SEEN,
                        Qanalytics::IntParameters{{"numberSettingsSeen", static_cast<int>(_shownBackgroundIds.size())}});
  // Set before the request, so that Update and the click handlers are already shut off while it
  // runs.
  _isLeavingScreen = true;
  const bool accepted = AppScreensManager::ProceedToScreen(
      EScreens::CharacterSelect,
      std::make_shared<CharacterSelectRequiredData>(_requiredData->Cartoon, scene, std::vector<int>{}, std::nullopt));
  if (!accepted) {
    _isLeavingScreen = false;
    _picked = false;
  }
}

// Shows the title and playset of the hovered setting: the info panel fades out, the text is
// changed while it is invisible, and it fades in again. Indices without a cell are ignored and not
// counted as seen.
void BackgroundSelectController::OnItemHover(int index) {
  auto* scroller = _layout.ScrollerController.Get();
  if (!scroller || index < 0 || index >= GetItemCount() || !scroller->FindCell(index)) return;
  const Cartoons::Background bg = _backgrounds[static_cast<std::size_t>(index)];
  // The edit and delete actions work on the hovered setting, so they stay off until the panel
  // shows its text.
  if (auto* actions = _layout.CustomBackgroundActionsGroup.Get()) actions->SetInteractable(false);
  if (auto* info = _layout.BackgroundInfoCanvasGroup.Get()) {
    // Ends the fade of the previous hover; otherwise its callback could put the older text back
    // over the newer one.
    _infoSequence.Kill();
    engine::Ref<BackgroundSelectController> self(this);
    const bool custom = Cartoons::BackgroundMethods::IsCustom(bg);
    _infoSequence = platform::tween::Tweens::NewSequence();
    _infoSequence.Append(platform::tween::FadeTo(info, 0.0f, AnimationConstants::DEFAULT_ANIMATION_DURATION))
        .AppendCallback([self, bg, custom] {
          // The setting was captured by value, since the list can be rebuilt during the fade, and
          // the screen itself may be gone by now.
          if (!self) return;
          if (auto* t = self->_layout.SelectedBackgroundTitle.Get()) t->SetTextString(bg.HumanReadableName_en.value_or(""));
          if (auto* t = self->_layout.SelectedBackgroundPlayset.Get()) t->SetTextString(bg.PlaysetName.value_or(""));
          if (auto* actions = self->_layout.CustomBackgroundActionsGroup.Get()) {
            actions->SetInteractable(true);
            // Stock settings can't be edited or deleted, so the group is switched on for custom
            // ones only.
            actions->sceneObject()->SetActive(custom);
          }
        })
        .Append(platform::tween::FadeTo(info, 1.0f, AnimationConstants::DEFAULT_ANIMATION_DURATION))
        .SetEase(AnimationConstants::ONSCREEN_TWEEN_EASE())
        .SetTarget(info);
  }
  // Collected for the number sent with the analytics event when a setting is picked.
  _shownBackgroundIds.insert(bg.Id);
}

// Fills a cell for the given index on behalf of the scroller. The thumbnail cache belongs to the
// screen and is passed to each card, so a thumbnail loaded for one can be used again by another.
void BackgroundSelectController::SetupCell(engine::SceneObject* cell, int index) {
  auto* card = cell ? cell->GetComponent<BackgroundCell>() : nullptr;
  if (!card || index < 0 || index >= GetItemCount()) return;
  const Cartoons::Background& bg = _backgrounds[static_cast<std::size_t>(index)];
  std::optional<std::string> badge;
  try {
    badge = CalcBadgeResourceName(bg);
  } catch (const std::exception& e) {
    // A broken badge table costs the card its badge but not its thumbnail or its place in the
    // carousel.
    Log::Exception(e);
  }
  card->SetupCell(*_content, bg, &_thumbnailCache, _layout.ShadowYAnchor.Get(), badge);
}

bool BackgroundSelectController::CellContainsPoint(engine::SceneObject* cell, const engine::Vector3& point) {
  auto* card = cell ? cell->GetComponent<BackgroundCell>() : nullptr;
  return card && card->ContainsPoint(point);
}

// --- Drawing, editing, deleting ----------------------------------------------------------------

std::optional<Cartoons::Background> BackgroundSelectController::HoveredBackground() const {
  auto* scroller = _layout.ScrollerController.Get();
  if (!scroller) return std::nullopt;
  const int index = scroller->HoverItem();
  if (index < 0 || index >= static_cast<int>(_backgrounds.size())) return std::nullopt;
  return _backgrounds[static_cast<std::size_t>(index)];
}

// Stores the outcome of a screen request: an accepted one keeps input shut off, a refused one
// opens it again.
void BackgroundSelectController::Leave(bool accepted) { _isLeavingScreen = accepted; }

void BackgroundSelectController::OnDrawBackgroundClicked() {
  if (_isLeavingScreen || !_requiredData) return;
  // The drawing screen's callback may run after this screen is gone, so it gets its own copy of
  // the record and calls a static method.
  const RequiredData record = *_requiredData;
  _isLeavingScreen = true;
  Leave(DrawBackgroundController::ProceedToScreen([record](int id) { OnDrawingBackgroundFinished(id, record); }));
}

void BackgroundSelectController::OnEditClicked() {
  if (_isLeavingScreen || !_requiredData) return;
  const std::optional<Cartoons::Background> bg = HoveredBackground();
  if (!bg) return;
  const RequiredData record = *_requiredData;
  _isLeavingScreen = true;
  Leave(DrawBackgroundController::ProceedToScreen(*bg, [record](int id) { OnDrawingBackgroundFinished(id, record); }));
}

// Runs when drawing ends, without needing a live instance of this screen. An id of 0 or below
// means no setting came out of it and reopens this screen with the same record; a positive id is
// saved to the scene and leads straight on to character select.
void BackgroundSelectController::OnDrawingBackgroundFinished(int newBgId, const RequiredData& requiredData) {
  if (newBgId <= 0) {
    ProceedToScreen(requiredData.Cartoon, requiredData.Scene);
    return;
  }
  Cartoons::CartoonScene scene = requiredData.Scene;
  scene.BackgroundId = newBgId;
  Cartoons::AppDatabase().cartoons.Save(scene);
  AppScreensManager::ProceedToScreen(EScreens::CharacterSelect, std::make_shared<CharacterSelectRequiredData>(
                                                                      requiredData.Cartoon, scene, std::vector<int>{}, std::nullopt));
}

// Deletes the hovered custom setting after confirmation. The alert stays open while the carousel
// may move on, so the setting is copied when the button is pressed and that copy is the one
// deleted.
void BackgroundSelectController::OnDeleteClicked() {
  if (_isLeavingScreen) return;
  std::optional<Cartoons::Background> bg = HoveredBackground();
  if (!bg) return;
  if (!Cartoons::BackgroundMethods::IsCustom(*bg)) {
    Log::Warning("Attempt to delete non-custom background.");
    return;
  }
  engine::Ref<BackgroundSelectController> self(this);
  Alert::Present("DeleteOrCancelAlert", Localized::Str(DELETE_TITLE), Localized::Str(DELETE_MESSAGE), "",
                 [self, setting = *bg]() mutable {
                   Cartoons::BackgroundMethods::Delete(setting);
                   // The delete itself goes ahead even if the screen has closed in the meantime;
                   // just the refresh needs the screen.
                   if (!self) return;
                   // The list must be rebuilt before the scroller resets, because the scroller
                   // reads its items from this data source.
                   self->PopulateBackground();
                   if (auto* scroller = self->_layout.ScrollerController.Get()) {
                     scroller->ResetScrollingMachine();
                     // The info panel may still show the deleted setting, so it is refreshed for
                     // whatever is hovered now. An index that is out of range is ignored there.
                     self->OnItemHover(scroller->HoverItem());
                   }
                   ILogMethods::LogEvent(Qanalytics::Log::Instance(), QanalyticsEvents::Background::CATEGORY,
                                         QanalyticsEvents::Background::DELETED_SAVED_BACKGROUND);
                 });
}

void BackgroundSelectController::OnBack() {
  if (_isLeavingScreen || !_requiredData) return;
  _isLeavingScreen = true;
  Leave(AppScreensManager::ProceedToScreen(EScreens::StoryArc,
                                           std::make_shared<StoryArcRequiredData>(_requiredData->Cartoon)));
}

// --- Leaving ------------------------------------------------------------------------------------

engine::FrameTask BackgroundSelectController::StopAndPositionLoopingCamera() {
  SkitCanvasSceneController* controller = SkitCanvasSceneController::Instance();
  SkitCanvas* stage = controller ? controller->SkitCanvas() : nullptr;
  if (!stage || !stage->Background()) co_return;
  Background* setting = stage->Background();
  // Switched off before the camera position is read, because the marker's looping move drives the
  // camera rig and would work against the pan.
  if (engine::SceneObject* marker = setting->RenderCameraMarker()) marker->SetActive(false);
  if (!setting->CurrentLocation()) co_return;
  const engine::Vector3 from = stage->CameraPosition();
  engine::Vector3 to = from;
  // Just the depth is replaced before clamping. The clamp can still shift the other axes to keep
  // the camera within bounds.
  to.z = setting->CurrentLocation()->CameraStartZ();
  to = stage->GetClampedCameraPosition(to, true);
  engine::Ref<SkitCanvas> stageRef(stage);
  engine::FrameTask pan = Vorlo::Core::AnimUtils::Extensions::GenericTweenerExtensions::SetGenericTweener(
      stage->sceneObject(), AnimationConstants::DEFAULT_CAMERA_PAN_DURATION, &AnimationConstants::ONSCREEN_TWEEN_CURVE,
      [stageRef, from, to](float t) {
        // A straight blend between the two positions: from z = -10 to z = -6, t = 0.5 gives z =
        // -8. The stage is checked on each step, as it could be destroyed during the pan.
        if (stageRef) stageRef->SetCameraPosition(from + (to - from) * t);
      });
  co_await std::move(pan);
}

// Takes the panels off together, waits for them, then hands the stage over. Towards character
// select the stage is faded in with the chosen setting; towards any other screen it is emptied and
// faded out.
engine::FrameTask BackgroundSelectController::OnStateFlowExitState(std::string, std::string nextState) {
  AppScreensManager::PreScreenExit(_eventSystem.Get());
  _isLeavingScreen = true;
  const bool goingToCharacterSelect = nextState == AppScreensEnum::Name(EScreens::CharacterSelect);
  std::vector<engine::TaskHandle> running;
  // The carousel is not animated off on the way to character select, because the picked card is
  // growing there to fill the screen.
  if (goingToCharacterSelect) {
    running.push_back(StartTask(StopAndPositionLoopingCamera()));
  } else if (auto* g = _layout.ScrollerCanvasGroup.Get()) {
    running.push_back(
        StartTask(UIUtils::AnimateOff(g, D::Right, 2.0f * static_cast<float>(engine::Screen::width()), false, 0.5f)));
  }
  if (auto* g = _layout.DrawButtonCanvasGroup.Get()) {
    running.push_back(StartTask(UIUtils::AnimateOff(g, D::Left, UIUtils::GetDistanceToOffscreen(g, D::Left), false, 0.5f)));
  }
  if (auto* g = _layout.TitleCanvasGroup.Get()) {
    running.push_back(StartTask(UIUtils::AnimateOff(g, goingToCharacterSelect ? D::Right : D::Left, 128.0f, true, 0.5f)));
  }
  if (auto* g = _layout.BackgroundInfoCanvasGroup.Get()) {
    running.push_back(StartTask(UIUtils::AnimateOff(g, D::None, 128.0f, true, 0.5f)));
  }
  if (auto* g = _layout.ShadowsCanvasGroup.Get()) {
    running.push_back(
        StartTask(UIUtils::AnimateOff(g, D::None, 128.0f, true, AnimationConstants::DEFAULT_CAMERA_PAN_DURATION)));
  }
  // The tasks already run side by side, so waiting for them one after another takes as long as the
  // longest, not the sum.
  for (auto& task : running) {
    auto ended = engine::Until([task] { return !task.IsRunning(); });
    co_await std::move(ended);
  }
  SkitCanvasSceneController* stage = SkitCanvasSceneController::Instance();
  if (!stage) co_return;
  if (goingToCharacterSelect) {
    WaitWhile shown("BackgroundSelectScreenExit.WaitForSkitCanvasReady", [stage] { return !stage->IsShown(); }, 5.0f);
    co_await std::move(shown);
    engine::Ref<BackgroundSelectController> self(this);
    // The stage look may change only after the card has finished growing, or the change would show
    // around its edges. If the screen is destroyed, the condition turns false and the wait ends.
    WaitWhile scaling("BackgroundSelectScreenExit.WaitForScalingThumbnail",
                      [self] { return self && self->_waitForScalingThumbnail; }, 5.0f);
    co_await std::move(scaling);
    engine::FrameTask fade = stage->FadeInCoroutine(CharacterSelectLook());
    co_await std::move(fade);
  } else {
    engine::FrameTask fade = stage->UnsetAndFadeOutCoroutine(LeaveLook());
    co_await std::move(fade);
  }
}

}  // namespace Skitmaster
