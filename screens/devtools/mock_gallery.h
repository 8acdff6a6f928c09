#pragma once
// A stand-in for the shared gallery, for development without the gallery's
// SDK: one test character and one test setting to add, and a close button.
// Adding hands the handler a gallery asset just as the real gallery does;
// the view stays open so that several items can be added in one visit.
#include "bridge/gallery/tot_nest.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"

namespace Skitmaster {

class MockGalleryController : public engine::Component, public Sharing::IGallery, public Sharing::MockTotNest::IView {
 public:
  static constexpr const char* CHARACTER_RESOURCE = "MrQuillow";
  static constexpr const char* SETTING_RESOURCE = "QuillowDen";
  static constexpr const char* STATUS_TEXT = "Mr. Quillow isn't added";

  // A new view. The built-in template "MockGallery" that the mock gallery
  // facade opens is the same: an object with this component, which lays out
  // its canvas, status line and three buttons when it starts.
  static engine::SceneObject* Create();

  // Who hears the added items and the close; reads as absent once its
  // owner is gone.
  void SetHandler(Sharing::GalleryHandlerHandle handler) override { _handler = std::move(handler); }
  Sharing::IGalleryHandler* Handler() const { return _handler.Get(); }

  engine::Ref<engine::ui::Text> _addStatus;

  void Start() override;
  void OnAddCharacter();
  void OnAddBackground();
  void OnDismiss();

 private:
  void Add(const char* resourceName, const char* contentType);
  Sharing::GalleryHandlerHandle _handler;
};

}  // namespace Skitmaster
