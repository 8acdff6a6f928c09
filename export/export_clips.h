#pragma once
// The scenes of the title clip and the credits clip of an export, filmed by
// the scene exporter: each takes the cartoon from its named record (the
// newest cartoon when there is none, as when a scene is opened on its own)
// and plays the playback screen's title card or rolling credits on a
// canvas its camera draws.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "export/cartoon_exporter.h"
#include "export/credits/end_credits.h"
#include "ui/styles/ui_styles.h"

namespace Skitmaster {

class ExportTitleController : public engine::Component {
 public:
  static constexpr const char* REQUIREDDATA_NAME = CartoonExporter::TITLE_REQUIREDDATA_NAME;
  // The title card's fade in, hold and fade out: the clip's length.
  static float EXPORT_LENGTH() { return CartoonExporter::TitleLength(); }

  // The newest cartoon (by creation date), or none when there is none.
  static std::shared_ptr<CartoonRequiredData> MakeMockData();
  // "ExportTitle": a camera into a picture of the capture's size (or, for
  // a look at the card on its own, onto the screen), and the card on a
  // canvas that camera draws.
  static void BuildScene(engine::Scene& scene, bool onScreen = false);

  engine::ui::CanvasGroup* TitleCanvasGroup() const { return _titleCanvasGroup.Get(); }
  UIFontStyle* Title() const { return _title.Get(); }
  UIFontStyle* Director() const { return _director.Get(); }

 protected:
  void Start() override;
  // Unloads "ExportTitle" (the clip's objects are being removed).
  void OnDisable() override;

 private:
  engine::Ref<UIFontStyle> _title;
  engine::Ref<UIFontStyle> _director;
  engine::Ref<engine::ui::CanvasGroup> _titleCanvasGroup;
};

class ExportCreditsController : public engine::Component {
 public:
  static constexpr const char* REQUIREDDATA_NAME = CartoonExporter::CREDITS_REQUIREDDATA_NAME;

  static std::shared_ptr<CartoonRequiredData> MakeMockData() { return ExportTitleController::MakeMockData(); }
  // "ExportCredits": the end credits over a night sky, laid out like the
  // ones CartoonExporter::CalcCreditsLength measures.
  static void BuildScene(engine::Scene& scene);

  EndCredits* Credits() const { return _endCredits.Get(); }

 protected:
  void Start() override;
  // Unloads "ExportCredits".
  void OnDisable() override;

 private:
  engine::Ref<EndCredits> _endCredits;
};

// Registers "ExportTitle" and "ExportCredits" (once).
void RegisterExportScenes();

}  // namespace Skitmaster
