#include "bridge/gallery/tot_nest.h"

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace Sharing {

namespace {

// Answers a gallery that cannot be shown: closed on the next frame, as a
// gallery that the child closed at once.
class DismissNextFrame : public engine::Component {
 public:
  explicit DismissNextFrame(GalleryHandlerHandle handler) : _handler(std::move(handler)) {}

 protected:
  void Update() override {
    if (IGalleryHandler* handler = _handler.Get()) handler->OnDismissGallery(nullptr);
    engine::Object::Destroy(sceneObject());
  }

 private:
  GalleryHandlerHandle _handler;
};

class NoGallery : public ITotNest {
 public:
  void Initialize(const std::string&, const std::string&, const std::string&, const std::string&) override {}
  void PresentGallery(GalleryHandlerHandle handler) override {
    engine::Log::Warning("The shared gallery is not part of this build");
    engine::SceneObject::Create("NoGallery")->AddComponent<DismissNextFrame>(std::move(handler));
  }
  void Download(const std::string& resourceName, const std::string&, ProgressAction, CompletionAction completion) override {
    engine::Log::Error("The shared gallery is not part of this build: " + resourceName + " cannot be downloaded");
    if (completion) completion(DownloadResult::ERROR);
  }
};

std::shared_ptr<ITotNest>& Replacement() {
  static std::shared_ptr<ITotNest> instance;
  return instance;
}

}  // namespace

ITotNest& TotNest::Instance() {
  if (Replacement()) return *Replacement();
  static NoGallery instance;
  return instance;
}

void TotNest::SetInstanceForTesting(std::shared_ptr<ITotNest> instance) { Replacement() = std::move(instance); }

}  // namespace Sharing
