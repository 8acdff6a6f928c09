/*
 * Lets the user pick where a cartoon goes and runs the matching export. BuildScene lays out the
 * panel and connects its button, Start finds the cartoon, and OnReturn reads the two switches and
 * starts one of three exports or none. The exports end in one handler, which passes the result to
 * OnShared, or opens the story arc itself when the panel has gone by then.
 */
#include "screens/share/share_controller.h"

#include "data/db/app_queries.h"
#include "data/db/newest_cartoon.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "export/cartoon_exporter.h"
#include "framework/build_settings/dev_options.h"
#include "framework/flow/required_data.h"
#include "screens/layout/screen_layout.h"
#include "screens/story_arc/story_arc_controller.h"
#include "ui/graphics/drawn_graphics.h"
#include "ui/graphics/ui_icons.h"

namespace Skitmaster {

namespace {

using engine::Color;
using engine::SceneObject;
using engine::ui::RectTransform;
using S = UIStyles;

// A switch with its caption: a round box that shows a check mark while on.
engine::ui::Toggle* Switch(SceneObject* parent, const char* name, const std::string& caption, float y) {
  auto* row = SceneObject::Create(name, parent);
  row->AddComponent<RectTransform>()->PlaceAt(engine::Vector2(0.5f), engine::Vector2(0.0f, y),
                                              engine::Vector2(760.0f, 120.0f));
  auto* box = SceneObject::Create("Switch", row);
  box->AddComponent<RectTransform>()->PlaceAt(engine::Vector2(0.0f, 0.5f), engine::Vector2(60.0f, 0.0f),
                                              engine::Vector2(96.0f));
  auto* disc = box->AddComponent<UICircle>();
  disc->SetColor(Color(1.0f, 1.0f, 1.0f, 0.9f));
  auto* toggle = box->AddComponent<engine::ui::Toggle>();
  auto* check = SceneObject::Create("Check", box);
  check->AddComponent<RectTransform>()->PlaceAt(engine::Vector2(0.5f), engine::Vector2(0.0f), engine::Vector2(64.0f));
  auto* mark = check->AddComponent<engine::ui::Image>();
  mark->SetSprite(UIIcons::Get(UIIcons::EIcon::CheckMark));
  mark->SetColor(Color(0.3f, 0.7f, 0.35f, 1.0f));
  // The mark lies over the box, so it must let taps through to the disc beneath it.
  mark->SetRaycastTarget(false);
  toggle->SetGraphic(mark);
  ScreenLayout::Label(row, caption, S::EFontStyles::Headline2, S::EColorStyles::Dark, engine::Vector2(70.0f, 0.0f),
                      engine::Vector2(560.0f, 90.0f));
  return toggle;
}

}  // namespace

// Takes the handed-over cartoon or, without a record, the newest stored one. There may be none at
// all, so the other methods test _cartoon before using it.
void ShareController::Start() {
  std::shared_ptr<CartoonRequiredData> record;
  if (RequiredDataManager* store = RequiredDataManager::Instance()) record = store->Pop<CartoonRequiredData>();
  if (record) {
    _cartoon = record->Cartoon;
  } else {
    _cartoon = Cartoons::NewestCartoon(false);
    engine::Log::Info("mock cartoon:" + (_cartoon ? _cartoon->ToString() : std::string("none")));
  }
  if (auto* gallery = _exportToVorlo.Get()) {
    gallery->SetIsOn(false);
    // The toggle sits on the box inside its row, so the parent is the row and the caption is
    // hidden along with the switch.
    gallery->sceneObject()->parent()->SetActive(DevOptions::ShouldShowVorlo());
  }
}

void ShareController::OnReturn() {
  if (!_cartoon) {
    engine::Log::Error("share: there is no cartoon to share");
    return;
  }
  // A switch that is missing or already destroyed counts as off.
  const bool cameraRoll = _exportToCameraRoll && _exportToCameraRoll->isOn();
  const bool gallery = _exportToVorlo && _exportToVorlo->isOn();
  engine::Ref<ShareController> self(this);
  // The panel may be destroyed while the export runs, so the handler holds a checked reference to
  // it and its own copy of the cartoon. Without the panel the story arc still opens, but the
  // creation's id is not stored.
  auto handler = [self, cartoon = *_cartoon](std::optional<std::string> error, std::shared_ptr<ICreation> creation) {
    if (self) {
      self->OnShared(error, creation);
    } else {
      if (error) engine::Log::Error(*error);
      StoryArcController::ProceedToScreen(cartoon);
    }
  };
  // Both off: no export. Gallery alone: the gallery export. Both on: the combined export. Photos
  // alone: the last branch. The order matters, since each later test relies on the earlier ones
  // having failed.
  if (!cameraRoll && !gallery) {
    StoryArcController::ProceedToScreen(*_cartoon);
  } else if (!cameraRoll) {
    CartoonExporter::TotNestExportWithOverlay(this, *_attempts, *_cartoon, handler);
  } else if (gallery) {
    CartoonExporter::TotNestCameraRollExportWithOverlay(this, *_attempts, *_cartoon, handler);
  } else {
    // This export reports just an error, so a null creation is added to fit the shared handler;
    // OnShared then leaves the cartoon's row alone.
    CartoonExporter::CameraRollExportWithOverlay(this, *_attempts, *_cartoon, CartoonExporter::CalcSceneMedia(*_cartoon),
                                                 [handler](std::optional<std::string> error) { handler(error, nullptr); });
  }
}

// An error is logged and takes precedence over a creation. The story arc opens after success and
// failure alike.
void ShareController::OnShared(const std::optional<std::string>& error, const std::shared_ptr<ICreation>& creation) {
  if (error) {
    engine::Log::Error(*error);
  } else if (creation && _cartoon) {
    // Set on the panel's copy first and then saved, so the row and the cartoon handed to the story
    // arc carry the same id.
    _cartoon->TotNestUUID = creation->Id();
    Cartoons::AppDatabase().cartoons.Save(*_cartoon);
  }
  if (_cartoon) StoryArcController::ProceedToScreen(*_cartoon);
}

void ShareController::Proceed() {
  if (_cartoon) StoryArcController::ProceedToScreen(*_cartoon);
}

void ShareController::BuildScene(engine::Scene& scene, ExportAttemptFolders& attempts) {
  using namespace ScreenLayout;
  ScreenRoot r = MakeScreenRoot(scene, SCENE_NAME);
  Backdrop(r.root, Color(1.0f, 0.86f, 0.62f, 1.0f), Color(0.62f, 0.86f, 1.0f, 1.0f));
  Confetti(r.root, 2026u, 24);
  // The button needs its action before the controller exists. Its callback shares this empty
  // holder, which is filled at the end of the build; until then a tap does nothing.
  auto controller = std::make_shared<engine::Ref<ShareController>>();
  auto call = [controller](void (ShareController::*action)()) {
    return [controller, action] {
      if (ShareController* c = controller->Get()) (c->*action)();
    };
  };
  Label(r.root, "Share your cartoon", S::EFontStyles::Display3, S::EColorStyles::Dark, engine::Vector2(0.0f, 240.0f),
        engine::Vector2(1000.0f, 120.0f));
  engine::ui::Toggle* cameraRoll = Switch(r.root, "CameraRollRow", "Save it to Photos", 70.0f);
  engine::ui::Toggle* gallery = Switch(r.root, "GalleryRow", "Share it in the Gallery", -70.0f);
  Button(r.root, "Return", S::EButtonStyles::GlobalNavHighlight, UIIcons::EIcon::ForwardArrow, "DONE",
         engine::Vector2(0.0f, -250.0f), call(&ShareController::OnReturn));

  auto* c = r.root->AddComponent<ShareController>();
  c->_canvas = r.root->GetComponent<engine::ui::Canvas>();
  c->_exportToCameraRoll = cameraRoll;
  c->_exportToVorlo = gallery;
  // OnReturn dereferences this pointer for its exports, so a controller must get it here before
  // its button can be used.
  c->_attempts = &attempts;
  *controller = c;
}

void ShareController::RegisterScene(ExportAttemptFolders& attempts) {
  // A repeated call changes nothing, so the first `attempts` stays in use. The builder keeps a
  // reference to it, and it must live for as long as the scene can be loaded.
  if (engine::SceneManager::IsRegistered(SCENE_NAME)) return;
  engine::SceneManager::RegisterScene(SCENE_NAME, [&attempts](engine::Scene& scene) { BuildScene(scene, attempts); });
}

}  // namespace Skitmaster
