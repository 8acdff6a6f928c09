#pragma once
// The app's side of the gallery SDK: one component, `Mosaiq`, that turns
// the facade's calls into requests to the SDK and the SDK's later answers
// back into callbacks.
//
// For every answer it expects, the component makes a callback address (the
// name of its scene object, the method "ActionCallback" and a fresh result
// key) and keeps the action that handles the answer under that key in one
// of three tables. The address travels inside the request. When an answer
// is ready the SDK sends the key to that method through the engine's
// message dispatch; ActionCallback looks the key up, fetches the answer's
// payload from the SDK by the key and runs the action, on the main thread.
//
// A result key is a random GUID from the system's random source: anyone who
// can send a message by name and knows a key can fire its action, so the
// keys must not be guessable. A key that has no entry is never read back.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "bridge/analytics/parameters.h"
#include "platform/gallery/gallery_sdk.h"
#include "platform/gallery/messages/messages.h"
#include "engine/core/component.h"
#include "engine/core/event.h"

namespace Quorva::Mosaiq {

// The SDK's four calls. Requests go as messages; a payload comes back as
// bytes, absent when the SDK kept none for the key.
class IMosaiqPlatform {
 public:
  virtual ~IMosaiqPlatform() = default;
  virtual void Initialize(const kids::mosaiq::adapter::InitializeSDKRequest& request) = 0;
  virtual void ShowGallery(const kids::mosaiq::adapter::ShowGalleryRequest& request) = 0;
  virtual void DownloadContent(const kids::mosaiq::adapter::DownloadContentRequest& request) = 0;
  virtual std::optional<platform::gallery::Bytes> GetAsyncResult(const std::string& resultKey) = 0;
};

// The SDK of the host: each request serialised and handed to the gallery
// SDK's byte calls. The SDK is the one of the run when this is made; a run
// without one refuses every call (engine::InvalidOperationException).
class MosaiqHost : public IMosaiqPlatform {
 public:
  MosaiqHost();
  void Initialize(const kids::mosaiq::adapter::InitializeSDKRequest& request) override;
  void ShowGallery(const kids::mosaiq::adapter::ShowGalleryRequest& request) override;
  void DownloadContent(const kids::mosaiq::adapter::DownloadContentRequest& request) override;
  std::optional<platform::gallery::Bytes> GetAsyncResult(const std::string& resultKey) override;

 private:
  platform::gallery::IGallerySdk& Sdk() const;
  std::shared_ptr<platform::gallery::IGallerySdk> mosaiq;
};

// An SDK that does nothing: requests vanish, every payload is empty.
class MosaiqEditor : public IMosaiqPlatform {
 public:
  void Initialize(const kids::mosaiq::adapter::InitializeSDKRequest&) override {}
  void ShowGallery(const kids::mosaiq::adapter::ShowGalleryRequest&) override {}
  void DownloadContent(const kids::mosaiq::adapter::DownloadContentRequest&) override {}
  std::optional<platform::gallery::Bytes> GetAsyncResult(const std::string&) override {
    return platform::gallery::Bytes();
  }
};

class Mosaiq : public engine::Component {
 public:
  enum class DownloadResult : std::int32_t { SUCCESS = 0, ERROR = 1, CANCELED = 2 };

  using Payload = std::optional<platform::gallery::Bytes>;
  using Action = std::function<void(const Payload& payload)>;
  using ActionTable = std::unordered_map<std::string, Action>;

  using AddAssetAction = std::function<void(const quorva::mosaiq::v1::Asset* asset)>;
  using ExitAction = std::function<void()>;
  using AnalyticsAction = std::function<void(const std::string& key, const Qanalytics::StringParameters& params)>;
  using ProgressAction = std::function<void(std::int64_t bytesDownloaded, std::int64_t totalLength)>;
  using CompletionAction = std::function<void(DownloadResult result)>;

  static constexpr const char* CALLBACK_METHOD_NAME = "ActionCallback";

  Mosaiq() = default;
  Mosaiq(const Mosaiq&) = delete;

  // Installs a new host SDK (replacing any earlier one; the tables stay) and
  // sends it the initialise request. Called before every opening.
  void Initialize(const std::string& appName, const std::string& appIconPath, const std::string& apiClientKey,
                  const std::string& partitionName);
  // Registers the three gallery answers and asks the SDK to show the
  // gallery. Before any Initialize: engine::InvalidOperationException.
  void ShowGallery(AddAssetAction addAssetAction, ExitAction exitAction, AnalyticsAction analyticsAction);
  // Registers a progress and a completion answer and asks the SDK to write
  // `resourceName` to `filePath`. Before any Initialize:
  // engine::InvalidOperationException. Every completion reports SUCCESS:
  // the SDK sends no outcome, so the caller checks the file.
  void DownloadContent(const std::string& resourceName, const std::string& filePath, ProgressAction onProgress,
                       CompletionAction onCompletion);

  // The entry point of every answer (main thread).
  void ActionCallback(const std::string& resultKey);

  // Stores `action` under a new key in `table`; the address to send.
  kids::mosaiq::adapter::AppAdapterCallback AddAction(ActionTable& table, Action action);

  // The parameters by key, in message order; a repeated key is refused
  // (engine::ArgumentException).
  static Qanalytics::StringParameters AnalyticsParamsToDictionary(
      const google::protobuf::RepeatedPtrField<kids::mosaiq::adapter::AnalyticsMessageResponse_AnalyticsMessageParams>&
          params);

  // Accounts and uploads have no SDK calls: always signed in, and the
  // callbacks of these two are never called.
  bool IsSignedIn() const { return true; }
  void SignIn(std::function<void(bool)> /*callback*/) {}
  void CreateCreation(const std::string& /*title*/, const std::string& /*description*/,
                      const std::string& /*contentType*/, const std::string& /*contentPath*/,
                      const std::string& /*thumbnailPath*/, const std::string& /*artifactPath*/,
                      std::function<void(const quorva::mosaiq::v1::Creation*)> /*callback*/) {}

  // Entries waiting, for tests.
  std::size_t PendingResults() const { return resultActions.size(); }
  std::size_t PendingGalleryAnswers() const { return galleryActions.size(); }
  std::size_t PendingProgressAnswers() const { return permanentActions.size(); }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  IMosaiqPlatform& Platform(const char* operation) const;

  // One-shot entries (download completions): removed when their key arrives.
  ActionTable resultActions;
  // The gallery's entries: they stay when they fire; the exit answer empties
  // the table.
  ActionTable galleryActions;
  // Entries that fire any number of times (download progress), until the
  // download's completion removes them.
  ActionTable permanentActions;
  std::unique_ptr<IMosaiqPlatform> mosaiqPlatform;
  engine::Connection _receiver = 0;
};

}  // namespace Quorva::Mosaiq
