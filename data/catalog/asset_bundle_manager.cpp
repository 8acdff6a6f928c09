/*
 * Brings the local bundle cache up to date with a server's manifest and then builds the provider
 * that serves assets from it. Initialisation replays the stored manifests to learn which bundle
 * versions the cache holds, fetches the current manifest, downloads the bundles whose hash
 * differs, and only then creates the loader. The hash map links these steps: the replay fills it,
 * downloads update it, and the cached provider reads it. Downloads pass through one queue that
 * runs a single request at a time and moves on in Update, so Update has to be called regularly
 * while anything is awaited.
 */
#include "data/catalog/asset_bundle_manager.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "data/bundles/catalog_components.h"
#include "data/catalog/catalog_prefabs.h"
#include "engine/assets/resources.h"
#include "engine/assets/web_request.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "framework/containers/singleton.h"
#include "framework/files/file_utils.h"

namespace Cartoons {

namespace fs = std::filesystem;
using engine::FrameTask;
using engine::Log;
using Vorlo::Core::FileUtils::SafePath;

// The coroutines here name every awaited value before the co_await (g++ 12
// can destroy temporaries of a co_await expression twice) and take what they
// use by value or through shared owners, since they outlive their callers.

namespace {

// A task that ends at once, for callers that must return a task but have nothing to run.
FrameTask Nothing() { co_return; }

// Letters, digits and the four marks are the characters a URL carries unescaped, and the slash
// separates folders. A name can therefore go into an address and a file path unchanged. The ranges
// are spelled out so that the locale has no say.
bool AllowedNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == '/';
}

bool ListsBundle(const IAssetBundleManifest& manifest, const std::string& bundle) {
  const auto all = manifest.AllAssetBundles();
  return std::find(all.begin(), all.end(), bundle) != all.end();
}

// Cancels a queued download when the task waiting for it ends early.
struct CancelUnlessDone {
  std::shared_ptr<DownloadQueue::Handle> handle;
  bool done = false;
  // Also runs when a waiting coroutine is destroyed in mid-wait, which is why this is a destructor
  // and not a line after the await. Without it the queue would go on downloading for a task that
  // no longer exists.
  ~CancelUnlessDone() {
    if (!done && handle) handle->Cancel();
  }
};

std::string HashText(const Hash128& hash) { return EngineAssetBundle::HashToString(hash); }

}  // namespace

// The gate for names that come from callers or manifests before they become part of an address or
// a cache path. Each refusal is logged with its reason.
bool IsSafeBundleName(std::string_view bundle) {
  const auto refuse = [&](const char* why) {
    Log::Error("Refused bundle name '" + std::string(bundle) + "': " + why);
    return false;
  };
  if (bundle.empty()) return refuse("it is empty");
  if (!std::all_of(bundle.begin(), bundle.end(), AllowedNameChar)) return refuse("it holds a character names may not hold");
  // The bound is <= so that a trailing slash is seen as an empty last component. For "a/" the
  // first pass takes "a" and sets start to 2, which equals the size, and the second pass finds an
  // empty part and refuses. For "a/b" start ends at 4, past the size of 3, and the loop stops.
  for (std::size_t start = 0; start <= bundle.size();) {
    std::size_t end = bundle.find('/', start);
    if (end == std::string_view::npos) end = bundle.size();
    const auto part = bundle.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return refuse("it has an empty, \".\" or \"..\" component");
    start = end + 1;
  }
  if (!SafePath::Resolve(engine::BundleCache::Root(), bundle)) return refuse("it leads outside its folder");
  return true;
}

std::optional<std::string> AssetBundleSource::BundleURL(const std::string& bundle) const {
  if (!IsSafeBundleName(bundle)) return std::nullopt;
  // No separator is added, so the root has to end with one already.
  return RootURL() + bundle;
}

// --- CachedBundleHashes ---------------------------------------------------------------

bool CachedBundleHashes::EngineBundleCache::IsInCache(const std::string& bundle, const Hash128& hash) {
  return engine::BundleCache::IsCached(bundle, hash);
}

FrameTask CachedBundleHashes::EngineBundleCache::RemoveFromCache(std::string bundle, Hash128 hash) {
  if (engine::BundleCache::IsCached(bundle, hash)) {
    Log::Info("Removing " + bundle + ":" + HashText(hash));
    engine::BundleCache::Remove(bundle, hash);
    Log::Info(std::string("After remove:") + (engine::BundleCache::IsCached(bundle, hash) ? "True" : "False"));
  }
  co_return;
}

// One instance serves all callers. It has no state of its own, since the versions live in the
// engine's bundle cache.
std::shared_ptr<CachedBundleHashes::IBundleCache> CachedBundleHashes::DefaultCache() {
  static const auto cache = std::make_shared<EngineBundleCache>();
  return cache;
}

std::vector<CachedBundleHashes::ManifestEntry> CachedBundleHashes::GetManifestEntries(const IAssetBundleManifest& manifest) {
  std::vector<ManifestEntry> entries;
  for (const auto& bundle : manifest.AllAssetBundles()) {
    // Entries with refused names are dropped here, so code that works on the result can build
    // paths and addresses from the names without checking them again.
    if (IsSafeBundleName(bundle)) entries.push_back({bundle, manifest.GetAssetBundleHash(bundle)});
  }
  return entries;
}

// Merges one manifest into the map. Suppose the map holds H1 for a bundle and the manifest names
// H2. If H2 is in the cache, H1 is evicted and the map moves to H2; if it is not, H1 stays, so the
// older copy can still be served. The task does not own this object, so the caller has to keep it
// alive until the task ends.
FrameTask CachedBundleHashes::ProcessManifest(std::shared_ptr<IAssetBundleManifest> manifest,
                                              std::shared_ptr<IBundleCache> cache) {
  const auto entries = manifest ? GetManifestEntries(*manifest) : std::vector<ManifestEntry>{};
  for (const auto& entry : entries) {
    Log::Info("Processing " + entry.bundle + ":" + HashText(entry.hash));
    if (cache->IsInCache(entry.bundle, entry.hash)) {
      Log::Info(" -> in cache!");
      auto cached = OnBundleCached(entry.bundle, entry.hash, cache);
      co_await std::move(cached);
    } else if (auto it = _hashes.find(entry.bundle); it != _hashes.end()) {
      Log::Info("Old cached hash: " + HashText(it->second));
      // The map claims a version that the cache no longer holds.
      if (it->second == entry.hash) _hashes.erase(it);
    }
  }
}

// Makes the given hash the one recorded version of the bundle and evicts a different one recorded
// before. Call it only once the new version is in the cache, because the old copy is gone
// afterwards.
FrameTask CachedBundleHashes::OnBundleCached(std::string bundle, Hash128 hash, std::shared_ptr<IBundleCache> cache) {
  if (auto it = _hashes.find(bundle); it != _hashes.end() && it->second != hash) {
    // Copied out, since the map may change during the await and the iterator could then be stale.
    // The assignment below looks the bundle up afresh for the same reason.
    const Hash128 old = it->second;
    auto remove = cache->RemoveFromCache(bundle, old);
    co_await std::move(remove);
  }
  _hashes[bundle] = hash;
}

// Nothing means that no cached version is recorded, which DownloadUpdatedBundles treats as needing
// a download.
std::optional<Hash128> CachedBundleHashes::GetCachedHash(const std::string& bundle) const {
  auto it = _hashes.find(bundle);
  if (it == _hashes.end()) return std::nullopt;
  return it->second;
}

// --- ManifestCache ----------------------------------------------------------------------

ManifestCache::ManifestCache(const std::string& version) {
  try {
    const fs::path base = fs::path(Vorlo::Core::FileUtils::FileUtils::PersistentDataPath()) / "AssetBundleManifests";
    // Each content version has its own folder, so manifests of one version are not replayed for
    // another. With a refused version the path stays empty: no manifest is stored or replayed, but
    // the rest of initialisation still runs.
    if (auto folder = SafePath::Resolve(base, version)) {
      _path = folder->string();
    } else {
      Log::Error("Refused content version '" + version + "': no manifest folder");
    }
  } catch (const std::exception& e) {
    Log::Error(std::string("No manifest folder: ") + e.what());
  }
}

// Writes the MD5 digest as upper-case hex pairs joined by dashes: bytes 0x0A and 0xFF become
// "0A-FF", and a full 16-byte digest becomes 47 characters. The text is the file name of a stored
// manifest, so in another format the manifests already on disk would no longer be recognised.
std::string ManifestCache::ComputeHash(const std::vector<std::uint8_t>& data) {
  const auto digest = engine::Md5(data.data(), data.size());
  std::string out;
  for (std::size_t i = 0; i < digest.size(); ++i) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02X", digest[i]);
    if (i) out += '-';
    out += pair;
  }
  return out;
}

// Stores a manifest under the hash of its content. The callback gets true only when a new file was
// written; false covers both a manifest that was already there and a failure.
FrameTask ManifestCache::AddManifest(std::vector<std::uint8_t> manifestData, std::function<void(bool)> callback) {
  CallbackGuarantee<bool> done(std::move(callback));
  const std::string name = ComputeHash(manifestData);
  Log::Info("Got manifest with hash: " + name);
  // A copy in the coroutine's own frame, so nothing after the await has to read the member.
  const auto folder = _path;
  std::error_code ec;
  if (!folder) {
    Log::Error("Failed to write manifest!");
  } else if (fs::exists(fs::path(*folder) / name, ec)) {
    done.Call(false);
  } else {
    if (!fs::is_directory(*folder, ec)) {
      Log::Info("Creating directory " + *folder);
      fs::create_directories(*folder, ec);
    }
    // Written under a temporary name and renamed, so that a stored manifest
    // is always complete.
    const std::string file = (fs::path(*folder) / name).string();
    const std::string part = file + ".part";
    // Starts out as a failure, so a write that ends without reporting is not taken for a stored
    // file.
    Skitmaster::AsyncIO::Result result{std::string("not written")};
    auto write = Skitmaster::AsyncIO::WriteFile(part, std::move(manifestData),
                                                [&result](Skitmaster::AsyncIO::Result r) { result = std::move(r); });
    co_await std::move(write);
    bool ok = result.Success();
    if (ok) {
      fs::rename(part, file, ec);
      ok = !ec;
    }
    if (!ok) {
      fs::remove(part, ec);
      Log::Error("Failed to write manifest!");
    }
    done.Call(ok);
  }
  done.Call(false);
}

// Rebuilds the hash map from the stored manifests, since the map itself is not saved. A missing
// folder, as on a first run, gives an empty map.
FrameTask ManifestCache::ComputeCachedBundleHashes(std::shared_ptr<IFetchURL> fetchURL,
                                                   std::function<void(std::shared_ptr<CachedBundleHashes>)> callback,
                                                   std::shared_ptr<CachedBundleHashes::IBundleCache> cache) {
  CallbackGuarantee<std::shared_ptr<CachedBundleHashes>> done(std::move(callback));
  auto hashes = std::make_shared<CachedBundleHashes>();
  const auto folder = _path;
  std::error_code ec;
  if (folder && fs::is_directory(*folder, ec)) {
    // Oldest first, so that the newest manifest decides which version of a
    // bundle the cache keeps.
    std::vector<std::pair<fs::file_time_type, fs::path>> files;
    for (fs::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec)) {
      // Kept apart from ec, which ends the loop when set: trouble with one file must not stop the
      // scan. A file whose time cannot be read gets the minimum time and so sorts as the oldest.
      // Leftover ".part" files are skipped because they may be incomplete.
      std::error_code fileEc;
      if (!it->is_regular_file(fileEc) || it->path().extension() == ".part") continue;
      files.emplace_back(it->last_write_time(fileEc), it->path());
    }
    std::sort(files.begin(), files.end());
    for (const auto& [time, path] : files) {
      auto process = ProcessManifest(fetchURL, hashes, path.string(), cache);
      co_await std::move(process);
    }
  }
  done.Call(hashes);
}

FrameTask ManifestCache::ProcessManifest(std::shared_ptr<IFetchURL> fetchURL, std::shared_ptr<CachedBundleHashes> cachedHashes,
                                         std::string path, std::shared_ptr<CachedBundleHashes::IBundleCache> cache) {
  auto www = fetchURL ? fetchURL->Fetch(engine::WebRequest::FileUri(path)) : nullptr;
  Log::Info("Loading manifest " + path);
  std::shared_ptr<IAssetBundleManifest> manifest;
  auto load = AssetBundleManager::LoadManifest(www, [&manifest](std::shared_ptr<IAssetBundleManifest> m) { manifest = std::move(m); });
  co_await std::move(load);
  if (manifest) {
    Log::Info("Processing " + fs::path(path).filename().string());
    auto replay = cachedHashes->ProcessManifest(manifest, cache);
    co_await std::move(replay);
  } else {
    Log::Error("Failed to load manifest " + path);
  }
  // The manifest has served its purpose after the replay, so its assets are unloaded with the
  // bundle. LoadManifest leaves the bundle loaded, and unloading is up to its caller.
  if (www && www->IsDone() && !www->Error()) {
    if (auto bundle = www->AssetBundle()) bundle->UnloadBundleAndAssets();
  }
}

// --- DownloadQueue ------------------------------------------------------------------------

DownloadQueue::~DownloadQueue() {
  auto handles = std::move(_handles);
  _activeDownload.reset();
  for (auto& h : handles) {
    h->Suspend();
    h->_cancelled = true;
    h->_queue = nullptr;
  }
}

// Makes a fresh request each time, so a download that was suspended starts again from its deferred
// request. A throw or a null request leaves _www null, which StartNext takes as the end of the
// handle.
void DownloadQueue::Handle::Begin() {
  _www = nullptr;
  try {
    if (_deferredWWW) _www = _deferredWWW->Begin();
  } catch (const std::exception& e) {
    Log::Error(std::string("Download could not start: ") + e.what());
    _www = nullptr;
  }
  _waiting = _www != nullptr;
}

// Stops the request but leaves the handle in the queue and not cancelled, so its waiters stay
// waiting and StartNext can begin it again later.
void DownloadQueue::Handle::Suspend() {
  if (_www) {
    _www->Cancel();
    _www = nullptr;
  }
  _waiting = false;
}

// Does nothing for a handle that is no longer queued, so a call after completion is harmless and
// does not mark a finished download as cancelled.
void DownloadQueue::Handle::Cancel() {
  if (!_queue) return;
  auto& queued = _queue->_handles;
  if (std::find(queued.begin(), queued.end(), shared_from_this()) == queued.end()) return;
  // Complete erases the queue's owner of this handle, so this one keeps it alive until the call
  // returns.
  auto self = shared_from_this();
  Suspend();
  _cancelled = true;
  _queue->Complete(self);
}

// The task takes a shared owner, so the handle lives as long as someone waits on it, even after it
// has left the queue.
FrameTask DownloadQueue::Handle::Wait(std::function<void(std::shared_ptr<IWWW>)> callback) {
  return WaitOn(shared_from_this(), std::move(callback));
}

FrameTask DownloadQueue::Handle::WaitOn(std::shared_ptr<Handle> handle, std::function<void(std::shared_ptr<IWWW>)> callback) {
  CallbackGuarantee<std::shared_ptr<IWWW>> done(std::move(callback));
  auto ready = engine::Until([handle] { return handle->_cancelled || handle->IsDone(); });
  co_await ready;
  done.Call(handle->_cancelled ? nullptr : handle->_www);
}

// An Immediate request interrupts the running download and goes to the front; the interrupted one
// keeps its place in the list and is begun again later. Other requests join the back and start at
// once only when nothing is running.
std::shared_ptr<DownloadQueue::Handle> DownloadQueue::Add(std::shared_ptr<IDeferredWWW> request, Priority priority) {
  auto handle = std::make_shared<Handle>(this, std::move(request), priority);
  if (priority == Priority::Immediate) {
    if (auto active = std::exchange(_activeDownload, nullptr)) {
      if (active->IsDone()) {
        // Finished already: it completes rather than downloading again.
        active->_waiting = false;
        _handles.erase(std::find(_handles.begin(), _handles.end(), active));
      } else {
        active->Suspend();
      }
    }
    _handles.insert(_handles.begin(), handle);
  } else {
    _handles.push_back(handle);
  }
  // Empty either because the queue was idle or because an Immediate request has just displaced the
  // running download.
  if (!_activeDownload) StartNext();
  return handle;
}

// Begins the queued handle with the highest priority. The comparison is strict, so among equals
// the one nearest the front wins: the oldest of those added at the back, the newest of those put
// in front. The loop repeats because a handle whose request cannot start is dropped and the next
// one gets its turn.
void DownloadQueue::StartNext() {
  while (!_activeDownload) {
    std::shared_ptr<Handle> next;
    for (const auto& h : _handles) {
      if (!next || h->_priority > next->_priority) next = h;
    }
    if (!next) return;
    _activeDownload = next;
    next->Begin();
    if (!next->_www) {
      // No request came back: the handle ends, and its waiters get nothing.
      next->_cancelled = true;
      _handles.erase(std::find(_handles.begin(), _handles.end(), next));
      _activeDownload = nullptr;
    }
  }
}

void DownloadQueue::Complete(const std::shared_ptr<Handle>& handle) {
  // The handle may be a reference to an owner held elsewhere, so callers pass one that outlives
  // this erase, as Cancel and Update do with their local copies.
  if (auto it = std::find(_handles.begin(), _handles.end(), handle); it != _handles.end()) _handles.erase(it);
  // A waiting handle can be removed without touching the running download. Only when the active
  // one ends is the slot cleared and refilled.
  if (_activeDownload == handle) {
    _activeDownload = nullptr;
    StartNext();
  }
}

void DownloadQueue::Update() {
  if (_activeDownload) {
    auto active = _activeDownload;
    if (!active->_www || active->_www->IsDone()) {
      active->_waiting = false;
      Complete(active);
    }
  } else {
    StartNext();
  }
}

// --- Bundle providers --------------------------------------------------------------------------

namespace {

FrameTask GetCached(std::shared_ptr<CachedBundleHashes> hashes, std::string bundle,
                    std::function<void(std::shared_ptr<IAssetBundle>)> callback) {
  CallbackGuarantee<std::shared_ptr<IAssetBundle>> done(std::move(callback));
  const auto hash = hashes ? hashes->GetCachedHash(bundle) : std::nullopt;
  if (!hash) {
    Log::Error("Cached hash missing for " + bundle);
  } else {
    Log::Info("Loading from cache " + bundle);
    // From the cache only: the fallback address is the cached file itself,
    // and a cached copy whose bytes lost the hash is discarded.
    const std::string cached = engine::WebRequest::FileUri(engine::BundleCache::PathOf(bundle, *hash));
    auto www = std::make_shared<EngineWWW>(engine::WebRequest::GetCachedBundle(cached, bundle, *hash), bundle);
    auto wait = www->Wait();
    co_await std::move(wait);
    auto opened = www->AssetBundle();
    if (opened && opened->HasBundle()) done.Call(opened);
  }
  done.Call(nullptr);
}

FrameTask GetDownloaded(AssetBundleSource source, std::shared_ptr<IAssetBundleManifest> manifest,
                        std::shared_ptr<DownloadQueue> queue, std::string bundle,
                        std::function<void(std::shared_ptr<IAssetBundle>)> callback) {
  CallbackGuarantee<std::shared_ptr<IAssetBundle>> done(std::move(callback));
  // A bundle the manifest does not list is not requested, since there would be no hash to check
  // the download against.
  if (manifest && queue && ListsBundle(*manifest, bundle)) {
    if (const auto url = source.BundleURL(bundle)) {
      Log::Info("Downloading from " + *url);
      auto request = std::make_shared<EngineDeferredWWW>(*url, manifest->GetAssetBundleHash(bundle), bundle);
      CancelUnlessDone guard{queue->Add(request, DownloadQueue::Priority::Low)};
      std::shared_ptr<IWWW> www;
      auto wait = guard.handle->Wait([&www](std::shared_ptr<IWWW> w) { www = std::move(w); });
      co_await std::move(wait);
      // Set as soon as the wait is over, whatever its outcome, so the guard cancels only a wait
      // that was cut short.
      guard.done = true;
      auto opened = www ? www->AssetBundle() : nullptr;
      if (opened && opened->HasBundle()) done.Call(opened);
    }
  }
  done.Call(nullptr);
}

}  // namespace

// Passes shared owners to a free coroutine rather than running as a member coroutine, so the
// provider may be destroyed while the load is under way.
FrameTask CachedBundleProvider::Get(std::string bundle, std::function<void(std::shared_ptr<IAssetBundle>)> callback) {
  return GetCached(_cachedHashes, std::move(bundle), std::move(callback));
}

FrameTask DownloadBundleProvider::Get(std::string bundle, std::function<void(std::shared_ptr<IAssetBundle>)> callback) {
  return GetDownloaded(_source, _manifest, _downloadQueue, std::move(bundle), std::move(callback));
}

// --- AssetBundleManager -------------------------------------------------------------------------

AssetBundleManager::AssetBundleManager(AssetBundleSource source, std::shared_ptr<IFetchURL> fetchURL)
    : _source(std::move(source)),
      _manifestCache(_source.Version()),
      _assetProvider([this, fetchURL](ProviderFuture::SetValue setValue) -> FrameTask {
        // Runs inside WaitForAssetProvider, whose task holds the manager.
        auto self = weak_from_this().lock();
        if (!self) return Nothing();
        // Handing over the shared owner keeps the manager alive until initialisation ends. The
        // lambda does not store such an owner itself: the manager holds the lambda, so it would
        // then keep itself alive for good.
        return InitializeAsync(self, fetchURL, std::move(setValue));
      }) {}

std::shared_ptr<IAssetProvider> AssetBundleManager::CreateAssetProvider(const AssetBundleSource& source) {
  return std::make_shared<AutomaticAssetProvider>(source);
}

// The share of the updated bundles that have been dealt with, failed ones included: 3 of 4 gives
// 0.75. It stays 0 before the list is known and also when nothing needed an update.
float AssetBundleManager::DownloadProgress() const {
  if (_updatedBundleCount <= 0) return 0.0f;
  return static_cast<float>(_downloadedBundleCount) / static_cast<float>(_updatedBundleCount);
}

void AssetBundleManager::Update() { _downloadQueue->Update(); }

FrameTask AssetBundleManager::WaitForAssetProvider(std::function<void(std::shared_ptr<IAssetProvider>)> callback) {
  auto self = weak_from_this().lock();
  if (!self) Log::Error("AssetBundleManager: not owned by a shared_ptr, nothing to initialise");
  // The lambda captures nothing on purpose. Its closure is a temporary that dies with this
  // statement, while parameters are copied into the coroutine's frame and last as long as the
  // task.
  return [](std::shared_ptr<AssetBundleManager> manager,
            std::function<void(std::shared_ptr<IAssetProvider>)> cb) -> FrameTask {
    CallbackGuarantee<std::shared_ptr<IAssetProvider>> done(std::move(cb));
    if (manager) {
      std::shared_ptr<IAssetProvider> provider;
      auto wait = manager->_assetProvider.Wait([&provider](std::shared_ptr<IAssetProvider> p) { provider = std::move(p); });
      co_await std::move(wait);
      done.Call(provider);
    }
    done.Call(nullptr);
  }(std::move(self), std::move(callback));
}

// Yields the manifest asset of a finished request, or nothing if there is no request or no bundle
// in it. A non-null manifest therefore tells callers that www was not null either.
FrameTask AssetBundleManager::LoadManifest(std::shared_ptr<IWWW> www,
                                           std::function<void(std::shared_ptr<IAssetBundleManifest>)> callback) {
  CallbackGuarantee<std::shared_ptr<IAssetBundleManifest>> done(std::move(callback));
  if (www) {
    auto wait = www->Wait();
    co_await std::move(wait);
  }
  auto bundle = www ? www->AssetBundle() : nullptr;
  if (bundle && bundle->HasBundle()) {
    auto load = bundle->LoadAsset<IAssetBundleManifest>(
        std::string("AssetBundleManifest"), [&done](std::shared_ptr<IAssetBundleManifest> m) { done.Call(std::move(m)); });
    co_await std::move(load);
  } else {
    Log::Error("Failed to load manifest from " + (www ? www->URL() : std::string()));
  }
  done.Call(nullptr);
}

// The order matters: the download step compares the new manifest with the hashes loaded first, and
// the loader takes both as they stand at the end. Failures along the way do not stop it, so a
// loader is made even without a manifest.
FrameTask AssetBundleManager::InitializeAsync(std::shared_ptr<AssetBundleManager> self, std::shared_ptr<IFetchURL> fetchURL,
                                              ProviderFuture::SetValue callback) {
  auto load = LoadCachedHashes(self, fetchURL);
  co_await std::move(load);
  auto update = DownloadUpdatedBundles(self);
  co_await std::move(update);
  auto loader = self->CreateAssetLoader();
  if (callback) callback(loader);
}

FrameTask AssetBundleManager::LoadCachedHashes(std::shared_ptr<AssetBundleManager> self, std::shared_ptr<IFetchURL> fetchURL) {
  std::shared_ptr<CachedBundleHashes> hashes;
  auto compute = self->_manifestCache.ComputeCachedBundleHashes(
      fetchURL, [&hashes](std::shared_ptr<CachedBundleHashes> h) { hashes = std::move(h); });
  co_await std::move(compute);
  if (!hashes) hashes = std::make_shared<CachedBundleHashes>();

  const std::string url = self->_source.ManifestURL();
  Log::Info("Downloading manifest from " + url);
  auto www = fetchURL ? fetchURL->Fetch(url) : nullptr;
  std::shared_ptr<IAssetBundleManifest> manifest;
  auto loadManifest = LoadManifest(www, [&manifest](std::shared_ptr<IAssetBundleManifest> m) { manifest = std::move(m); });
  co_await std::move(loadManifest);
  if (manifest) {
    self->_latestManifest = manifest;
    std::vector<std::uint8_t> bytes = www->Bytes();
    // Replayed whenever it was not stored before, also when storing it fails.
    const auto& folder = self->_manifestCache.Path();
    std::error_code ec;
    // Has to be asked before AddManifest, which creates this very file and takes the bytes. A
    // manifest that is already known was replayed by ComputeCachedBundleHashes above.
    const bool known = folder && fs::exists(fs::path(*folder) / ManifestCache::ComputeHash(bytes), ec);
    auto add = self->_manifestCache.AddManifest(std::move(bytes), [](bool) {});
    co_await std::move(add);
    if (!known) {
      auto replay = hashes->ProcessManifest(manifest);
      co_await std::move(replay);
    } else {
      Log::Info("Manifest already exists locally");
    }
    // The manifest asset stays alive; the bundle's data goes.
    if (auto bundle = www->AssetBundle()) bundle->UnloadBundle();
  }
  // Set even when no manifest arrived, so bundles cached by earlier runs can still be served.
  self->_cachedHashes = hashes;
}

// Downloads one bundle at a time, adding the next only after the last has ended, so this loop
// never has more than one request in the queue. Without a manifest there is nothing to compare
// with and the step is skipped.
FrameTask AssetBundleManager::DownloadUpdatedBundles(std::shared_ptr<AssetBundleManager> self) {
  auto manifest = self->_latestManifest;
  if (manifest) {
    auto hashes = self->_cachedHashes;
    std::vector<CachedBundleHashes::ManifestEntry> updated;
    for (const auto& entry : CachedBundleHashes::GetManifestEntries(*manifest)) {
      const auto cached = hashes->GetCachedHash(entry.bundle);
      // Covers bundles that were never cached as well as those cached under another hash.
      if (!cached || *cached != entry.hash) updated.push_back(entry);
    }
    self->_updatedBundleCount = static_cast<int>(updated.size());
    self->_downloadedBundleCount = 0;
    auto queue = self->_downloadQueue;
    for (const auto& entry : updated) {
      // Joined directly because GetManifestEntries has already dropped names that BundleURL would
      // refuse.
      const std::string url = self->_source.RootURL() + entry.bundle;
      Log::Info("Bundle updated, downloading from " + url + ":" + HashText(entry.hash));
      auto request = std::make_shared<EngineDeferredWWW>(url, entry.hash, entry.bundle);
      CancelUnlessDone guard{queue->Add(request, DownloadQueue::Priority::Low)};
      std::shared_ptr<IWWW> www;
      auto wait = guard.handle->Wait([&www](std::shared_ptr<IWWW> w) { www = std::move(w); });
      co_await std::move(wait);
      guard.done = true;
      ++self->_downloadedBundleCount;
      // A failed or mismatching download records nothing and evicts nothing.
      auto bundle = www ? www->AssetBundle() : nullptr;
      if (bundle && bundle->HasBundle()) {
        auto record = hashes->OnBundleCached(entry.bundle, entry.hash);
        co_await std::move(record);
        // The download was made to fill the cache. The loaded copy is released here, and assets
        // are later read through CachedBundleProvider.
        bundle->UnloadBundle();
      }
    }
  }
}

std::shared_ptr<IAssetProvider> AssetBundleManager::CreateAssetLoader() {
  // Has to come before DefaultAssets is loaded, since the prefab's DefaultAssetCatalog component
  // can be built only once its type is registered.
  RegisterCatalogComponents();
  std::vector<std::shared_ptr<IAssetProvider>> providers;
  providers.push_back(std::make_shared<AssetFromBundle>(std::make_shared<CachedBundleProvider>(_cachedHashes)));
  // With no manifest there is nothing to name or check a download by, so only the cache and the
  // built-in defaults are offered.
  if (_latestManifest) {
    providers.push_back(std::make_shared<AssetFromBundle>(
        std::make_shared<DownloadBundleProvider>(_source, _latestManifest, _downloadQueue)));
  }
  auto object = engine::Resources::Load<engine::SceneObject>("DefaultAssets");
  if (!object) {
    Log::Error("Missing Resources/DefaultAssets");
  } else if (auto* defaults = object->GetComponent<DefaultAssetCatalog>()) {
    // Shares the resource object's lifetime.
    providers.push_back(std::shared_ptr<IAssetProvider>(object, defaults));
  } else {
    Log::Error("DefaultAssets object missing DefaultAssetCatalog component");
  }
  _loader = std::make_shared<AssetMultiProvider>(std::move(providers));
  return _loader;
}

// --- AutomaticAssetProvider ----------------------------------------------------------------------

AssetBundleManager::AutomaticAssetProvider::AutomaticAssetProvider(const AssetBundleSource& source)
    : _manager(Singleton<AssetBundleManager>::Initialize([&source] {
        return std::make_shared<AssetBundleManager>(source, std::make_shared<EngineFetchURL>());
      })) {}

// Each request first waits for the manager's provider, so an early one is held until the bundle
// updates are through. As in WaitForAssetProvider, the lambda takes parameters instead of
// captures, and the manager passed in stays alive even if this provider is destroyed meanwhile.
FrameTask AssetBundleManager::AutomaticAssetProvider::GetObject(std::string bundle, TypeTest isType, ObjectCallback callback) {
  return [](std::shared_ptr<AssetBundleManager> manager, std::string name, TypeTest test, ObjectCallback cb) -> FrameTask {
    CallbackGuarantee<std::shared_ptr<engine::Object>> done(std::move(cb));
    std::shared_ptr<IAssetProvider> provider;
    auto wait = manager->WaitForAssetProvider([&provider](std::shared_ptr<IAssetProvider> p) { provider = std::move(p); });
    co_await std::move(wait);
    if (provider) {
      auto get = provider->GetObject(name, test, [&done](std::shared_ptr<engine::Object> o) { done.Call(std::move(o)); });
      co_await std::move(get);
    } else {
      Log::Error("Failed to load asset " + name);
    }
    done.Call(nullptr);
  }(_manager, std::move(bundle), isType, std::move(callback));
}

}  // namespace Cartoons
