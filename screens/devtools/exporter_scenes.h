#pragma once
// The exporter scenes of development builds: a drawn character or a drawn
// setting of this device's library written as a shared-item zip into the
// host's own data folder, to hand to the gallery or to a test. A list picks
// the item; the export button writes a zip named by a new GUID and shows its
// name once it is written.
#include <string>
#include <vector>

#include "data/bundles/asset_providers.h"
#include "data/db/rows.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "stage/loading/character_methods.h"

class CharacterExporterController : public engine::Component {
 public:
  static constexpr const char* SCENE_NAME = "CharacterExporter";
  static void BuildScene(engine::Scene& scene, Cartoons::ApplicationData& content,
                         Skitmaster::IDrawnCharacterBuilder& drawnCharacters);

  engine::Ref<engine::ui::Dropdown> _characterSelector;
  engine::Ref<engine::ui::Text> _filename;
  std::vector<Cartoons::Character> _options;
  engine::Ref<engine::SceneObject> _character;

  void Start() override;
  void OnSelectCharacter(int index);
  void ExportCharacter();
  // The zip of the last export that succeeded, or empty.
  const std::string& LastExport() const { return _lastExport; }

 private:
  Cartoons::ApplicationData* _content = nullptr;
  Skitmaster::IDrawnCharacterBuilder* _drawnCharacters = nullptr;
  int _selection = 0;  // the latest selection's number: older loads are dropped
  int _shownCharacterId = 0;
  std::string _lastExport;
};

namespace Skitmaster {

class BackgroundExporterController : public engine::Component {
 public:
  static constexpr const char* SCENE_NAME = "BackgroundExporter";
  // The settings' thumbnails come from `content`.
  static void BuildScene(engine::Scene& scene, const Cartoons::ApplicationData& content);

  engine::Ref<engine::ui::Dropdown> _selector;
  engine::Ref<engine::ui::Image> _preview;
  engine::Ref<engine::ui::Text> _label;
  std::vector<Cartoons::Background> _options;
  std::optional<Cartoons::Background> _selectedBackground;

  void Start() override;
  void OnSelect(int index);
  void OnExport();
  const std::string& LastExport() const { return _lastExport; }

 private:
  const Cartoons::ApplicationData* _content = nullptr;
  int _selection = 0;
  std::string _lastExport;
};

}  // namespace Skitmaster
