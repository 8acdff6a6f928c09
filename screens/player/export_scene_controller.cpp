/*
 * Puts one recorded scene on a quad before a camera of its own, on a clock that others move, and
 * separately fills a cartoon's title and director into two texts. ScreenStart picks the scene and
 * makes the playhead, the enter state dresses the stage, and OnStageLoaded gives the canvas's
 * picture to the quad and prepares playback on that same playhead. ReelSync is set ready when that
 * preparation calls back. ScreenStart has to come first: with no scene chosen, the enter state
 * leaves the stage alone and nothing is prepared.
 */
#include "screens/player/export_scene_controller.h"

#include <algorithm>
#include <string>

#include "data/db/app_queries.h"
#include "data/db/cartoon_methods.h"
#include "data/db/newest_cartoon.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/ui/rect_transform.h"
#include "export/cartoon_exporter.h"
#include "recording/events/event_files.h"
#include "recording/playback/cartoon_player.h"
#include "screens/layout/screen_layout.h"
#include "screens/player/player_controller.h"
#include "stage/canvas/skit_canvas_scene_controller.h"
#include "ui/styles/styled_label.h"

namespace Skitmaster {

namespace {

using engine::SceneObject;
using S = UIStyles;

// Far from the stage's own objects, so that the scene's camera sees only
// the quad.
const engine::Vector3 kQuadPlace(-20000.0f, 0.0f, 0.0f);

// The sides are 1 long and centred on the origin, so the local scale set in OnStageLoaded is also
// the quad's size. UVs are listed in vertex order, (0, 0) at the corner (-0.5, -0.5). The
// triangles share the diagonal 0-2 and are wound the same way, so both face one side.
std::shared_ptr<engine::render::Mesh> UnitQuad() {
  auto m = engine::render::Mesh::Create("RenderQuad");
  m->SetVertices({{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}});
  m->SetUVs({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  m->SetTriangles({0, 1, 2, 0, 2, 3});
  m->RecalculateNormals();
  return m;
}

}  // namespace

// --- ExportSceneController ----------------------------------------------------------

void ExportSceneController::ScreenStart() {
  std::shared_ptr<SceneRequiredData> record;
  if (RequiredDataManager* store = RequiredDataManager::Instance()) {
    record = store->Pop<SceneRequiredData>(REQUIRED_DATA_KEY);
  }
  if (record) {
    // The record's scene is taken as it comes; the IsRecorded test belongs to the fallback below.
    _cartoon = record->Cartoon;
    _scene = record->Scene;
  } else {
    engine::Log::Info("mocking in cartoon");
    _cartoon = Cartoons::NewestCartoon(true);
    if (_cartoon) {
      // The first recorded scene wins: with scenes unrecorded, recorded, recorded, the second is
      // shown. If none is recorded, _scene stays empty.
      for (const auto& scene : Cartoons::CartoonMethods::Scenes(*_cartoon)) {
        if (Cartoons::CartoonSceneMethods::IsRecorded(scene)) {
          _scene = scene;
          break;
        }
      }
    }
  }
  // Leaving here keeps _playhead null, which OnStageLoaded and OnAdvance both test before they do
  // anything.
  if (!_scene) {
    engine::Log::Error("exportscene: there is no recorded scene to show");
    return;
  }
  // A clock as long as the scene's voice (never zero long).
  const float length = Cartoons::CartoonSceneMethods::Duration(*_scene);
  // A scene of 12 s gets a 12 s clock, while one of 0 s gets 1/30 s, about 0.033.
  _playhead = std::make_shared<SeekablePlayhead>(std::max(length, 1.0f / 30.0f));
  if (Reelcatch::ReelTimer* timer = Timer()) {
    // The listener holds the playhead weakly, so the timer does not keep it alive. It sets an
    // absolute time, so the next timer update replaces whatever OnAdvance has added.
    std::weak_ptr<SeekablePlayhead> playhead = _playhead;
    _timerConnection = timer->OnTimerUpdate.Add([playhead](float time) {
      if (auto p = playhead.lock()) p->SetTime(time);
    });
  }
}

void ExportSceneController::OnDestroy() {
  // _timerConnection is 0 until ScreenStart has subscribed, so a screen that found no scene has
  // nothing to remove.
  if (Reelcatch::ReelTimer* timer = Timer(); timer && _timerConnection) timer->OnTimerUpdate.Remove(_timerConnection);
  ScreenController::OnDestroy();
}

engine::FrameTask ExportSceneController::OnStateFlowEnterState(std::string, std::string) {
  co_await AppScreensManager::PreScreenEnterCoroutine(this);
  SkitCanvasSceneController* stage = SkitCanvasSceneController::Instance();
  if (stage && _scene) {
    // The stage calls back some frames later, so the callback is bound to a Ref and not to a bare
    // this.
    engine::Ref<ExportSceneController> self(this);
    auto dress = stage->SetAndFadeInCoroutine(
        PlayerController::SettingOf(*_scene), PlayerController::FirstDarkLook(),
        engine::WhileAlive(self, &ExportSceneController::OnStageLoaded),
        PlayerController::DarkLook());
    co_await std::move(dress);
  }
  // Reached without a stage or a scene too, so that entering is completed in those cases as well.
  AppScreensManager::PostScreenEnter(_eventSystem.Get(), true);
}

engine::FrameTask ExportSceneController::OnStateFlowExitState(std::string, std::string) {
  AppScreensManager::PreScreenExit(_eventSystem.Get());
  if (SkitCanvasSceneController* stage = SkitCanvasSceneController::Instance()) {
    // The canvas is asked from the stage again, since this class keeps no pointer to the one it
    // was given.
    if (SkitCanvas* canvas = stage->SkitCanvas()) CartoonPlayer::StopPlayback(canvas);
  }
  // This await is also what makes the function a coroutine; without it there would be no FrameTask
  // to return.
  co_await engine::NextFrame();
}

void ExportSceneController::OnStageLoaded(SkitCanvas* canvas) {
  if (!canvas || !_scene || !_playhead) return;
  if (auto* quad = _renderQuad.Get()) {
    // The quad samples the canvas's render texture directly, so it shows whatever the stage draws
    // there, with no copying.
    if (auto material = quad->sharedMaterial()) material->SetMainTexture(canvas->RenderTexture());
    if (auto* camera = _camera.Get()) {
      quad->sceneObject()->transform()->SetLocalScale(PlayerController::CalcRenderQuadScale(*camera, *canvas));
    }
  }
  engine::Ref<ExportSceneController> self(this);
  // Playback gets the controller's own playhead, so times set by the timer or by OnAdvance move
  // the prepared scene. The screen may be gone when the preparation ends, hence the test of self.
  CartoonPlayer::PrepareToPlay(*_scene, canvas, TakeEventSerializerFactory(), _playhead, [self] {
    if (!self) return;
    if (Reelcatch::ReelSync* sync = self->Sync()) sync->SetIsReady(true);
  });
}

void ExportSceneController::OnAdvance() {
  if (!_playhead) return;
  // Steps from the playhead's present time: from 0, three calls ask for 0.0666, 0.1332 and 0.1998
  // s.
  _playhead->SetTime(_playhead->Time() + ADVANCE_SECONDS);
  engine::Log::Info("time:" + std::to_string(_playhead->Time()));
}

void ExportSceneController::BuildScene(engine::Scene& scene) {
  using namespace ScreenLayout;
  ScreenRoot r = MakeScreenRoot(scene, "ExportScene");
  // Timer and sync sit on the controller's own object, because Timer() and Sync() look them up
  // there with GetComponent.
  r.root->AddComponent<Reelcatch::ReelTimer>();
  r.root->AddComponent<Reelcatch::ReelSync>();
  auto* c = r.root->AddComponent<ExportSceneController>(r.eventSystem);

  // The scene's camera and the quad with the stage's picture before it.
  auto* cameraObject = SceneObject::Create("Camera", &scene);
  // The camera shares the quad's x and y and stands 10 units off along z, so the quad is centred
  // in its view.
  cameraObject->transform()->SetPosition(kQuadPlace + engine::Vector3(0.0f, 0.0f, -10.0f));
  auto* camera = cameraObject->AddComponent<engine::render::Camera>();
  camera->SetOrthographic(true);
  camera->SetOrthographicSize(5.0f);
  camera->SetClearFlags(engine::render::CameraClearFlags::SolidColor);
  camera->SetBackgroundColor(engine::Color(0.0f, 0.0f, 0.0f, 1.0f));
  auto* quad = SceneObject::Create("RenderQuad", &scene);
  quad->transform()->SetPosition(kQuadPlace);
  quad->AddComponent<engine::render::MeshFilter>()->SetSharedMesh(UnitQuad());
  auto* renderer = quad->AddComponent<engine::render::MeshRenderer>();
  renderer->SetSharedMaterial(engine::render::Material::Create("Unlit/Texture"));
  // Set after AddComponent has returned, so the constructor cannot use them.
  c->_camera = camera;
  c->_renderQuad = renderer;
}

// --- CreditsController -----------------------------------------------------------

void CreditsController::Start() {
  std::shared_ptr<CartoonRequiredData> record;
  if (RequiredDataManager* store = RequiredDataManager::Instance()) {
    record = store->Pop<CartoonRequiredData>(REQUIREDDATA_NAME);
  }
  std::optional<Cartoons::Cartoon> cartoon;
  if (record) {
    cartoon = record->Cartoon;
  } else {
    // Without a record the table's first cartoon is credited, where the export screen takes the
    // newest one.
    cartoon = Cartoons::AppDatabase().cartoons.First();
  }
  if (!cartoon) {
    engine::Log::Error("CreditsController: there is no cartoon to credit");
    return;
  }
  StyledLabel::SetText(_title.Get(), Cartoons::CartoonPresentableNames::PresentableTitle(*cartoon));
  StyledLabel::SetText(_director.Get(), Cartoons::CartoonPresentableNames::PresentableDirector(*cartoon));
}

void CreditsController::BuildScene(engine::Scene& scene) {
  using namespace ScreenLayout;
  ScreenRoot r = MakeScreenRoot(scene, SCENE_NAME);
  Backdrop(r.root, engine::Color(0.1f, 0.08f, 0.3f, 1.0f), engine::Color(0.3f, 0.15f, 0.45f, 1.0f));
  StarRow(r.root, engine::Vector2(0.0f, 250.0f), 7, 90.0f, 48.0f);
  auto* c = r.root->AddComponent<CreditsController>();
  // Both labels start empty and are filled in Start, so they stay blank when there is no cartoon.
  c->_title = Label(r.root, "", S::EFontStyles::Display2, S::EColorStyles::Light, engine::Vector2(0.0f, 60.0f),
                    engine::Vector2(1100.0f, 160.0f));
  c->_director = Label(r.root, "", S::EFontStyles::Headline2, S::EColorStyles::Light, engine::Vector2(0.0f, -90.0f),
                       engine::Vector2(1000.0f, 90.0f));
}

void CreditsController::RegisterScene() {
  // A second call finds the name registered and does nothing.
  if (!engine::SceneManager::IsRegistered(SCENE_NAME)) engine::SceneManager::RegisterScene(SCENE_NAME, &BuildScene);
}

}  // namespace Skitmaster
