#pragma once
// The shared gallery as the app reaches it: one facade, an `ITotNest` that
// the app's asset importer holds (asset_importer.h), that starts the
// gallery's SDK, shows the gallery with a screen as its
// handler and downloads an added item. The handler hears each added item
// and the gallery's close, on the main thread.
//
// The facade in use, `RealTotNest`, drives the SDK bridge component
// (mosaiq.h) on the scene object "RealTotNest" and forwards the gallery's
// analytics events to the analytics logger. `MockTotNest` is a development
// stand-in that shows the built-in "MockGallery" view and fakes downloads
// from the read-only assets folder; nothing selects it.
//
// Accounts, listings, thumbnails and uploads are declared and fail with
// engine::NotImplementedException.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bridge/analytics/parameters.h"
#include "bridge/gallery/creation.h"
#include "bridge/gallery/mosaiq.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "platform/gallery/messages/messages.h"

namespace engine {
class Sprite;
}

namespace Sharing {

// A gallery view (the gallery may pass none).
class IGallery {
 public:
  virtual ~IGallery() = default;
};

class IGalleryHandler {
 public:
  virtual ~IGalleryHandler() = default;
  virtual void OnDismissGallery(IGallery* gallery) = 0;
  // `asset` is null when the gallery sent an item without its message.
  virtual void OnAddAsset(IGallery* gallery, const quorva::mosaiq::v1::Asset* asset) = 0;
};

// A handler as the gallery holds it: it reads as absent once the object
// that answers (a screen) is destroyed, so that a late answer is dropped.
class GalleryHandlerHandle {
 public:
  GalleryHandlerHandle() = default;
  template <class T>
  explicit GalleryHandlerHandle(T* handler) : _owner(handler), _handler(handler) {}
  IGalleryHandler* Get() const { return _owner ? _handler : nullptr; }

 private:
  engine::Ref<engine::Object> _owner;
  IGalleryHandler* _handler = nullptr;
};

using DownloadResult = Quorva::Mosaiq::Mosaiq::DownloadResult;

class ITotNest {
 public:
  using ProgressAction = std::function<void(std::int64_t bytesSoFar, std::int64_t total)>;
  using CompletionAction = std::function<void(DownloadResult)>;
  using ListCallback = std::function<void(const Token& token, const std::vector<std::shared_ptr<ICreation>>& creations)>;

  virtual ~ITotNest() = default;
  virtual void Initialize(const std::string& appName, const std::string& appIconPath, const std::string& appClientKey,
                          const std::string& partitionName) = 0;
  virtual void PresentGallery(GalleryHandlerHandle handler) = 0;
  virtual void Download(const std::string& resourceName, const std::string& filePath, ProgressAction progressAction,
                        CompletionAction completionAction) = 0;
  virtual bool IsSignedIn() = 0;
  virtual std::string SignedInAccount() = 0;
  virtual void SignIn(std::function<void(bool)> didSignIn) = 0;
  virtual void ListCreations(ListCallback callback) = 0;
  virtual void ListCreations(const Token& token, ListCallback callback) = 0;
  virtual void LoadThumbnail(std::shared_ptr<ICreation> creation,
                             std::function<void(std::shared_ptr<engine::Sprite>)> callback) = 0;
  virtual void DeleteCreation(std::shared_ptr<ICreation> creation, std::function<void(const Error&)> callback) = 0;
  virtual void CreateVideoCreation(const std::string& title, const std::string& mp4Path,
                                   const std::string& thumbnailPngPath, const std::string& description,
                                   std::function<void(std::shared_ptr<ICreation>)> callback) = 0;
};

// The operations that have no gallery call behind them: accounts,
// listings, thumbnails and uploads fail with engine::NotImplementedException.
class UnimplementedTotNest : public ITotNest {
 public:
  bool IsSignedIn() override;
  std::string SignedInAccount() override;
  void SignIn(std::function<void(bool)> didSignIn) override;
  void ListCreations(ListCallback callback) override;
  void ListCreations(const Token& token, ListCallback callback) override;
  void LoadThumbnail(std::shared_ptr<ICreation> creation,
                     std::function<void(std::shared_ptr<engine::Sprite>)> callback) override;
  void DeleteCreation(std::shared_ptr<ICreation> creation, std::function<void(const Error&)> callback) override;
  void CreateVideoCreation(const std::string& title, const std::string& mp4Path, const std::string& thumbnailPngPath,
                           const std::string& description,
                           std::function<void(std::shared_ptr<ICreation>)> callback) override;
};

// The gallery of the host's SDK, through the bridge component.
class RealTotNest : public UnimplementedTotNest {
 public:
  // The content types of the two kinds of shared item.
  static constexpr const char* CharacterAssetType = "application/x-quorva-skitmaster-character-v1";
  static constexpr const char* SettingAssetType = "application/x-quorva-skitmaster-setting-v1";
  // The scene object that holds the bridge component.
  static constexpr const char* OBJECT_NAME = "RealTotNest";

  void Initialize(const std::string& appName, const std::string& appIconPath, const std::string& appClientKey,
                  const std::string& partitionName) override;
  // The handler hears each added item and the close; once it is gone, an
  // answer for it is logged and dropped.
  void PresentGallery(GalleryHandlerHandle handler) override;
  void Download(const std::string& resourceName, const std::string& filePath, ProgressAction progressAction,
                CompletionAction completionAction) override;
  // Logs "not implemented" as an error; didSignIn is never called.
  void SignIn(std::function<void(bool)> didSignIn) override;

  // The gallery's analytics event `key`: a key ending in "Error" becomes an
  // error report with the parameter "stacktrace" as its message; any other
  // key an event of the category "GALLERY" with `key` as its action, each
  // parameter that reads as a 32-bit integer as a number, the rest as texts.
  static void ForwardGalleryAnalytics(const std::string& key, const Qanalytics::StringParameters& params);

 private:
  // The bridge component on the scene object "RealTotNest", made (kept
  // across scene loads) when missing.
  static Quorva::Mosaiq::Mosaiq& Behaviour();
};

// A development gallery: the built-in view "MockGallery" and downloads
// copied from the read-only assets folder.
class MockTotNest : public UnimplementedTotNest {
 public:
  static constexpr const char* TEMPLATE_NAME = "MockGallery";
  static constexpr const char* RUNNER_OBJECT_NAME = "MockTotNest";

  // The view of the "MockGallery" template: it takes the handler that its
  // buttons answer.
  class IView {
   public:
    virtual ~IView() = default;
    virtual void SetHandler(GalleryHandlerHandle handler) = 0;
  };
  // Hosts the fake downloads' frame tasks.
  class FrameTaskRunner : public engine::Component {};

  void Initialize(const std::string&, const std::string&, const std::string&, const std::string&) override {}
  // Instantiates the template and hands its view the handler. A missing
  // template or one without a view: engine::MissingException.
  void PresentGallery(GalleryHandlerHandle handler) override;
  // Over ten seconds of engine time, ten progress reports; then the copy of
  // "<resourceName>.zip" from the assets folder to `filePath`, which must
  // not exist yet, and the completion. The name must be one plain file
  // name (letters, digits, ".", "_", "-"); a refused name or a failed copy
  // is logged and completes with ERROR.
  void Download(const std::string& resourceName, const std::string& filePath, ProgressAction progressAction,
                CompletionAction completionAction) override;
};

}  // namespace Sharing
