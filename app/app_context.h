#pragma once
// What the app makes once for a run and hands down to what needs it: the
// program's start owns one, and each boot of the tests makes its own.
#include <memory>

#include "bridge/gallery/asset_importer.h"
#include "bridge/gallery/tot_nest.h"
#include "data/bundles/asset_providers.h"
#include "drawing/character/drawn_character_builder.h"
#include "export/attempt_folders.h"
#include "framework/traces/performance_tracker.h"
#include "stage/loading/character_methods.h"

namespace Skitmaster {

class AppContext {
 public:
  // The content providers and the build settings: start-up fills them in;
  // the stage, the screens that load content and the developer scenes are
  // given them when they are made.
  Cartoons::ApplicationData& AppData() { return _appData; }
  // The exports running now, kept by their folders: the export screen and
  // the share panel are given them when they are made.
  ExportAttemptFolders& ExportAttempts() { return _exportAttempts; }
  // The shared gallery and the imports of the items the child adds there:
  // the main menu is given them when it is made.
  Assets::AssetImporter& Importer() { return _importer; }
  // The start-up trace's files: the start screen and the main menu are
  // given them when they are made.
  PerformanceTracker& Traces() { return _traces; }
  // Puts drawn characters on the stage; the stage, the customise screen and
  // the developer scenes are given it when they are made.
  IDrawnCharacterBuilder& DrawnCharacters() const { return *_drawnCharacters; }
  // For tests: another builder of drawn characters, for the boots that
  // follow (never while an engine runs: its scenes hold the one they were
  // given).
  void SetDrawnCharacters(std::shared_ptr<IDrawnCharacterBuilder> builder) { _drawnCharacters = std::move(builder); }

 private:
  Cartoons::ApplicationData _appData;
  ExportAttemptFolders _exportAttempts;
  Assets::AssetImporter _importer{std::make_shared<Sharing::RealTotNest>()};
  PerformanceTracker _traces;
  std::shared_ptr<IDrawnCharacterBuilder> _drawnCharacters = std::make_shared<DrawnCharacterBuilder>();
};

}  // namespace Skitmaster
