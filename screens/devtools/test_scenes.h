#pragma once
// The test scenes of development builds: the device camera's picture with
// its size, and a palette whose picks are logged.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "platform/camera/web_cam.h"
#include "ui/widgets/palette.h"

class WebCamTest : public engine::Component {
 public:
  static constexpr const char* SCENE_NAME = "CameraTest";
  static void BuildScene(engine::Scene& scene);

  std::unique_ptr<platform::camera::WebCamTexture> webCamTexture;
  // Shows the camera's picture at its size (the scene is a UI canvas).
  engine::Ref<engine::ui::RawImage> meshRenderer;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void LogSize() const;
};

class TestPaletteController : public engine::Component {
 public:
  static constexpr const char* SCENE_NAME = "PaletteTest";
  static void BuildScene(engine::Scene& scene);

  engine::Ref<Skitmaster::Palette> _palette;

  void Start() override;
  void OnColorSelected(const engine::Color& color);

 private:
  engine::Connection _connection = 0;
};
