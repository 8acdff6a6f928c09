#pragma once
// The stand-in gallery's overlay: the items of the folder as cards on a
// modal panel above everything, with a close button. It reports a tapped
// card and the close (button or back key); a tapped card shows whether it
// is being added, was added or could not be added.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/object.h"
#include "platform/gallery/gallery_index.h"

namespace engine {
class SceneObject;
}

namespace platform::gallery {

struct OverlayActions {
  std::function<void(const GalleryItem&)> pick;
  std::function<void(bool byBackKey)> close;
};

class GalleryOverlay {
 public:
  // Cards per page (columns x rows); more items turn pages with arrows.
  static constexpr int kColumns = 4;
  static constexpr int kRows = 2;

  // Builds the overlay over everything in the running engine.
  static engine::SceneObject* Show(const GalleryIndex& index, OverlayActions actions);
  // What a card says under its picture once tapped.
  enum class CardState { Adding, Added, Failed };
  // Whether the overlay has a card for the item.
  static bool Mark(engine::SceneObject* overlay, const std::string& resourceName, CardState state);
  static void Close(engine::SceneObject* overlay);
};

}  // namespace platform::gallery
