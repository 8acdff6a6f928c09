// The stock characters' pictures, photographed at build time by the app's
// own photographer on the headless renderer:
//
//   skit_character_photos --content <share/skitmaster dir>
//
// For every character of the built catalog it loads the character bundle,
// takes its thumbnail (330 x 440) and medallion picture (512 x 512) with
// Thumbnailer, and writes them as the catalog's thumbnail and medallion
// bundles (a bundle whose first asset is the picture). A character whose
// bundle, the standard light and this tool are unchanged since its last
// photograph is skipped. The same bundles give the same pictures: frames
// advance by the fixed headless step, the idle starts at its beginning and
// the eyes do not blink.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "data/catalog/asset_catalog.h"
#include "data/catalog/catalog_prefabs.h"
#include "engine/assets/asset_bundle.h"
#include "engine/assets/hash128.h"
#include "engine/assets/resources.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/physics/cloth.h"
#include "engine/render/gl_surface.h"
#include "engine/render/graphics.h"
#include "engine/render/lighting.h"
#include "engine/render/png.h"
#include "stage/characters/character.h"
#include "stage/characters/eye_blink.h"
#include "stage/characters/thumbnailer.h"
#include "stage/loading/stage_components.h"

namespace fs = std::filesystem;

namespace {

class Runner : public engine::Component {};

std::vector<std::uint8_t> Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
  fs::create_directories(p.parent_path());
  const fs::path tmp = p.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + p.string());
  }
  fs::rename(tmp, p);
}

void Tick(int frames) {
  for (int i = 0; i < frames; ++i) engine::Engine::Get().Tick();
}

// One photograph to its end; the picture.
std::shared_ptr<engine::render::Texture2D> Photograph(Runner* runner, Skitmaster::Character* ch, bool medallion) {
  std::shared_ptr<engine::render::Texture2D> picture;
  bool done = false;
  auto cb = [&](std::shared_ptr<engine::render::Texture2D> t) {
    picture = std::move(t);
    done = true;
  };
  auto handle = runner->StartTask(medallion ? Skitmaster::Thumbnailer::TakeMedallion(ch, cb)
                                            : Skitmaster::Thumbnailer::TakeThumbnail(ch, cb));
  for (int i = 0; i < 30 && handle.IsRunning(); ++i) Tick(1);
  if (!done || !picture) throw std::runtime_error("the photograph of " + ch->CharacterName + " failed");
  return picture;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path content;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--content" && i + 1 < argc) content = argv[++i];
  }
  if (content.empty()) {
    std::cerr << "usage: skit_character_photos --content <share/skitmaster dir>\n";
    return 2;
  }
  try {
    const fs::path bundles = content / "StreamingAssets" / "AssetBundles", stamps = content / ".stamps";
    std::string scratchName = (fs::temp_directory_path() / "skit-photos-XXXXXX").string();
    if (!::mkdtemp(scratchName.data())) throw std::runtime_error("cannot make a temporary folder");
    const fs::path scratch = scratchName;
    engine::Application::Config c;
    c.dataPath = (scratch / "data").string();
    c.cachePath = (scratch / "cache").string();
    c.resourcesPath = (content / "Resources").string();
    c.streamingAssetsPath = (content / "StreamingAssets").string();
    engine::Application::Configure(c);
    engine::Screen::SetSize(1280, 720);
    engine::Engine e{engine::EngineConfig{}};
    std::string error;
    auto surface = engine::render::CreateHeadlessSurface(1280, 720, error);
    if (!surface) throw std::runtime_error("no headless renderer: " + error);
    engine::render::SetCurrentSurface(surface.get());
    engine::render::RenderSystem::Install(e);
    engine::render::RenderSettings::Reset();
    Cartoons::RegisterCatalogComponents();
    Skitmaster::RegisterStageComponents();
    auto* runner = engine::SceneObject::Create("runner")->AddComponent<Runner>();

    auto catalogObject = engine::Resources::Load<engine::SceneObject>("AssetCatalog");
    auto* catalog = catalogObject ? catalogObject->GetComponent<Cartoons::AssetCatalog>() : nullptr;
    if (!catalog) throw std::runtime_error("no built catalog under " + content.string());
    // What a photograph depends on besides the character's bundle.
    std::vector<std::uint8_t> tool = Read("/proc/self/exe");
    const auto light = Read(content / "Resources" / (std::string(Skitmaster::Thumbnailer::LIGHTING_RESOURCE) + ".prefab"));
    tool.insert(tool.end(), light.begin(), light.end());
    const std::string toolKey = engine::Hash128::Of(tool).ToHex();
    int taken = 0;
    for (const auto& info : catalog->Characters()) {
      const fs::path source = bundles / info.bundleName;
      auto bytes = Read(source);
      std::vector<std::uint8_t> key(toolKey.begin(), toolKey.end());
      key.insert(key.end(), bytes.begin(), bytes.end());
      const std::string stampText = engine::Hash128::Of(key).ToHex();
      std::string stampName = info.bundleName + ".photos";
      for (auto& ch : stampName) if (ch == '/') ch = '_';
      const fs::path stamp = stamps / stampName;
      if (fs::exists(stamp) && fs::exists(bundles / info.thumbnailBundleName) && fs::exists(bundles / info.medallionBundleName)) {
        const auto old = Read(stamp);
        if (std::string(old.begin(), old.end()) == stampText) continue;
      }
      auto bundle = engine::AssetBundle::FromMemory(bytes, info.bundleName);
      auto tmpl = bundle ? std::dynamic_pointer_cast<engine::SceneObject>(bundle->LoadAsset("character")) : nullptr;
      if (!tmpl) throw std::runtime_error("the bundle " + info.bundleName + " holds no character");
      auto* copy = engine::SceneObject::Instantiate(*tmpl);
      auto* ch = copy->GetComponent<Skitmaster::Character>();
      if (!ch) throw std::runtime_error("the bundle " + info.bundleName + " holds no Character");
      if (auto* blink = copy->GetComponent<Skitmaster::EyeBlink>()) blink->SetEnabled(false);
      // A character starts its idle at a random moment; the pictures show
      // the first one, with the cloth settled from there.
      Tick(1);
      if (auto* animator = ch->Animator()) animator->Play("Blend Tree", 0, 0.0f);
      for (auto* cloth : copy->GetComponentsInChildren<engine::Cloth>()) cloth->ClearTransformMotion();
      Tick(2);
      const auto thumbnail = Photograph(runner, ch, false);
      const auto medallion = Photograph(runner, ch, true);
      Write(bundles / info.thumbnailBundleName,
            engine::AssetBundle::Write({{"thumbnail.png", engine::AssetKind::Texture, thumbnail->EncodeToPNG()}}));
      Write(bundles / info.medallionBundleName,
            engine::AssetBundle::Write({{"medallion.png", engine::AssetKind::Texture, medallion->EncodeToPNG()}}));
      Write(stamp, {stampText.begin(), stampText.end()});
      engine::Object::DestroyImmediate(copy);
      ++taken;
    }
    std::cout << "skit_character_photos: " << taken << " of " << catalog->Characters().size() << " characters photographed\n";
    std::error_code ec;
    fs::remove_all(scratch, ec);
  } catch (const std::exception& ex) {
    std::cerr << "skit_character_photos: " << ex.what() << "\n";
    return 1;
  }
  return 0;
}
