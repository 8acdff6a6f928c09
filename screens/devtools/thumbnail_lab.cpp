/*
 * Builds and runs a developer screen that keeps one loaded character on stage and shows still
 * pictures taken of it. BuildScene makes the widgets and connects them, then Start fills both
 * lists from the database and loads the first character. Loading and picture taking finish later
 * in callbacks, so these test their Ref to the component before touching it. Live mode has no loop
 * of its own: Update reads the toggle and starts pictures by frame count.
 */
#include "screens/devtools/thumbnail_lab.h"

#include <algorithm>

#include "data/db/app_queries.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/render/sprite.h"
#include "engine/ui/rect_transform.h"
#include "framework/objects/transform_extensions.h"
#include "screens/devtools/developer_scenes.h"
#include "stage/characters/character.h"
#include "stage/characters/thumbnailer.h"
#include "stage/loading/character_methods.h"

namespace Skitmaster::PlayerEditor {

using engine::SceneObject;
using engine::Vector2;

namespace {

// Removes every "(Clone)" from a name.
std::string WithoutClone(std::string name) {
  const std::string clone = "(Clone)";
  // The search starts again from the front after each cut, so marks that only form through a cut
  // go too: "Bob(Clo(Clone)ne)" becomes "Bob(Clone)" and then "Bob".
  for (auto at = name.find(clone); at != std::string::npos; at = name.find(clone)) name.erase(at, clone.size());
  return name;
}

}  // namespace

void ThumbnailerController::BuildScene(engine::Scene& scene, Cartoons::ApplicationData& content,
                                       IDrawnCharacterBuilder& drawnCharacters) {
  using namespace DeveloperScenes;
  SceneObject* card = MakeRoot(&scene, SCENE_NAME, "Thumbnail lab");
  auto* lab = card->AddComponent<ThumbnailerController>();
  // Both pointers are borrowed, so the content and the builder must outlive the component. Start
  // dereferences _content, so it has to be set before then.
  lab->_content = &content;
  lab->_drawnCharacters = &drawnCharacters;
  lab->_characterSelector = List(card, "Characters", Vector2(-380.0f, 200.0f), Vector2(420.0f, 60.0f));
  lab->_copySelector = List(card, "CopyFrom", Vector2(-380.0f, 110.0f), Vector2(420.0f, 60.0f));
  auto* picture = SceneObject::Create("Thumbnail", card);
  picture->AddComponent<engine::ui::RectTransform>()->PlaceAt(Vector2(0.5f), Vector2(120.0f, 0.0f), Vector2(248.0f, 330.0f));
  lab->_image = picture->AddComponent<engine::ui::RawImage>();
  auto* medallion = SceneObject::Create("Medallion", card);
  medallion->AddComponent<engine::ui::RectTransform>()->PlaceAt(Vector2(0.5f), Vector2(420.0f, 0.0f), Vector2(256.0f));
  lab->_medallion = medallion->AddComponent<engine::ui::Image>();
  // The click action is empty because Update polls the toggle's state.
  auto* live = PlainButton(card, "Live", "LIVE", Vector2(-380.0f, -180.0f), [] {});
  lab->_liveToggle = live->AddComponent<engine::ui::Toggle>();
  lab->_liveToggle->SetIsOnWithoutNotify(false);
  engine::Ref<ThumbnailerController> self(lab);
  // Turns a member function without arguments into a button action. The Ref is tested at the
  // click, so a button that outlives the lab does nothing.
  auto call = [self](void (ThumbnailerController::*action)()) {
    return [self, action] {
      if (self) (self.Get()->*action)();
    };
  };
  PlainButton(card, "TakeThumbnail", "THUMBNAIL", Vector2(-380.0f, 0.0f), call(&ThumbnailerController::OnTakeThumbnail));
  PlainButton(card, "TakeMedallion", "MEDALLION", Vector2(-380.0f, -90.0f), call(&ThumbnailerController::OnTakeMedallion));
  lab->_characterSelector->onValueChanged().Add(engine::WhileAlive(self, &ThumbnailerController::OnSelectCharacter));
  lab->_copySelector->onValueChanged().Add(engine::WhileAlive(self, &ThumbnailerController::OnCopyCharacter));
}

void ThumbnailerController::Start() {
  DeveloperScenes::InstallBundleProviders(*_content);
  _options = Cartoons::AppDatabase().characters.All();
  // The lists report a bare index that is used directly on _options. Sorting must therefore come
  // before the names are taken, and the order must not change afterwards.
  DeveloperScenes::SortByName(_options);
  const auto names = DeveloperScenes::NamesOf(_options);
  if (auto* list = _characterSelector.Get()) list->SetOptions(names);
  if (auto* list = _copySelector.Get()) {
    list->SetOptions(names);
    // Set after the options, so that the list reads as an action and not as a chosen character.
    // OnCopyCharacter puts it back after a copy.
    if (auto* caption = list->captionText()) caption->SetText(COPY_CAPTION);
  }
  if (!_options.empty()) OnSelectCharacter(0);
}

void ThumbnailerController::Update() {
  if (_liveToggle && _liveToggle->isOn()) {
    // Thumbnails fall on counts 0, 30, 60 and medallions on 15, 45, 75, so the two never start in
    // the same frame. The count also runs while live is off, so the first picture can come some
    // frames after switching on.
    if (_livePreviewCount % 30 == 0) TakeThumbnail({});
    if ((_livePreviewCount + 15) % 30 == 0) TakeMedallion({});
  }
  ++_livePreviewCount;
}

void ThumbnailerController::OnSelectCharacter(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= _options.size()) return;
  // Numbers the request, because loads may finish out of order. If request 1 arrives after request
  // 2 was made, 1 no longer equals _selection and its object is destroyed.
  const int selection = ++_selection;
  engine::Ref<ThumbnailerController> self(this);
  StartTask(CharacterMethods::LoadSceneObject(_options[static_cast<std::size_t>(index)], *_content, _drawnCharacters, [self, selection](SceneObject* loaded) {
    if (!loaded) return;
    if (!self || self->_selection != selection) {
      engine::Object::Destroy(loaded);
      return;
    }
    // The old character goes only once its successor has arrived, so a failed load leaves the
    // stage as it was.
    if (SceneObject* old = self->_character.Get()) engine::Object::Destroy(old);
    loaded->SetName(WithoutClone(loaded->name()));
    self->_character = loaded;
    if (auto* character = loaded->GetComponent<Character>()) character->SetSortingLayer(0);
  }));
}

// Loads a second character just to read its two camera points. The target is the character on
// stage when the load ends, not when the entry was picked.
void ThumbnailerController::OnCopyCharacter(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= _options.size()) return;
  engine::Ref<ThumbnailerController> self(this);
  StartTask(CharacterMethods::LoadSceneObject(_options[static_cast<std::size_t>(index)], *_content, _drawnCharacters, [self](SceneObject* copy) {
    if (!copy) return;
    // Destroys the loaded copy on each way out of the callback, including the early return when
    // the lab is gone.
    struct DestroyCopy {
      SceneObject* copy;
      ~DestroyCopy() { engine::Object::Destroy(copy); }
    } destroyCopy{copy};
    if (!self) return;
    auto* from = copy->GetComponent<Character>();
    auto* to = self->_character ? self->_character->GetComponent<Character>() : nullptr;
    if (from && to) {
      Vorlo::Core::Extensions::TransformExtensions::CopyWorldPositionRotationFrom(to->MedallionCameraPoint(),
                                                                                  from->MedallionCameraPoint());
      Vorlo::Core::Extensions::TransformExtensions::CopyWorldPositionRotationFrom(to->ThumbnailCameraPoint(),
                                                                                  from->ThumbnailCameraPoint());
    }
    if (auto* caption = self->_copySelector ? self->_copySelector->captionText() : nullptr) caption->SetText(COPY_CAPTION);
    engine::Ref<ThumbnailerController> lab = self;
    // The medallion waits in the continuation, so the pictures are taken one after the other.
    self->TakeThumbnail([lab] {
      if (lab) lab->TakeMedallion({});
    });
  }));
}

void ThumbnailerController::OnUpdateTemplate() {
  if (auto* toggle = _liveToggle.Get()) toggle->SetIsOn(false);
}

// The continuation runs once the picture is delivered and the lab still exists. Without a
// character the method returns at once and never calls it.
void ThumbnailerController::TakeThumbnail(std::function<void()> then) {
  auto* character = _character ? _character->GetComponent<Character>() : nullptr;
  if (!character) return;
  _isTakingThumbnail = true;
  engine::Ref<ThumbnailerController> self(this);
  StartTask(Thumbnailer::TakeThumbnail(character, [self, then](std::shared_ptr<engine::render::Texture2D> picture) {
    if (!self) return;
    self->_isTakingThumbnail = false;
    if (auto* image = self->_image.Get()) image->SetTexture(picture);
    if (then) then();
  }));
}

void ThumbnailerController::TakeMedallion(std::function<void()> then) {
  auto* character = _character ? _character->GetComponent<Character>() : nullptr;
  if (!character) return;
  _isTakingThumbnail = true;
  engine::Ref<ThumbnailerController> self(this);
  StartTask(Thumbnailer::TakeMedallion(character, [self, then](std::shared_ptr<engine::render::Texture2D> picture) {
    if (!self) return;
    self->_isTakingThumbnail = false;
    // Its destructor runs the continuation on both remaining exits, with or without a picture, and
    // after the sprite has been set.
    struct RunAfter {
      const std::function<void()>& then;
      ~RunAfter() {
        if (then) then();
      }
    } after{then};
    if (!picture) return;
    auto sprite = engine::render::Sprite::Create(
        picture, engine::Rect(0, 0, static_cast<float>(picture->width()), static_cast<float>(picture->height())),
        Vector2(0.0f));
    if (auto* medallion = self->_medallion.Get()) medallion->SetSprite(sprite);
  }));
}

}  // namespace Skitmaster::PlayerEditor
