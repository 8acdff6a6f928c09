/*
 * Runs the screen where a cast is picked for a scene, using two linked carousels, one of
 * characters and one of playsets, and a strip of chosen medallions. ScreenStart pops the
 * handed-over data, builds the sorted carousel lists and fills the strip; the enter and exit
 * coroutines then animate the panels and the stage. Taps and drags add to _selection, which is
 * laid out again after a change and passed on as ids when the user goes forward. Side trips to
 * draw or customise a character come back through a static callback that opens this screen anew
 * with an updated cast. _leaving blocks input once a move to another screen has been accepted.
 */
#include "screens/character_select/character_select_controller.h"

#include <algorithm>
#include <map>

#include "bridge/analytics/events.h"
#include "bridge/analytics/log.h"
#include "data/db/app_queries.h"
#include "data/db/cartoon_methods.h"
#include "data/db/character_methods.h"
#include "data/db/genre_methods.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "framework/anim/animation_constants.h"
#include "framework/build_settings/dev_options.h"
#include "framework/localisation/localized.h"
#include "framework/objects/transform_extensions.h"
#include "platform/tween/ui_tweens.h"
#include "screens/background_select/background_select_controller.h"
#include "screens/character_select/character_select_cells.h"
#include "screens/character_select/selected_character.h"
#include "screens/customize/customize_character_controller.h"
#include "screens/draw_character/draw_character_controller.h"
#include "screens/record/animation_controller.h"
#include "stage/canvas/skit_canvas_scene_controller.h"
#include "ui/globalui/global_ui.h"
#include "ui/motion/ui_utils.h"
#include "ui/widgets/widgets.h"

namespace Skitmaster {

using engine::Color;
using engine::Log;
using Vec2 = engine::Vector2;
using D = UIUtils::EDirection;
using Qanalytics::Extensions::ILogMethods;
using ScrollingMachine::ScrollerController;

// --- Hand-over ---------------------------------------------------------------------------------

bool CharacterSelectController::ProceedToScreen(const Cartoons::Cartoon& cartoon, const Cartoons::CartoonScene& scene,
                                                std::vector<int> characters, std::optional<int> glideToCharId) {
  return AppScreensManager::ProceedToScreen(
      SCREEN_NAME, std::make_shared<RequiredData>(cartoon, scene, std::move(characters), glideToCharId));
}

std::shared_ptr<CharacterSelectController::RequiredData> CharacterSelectController::MockRequiredData() {
  Cartoons::AppQueries db = Cartoons::AppDatabase();
  const std::optional<Cartoons::Background> visible = db.backgrounds.FirstVisible();
  auto made = db.cartoons.MakeStandAloneScene(visible ? visible->Id : 0);
  return made ? std::make_shared<RequiredData>(made->first, made->second, std::vector<int>{}, std::nullopt) : nullptr;
}

// --- Carousel data -------------------------------------------------------------------------------

std::vector<CharacterSelectController::PlaysetCellInfo> CharacterSelectController::CreatePlaysetScrollerData(
    const std::vector<Cartoons::Playset>& playsets, int numContinuity, int backgroundPlaysetId) {
  std::vector<PlaysetCellInfo> out;
  // The recent group must go in first, because the loop below reaches it through out.front(). It
  // is left out when there are no continuity characters, so the list never shows an empty group.
  if (numContinuity > 0) out.emplace_back(Localized::Str(RECENT), true);
  for (const auto& p : playsets) {
    out.emplace_back(p);
    // The recent group borrows the sort key of the background's playset, and the sort in
    // LoadScrollerData lets the group win ties. With keys 10, 20 and 30 and a background playset
    // at 20, the order becomes 10, recent, 20, 30. If that playset isn't in the list, the group
    // keeps the key it was built with.
    if (numContinuity > 0 && p.Id == backgroundPlaysetId) out.front().UISortKey = p.UISortKey;
  }
  return out;
}

void CharacterSelectController::SetCharacterScrollerPlaysetMemberships(
    std::vector<CharacterCellInfo>& characters, const std::vector<Cartoons::CharacterPlaysetMembership>& memberships,
    int numContinuity) {
  std::map<int, int> playsetOf;
  // std::map::emplace does nothing when the key exists, so a character in playsets 3 and 5, listed
  // in that order, is filed under 3.
  for (const auto& m : memberships) playsetOf.emplace(m.CharacterId, m.PlaySetId);  // the first membership counts
  for (int i = 0; i < static_cast<int>(characters.size()); ++i) {
    CharacterCellInfo& info = characters[static_cast<std::size_t>(i)];
    // Continuity characters are recognised by position alone: they must still fill the first
    // numContinuity places. That is why this runs before LoadScrollerData sorts the characters.
    if (i < numContinuity) {
      info.IsContinuityCharacter = true;
      // No real playset id here, so the copy in the recent group isn't mistaken for the same
      // character's ordinary entry.
      info.PlaysetId = INVALID_PLAYSET_ID;
      continue;
    }
    info.IsContinuityCharacter = false;
    auto it = playsetOf.find(info.Character.Id);
    if (it == playsetOf.end()) {
      info.PlaysetId = INVALID_PLAYSET_ID;
      Log::Warning("Unable to find playset ID for character: " + info.Character.ToString());
    } else {
      info.PlaysetId = it->second;
    }
  }
}

// Place of a character's group in the playset list: the recent group for a continuity character,
// otherwise the playset with its id. Returns -1 with a warning if neither is there. The result is
// a position, so it holds only while the playset list keeps its order.
int CharacterSelectController::GetPlaysetScrollerIndex(const std::vector<PlaysetCellInfo>& playsets,
                                                       const CharacterCellInfo& info) {
  for (int i = 0; i < static_cast<int>(playsets.size()); ++i) {
    const PlaysetCellInfo& p = playsets[static_cast<std::size_t>(i)];
    if (info.IsContinuityCharacter ? p.IsContinuityGrouping : p.Id == info.PlaysetId) return i;
  }
  Log::Warning("Couldn't find a playset for character named: " + info.Character.HumanReadableName_en.value_or(""));
  return -1;
}

// The reverse of GetPlaysetScrollerIndex: the first character of a group. Characters are sorted by
// group, so this is also where the group begins in the carousel. Returns -1 when the group has no
// character. An ordinary character never matches the recent group, even if the ids happen to be
// equal.
int CharacterSelectController::GetCharacterScrollerIndex(const std::vector<CharacterCellInfo>& characters,
                                                         const PlaysetCellInfo& info) {
  for (int i = 0; i < static_cast<int>(characters.size()); ++i) {
    const CharacterCellInfo& c = characters[static_cast<std::size_t>(i)];
    const bool matches = c.IsContinuityCharacter ? (info.IsContinuityGrouping || info.Id == c.PlaysetId)
                                                 : (!info.IsContinuityGrouping && info.Id == c.PlaysetId);
    if (matches) return i;
  }
  return -1;
}

// Builds both lists from the database in steps that depend on each other: collect the characters,
// drop unused playsets, find the background's playset, tag each character with its group, sort the
// playsets, then sort the characters by the place of their playset. Touches no member, so
// SetupScrollerData can swap in a complete result.
CharacterSelectController::ScrollerData CharacterSelectController::LoadScrollerData(const Cartoons::Cartoon& cartoon,
                                                                                    const Cartoons::CartoonScene& scene) {
  Cartoons::CharacterQueries db = Cartoons::AppDatabase().characters;
  std::vector<Cartoons::Character> visible;
  std::map<int, const Cartoons::Character*> byId;
  for (auto& ch : db.All()) {
    if (!ch.IsHidden) visible.push_back(std::move(ch));
  }
  // Filled only after visible has its final size: the map holds pointers into that vector, and a
  // later push_back could move the elements and leave them dangling.
  for (const auto& ch : visible) byId[ch.Id] = &ch;
  // The cast of the cartoon's other recorded scenes, each once.
  std::vector<Cartoons::Character> continuity;
  std::set<int> seen;
  for (const auto& other : Cartoons::CartoonMethods::Scenes(cartoon)) {
    if (other.Id == scene.Id) continue;
    for (int id : Cartoons::CartoonSceneMethods::Characters(other)) {
      auto it = byId.find(id);
      // Hidden characters aren't in byId and drop out here; insert reports false for an id already
      // taken. If other scenes have casts {4, 7} and {7, 9}, and 9 is hidden, continuity becomes
      // 4, 7.
      if (it == byId.end() || !seen.insert(id).second) continue;
      continuity.push_back(*it->second);
    }
  }
  const int numContinuity = static_cast<int>(continuity.size());
  ScrollerData data;
  // Continuity goes in front, as the tagging step expects. These characters are then listed again
  // with the visible ones, so a recent character has two entries: one in the recent group and one
  // in its own playset.
  for (auto& ch : continuity) data.Characters.emplace_back(std::move(ch));
  for (const auto& ch : visible) data.Characters.emplace_back(ch);

  const std::vector<Cartoons::Playset> playsets = db.Playsets();
  std::set<int> playsetIds, characterIds;
  for (const auto& p : playsets) playsetIds.insert(p.Id);
  for (const auto& c : data.Characters) characterIds.insert(c.Character.Id);
  std::vector<Cartoons::CharacterPlaysetMembership> memberships;
  for (auto& m : db.PlaysetMemberships()) {
    // Both ends of a membership must be known. Without this, a character's first membership could
    // point at a playset that isn't in the list, and it would be filed under a group that can't be
    // found.
    if (characterIds.count(m.CharacterId) && playsetIds.count(m.PlaySetId)) memberships.push_back(std::move(m));
  }
  std::set<int> used;
  for (const auto& m : memberships) used.insert(m.PlaySetId);
  std::vector<Cartoons::Playset> kept;
  for (const auto& p : playsets) {
    // A playset that no listed character belongs to would give the playset carousel an entry with
    // nothing to scroll to.
    if (used.count(p.Id)) kept.push_back(p);
  }

  const std::optional<Cartoons::Background> setting = Cartoons::CartoonSceneMethods::Background(scene);
  if (!setting) {
    Log::Error("CharacterSelectController: scene " + std::to_string(scene.Id) + " has no setting");
  } else {
    const std::string name = setting->PlaysetName.value_or("");
    Log::Info("backgroundPlaysetName = " + name);
    for (const auto& p : playsets) {
      // The background refers to its playset by English name, not by id, so the link depends on
      // the two strings being identical. The first match wins.
      if (p.HumanReadableName_en.value_or("") == name) {
        data.BackgroundPlaysetId = p.Id;
        break;
      }
    }
    if (data.BackgroundPlaysetId == INVALID_PLAYSET_ID) Log::Warning("Could not find playset named: " + name);
  }

  // Must come before both sorts, while the continuity characters are still at the front.
  SetCharacterScrollerPlaysetMemberships(data.Characters, memberships, numContinuity);
  data.Playsets = CreatePlaysetScrollerData(kept, numContinuity, data.BackgroundPlaysetId);
  std::stable_sort(data.Playsets.begin(), data.Playsets.end(), [](const PlaysetCellInfo& a, const PlaysetCellInfo& b) {
    if (a.UISortKey != b.UISortKey) return a.UISortKey < b.UISortKey;
    // On equal sort keys the recent group goes ahead of the playset whose key it borrowed; the id
    // then settles ties between ordinary playsets.
    if (a.IsContinuityGrouping != b.IsContinuityGrouping) return a.IsContinuityGrouping;
    return a.Id < b.Id;
  });
  // Each item's playset place once, then a stable sort.
  std::vector<std::pair<int, std::size_t>> keys;
  keys.reserve(data.Characters.size());
  for (std::size_t i = 0; i < data.Characters.size(); ++i) {
    // Needs the playsets in their final order, since the key is a position in that list. A
    // character without a group gets -1 and so comes before all the groups.
    keys.emplace_back(GetPlaysetScrollerIndex(data.Playsets, data.Characters[i]), i);
  }
  // Sorts small pairs of group place and character index, leaving the characters where they are
  // while the comparator reads them. Example: characters 0, 1 and 2 in groups 1, 0 and 1 with sort
  // keys 5, 9 and 2 come out as 1, 2, 0: group 0 first, then key 2 before key 5.
  std::stable_sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    const Cartoons::Character& ca = data.Characters[a.second].Character;
    const Cartoons::Character& cb = data.Characters[b.second].Character;
    if (ca.UISortKey != cb.UISortKey) return ca.UISortKey < cb.UISortKey;
    return ca.Id < cb.Id;
  });
  std::vector<CharacterCellInfo> ordered;
  ordered.reserve(keys.size());
  for (const auto& k : keys) ordered.push_back(data.Characters[k.second]);
  data.Characters = std::move(ordered);
  return data;
}

// Replaces both lists and the background's playset together, so positions in one list stay valid
// against the other. The carousels read these vectors through their data sources, so after a
// reload they must be reset, as DeleteCharacter does. Without required data the old lists stay.
void CharacterSelectController::SetupScrollerData() {
  if (!_requiredData) return;
  ScrollerData data = LoadScrollerData(_requiredData->Cartoon, _requiredData->Scene);
  _characterScrollerData = std::move(data.Characters);
  _playsetScrollerData = std::move(data.Playsets);
  _backgroundPlaysetId = data.BackgroundPlaysetId;
}

// Works a drawn or customised character into the cast. A new one is appended; an edited one takes
// over the place of the character it came from. With cast {4, 7, 9}, new id 12 and edited id 7,
// the result is {4, 12, 9}; with INVALID_CHAR_ID it is {4, 7, 9, 12}. An edited character that
// isn't in the cast changes nothing, and neither does a new id of 0 or less.
std::vector<int> CharacterSelectController::CalcSelectionWithCustomCharacter(std::vector<int> selection, int newId,
                                                                             int editedId) {
  if (newId <= 0) {
    Log::Error("customization failed");
    return selection;
  }
  if (editedId == INVALID_CHAR_ID) {
    selection.push_back(newId);
    return selection;
  }
  auto it = std::find(selection.begin(), selection.end(), editedId);
  if (it != selection.end()) *it = newId;
  return selection;
}

// --- Screen --------------------------------------------------------------------------------------

void CharacterSelectController::HidePanels() {
  if (auto* g = _layout.RootCanvasGroup.Get()) g->SetAlpha(0.0f);
  if (auto* g = _layout.BottomCanvasGroup.Get()) g->SetAlpha(0.0f);
}

void CharacterSelectController::ScreenAwake() { HidePanels(); }

void CharacterSelectController::SetLayout(Layout layout) {
  _layout = std::move(layout);
  HidePanels();
}

void CharacterSelectController::ScreenStart() {
  RequiredDataManager* store = RequiredDataManager::Instance();
  _requiredData = store ? store->Pop<RequiredData>() : nullptr;
  if (!_requiredData) {
    Log::Warning("character select has no scene");
    _requiredData = MockRequiredData();
  }
  // With no data even from the fallback, nothing is wired up; the enter coroutine sees the same
  // null pointer and leaves.
  if (!_requiredData) return;
  _shownCharacterIds.clear();
  const std::optional<Cartoons::Genre> genre = Cartoons::CartoonMethods::Genre(_requiredData->Cartoon);
  _genreButtonColor = genre ? Cartoons::GenreMethods::GetButtonLightColor(*genre) : Color::White();
  // The lists must be filled before the data sources are attached below, because the count and
  // setup callbacks read them.
  SetupScrollerData();

  // The carousel events are bound through this reference with WhileAlive, so that an event
  // arriving after the controller is gone doesn't call into it.
  engine::Ref<CharacterSelectController> self(this);
  _characterSource.GetItemCountFunc = [this] { return static_cast<int>(_characterScrollerData.size()); };
  _characterSource.SetupCellFunc = [this](engine::SceneObject* cell, int index) { SetupCharacterCell(cell, index); };
  _characterSource.CellContainsPointFunc = [](engine::SceneObject* cell, const engine::Vector3& p) {
    auto* c = cell ? cell->GetComponent<TitledImageCell>() : nullptr;
    return c && c->ContainsPoint(p);
  };
  _playsetSource.GetItemCountFunc = [this] { return static_cast<int>(_playsetScrollerData.size()); };
  _playsetSource.SetupCellFunc = [this](engine::SceneObject* cell, int index) { SetupPlaysetCell(cell, index); };
  _playsetSource.CellContainsPointFunc = [](engine::SceneObject* cell, const engine::Vector3& p) {
    auto* c = cell ? cell->GetComponent<PlaysetCell>() : nullptr;
    return c && c->ContainsPoint(p);
  };
  if (auto* characters = _layout.CharacterScrollerController.Get()) {
    characters->ItemClicked.Add(engine::WhileAlive(self, &CharacterSelectController::OnCharacterClicked));
    characters->ItemDragged.Add(engine::WhileAlive(self, &CharacterSelectController::OnCharacterDragged));
    characters->ItemHover.Add(engine::WhileAlive(self, &CharacterSelectController::OnCharacterHover));
    characters->PointerDown.Add(engine::WhileAlive(self, &CharacterSelectController::OnCharacterPointerDown));
    characters->SetDataSource(&_characterSource);
  }
  if (auto* playsets = _layout.PlaysetScrollerController.Get()) {
    playsets->ItemClicked.Add(engine::WhileAlive(self, &CharacterSelectController::OnPlaysetClicked));
    playsets->ItemHover.Add(engine::WhileAlive(self, &CharacterSelectController::OnPlaysetHover));
    playsets->PointerDown.Add(engine::WhileAlive(self, &CharacterSelectController::OnPlaysetPointerDown));
    playsets->SetDataSource(&_playsetSource);
  }

  // The cast handed over, skipping ids whose character is gone, at most seven.
  for (int id : _requiredData->Characters) {
    if (static_cast<int>(_selection.size()) >= MAX_NUM_CHARACTERS) {
      Log::Warning("CharacterSelectController: more than " + std::to_string(MAX_NUM_CHARACTERS) +
                   " characters handed over; the rest are left out");
      break;
    }
    if (!Cartoons::AppDatabase().characters.Find(id)) {
      Log::Warning("CharacterSelectController: no character with id " + std::to_string(id) + "; left out of the cast");
      continue;
    }
    // Create takes the template by reference, so without one the cast stays empty.
    if (!_layout.CharacterPogTemplate) break;
    _selection.emplace_back(SelectedCharacter::Create(this, id, *_layout.CharacterPogTemplate));
  }
  // Duration zero: the handed-over cast is placed at once, with no glide on opening.
  LayoutSelection(0.0f);
  ILogMethods::LogEvent(Qanalytics::Log::Instance(), QanalyticsEvents::Characters::CATEGORY,
                        QanalyticsEvents::Characters::ENTER);
}

SkitCanvasVisualTarget CharacterSelectController::ShowLook() {
  return SkitCanvasVisualTarget(SkitCanvasVisualTarget::EType::None, Color(0.5f, 0.5f, 0.5f, 1.0f), std::nullopt,
                                std::nullopt, 0.0f, 0.0f, 0.0f, 1.75f, std::nullopt, std::nullopt, std::nullopt,
                                std::nullopt, false, SkitCanvasUI::ColorPreMultiply);
}

// Black counterpart of ShowLook. The exit coroutine uses it twice, as the fade's target and as the
// look it waits for, so both uses must get the same values.
SkitCanvasVisualTarget CharacterSelectController::ExitLook() {
  return SkitCanvasVisualTarget(SkitCanvasVisualTarget::EType::None, Color::Black(), std::nullopt, std::nullopt, 0.0f,
                                0.0f, 0.0f, 1.75f, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false,
                                SkitCanvasUI::ColorPreMultiply);
}

// Starts the stage fade and the panel animations side by side, waits for them all, and only then
// offers the navigation buttons and marks the screen as entered.
engine::FrameTask CharacterSelectController::OnStateFlowEnterState(std::string, std::string) {
  co_await AppScreensManager::PreScreenEnterCoroutine(this);
  if (!_requiredData) {
    AppScreensManager::ReturnToMainMenu();
    co_return;
  }
  std::vector<engine::TaskHandle> running;
  SkitCanvasSceneController* stage = SkitCanvasSceneController::Instance();
  const std::optional<Cartoons::Background> setting = Cartoons::CartoonSceneMethods::Background(_requiredData->Scene);
  if (stage && setting) {
    // The hide look is the look's default: not given.
    const SkitCanvasVisualTarget hide(SkitCanvasVisualTarget::EType::None, std::nullopt, std::nullopt, std::nullopt, 0.0f,
                                      0.0f, 0.0f, 1.75f, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false,
                                      SkitCanvasUI::ColorPreMultiply);
    running.push_back(StartTask(stage->SetAndFadeInCoroutine(*setting, ShowLook(), [](SkitCanvas*) {}, hide)));
  }
  // A character to glide to, such as one just drawn, takes precedence over the background's
  // playset. The priority is set before the jump to say which of the two linked carousels leads.
  // With neither target the carousels stay where they are.
  if (_requiredData->GlideToCharId) {
    _linkedScrollerWithPriority = ELinked::Characters;
    JumpToCharacterId(*_requiredData->GlideToCharId);
  } else if (_backgroundPlaysetId != INVALID_PLAYSET_ID) {
    _linkedScrollerWithPriority = ELinked::Playsets;
    JumpToPlaysetId(_backgroundPlaysetId);
  } else {
    Log::Info("No character or playset to select.");
  }
  if (auto* g = _layout.RootCanvasGroup.Get()) running.push_back(StartTask(UIUtils::AnimateOn(g, D::Right, Vec2(0.0f), 128.0f, true, 0.5f)));
  if (auto* g = _layout.DrawCharacterButtonCanvasGroup.Get()) {
    // Switched both ways, so the button's object is also turned off when drawing is disabled, and
    // no animation is started for it.
    g->sceneObject()->SetActive(DevOptions::IsCharacterDrawingEnabled);
    if (DevOptions::IsCharacterDrawingEnabled) {
      if (ButtonPrefabber* draw = _layout.DrawCharacterButton.Get()) {
        draw->UpdateButtonStyle(draw->ButtonStyleType(), draw->Icon(), draw->Text(), _genreButtonColor);
      }
      running.push_back(StartTask(UIUtils::AnimateOn(g, D::Right, Vec2(-28.0f, -96.6f), 128.0f, false, 0.5f)));
    }
  }
  if (auto* g = _layout.BottomCanvasGroup.Get()) {
    const float distance = UIUtils::GetDistanceToOnscreen(g, D::Up, Vec2(0.0f, 250.0f));
    running.push_back(StartTask(UIUtils::AnimateOn(g, D::Up, Vec2(0.0f), distance, false, 0.5f)));
  }
  // The tasks already run in parallel, so awaiting them in turn costs only as long as the slowest:
  // one that ended earlier meets its condition at once.
  for (auto& task : running) {
    auto ended = engine::Until([task] { return !task.IsRunning(); });
    co_await std::move(ended);
  }
  engine::Ref<CharacterSelectController> self(this);
  if (GlobalUI* ui = GlobalUI::Instance()) {
    ui->SetBackButtonCallback(
        engine::WhileAlive(self, &CharacterSelectController::OnBackward),
        D::Right, GlobalUI::EButtonTypes::BackArrow, UIStyles::EButtonStyles::GlobalNavLight, "");
  }
  // Forward is offered only with somebody in the cast. AddCharacter shows the button later for the
  // first pick, and RemoveCharacterFromSelection takes it away with the last one.
  if (!_selection.empty()) ShowForwardButton();
  AppScreensManager::PostScreenEnter(_eventSystem.Get(), true);
  _entered = true;
}

void CharacterSelectController::ShowForwardButton() {
  GlobalUI* ui = GlobalUI::Instance();
  if (!ui) return;
  engine::Ref<CharacterSelectController> self(this);
  ui->SetForwardButtonCallback(
      engine::WhileAlive(self, &CharacterSelectController::OnForward),
      D::Left, GlobalUI::EButtonTypes::ForwardArrow, UIStyles::EButtonStyles::GlobalNavLight, "", std::nullopt, true);
}

engine::FrameTask CharacterSelectController::OnStateFlowExitState(std::string, std::string nextState) {
  AppScreensManager::PreScreenExit(_eventSystem.Get());
  // Set before the first wait, so that taps and drags arriving during the exit animation no longer
  // change the cast.
  _leaving = true;
  if (auto* fast = _layout.FastScrollerController.Get()) fast->PrepareForPreSceneChange();
  std::vector<engine::TaskHandle> running;
  if (auto* g = _layout.RootCanvasGroup.Get()) running.push_back(StartTask(UIUtils::AnimateOff(g, D::Right, 128.0f, true, 0.5f)));
  if (auto* g = _layout.BottomCanvasGroup.Get()) {
    running.push_back(StartTask(UIUtils::AnimateOff(g, D::Down, UIUtils::GetDistanceToOffscreen(g, D::Down), false, 0.5f)));
  }
  if (auto* g = _layout.DrawCharacterButtonCanvasGroup.Get()) {
    running.push_back(StartTask(UIUtils::AnimateOff(g, D::Left, UIUtils::GetDistanceToOffscreen(g, D::Left), false, 0.5f)));
  }
  // Held as a reference, not a raw pointer, because the stage may be destroyed while this
  // coroutine is waiting.
  engine::Ref<SkitCanvasSceneController> stage(SkitCanvasSceneController::Instance());
  // The customise screen films its character in a scene of its own and
  // takes the stage down without waiting for it: once the stage has faded
  // out, its unload (the setting's sound fading away) goes on under that
  // screen instead of holding the child in the dark.
  const bool stageUnloadsBehind = nextState == AppScreensEnum::Name(EScreens::CustomizeCharacter);
  // The animation screen gets the stage as it stands. For other screens it is faded to black and
  // unset.
  if (nextState != AppScreensEnum::Name(EScreens::Animation) && stage) {
    engine::TaskHandle unset = StartTask(stage->UnsetAndFadeOutCoroutine(ExitLook()));
    // The unset task always starts, but it joins the waiting list only if the next screen needs it
    // finished.
    if (!stageUnloadsBehind) running.push_back(unset);
  }
  for (auto& task : running) {
    auto ended = engine::Until([task] { return !task.IsRunning(); });
    co_await std::move(ended);
  }
  if (stageUnloadsBehind) {
    const SkitCanvasVisualTarget look = ExitLook();
    // Waits for the fade alone, not for the unload. A stage that is gone, or was never there, ends
    // the wait too; without that check the exit would hang.
    auto fadedOut = engine::Until([stage, look] { return !stage || stage->DoesMatchVisualTarget(look); });
    co_await std::move(fadedOut);
  }
}

// --- The cast ------------------------------------------------------------------------------------

std::vector<int> CharacterSelectController::SelectionIds() const {
  std::vector<int> ids;
  for (const auto& pog : _selection) {
    if (pog) ids.push_back(pog->CharacterId);
  }
  return ids;
}

// The existing recording was made with the old cast, so adding or removing a character clears it.
void CharacterSelectController::ClearTake() {
  if (_requiredData) Cartoons::AppDatabase().cartoons.ClearRecording(_requiredData->Scene);
}

// Returns whether the cast is full, not whether an alert was shown. While an earlier alert is
// still up, further taps return true without stacking another one.
bool CharacterSelectController::ShowTooManyCharactersWarning() {
  if (static_cast<int>(_selection.size()) < MAX_NUM_CHARACTERS) return false;
  if (_fullCastAlert.IsDismissed()) {
    _fullCastAlert = Alert::Present("TimedMessageAlert", Localized::Str(FULL_CAST_TITLE), Localized::Str(FULL_CAST_MESSAGE));
  }
  return true;
}

// Adds the character at a carousel position to the end of the cast. The size limit isn't checked
// here: callers must ask ShowTooManyCharactersWarning first. A position outside the list, or a
// missing template, does nothing and leaves the recording alone.
void CharacterSelectController::AddCharacter(int index) {
  if (index < 0 || index >= static_cast<int>(_characterScrollerData.size()) || !_layout.CharacterPogTemplate) return;
  if (auto* sound = _layout.AddCharacterAudioSource.Get()) sound->Play();
  ClearTake();
  const int id = _characterScrollerData[static_cast<std::size_t>(index)].Character.Id;
  SelectedCharacter* pog = SelectedCharacter::Create(this, id, *_layout.CharacterPogTemplate);
  // Start point of the entrance, from best to worst: the cell's thumbnail, the cell itself, or the
  // medallion's own position when no cell is found for the index.
  engine::Vector3 from = pog->transform()->position();
  if (auto* characters = _layout.CharacterScrollerController.Get()) {
    if (engine::SceneObject* cell = characters->FindCell(index)) {
      auto* titled = cell->GetComponent<TitledImageCell>();
      from = titled && titled->Thumbnail() ? titled->Thumbnail()->transform()->position() : cell->transform()->position();
    }
  }
  pog->Appear(from);
  // Must be in the cast before LayoutSelection, so that the others make room for it.
  _selection.emplace_back(pog);
  ShowForwardButton();
  LayoutSelection(SelectedCharacter::ANIMATION_DURATION);
}

void CharacterSelectController::OnCharacterClicked(engine::SceneObject*, int index) {
  if (_leaving) return;
  if (!ShowTooManyCharactersWarning()) AddCharacter(index);
  if (auto* characters = _layout.CharacterScrollerController.Get()) {
    // The tapped character is brought to the active place even when the cast is full and nothing
    // was added.
    if (index != characters->ActiveItem()) characters->GlideToItem(static_cast<float>(index), 0.25f);
  }
}

void CharacterSelectController::OnCharacterDragged(engine::ui::PointerEventData&, int index) {
  if (_leaving) return;
  if (!ShowTooManyCharactersWarning()) AddCharacter(index);
}

// Compares the medallion itself, not its character id, since the same character may be in the cast
// twice. An unknown medallion is ignored, with no sound and no cleared recording. This neither
// destroys the medallion nor closes the gap: the caller does both, as DeleteCharacter shows.
void CharacterSelectController::RemoveCharacterFromSelection(SelectedCharacter* pog) {
  auto it = std::find_if(_selection.begin(), _selection.end(), [pog](const auto& p) { return p.Get() == pog; });
  if (it == _selection.end()) return;
  if (auto* sound = _layout.RemoveCharacterAudioSource.Get()) sound->Play();
  _selection.erase(it);
  if (_selection.empty()) {
    if (GlobalUI* ui = GlobalUI::Instance()) ui->RemoveForwardButton(D::Right);
  }
  ClearTake();
  ILogMethods::LogEvent(Qanalytics::Log::Instance(), QanalyticsEvents::Characters::CATEGORY,
                        QanalyticsEvents::Characters::REMOVED);
}

// Spreads the cast evenly around the middle of the strip. The combined width is scaled to fit the
// stage width, but never above MAX_POG_SCALE_FOR_LAYOUT, so a small cast doesn't spread too far.
// The scale affects the spacing only; the medallions keep their size here.
void CharacterSelectController::LayoutSelection(float duration) {
  std::vector<SelectedCharacter*> pogs;
  for (const auto& p : _selection) {
    if (p) pogs.push_back(p.Get());
  }
  if (pogs.empty()) return;
  float total = 0.0f;
  for (auto* p : pogs) total += p->RectTransform() ? p->RectTransform()->rect().width : 0.0f;
  const float n = static_cast<float>(pogs.size());
  // The check on total avoids a division by zero when no medallion has a width yet.
  const float s = total > 0.0f ? std::min(_layout.CharacterStageWidth / total, MAX_POG_SCALE_FOR_LAYOUT) : MAX_POG_SCALE_FOR_LAYOUT;
  const float step = s * total / n;
  // Half the span to the left, so the row is centred on 0. Three medallions of width 200 at scale
  // 0.5 give a step of 100 and the places -100, 0 and 100; a single one lands on 0.
  float x = -step * (n - 1.0f) / 2.0f;
  for (auto* p : pogs) {
    // A medallion that is off the strip isn't moved, but x still advances, so its place stays open
    // between its neighbours.
    if (p->IsOnStrip()) p->GlideTo(Vec2(x, 0.0f), duration);
    x += step;
  }
}

void CharacterSelectController::OnForward() {
  if (_leaving || !_requiredData) return;
  ILogMethods::LogEvent(Qanalytics::Log::Instance(), QanalyticsEvents::Characters::CATEGORY,
                        QanalyticsEvents::Characters::NUMBER_SEEN,
                        Qanalytics::IntParameters{{"numberCharactersSeen", static_cast<int>(_shownCharacterIds.size())}});
  // _leaving takes the result, so if the move is refused the button keeps working.
  _leaving = AnimationController::ProceedToScreen(_requiredData->Cartoon, _requiredData->Scene, SelectionIds(), false);
}

void CharacterSelectController::OnBackward() {
  if (_leaving || !_requiredData) return;
  _leaving = BackgroundSelectController::ProceedToScreen(_requiredData->Cartoon, _requiredData->Scene);
}

// --- Drawing, editing, deleting ----------------------------------------------------------------

void CharacterSelectController::ProceedToCharacterSelectCallback(const RequiredData& record, std::vector<int> selection,
                                                                 int newId, bool cancelled, int editedId) {
  std::optional<int> glide;
  if (!cancelled) {
    glide = newId;
    selection = CalcSelectionWithCustomCharacter(std::move(selection), newId, editedId);
  }
  ProceedToScreen(record.Cartoon, record.Scene, std::move(selection), glide);
}

void CharacterSelectController::OnDrawCharacterClicked() {
  // The cast must have a free place before drawing starts, because the finished character is
  // appended to it.
  if (_leaving || !_requiredData || ShowTooManyCharactersWarning()) return;
  if (GlobalUI* ui = GlobalUI::Instance()) {
    ui->RemoveBackButton(D::Left);
    ui->RemoveForwardButton(D::Right);
  }
  // Copies for the callback, which outlives this call and must not depend on _requiredData or the
  // medallions.
  const RequiredData record = *_requiredData;
  const std::vector<int> ids = SelectionIds();
  _leaving = DrawCharacterController::ProceedToScreen([record, ids](int id, DrawCharacterController::EResult result) {
    ProceedToCharacterSelectCallback(record, ids, id, result == DrawCharacterController::EResult::CANCELLED, INVALID_CHAR_ID);
  });
}

// Opens the editor that fits the character: the drawing screen if it is drawn and its drawing is
// found, otherwise the customise screen. Both get the old id, so the result replaces that
// character in the cast. An id with no row in the database does nothing.
void CharacterSelectController::EditCharacter(int characterId) {
  if (_leaving || !_requiredData) return;
  Log::Info("characterId = " + std::to_string(characterId));
  const std::optional<Cartoons::Character> row = Cartoons::AppDatabase().characters.Find(characterId);
  if (!row) return;
  std::optional<Cartoons::DrawnCharacter> drawn;
  if (Cartoons::CharacterMethods::IsDrawn(*row)) {
    drawn = Cartoons::AppDatabase().characters.DrawingOf(row->Id);
  }
  const RequiredData record = *_requiredData;
  const std::vector<int> ids = SelectionIds();
  if (drawn) {
    _leaving = DrawCharacterController::ProceedToScreen(
        *drawn, [record, ids, characterId](int id, DrawCharacterController::EResult result) {
          ProceedToCharacterSelectCallback(record, ids, id, result == DrawCharacterController::EResult::CANCELLED, characterId);
        });
  } else {
    _leaving = CustomizeCharacterController::ProceedToScreen(
        *row, [record, ids, characterId](int id, CustomizeCharacterController::EResult result) {
          ProceedToCharacterSelectCallback(record, ids, id, result == CustomizeCharacterController::EResult::CANCELLED,
                                           characterId);
        });
  }
}

void CharacterSelectController::OnDeleteCharacter() {
  if (_leaving) return;
  _linkedScrollerWithPriority = ELinked::Characters;
  auto* characters = _layout.CharacterScrollerController.Get();
  if (!characters) return;
  const int active = characters->ActiveItem();
  // Deletes only when the active item is also the hovered one, so a carousel still moving between
  // two characters deletes neither. The bounds checks cover an empty list and a position left over
  // from a longer one.
  if (active >= 0 && active == _characterHoverIndex && active < static_cast<int>(_characterScrollerData.size())) {
    DeleteCharacter(_characterScrollerData[static_cast<std::size_t>(active)].Character);
  }
}

// Asks first and deletes only in the alert's callback. Characters that aren't custom are refused,
// whatever the caller.
void CharacterSelectController::DeleteCharacter(const Cartoons::Character& character) {
  if (!character.IsCustom) {
    Log::Warning("Attempt to delete non-custom character.");
    return;
  }
  // The callback may run after the screen is gone, hence the guarded reference. It also takes its
  // own copy of the row, because the argument can refer into _characterScrollerData, which
  // SetupScrollerData replaces during the deletion.
  engine::Ref<CharacterSelectController> self(this);
  Alert::Present("DeleteOrCancelAlert", Localized::Str(DELETE_TITLE), Localized::Str(DELETE_MESSAGE), "",
                 [self, row = character]() mutable {
                   if (!self) return;
                   // Every medallion of the character leaves the cast, a dragged one too.
                   std::vector<engine::Ref<SelectedCharacter>> gone;
                   for (const auto& p : self->_selection) {
                     // Collected first, because RemoveCharacterFromSelection erases from
                     // _selection and would invalidate this loop's iterators.
                     if (p && p->CharacterId == row.Id) gone.push_back(p);
                   }
                   for (auto& p : gone) {
                     self->RemoveCharacterFromSelection(p.Get());
                     if (p) p->Remove();
                   }
                   self->LayoutSelection(SelectedCharacter::ANIMATION_DURATION);
                   // The cast has let go of the character by now. The row must go before the
                   // reload below, or the character would come back in the lists.
                   Cartoons::AppDatabase().characters.Delete(row);
                   self->SetupScrollerData();
                   // Reset only after the reload, so the carousels ask for counts and cells from
                   // the new lists.
                   if (auto* c = self->_layout.CharacterScrollerController.Get()) c->ResetScrollingMachine();
                   if (auto* c = self->_layout.PlaysetScrollerController.Get()) c->ResetScrollingMachine();
                   // The old hover positions refer to the previous lists. With -1,
                   // OnDeleteCharacter can't match the active item until a new hover arrives.
                   self->UpdateCharacterHoverInfo(-1);
                   self->UpdatePlaysetHoverInfo(-1);
                   ILogMethods::LogEvent(Qanalytics::Log::Instance(), QanalyticsEvents::Characters::CATEGORY,
                                         QanalyticsEvents::Characters::DELETED_SAVED_CHARACTER);
                 });
}

}  // namespace Skitmaster
