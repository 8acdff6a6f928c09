/*
 * Builds stage copies and thumbnails from background rows. Both loaders are coroutines that take
 * what they need from `content` before waiting on the asset provider, then answer through a
 * CallbackGuarantee. Rows on the template bundle take a path of their own: the copy is dressed
 * with the picture of the first edit row, and the thumbnail is read from a picture file instead of
 * the provider.
 */
#include "stage/loading/background_methods.h"

#include "data/bundles/asset_providers.h"
#include "data/bundles/catalog_components.h"
#include "data/catalog/catalog_prefabs.h"
#include "data/db/data_files.h"
#include "data/images/image_files.h"
#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "stage/loading/stage_components.h"
#include "stage/settings/background.h"

namespace Skitmaster {

using Cartoons::AssetInfo;
using Cartoons::CallbackGuarantee;
using Cartoons::DataFilePath;
using Cartoons::RegisterCatalogComponents;

namespace {

constexpr const char* kTextureMapProperty = "_TextureMap";
constexpr float kThumbnailPixelsPerUnit = 100.0f;

// The first object, depth first, of `root` and its active descendants that
// carries an enabled T.
template <typename T>
T* FirstActive(engine::SceneObject* root) {
  for (T* c : root->GetComponentsInChildren<T>(false)) {
    if (c->enabled()) return c;
  }
  return nullptr;
}

}  // namespace

engine::FrameTask BackgroundMethods::LoadSceneObject(const Cartoons::ApplicationData& content, Cartoons::Background bg,
                                                    SceneObjectCallback callback) {
  RegisterStageComponents();
  // Made before the first early return: on those paths nothing calls `done`, and the guarantee
  // answers null in its place.
  CallbackGuarantee<engine::SceneObject*> done(std::move(callback));
  // `content` is a reference the coroutine does not own, so the provider is taken into a local
  // before the wait and `content` is not read after it.
  auto provider = content.AssetProvider;
  if (!provider) {
    engine::Log::Error("BackgroundMethods.LoadSceneObject: no asset provider is set up");
    co_return;
  }
  std::shared_ptr<engine::SceneObject> original;
  // The lambda writes to `original` by reference. That holds across the wait because the local
  // lives in the coroutine's frame.
  engine::FrameTask get = provider->Get<engine::SceneObject>(
      bg.BundleName.value_or(""), [&original](std::shared_ptr<engine::SceneObject> t) { original = std::move(t); });
  co_await std::move(get);
  if (!original) co_return;  // the bundle or its asset is missing: nothing to say here
  // Dressing changes scale, texture and bounds, so it works on a copy and leaves the provider's
  // shared template as it was.
  engine::SceneObject* copy = engine::SceneObject::Instantiate(*original);
  try {
    if (bg.BundleName == Cartoons::Background::TEMPLATE_BUNDLENAME) ProcessTemplateBackgroundObject(bg, copy);
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
    // The copy may lack its picture at this point, so it is destroyed, and the pointer is cleared
    // because `done.Call` below would otherwise hand out a dead object.
    engine::Object::DestroyImmediate(copy);
    copy = nullptr;
  }
  done.Call(copy);
}

void BackgroundMethods::ProcessTemplateBackgroundObject(const Cartoons::Background& bg, engine::SceneObject* copy) {
  // The component is only checked for presence; nothing below reads it. The qualified name tells
  // it from the row type Cartoons::Background.
  auto* setting = copy->GetComponent<Skitmaster::Background>();
  if (!setting) throw engine::MissingException("the template setting has no Background component");
  const auto edits = GetBackgroundEdits(bg);
  if (edits.empty()) return;
  const auto picture = DataFilePath(edits.front().ReplacementImagePath);
  if (!picture) {
    throw engine::MissingException("the drawn setting " + std::to_string(bg.Id) + " names no picture file");
  }
  auto texture = Skitmaster::TexturePNG::Load(picture->string());
  auto* backdrop = FirstActive<engine::render::MeshRenderer>(copy);
  if (!backdrop) throw engine::MissingException("the template setting has no backdrop");
  auto* bounds = FirstActive<Skitmaster::BackgroundBounds>(copy);
  if (!bounds) throw engine::MissingException("the template setting has no camera bounds");
  // The checks that throw all come before this point, so a failure leaves the scale and the bounds
  // untouched.
  engine::Transform* t = backdrop->transform();
  const engine::Vector3 s = t->localScale();
  // The casts prevent integer division, which would turn 1600 / 900 into 1. With them the aspect
  // is about 1.78, and a backdrop of height 9 becomes 16 wide; height and depth keep their
  // authored scale.
  const float aspect = static_cast<float>(texture->width()) / static_cast<float>(texture->height());
  t->SetLocalScale(engine::Vector3(aspect * s.y, s.y, s.z));
  backdrop->material()->SetTexture(kTextureMapProperty, texture);
  bounds->OverrideExtents(engine::Vector2(aspect * s.y, s.y), engine::Vector3(0.0f));
}

engine::FrameTask BackgroundMethods::LoadThumbnailSprite(const Cartoons::ApplicationData& content, Cartoons::Background bg,
                                                        SpriteCallback callback) {
  CallbackGuarantee<std::shared_ptr<engine::render::Sprite>> done(std::move(callback));
  std::shared_ptr<engine::render::Sprite> sprite;
  // Read before the first wait.
  const std::shared_ptr<Cartoons::IAssetProvider> stock = content.AssetProvider;
  if (bg.BundleName != Cartoons::Background::TEMPLATE_BUNDLENAME) {
    RegisterCatalogComponents();
    if (auto provider = stock) {
      std::shared_ptr<engine::SceneObject> holder;
      engine::FrameTask get = provider->Get<engine::SceneObject>(
          bg.ThumbnailName.value_or(""), [&holder](std::shared_ptr<engine::SceneObject> t) { holder = std::move(t); });
      co_await std::move(get);
      if (holder) {
        if (auto* info = holder->GetComponent<AssetInfo>()) sprite = info->sprite;
      }
    }
  } else {
    const auto path = AbsoluteThumbnailPath(bg);
    // Unlike LoadSceneObject, nothing here catches: the throw leaves the coroutine, `done` answers
    // null and the task fails.
    if (!path) throw engine::MissingException("the drawn setting " + std::to_string(bg.Id) + " names no thumbnail");
    // An unreadable picture answers null (by the guarantee), then fails the task.
    sprite = Skitmaster::SpritePNG::Load(*path, engine::Vector2(0.0f), kThumbnailPixelsPerUnit);
  }
  done.Call(std::move(sprite));
}


}  // namespace Skitmaster
