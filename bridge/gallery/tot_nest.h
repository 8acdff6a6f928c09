#pragma once
// The shared gallery as the app reaches it: one facade, `TotNest::Instance`,
// that starts the gallery's SDK, shows the gallery with a screen as its
// handler and downloads an added item. The handler hears each added item
// and the gallery's close, on the main thread.
//
// This build has no gallery SDK: the instance in use says so, closes every
// gallery it is asked to show at once and fails every download.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/object.h"
#include "platform/gallery/messages/messages.h"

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

enum class DownloadResult { SUCCESS = 0, ERROR = 1, CANCELED = 2 };

class ITotNest {
 public:
  using ProgressAction = std::function<void(std::int64_t bytesSoFar, std::int64_t total)>;
  using CompletionAction = std::function<void(DownloadResult)>;
  virtual ~ITotNest() = default;
  virtual void Initialize(const std::string& appName, const std::string& appIconPath, const std::string& appClientKey,
                          const std::string& partitionName) = 0;
  virtual void PresentGallery(GalleryHandlerHandle handler) = 0;
  virtual void Download(const std::string& resourceName, const std::string& filePath, ProgressAction progressAction,
                        CompletionAction completionAction) = 0;
};

class TotNest {
 public:
  // The process-wide facade, made on first use.
  static ITotNest& Instance();
  // Tests: the facade to use instead (null: back to the built-in one).
  static void SetInstanceForTesting(std::shared_ptr<ITotNest> instance);
};

// The content types of the two kinds of shared item.
class RealTotNest {
 public:
  static constexpr const char* CharacterAssetType = "application/x-quorva-skitmaster-character-v1";
  static constexpr const char* SettingAssetType = "application/x-quorva-skitmaster-setting-v1";
};

}  // namespace Sharing
