#include "screens/devtools/developer_scenes.h"

#include <algorithm>
#include <functional>

#include "data/bundles/asset_providers.h"
#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "framework/build_settings/dev_options.h"
#include "framework/flow/screens_base.h"
#include "engine/assets/prefab.h"
#include "screens/devtools/exporter_scenes.h"
#include "screens/devtools/mock_gallery.h"
#include "screens/devtools/test_scenes.h"
#include "screens/devtools/thumbnail_lab.h"

namespace Skitmaster::DeveloperScenes {

using engine::Color;
using engine::SceneObject;
using engine::Vector2;
using engine::ui::RectTransform;

namespace {

const Color kCard(1.0f, 0.97f, 0.9f, 1.0f);
const Color kInk(0.16f, 0.12f, 0.3f, 1.0f);
const Color kAccent(0.56f, 0.83f, 1.0f, 1.0f);

struct Entry {
  std::string name;
  std::function<void(engine::Scene&, Cartoons::ApplicationData&, IDrawnCharacterBuilder&)> build;
};

// A scene that needs nothing of the app.
template <void (*Build)(engine::Scene&)>
void Plain(engine::Scene& scene, Cartoons::ApplicationData&, IDrawnCharacterBuilder&) {
  Build(scene);
}

// A scene that needs only the app's content.
template <void (*Build)(engine::Scene&, const Cartoons::ApplicationData&)>
void ContentOnly(engine::Scene& scene, Cartoons::ApplicationData& content, IDrawnCharacterBuilder&) {
  Build(scene, content);
}

const std::vector<Entry>& Entries() {
  static const std::vector<Entry> entries = {
      {CharacterExporterController::SCENE_NAME, &CharacterExporterController::BuildScene},
      {BackgroundExporterController::SCENE_NAME, &ContentOnly<&BackgroundExporterController::BuildScene>},
      {PlayerEditor::ThumbnailerController::SCENE_NAME, &PlayerEditor::ThumbnailerController::BuildScene},
      {WebCamTest::SCENE_NAME, &Plain<&WebCamTest::BuildScene>},
      {TestPaletteController::SCENE_NAME, &Plain<&TestPaletteController::BuildScene>},
  };
  return entries;
}

// Waits for the end of start-up, then opens its scene and goes.
class DeveloperSceneOpener : public engine::Component {
 public:
  explicit DeveloperSceneOpener(std::string scene) : _scene(std::move(scene)) {}
  void Update() override {
    if (!ScreensManagerBase::IsAppInitialized()) return;
    engine::Log::Info("opening the developer scene " + _scene);
    engine::SceneManager::LoadSceneAsync(_scene, engine::LoadSceneMode::Additive);
    engine::Object::Destroy(sceneObject());
  }

 private:
  std::string _scene;
};

}  // namespace

const std::vector<std::string>& Names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const auto& e : Entries()) out.push_back(e.name);
    return out;
  }();
  return names;
}

bool IsDeveloperScene(const std::string& name) {
  return std::find(Names().begin(), Names().end(), name) != Names().end();
}

void RegisterAll(Cartoons::ApplicationData& content, IDrawnCharacterBuilder& drawnCharacters) {
  if (!DebugBuild::isDebugBuild()) return;
  // The mock gallery's template names its view by type.
  engine::ComponentRegistry::Register<MockGalleryController>(
      "MockGalleryController", [](MockGalleryController&, const YAML::Node&, engine::PrefabContext&) {});
  for (const auto& e : Entries()) {
    if (engine::SceneManager::IsRegistered(e.name)) continue;
    engine::SceneManager::RegisterScene(e.name, [build = e.build, &content, &drawnCharacters](engine::Scene& scene) {
      build(scene, content, drawnCharacters);
    });
  }
}

void OpenAfterStartUp(const std::string& name) {
  // The app has registered the developer scenes at its start.
  if (!DebugBuild::isDebugBuild() || !IsDeveloperScene(name)) return;
  auto* opener = SceneObject::Create("DeveloperSceneOpener");
  opener->AddComponent<DeveloperSceneOpener>(name);
  engine::SceneManager::DontDestroyOnLoad(opener);
}

void InstallBundleProviders(Cartoons::ApplicationData& content) {
  auto provider = std::make_shared<Cartoons::AssetFromBundle>(std::make_shared<Cartoons::StreamingAssetsBundleProvider>());
  content.AssetProvider = provider;
  content.CharacterAssetProvider = provider;
}

SceneObject* MakeRoot(engine::Scene* scene, const std::string& name, const std::string& title) {
  return MakeCard(SceneObject::Create(name, scene), title);
}

SceneObject* MakeCard(SceneObject* root, const std::string& title) {
  root->AddComponent<RectTransform>()->StretchToParent();
  root->AddComponent<engine::ui::Canvas>()->SetSortingOrder(30000);
  SceneObject::Create("EventSystem", root)->AddComponent<engine::ui::EventSystem>();
  root->AddComponent<engine::ui::Image>()->SetColor(Color(0.2f, 0.16f, 0.38f, 1.0f));
  auto* card = SceneObject::Create("Card", root);
  card->AddComponent<RectTransform>()->StretchToParent(engine::ui::Insets::All(40.0f));
  card->AddComponent<engine::ui::Image>()->SetColor(kCard);
  PlainText(card, "Title", title, Vector2(0.0f, 290.0f), Vector2(1100.0f, 100.0f), 48);
  return card;
}

engine::ui::Text* PlainText(SceneObject* parent, const std::string& name, const std::string& text,
                            const Vector2& center, const Vector2& size, int fontSize) {
  auto* o = SceneObject::Create(name, parent);
  o->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f), center, size);
  auto* t = o->AddComponent<engine::ui::Text>();
  t->SetFont(engine::ui::Font::Default());
  t->SetFontSize(fontSize);
  t->SetColor(kInk);
  t->SetAlignment(engine::ui::TextAnchor::MiddleCenter);
  t->SetRaycastTarget(false);
  t->SetText(text);
  return t;
}

engine::ui::Dropdown* List(SceneObject* parent, const std::string& name, const Vector2& center, const Vector2& size) {
  auto* o = SceneObject::Create(name, parent);
  o->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f), center, size);
  o->AddComponent<engine::ui::Image>()->SetColor(kAccent);
  auto* dropdown = o->AddComponent<engine::ui::Dropdown>();
  auto stretched = [](engine::ui::Text* t) {
    t->rectTransform()->StretchToParent();
    return t;
  };
  dropdown->SetCaptionText(stretched(PlainText(o, "Caption", "", Vector2(0.0f), size)));
  auto* list = SceneObject::Create("Template", o);
  auto* listRect = list->AddComponent<RectTransform>();
  listRect->SetAnchors(Vector2(0.0f), Vector2(1.0f, 0.0f));
  listRect->SetPivot(Vector2(0.5f, 1.0f));
  listRect->SetSizeDelta(Vector2(0.0f, size.y));
  listRect->SetAnchoredPosition(Vector2(0.0f, -4.0f));
  list->AddComponent<engine::ui::Image>()->SetColor(kCard);
  auto* item = SceneObject::Create("Item", list);
  auto* itemRect = item->AddComponent<RectTransform>();
  itemRect->SetAnchors(Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f));
  itemRect->SetPivot(Vector2(0.5f, 1.0f));
  itemRect->SetSizeDelta(Vector2(0.0f, size.y));
  item->AddComponent<engine::ui::Image>()->SetColor(Color(0.86f, 0.82f, 0.98f, 1.0f));
  item->AddComponent<engine::ui::Toggle>();
  stretched(PlainText(item, "Label", "", Vector2(0.0f), size));
  dropdown->SetTemplate(listRect);
  return dropdown;
}

SceneObject* PlainButton(SceneObject* parent, const std::string& name, const std::string& label, const Vector2& center,
                         std::function<void()> onClick) {
  auto* o = SceneObject::Create(name, parent);
  o->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f), center, Vector2(320.0f, 80.0f));
  o->AddComponent<engine::ui::Image>()->SetColor(Color(1.0f, 0.55f, 0.2f, 1.0f));
  auto* button = o->AddComponent<engine::ui::Button>();
  button->onClick().Add(std::move(onClick));
  PlainText(o, "Label", label, Vector2(0.0f), Vector2(300.0f, 70.0f), 30);
  return o;
}

}  // namespace Skitmaster::DeveloperScenes
