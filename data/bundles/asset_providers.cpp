/*
 * Loads assets out of bundles through frame-task coroutines that answer by callback.
 * AssetMultiProvider asks its providers in turn; AssetFromBundle gets a bundle from its
 * IAssetBundleProvider, takes the first asset, remembers it weakly and unloads the bundle;
 * AssetLoader does the loading for a web request instead. Each callback sits in a
 * CallbackGuarantee, and the closing Call(nullptr) answers the paths that found nothing, which
 * counts on calls after the first being ignored.
 */
#include "data/bundles/asset_providers.h"

#include <cstdio>
#include <filesystem>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "framework/files/file_utils.h"

namespace Cartoons {

using engine::FrameTask;
using engine::Log;

// --- EngineAssetBundle -----------------------------------------------------------

std::string EngineAssetBundle::HashToString(const Hash128& hash) {
  char buf[64];
  // The words are upper-case hex without leading zeros: 1, 10, 255, 0 gives "#1-A-FF-0". Four
  // words of at most eight digits fit the buffer.
  std::snprintf(buf, sizeof buf, "#%X-%X-%X-%X", hash.words[0], hash.words[1], hash.words[2], hash.words[3]);
  return buf;
}

// The coroutines here keep one exit at their end, and name every awaited
// value before the co_await: g++ 12 can destroy temporaries of a co_await
// expression twice, which frees shared state early.
FrameTask EngineAssetBundle::LoadAssetObject(std::optional<std::string> name, TypeTest isType, ObjectCallback callback) {
  CallbackGuarantee<std::shared_ptr<engine::Object>> done(std::move(callback));
  // The local shared pointer keeps the bundle object alive across the wait, even if this wrapper
  // goes away.
  auto bundle = _assetBundle;
  if (bundle && !name) {
    const auto names = bundle->GetAllAssetNames();
    if (names.empty()) Log::Error("Asset bundle '" + bundle->name() + "' holds no assets");
    else name = names.front();
  }
  if (bundle && name) {
    auto request = bundle->LoadAssetAsync(*name);
    engine::OperationAwaiter loaded{request.operation};
    co_await loaded;
    std::shared_ptr<engine::Object> asset = request.asset();
    // A manifest is wrapped before the type test, so isType has to accept the wrapper, not the
    // engine's own manifest class.
    if (auto manifest = std::dynamic_pointer_cast<engine::AssetBundleManifest>(asset)) {
      asset = std::make_shared<EngineAssetBundleManifest>(manifest);
    }
    done.Call(asset && isType(*asset) ? asset : nullptr);
  }
  done.Call(nullptr);
}

void EngineAssetBundle::UnloadBundle() {
  if (_assetBundle) _assetBundle->Unload(false);
}

void EngineAssetBundle::UnloadBundleAndAssets() {
  if (_assetBundle) _assetBundle->Unload(true);
}

// --- Requests -------------------------------------------------------------------

FrameTask EngineWWW::Wait() {
  auto www = _www;
  auto finished = engine::Until([www] { return www->isDone(); });
  co_await finished;
}

// No value means either still running or finished without error, so a caller has to Wait() first
// to tell them apart.
std::optional<std::string> EngineWWW::Error() const {
  if (!_www->isDone()) return std::nullopt;
  std::string e = _www->error();
  if (e.empty()) return std::nullopt;
  return e;
}

std::shared_ptr<IAssetBundle> EngineWWW::AssetBundle() {
  std::shared_ptr<engine::AssetBundle> bundle;
  if (_www->isDone() && _www->error().empty()) bundle = _www->assetBundle(_bundleName);
  if (!bundle) {
    Log::Error("Failed to load asset bundle " + _www->url());
    Log::Error(_www->isDone() ? (_www->error().empty() ? _www->assetBundleError() : _www->error()) : "request not done");
  }
  // The result is never null: after a failure it wraps an empty bundle, which is why AssetLoader
  // also asks HasBundle().
  return std::make_shared<EngineAssetBundle>(bundle);
}

std::shared_ptr<IWWW> EngineFetchURL::Fetch(const std::string& url) {
  return std::make_shared<EngineWWW>(engine::WebRequest::Get(url));
}

// The cache name is what follows the last "/Android/": "host/v2/Android/ui/icons" gives
// "ui/icons", so the same bundle under another host or prefix keeps its entry. A URL without the
// marker is used whole. IsCached and Fetch must derive the name alike, or cached bundles would not
// be found.
std::string BundleCacheName(const std::string& url) {
  const std::string marker = "/Android/";
  const auto at = url.rfind(marker);
  return at == std::string::npos ? url : url.substr(at + marker.size());
}

bool EngineCachingFetchURL::IsCached(const std::string& url, const Hash128& hash) {
  return engine::BundleCache::IsCached(BundleCacheName(url), hash);
}

std::shared_ptr<IWWW> EngineCachingFetchURL::Fetch(const std::string& url, const Hash128& hash) {
  Log::Info("WWW: " + url);
  return std::make_shared<EngineWWW>(engine::WebRequest::GetCachedBundle(url, BundleCacheName(url), hash),
                                     BundleCacheName(url));
}

std::shared_ptr<IWWW> EngineDeferredWWW::Begin() {
  Log::Info("WWW: " + _url + (_hash ? ":" + EngineAssetBundle::HashToString(*_hash) : std::string()));
  if (_hash) {
    const std::string cacheName = _cacheName ? *_cacheName : BundleCacheName(_url);
    return std::make_shared<EngineWWW>(engine::WebRequest::GetCachedBundle(_url, cacheName, *_hash), cacheName);
  }
  return std::make_shared<EngineWWW>(engine::WebRequest::Get(_url));
}

// --- AssetFromBundle --------------------------------------------------------------

FrameTask AssetFromBundle::GetObject(std::string bundle, TypeTest isType, ObjectCallback callback) {
  // Run gets the provider and the state as shared pointers, so a running load does not depend on
  // this object's lifetime.
  return Run(_bundleProvider, _state, std::move(bundle), isType, std::move(callback));
}

FrameTask AssetFromBundle::Run(std::shared_ptr<IAssetBundleProvider> provider, std::shared_ptr<State> state,
                               std::string bundle, TypeTest isType, ObjectCallback callback) {
  CallbackGuarantee<std::shared_ptr<engine::Object>> done(std::move(callback));
  // One load per bundle at a time: later requests wait for the first, then
  // take its asset from the map.
  while (state->_pendingLoads.count(bundle)) co_await engine::NextFrame();
  // No co_await lies between the last check and this insert, so of several waiters that wake in
  // one frame just the first gets through.
  state->_pendingLoads.insert(bundle);
  // The destructor clears the mark on every way out, exceptions included; a mark left behind would
  // keep later requests for this bundle waiting for ever.
  struct Unmark {
    std::shared_ptr<State> state;
    std::string bundle;
    ~Unmark() { state->_pendingLoads.erase(bundle); }
  } unmark{state, bundle};

  bool answered = false;
  if (auto it = state->_loadedAssets.find(bundle); it != state->_loadedAssets.end()) {
    auto live = it->second.lock();
    // The entry is weak, so the asset may be gone by now. An asset of the wrong type is forgotten
    // as well, and the bundle is opened again.
    if (IsLive(live) && isType(*live)) {
      done.Call(live);
      answered = true;
    } else {
      state->_loadedAssets.erase(it);
    }
  }
  if (!answered) {
    std::shared_ptr<IAssetBundle> opened;
    auto open = provider->Get(bundle, [&opened](std::shared_ptr<IAssetBundle> b) { opened = std::move(b); });
    co_await std::move(open);
    if (opened) {
      std::shared_ptr<engine::Object> asset;
      auto load = opened->LoadAssetObject(std::nullopt, isType,
                                          [&asset](std::shared_ptr<engine::Object> a) { asset = std::move(a); });
      co_await std::move(load);
      if (IsLive(asset)) state->_loadedAssets[bundle] = asset;
      // Unloads at the end of this block, after the callback has the asset and before unmark lets
      // the next request in. UnloadBundle passes false, which leaves loaded assets alive.
      struct Release {
        std::shared_ptr<IAssetBundle> b;
        ~Release() { b->UnloadBundle(); }
      } release{opened};
      done.Call(IsLive(asset) ? asset : nullptr);
    }
  }
  done.Call(nullptr);
}

// --- StreamingAssetsBundleProvider -------------------------------------------------

std::optional<std::string> StreamingAssetsBundleProvider::BundlePath(const std::string& bundle) {
  const std::filesystem::path base = std::filesystem::path(engine::Application::streamingAssetsPath()) / "AssetBundles";
  auto resolved = Vorlo::Core::FileUtils::SafePath::Resolve(base, bundle);
  if (!resolved) return std::nullopt;
  return resolved->string();
}

FrameTask StreamingAssetsBundleProvider::Get(std::string bundle, std::function<void(std::shared_ptr<IAssetBundle>)> callback) {
  CallbackGuarantee<std::shared_ptr<IAssetBundle>> done(std::move(callback));
  const auto path = BundlePath(bundle);
  if (!path) {
    Log::Error("Web request failed with error:refused bundle name '" + bundle + "'");
  } else {
    const std::string uri = engine::WebRequest::FileUri(*path);
    Log::Info("Loading " + bundle + " from " + uri);
    auto request = engine::WebRequest::Get(uri);
    auto finished = engine::Until([request] { return request->isDone(); });
    co_await finished;
    if (!request->error().empty()) {
      Log::Error("Web request failed with error:" + request->error());
    } else {
      auto opened = request->assetBundle(bundle);
      if (!opened) Log::Error("Asset bundle '" + bundle + "' cannot be read: " + request->assetBundleError());
      // An unreadable bundle is answered with a wrapper around null, not with null; its
      // LoadAssetObject then answers null and its UnloadBundle does nothing.
      done.Call(std::make_shared<EngineAssetBundle>(opened));
    }
  }
  done.Call(nullptr);
}

// --- AssetMultiProvider ---------------------------------------------------------------

FrameTask AssetMultiProvider::GetObject(std::string bundle, TypeTest isType, ObjectCallback callback) {
  CallbackGuarantee<std::shared_ptr<engine::Object>> done(std::move(callback));
  // The loop runs over a copy, since the member list could change during a wait and invalidate the
  // iterators. The first live asset wins, so the list's order is the priority.
  auto providers = _providers;
  std::shared_ptr<engine::Object> found;
  for (const auto& p : providers) {
    std::shared_ptr<engine::Object> got;
    auto get = p->GetObject(bundle, isType, [&got](std::shared_ptr<engine::Object> a) { got = std::move(a); });
    co_await std::move(get);
    if (IsLive(got)) {
      found = got;
      break;
    }
  }
  if (!found) Log::Error("Failed to load asset " + bundle);
  done.Call(found);
}

FrameTask AssetLoader::LoadObject(std::shared_ptr<IWWW> www, std::optional<std::string> assetName, TypeTest isType,
                                  ObjectCallback callback) {
  CallbackGuarantee<std::shared_ptr<engine::Object>> done(std::move(callback));
  auto wait = www->Wait();
  co_await std::move(wait);
  auto bundle = www->AssetBundle();
  if (bundle && bundle->HasBundle()) {
    // Capturing done by reference works because this coroutine's frame, which holds it, waits
    // until the load has finished.
    auto load = bundle->LoadAssetObject(std::move(assetName), isType,
                                        [&done](std::shared_ptr<engine::Object> a) { done.Call(std::move(a)); });
    co_await std::move(load);
  }
  done.Call(nullptr);
}

}  // namespace Cartoons
