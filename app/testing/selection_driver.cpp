/*
 * Plays a child's part on setting select and character select by pushing touches into the booted
 * app and running frames until the screens answer. The controllers are looked up by scene at each
 * call and never stored. The waits take a missing controller as not ready yet, while the steps
 * that tap and drag characters use it unchecked, so WaitForCharacterSelect or PickCentredSetting
 * has to succeed before them.
 */
#include "app/testing/selection_driver.h"

#include "app/testing/screen_steps.h"
#include "engine/core/scene.h"
#include "engine/testing/engine_fixture.h"
#include "screens/character_select/selected_character.h"
#include "ui/globalui/global_ui.h"

namespace Skitmaster::testing {

namespace {

// A carousel or machine that is not there yet counts as not resting, so a wait can begin before
// the layout is filled.
bool Resting(ScrollingMachine::ScrollerController* c) {
  return c && c->GetScrollingMachine() && c->GetScrollingMachine()->State()->Name() == "rest";
}

}  // namespace

BackgroundSelectController* SelectionDriver::SettingSelect() {
  return ScreenOf<BackgroundSelectController>(EScreens::BackgroundSelect);
}

CharacterSelectController* SelectionDriver::CharacterSelect() {
  return ScreenOf<CharacterSelectController>(EScreens::CharacterSelect);
}

bool SelectionDriver::WaitForLiveCard(int maxFrames) {
  return engine::testing::RunUntilWorkersDone(
      [] {
        BackgroundSelectController* s = SettingSelect();
        BackgroundCell* card = s && s->IsEntered() ? s->HighlightedCell() : nullptr;
        return card && card->IsLivePreviewVisible();
      },
      maxFrames);
}

// Without a centred card, or before its thumbnail is there, nothing is tapped. Each of the two
// waits gets `maxFrames` of its own, so 1200 allows up to 2400 frames.
bool SelectionDriver::PickCentredSetting(int maxFrames) {
  BackgroundSelectController* s = SettingSelect();
  BackgroundCell* card = s ? s->HighlightedCell() : nullptr;
  if (!card || !card->Thumbnail()) return false;
  _boot.Tap(BootTest::CentreOf(card->sceneObject()));
  return _boot.RunUntilInScreen(EScreens::CharacterSelect, maxFrames) && WaitForCharacterSelect(maxFrames);
}

bool SelectionDriver::WaitForCharacterSelect(int maxFrames) {
  return engine::testing::RunUntilWorkersDone(
      [] {
        CharacterSelectController* c = CharacterSelect();
        // An active item is asked for too, because AddCharacters counts on from it.
        return c && c->IsEntered() && Resting(c->GetLayout().CharacterScrollerController.Get()) &&
               c->GetLayout().CharacterScrollerController->ActiveItem() >= 0;
      },
      maxFrames);
}

engine::Vector2 SelectionDriver::CharacterCellCentre(int index) {
  CharacterSelectController* c = CharacterSelect();
  auto* carousel = c ? c->GetLayout().CharacterScrollerController.Get() : nullptr;
  engine::SceneObject* cell = carousel ? carousel->FindCell(index) : nullptr;
  return BootTest::CentreOf(cell);
}

void SelectionDriver::TapCharacter(int index) {
  _boot.Tap(CharacterCellCentre(index));
  engine::testing::RunUntil([] { return Resting(CharacterSelect()->GetLayout().CharacterScrollerController.Get()); }, 120);
  engine::testing::RunFrames(20);
}

void SelectionDriver::AddCharacters(int count) {
  // Read once before the loop, as a tap can move the centred item: with 4 centred and a count of
  // 3, cells 4, 5 and 6 are tapped.
  const int first = CharacterSelect()->GetLayout().CharacterScrollerController->ActiveItem();
  for (int i = 0; i < count; ++i) TapCharacter(first + i);
}

// `i` must be a valid place in the selection. A drag by (120, 0) moves 10 pixels a frame for 12
// frames, so the last move already lies on the point of release.
void SelectionDriver::DragMedallion(int i, const engine::Vector2& by) {
  SelectedCharacter* pog = CharacterSelect()->Selection()[static_cast<std::size_t>(i)].Get();
  const engine::Vector2 from = BootTest::CentreOf(pog->sceneObject());
  _boot.input->Push(engine::InputEvent::TouchDown(2, from));
  engine::testing::RunFrames(1);
  constexpr int kSteps = 12;
  for (int s = 1; s <= kSteps; ++s) {
    _boot.input->Push(engine::InputEvent::TouchMove(2, from + by * (static_cast<float>(s) / kSteps)));
    engine::testing::RunFrames(1);
  }
  _boot.input->Push(engine::InputEvent::TouchUp(2, from + by));
  engine::testing::RunFrames(30);
}

bool SelectionDriver::TapForward() { return testing::TapForward(_boot); }

bool SelectionDriver::TapBack(int maxFrames) {
  if (!engine::testing::RunUntil([] { return GlobalUI::Instance()->BackButtonData()._isAdded; }, maxFrames)) return false;
  // The button counts as added while it still slides in, so its centre is read only after these
  // frames.
  engine::testing::RunFrames(40);
  _boot.Tap(BootTest::CentreOf(GlobalUI::Instance()->BackButtonData()._button->sceneObject()));
  return true;
}

}  // namespace Skitmaster::testing
