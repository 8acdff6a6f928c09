// Character select's two linked carousels: filling their cells, the
// information panel and the fast-scroll bubble of the centred character,
// the jumps on entry, and the carousel the child touched last leading the
// other.
#include "data/db/character_methods.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "framework/anim/animation_constants.h"
#include "platform/tween/ui_tweens.h"
#include "screens/character_select/character_select_cells.h"
#include "screens/character_select/character_select_controller.h"
#include "ui/widgets/widgets.h"

namespace Skitmaster {

using engine::Log;

// Fills a cell and starts loading its picture. The same cell can be set up again for another
// character while the earlier picture is still on its way, so the old load is cancelled first and
// a late result is refused. The cell stays transparent until its own picture arrives.
void CharacterSelectController::SetupCharacterCell(engine::SceneObject* cell, int index) {
  if (!cell || index < 0 || index >= static_cast<int>(_characterScrollerData.size())) return;
  auto* titled = cell->GetComponent<TitledImageCell>();
  auto* select = cell->GetComponent<CharacterSelectCell>();
  if (!titled || !select) return;
  const Cartoons::Character character = _characterScrollerData[static_cast<std::size_t>(index)].Character;
  select->CharacterId = character.Id;
  if (auto* g = titled->CanvasGroup()) {
    // A fade still running from the last use would go on changing the alpha after it is set to
    // zero.
    platform::tween::Tweens::Kill(g);
    g->SetAlpha(0.0f);
  }
  // Keyed by cell and not by character, so a cell has at most one load on record.
  const std::int64_t key = select->GetInstanceID();
  if (auto it = _loadSpriteTasks.find(key); it != _loadSpriteTasks.end()) {
    // Copied before the erase, which destroys the entry. The flag goes down before the task is
    // stopped, so its callback does nothing even if it still runs.
    SpriteLoad previous = it->second;
    _loadSpriteTasks.erase(it);
    *previous.Live = false;
    previous.Task.Stop();
  }
  engine::Ref<CharacterSelectController> self(this);
  engine::Ref<TitledImageCell> titledRef(titled);
  engine::Ref<CharacterSelectCell> selectRef(select);
  const int id = character.Id;
  // True while this load is wanted. It is lowered either by the callback when the picture is
  // delivered or by a later setup of the same cell.
  auto live = std::make_shared<bool>(true);
  engine::TaskHandle load = StartTask(Cartoons::CharacterMethods::LoadThumbnailSprite(
      *_content, character, [self, titledRef, selectRef, id, key, live](std::shared_ptr<engine::render::Sprite> sprite) {
        // The load can outlast the screen or the cell, and the cell may by now stand for another
        // character; in each case the picture is dropped.
        if (!*live || !self || !titledRef || !selectRef || selectRef->CharacterId != id) return;
        *live = false;
        if (auto* thumb = titledRef->Thumbnail()) thumb->SetSprite(std::move(sprite));
        titledRef->FadeIn();
        self->_loadSpriteTasks.erase(key);
      }));
  // The picture may arrive before StartTask returns. The callback has then already lowered the
  // flag and found nothing to erase, and recording the load now would leave an entry that nobody
  // removes.
  if (*live && load.IsRunning()) _loadSpriteTasks[key] = SpriteLoad{load, live};
  titled->Unhighlight();
  _shownCharacterIds.insert(character.Id);
}

void CharacterSelectController::SetupPlaysetCell(engine::SceneObject* cell, int index) {
  if (!cell || index < 0 || index >= static_cast<int>(_playsetScrollerData.size())) return;
  if (auto* p = cell->GetComponent<PlaysetCell>()) p->SetPlaysetName(_playsetScrollerData[static_cast<std::size_t>(index)].Name);
}

// Puts both carousels in place with a glide of no duration: the character first, then its playset.
// A character without a playset item leaves the playset carousel where it is, and an unknown id
// moves neither.
void CharacterSelectController::JumpToCharacterId(int charId) {
  for (int i = 0; i < static_cast<int>(_characterScrollerData.size()); ++i) {
    if (_characterScrollerData[static_cast<std::size_t>(i)].Character.Id != charId) continue;
    if (auto* c = _layout.CharacterScrollerController.Get()) c->GlideToItem(static_cast<float>(i), 0.0f);
    const int playset = GetPlaysetScrollerIndex(_playsetScrollerData, _characterScrollerData[static_cast<std::size_t>(i)]);
    if (playset >= 0) {
      if (auto* p = _layout.PlaysetScrollerController.Get()) p->GlideToItem(static_cast<float>(playset), 0.0f);
    }
    return;
  }
  Log::Info("Attempted to jump to an unknown charId");
}

void CharacterSelectController::JumpToPlaysetId(int playsetId) {
  Log::Info("JumpToPlaysetId: " + std::to_string(playsetId));
  for (int i = 0; i < static_cast<int>(_playsetScrollerData.size()); ++i) {
    if (_playsetScrollerData[static_cast<std::size_t>(i)].Id != playsetId) continue;
    if (auto* p = _layout.PlaysetScrollerController.Get()) p->GlideToItem(static_cast<float>(i), 0.0f);
    // A negative result means the playset has no character to show; the character carousel then
    // keeps its position.
    const int character = GetCharacterScrollerIndex(_characterScrollerData, _playsetScrollerData[static_cast<std::size_t>(i)]);
    if (character >= 0) {
      if (auto* c = _layout.CharacterScrollerController.Get()) c->GlideToItem(static_cast<float>(character), 0.0f);
    }
    return;
  }
  Log::Info("Attempted to jump to an unknown playsetId");
}

// The carousel touched last leads, and only the leader's hover moves the other. Without this, a
// glide started by one carousel would raise a hover in the other, which would steer the first one
// back.
void CharacterSelectController::OnCharacterPointerDown() { _linkedScrollerWithPriority = ELinked::Characters; }
void CharacterSelectController::OnPlaysetPointerDown() { _linkedScrollerWithPriority = ELinked::Playsets; }

void CharacterSelectController::OnPlaysetClicked(engine::SceneObject*, int index) {
  // The characters are not moved from here; they follow through OnPlaysetHover if the playsets
  // lead.
  if (auto* p = _layout.PlaysetScrollerController.Get()) p->GlideToItem(static_cast<float>(index), 0.25f);
}

void CharacterSelectController::OnCharacterHover(int index) {
  // No character is centred: the panel fades out and the playsets stay put. A bubble picture still
  // loading is refused by its callback, as the hover index no longer matches.
  if (index < 0 || index >= static_cast<int>(_characterScrollerData.size())) {
    UpdateCharacterHoverInfo(index);
    return;
  }
  const CharacterCellInfo& info = _characterScrollerData[static_cast<std::size_t>(index)];
  // The bubble shows only the character still hovered when its picture comes.
  _bubbleLoad.Stop();
  engine::Ref<CharacterSelectController> self(this);
  // A copy for the callback, which may run after this call has returned. A character without a
  // name gives an empty text.
  const std::string name = info.Character.HumanReadableName_en.value_or("");
  _bubbleLoad = StartTask(Cartoons::CharacterMethods::LoadThumbnailSprite(
      *_content, info.Character, [self, index, name](std::shared_ptr<engine::render::Sprite> sprite) {
        if (!self || self->_characterHoverIndex != index) return;
        if (auto* fast = self->_layout.FastScrollerController.Get()) fast->PopulateFastScrollerZoom(std::move(sprite), name);
      }));
  // When the playsets lead, this hover may come from their own glide, so it must not move them
  // again.
  if (_linkedScrollerWithPriority == ELinked::Characters) {
    const int playset = GetPlaysetScrollerIndex(_playsetScrollerData, info);
    if (playset >= 0) {
      if (auto* p = _layout.PlaysetScrollerController.Get()) p->GlideToItem(static_cast<float>(playset), 0.25f);
    }
  }
  UpdateCharacterHoverInfo(index);
}

// Shows the name and delete button of the hovered character. The old text fades out in half the
// default duration and the new one fades in over the other half, so a change takes one full
// duration.
void CharacterSelectController::UpdateCharacterHoverInfo(int index) {
  auto* panel = _layout.CharacterInfoCanvasGroup.Get();
  const float half = AnimationConstants::DEFAULT_ANIMATION_DURATION / 2.0f;
  // Ends the earlier change before a new one starts. Otherwise, when scrolling quickly, its
  // callback could still write the previous name, and two fades would pull at the same alpha.
  _infoFade.Kill();
  if (panel) platform::tween::Tweens::Kill(panel);
  // Recorded before the checks below, so a negative index is kept too and lets Update pick up the
  // active item later.
  _characterHoverIndex = index;
  if (index < 0 || index >= static_cast<int>(_characterScrollerData.size())) {
    if (panel) platform::tween::FadeTo(panel, 0.0f, half);
    return;
  }
  auto* characters = _layout.CharacterScrollerController.Get();
  // The index may be valid while the carousel has no cell for it; the panel is then hidden rather
  // than left showing the last character.
  if (!characters || !characters->FindCell(index)) {
    if (panel) platform::tween::FadeTo(panel, 0.0f, half);
    Log::Warning("!!! No character cell for index: " + std::to_string(index));
    return;
  }
  if (!panel) return;
  const Cartoons::Character& ch = _characterScrollerData[static_cast<std::size_t>(index)].Character;
  // Name and flag are copied because the callback runs later, halfway through the sequence, when
  // the reference into the list may no longer hold.
  const std::string name = ch.HumanReadableName_en.value_or("");
  const bool custom = ch.IsCustom;
  engine::Ref<CharacterSelectController> self(this);
  _infoFade = platform::tween::Tweens::NewSequence();
  // The text and button change between the two fades, while the panel is transparent, so the
  // switch is not seen.
  _infoFade.Append(platform::tween::FadeTo(panel, 0.0f, half))
      .AppendCallback([self, name, custom] {
        if (!self) return;
        if (auto* t = self->_layout.SelectedCharacterName.Get()) t->SetTextString(name);
        if (auto* del = self->_layout.DeleteCharacterButton.Get()) del->SetActive(custom);
      })
      .Append(platform::tween::FadeTo(panel, 1.0f, half))
      .SetTarget(panel);
}

void CharacterSelectController::OnPlaysetHover(int index) {
  // The highlight follows the centred playset whichever carousel leads; only the part below is for
  // the leader.
  UpdatePlaysetHoverInfo(index);
  if (_linkedScrollerWithPriority != ELinked::Playsets) return;
  if (index < 0 || index >= static_cast<int>(_playsetScrollerData.size())) return;
  auto* characters = _layout.CharacterScrollerController.Get();
  if (!characters) return;
  // If the centred character already belongs to this playset, it stays. With playset 2 hovered and
  // character 7 belonging to it, nothing moves, and the child's choice isn't swapped for another
  // character of the same playset.
  const int active = characters->ActiveItem();
  if (active >= 0 && active < static_cast<int>(_characterScrollerData.size()) &&
      GetPlaysetScrollerIndex(_playsetScrollerData, _characterScrollerData[static_cast<std::size_t>(active)]) == index) {
    return;
  }
  const int first = GetCharacterScrollerIndex(_characterScrollerData, _playsetScrollerData[static_cast<std::size_t>(index)]);
  if (first >= 0) characters->GlideToItem(static_cast<float>(first), 0.25f);
}

// Clears the highlight of every cell the carousel holds before setting the new one, so no record
// of the previous cell is needed and at most one stays lit. An index out of range leaves none lit.
void CharacterSelectController::UpdatePlaysetHoverInfo(int index) {
  _playsetHoverIndex = index;
  auto* playsets = _layout.PlaysetScrollerController.Get();
  if (!playsets) return;
  for (const auto& item : playsets->Items()) {
    if (auto* cell = item.cell ? item.cell->GetComponent<PlaysetCell>() : nullptr) cell->Unhighlight();
  }
  if (index < 0 || index >= static_cast<int>(_playsetScrollerData.size())) return;
  engine::SceneObject* cell = playsets->FindCell(index);
  if (auto* p = cell ? cell->GetComponent<PlaysetCell>() : nullptr) {
    p->Highlight(_genreButtonColor);
  } else {
    Log::Warning("!!! No playset cell for index = " + std::to_string(index));
  }
}

// Catches a carousel that has an active item while no hover is on record, which a negative index
// marks. The hover methods store the index, so each call here is made once and not every frame,
// until the index turns negative again.
void CharacterSelectController::Update() {
  auto* characters = _layout.CharacterScrollerController.Get();
  if (characters && _characterHoverIndex < 0 && characters->ActiveItem() >= 0) OnCharacterHover(characters->ActiveItem());
  auto* playsets = _layout.PlaysetScrollerController.Get();
  if (playsets && _playsetHoverIndex < 0 && playsets->ActiveItem() >= 0) OnPlaysetHover(playsets->ActiveItem());
}

}  // namespace Skitmaster
