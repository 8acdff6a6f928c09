#pragma once
// The thumbnail lab of development builds: shows a stock character and
// takes its thumbnail and medallion pictures, once or live every half
// second, and can copy the camera points of another character onto it.
#include <functional>
#include <string>
#include <vector>

#include "data/bundles/asset_providers.h"
#include "data/db/rows.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "stage/loading/character_methods.h"

namespace Skitmaster::PlayerEditor {

class ThumbnailerController : public engine::Component {
 public:
  static constexpr const char* SCENE_NAME = "Thumbnailer";
  static constexpr const char* COPY_CAPTION = "Copy Transforms";
  static void BuildScene(engine::Scene& scene, Cartoons::ApplicationData& content, IDrawnCharacterBuilder& drawnCharacters);

  engine::Ref<engine::ui::Dropdown> _characterSelector;
  engine::Ref<engine::ui::Dropdown> _copySelector;
  engine::Ref<engine::ui::RawImage> _image;
  engine::Ref<engine::ui::Image> _medallion;
  engine::Ref<engine::ui::Toggle> _liveToggle;
  std::vector<Cartoons::Character> _options;
  engine::Ref<engine::SceneObject> _character;
  int _livePreviewCount = 0;
  bool _isTakingThumbnail = false;

  void Start() override;
  void Update() override;
  void OnSelectCharacter(int index);
  void OnCopyCharacter(int index);
  void OnTakeThumbnail() { TakeThumbnail({}); }
  void OnTakeMedallion() { TakeMedallion({}); }
  void OnUpdateTemplate();

 private:
  void TakeThumbnail(std::function<void()> then);
  void TakeMedallion(std::function<void()> then);
  Cartoons::ApplicationData* _content = nullptr;
  IDrawnCharacterBuilder* _drawnCharacters = nullptr;
  int _selection = 0;
};

// The editor's picture writing, which has no counterpart on the device:
// every call gives the empty text.
class ThumbnailerUtil {
 public:
  static std::string GetImagePath(const Cartoons::Character&, const std::string&, const std::string&, const std::string&) {
    return {};
  }
  static std::string GenerateThumbnail(const Cartoons::Character&, const std::string&) { return {}; }
  static std::string GenerateMedallion(const Cartoons::Character&, const std::string&) { return {}; }
};

}  // namespace Skitmaster::PlayerEditor
