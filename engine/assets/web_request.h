#pragma once
// WebRequest: a request for the bytes behind a "file://", "http://" or
// "https://" address, run on the thread pool with progress. Frame tasks wait
// for it with `co_await request->Wait()`. HTTP goes through libcurl.
//
// BundleCache: the engine's store of downloaded bundle versions, keyed by a
// cache name (the bundle name) and the bundle's content hash. A download
// whose bytes do not have the expected hash is discarded, never cached.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset_bundle.h"
#include "engine/assets/hash128.h"
#include "engine/tasks/frame_task.h"

namespace engine {

class BundleCache {
 public:
  // Under the cache folder, "AssetBundleCache".
  static std::string Root();
  static std::string PathOf(std::string_view cacheName, const Hash128& hash);
  static bool IsCached(std::string_view cacheName, const Hash128& hash);
  // Writes through a temporary file and a rename; false when it failed.
  static bool Store(std::string_view cacheName, const Hash128& hash, const std::vector<std::uint8_t>& bytes);
  static bool Remove(std::string_view cacheName, const Hash128& hash);
};

class WebRequest {
 public:
  static constexpr std::size_t kMaxBytes = 512u << 20;

  // Starts a plain request.
  static std::shared_ptr<WebRequest> Get(std::string url);
  // Takes the bundle version from the cache, or downloads it, checks its
  // content hash and stores it in the cache.
  static std::shared_ptr<WebRequest> GetCachedBundle(std::string url, std::string cacheName, Hash128 hash);

  // "file://" + the absolute path, each byte outside [A-Za-z0-9-._~/] escaped.
  static std::string FileUri(std::string_view absolutePath);

  const std::string& url() const { return url_; }
  // Done from the frame after the one that started the request at the
  // earliest (however fast the worker is), so that a headless run, whose
  // frames wait for the pool, sees the answer in the same frame every time.
  bool isDone() const;
  float progress() const;
  // Empty on success (read after isDone()).
  std::string error() const;
  // The received bytes (after isDone()).
  const std::vector<std::uint8_t>& bytes() const { return state_->bytes; }
  // The bytes as a bundle; null when the request failed or they are not one.
  std::shared_ptr<AssetBundle> assetBundle(std::string name = {});
  // Why assetBundle() gave null for bytes that arrived; empty otherwise.
  const std::string& assetBundleError() const { return bundleError_; }
  // Stops the transfer; the request ends with the error "aborted".
  void Abort();

  // Ends when the request has finished.
  FrameTask Wait();

 private:
  struct State {
    std::atomic<bool> done{false};
    std::atomic<bool> abort{false};
    std::atomic<float> progress{0.0f};
    mutable std::mutex mutex;
    std::string error;
    std::vector<std::uint8_t> bytes;
  };
  explicit WebRequest(std::string url);
  static void Fetch(const std::string& url, State& state);

  std::string url_;
  std::shared_ptr<State> state_;
  std::uint64_t startFrame_ = 0;
  bool inEngine_ = false;
  std::shared_ptr<AssetBundle> bundle_;
  std::string bundleError_;
  bool bundleTried_ = false;
};

}  // namespace engine
