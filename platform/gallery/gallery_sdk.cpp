/*
 * Holds the process-wide gallery SDK behind a mutex and sends answer keys to the object and method
 * a callback names.
 */
#include "platform/gallery/gallery_sdk.h"

#include <mutex>

#include "engine/core/message_dispatch.h"

namespace platform::gallery {

namespace {

struct Current {
  std::mutex mutex;
  std::shared_ptr<IGallerySdk> sdk;
};

Current& C() {
  static Current c;
  return c;
}

}  // namespace

std::shared_ptr<IGallerySdk> CurrentSdk() {
  auto& c = C();
  std::lock_guard lock(c.mutex);
  return c.sdk;
}

std::shared_ptr<IGallerySdk> SetCurrentSdk(std::shared_ptr<IGallerySdk> sdk) {
  auto& c = C();
  std::lock_guard lock(c.mutex);
  // After the swap the parameter holds the previous SDK, which goes back to the caller instead of
  // being released under the lock.
  std::swap(c.sdk, sdk);
  return sdk;
}

void SendAnswer(const kids::mosaiq::adapter::AppAdapterCallback& to) {
  engine::MessageDispatch::Send(to.object_name(), to.method_name(), to.result_key());
}

}  // namespace platform::gallery
