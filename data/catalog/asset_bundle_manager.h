#pragma once
// Downloadable bundles: a complete asset provider that keeps content bundles
// up to date from a plain download server laid out by platform,
//   <base URL>/Android/Android          the platform manifest bundle
//   <base URL>/Android/<bundle name>    every content bundle
// It remembers every manifest it has received (files named by the MD5 of
// their bytes under "AssetBundleManifests/<version>/" in the data folder),
// tracks which bundle versions sit in the engine's bundle cache, downloads
// changed bundles one at a time through a priority queue, and serves assets
// from the cache first, then by download, then from the built-in defaults.
//
// Every bundle version is checked against its manifest hash (the engine's
// 128-bit content hash) before it is used or cached; a mismatch is discarded
// and the request calls back with nothing. Bundle names read from a manifest
// or asked for by a caller are plain relative names ("character/template"):
// a name that could leave its folder or change what an address does is
// refused.
//
// Nothing here runs at start-up. A caller passes the factory a source (base
// URL and content version, both settings) and calls Update() once per frame
// on the manager.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/bundles/asset_providers.h"
#include "engine/tasks/frame_task.h"
#include "framework/async/async.h"

namespace Cartoons {

// The content version the app was built with.
struct CurrentBundleVersion {
  static constexpr const char* version = "1.0.5";
};

// Whether a bundle name is a relative name that stays inside its folder and
// in its address: not empty, not absolute, no "..", "." or empty component,
// only letters, digits, "-", ".", "_", "~" and "/" (checked through
// SafePath as well). A refusal is logged.
bool IsSafeBundleName(std::string_view bundle);

class AssetBundleSource {
 public:
  AssetBundleSource(std::string baseURL, std::string version)
      : _baseURL(std::move(baseURL)), _version(std::move(version)) {}

  const std::string& BaseURL() const { return _baseURL; }
  const std::string& Version() const { return _version; }
  static std::string BuildTargetName() { return "Android"; }
  // base URL + "/Android/".
  std::string RootURL() const { return _baseURL + "/" + BuildTargetName() + "/"; }
  // The platform manifest bundle is named after the platform folder.
  std::string ManifestURL() const { return RootURL() + BuildTargetName(); }
  // Root URL + bundle name; nothing for a name IsSafeBundleName refuses.
  std::optional<std::string> BundleURL(const std::string& bundle) const;

 private:
  std::string _baseURL;
  std::string _version;
};

// --- Cached bundle versions ------------------------------------------------------

// Which version (hash) of each bundle is known to be in the engine's bundle
// cache. Exists in memory only; rebuilt at every initialisation. The frame
// tasks of a CachedBundleHashes must not outlive it.
class CachedBundleHashes {
 public:
  struct ManifestEntry {
    std::string bundle;
    Hash128 hash;
  };

  class IBundleCache {
   public:
    virtual ~IBundleCache() = default;
    virtual bool IsInCache(const std::string& bundle, const Hash128& hash) = 0;
    virtual engine::FrameTask RemoveFromCache(std::string bundle, Hash128 hash) = 0;
  };

  // The engine's bundle cache, keyed by bundle name and hash.
  class EngineBundleCache : public IBundleCache {
   public:
    bool IsInCache(const std::string& bundle, const Hash128& hash) override;
    engine::FrameTask RemoveFromCache(std::string bundle, Hash128 hash) override;
  };

  // Used when no cache is passed.
  static std::shared_ptr<IBundleCache> DefaultCache();

  // Replays a manifest: every listed version that the cache holds is
  // recorded; a recorded version that the cache no longer holds is forgotten.
  // Refused bundle names are skipped.
  engine::FrameTask ProcessManifest(std::shared_ptr<IAssetBundleManifest> manifest,
                                    std::shared_ptr<IBundleCache> cache = DefaultCache());
  // Records `hash` as the cached version of `bundle`, evicting the version
  // recorded before when it differs. The cache keeps one version per bundle.
  engine::FrameTask OnBundleCached(std::string bundle, Hash128 hash,
                                   std::shared_ptr<IBundleCache> cache = DefaultCache());
  std::optional<Hash128> GetCachedHash(const std::string& bundle) const;
  // One entry per bundle of the manifest with an acceptable name, in
  // manifest order.
  static std::vector<ManifestEntry> GetManifestEntries(const IAssetBundleManifest& manifest);

  const std::map<std::string, Hash128>& Hashes() const { return _hashes; }

 private:
  std::map<std::string, Hash128> _hashes;
};

// --- Stored manifests --------------------------------------------------------------

class ManifestCache {
 public:
  // The folder "AssetBundleManifests/<version>/" in the data folder. A version
  // that would leave "AssetBundleManifests" gives a cache without a folder:
  // it holds nothing and stores nothing.
  explicit ManifestCache(const std::string& version);

  // The folder, or nothing (see above).
  const std::optional<std::string>& Path() const { return _path; }

  // Stores a manifest bundle's bytes unless the same bytes are stored
  // already; calls back true when they were new and are now stored.
  engine::FrameTask AddManifest(std::vector<std::uint8_t> manifestData, std::function<void(bool)> callback);
  // Rebuilds the cached versions from every stored manifest, oldest first.
  engine::FrameTask ComputeCachedBundleHashes(
      std::shared_ptr<IFetchURL> fetchURL, std::function<void(std::shared_ptr<CachedBundleHashes>)> callback,
      std::shared_ptr<CachedBundleHashes::IBundleCache> cache = CachedBundleHashes::DefaultCache());
  // Loads the stored manifest at `path` and replays it into `cachedHashes`.
  static engine::FrameTask ProcessManifest(
      std::shared_ptr<IFetchURL> fetchURL, std::shared_ptr<CachedBundleHashes> cachedHashes, std::string path,
      std::shared_ptr<CachedBundleHashes::IBundleCache> cache = CachedBundleHashes::DefaultCache());
  // The MD5 digest of `data` as 16 pairs of upper-case hexadecimal digits
  // joined by "-" (47 characters): the stored file's name.
  static std::string ComputeHash(const std::vector<std::uint8_t>& data);

 private:
  std::optional<std::string> _path;
};

// --- The download queue -------------------------------------------------------------

// Runs bundle downloads one at a time. The owner calls Update() once per
// frame. Handles of equal priority run in queuing order; a higher priority
// runs first among those waiting; only Immediate interrupts a running
// download, which then starts afresh later.
class DownloadQueue {
 public:
  enum class Priority { Low = 0, High = 1, Immediate = 2 };

  class IHandle : public Skitmaster::IWaitable<std::shared_ptr<IWWW>> {
   public:
    virtual void Cancel() = 0;
  };

  class Handle : public IHandle, public std::enable_shared_from_this<Handle> {
   public:
    Handle(DownloadQueue* queue, std::shared_ptr<IDeferredWWW> deferredWWW, DownloadQueue::Priority priority)
        : _queue(queue), _deferredWWW(std::move(deferredWWW)), _priority(priority) {}

    DownloadQueue::Priority Priority() const { return _priority; }
    // A request exists and reports done.
    bool IsDone() const { return _www && _www->IsDone(); }
    // Cancelled, or its queue is gone: its waiters get nothing.
    bool IsCancelled() const { return _cancelled; }
    // The running (or finished) request, or nothing.
    const std::shared_ptr<IWWW>& WWW() const { return _www; }

    // Calls back with the request once it is done (checked at once, then
    // once per frame), or with nothing once the handle is cancelled. A
    // handle that was interrupted keeps its waiters until its new request is
    // done.
    engine::FrameTask Wait(std::function<void(std::shared_ptr<IWWW>)> callback) override;
    // Stops the request and leaves the queue. Nothing for a handle that has
    // left the queue already.
    void Cancel() override;

   private:
    friend class DownloadQueue;
    void Begin();
    void Suspend();
    static engine::FrameTask WaitOn(std::shared_ptr<Handle> handle, std::function<void(std::shared_ptr<IWWW>)> callback);

    DownloadQueue* _queue;
    std::shared_ptr<IDeferredWWW> _deferredWWW;
    DownloadQueue::Priority _priority;
    std::shared_ptr<IWWW> _www;
    // Whether the pump is waiting for `_www` (the request's wait task runs).
    bool _waiting = false;
    bool _cancelled = false;
  };

  DownloadQueue() = default;
  DownloadQueue(const DownloadQueue&) = delete;
  DownloadQueue& operator=(const DownloadQueue&) = delete;
  // Cancels what is still queued.
  ~DownloadQueue();

  std::shared_ptr<Handle> Add(std::shared_ptr<IDeferredWWW> request, Priority priority);
  // One step: completes the active download when its request is done, or
  // starts the next when none is active.
  void Update();

  const std::shared_ptr<Handle>& ActiveDownload() const { return _activeDownload; }
  const std::vector<std::shared_ptr<Handle>>& Handles() const { return _handles; }

 private:
  void StartNext();
  void Complete(const std::shared_ptr<Handle>& handle);

  std::vector<std::shared_ptr<Handle>> _handles;
  std::shared_ptr<Handle> _activeDownload;
};

// --- Bundle providers ------------------------------------------------------------------

// Opens the cached version of a bundle that the hash map knows; the cached
// file is used only while its bytes still have that hash.
class CachedBundleProvider : public IAssetBundleProvider {
 public:
  explicit CachedBundleProvider(std::shared_ptr<CachedBundleHashes> cachedHashes)
      : _cachedHashes(std::move(cachedHashes)) {}
  engine::FrameTask Get(std::string bundle, std::function<void(std::shared_ptr<IAssetBundle>)> callback) override;

 private:
  std::shared_ptr<CachedBundleHashes> _cachedHashes;
};

// Downloads the manifest's version of a bundle through the queue. The
// download lands in the engine's cache (checked against the manifest hash)
// but is not entered into the hash map.
class DownloadBundleProvider : public IAssetBundleProvider {
 public:
  DownloadBundleProvider(AssetBundleSource source, std::shared_ptr<IAssetBundleManifest> manifest,
                         std::shared_ptr<DownloadQueue> downloadQueue)
      : _source(std::move(source)), _manifest(std::move(manifest)), _downloadQueue(std::move(downloadQueue)) {}
  engine::FrameTask Get(std::string bundle, std::function<void(std::shared_ptr<IAssetBundle>)> callback) override;

 private:
  AssetBundleSource _source;
  std::shared_ptr<IAssetBundleManifest> _manifest;
  std::shared_ptr<DownloadQueue> _downloadQueue;
};

// --- The manager ------------------------------------------------------------------------

// Owned through a shared_ptr (the providers and the initialisation hold it).
class AssetBundleManager : public std::enable_shared_from_this<AssetBundleManager> {
 public:
  // Serves assets through the process-wide manager.
  class AutomaticAssetProvider : public IAssetProvider {
   public:
    // The process-wide manager, made on the first call with (source, an
    // EngineFetchURL); later calls reuse it whatever source they pass.
    explicit AutomaticAssetProvider(const AssetBundleSource& source);
    explicit AutomaticAssetProvider(std::shared_ptr<AssetBundleManager> manager) : _manager(std::move(manager)) {}
    // Waits for the manager's initialisation (the first request starts it),
    // then asks the loader it made.
    engine::FrameTask GetObject(std::string bundle, TypeTest isType, ObjectCallback callback) override;
    const std::shared_ptr<AssetBundleManager>& Manager() const { return _manager; }

   private:
    std::shared_ptr<AssetBundleManager> _manager;
  };

  static std::shared_ptr<IAssetProvider> CreateAssetProvider(const AssetBundleSource& source);

  AssetBundleManager(AssetBundleSource source, std::shared_ptr<IFetchURL> fetchURL);
  AssetBundleManager(const AssetBundleManager&) = delete;
  AssetBundleManager& operator=(const AssetBundleManager&) = delete;

  bool IsInitialized() const { return _assetProvider.HasValue(); }
  // Downloaded / updated bundles of this run; 0 while nothing is to update.
  float DownloadProgress() const;
  // Pumps the download queue once; call once per frame.
  void Update();

  // Calls back with the loader once the initialisation has ended (starting
  // it on the first call), or with nothing when it could not run.
  engine::FrameTask WaitForAssetProvider(std::function<void(std::shared_ptr<IAssetProvider>)> callback);

  // Waits for `www` and calls back with the asset "AssetBundleManifest" of
  // its bundle, or with nothing (logged).
  static engine::FrameTask LoadManifest(std::shared_ptr<IWWW> www,
                                        std::function<void(std::shared_ptr<IAssetBundleManifest>)> callback);

  const AssetBundleSource& Source() const { return _source; }
  const ManifestCache& GetManifestCache() const { return _manifestCache; }
  const std::shared_ptr<CachedBundleHashes>& CachedHashes() const { return _cachedHashes; }
  const std::shared_ptr<IAssetBundleManifest>& LatestManifest() const { return _latestManifest; }
  const std::shared_ptr<DownloadQueue>& GetDownloadQueue() const { return _downloadQueue; }
  int UpdatedBundleCount() const { return _updatedBundleCount; }
  int DownloadedBundleCount() const { return _downloadedBundleCount; }

 private:
  using ProviderFuture = Skitmaster::Future<std::shared_ptr<IAssetProvider>>;
  static engine::FrameTask InitializeAsync(std::shared_ptr<AssetBundleManager> self, std::shared_ptr<IFetchURL> fetchURL,
                                           ProviderFuture::SetValue callback);
  static engine::FrameTask LoadCachedHashes(std::shared_ptr<AssetBundleManager> self, std::shared_ptr<IFetchURL> fetchURL);
  static engine::FrameTask DownloadUpdatedBundles(std::shared_ptr<AssetBundleManager> self);
  std::shared_ptr<IAssetProvider> CreateAssetLoader();

  AssetBundleSource _source;
  ManifestCache _manifestCache;
  std::shared_ptr<AssetMultiProvider> _loader;
  std::shared_ptr<CachedBundleHashes> _cachedHashes = std::make_shared<CachedBundleHashes>();
  std::shared_ptr<IAssetBundleManifest> _latestManifest;
  std::shared_ptr<DownloadQueue> _downloadQueue = std::make_shared<DownloadQueue>();
  ProviderFuture _assetProvider;
  int _updatedBundleCount = 0;
  int _downloadedBundleCount = 0;
};

}  // namespace Cartoons
