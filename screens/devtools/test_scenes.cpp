/*
 * Builds two small scenes for trying a device feature by hand. In the first, Start opens a camera
 * and Update copies its texture and size to the view until OnDestroy stops it. In the second, a
 * palette on a scroller reports its picks to a handler that logs them. Both put their controller
 * on the card and wire its widget in BuildScene, ahead of Start.
 */
#include "screens/devtools/test_scenes.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "screens/devtools/developer_scenes.h"
#include "ui/carousel/scroller_controller.h"

using engine::SceneObject;
using engine::Vector2;

// --- The camera test --------------------------------------------------------------

void WebCamTest::BuildScene(engine::Scene& scene) {
  SceneObject* card = Skitmaster::DeveloperScenes::MakeRoot(&scene, SCENE_NAME, "Camera test");
  auto* view = SceneObject::Create("Picture", card);
  // The 16 by 16 size is a placeholder: Update replaces it with the camera's own size.
  view->AddComponent<engine::ui::RectTransform>()->PlaceAt(Vector2(0.5f), Vector2(0.0f, -30.0f), Vector2(16.0f));
  auto* test = card->AddComponent<WebCamTest>();
  test->meshRenderer = view->AddComponent<engine::ui::RawImage>();
}

void WebCamTest::Start() {
  using platform::camera::WebCam;
  using platform::camera::WebCamTexture;
  if (!WebCam::HasUserAuthorization()) WebCam::RequestUserAuthorization();
  std::string chosen;
  bool first = true;
  for (const auto& device : WebCamTexture::devices()) {
    engine::Log::Info("Webcome device: " + device.name + " is front facing: " + (device.isFrontFacing ? "True" : "False"));
    // The last camera that faces the front, else the first one.
    if (first || device.isFrontFacing) chosen = device.name;
    first = false;
  }
  webCamTexture = std::make_unique<WebCamTexture>(chosen);
  if (auto* view = meshRenderer.Get()) view->SetTexture(webCamTexture->texture());
  webCamTexture->Play();
  LogSize();
}

// Texture and size are read anew every frame, so the view follows the camera if either changes
// while it runs.
void WebCamTest::Update() {
  if (!webCamTexture) return;
  if (auto* view = meshRenderer.Get()) {
    view->SetTexture(webCamTexture->texture());
    view->rectTransform()->SetSizeDelta(
        Vector2(static_cast<float>(webCamTexture->width()), static_cast<float>(webCamTexture->height())));
  }
  LogSize();
}

void WebCamTest::OnDestroy() {
  // The texture exists once Start has run, so an object destroyed before that has nothing to stop.
  if (webCamTexture) webCamTexture->Stop();
}

// Dereferences the texture without a check: Start calls it after creating the texture, and Update
// after testing for it.
void WebCamTest::LogSize() const {
  engine::Log::Info("Size: " + std::to_string(webCamTexture->width()) + " x " + std::to_string(webCamTexture->height()) +
                    ", playing: " + (webCamTexture->isPlaying() ? "True" : "False"));
}

// --- The palette test ---------------------------------------------------------------

void TestPaletteController::BuildScene(engine::Scene& scene) {
  SceneObject* card = Skitmaster::DeveloperScenes::MakeRoot(&scene, SCENE_NAME, "Palette test");
  auto* box = SceneObject::Create("Palette", card);
  box->AddComponent<engine::ui::RectTransform>()->PlaceAt(Vector2(0.5f), Vector2(0.0f, -20.0f), Vector2(1100.0f, 220.0f));
  box->AddComponent<engine::ui::Image>()->SetColor(engine::Color::Clear());
  ScrollingMachine::ScrollerController::Settings swatches;
  // A swatch of 96 in an item 100 wide leaves 4 units between neighbours.
  swatches.cellTemplate = Skitmaster::Palette::BuildCellTemplate(96.0f);
  swatches.itemWidth = 100.0f;
  swatches.bufferWidth = 20.0f;
  swatches.paginated = false;
  box->AddComponent<ScrollingMachine::ScrollerController>(swatches);
  auto* test = card->AddComponent<TestPaletteController>();
  test->_palette = box->AddComponent<Skitmaster::Palette>("UI/Palettes/Paint");
}

void TestPaletteController::Start() {
  engine::Ref<TestPaletteController> self(this);
  if (auto* palette = _palette.Get()) {
    // The handler is bound through a Ref to this controller, since the palette sits on another
    // object and has a lifetime of its own.
    _connection = palette->OnColorSelected().Add(engine::WhileAlive(self, &TestPaletteController::OnColorSelected));
  }
}

void TestPaletteController::OnColorSelected(const engine::Color& color) {
  engine::Log::Info("RGBA(" + std::to_string(color.r) + ", " + std::to_string(color.g) + ", " + std::to_string(color.b) +
                    ", " + std::to_string(color.a) + ")");
}
