/*
 * Builds and runs two scenes in which a list picks a library item and a button writes it to a zip.
 * BuildScene lays out the widgets and gives the controller its content, which has to be in place
 * before Start uses it. Start reads the rows, sorts them by name and selects the first one. A
 * selection starts a load that ends in a later callback, so each selection takes a number and a
 * callback with an outdated number changes nothing on the card. The character exporter writes the
 * character that is shown, the setting exporter the row that is chosen.
 */
#include "screens/devtools/exporter_scenes.h"

#include <algorithm>
#include <filesystem>

#include "data/db/data_files.h"
#include "data/db/app_queries.h"
#include "data/share/character_serializer.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "framework/files/file_utils.h"
#include "screens/devtools/developer_scenes.h"
#include "stage/characters/character.h"
#include "stage/loading/background_methods.h"
#include "stage/loading/character_methods.h"

namespace {

using engine::SceneObject;
using engine::Vector2;

// A new zip name in the host's own data folder.
std::pair<std::string, std::string> NewZip() {
  // Returns the bare file name for the label first and the full path for the serializer second.
  // The new GUID gives repeated exports separate files, so none overwrites an earlier one.
  const std::string file = Cartoons::NewGuid() + ".zip";
  return {file, (std::filesystem::path(Vorlo::Core::FileUtils::FileUtils::PublicPersistentDataPath()) / file).string()};
}

}  // namespace

// --- The character exporter ---------------------------------------------------

void CharacterExporterController::BuildScene(engine::Scene& scene, Cartoons::ApplicationData& content,
                                             Skitmaster::IDrawnCharacterBuilder& drawnCharacters) {
  using namespace Skitmaster::DeveloperScenes;
  // MakeRoot returns the card and not the root, so the controller sits one level below the object
  // that carries the scene name.
  SceneObject* card = MakeRoot(&scene, SCENE_NAME, "Character exporter");
  auto* controller = card->AddComponent<CharacterExporterController>();
  // Both pointers are borrowed and must outlive the scene. Start dereferences the content without
  // a check, so they are set here, right after the component is created.
  controller->_content = &content;
  controller->_drawnCharacters = &drawnCharacters;
  controller->_characterSelector = List(card, "Characters", Vector2(0.0f, 170.0f), Vector2(560.0f, 64.0f));
  controller->_filename = PlainText(card, "FileName", "", Vector2(0.0f, -200.0f), Vector2(1100.0f, 50.0f));
  engine::Ref<CharacterExporterController> self(controller);
  controller->_characterSelector->onValueChanged().Add(engine::WhileAlive(self, &CharacterExporterController::OnSelectCharacter));
  PlainButton(card, "Export", "EXPORT", Vector2(0.0f, -80.0f), engine::WhileAlive(self, &CharacterExporterController::ExportCharacter));
}

void CharacterExporterController::Start() {
  // The providers come first because the selection at the end of this method starts a load from
  // the content at once.
  Skitmaster::DeveloperScenes::InstallBundleProviders(*_content);
  Cartoons::CharacterQueries db = Cartoons::AppDatabase().characters;
  _options.clear();
  // Only finished characters: one still on the extrude screen is hidden.
  for (const auto& drawn : db.Drawings()) {
    if (auto row = db.Find(drawn.CharacterId); row && !row->IsHidden) _options.push_back(*row);
  }
  // Sorting comes before the names are taken: the list reports a position, and OnSelectCharacter
  // uses that same position as an index into the options.
  Skitmaster::DeveloperScenes::SortByName(_options);
  if (auto* list = _characterSelector.Get()) list->SetOptions(Skitmaster::DeveloperScenes::NamesOf(_options));
  // An empty library has nothing to select.
  if (!_options.empty()) OnSelectCharacter(0);
}

// Starts loading the character at that position; an index outside the options is ignored. The
// former character stays on show until the new one arrives, and also when the load yields null.
void CharacterExporterController::OnSelectCharacter(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= _options.size()) return;
  // Picking entry 0 and then entry 1 gives the loads numbers 1 and 2. If load 1 ends last, it
  // finds the counter at 2 and destroys its own object, leaving the one from load 2 in place.
  const int selection = ++_selection;
  if (auto* text = _filename.Get()) text->SetText("");
  engine::Ref<CharacterExporterController> self(this);
  // The id is copied for the callback, which then doesn't have to look into the options again when
  // the load ends.
  const int characterId = _options[static_cast<std::size_t>(index)].Id;
  StartTask(Skitmaster::CharacterMethods::LoadSceneObject(
      _options[static_cast<std::size_t>(index)], *_content, _drawnCharacters, [self, selection, characterId](SceneObject* loaded) {
        if (!loaded) return;
        if (!self || self->_selection != selection) {
          // A later selection has been made: this load is stale.
          engine::Object::Destroy(loaded);
          return;
        }
        if (SceneObject* old = self->_character.Get()) engine::Object::Destroy(old);
        self->_character = loaded;
        // The id changes together with the shown object, so an export writes the character on
        // screen and not one that is still loading.
        self->_shownCharacterId = characterId;
        if (auto* character = loaded->GetComponent<Skitmaster::Character>()) character->SetSortingLayer(0);
      }));
}

void CharacterExporterController::ExportCharacter() {
  if (!_character) {
    engine::Log::Warning("nothing to export: no character is shown");
    return;
  }
  const auto [file, zipPath] = NewZip();
  try {
    Cartoons::CharacterSerializer::VorloExportFromApp(_shownCharacterId, zipPath);
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
    return;
  }
  // Reached when the serializer didn't throw, so the remembered path and the label never name a
  // failed export.
  _lastExport = zipPath;
  if (auto* text = _filename.Get()) text->SetText(file);
  engine::Log::Info("exported to:" + zipPath);
}

// --- The setting exporter -------------------------------------------------------

namespace Skitmaster {

void BackgroundExporterController::BuildScene(engine::Scene& scene, const Cartoons::ApplicationData& content) {
  using namespace DeveloperScenes;
  SceneObject* card = MakeRoot(&scene, SCENE_NAME, "Setting exporter");
  auto* controller = card->AddComponent<BackgroundExporterController>();
  controller->_content = &content;
  controller->_selector = List(card, "Settings", Vector2(-300.0f, 170.0f), Vector2(480.0f, 64.0f));
  controller->_label = PlainText(card, "FileName", "", Vector2(0.0f, -250.0f), Vector2(1100.0f, 50.0f));
  auto* preview = SceneObject::Create("Preview", card);
  // The preview is 400 by 225, a 16:9 frame to the right of the list.
  preview->AddComponent<engine::ui::RectTransform>()->PlaceAt(Vector2(0.5f), Vector2(300.0f, 20.0f), Vector2(400.0f, 225.0f));
  controller->_preview = preview->AddComponent<engine::ui::Image>();
  engine::Ref<BackgroundExporterController> self(controller);
  controller->_selector->onValueChanged().Add(engine::WhileAlive(self, &BackgroundExporterController::OnSelect));
  PlainButton(card, "Export", "EXPORT", Vector2(-300.0f, -80.0f), engine::WhileAlive(self, &BackgroundExporterController::OnExport));
}

void BackgroundExporterController::Start() {
  // Drawn settings carry the template bundle name, which is how they are told apart from the rest.
  // With none of them the list stays empty and nothing is chosen.
  _options = Cartoons::AppDatabase().backgrounds.AllWithBundleName(Cartoons::Background::TEMPLATE_BUNDLENAME);
  DeveloperScenes::SortByName(_options);
  if (auto* list = _selector.Get()) list->SetOptions(DeveloperScenes::NamesOf(_options));
  if (!_options.empty()) OnSelect(0);
  if (auto* label = _label.Get()) label->SetText("");
}

void BackgroundExporterController::OnSelect(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= _options.size()) return;
  const int selection = ++_selection;
  // The row is chosen at once and the thumbnail follows later. The export needs just the row's id,
  // so it doesn't wait for the picture.
  _selectedBackground = _options[static_cast<std::size_t>(index)];
  engine::Ref<BackgroundExporterController> self(this);
  StartTask(BackgroundMethods::LoadThumbnailSprite(*_content, *_selectedBackground, [self, selection](auto sprite) {
    if (!self || self->_selection != selection || !sprite) return;
    if (auto* preview = self->_preview.Get()) preview->SetSprite(sprite);
  }));
}

void BackgroundExporterController::OnExport() {
  if (!_selectedBackground) {
    engine::Log::Warning("nothing to export: no setting is chosen");
    return;
  }
  const auto [file, zipPath] = NewZip();
  try {
    Cartoons::BackgroundSerializer::VorloExportFromApp(_selectedBackground->Id, zipPath);
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
    return;
  }
  _lastExport = zipPath;
  engine::Log::Info("saved background:" + zipPath);
  if (auto* label = _label.Get()) label->SetText(file);
}

}  // namespace Skitmaster
