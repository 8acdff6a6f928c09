#pragma once
// Content by asset bundle name. An IAssetBundleProvider opens a bundle; an
// IAssetProvider hands out a bundle's first asset. The live composition is
// AssetFromBundle over StreamingAssetsBundleProvider (bundles shipped in the
// app's read-only assets folder, under "AssetBundles"). The Engine* classes
// keep the content code on interfaces over the engine's bundles and
// requests.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/asset_bundle.h"
#include "engine/assets/web_request.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/tasks/frame_task.h"
#include "framework/build_settings/build_settings.h"

namespace Cartoons {

using engine::Hash128;
using ObjectCallback = std::function<void(std::shared_ptr<engine::Object>)>;
using TypeTest = bool (*)(const engine::Object&);

template <typename T>
bool IsOfType(const engine::Object& o) {
  return dynamic_cast<const T*>(&o) != nullptr;
}

// A live asset: held, and not destroyed.
inline bool IsLive(const std::shared_ptr<engine::Object>& o) { return o && !o->IsDestroyed(); }

// Calls a callback exactly once: with the value given, or with nothing when
// the task that owns it ends (fails, is stopped) before it called. Call
// gives the first value given (a later Call, a fallback, does nothing);
// Execute is for callers that must call once: a second time is a fault,
// logged.
template <typename T>
class CallbackGuarantee {
 public:
  explicit CallbackGuarantee(std::function<void(T)> callback) : callback_(std::move(callback)) {}
  CallbackGuarantee(const CallbackGuarantee&) = delete;
  CallbackGuarantee& operator=(const CallbackGuarantee&) = delete;
  ~CallbackGuarantee() {
    if (callback_) {
      auto cb = std::move(callback_);
      callback_ = nullptr;
      try {
        cb(T{});
      } catch (...) {
      }
    }
  }
  void Execute(T value) {
    if (fired_) {
      engine::Log::Error("callback guarentee called twice");
      return;
    }
    Call(std::move(value));
  }
  void Call(T value) {
    if (!callback_) return;
    fired_ = true;
    auto cb = std::move(callback_);
    callback_ = nullptr;
    cb(std::move(value));
  }

 private:
  std::function<void(T)> callback_;
  bool fired_ = false;
};

class IAssetProvider {
 public:
  virtual ~IAssetProvider() = default;
  // Calls back once with the first asset of the named bundle when it passes
  // `isType`, or with nothing.
  virtual engine::FrameTask GetObject(std::string bundle, TypeTest isType, ObjectCallback callback) = 0;

  template <typename T>
  engine::FrameTask Get(std::string bundle, std::function<void(std::shared_ptr<T>)> callback) {
    return GetObject(std::move(bundle), &IsOfType<T>, [cb = std::move(callback)](std::shared_ptr<engine::Object> o) {
      if (cb) cb(std::dynamic_pointer_cast<T>(o));
    });
  }
};

class IAssetBundleManifest {
 public:
  virtual ~IAssetBundleManifest() = default;
  virtual std::vector<std::string> AllAssetBundles() const = 0;
  virtual Hash128 GetAssetBundleHash(const std::string& assetBundle) const = 0;
};

class IAssetBundle {
 public:
  virtual ~IAssetBundle() = default;
  // A name of nothing means the bundle's first asset.
  virtual engine::FrameTask LoadAssetObject(std::optional<std::string> name, TypeTest isType, ObjectCallback callback) = 0;
  virtual void UnloadBundle() = 0;
  virtual void UnloadBundleAndAssets() = 0;
  // Whether there is an engine bundle inside.
  virtual bool HasBundle() const = 0;

  template <typename T>
  engine::FrameTask LoadAsset(std::optional<std::string> name, std::function<void(std::shared_ptr<T>)> callback) {
    return LoadAssetObject(std::move(name), &IsOfType<T>, [cb = std::move(callback)](std::shared_ptr<engine::Object> o) {
      if (cb) cb(std::dynamic_pointer_cast<T>(o));
    });
  }
};

class IAssetBundleProvider {
 public:
  virtual ~IAssetBundleProvider() = default;
  virtual engine::FrameTask Get(std::string bundle, std::function<void(std::shared_ptr<IAssetBundle>)> callback) = 0;
};

class IWWW {
 public:
  virtual ~IWWW() = default;
  virtual engine::FrameTask Wait() = 0;
  virtual std::string URL() const = 0;
  virtual bool IsDone() const = 0;
  // Nothing on success.
  virtual std::optional<std::string> Error() const = 0;
  virtual float Progress() const = 0;
  virtual void Cancel() = 0;
  virtual const std::vector<std::uint8_t>& Bytes() const = 0;
  virtual std::shared_ptr<IAssetBundle> AssetBundle() = 0;
};

class IFetchURL {
 public:
  virtual ~IFetchURL() = default;
  virtual std::shared_ptr<IWWW> Fetch(const std::string& url) = 0;
};

class ICachingFetchURL {
 public:
  virtual ~ICachingFetchURL() = default;
  virtual bool IsCached(const std::string& url, const Hash128& hash) = 0;
  virtual std::shared_ptr<IWWW> Fetch(const std::string& url, const Hash128& hash) = 0;
};

class IDeferredWWW {
 public:
  virtual ~IDeferredWWW() = default;
  virtual std::shared_ptr<IWWW> Begin() = 0;
};

// --- Engine wrappers -------------------------------------------------------

class EngineAssetBundle : public IAssetBundle {
 public:
  explicit EngineAssetBundle(std::shared_ptr<engine::AssetBundle> bundle) : _assetBundle(std::move(bundle)) {}
  engine::FrameTask LoadAssetObject(std::optional<std::string> name, TypeTest isType, ObjectCallback callback) override;
  void UnloadBundle() override;
  void UnloadBundleAndAssets() override;
  bool HasBundle() const override { return _assetBundle != nullptr; }

  // "#{0:X}-{1:X}-{2:X}-{3:X}" of the four words.
  static std::string HashToString(const Hash128& hash);

 private:
  std::shared_ptr<engine::AssetBundle> _assetBundle;
};

// A manifest as an engine object, so that bundle loads can hand it out.
class EngineAssetBundleManifest : public engine::Object, public IAssetBundleManifest {
 public:
  explicit EngineAssetBundleManifest(std::shared_ptr<engine::AssetBundleManifest> manifest)
      : engine::Object("AssetBundleManifest"), _manifest(std::move(manifest)) {}
  std::vector<std::string> AllAssetBundles() const override { return _manifest->GetAllAssetBundles(); }
  Hash128 GetAssetBundleHash(const std::string& assetBundle) const override {
    return _manifest->GetAssetBundleHash(assetBundle);
  }

 private:
  std::shared_ptr<engine::AssetBundleManifest> _manifest;
};

class EngineWWW : public IWWW {
 public:
  explicit EngineWWW(std::shared_ptr<engine::WebRequest> www, std::string bundleName = {})
      : _www(std::move(www)), _bundleName(std::move(bundleName)) {}
  engine::FrameTask Wait() override;
  std::string URL() const override { return _www->url(); }
  bool IsDone() const override { return _www->isDone(); }
  std::optional<std::string> Error() const override;
  float Progress() const override { return _www->progress(); }
  void Cancel() override { _www->Abort(); }
  const std::vector<std::uint8_t>& Bytes() const override { return _www->bytes(); }
  std::shared_ptr<IAssetBundle> AssetBundle() override;
  const std::shared_ptr<engine::WebRequest>& WWW() const { return _www; }

 private:
  std::shared_ptr<engine::WebRequest> _www;
  std::string _bundleName;
};

class EngineFetchURL : public IFetchURL {
 public:
  std::shared_ptr<IWWW> Fetch(const std::string& url) override;
};

// Bundle versions are kept in the engine's bundle cache under the address's
// name below the server root; every download is checked against its hash.
class EngineCachingFetchURL : public ICachingFetchURL {
 public:
  bool IsCached(const std::string& url, const Hash128& hash) override;
  std::shared_ptr<IWWW> Fetch(const std::string& url, const Hash128& hash) override;
};

class EngineDeferredWWW : public IDeferredWWW {
 public:
  explicit EngineDeferredWWW(std::string url) : _url(std::move(url)) {}
  EngineDeferredWWW(std::string url, Hash128 hash) : _url(std::move(url)), _hash(hash) {}
  // With the bundle name as the cache name, for names that hold "/Android/".
  EngineDeferredWWW(std::string url, Hash128 hash, std::string cacheName)
      : _url(std::move(url)), _hash(hash), _cacheName(std::move(cacheName)) {}
  std::shared_ptr<IWWW> Begin() override;

 private:
  std::string _url;
  std::optional<Hash128> _hash;
  std::optional<std::string> _cacheName;
};

// The cache name of a bundle address: the part after the last "/Android/"
// (the bundle name), else the whole address.
std::string BundleCacheName(const std::string& url);

// --- Providers ---------------------------------------------------------------

class AssetFromBundle : public IAssetProvider {
 public:
  explicit AssetFromBundle(std::shared_ptr<IAssetBundleProvider> bundleProvider)
      : _bundleProvider(std::move(bundleProvider)), _state(std::make_shared<State>()) {}
  engine::FrameTask GetObject(std::string bundle, TypeTest isType, ObjectCallback callback) override;

 private:
  struct State {
    std::map<std::string, std::weak_ptr<engine::Object>> _loadedAssets;
    std::set<std::string> _pendingLoads;
  };
  static engine::FrameTask Run(std::shared_ptr<IAssetBundleProvider> provider, std::shared_ptr<State> state,
                               std::string bundle, TypeTest isType, ObjectCallback callback);
  std::shared_ptr<IAssetBundleProvider> _bundleProvider;
  std::shared_ptr<State> _state;
};

class StreamingAssetsBundleProvider : public IAssetBundleProvider {
 public:
  engine::FrameTask Get(std::string bundle, std::function<void(std::shared_ptr<IAssetBundle>)> callback) override;
  // Where a bundle's file lies; nothing for a name that would leave the
  // "AssetBundles" folder.
  static std::optional<std::string> BundlePath(const std::string& bundle);
};

class AssetMultiProvider : public IAssetProvider {
 public:
  explicit AssetMultiProvider(std::vector<std::shared_ptr<IAssetProvider>> providers) : _providers(std::move(providers)) {}
  engine::FrameTask GetObject(std::string bundle, TypeTest isType, ObjectCallback callback) override;

 private:
  std::vector<std::shared_ptr<IAssetProvider>> _providers;
};

class AssetLoader {
 public:
  template <typename T>
  static engine::FrameTask LoadAssetFromBundle(std::shared_ptr<IWWW> www, std::optional<std::string> assetName,
                                               std::function<void(std::shared_ptr<T>)> callback) {
    return LoadObject(std::move(www), std::move(assetName), &IsOfType<T>,
                      [cb = std::move(callback)](std::shared_ptr<engine::Object> o) {
                        if (cb) cb(std::dynamic_pointer_cast<T>(o));
                      });
  }
  static engine::FrameTask LoadObject(std::shared_ptr<IWWW> www, std::optional<std::string> assetName, TypeTest isType,
                                      ObjectCallback callback);
};

// The content providers and the build settings of a run: the app makes one
// (in its context) and start-up fills it in; what loads content is handed
// it, or the provider it needs. Empty until start-up: loads find no
// provider and say so.
struct ApplicationData {
  std::shared_ptr<IAssetProvider> AssetProvider;
  std::shared_ptr<IAssetProvider> CharacterAssetProvider;
  std::optional<Skitmaster::BuildSettings> BuildSettings;
};

}  // namespace Cartoons
