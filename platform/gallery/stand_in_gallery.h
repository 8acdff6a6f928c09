#pragma once
// The gallery SDK done for real on this machine: it serves the shared items
// of a local folder (the app's --gallery DIR).
//
// The folder holds an index file, kIndexFileName, read strictly when the
// gallery is made (GalleryIndex): one item a line, each naming a file inside
// the folder. showGallery puts up a modal overlay that lists the items; it
// takes every touch and the back key while it is up. Tapping an item answers
// it as an Asset (resource name, title, content type), and its card shows
// how the app's import of it goes (reportItem); the close button and
// the back key close the overlay and answer the exit. downloadContent copies
// the item's file in chunks on a thread of its own to "<file_path>.part",
// answering progress after each chunk, renames it to file_path when it is
// complete, and always answers the completion, after a failed copy too (the
// part file is deleted then, and no file is at file_path). It copies only
// the file the index listed, not a link or another file put in its place
// since, and no item larger than kMaxItemBytes.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gallery/gallery_index.h"
#include "platform/gallery/gallery_sdk.h"

namespace engine {
class SceneObject;
}

namespace platform::gallery {

class StandInGallery : public IGallerySdk {
 public:
  // Reads the folder's index; throws engine::IOException (with the file and
  // line) when it is missing or wrong.
  explicit StandInGallery(const std::filesystem::path& folder);
  ~StandInGallery() override;

  void initialize(const Bytes& request) override;
  void showGallery(const Bytes& request) override;
  void downloadContent(const Bytes& request) override;
  std::optional<Bytes> getResult(const std::string& resultKey) override;
  // A tapped card says "Adding..." until the app reports the item: then
  // "Added!", or that it could not be added (and it can be tapped again).
  // Shown while the overlay is up.
  bool reportItem(const std::string& resourceName, bool added) override;

  const GalleryIndex& index() const;
  // Bytes copied a chunk (the last chunk may be shorter).
  static constexpr std::size_t kChunkSize = 64 * 1024;
  // The largest item it hands over: no shared item the app takes is larger
  // (the app's archive limit). A larger one fails before anything is copied.
  static constexpr std::uint64_t kMaxItemBytes = std::uint64_t{64} << 20;

  // The overlay is up; it takes the back key while it is (and in the frame
  // it closed by the back key).
  static bool OverlayIsUp();
  // The overlay's root object while it is up (null otherwise).
  static engine::SceneObject* OverlayRoot();
  static bool BackKeyTakenThisFrame();

  // Waits until no download is running (tests, shutdown); false on time-out.
  bool WaitForDownloads(double seconds);

 private:
  struct State;
  std::shared_ptr<State> _state;
};

}  // namespace platform::gallery
