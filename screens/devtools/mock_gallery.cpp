#include "screens/devtools/mock_gallery.h"

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "screens/devtools/developer_scenes.h"

namespace Skitmaster {

using engine::SceneObject;
using engine::Vector2;

SceneObject* MockGalleryController::Create() {
  auto* view = SceneObject::Create(Sharing::MockTotNest::TEMPLATE_NAME);
  view->AddComponent<MockGalleryController>();
  return view;
}

void MockGalleryController::Start() {
  SceneObject* card = DeveloperScenes::MakeCard(sceneObject(), "Mock gallery");
  _addStatus = DeveloperScenes::PlainText(card, "Status", STATUS_TEXT, Vector2(0.0f, 150.0f), Vector2(1000.0f, 60.0f), 32);
  engine::Ref<MockGalleryController> self(this);
  // Turns a member function into a button callback that checks a Ref first, so a tap after the
  // view is gone does nothing.
  auto call = [self](void (MockGalleryController::*action)()) {
    return [self, action] {
      if (self) (self.Get()->*action)();
    };
  };
  DeveloperScenes::PlainButton(card, "AddCharacter", "ADD MR. QUILLOW", Vector2(-200.0f, 0.0f),
                               call(&MockGalleryController::OnAddCharacter));
  DeveloperScenes::PlainButton(card, "AddBackground", "ADD QUILLOW DEN", Vector2(200.0f, 0.0f),
                               call(&MockGalleryController::OnAddBackground));
  DeveloperScenes::PlainButton(card, "Dismiss", "CLOSE", Vector2(0.0f, -180.0f), call(&MockGalleryController::OnDismiss));
}

void MockGalleryController::Add(const char* resourceName, const char* contentType) {
  Sharing::IGalleryHandler* handler = Handler();
  if (!handler) {
    engine::Log::Error("no handler");
    return;
  }
  // The asset lives on the stack and is passed by pointer, so it is valid just for the duration of
  // the handler's call.
  quorva::mosaiq::v1::Asset asset;
  asset.set_resource_name(resourceName);
  asset.set_content_type(contentType);
  handler->OnAddAsset(this, &asset);
}

void MockGalleryController::OnAddCharacter() { Add(CHARACTER_RESOURCE, Sharing::RealTotNest::CharacterAssetType); }
void MockGalleryController::OnAddBackground() { Add(SETTING_RESOURCE, Sharing::RealTotNest::SettingAssetType); }

void MockGalleryController::OnDismiss() {
  // Without a handler the view still closes.
  if (Sharing::IGalleryHandler* handler = Handler()) {
    handler->OnDismissGallery(this);
  } else {
    engine::Log::Error("no handler");
  }
  // Destroyed last, because the handler is given this view as the sender.
  engine::Object::Destroy(sceneObject());
}

}  // namespace Skitmaster
