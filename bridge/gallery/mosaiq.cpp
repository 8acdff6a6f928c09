/*
 * Carries calls to the gallery SDK as serialized messages and brings its answers back to C++
 * actions. Each request holds callbacks made of a scene object name, a method name and a fresh
 * result key, and the action is stored under that key. When the key comes back through the message
 * dispatch, ActionCallback finds the action, fetches the payload and runs it. Three tables set how
 * long an action lives: one answer, one gallery visit, or one download. Awake must have registered
 * the receiver and Initialize must have made the platform before answers can be handled.
 */
#include "bridge/gallery/mosaiq.h"

#include <utility>

#include "data/db/data_files.h"
#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "engine/core/message_dispatch.h"
#include "engine/core/scene_object.h"

namespace Quorva::Mosaiq {

namespace adapter = kids::mosaiq::adapter;

// --- MosaiqHost -------------------------------------------------------------------

MosaiqHost::MosaiqHost() : mosaiq(platform::gallery::CurrentSdk()) {}

// The SDK is looked up once, when the host is built, and may be null; every call passes through
// here, so a run without a gallery fails with a clear exception instead of a null access.
platform::gallery::IGallerySdk& MosaiqHost::Sdk() const {
  if (!mosaiq) throw engine::InvalidOperationException("there is no gallery in this run");
  return *mosaiq;
}

void MosaiqHost::Initialize(const adapter::InitializeSDKRequest& request) {
  engine::Log::Info("Calling initialize");
  Sdk().initialize(platform::gallery::Serialize(request));
  engine::Log::Info("Mosaiq platform initialized");
}

void MosaiqHost::ShowGallery(const adapter::ShowGalleryRequest& request) {
  Sdk().showGallery(platform::gallery::Serialize(request));
  engine::Log::Info("Gallery should be visible now");
}

void MosaiqHost::DownloadContent(const adapter::DownloadContentRequest& request) {
  Sdk().downloadContent(platform::gallery::Serialize(request));
}

std::optional<platform::gallery::Bytes> MosaiqHost::GetAsyncResult(const std::string& resultKey) {
  return Sdk().getResult(resultKey);
}

// --- Mosaiq -----------------------------------------------------------------------

void Mosaiq::Awake() {
  // Registered under the same object and method name that AddAction writes into each callback; if
  // they differed, answers would not find this receiver. The handler captures this, which is why
  // OnDestroy has to unregister it.
  _receiver = engine::MessageDispatch::Register(sceneObject(), CALLBACK_METHOD_NAME,
                                                [this](const std::string& resultKey) { ActionCallback(resultKey); });
}

void Mosaiq::OnDestroy() { engine::MessageDispatch::Unregister(_receiver); }

// The operation name serves only the error text, for example "call Initialize before ShowGallery".
IMosaiqPlatform& Mosaiq::Platform(const char* operation) const {
  if (!mosaiqPlatform) {
    throw engine::InvalidOperationException(std::string("the gallery SDK is not initialised: call Initialize before ") +
                                            operation);
  }
  return *mosaiqPlatform;
}

adapter::AppAdapterCallback Mosaiq::AddAction(ActionTable& table, Action action) {
  // A new GUID for each action keeps keys unique across the three tables, so ActionCallback's
  // search order cannot pick the wrong one.
  const std::string key = Cartoons::NewGuid();
  adapter::AppAdapterCallback callback;
  callback.set_object_name(sceneObject()->name());
  callback.set_method_name(CALLBACK_METHOD_NAME);
  callback.set_result_key(key);
  table[key] = std::move(action);
  return callback;
}

void Mosaiq::Initialize(const std::string& appName, const std::string& appIconPath, const std::string& apiClientKey,
                        const std::string& partitionName) {
  // Calling this again replaces the host, which looks up the current SDK anew.
  mosaiqPlatform = std::make_unique<MosaiqHost>();
  adapter::InitializeSDKRequest request;
  request.set_app_name(appName);
  request.set_app_icon_path(appIconPath);
  request.set_api_client_key(apiClientKey);
  request.set_partition_name(partitionName);
  mosaiqPlatform->Initialize(request);
}

void Mosaiq::ShowGallery(AddAssetAction addAssetAction, ExitAction exitAction, AnalyticsAction analyticsAction) {
  // Checked before any action is added, so a call made too early throws and leaves the tables
  // unchanged.
  IMosaiqPlatform& platform = Platform("ShowGallery");
  adapter::ShowGalleryRequest request;
  *request.mutable_add_asset_callback() =
      AddAction(galleryActions, [addAssetAction = std::move(addAssetAction)](const Payload& payload) {
        const auto response = platform::gallery::Parse<adapter::AddAssetResponse>(payload);
        // The pointer refers into the local response and is valid only during this call; an action
        // that needs the asset later must copy it. It is null when the answer carries no asset.
        if (addAssetAction) addAssetAction(response.has_asset() ? &response.asset() : nullptr);
      });
  *request.mutable_exit_callback() = AddAction(galleryActions, [this, exitAction = std::move(exitAction)](const Payload&) {
    // The table goes whatever the action does; its failure travels on.
    struct Clear {
      ActionTable& table;
      // Empties the whole table, so a late add or analytics answer from this visit finds no action
      // and is only logged.
      ~Clear() { table.clear(); }
    } clear{galleryActions};
    if (exitAction) exitAction();
  });
  *request.mutable_analytics_callback() =
      AddAction(galleryActions, [analyticsAction = std::move(analyticsAction)](const Payload& payload) {
        const auto response = platform::gallery::Parse<adapter::AnalyticsMessageResponse>(payload);
        const Qanalytics::StringParameters params = AnalyticsParamsToDictionary(response.params());
        if (analyticsAction) analyticsAction(response.key(), params);
      });
  platform.ShowGallery(request);
}

void Mosaiq::DownloadContent(const std::string& resourceName, const std::string& filePath, ProgressAction onProgress,
                             CompletionAction onCompletion) {
  IMosaiqPlatform& platform = Platform("DownloadContent");
  adapter::DownloadContentRequest request;
  *request.mutable_progress_callback() =
      AddAction(permanentActions, [onProgress = std::move(onProgress)](const Payload& payload) {
        const auto response = platform::gallery::Parse<adapter::DownloadContentProgressResponse>(payload);
        if (onProgress) onProgress(response.bytes_downloaded(), response.media_content_length());
      });
  // Read back from the request so that the completion action can remove the progress entry, which
  // nothing else erases.
  const std::string progressKey = request.progress_callback().result_key();
  *request.mutable_completion_callback() =
      AddAction(resultActions, [this, progressKey, onCompletion = std::move(onCompletion)](const Payload&) {
        // The completion payload is not read and SUCCESS is the only result passed on, so the
        // receiver has to check the file itself.
        if (onCompletion) onCompletion(DownloadResult::SUCCESS);
        // Progress messages that arrive after this are logged as unknown keys and dropped.
        permanentActions.erase(progressKey);
      });
  request.set_resource_name(resourceName);
  request.set_file_path(filePath);
  platform.DownloadContent(request);
}

void Mosaiq::ActionCallback(const std::string& resultKey) {
  engine::Log::Info("ActionCallback for key " + resultKey);
  // The action is taken out of its table before it runs: a one-shot entry
  // is gone for good, and a copy keeps a gallery or progress action alive
  // while it empties or changes its own table.
  Action action;
  // A completion key works once: a second message with it finds nothing in any table and ends at
  // the warning below.
  if (auto found = resultActions.find(resultKey); found != resultActions.end()) {
    action = std::move(found->second);
    resultActions.erase(found);
  } else if (auto gallery = galleryActions.find(resultKey); gallery != galleryActions.end()) {
    action = gallery->second;
  } else if (auto progress = permanentActions.find(resultKey); progress != permanentActions.end()) {
    action = progress->second;
  }
  if (!action) {
    engine::Log::Warning("Could not find action for key: " + resultKey);
    return;
  }
  // Fetched only once an action is known, so the result of an unknown key is never requested from
  // the SDK.
  const Payload payload = Platform("an answer").GetAsyncResult(resultKey);
  action(payload);
}

Qanalytics::StringParameters Mosaiq::AnalyticsParamsToDictionary(
    const google::protobuf::RepeatedPtrField<adapter::AnalyticsMessageResponse_AnalyticsMessageParams>& params) {
  Qanalytics::StringParameters dictionary;
  for (const auto& param : params) dictionary.Add(param.key(), param.value());
  return dictionary;
}

}  // namespace Quorva::Mosaiq
