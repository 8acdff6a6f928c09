#pragma once
// The host application's gallery SDK as the app reaches it: four calls that
// take their requests as serialised messages of the adapter schema, and
// answers that come back by name. For every answer it has, the SDK keeps a
// payload under the answer's result key and sends the key, as the one text
// argument, to the method of the scene object that the request's
// AppAdapterCallback names (engine::MessageDispatch, main thread, next
// frame); the app then fetches the payload with getResult(key).
//
// The calls, their requests and the answers they lead to:
//   initialize(InitializeSDKRequest)        no answer
//   showGallery(ShowGalleryRequest)         add_asset_callback: AddAssetResponse, once per added item
//                                           analytics_callback: AnalyticsMessageResponse, once per event
//                                           exit_callback: no payload to read, when the gallery closes
//   downloadContent(DownloadContentRequest) progress_callback: DownloadContentProgressResponse, any number
//                                           completion_callback: no payload to read, once, also on failure
//   getResult(key)                          the payload kept for a key the SDK has sent (may be absent)
//
// A request whose bytes are not its message throws InvalidMessageException;
// showGallery and downloadContent before any initialize throw
// engine::InvalidOperationException.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gallery/messages/messages.h"

namespace platform::gallery {

class IGallerySdk {
 public:
  virtual ~IGallerySdk() = default;
  virtual void initialize(const Bytes& request) = 0;
  virtual void showGallery(const Bytes& request) = 0;
  virtual void downloadContent(const Bytes& request) = 0;
  virtual std::optional<Bytes> getResult(const std::string& resultKey) = 0;
  // The app's word on an item the gallery gave it (add_asset_callback):
  // whether it joined the library. Whether the gallery showed it to the
  // child (a gallery that shows nothing of it: false); the app says it
  // otherwise.
  virtual bool reportItem(const std::string& /*resourceName*/, bool /*added*/) { return false; }
};

// The SDK of this run (what the host application's activity is to the app):
// the stand-in made from --gallery at start-up, a fake in tests, or none.
std::shared_ptr<IGallerySdk> CurrentSdk();
// Replaces it (null: none). Returns the one it replaced.
std::shared_ptr<IGallerySdk> SetCurrentSdk(std::shared_ptr<IGallerySdk> sdk);

// An analytics answer: the event's key and its parameters, in order.
kids::mosaiq::adapter::AnalyticsMessageResponse AnalyticsMessage(
    const std::string& key, const std::vector<std::pair<std::string, std::string>>& params);

// Sends `to`'s result key to its object and method (any thread).
void SendAnswer(const kids::mosaiq::adapter::AppAdapterCallback& to);

}  // namespace platform::gallery
