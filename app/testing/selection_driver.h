#pragma once
// Scripted fingers on setting select and character select of the booted
// app: the screens, their centred items, and the taps and drags a child
// makes on them.
#include "app/testing/boot_fixture.h"
#include "screens/background_select/background_select_controller.h"
#include "screens/character_select/character_select_controller.h"

namespace Skitmaster::testing {

class SelectionDriver {
 public:
  explicit SelectionDriver(BootTest& boot) : _boot(boot) {}

  static BackgroundSelectController* SettingSelect();
  static CharacterSelectController* CharacterSelect();

  // Waits until setting select has entered and its centred card shows the
  // live stage.
  bool WaitForLiveCard(int maxFrames = 1200);
  // Taps the centred card and waits until character select has entered.
  bool PickCentredSetting(int maxFrames = 1200);
  // Waits until character select has entered and its carousels stand still.
  bool WaitForCharacterSelect(int maxFrames = 1200);
  // The middle of the thumbnail of the character cell showing `index`
  // (-1,-1 when no cell shows it).
  static engine::Vector2 CharacterCellCentre(int index);
  // Taps the character cell showing `index` and lets the glide end.
  void TapCharacter(int index);
  // Adds the centred character and then the next ones, `count` in all.
  void AddCharacters(int count);
  // Drags the medallion `i` of the cast by `by` pixels and lets it go.
  void DragMedallion(int i, const engine::Vector2& by);
  // Taps the global forward button once it shows.
  bool TapForward();
  bool TapBack(int maxFrames = 600);

 private:
  BootTest& _boot;
};

}  // namespace Skitmaster::testing
