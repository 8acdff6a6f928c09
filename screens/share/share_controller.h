#pragma once
// The share panel: two switches, one to copy the cartoon into the photo
// library and one to share it in the gallery. Returning runs the export
// the switches ask for under the export overlay, then opens the story arc;
// with both off it goes straight there.
//
// Nothing in the screen flow opens the panel; its scene "SharePanel" can be
// loaded by name on top of the running app.
#include <optional>
#include <string>

#include "bridge/gallery/creation.h"
#include "data/db/rows.h"
#include "engine/core/component.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/widgets.h"
#include "export/attempt_folders.h"

namespace Skitmaster {

class ShareController : public engine::Component {
 public:
  static constexpr const char* SCENE_NAME = "SharePanel";

  // The controls' actions.
  void OnReturn();
  void Proceed();
  void OnExport() {}

  // The panel's flows export among `attempts`, which outlives the scene.
  static void BuildScene(engine::Scene& scene, ExportAttemptFolders& attempts);
  // Registers "SharePanel" (once), built with `attempts`.
  static void RegisterScene(ExportAttemptFolders& attempts);

  const std::optional<Cartoons::Cartoon>& Cartoon() const { return _cartoon; }
  engine::ui::Toggle* GalleryToggle() const { return _exportToVorlo.Get(); }
  engine::ui::Toggle* CameraRollToggle() const { return _exportToCameraRoll.Get(); }

 protected:
  void Start() override;

 private:
  void OnShared(const std::optional<std::string>& error, const std::shared_ptr<ICreation>& creation);

  std::optional<Cartoons::Cartoon> _cartoon;
  engine::Ref<engine::ui::Canvas> _canvas;
  engine::Ref<engine::ui::Toggle> _exportToVorlo;
  engine::Ref<engine::ui::Toggle> _exportToCameraRoll;
  ExportAttemptFolders* _attempts = nullptr;
};

}  // namespace Skitmaster
